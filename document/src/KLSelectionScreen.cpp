/*
 * Draws the overlay that shows a document's selection: an outline filled with moving stripes in
 * mode 1, or a coloured shield over the unselected area in mode 2. Setters and document signals
 * only queue tasks, and Render later applies a batch of them. Render copies the selection under
 * its lock, brings the scaled mask on the canvas up to date, derives the outline from the canvas
 * and composes the overlay from that outline. The mode and the shield colour exist twice, once for
 * the setters and once for rendering, and ApplyModeAndColour carries queued values across.
 */
#include "KLSelectionScreen.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLRenderTask.h"
#include "KLScreenSampler.h"

#include <QtCore/QTimerEvent>
#include <QtCore/QVector>
#include <QtGui/QPainter>

#include <cstring>

KLSelectionScreen::KLSelectionScreen() : m_hatch(8, 8, QImage::Format_ARGB32_Premultiplied)
{
    // Diagonal stripes: row r is black in the five columns r .. r + 4
    // (modulo 8) and white in the other three.
    for (int r = 0; r < 8; ++r)
    {
        auto* line = reinterpret_cast<QRgb*>(m_hatch.scanLine(r));
        // Adding 8 keeps the left side of % from going negative. In row 2, column 1 gives (1 - 2 +
        // 8) % 8 = 7 and is white, while columns 2 to 6 give 0 to 4 and are black.
        for (int c = 0; c < 8; ++c)
            line[c] = ((c - r + 8) % 8) <= 4 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
}

KLSelectionScreen::~KLSelectionScreen()
{
    // Rendering has to stop before the members that Render uses are destroyed.
    StopProcessing();
}

// Waits for the running job first, because Render reads m_document. The old document's signals are
// cut before new ones are connected, so setting the same document twice does not double them.
void KLSelectionScreen::SetDocument(KLDocumentInterface* document)
{
    WaitForJob();
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (!document)
    {
        // Even without a document a render is queued: it returns an empty picture, which takes the
        // place of the last overlay.
        SetDocumentSize(QSize(-1, -1));
        return;
    }
    connect(document, &KLDocumentInterface::AboutToClose, this, &KLSelectionScreen::OnAboutToClose);
    connect(document, &KLDocumentInterface::SelectionChanged, this, &KLSelectionScreen::OnSelectionChanged);
    connect(document, &KLDocumentInterface::SelectionMovedTo, this, &KLSelectionScreen::OnSelectionMoved);
    connect(document, &KLDocumentInterface::SizeChanged, this, &KLSelectionScreen::OnDocumentSizeChanged);
    SetDocumentSize(document->GetSize());
}

void KLSelectionScreen::SetDocumentSize(const QSize& size)
{
    // Both tasks are appended before processing starts, so that the new size and the full update
    // can meet in one batch.
    Append(new KLResizeCanvas(size));
    Append(new KLUpdateTask(QRect()));
    StartProcessing();
}

void KLSelectionScreen::SetSelectionMode(int mode)
{
    if (mode == m_selectionMode)
        return;
    m_selectionMode = mode;
    // The timer depends on the mode, so the remembered wish is applied again: entering mode 1 may
    // start it and leaving mode 1 stops it.
    EnableSelectionAnts(m_antsEnabled);
    Queue(new KLSelectionModeTask(mode));
}

void KLSelectionScreen::SetShieldColor(const QColor& colour)
{
    if (colour == m_shieldColour)
        return;
    m_shieldColour = colour;
    Queue(new KLShieldColorTask(colour));
}

// Stores the wish and starts or stops the timer to match. The timer starts only in mode 1 and with
// a selection present; a wish made earlier takes effect when OnSelectionChanged calls again. The
// value -1 stands for no timer and keeps a second one from being started.
void KLSelectionScreen::EnableSelectionAnts(bool enable)
{
    m_antsEnabled = enable;
    if (!enable || m_selectionMode != 1)
    {
        if (m_antsTimer != -1)
            killTimer(m_antsTimer);
        m_antsTimer = -1;
        return;
    }
    if (m_antsTimer == -1 && m_document && m_document->HasSelection())
        m_antsTimer = startTimer(200, Qt::CoarseTimer);
}

void KLSelectionScreen::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_antsTimer)
        return;
    // The tick only queues a task. The hatch is shifted by StepAnts during Render, so this handler
    // does not write to a picture that rendering may be using.
    Queue(new KLUpdateProfile(-1));
}

void KLSelectionScreen::OnAboutToClose(KLDocumentInterface*)
{
    SetDocument(nullptr);
}

void KLSelectionScreen::OnSelectionChanged()
{
    Queue(new KLUpdateTask(QRect()));
    if (m_document && m_document->HasSelection())
        EnableSelectionAnts(m_antsEnabled);
}

void KLSelectionScreen::OnSelectionMoved(QPoint, QPoint)
{
    Queue(new KLUpdateTask(QRect()));
}

void KLSelectionScreen::OnDocumentSizeChanged(QSize size)
{
    SetDocumentSize(size);
}

