#pragma once
// The clipboard: copies, cuts and pastes through a list of clipboard pictures.
// For now a least body: no widgets; it remembers the view handle it is given.

#include "IMainMenuActionList.h"
#include "IClipboardInterface.h"
#include "IDocumentState.h"
#include "IDocumentViewTool.h"

#include <QtCore/QObject>

class ClipboardTool : public QObject,
                      public IMainMenuActionList,
                      public IClipboardInterface,
                      public IDocumentState,
                      public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(IMainMenuActionList IClipboardInterface IDocumentState IDocumentViewTool)
public:
    ClipboardTool();
    ~ClipboardTool() override;

    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

    void SetModel(QStandardItemModel* model, QItemSelectionModel* selectionModel) override;
    QList<QAction*> GetActions() override;

    quint64 GetDocumentStateFlags() override;
    void DocumentStateChanged(quint64 oldState, quint64 newState) override;

    bool SetDocumentView(IDocumentView* documentView) override;

private:
    Q_DISABLE_COPY(ClipboardTool)
    IDocumentView* m_documentView = nullptr;
};
