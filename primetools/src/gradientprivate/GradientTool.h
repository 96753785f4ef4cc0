#pragma once
// The gradient tool: paints a gradient along a dragged line into a layer or
// mask. For now a least body: no activate action, no widgets; it remembers the
// view handle it is given.

#include "ITool.h"
#include "IWidgetTool.h"
#include "IDocumentViewTool.h"
#include "IDocumentViewState.h"

#include <QtCore/QObject>

class GradientTool : public QObject,
                     public ITool,
                     public IWidgetTool,
                     public IDocumentViewTool,
                     public IDocumentViewState
{
    Q_OBJECT
    Q_INTERFACES(ITool IWidgetTool IDocumentViewTool IDocumentViewState)
public:
    GradientTool();
    ~GradientTool() override;

    bool SetActivated(bool on) override;
    bool IsActivated() override;
    VNActivateAction* GetActivateAction() override;
    void AttachToolBox(OToolBoxWidget* toolBox) override;
    void SetLayersWidget(LayersWidget* layersWidget) override;
    void SaveSettings() override;
    void LoadSettings() override;

    void SetMainWidget(QWidget* mainWidget) override;

    bool SetDocumentView(IDocumentView* documentView) override;

    quint64 GetDocumentStateFlags() override;
    void DocumentStateChanged(quint64 oldState, quint64 newState) override;

private:
    Q_DISABLE_COPY(GradientTool)
    IDocumentView* m_documentView = nullptr;
    bool m_activated = false;
};
