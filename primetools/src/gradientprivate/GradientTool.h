#pragma once
// The gradient tool: paints a gradient into the selected layer or its mask
// along a line dragged on the document. It answers the tool interfaces; its
// inner object holds the gradients, the controls and the job.

#include "ITool.h"
#include "IWidgetTool.h"
#include "IDocumentViewTool.h"
#include "IDocumentViewState.h"

#include <QtCore/QObject>

class GradientPrivate;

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

    // The inner object, for the tool's own tests and benchmarks.
    GradientPrivate* Private() const { return d; }

private:
    Q_DISABLE_COPY(GradientTool)
    GradientPrivate* d;
    bool m_active = false;
    IDocumentView* m_view = nullptr;
};
