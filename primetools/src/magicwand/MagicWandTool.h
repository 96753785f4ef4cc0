#pragma once
// The magic wand: selects the pixels close to a clicked colour, combined with
// the selection by the chosen mode, and moves or removes the selection in
// create-new mode. Every operation forwards to the private object.

#include "ITool.h"
#include "IDocumentViewTool.h"
#include "IDocumentViewState.h"

#include <QtCore/QObject>

class MagicWandPrivate;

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
    MagicWandPrivate* d;
};
