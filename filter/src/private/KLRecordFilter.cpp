/*
 * Keeps a session's stored values and its settings widget in step. An edit passes through the
 * signal mapper, which turns the sending widget into its session id, and its record is stored
 * under that id. A change of the stored record travels the other way into the widget. Subclasses
 * supply the widget class and the form of the record, and the menu entry is made apart from the
 * sessions.
 */
#include "KLRecordFilter.h"

#include "KLLog.h"
#include "VNMenuManager.h"

#include <QtWidgets/QAction>

bool KLRecordWithFormat::ReadPlainAmount(const QMap<int, QVariant>& values, int& amount)
{
    const QVariant value = values.value(Role);
    // The type is checked, not converted: a missing role gives an invalid variant and a text "5"
    // is refused too. On false, amount keeps its old value.
    if (value.userType() != QMetaType::Int)
    {
        KL_LOG_ERROR("src/KLFilter", QStringLiteral("Read amount data error."));
        return false;
    }
    amount = value.toInt();
    return true;
}

KLRecordFilterBase::KLRecordFilterBase(const QString& name, const QString& uid, int flags, const MenuPlace& place)
    : KLFilter(name, uid)
    , m_flags(flags)
    , m_place(place)
    , m_mapper(new QSignalMapper(this))
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KLRecordFilterBase::OnParamChangedFromUser);
}

KLRecordFilterBase::~KLRecordFilterBase()
{
    delete m_mapper;
    delete m_action;
    delete m_separator;
}

int KLRecordFilterBase::GetFlags()
{
    return m_flags;
}

VNAdjustmentWidget* KLRecordFilterBase::CreateSessionWidget(const QString& session)
{
    VNAdjustmentWidget* widget = NewWidget(session == Filter::BaseSessionID);
    // Filled before the edits are connected, so that showing the stored values is not taken for an
    // edit by the user.
    ShowStored(widget, GetSessionValues(session));
    ConnectEdits(widget, m_mapper);
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
    return widget;
}

void KLRecordFilterBase::InitSessionData(const QString& session)
{
    for (const auto& value : DefaultForm())
        SetSessionValue(session, value.second, value.first);
}

void KLRecordFilterBase::CreateMenuAction()
{
    // Key 0 is a real key; only a negative one means no separator.
    if (m_place.separatorKey >= 0)
    {
        m_separator = VNMenuManager::CreateAction(VNMenuManager::FilterMenu, m_place.separatorKey);
        if (m_separator)
            m_separator->setSeparator(true);
    }
    m_action = VNMenuManager::CreateAction(VNMenuManager::FilterMenu, m_place.key);
    if (!m_action)
        return;
    m_action->setText(GetAdjustmentName());
    if (!m_place.shortcut.isEmpty())
        m_action->setShortcut(m_place.shortcut);
    connect(m_action, &QAction::triggered, this, &KLFilter::OnActivateFilter);
    m_action->setEnabled(false);
}

void KLRecordFilterBase::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

QAction* KLRecordFilterBase::GetAction() const
{
    return m_action;
}

void KLRecordFilterBase::OnParamChangedFromUser(QString sessionID)
{
    QWidget* widget = GetSessionWidget(sessionID);
    // The subclasses cast the widget without a check, so one of another class must stop here.
    if (!widget || !IsOwnWidget(widget))
        return;
    for (const auto& value : StoredForm(widget))
        SetSessionValueQuietly(sessionID, value.second, value.first);
}

void KLRecordFilterBase::OnSessionDataChanged(QString sessionUID, int role)
{
    // With KLRecordWithFormat a change of the format role alone does not refresh the widget.
    if (role != RecordRole())
        return;
    QWidget* widget = GetSessionWidget(sessionUID);
    if (widget && IsOwnWidget(widget))
        ShowStored(widget, GetSessionValues(sessionUID));
}
