/*
 * Runs an adjustment from a row that supplies its menu entry, widget factory, roles and job
 * functions. A user's edit travels from the widget's signal through a mapper to
 * OnRoleChangedFromUser and into the session; a change of the session data travels back through
 * OnSessionDataChanged. The mappers and the row's roles share one index, so both lists must keep
 * the same order and length.
 */
#include "KLWidgetAdjustment.h"

#include "KLAdjustmentConstants.h"
#include "KLAdjustmentWidget.h"
#include "private/KLWidgetAdjustmentRows.h"

#include <QtCore/QSignalMapper>
#include <QtGui/QIcon>

KLWidgetAdjustment::KLWidgetAdjustment(const QString& name, const QString& uid, const KLWidgetAdjustmentRow& row)
    : KLImageAdjustment(name, uid)
    , m_row(row)
{
    for (int i = 0; i < row.roles.size(); ++i)
    {
        // A role without a change signal still gets a null entry, so that m_mappers[i] belongs to
        // roles[i].
        QSignalMapper* mapper = nullptr;
        if (row.roles[i].changed)
        {
            mapper = new QSignalMapper(this);
            connect(mapper, &QSignalMapper::mappedString, this,
                    [this, i](const QString& session) { OnRoleChangedFromUser(i, session); });
        }
        m_mappers.append(mapper);
    }
}

KLWidgetAdjustment::~KLWidgetAdjustment()
{
    // Null entries are harmless to delete. The mappers are also children of this object, and
    // deleting them here takes them off its child list, so they are not deleted twice.
    qDeleteAll(m_mappers);
    m_row.menu.Delete(m_action, m_separator);
}

QIcon KLWidgetAdjustment::GetIcon()
{
    return QIcon();
}

int KLWidgetAdjustment::GetFlags()
{
    return Adjustment::FlagDialog | Adjustment::FlagAdjustmentLayer | Adjustment::FlagStyle;
}

VNAdjustmentWidget* KLWidgetAdjustment::CreateSessionWidget(const QString& session)
{
    // Only the base session's widget is created with the dialog flag set.
    KLAdjustmentWidget* widget = m_row.createWidget(session == Adjustment::BaseSessionID);
    const QMap<int, QVariant> values = GetSessionValues(session);
    for (int i = 0; i < m_row.roles.size(); ++i)
    {
        const KLWidgetAdjustmentRole& role = m_row.roles[i];
        if (!role.changed)
            continue;
        // The widget is filled before its signal is connected, so the initial value is not
        // reported back as a user's edit.
        role.toWidget(widget, values.value(role.role));
        // The signal is held as SIGNAL() text, hence the string form of connect. One mapper serves
        // the widgets of many sessions, and the mapping tells it which session the sender belongs
        // to.
        connect(widget, role.changed, m_mappers[i], SLOT(map()));
        m_mappers[i]->setMapping(widget, session);
    }
    SetSessionWidget(session, widget);
    return widget;
}

void KLWidgetAdjustment::InitSessionData(const QString& session)
{
    for (const KLWidgetAdjustmentRole& role : m_row.roles)
        SetSessionValue(session, role.initial, role.role);
}

void KLWidgetAdjustment::CreateActions()
{
    m_action = m_row.menu.Create(this, m_separator);
    // Without an action m_action stays null, which UpdateActions checks for.
    if (!m_action)
        return;
    connect(m_action, &QAction::triggered, this, &KLImageAdjustment::OnActivateAdjustment);
    UpdateActions();
}

void KLWidgetAdjustment::UpdateActions()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

QAction* KLWidgetAdjustment::GetAction() const
{
    return m_action;
}

void KLWidgetAdjustment::OnRoleChangedFromUser(int roleIndex, const QString& session)
{
    QWidget* widget = GetSessionWidget(session);
    if (!widget)
        return;
    const KLWidgetAdjustmentRole& role = m_row.roles[roleIndex];
    const QVariant value = role.fromWidget(widget);
    // An invalid value means that the widget could not be read, for example because it has another
    // class; the stored value is then kept.
    if (value.isValid())
        SetSessionValueFromWidget(session, value, role.role);
}

void KLWidgetAdjustment::OnSessionDataChanged(QString sessionUID, int role)
{
    for (const KLWidgetAdjustmentRole& entry : m_row.roles)
    {
        // A role without a signal may have no toWidget either, as with MarkRole, so it must be
        // skipped before the call.
        if (entry.role != role || !entry.changed)
            continue;
        if (QWidget* widget = GetSessionWidget(sessionUID))
            entry.toWidget(widget, GetSessionValue(sessionUID, role));
        return;
    }
}

VNAdjustmentJob* KLWidgetAdjustment::CreateQImageJob(const QString& session, QImage* image, const QRect& rect,
                                                     const QSize&)
{
    // The row's function is called unchecked, so this path requires a row that supplies one.
    return m_row.qimageJob(GetSessionValues(session), image, rect);
}

VNAdjustmentJob* KLWidgetAdjustment::CreateImageJob(const QString& session, Image* image, const QRect& rect,
                                                    const QSize&)
{
    return m_row.imageJob(GetSessionValues(session), image, rect);
}

KLWidgetAdjustmentRole KLWidgetAdjustmentRows::MarkRole()
{
    // The null signal keeps this role out of the mappers and the widget updates, while
    // InitSessionData still stores its value.
    return {Adjustment::SessionMarkRole, QVariant(Adjustment::SessionMark), nullptr, nullptr, nullptr};
}
