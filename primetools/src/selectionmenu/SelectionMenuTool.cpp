/*
 * Forwards each call unchanged to the private object, which is built with a pointer back to this
 * tool; the only state kept here is the pointer to it.
 */
#include "SelectionMenuTool.h"

#include "SelectMenuTool_p.h"

SelectionMenuTool::SelectionMenuTool()
    : QObject(nullptr)
    , d(new SelectionMenuToolPrivate(this))
{
}

SelectionMenuTool::~SelectionMenuTool() = default;

bool SelectionMenuTool::SetDocumentView(IDocumentView* documentView)
{
    return d->SetDocumentView(documentView);
}

QList<QMenu*> SelectionMenuTool::GetMenus()
{
    return d->GetMenus();
}

QList<int> SelectionMenuTool::GetMenuIds()
{
    return d->GetMenuIds();
}

std::set<MainMenuItem> SelectionMenuTool::GetMenuItems()
{
    return d->GetMenuItems();
}
