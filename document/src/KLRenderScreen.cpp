/*
 * Collects view changes as tasks and turns them into finished pictures on a worker thread. Resize,
 * Scroll, Scale and Update append a task; StartProcessing hands the whole queue to one job, and
 * tasks queued meanwhile form the next batch when that job ends. KLTaskBatch condenses a batch,
 * and ApplyGeometry applies its size, scale and offset to the canvas. The drawing helpers record
 * what they touch in m_changed, and Compose redoes that part over a cached backdrop, or the whole
 * picture when the backdrop is new. Geometry therefore has to come before drawing, and drawing
 * before Compose.
 */
#include "KLRenderScreen.h"

#include "KLLog.h"
#include "KLParallelFor.h"
#include "KLRenderTask.h"
#include "KLScreenSampler.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
// Rows of the canvas sampled, or of the picture composed, on one thread.
constexpr int BandRows = 64;

// work(top, rows) for each band of the area's rows, on several threads.
template <class Work>
void ForEachBand(const QRect& area, const Work& work)
{
    // Rounded up, so the last band may be shorter: 150 rows give (150 + 63) / 64 = 3 bands of 64,
    // 64 and 22 rows. An empty area gives no band.
    const int bands = (area.height() + BandRows - 1) / BandRows;
    KLParallelFor(bands, [&](int band) {
        const int top = area.top() + band * BandRows;
        work(top, std::min(BandRows, area.bottom() + 1 - top));
    });
}

// The backdrop's pixels of the area copied into the picture and the canvas's
// blended over them, in bands of rows on several threads. Each band paints
// through an image of its own over the picture's rows: the same blend per
// pixel as one painter over the whole area.
void ComposeArea(QImage& picture, const QImage& backdrop, const QImage& canvas, const QRect& area)
{
    // Taken once, before the threads start: the non-const bits() detaches a shared image, which
    // must not happen in several bands at once.
    uchar* bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    const size_t rowBytes = size_t(area.width()) * 4;
    ForEachBand(area, [&](int top, int rows) {
        uchar* first = bits + top * bytesPerLine;
        for (int y = 0; y < rows; ++y)
            std::memcpy(first + y * bytesPerLine + area.left() * 4, backdrop.constScanLine(top + y) + area.left() * 4,
                        rowBytes);
        // Wraps the picture's memory without copying it. The image has the full width but starts
        // at the band's first row, so x stays a canvas column while y counts from 0 within the
        // band.
        QImage rowsOfPicture(first, picture.width(), rows, bytesPerLine, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&rowsOfPicture);
        painter.drawImage(QPoint(area.left(), 0), canvas, QRect(area.left(), top, area.width(), rows));
    });
}
} // namespace

// Walks the tasks in queue order, so a later task replaces an earlier one of its kind, except that
// update and style areas are joined. Scroll positions are multiplied by step to bring them into
// canvas pixels.
KLTaskBatch::KLTaskBatch(const QList<KLRenderTask*>& tasks, int step, const QRect& documentRect) : m_tasks(tasks)
{
    std::fill(std::begin(m_last), std::end(m_last), -1);
    for (int i = 0; i < tasks.size(); ++i)
    {
        const KLRenderTask* task = tasks.at(i);
        const int kind = task->GetType();
        // The kind serves as an index into m_last, so a task outside 1 to 12 is passed over.
        if (kind < 1 || kind > 12)
            continue;
        m_last[kind] = i;
        if (kind == KLRenderTask::Scroll)
            m_scrollPosition = static_cast<const KLScrollTask*>(task)->GetPosition() * step;
        else if (kind == KLRenderTask::Update)
            Accumulate(m_update, static_cast<const KLUpdateTask*>(task)->GetRect(), documentRect);
        else if (kind == KLRenderTask::UpdateStyle)
            Accumulate(m_style, static_cast<const KLUpdateStyleTask*>(task)->GetRect(), documentRect);
    }
}

int KLTaskBatch::Last(int kind) const
{
    return kind >= 1 && kind <= 12 ? m_last[kind] : -1;
}

