/*
 * Forwards the tool container's calls to the private object, which holds the tool's state and
 * behaviour. The calls answered here without it are the layers widget, the document state and the
 * menu list.
 */
#include "CropTool.h"

#include "CropTool_p.h"

CropTool::CropTool()
    : QObject(nullptr)
    , d(new CropToolPrivate(this))
{
}

CropTool::~CropTool() = default;

bool CropTool::SetActivated(bool on)
{
    return d->SetActivated(on);
}

bool CropTool::IsActivated()
{
    return d->IsActivated();
}

VNActivateAction* CropTool::GetActivateAction()
{
    return d->GetActivateAction();
}

void CropTool::AttachToolBox(OToolBoxWidget* toolBox)
{
    d->AttachToolBox(toolBox);
}

void CropTool::SetLayersWidget(LayersWidget*)
{
}

void CropTool::SaveSettings()
{
    d->SaveSettings();
}

void CropTool::LoadSettings()
{
    d->LoadSettings();
}

bool CropTool::SetDocumentView(IDocumentView* documentView)
{
    return d->SetDocumentView(documentView);
}

// No flags are returned, and DocumentStateChanged accordingly does nothing.
quint64 CropTool::GetDocumentStateFlags()
{
    return 0;
}

void CropTool::DocumentStateChanged(quint64, quint64)
{
}

QList<QMenu*> CropTool::GetMenus()
{
    // An empty list: the tool adds no menus of its own and answers only with ids and items.
    return {};
}

QList<int> CropTool::GetMenuIds()
{
    return d->GetMenuIds();
}

std::set<MainMenuItem> CropTool::GetMenuItems()
{
    return d->GetMenuItems();
}
