#pragma once
// The move tool: moves the selected layers and masks, the selection outline
// and the selected pixels by mouse and keys. Every operation forwards to the
// private object.

#include "ITool.h"
#include "IDocumentViewTool.h"

#include <QtCore/QObject>

class MoveToolPrivate;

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
    MoveToolPrivate* d;
};
