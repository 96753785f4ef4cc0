#pragma once
// The move tool: moves layers, the selected pixels and paths. For now a least
// body: no activate action, no widgets; it remembers the view handle it is
// given.

#include "ITool.h"
#include "IDocumentViewTool.h"

#include <QtCore/QObject>

class MoveTool : public QObject,
                 public ITool,
                 public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool)
public:
    MoveTool();
    ~MoveTool() override;

    bool SetActivated(bool on) override;
    bool IsActivated() override;
    VNActivateAction* GetActivateAction() override;
    void AttachToolBox(OToolBoxWidget* toolBox) override;
    void SetLayersWidget(LayersWidget* layersWidget) override;
    void SaveSettings() override;
    void LoadSettings() override;

    bool SetDocumentView(IDocumentView* documentView) override;

private:
    Q_DISABLE_COPY(MoveTool)
    IDocumentView* m_documentView = nullptr;
    bool m_activated = false;
};
