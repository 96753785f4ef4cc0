#pragma once
// The Layer menu's "New adjustment layer" sub-menu: one entry per registered
// adjustment that can live in an adjustment layer, kept sorted and current
// while adjustments come and go; picking one pushes an undoable command that
// makes the layer at the selected layer's place, masked by the selection.

#include "VNGeneralTool.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAction>

class QMenu;
class VNAdjustment;

// One entry of the sub-menu; made without parent, the menu tool deletes it.
class VNAdjustmentLayerAction : public QAction
{
    Q_OBJECT
public:
    VNAdjustmentLayerAction(const QString& text, const QString& id, VNAdjustment* adjustment);

    QString GetID() const;
    VNAdjustment* GetAdjustment() const;

private:
    Q_DISABLE_COPY(VNAdjustmentLayerAction)
    QString m_id;
    VNAdjustment* m_adjustment;
};

class VNAdjustmentLayerMenu : public VNGeneralTool
{
    Q_OBJECT
public:
    // Follows the adjustment manager's registrations, when there is one.
    VNAdjustmentLayerMenu();
    // Deletes the entries, then the sub-menu, once it is out of the menu registry.
    ~VNAdjustmentLayerMenu() override;

    // Makes the sub-menu and lists the adjustments registered so far.
    void Initialize() override;
    // Entries are enabled exactly while the followed sub-window shows an
    // unlocked document.
    void UpdateState() override;

    // base followed by one blank and the next free number among the
    // document's layers named base or base, a blank and a number; base is a
    // pattern, not escaped. Empty without a document.
    static QString MakeAdjustmentLayerName(KLDocumentInterface* document, const QString& base);

public slots:
    void OnRegistered(QString id, VNAdjustment* adjustment);
    void OnUnregistred(QString id, VNAdjustment* adjustment);
    void OnCreateAdjustment(bool checked);

private:
    Q_DISABLE_COPY(VNAdjustmentLayerMenu)

    // A child of the Layer menu, which may go first.
    QPointer<QMenu> m_menu;
    // The state last applied to the entries.
    bool m_enabled = false;
};