// Goes through the batch in order, so the last task of each kind wins.
void KLSelectionScreen::ApplyModeAndColour(const QList<KLRenderTask*>& batch)
{
    for (const KLRenderTask* task : batch)
    {
        if (task->GetType() == KLRenderTask::SelectionMode)
            m_renderMode = static_cast<const KLSelectionModeTask*>(task)->GetMode();
        else if (task->GetType() == KLRenderTask::ShieldColor)
            m_renderShieldColour = static_cast<const KLShieldColorTask*>(task)->GetColor();
    }
}

// Turns a batch of tasks into an overlay, or returns null when there is nothing to show. It
// redraws as little as the batch allows: a new mode, an update or a new shield colour redraws the
// document area, while a batch that only moves the stripes keeps the canvas and the outline.
QSharedPointer<QImage> KLSelectionScreen::Render(const QList<KLRenderTask*>& batch)
{
    if (!m_document)
    {
        // Mode and colour are taken over even with no document, otherwise they would be lost with
        // the batch and the next document would be drawn with old values.
        ApplyModeAndColour(batch);
        return {};
    }
    {
        // The mask, its place and whether there is a selection, as one state.
        KLDocumentSelectionLockerForRead locker(m_document);
        m_hasSelection = m_document->HasSelection();
        m_mask = m_document->GetSelectionMask();
        m_geometry = m_document->GetSelectionGeometry();
    }
    const QSize live = m_document->GetSize();
    if (live.width() < 1 || live.height() < 1)
    {
        ApplyModeAndColour(batch);
    }
    else
    {
        // One step for each such task, so two ticks gathered in one batch move the stripes by two
        // rows.
        for (const KLRenderTask* task : batch)
        {
            if (task->GetType() == KLRenderTask::Profile)
                StepAnts();
        }
        ApplyModeAndColour(batch);
        const KLTaskBatch summary(batch, m_step, QRect(QPoint(0, 0), live));
        if (const auto* canvasSize = static_cast<const KLResizeTask*>(summary.LastTask(KLRenderTask::ResizeCanvas)))
            m_documentSize = canvasSize->GetSize();
        // Mode 2 shows its shield even without a selection, as the whole document is then
        // unselected.
        const bool shown = m_hasSelection || m_renderMode == 2;
        const bool resized = summary.Has(KLRenderTask::Resize);
        const bool scaled = summary.Has(KLRenderTask::Scale);
        if (!resized && !scaled && summary.Has(KLRenderTask::SelectionMode) && HasCanvas())
        {
            // A new mode redraws at the last position without shifting.
            if (summary.Has(KLRenderTask::Scroll))
                m_offset = summary.ScrollPosition();
            ClearCanvas();
            if (shown)
            {
                RenderRect(DocumentRect());
                BuildOutline();
            }
        }
        else
        {
            const CanvasState state = ApplyGeometry(summary, shown);
            if (resized || scaled)
            {
                if (state == CanvasState::Whole && shown)
                {
                    RenderRect(DocumentRect());
                    BuildOutline();
                }
            }
            else if (state != CanvasState::None && shown)
            {
                // When a batch has none of these tasks no branch applies, and the outline from the
                // last render is composed again with the shifted hatch.
                if (summary.Has(KLRenderTask::Update) || summary.Has(KLRenderTask::ShieldColor))
                {
                    ClearCanvas();
                    RenderRect(DocumentRect());
                    BuildOutline();
                }
                else if (summary.Has(KLRenderTask::Scroll))
                {
                    if (state == CanvasState::Whole)
                        RenderRect(DocumentRect());
                    BuildOutline();
                }
            }
        }
    }
    const bool shown = m_hasSelection || m_renderMode == 2;
    if (!HasCanvas() || !shown)
        return {};
    return ComposeOverlay();
}

QColor KLSelectionScreen::ModeColour() const
{
    if (m_renderMode == 1)
        return Qt::transparent;
    return m_renderMode == 2 ? QColor(Qt::white) : QColor(Qt::green);
}

// Needs an existing canvas. In mode 2 the fill is opaque white, which the shield in ComposeOverlay
// leaves clear, so the surroundings of the document stay unshielded.
void KLSelectionScreen::ClearCanvas()
{
    m_canvas->fill(Qt::transparent);
    if (m_renderMode != 1)
        FillCanvas(m_canvas->rect(), ModeColour());
}

// Redraws a rectangle given in document coordinates. It is grown by a margin that depends on the
// scale, then scaled, then moved by the scroll offset: an area at (100, 40) with offset (30, 10)
// is drawn at (70, 30).
void KLSelectionScreen::RenderRect(const QRect& rect)
{
    const int d = KLScreenMapping::Growth(m_scale);
    const QRect grown = rect.adjusted(-d, -d, d, d);
    if (m_renderMode == 2)
    {
        // The document area is unselected before the mask is drawn; outside
        // the document the canvas stays white.
        FillCanvas(ScaledArea(grown, m_documentSize).translated(-m_offset), Qt::transparent);
    }
    const QRect area = ScaledArea(grown & m_geometry, m_documentSize);
    if (area.isEmpty())
        return;
    DrawOnCanvas(area.topLeft() - m_offset, GetScaledMask(area));
}

