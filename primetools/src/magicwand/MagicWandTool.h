#pragma once
// The magic wand: selects a region of similar colours. For now a least body:
// no activate action, no widgets; it remembers the view handle it is given.

#include "ITool.h"
#include "IDocumentViewTool.h"
#include "IDocumentViewState.h"

#include <QtCore/QObject>

class MagicWandTool : public QObject,
                      public ITool,
                      public IDocumentViewTool,
                      public IDocumentViewState
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool IDocumentViewState)
public:
    MagicWandTool();
    ~MagicWandTool() override;

    bool SetActivated(bool on) override;
    bool IsActivated() override;
    VNActivateAction* GetActivateAction() override;
    void AttachToolBox(OToolBoxWidget* toolBox) override;
    void SetLayersWidget(LayersWidget* layersWidget) override;
    void SaveSettings() override;
    void LoadSettings() override;

    bool SetDocumentView(IDocumentView* documentView) override;

    quint64 GetDocumentStateFlags() override;
    void DocumentStateChanged(quint64 oldState, quint64 newState) override;

private:
    Q_DISABLE_COPY(MagicWandTool)
    IDocumentView* m_documentView = nullptr;
    bool m_activated = false;
};
