#pragma once
// The transformation tool: moves, scales, rotates, skews and distorts a
// layer, its mask, the selection or a path. The public object answers the
// tool container's interfaces and hands every call to its private object, a
// Qt child of it.

#include "ITool.h"
#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"

#include <QtCore/QObject>

class TransformationToolPrivate;

class TransformationTool : public QObject,
                           public ITool,
                           public IDocumentViewTool,
                           public IMainMenuActionList
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool IMainMenuActionList)
public:
    TransformationTool();
    ~TransformationTool() override;

    bool SetActivated(bool on) override;
    bool IsActivated() override;
    VNActivateAction* GetActivateAction() override;
    void AttachToolBox(OToolBoxWidget* toolBox) override;
    void SetLayersWidget(LayersWidget* layersWidget) override;
    void SaveSettings() override;
    void LoadSettings() override;

    bool SetDocumentView(IDocumentView* documentView) override;

    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

private:
    Q_DISABLE_COPY(TransformationTool)
    TransformationToolPrivate* d;
};
