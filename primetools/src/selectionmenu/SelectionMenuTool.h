#pragma once
// The Select menu: its entries work on the active document's selection. For
// now a least body: no widgets; it remembers the view handle it is given.

#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"

#include <QtCore/QObject>

class SelectionMenuTool : public QObject,
                          public IDocumentViewTool,
                          public IMainMenuActionList
{
    Q_OBJECT
    Q_INTERFACES(IDocumentViewTool IMainMenuActionList)
public:
    SelectionMenuTool();
    ~SelectionMenuTool() override;

    bool SetDocumentView(IDocumentView* documentView) override;

    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

private:
    Q_DISABLE_COPY(SelectionMenuTool)
    IDocumentView* m_documentView = nullptr;
};