const KLRenderTask* KLTaskBatch::LastTask(int kind) const
{
    const int index = Last(kind);
    return index >= 0 ? m_tasks.at(index) : nullptr;
}

// Also true for a scroll without a scale, because Last gives -1 for an absent kind. With the
// scroll at index 0 and the scale at index 1 it is false, and the position carried by the scale
// counts.
bool KLTaskBatch::ScrollAfterScale() const
{
    return Has(KLRenderTask::Scroll) && Last(KLRenderTask::Scroll) > Last(KLRenderTask::Scale);
}

// An invalid accumulated area means nothing yet and is replaced by the first valid rectangle.
// Separate rectangles become their bounding box, so the result can cover more than was asked for.
void KLTaskBatch::Accumulate(QRect& accumulated, const QRect& rect, const QRect& documentRect)
{
    // An invalid rectangle (the null one included) stands for the whole
    // document and absorbs every other.
    if (!rect.isValid())
        accumulated = documentRect;
    else if (!accumulated.isValid())
        accumulated = rect;
    else
        accumulated = accumulated.united(rect);
}

KLRenderScreen::KLRenderScreen()
    : m_step(qApp && qApp->devicePixelRatio() > 1.0 ? 2 : 1),
      m_watcher(new QFutureWatcher<QSharedPointer<QImage>>(this))
{
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this, &KLRenderScreen::OnScreenReady);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &KLRenderScreen::OnProcessingFinished);
}

KLRenderScreen::~KLRenderScreen()
{
    // The job works on this object, so it has to end before the members are destroyed.
    StopProcessing();
}

// Drops the tasks not yet started, then blocks until the running job ends. The batch of that job
// has already left m_queue and is deleted by RunJob, so no task is deleted twice.
void KLRenderScreen::StopProcessing()
{
    qDeleteAll(m_queue);
    m_queue.clear();
    WaitForJob();
}

QSharedPointer<QImage> KLRenderScreen::Result() const
{
    return m_result;
}

void KLRenderScreen::Resize(int width, int height)
{
    Queue(new KLResizeTask(QSize(width, height)));
}

void KLRenderScreen::Scroll(const QPoint& position)
{
    Queue(new KLScrollTask(position));
}

void KLRenderScreen::Scale(double factor, const QPoint& position)
{
    Queue(new KLScaleTask(factor, position));
}

void KLRenderScreen::Update(const QRect& rect)
{
    Queue(new KLUpdateTask(rect));
}

void KLRenderScreen::Queue(KLRenderTask* task)
{
    Append(task);
    StartProcessing();
}

// Takes ownership of the task but starts nothing, so several tasks can be appended and share one
// batch.
void KLRenderScreen::Append(KLRenderTask* task)
{
    m_queue.append(task);
}

// m_busy stays set from here until OnProcessingFinished, which keeps a second job from working on
// the same canvas. Ownership of the tasks passes from m_queue to the batch.
void KLRenderScreen::StartProcessing()
{
    if (m_busy || m_queue.isEmpty())
        return;
    const QList<KLRenderTask*> batch = m_queue;
    m_queue.clear();
    m_busy = true;
    m_watcher->setFuture(QtConcurrent::run([this, batch] { return RunJob(batch); }));
}

