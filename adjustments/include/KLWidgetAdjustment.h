#pragma once
// The adjustments whose parameters are edited in a settings widget and kept
// as session values, each described by one row: its menu entry, its widget,
// its session roles (what a new session stores, in order, and how each role
// goes into and comes out of the widget) and its jobs. The class does the
// rest alike for all of them: a session's widget is made from the stored
// values (silently), each user change of a role is stored from the widget
// once (SetSessionValueFromWidget, not written back), a value stored from
// outside is pushed into the widget silently, and the menu entry is enabled
// from CanActivate.
//
// The rows' helpers for records, plain values and jobs are in
// src/private/KLWidgetAdjustmentRows.h.

#include "KLAdjustmentMenuEntry.h"
#include "KLImageAdjustment.h"

#include <QtCore/QVector>

class KLAdjustmentWidget;
class QSignalMapper;

struct KLWidgetAdjustmentRole
{
    int role;
    // The value of a new session.
    QVariant initial;
    // The widget's signal (a SIGNAL() text) for a user change of this role;
    // null for a role the widget does not edit (role 0).
    const char* changed;
    // The role's value as the widget shows it now.
    QVariant (*fromWidget)(QWidget* widget);
    // Shows a stored value silently; an invalid QVariant when the session
    // lacks the role.
    void (*toWidget)(QWidget* widget, const QVariant& value);
};

struct KLWidgetAdjustmentRow
{
    using Image = KLImage<KLRGBA32i, 128, 128>;
    using Values = QMap<int, QVariant>;

    KLAdjustmentMenuEntry menu;
    KLAdjustmentWidget* (*createWidget)(bool dialog);
    // In the order in which a new session stores them.
    QVector<KLWidgetAdjustmentRole> roles;
    VNAdjustmentJob* (*imageJob)(const Values& values, Image* image, const QRect& rect);
    VNAdjustmentJob* (*qimageJob)(const Values& values, QImage* image, const QRect& rect);
};

class KLWidgetAdjustment : public KLImageAdjustment
{
    Q_OBJECT
public:
    // row outlives the adjustment.
    KLWidgetAdjustment(const QString& name, const QString& uid, const KLWidgetAdjustmentRow& row);
    ~KLWidgetAdjustment() override;

    QIcon GetIcon() override;
    // Dialog, adjustment layer, styles and batches.
    int GetFlags() override;
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override;
    void InitSessionData(const QString& session) override;
    void CreateActions() override;
    void UpdateActions() override;
    void OnSessionDataChanged(QString sessionUID, int role) override;
    VNAdjustmentJob* CreateQImageJob(const QString& session, QImage* image, const QRect& rect,
                                     const QSize& referenceSize) override;
    VNAdjustmentJob* CreateImageJob(const QString& session, Image* image, const QRect& rect,
                                    const QSize& referenceSize) override;

    // The menu action, null before CreateActions or without a menu.
    QAction* GetAction() const;

protected:
    // Stores the role at roleIndex of the row from the session's widget.
    void OnRoleChangedFromUser(int roleIndex, const QString& session);

private:

    const KLWidgetAdjustmentRow& m_row;
    // One per role the widget edits, in row order; null for the others.
    QVector<QSignalMapper*> m_mappers;
    QPointer<QAction> m_action;
    QPointer<QAction> m_separator;
};
