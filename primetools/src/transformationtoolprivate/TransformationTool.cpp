/*
 * Passes activation, document view and menu calls straight to the private object, which holds the
 * tool's state; the tool box, layers widget and settings calls do nothing.
 */
#include "TransformationTool.h"

#include "TransformationTool_p.h"

TransformationTool::TransformationTool()
    : QObject(nullptr)
    , d(new TransformationToolPrivate(this))
{
}

// d needs no delete here: the QObject base destructor deletes its children, after this class's own
// destructor has run.
TransformationTool::~TransformationTool() = default;

bool TransformationTool::SetActivated(bool on)
{
    return d->SetActivated(on);
}

bool TransformationTool::IsActivated()
{
    return d->IsOpen();
}

VNActivateAction* TransformationTool::GetActivateAction()
{
    return d->GetActivateAction();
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
    return d->GetMenus();
}

QList<int> TransformationTool::GetMenuIds()
{
    return d->GetMenuIds();
}

std::set<MainMenuItem> TransformationTool::GetMenuItems()
{
    return d->GetMenuItems();
}
