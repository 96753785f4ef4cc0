/*
 * Passes menu and document view calls on to one owned tool, and answers false or an empty
 * container when it was built with a null tool.
 */
#include "KLMenuModalTool.h"

#include "KLMenuModalToolBase.h"

KLMenuModalTool::KLMenuModalTool(KLMenuModalToolBase* tool)
    : QObject(nullptr)
    , m_tool(tool)
{
    if (m_tool)
        m_tool->Initialize(this);
}

KLMenuModalTool::~KLMenuModalTool()
{
    // The base Initialize made the tool a child of this object. Deleting it here also takes it off
    // the child list, so QObject's destructor does not delete it again.
    delete m_tool;
    m_tool = nullptr;
}

KLMenuModalToolBase* KLMenuModalTool::GetTool() const
{
    return m_tool;
}

bool KLMenuModalTool::SetDocumentView(IDocumentView* documentView)
{
    return m_tool && m_tool->SetDocumentView(documentView);
}

QList<QMenu*> KLMenuModalTool::GetMenus()
{
    return m_tool ? m_tool->GetMenus() : QList<QMenu*>();
}

QList<int> KLMenuModalTool::GetMenuIds()
{
    return m_tool ? m_tool->GetMenuIds() : QList<int>();
}

std::set<MainMenuItem> KLMenuModalTool::GetMenuItems()
{
    return m_tool ? m_tool->GetMenuItems() : std::set<MainMenuItem>();
}
