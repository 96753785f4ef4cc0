#include "MoveTool.h"

MoveTool::MoveTool()
    : QObject(nullptr)
{
}

MoveTool::~MoveTool() = default;

bool MoveTool::SetActivated(bool on)
{
    m_activated = on;
    return true;
}

bool MoveTool::IsActivated()
{
    return m_activated;
}

VNActivateAction* MoveTool::GetActivateAction()
{
    return nullptr;
}

void MoveTool::AttachToolBox(OToolBoxWidget*)
{
}

void MoveTool::SetLayersWidget(LayersWidget*)
{
}

void MoveTool::SaveSettings()
{
}

void MoveTool::LoadSettings()
{
}

bool MoveTool::SetDocumentView(IDocumentView* documentView)
{
    m_documentView = documentView;
    return true;
}
