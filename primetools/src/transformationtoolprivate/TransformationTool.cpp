#include "TransformationTool.h"

TransformationTool::TransformationTool()
    : QObject(nullptr)
{
}

TransformationTool::~TransformationTool() = default;

bool TransformationTool::SetActivated(bool on)
{
    m_activated = on;
    return true;
}

bool TransformationTool::IsActivated()
{
    return m_activated;
}

VNActivateAction* TransformationTool::GetActivateAction()
{
    return nullptr;
}

void TransformationTool::AttachToolBox(OToolBoxWidget*)
{
}

void TransformationTool::SetLayersWidget(LayersWidget*)
{
}

void TransformationTool::SaveSettings()
{
}

void TransformationTool::LoadSettings()
{
}

bool TransformationTool::SetDocumentView(IDocumentView* documentView)
{
    m_documentView = documentView;
    return true;
}

QList<QMenu*> TransformationTool::GetMenus()
{
    return {};
}

QList<int> TransformationTool::GetMenuIds()
{
    return {};
}

std::set<MainMenuItem> TransformationTool::GetMenuItems()
{
    return {};
}
