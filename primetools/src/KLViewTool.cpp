/*
 * Wraps one view tool so that calls on the tool interfaces reach it. The tool is set up inside the
 * adaptor's constructor and deleted in its destructor, so it is ready for each forwarded call in
 * between. Most calls map to a tool method of the same name; a document state change is passed on
 * as a signal instead.
 */
#include "KLViewTool.h"

#include "KLViewToolBase.h"

KLViewTool::KLViewTool(KLViewToolBase* tool)
    : QObject(nullptr)
    , m_tool(tool)
{
    // Initialize calls the derived tool's creation hooks, so it needs a fully constructed tool and
    // cannot run from the tool base's own constructor.
    if (m_tool)
        m_tool->Initialize(this);
}

KLViewTool::~KLViewTool()
{
    delete m_tool;
    m_tool = nullptr;
}

KLViewToolBase* KLViewTool::GetTool() const
{
    return m_tool;
}

bool KLViewTool::SetActivated(bool on)
{
    // False means either that there is no tool or that the tool refused the change.
    return m_tool && m_tool->SetActivated(on);
}

bool KLViewTool::IsActivated()
{
    return m_tool && m_tool->IsActivated();
}

VNActivateAction* KLViewTool::GetActivateAction()
{
    return m_tool ? m_tool->GetActivateAction() : nullptr;
}

void KLViewTool::AttachToolBox(OToolBoxWidget* toolBox)
{
    if (m_tool)
        m_tool->AttachToolBox(toolBox);
}

void KLViewTool::SetLayersWidget(LayersWidget* layersWidget)
{
    if (m_tool)
        m_tool->SetLayersWidget(layersWidget);
}

void KLViewTool::SaveSettings()
{
    if (m_tool)
        m_tool->SaveSettings();
}

void KLViewTool::LoadSettings()
{
    if (m_tool)
        m_tool->LoadSettings();
}

bool KLViewTool::SetDocumentView(IDocumentView* documentView)
{
    return m_tool && m_tool->SetDocumentView(documentView);
}

quint64 KLViewTool::GetDocumentStateFlags()
{
    return m_tool ? m_tool->GetDocumentStateFlags() : 0;
}

void KLViewTool::DocumentStateChanged(quint64 oldState, quint64 newState)
{
    // The signal is emitted on the tool, so slots connected to the tool receive it with the tool
    // as sender.
    if (m_tool)
        emit m_tool->OnDocumentStateChanged(oldState, newState);
}

QList<QMenu*> KLViewTool::GetMenus()
{
    return m_tool ? m_tool->GetMenus() : QList<QMenu*>();
}

QList<int> KLViewTool::GetMenuIds()
{
    return m_tool ? m_tool->GetMenuIds() : QList<int>();
}

std::set<MainMenuItem> KLViewTool::GetMenuItems()
{
    return m_tool ? m_tool->GetMenuItems() : std::set<MainMenuItem>();
}

void KLViewTool::SetMainWidget(QWidget* mainWidget)
{
    if (m_tool)
        m_tool->SetMainWidget(mainWidget);
}
