#pragma once
// The transformation tool: moves, scales, rotates and distorts a layer or the
// selection. For now a least body: no activate action, no widgets; it
// remembers the view handle it is given.

#include "ITool.h"
#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"

#include <QtCore/QObject>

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
    IDocumentView* m_documentView = nullptr;
    bool m_activated = false;
};
