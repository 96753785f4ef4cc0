#include "MagicWandTool.h"

MagicWandTool::MagicWandTool()
    : QObject(nullptr)
{
}

MagicWandTool::~MagicWandTool() = default;

bool MagicWandTool::SetActivated(bool on)
{
    m_activated = on;
    return true;
}

bool MagicWandTool::IsActivated()
{
    return m_activated;
}

VNActivateAction* MagicWandTool::GetActivateAction()
{
    return nullptr;
}

void MagicWandTool::AttachToolBox(OToolBoxWidget*)
{
}

void MagicWandTool::SetLayersWidget(LayersWidget*)
{
}

void MagicWandTool::SaveSettings()
{
}

void MagicWandTool::LoadSettings()
{
}

bool MagicWandTool::SetDocumentView(IDocumentView* documentView)
{
    m_documentView = documentView;
    return true;
}

quint64 MagicWandTool::GetDocumentStateFlags()
{
    return 0;
}

void MagicWandTool::DocumentStateChanged(quint64, quint64)
{
}
