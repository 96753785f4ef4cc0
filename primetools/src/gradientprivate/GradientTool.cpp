/*
 * Switches the gradient tool on and off and ties it to a document view, while the inner object
 * does the work behind nearly every call. The active flag and the view pointer kept here decide
 * when that object gets a scene: on activation if the view has one, or on a change of view while
 * active. A view set while the tool is off is just remembered, and its scene is attached at the
 * next activation.
 */
#include "GradientTool.h"

#include "GradientTool_p.h"
#include "IDocumentView.h"
#include "KeloPopupDialog.h"
#include "VNActivateAction.h"

GradientTool::GradientTool()
    : QObject(nullptr)
    , d(new GradientPrivate(this))
{
}

// The inner object is a child and goes with the QObject.
GradientTool::~GradientTool() = default;

bool GradientTool::SetActivated(bool on)
{
    if (on)
    {
        if (m_active)
            return true;
        if (m_view)
        {
            // Another tool holds the view: it keeps it.
            if (m_view->GetState() & 1u)
                return false;
            if (m_view->GetScene())
                d->AttachScene(m_view->GetScene());
        }
        m_active = true;
        return true;
    }
    if (m_active)
    {
        if (m_view)
        {
            m_active = false;
            if (m_view->GetScene())
                d->AttachScene(nullptr);
        }
        // Reached only when the tool was active, with or without a view, so a second switch-off
        // does not publish again.
        d->PublishCurrentGradient();
    }
    m_active = false;
    return true;
}

bool GradientTool::IsActivated()
{
    return m_active;
}

VNActivateAction* GradientTool::GetActivateAction()
{
    return d->m_activateAction;
}

void GradientTool::AttachToolBox(OToolBoxWidget* toolBox)
{
    d->AttachToolBox(toolBox);
}

void GradientTool::SetLayersWidget(LayersWidget*)
{
}

void GradientTool::SaveSettings()
{
    d->SaveSettings();
}

void GradientTool::LoadSettings()
{
    d->LoadSettings();
}

void GradientTool::SetMainWidget(QWidget* mainWidget)
{
    d->m_mainWidget = mainWidget;
    if (d->m_gradientDialog)
        d->UpdatePreviews();
}

bool GradientTool::SetDocumentView(IDocumentView* documentView)
{
    if (documentView == m_view)
        return true;
    if (!m_active)
    {
        m_view = documentView;
        d->SetDocumentView(documentView);
        return true;
    }
    // The old scene is let go before the view is replaced. A null view then attaches a null scene,
    // and the tool stays active.
    if (m_view)
        d->AttachScene(nullptr);
    m_view = documentView;
    d->SetDocumentView(documentView);
    d->AttachScene(documentView ? documentView->GetScene() : nullptr);
    return true;
}

quint64 GradientTool::GetDocumentStateFlags()
{
    return 0;
}

void GradientTool::DocumentStateChanged(quint64, quint64)
{
}
