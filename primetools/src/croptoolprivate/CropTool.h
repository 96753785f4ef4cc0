#pragma once
// The crop tool: cuts the canvas to a frame drawn on the document view. The
// public object answers the tool container's interfaces and hands every call
// to its private object, a child of it.

#include "ITool.h"
#include "IDocumentViewTool.h"
#include "IDocumentViewState.h"
#include "IMainMenuActionList.h"

#include <QtCore/QObject>

class CropToolPrivate;

class CropTool : public QObject,
                 public ITool,
                 public IDocumentViewTool,
                 public IDocumentViewState,
                 public IMainMenuActionList
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool IDocumentViewState IMainMenuActionList)
public:
    CropTool();
    ~CropTool() override;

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

    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

private:
    Q_DISABLE_COPY(CropTool)
    CropToolPrivate* d;
};
