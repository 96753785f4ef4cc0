/*
 * Implements the tool interfaces by handing the work to one MagicWandPrivate, which lives exactly
 * as long as this object.
 */
#include "MagicWandTool.h"

#include "MagicWandTool_p.h"

MagicWandTool::MagicWandTool()
    : QObject(nullptr)
    , d(new MagicWandPrivate(this))
{
}

MagicWandTool::~MagicWandTool()
{
    // Deleted here, although it is also a QObject child, so that its cleanup runs before the base
    // class destructors; a deleted child leaves its parent's list.
    delete d;
}

bool MagicWandTool::SetActivated(bool on)
{
    return d->SetActivated(on);
}

bool MagicWandTool::IsActivated()
{
    return d->IsActivated();
}

VNActivateAction* MagicWandTool::GetActivateAction()
{
    return d->GetActivateAction();
}

void MagicWandTool::AttachToolBox(OToolBoxWidget* toolBox)
{
    d->AttachToolBox(toolBox);
}

void MagicWandTool::SetLayersWidget(LayersWidget*)
{
}

void MagicWandTool::SaveSettings()
{
    d->SaveSettings();
}

void MagicWandTool::LoadSettings()
{
    d->LoadSettings();
}

bool MagicWandTool::SetDocumentView(IDocumentView* documentView)
{
    return d->SetDocumentView(documentView);
}

quint64 MagicWandTool::GetDocumentStateFlags()
{
    return 1;
}

void MagicWandTool::DocumentStateChanged(quint64, quint64)
{
}
