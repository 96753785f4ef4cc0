#include "CropTool.h"

CropTool::CropTool()
    : QObject(nullptr)
{
}

CropTool::~CropTool() = default;

bool CropTool::SetActivated(bool on)
{
    m_activated = on;
    return true;
}

bool CropTool::IsActivated()
{
    return m_activated;
}

VNActivateAction* CropTool::GetActivateAction()
{
    return nullptr;
}

void CropTool::AttachToolBox(OToolBoxWidget*)
{
}

void CropTool::SetLayersWidget(LayersWidget*)
{
}

void CropTool::SaveSettings()
{
}

void CropTool::LoadSettings()
{
}

bool CropTool::SetDocumentView(IDocumentView* documentView)
{
    m_documentView = documentView;
    return true;
}

quint64 CropTool::GetDocumentStateFlags()
{
    return 0;
}

void CropTool::DocumentStateChanged(quint64, quint64)
{
}

QList<QMenu*> CropTool::GetMenus()
{
    return {};
}

QList<int> CropTool::GetMenuIds()
{
    return {};
}

std::set<MainMenuItem> CropTool::GetMenuItems()
{
    return {};
}
