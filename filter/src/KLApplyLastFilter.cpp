/*
 * Keeps one remembered filter and a menu action that runs it again. Remember connects the action's
 * trigger straight to the OnApplyLast slot of that filter, so this object takes no part when the
 * entry is used. The entry is disabled while nothing is remembered, and the filter's destroyed
 * signal clears it again. The menu may have given no action, so the methods that change the entry
 * test m_action first.
 */
#include "KLApplyLastFilter.h"

#include "KLFilterConstants.h"
#include "VNMenuManager.h"

#include <QtWidgets/QAction>

namespace
{
constexpr int ApplyLastMenuKey = 0;
constexpr int ApplyLastSeparatorKey = 1;
} // namespace

Filter::KLApplyLast* Filter::KLApplyLast::s_instance = nullptr;

Filter::KLApplyLast::KLApplyLast()
    : KLFilter(Filter::ApplyLastID, Filter::ApplyLastID)
{
    s_instance = this;
}

Filter::KLApplyLast::~KLApplyLast()
{
    // A later object may have taken over the pointer, which must then stay.
    if (s_instance == this)
        s_instance = nullptr;
    delete m_action;
    delete m_separator;
}

Filter::KLApplyLast* Filter::KLApplyLast::Instance()
{
    return s_instance;
}

QAction* Filter::KLApplyLast::GetAction() const
{
    return m_action;
}

int Filter::KLApplyLast::GetFlags()
{
    return 0;
}

bool Filter::KLApplyLast::CanActivate()
{
    return m_last && m_last->CanActivate();
}

void Filter::KLApplyLast::CreateMenuAction()
{
    m_action = VNMenuManager::CreateAction(VNMenuManager::FilterMenu, ApplyLastMenuKey);
    if (!m_action)
        return;
    m_action->setText(tr("Last filter"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    m_action->setEnabled(false);
    m_separator = VNMenuManager::CreateAction(VNMenuManager::FilterMenu, ApplyLastSeparatorKey);
    if (m_separator)
        m_separator->setSeparator(true);
}

void Filter::KLApplyLast::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

void Filter::KLApplyLast::RefreshFor(const KLFilter* filter)
{
    if (filter && filter == m_last)
        UpdateActionState();
}

void Filter::KLApplyLast::Remember(KLFilter* filter)
{
    // A second connection to the same filter would run it twice per trigger.
    if (filter == m_last)
        return;
    if (m_last)
    {
        // Both links to the old filter go, or the action would still start it and its end would
        // clear the new entry.
        disconnect(m_last, &QObject::destroyed, this, &KLApplyLast::OnFilterDestroyed);
        if (m_action)
            disconnect(m_action, &QAction::triggered, m_last, &KLFilter::OnApplyLast);
    }
    m_last = filter;
    if (m_last)
    {
        connect(m_last, &QObject::destroyed, this, &KLApplyLast::OnFilterDestroyed);
        if (m_action)
        {
            connect(m_action, &QAction::triggered, m_last, &KLFilter::OnApplyLast);
            m_action->setText(tr("Last filter (%1)    ").arg(VNMenuManager::EntryText(m_last->GetAdjustmentName())));
            m_action->setEnabled(true);
        }
    }
    else if (m_action)
    {
        m_action->setText(tr("Last filter"));
        m_action->setEnabled(false);
    }
}

void Filter::KLApplyLast::OnFilterDestroyed()
{
    // The KLFilter part is already destroyed here, so the pointer is dropped without a call on it.
    m_last = nullptr;
    if (m_action)
    {
        m_action->setText(tr("Last filter"));
        m_action->setEnabled(false);
    }
}