// Fills a strip given in canvas coordinates. With offset (200, 0), a strip 50 wide at x = 0 and a
// scaled document 220 wide, the part inside the document is x 200 to 219, drawn at canvas x 0 to
// 19; the remaining 30 columns keep the mode colour.
void KLSelectionScreen::RenderStrip(const QRect& strip)
{
    FillCanvas(strip, ModeColour());
    const QSize scaled = KLScreenMapping::ScaledSize(m_documentSize, m_scale);
    const QRect part = strip.translated(m_offset) & QRect(QPoint(0, 0), scaled);
    if (part.isEmpty())
        return;
    // Outside the mask the sampled picture is transparent, as the
    // unselected document area is.
    DrawOnCanvas(part.topLeft() - m_offset, GetScaledMask(part));
}

// Takes target in scaled document coordinates and samples only that piece of the mask. An empty
// mask gives a null image.
QImage KLSelectionScreen::GetScaledMask(const QRect& target) const
{
    if (m_mask.IsEmpty())
        return QImage();
    KLPlacedImageSource source(m_mask, m_geometry.topLeft(), 0u);
    return KLSampleScaled(target, KLScreenMapping::ScaledSize(m_documentSize, m_scale), m_documentSize, source, 0u);
}

// Builds the picture that ComposeOverlay colours. In mode 1 it holds lines where neighbouring
// pixels differ in being inside, in mode 2 it is the canvas itself, and in other modes it stays
// null, so no overlay comes out.
void KLSelectionScreen::BuildOutline()
{
    m_outline = QImage();
    if (!HasCanvas())
        return;
    if (m_renderMode == 2)
    {
        m_outline = *m_canvas;
        return;
    }
    if (m_renderMode != 1)
        return;
    const QImage& canvas = *m_canvas;
    const int width = canvas.width();
    const int height = canvas.height();
    // Inside: the top bit of the alpha byte is set (alpha at least 128).
    auto inside = [](const QRgb* line, int x) { return (line[x] & 0x80000000u) != 0; };
    QVector<QLine> segments;
    for (int y = 0; y < height; ++y)
    {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        // A row with alpha 0, 200, 200, 0 gets upright lines at x = 1 and x = 3. Starting at 1
        // leaves the canvas edge without a line, so a selection that runs out of view is not
        // closed off there.
        for (int x = 1; x < width; ++x)
        {
            if (inside(line, x - 1) != inside(line, x))
                segments.append(QLine(x, y, x, y + 1));
        }
    }
    for (int y = 1; y < height; ++y)
    {
        const auto* above = reinterpret_cast<const QRgb*>(canvas.constScanLine(y - 1));
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < width; ++x)
        {
            if (inside(above, x) != inside(line, x))
                segments.append(QLine(x, y, x + 1, y));
        }
    }
    m_outline = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    m_outline.fill(Qt::transparent);
    if (segments.isEmpty())
        return;
    QPainter painter(&m_outline);
    painter.setBrush(Qt::NoBrush);
    // Square caps let the one-pixel segments meet without gaps at the corners.
    painter.setPen(QPen(QBrush(Qt::black), m_step, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLines(segments);
}

// Colours a copy, since the next stripe step needs the outline uncoloured again.
QSharedPointer<QImage> KLSelectionScreen::ComposeOverlay() const
{
    if (m_outline.isNull())
        return {};
    auto overlay = QSharedPointer<QImage>::create(m_outline.copy());
    {
        QPainter painter(overlay.data());
        if (m_renderMode == 1)
        {
            // The outline keeps its coverage, coloured with the stripes.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(overlay->rect(), QBrush(m_hatch));
        }
        else if (m_renderMode == 2)
        {
            // The shield where the canvas is transparent, weighted by how
            // unselected each pixel is.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOut);
            painter.fillRect(overlay->rect(), m_renderShieldColour);
        }
    }
    // Set after painting because overlay->rect() counts pixels, while a painter on an image with a
    // ratio works in logical units.
    overlay->setDevicePixelRatio(m_step);
    return overlay;
}

// Turns the hatch by one row. With no selection it stays still, even if the timer goes on ticking.
void KLSelectionScreen::StepAnts()
{
    if (!m_hasSelection)
        return;
    // The pattern moves down one row; row 7 comes round to row 0.
    QRgb last[8];
    std::memcpy(last, m_hatch.constScanLine(7), sizeof(last));
    // Goes from the bottom up, so that each row is read before it is overwritten.
    for (int y = 7; y > 0; --y)
        std::memcpy(m_hatch.scanLine(y), m_hatch.constScanLine(y - 1), sizeof(last));
    std::memcpy(m_hatch.scanLine(0), last, sizeof(last));
}
