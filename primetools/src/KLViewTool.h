#pragma once
// The adaptor that lets the container and the plug-in root handle a view tool
// like any other tool object: it owns one view tool and answers the five tool
// interfaces by forwarding to it. Without a tool every operation does nothing
// and answers false, 0, null or an empty result.

#include "IDocumentViewState.h"
#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"
#include "ITool.h"
#include "IWidgetTool.h"

#include <QtCore/QObject>

class KLViewToolBase;

class KLViewTool : public QObject,
                   public ITool,
                   public IDocumentViewTool,
                   public IDocumentViewState,
                   public IMainMenuActionList,
                   public IWidgetTool
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool IDocumentViewState IMainMenuActionList IWidgetTool)
public:
    // Takes the tool over and runs its second-stage set-up with the adaptor as
    // owner, which makes the tool a child of the adaptor.
    explicit KLViewTool(KLViewToolBase* tool);
    // Deletes the tool before the adaptor's children go.
    ~KLViewTool() override;

    KLViewToolBase* GetTool() const;

    bool SetActivated(bool on) override;
    bool IsActivated() override;
    VNActivateAction* GetActivateAction() override;
    void AttachToolBox(OToolBoxWidget* toolBox) override;
    void SetLayersWidget(LayersWidget* layersWidget) override;
    void SaveSettings() override;
    void LoadSettings() override;

    bool SetDocumentView(IDocumentView* documentView) override;

    quint64 GetDocumentStateFlags() override;
    // Emits the tool's OnDocumentStateChanged.
    void DocumentStateChanged(quint64 oldState, quint64 newState) override;

    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

    void SetMainWidget(QWidget* mainWidget) override;

private:
    Q_DISABLE_COPY(KLViewTool)
    KLViewToolBase* m_tool;
};
