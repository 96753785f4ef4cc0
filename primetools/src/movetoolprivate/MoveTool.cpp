/*
 * Passes the tool interface's calls on to the MoveToolPrivate object d, which the constructor
 * creates and the destructor deletes; SetLayersWidget alone does nothing, its body being empty.
 */
#include "MoveTool.h"

#include "MoveTool_p.h"
#include "VNActivateAction.h"

MoveTool::MoveTool()
    : QObject(nullptr)
    , d(new MoveToolPrivate(this))
{
}

MoveTool::~MoveTool()
{
    delete d;
}

bool MoveTool::SetActivated(bool on)
{
    return d->SetActivated(on);
}

bool MoveTool::IsActivated()
{
    return d->IsActivated();
}

VNActivateAction* MoveTool::GetActivateAction()
{
    return d->GetActivateAction();
}

void MoveTool::AttachToolBox(OToolBoxWidget* toolBox)
{
    d->AttachToolBox(toolBox);
}

void MoveTool::SetLayersWidget(LayersWidget*)
{
}

void MoveTool::SaveSettings()
{
    d->SaveSettings();
}

void MoveTool::LoadSettings()
{
    d->LoadSettings();
}

bool MoveTool::SetDocumentView(IDocumentView* documentView)
{
    return d->SetDocumentView(documentView);
}