// Runs on a pool thread. Exceptions are logged and go no further, so the batch is deleted after a
// failure too, and the result is then a null pointer.
QSharedPointer<QImage> KLRenderScreen::RunJob(const QList<KLRenderTask*>& batch)
{
    QSharedPointer<QImage> result;
    try
    {
        result = Render(batch);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION("src\\KLRenderScreen", e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("src\\KLRenderScreen");
    }
    qDeleteAll(batch);
    return result;
}

// Waits for the job alone. The watcher's signals are delivered by the event loop, so m_busy can
// still be true on return.
void KLRenderScreen::WaitForJob()
{
    m_watcher->waitForFinished();
}

// A null result, as after an exception in RunJob, is stored and announced too, so a receiver of
// ScreenComplete has to check Result for null.
void KLRenderScreen::OnScreenReady(int index)
{
    m_result = m_watcher->resultAt(index);
    emit ScreenComplete();
}

void KLRenderScreen::OnProcessingFinished()
{
    m_busy = false;
    // Takes up the tasks that arrived during the job; without this they would wait for the next
    // call of Queue.
    StartProcessing();
}

void KLRenderScreen::ClearCanvas()
{
    m_canvas->fill(Qt::transparent);
    MarkChanged(m_canvas->rect());
}

// m_changed grows as one bounding rectangle until Compose resets it: two small changes in opposite
// corners make Compose redo the whole canvas.
void KLRenderScreen::MarkChanged(const QRect& canvasRect)
{
    m_changed |= canvasRect & m_canvas->rect();
}

// A scale brings its own position, which replaces the offset. A scroll counts when it was queued
// after the scale; one queued before it refers to the old scale and is dropped.
void KLRenderScreen::SetScaleAndOffset(const KLTaskBatch& batch)
{
    if (const auto* scale = static_cast<const KLScaleTask*>(batch.LastTask(KLRenderTask::Scale)))
    {
        m_scale = scale->GetScale();
        m_offset = scale->GetPosition() * m_step;
    }
    if (batch.ScrollAfterScale())
        m_offset = batch.ScrollPosition();
}

// Resize is handled before scale and scale before scroll, since the first two clear the canvas and
// leave no pixels worth moving. Whole means the canvas was cleared and needs drawing in full, Kept
// that it was not cleared, None that there is nothing to draw on.
KLRenderScreen::CanvasState KLRenderScreen::ApplyGeometry(const KLTaskBatch& batch, bool drawStrips)
{
    if (const auto* resize = static_cast<const KLResizeTask*>(batch.LastTask(KLRenderTask::Resize)))
    {
        // An existing canvas of the new size is reused.
        const QSize size = resize->GetSize().expandedTo(QSize(0, 0)) * m_step;
        if (!m_canvas || m_canvas->size() != size)
            m_canvas = QSharedPointer<QImage>::create(size, QImage::Format_ARGB32_Premultiplied);
        // A viewport of size 0 has no canvas, but keeps the scale for later.
        SetScaleAndOffset(batch);
        if (m_canvas->isNull())
            return CanvasState::None;
        ClearCanvas();
        return CanvasState::Whole;
    }
    if (batch.Has(KLRenderTask::Scale))
    {
        // Before the first resize a scale is dropped.
        if (!HasCanvas())
            return CanvasState::None;
        SetScaleAndOffset(batch);
        ClearCanvas();
        return CanvasState::Whole;
    }
    if (!HasCanvas())
        return CanvasState::None;
    if (batch.Has(KLRenderTask::Scroll))
    {
        const QPoint position = batch.ScrollPosition();
        const int dx = m_offset.x() - position.x();
        const int dy = m_offset.y() - position.y();
        // Pixels can be reused if the move is smaller than the canvas both ways. From offset x 100
        // to position 130, dx is -30: an 800 pixel wide canvas moves 30 pixels left, and columns
        // 770 to 799 are drawn.
        if (std::abs(dy) < m_canvas->height() && std::abs(dx) < m_canvas->width())
        {
            if (dx != 0)
            {
                // Drawing maps through m_offset, so x changes before the strip is drawn. The y
                // still has its old value, which matches the rows on the canvas; the vertical step
                // below then moves this strip along with the rest.
                m_offset.setX(position.x());
                // Without strips the offset alone moves and the pixels stay where they were, so
                // Kept then does not mean that the canvas matches the offset.
                if (drawStrips)
                {
                    ScrollCanvas(dx, 0);
                    RenderStrip(dx < 0 ? QRect(m_canvas->width() + dx, 0, -dx, m_canvas->height())
                                       : QRect(0, 0, dx, m_canvas->height()));
                }
            }
            if (dy != 0)
            {
                m_offset.setY(position.y());
                if (drawStrips)
                {
                    ScrollCanvas(0, dy);
                    RenderStrip(dy < 0 ? QRect(0, m_canvas->height() + dy, m_canvas->width(), -dy)
                                       : QRect(0, 0, m_canvas->width(), dy));
                }
            }
        }
        else
        {
            m_offset = position;
            ClearCanvas();
            return CanvasState::Whole;
        }
    }
    return CanvasState::Kept;
}

void KLRenderScreen::ScrollCanvas(int dx, int dy)
{
    // The rows move in place; the uncovered strip keeps its old pixels until
    // the caller draws it.
    QImage& canvas = *m_canvas;
    const int width = canvas.width();
    const int height = canvas.height();
    MarkChanged(canvas.rect());
    if (dy != 0)
    {
        const size_t bytes = size_t(width) * 4;
        if (dy > 0)
        {
            // From the bottom up, so that each row is read before it is overwritten; a move
            // upwards runs the other way for the same reason.
            for (int y = height - 1; y >= dy; --y)
                std::memcpy(canvas.scanLine(y), canvas.constScanLine(y - dy), bytes);
        }
        else
        {
            for (int y = 0; y < height + dy; ++y)
                std::memcpy(canvas.scanLine(y), canvas.constScanLine(y - dy), bytes);
        }
    }
    if (dx != 0)
    {
        const size_t bytes = size_t(width - std::abs(dx)) * 4;
        for (int y = 0; y < height; ++y)
        {
            auto* line = reinterpret_cast<quint32*>(canvas.scanLine(y));
            // Source and destination overlap within the line, hence memmove.
            if (dx > 0)
                std::memmove(line + dx, line, bytes);
            else
                std::memmove(line, line - dx, bytes);
        }
    }
}

// The canvas's place in the scaled document. m_offset is its top left corner there, so a canvas
// position is the scaled position minus m_offset.
QRect KLRenderScreen::CanvasArea() const
{
    return m_canvas ? QRect(m_offset, m_canvas->size()) : QRect();
}

// Gives scaled document coordinates, not canvas ones. The extra pixel on each side covers rounding
// at the edges, and the clipping then keeps the area on both the scaled document and the canvas.
QRect KLRenderScreen::ScaledArea(const QRect& documentRect, const QSize& documentSize) const
{
    const QRect inside = documentRect & QRect(QPoint(0, 0), documentSize);
    if (inside.isEmpty())
        return QRect();
    const QSize scaled = KLScreenMapping::ScaledSize(documentSize, m_scale);
    if (scaled.width() < 1 || scaled.height() < 1)
        return QRect();
    return KLScreenMapping::ToScaled(inside, documentSize, scaled).adjusted(-1, -1, 1, 1) &
           QRect(QPoint(0, 0), scaled) & CanvasArea();
}

void KLRenderScreen::FillCanvas(const QRect& canvasRect, const QColor& colour)
{
    if (canvasRect.isEmpty())
        return;
    MarkChanged(canvasRect);
    QPainter painter(m_canvas.data());
    // Source mode replaces the pixels, alpha included, so a transparent colour erases instead of
    // leaving the old content visible.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(canvasRect, colour);
}

void KLRenderScreen::DrawOnCanvas(const QPoint& canvasPosition, const QImage& image)
{
    if (image.isNull())
        return;
    MarkChanged(QRect(canvasPosition, image.size()));
    QPainter painter(m_canvas.data());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(canvasPosition, image);
}

// The area is in scaled document coordinates, as ScaledArea returns it, and so are the rectangles
// passed to sample. Bands run on several threads, so sample must bear concurrent calls. An area
// off the canvas counts as drawn.
bool KLRenderScreen::DrawSampled(const QRect& area, const std::function<QImage(const QRect&)>& sample)
{
    const QRect canvasArea = area.translated(-m_offset) & m_canvas->rect();
    if (canvasArea.isEmpty())
        return true;
    MarkChanged(canvasArea);
    uchar* bits = m_canvas->bits();
    const qsizetype bytesPerLine = m_canvas->bytesPerLine();
    const int width = m_canvas->width();
    std::atomic<bool> drawn{true};
    ForEachBand(canvasArea, [&](int top, int rows) {
        const QImage picture = sample(QRect(canvasArea.left(), top, canvasArea.width(), rows).translated(m_offset));
        if (picture.isNull())
        {
            // The other bands still draw. They share this flag, hence the atomic.
            drawn = false;
            return;
        }
        QImage rowsOfCanvas(bits + top * bytesPerLine, width, rows, bytesPerLine,
                            QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&rowsOfCanvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(canvasArea.left(), 0), picture);
    });
    return drawn;
}

bool KLRenderScreen::BackdropKey::operator==(const BackdropKey& other) const
{
    return size == other.size && frame == other.frame && frameColour == other.frameColour && style == other.style &&
           brushColour == other.brushColour && texture == other.texture;
}

// Returns true if the cached backdrop still fits and false if it was rebuilt or could not be
// allocated; the caller tells these apart by m_backdrop being null. The frame is in canvas
// coordinates, so a change of offset also causes a rebuild.
bool KLRenderScreen::PrepareBackdrop(const QRect& frame, const QColor& frameColour, const QBrush* background)
{
    BackdropKey key;
    key.size = m_canvas->size();
    key.frame = frame;
    key.frameColour = frameColour.rgba();
    if (background && background->style() != Qt::NoBrush)
    {
        key.style = background->style();
        key.brushColour = background->color().rgba();
        // Stands for the texture's content, so textures are compared without looking at their
        // pixels.
        key.texture = background->textureImage().cacheKey();
    }
    if (!m_backdrop.isNull() && key == m_backdropKey)
        return true;
    m_backdropKey = key;
    m_backdrop = QImage(key.size, QImage::Format_ARGB32_Premultiplied);
    if (m_backdrop.isNull())
        return false;
    m_backdrop.fill(Qt::transparent);
    QPainter painter(&m_backdrop);
    if (key.style != Qt::NoBrush)
    {
        // The checks are anchored at the document's corner.
        QBrush brush(*background);
        brush.setTransform(QTransform::fromTranslate(frame.left(), frame.top()));
        painter.fillRect(frame, brush);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(frameColour), 6.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The line runs 6 pixels outside the picture's edge, so its 6 pixel wide stroke stays clear of
    // the picture.
    painter.drawRect(frame.adjusted(-6, -6, 6, 6));
    return false;
}

// Gives a null pointer without a canvas or when an image cannot be allocated, and the previous
// picture itself when nothing changed.
QSharedPointer<QImage> KLRenderScreen::Compose(const QSize& documentSize, const QColor& frameColour,
                                               const QBrush* background)
{
    if (!HasCanvas())
        return {};
    const QRect frame(-m_offset, KLScreenMapping::ScaledSize(documentSize, m_scale));
    const bool sameBackdrop = PrepareBackdrop(frame, frameColour, background);
    if (m_backdrop.isNull())
        return {};
    QRect changed = m_changed;
    // A partial update needs an earlier picture of the same size over the same backdrop; otherwise
    // all of it is composed again.
    if (!sameBackdrop || !m_composed || m_composed->size() != m_canvas->size())
        changed = m_canvas->rect();
    if (changed.isEmpty())
        return m_composed;
    // A new image each time: the previous one may already be held by a receiver as the result, so
    // it is copied and not painted on.
    auto picture = changed == m_canvas->rect()
                       ? QSharedPointer<QImage>::create(m_canvas->size(), QImage::Format_ARGB32_Premultiplied)
                       : QSharedPointer<QImage>::create(m_composed->copy());
    if (picture->isNull())
        return {};
    ComposeArea(*picture, m_backdrop, *m_canvas, changed);
    picture->setDevicePixelRatio(m_step);
    m_composed = picture;
    // Reset after success only, so that after a failed allocation the next call still knows what
    // to redo.
    m_changed = QRect();
    return picture;
}
