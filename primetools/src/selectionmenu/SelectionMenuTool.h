#pragma once
// The Select menu: select all, deselect, invert, arrange the selection and
// select or deselect all layers, each change one undo step. A plain tool
// object that follows the active document view; SelectionMenuToolPrivate does
// the work.

#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"

#include <QtCore/QObject>

class SelectionMenuToolPrivate;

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
    SelectionMenuToolPrivate* d;
};
