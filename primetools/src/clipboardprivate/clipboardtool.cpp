#include "clipboardtool.h"

ClipboardTool::ClipboardTool()
    : QObject(nullptr)
{
}

ClipboardTool::~ClipboardTool() = default;

QList<QMenu*> ClipboardTool::GetMenus()
{
    return {};
}

QList<int> ClipboardTool::GetMenuIds()
{
    return {};
}

std::set<MainMenuItem> ClipboardTool::GetMenuItems()
{
    return {};
}

void ClipboardTool::SetModel(QStandardItemModel*, QItemSelectionModel*)
{
}

QList<QAction*> ClipboardTool::GetActions()
{
    return {};
}

quint64 ClipboardTool::GetDocumentStateFlags()
{
    return 0;
}

void ClipboardTool::DocumentStateChanged(quint64, quint64)
{
}

bool ClipboardTool::SetDocumentView(IDocumentView* documentView)
{
    m_documentView = documentView;
    return true;
}
