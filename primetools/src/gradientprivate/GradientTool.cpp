#include "GradientTool.h"

GradientTool::GradientTool()
    : QObject(nullptr)
{
}

GradientTool::~GradientTool() = default;

bool GradientTool::SetActivated(bool on)
{
    m_activated = on;
    return true;
}

bool GradientTool::IsActivated()
{
    return m_activated;
}

VNActivateAction* GradientTool::GetActivateAction()
{
    return nullptr;
}

void GradientTool::AttachToolBox(OToolBoxWidget*)
{
}

void GradientTool::SetLayersWidget(LayersWidget*)
{
}

void GradientTool::SaveSettings()
{
}

void GradientTool::LoadSettings()
{
}

void GradientTool::SetMainWidget(QWidget*)
{
}

bool GradientTool::SetDocumentView(IDocumentView* documentView)
{
    m_documentView = documentView;
    return true;
}

quint64 GradientTool::GetDocumentStateFlags()
{
    return 0;
}

void GradientTool::DocumentStateChanged(quint64, quint64)
{
}
