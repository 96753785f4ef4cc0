/*
 * Remembers one adjustment and offers a menu entry that runs it again. SetLastAdjustment moves the
 * entry's triggered signal from the previous adjustment to the new one and puts the new name into
 * the text. The destroyed signal of the remembered adjustment resets the entry, and UpdateActions
 * and RefreshFor bring its enabled state up to date.
 */
#include "KLApplyLast.h"

#include "KLAdjustmentConstants.h"
#include "KLAdjustmentMenuEntry.h"
#include "VNMenuManager.h"

#include <QtWidgets/QAction>

namespace
{
const char* const ApplyLastID = "KLApplyLastAdjustment";
constexpr int ApplyLastMenuPosition = 0;
constexpr int ApplyLastSeparatorPosition = -1;
} // namespace

Adjustment::KLApplyLast* Adjustment::KLApplyLast::s_instance = nullptr;

Adjustment::KLApplyLast::KLApplyLast()
    : KLImageAdjustment(QLatin1String(ApplyLastID), QLatin1String(ApplyLastID))
{
    s_instance = this;
}

Adjustment::KLApplyLast::~KLApplyLast()
{
    // A newer instance may have replaced this one in s_instance; its pointer must then stay.
    if (s_instance == this)
        s_instance = nullptr;
    KLAdjustmentMenuEntry::DeleteAction(ApplyLastMenuPosition, m_action);
    KLAdjustmentMenuEntry::DeleteAction(ApplyLastSeparatorPosition, m_separator);
}

Adjustment::KLApplyLast* Adjustment::KLApplyLast::Instance()
{
    return s_instance;
}

QAction* Adjustment::KLApplyLast::GetAction() const
{
    return m_action;
}

int Adjustment::KLApplyLast::GetFlags()
{
    return 0;
}

bool Adjustment::KLApplyLast::CanActivate()
{
    // False while nothing is remembered; otherwise the remembered adjustment decides.
    return m_last && m_last->CanActivate();
}

void Adjustment::KLApplyLast::CreateActions()
{
    m_action = VNMenuManager::CreateAction(VNMenuManager::AdjustMenu, ApplyLastMenuPosition);
    if (!m_action)
        return;
    m_action->setText(tr("Last adjustment"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    m_action->setEnabled(false);
    m_separator = VNMenuManager::CreateAction(VNMenuManager::AdjustMenu, ApplyLastSeparatorPosition);
    if (m_separator)
        m_separator->setSeparator(true);
}

void Adjustment::KLApplyLast::UpdateActions()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

void Adjustment::KLApplyLast::RefreshFor(const KLImageAdjustment* adjustment)
{
    // A change in another adjustment's state does not touch the entry.
    if (adjustment && adjustment == m_last)
        UpdateActions();
}

void Adjustment::KLApplyLast::SetLastAdjustment(KLImageAdjustment* adjustment)
{
    if (adjustment == m_last)
        return;
    if (m_last)
    {
        // Both connections are cut while m_last still points to the old adjustment. If they
        // stayed, one trigger would run the old and the new adjustment, and deleting the old one
        // would make this class forget the new one.
        disconnect(m_last, &QObject::destroyed, this, &KLApplyLast::OnAdjustmentDestroyed);
        if (m_action)
            disconnect(m_action, &QAction::triggered, m_last, &KLImageAdjustment::OnApplyLast);
    }
    m_last = adjustment;
    if (m_last)
    {
        connect(m_last, &QObject::destroyed, this, &KLApplyLast::OnAdjustmentDestroyed);
        if (m_action)
        {
            connect(m_action, &QAction::triggered, m_last, &KLImageAdjustment::OnApplyLast);
            m_action->setText(tr("Last adjustment (%1)").arg(KLAdjustmentMenuEntry::MenuName(m_last)));
            m_action->setEnabled(true);
        }
    }
    else if (m_action)
    {
        m_action->setText(tr("Last adjustment"));
        m_action->setEnabled(false);
    }
}

void Adjustment::KLApplyLast::OnAdjustmentDestroyed()
{
    // QObject's destructor sends destroyed after the KLImageAdjustment part is gone, so the
    // pointer is only cleared and nothing is called through it. Qt itself drops the triggered
    // connection of the dead object.
    m_last = nullptr;
    if (m_action)
    {
        m_action->setText(tr("Last adjustment"));
        m_action->setEnabled(false);
    }
}
