#include "SelectionMenuTool.h"

SelectionMenuTool::SelectionMenuTool()
    : QObject(nullptr)
{
}

SelectionMenuTool::~SelectionMenuTool() = default;

bool SelectionMenuTool::SetDocumentView(IDocumentView* documentView)
{
    m_documentView = documentView;
    return true;
}

QList<QMenu*> SelectionMenuTool::GetMenus()
{
    return {};
}

QList<int> SelectionMenuTool::GetMenuIds()
{
    return {};
}

std::set<MainMenuItem> SelectionMenuTool::GetMenuItems()
{
    return {};
}
