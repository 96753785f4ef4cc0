/*
 * Forwards calls to a renderer that composes the screen picture in the background. Screen() hands
 * out the latest finished picture, and ScreenChanged tells when to fetch it again.
 */
#include "KLViewport.h"

#include "KLViewportRenderer.h"

KLViewport::KLViewport(QObject* parent) : QObject(parent), m_renderer(new KLRenderer(this))
{
    // Signal to signal: a finished merge in the renderer surfaces as ScreenChanged with no slot
    // between.
    connect(m_renderer, &KLRenderer::ViewportComplete, this, &KLViewport::ScreenChanged);
}

// The renderer is a QObject child of the viewport, so the base class destructor deletes it.
KLViewport::~KLViewport() = default;

void KLViewport::SetDocument(KLDocumentInterface* document)
{
    m_renderer->SetDocument(document);
}

void KLViewport::Resize(int width, int height)
{
    m_renderer->Resize(width, height);
}

void KLViewport::Scale(double scale, const QPoint& position)
{
    m_renderer->Scale(scale, position);
}

void KLViewport::ScrollContents(const QPoint& position)
{
    m_renderer->ScrollContents(position);
}

const QPixmap& KLViewport::Screen() const
{
    return m_renderer->Screen();
}

void KLViewport::SetSelectionMode(SelectionMode mode)
{
    m_renderer->SetSelectionMode(int(mode));
}

void KLViewport::SetSelectionShieldColor(const QColor& colour)
{
    m_renderer->SetSelectionShieldColor(colour);
}

void KLViewport::EnableSelectionAnts(bool enable)
{
    m_renderer->EnableSelectionAnts(enable);
}

void KLViewport::AttachToMask(unsigned layerIndex)
{
    m_renderer->AttachToMask(layerIndex);
}

void KLViewport::DetachFromMask()
{
    m_renderer->DetachFromMask();
}

QString KLViewport::GetAttachedMaskLayer() const
{
    return m_renderer->GetAttachedMaskLayer();
}
