#include "TransformationTool.h"

#include "TransformationTool_p.h"

TransformationTool::TransformationTool()
    : QObject(nullptr)
    , d(new TransformationToolPrivate(this))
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
    return d->SetDocumentView(documentView);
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
