/*
 * Composes the viewport picture from two layers: a base, which is the document screen or the mask
 * screen, and the selection drawn on top. Geometry goes to the base in use and to the selection
 * screen; when one reports completion, StartMerge hands both results to a pool thread. The merged
 * image returns through the future watcher, becomes the pixmap and is announced with
 * ViewportComplete. One merge runs at a time, and requests made meanwhile collapse into a single
 * follow-up.
 */
#include "KLViewportRenderer.h"

#include "KLDocumentScreen.h"
#include "KLLog.h"
#include "KLMaskScreen.h"
#include "KLSelectionScreen.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QPainter>

namespace
{
// The base with the overlay drawn over it 1:1, or the base itself (shared)
// when there is no overlay to draw.
QSharedPointer<QImage> KLMergeScreens(const QSharedPointer<QImage>& base, const QSharedPointer<QImage>& overlay,
                                      bool drawOverlay)
{
    try
    {
        if (!base || !drawOverlay || !overlay)
            return base;
        // The base is shared with the screen that made it, so painting goes to a deep copy.
        auto merged = QSharedPointer<QImage>::create(base->copy());
        QPainter painter(merged.data());
        painter.drawImage(QPoint(0, 0), *overlay);
        return merged;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION("src\\KLViewportRenderer", e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("src\\KLViewportRenderer");
    }
    // Reached after an exception: the null result makes OnMergeReady show an empty pixmap.
    return {};
}
} // namespace

KLViewport::KLRenderer::KLRenderer(KLViewport* viewport)
    : QObject(viewport), m_viewport(viewport), m_documentScreen(new KLDocumentScreen), m_selectionScreen(nullptr),
      m_maskScreen(nullptr), m_mergeWatcher(nullptr)
{
    connect(m_documentScreen, &KLRenderScreen::ScreenComplete, this, &KLRenderer::OnScreenComplete);
    m_selectionScreen = new KLSelectionScreen;
    connect(m_selectionScreen, &KLRenderScreen::ScreenComplete, this, &KLRenderer::OnSelectionComplete);
    m_maskScreen = new KLMaskScreen;
    connect(m_maskScreen, &KLRenderScreen::ScreenComplete, this, &KLRenderer::OnMaskComplete);
    m_mergeWatcher = new QFutureWatcher<QSharedPointer<QImage>>(this);
    connect(m_mergeWatcher, &QFutureWatcherBase::resultReadyAt, this, &KLRenderer::OnMergeReady);
    connect(m_mergeWatcher, &QFutureWatcherBase::finished, this, &KLRenderer::OnMergeFinished);
}

KLViewport::KLRenderer::~KLRenderer()
{
    // Clearing the flag and waiting come first, so that no further merge is started or left
    // running while the members go away.
    m_mergePending = false;
    m_mergeWatcher->waitForFinished();
    delete m_mergeWatcher;
    delete m_documentScreen;
    delete m_selectionScreen;
    delete m_maskScreen;
}

void KLViewport::KLRenderer::SetDocument(KLDocumentInterface* document)
{
    m_document = document;
    m_documentScreen->SetDocument(document);
    m_selectionScreen->SetDocument(document);
    m_maskScreen->SetMask(nullptr, -1);
}

void KLViewport::KLRenderer::Resize(int width, int height)
{
    m_width = width;
    m_height = height;
    // Only the base in use gets the size; the stored values are replayed to the other one when
    // AttachToMask or DetachFromMask switches.
    if (m_attachedToMask)
        m_maskScreen->Resize(width, height);
    else
        m_documentScreen->Resize(width, height);
    m_selectionScreen->Resize(width, height);
}

void KLViewport::KLRenderer::Scale(double scale, const QPoint& position)
{
    m_position = position;
    m_scale = scale;
    if (m_attachedToMask)
        m_maskScreen->Scale(scale, position);
    else
        m_documentScreen->Scale(scale, position);
    m_selectionScreen->Scale(scale, position);
}

void KLViewport::KLRenderer::ScrollContents(const QPoint& position)
{
    m_position = position;
    if (m_attachedToMask)
        m_maskScreen->Scroll(position);
    else
        m_documentScreen->Scroll(position);
    m_selectionScreen->Scroll(position);
}

void KLViewport::KLRenderer::SetSelectionMode(int mode)
{
    if (mode == m_selectionMode)
        return;
    m_selectionMode = mode;
    m_selectionScreen->SetSelectionMode(mode);
}

void KLViewport::KLRenderer::SetSelectionShieldColor(const QColor& colour)
{
    m_selectionScreen->SetShieldColor(colour);
}

void KLViewport::KLRenderer::EnableSelectionAnts(bool enable)
{
    m_selectionScreen->EnableSelectionAnts(enable);
    // StartMerge reads this flag, so a merge already running keeps the value it captured.
    m_showSelection = enable;
}

void KLViewport::KLRenderer::AttachToMask(unsigned layerIndex)
{
    // Set before the mask screen gets work, as OnMaskComplete ignores completions while the flag
    // is false.
    m_attachedToMask = true;
    m_maskScreen->SetMask(m_document, int(layerIndex));
    m_maskScreen->Resize(m_width, m_height);
    m_maskScreen->Scale(m_scale, m_position);
}

void KLViewport::KLRenderer::DetachFromMask()
{
    m_maskScreen->SetMask(nullptr, -1);
    m_attachedToMask = false;
    // The document screen received no geometry while attached.
    m_documentScreen->Resize(m_width, m_height);
    m_documentScreen->Scale(m_scale, m_position);
}

QString KLViewport::KLRenderer::GetAttachedMaskLayer() const
{
    return m_maskScreen->GetMaskLayer();
}

void KLViewport::KLRenderer::OnScreenComplete()
{
    if (!m_attachedToMask)
        StartMerge();
}

void KLViewport::KLRenderer::OnSelectionComplete()
{
    StartMerge();
}

void KLViewport::KLRenderer::OnMaskComplete()
{
    if (m_attachedToMask)
        StartMerge();
}

void KLViewport::KLRenderer::StartMerge()
{
    // If three completions arrive during a merge, one more merge follows, using the results
    // current at that time.
    if (m_merging)
    {
        m_mergePending = true;
        return;
    }
    // The lambda holds its own references, so these images outlive a replacement of the screens'
    // results while the merge runs.
    const QSharedPointer<QImage> base = m_attachedToMask ? m_maskScreen->Result() : m_documentScreen->Result();
    const QSharedPointer<QImage> overlay = m_selectionScreen->Result();
    const bool drawOverlay = m_showSelection;
    m_mergeWatcher->setFuture(
        QtConcurrent::run([base, overlay, drawOverlay] { return KLMergeScreens(base, overlay, drawOverlay); }));
    // The watcher delivers its signals through the event loop, so OnMergeFinished cannot run
    // before this is set.
    m_merging = true;
    m_mergePending = false;
}

void KLViewport::KLRenderer::OnMergeReady(int index)
{
    // Runs in the watcher's thread, not the pool thread; QPixmap is restricted to the GUI thread,
    // hence the QImage result.
    const QSharedPointer<QImage> merged = m_mergeWatcher->resultAt(index);
    // The pixmap takes a shallow copy of the merged image (results are never
    // written once made). Without the opaque detection it keeps the
    // premultiplied format instead of scanning every pixel for one that is not
    // opaque: an opaque picture is drawn the same either way.
    m_screen = merged && !merged->isNull() ? QPixmap::fromImage(QImage(*merged), Qt::NoOpaqueDetection) : QPixmap();
    emit ViewportComplete();
}

void KLViewport::KLRenderer::OnMergeFinished()
{
    // Must be cleared before StartMerge, which would otherwise just mark another pending request
    // and leave it stuck.
    m_merging = false;
    if (m_mergePending)
        StartMerge();
}
