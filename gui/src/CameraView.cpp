/*
 * Renders a zoomed part of a document layer or of a plain image on a worker thread and paints it
 * over a checkerboard. The setters store their value and call Rebuild, which starts a job through
 * MakeNew or marks one as pending. The watcher hands the picture to ProcessComplete, and then
 * ProcessFinished starts a pending job. paintEvent draws just the last finished picture, so it
 * does not wait for a job. A job works on copies of the settings but shares the document pointer,
 * so changing or closing the document must first wait for the job.
 */
#include "CameraView.h"

#include "KLDocumentInterface.h"
#include "KLLog.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace
{
// Starts fully transparent, so the checkerboard shows wherever the job paints nothing.
QSharedPointer<QImage> CameraNewPicture(const QSize& size)
{
    auto picture = QSharedPointer<QImage>::create(size, QImage::Format_ARGB32);
    picture->fill(0);
    return picture;
}

// Lines every scale pixels from start across the view; only above 3 pixels a
// cell, where the grid leaves room for the pixels.
void CameraDrawGrid(QPainter& painter, const QSize& view, const QPointF& start, double scale, int gridType)
{
    if (gridType == CameraView::GridNone || scale <= 3)
        return;
    QPainterPath path;
    // start may lie up to one cell before the edge. With start -2, scale 8 and a width of 100 the
    // lines fall at -2, 6, 14 up to 94, and 102 ends the loop. The loop ends because the check
    // above leaves a scale over 3.
    for (int i = 0;; ++i)
    {
        const double x = start.x() + i * scale;
        if (x > view.width())
            break;
        path.moveTo(x, 0);
        path.lineTo(x, view.height());
    }
    for (int i = 0;; ++i)
    {
        const double y = start.y() + i * scale;
        if (y > view.height())
            break;
        path.moveTo(0, y);
        path.lineTo(view.width(), y);
    }
    switch (gridType)
    {
    case CameraView::GridLighten:
        painter.setPen(QColor(255, 255, 255, 100));
        painter.setCompositionMode(QPainter::CompositionMode_Lighten);
        break;
    case CameraView::GridDarken:
        painter.setPen(QColor(0, 0, 0, 100));
        painter.setCompositionMode(QPainter::CompositionMode_Darken);
        break;
    default:
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    painter.drawPath(path);
}

// Difference with white inverts the colours below, so the cross shows on dark and light pixels
// alike. The painter stays translated and in this mode afterwards, so the cross has to be drawn
// last.
void CameraDrawCross(QPainter& painter, const QPointF& centre, const QPainterPath& cross)
{
    painter.translate(centre);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPath(cross);
}

// The origin along one axis: the look point centred, but neither beyond the
// layer's far edge nor before its near one.
double CameraOrigin(int look, int view, double scale, double layer)
{
    // With look 90, view 200, scale 4 and layer 100 the view spans 50 layer pixels: 90 - 25 = 65
    // would reach 115, so the origin becomes 50.
    double origin = look - view * 0.5 / scale;
    if (view / scale + origin > layer)
        origin = layer - view / scale;
    // This limit comes last so that it wins for a layer smaller than the view, where the step
    // above gives a negative origin: layer 20 and a span of 50 give -30, which becomes 0.
    return std::max(origin, 0.0);
}
} // namespace

CameraView::CameraView(QWidget* parent)
    : QWidget(parent)
{
    MakeTiledPixmap();
    // The watcher belongs to the widget's thread, so both slots run there and may touch the
    // members without a lock.
    m_watcher = new QFutureWatcher<ProcessNewPosResult>(this);
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this, &CameraView::ProcessComplete);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &CameraView::ProcessFinished);
}

CameraView::~CameraView()
{
    // The job may still be reading the document, so the widget stays alive until it is done.
    // m_idle turns true only in ProcessFinished; waiting for a job that has already ended returns
    // at once.
    if (!m_idle)
    {
        m_pending = false;
        m_watcher->waitForFinished();
    }
}

void CameraView::SetDocument(KLDocumentInterface* document, unsigned int layerIndex)
{
    if (document == m_document && layerIndex == m_layerIndex)
        return;
    if (document != m_document)
    {
        // A running job holds the old document; its owner may free it as
        // soon as this call returns.
        if (!m_idle)
            m_watcher->waitForFinished();
        if (m_document)
            disconnect(m_document, &KLDocumentInterface::AboutToClose, this, &CameraView::OnAboutDocumentClose);
        m_document = document;
        if (m_document)
            connect(m_document, &KLDocumentInterface::AboutToClose, this, &CameraView::OnAboutDocumentClose);
    }
    // A new layer index alone needs no wait, since a running job has its own copy of the old one.
    // After a wait above, m_idle is still false until ProcessFinished is delivered, so Rebuild
    // marks the job as pending and it starts from there.
    m_layerIndex = layerIndex;
    Rebuild(true);
}

// The image is drawn only while no document is set. A null image gives an empty result, which
// clears the view down to the checkerboard.
void CameraView::SetImage(const QImage& image)
{
    m_image = image;
    Rebuild(false);
}

void CameraView::SetLookPoint(const QPoint& point)
{
    if (point == m_lookPoint)
        return;
    m_lookPoint = point;
    Rebuild(false);
}

void CameraView::SetGridType(CameraView::GridType type)
{
    if (type == m_gridType)
        return;
    m_gridType = type;
    Rebuild(false);
    update();
}

CameraView::GridType CameraView::GetGridType() const
{
    return m_gridType;
}

const QImage& CameraView::GetImage() const
{
    return m_image;
}

void CameraView::DisplayCursorPos(bool show)
{
    if (show == m_displayCursor)
        return;
    m_displayCursor = show;
    // The cross is part of the picture the job draws, so a repaint alone would not change it.
    Rebuild(false);
    update();
}

// The zoom label is drawn by paintEvent itself, so a repaint is enough and no job is needed.
void CameraView::DisplayCurrentZoom(bool show)
{
    if (show == m_displayZoom)
        return;
    m_displayZoom = show;
    update();
}

void CameraView::RebuildView()
{
    Rebuild(true);
}

void CameraView::SetScaleFactor(double scale)
{
    if (scale == m_scale)
        return;
    ApplyScale(scale);
}

void CameraView::ApplyScale(double scale)
{
    // At 0 the checkerboard's squares would be infinitely large, and no
    // picture can be drawn at a scale that is no finite positive number.
    if (!std::isfinite(scale) || scale <= 0)
        return;
    m_scale = scale;
    // The tile size depends on m_scale, so this must follow the assignment. The signal goes out
    // last, when the receivers can already read the new state.
    MakeTiledPixmap();
    Rebuild(false);
    update();
    emit ScaleChanged(m_scale);
}

// The negated test also turns away NaN, for which every comparison is false. A current scale
// outside the new range is moved to the nearer limit: scale 1 with the range 2 to 8 becomes 2.
void CameraView::SetScaleFactorRange(double minimum, double maximum)
{
    if (!(minimum > 0 && maximum > 0 && minimum <= maximum))
        return;
    m_minScale = minimum;
    m_maxScale = maximum;
    if (m_minScale > m_scale)
        SetScaleFactor(m_minScale);
    else if (m_maxScale < m_scale)
        SetScaleFactor(m_maxScale);
}

// Zero is refused because ZoonOut divides by the step.
void CameraView::SetZoomStep(double step)
{
    if (step == 0)
        return;
    m_zoomStep = step;
}

// The step is cut at the maximum: scale 6 with step 1.5 and maximum 8 gives 8, not 9. At the limit
// the scale no longer changes, so no job starts and no signal is sent.
void CameraView::ZoonIn()
{
    const double scale = std::min(m_scale * m_zoomStep, m_maxScale);
    if (scale != m_scale)
        ApplyScale(scale);
}

void CameraView::ZoonOut()
{
    const double scale = std::max(m_scale / m_zoomStep, m_minScale);
    if (scale != m_scale)
        ApplyScale(scale);
}

// Any number of requests during a job end in one new job, because m_pending is a single flag and
// MakeNew reads the settings when it starts. A request put off while hidden is taken up by
// showEvent.
void CameraView::Rebuild(bool onlyWhenVisible)
{
    if (m_idle && (!onlyWhenVisible || isVisible()))
        MakeNew();
    else
        m_pending = true;
}

// The two low bits hold the grid type and bit 4 the cross, so grid type 2 with the cross gives 6.
// Both ProcessNewPos versions take the value apart with the same masks.
int CameraView::DrawingFlags() const
{
    return (int(m_gridType) & 3) | (m_displayCursor ? 4 : 0);
}

void CameraView::MakeNew()
{
    if (!m_watcher)
        return;
    if (m_watcher->isRunning())
        m_watcher->waitForFinished();
    if (m_document)
    {
        ProcessData data;
        data.viewWidth = width();
        data.viewHeight = height();
        data.lookX = m_lookPoint.x();
        data.lookY = m_lookPoint.y();
        data.document = m_document;
        data.scale = m_scale;
        data.layerIndex = m_layerIndex;
        data.flags = DrawingFlags();
        // The lambda captures data and not this, so the job reads no member that the GUI thread
        // may change meanwhile.
        m_watcher->setFuture(QtConcurrent::run([data] { return ProcessNewPos(data); }));
    }
    else
    {
        const QSize view = size();
        const QPoint look = m_lookPoint;
        // A deep copy, so the job shares no pixels with m_image.
        const QImage image = m_image.copy();
        const double scale = m_scale;
        const int flags = DrawingFlags();
        m_watcher->setFuture(
            QtConcurrent::run([view, look, image, scale, flags] { return ProcessNewPos(view, look, image, scale, flags); }));
    }
    m_idle = false;
    m_pending = false;
}

// Maps image pixels to view pixels with the look point in the middle where the edges allow it. For
// view 200, scale 4, look 50 and image 100 the centre is 25, dx is -25, and pixel 50 lands at (50
// - 25) * 4 = 100. An image smaller than the visible span is centred instead: size 20 gives dx =
// 25 - 10 = 15 and covers 60 to 140.
QTransform CameraView::MakeViewTransform(const QSize& viewSize, const QPoint& look, const QSize& imageSize,
                                         double scale)
{
    QTransform transform = QTransform::fromScale(scale, scale);
    const QTransform inverse = transform.inverted();
    const QPoint centre = inverse.map(
        QPoint(int(std::trunc(viewSize.width() * 0.5)), int(std::trunc(viewSize.height() * 0.5))));
    // Capping at 0 keeps the near edge of the image at the edge of the view: look 10 with centre
    // 25 would give 15 and leave a gap.
    double dx = std::min(0, centre.x() - look.x());
    double dy = std::min(0, centre.y() - look.y());
    QRect visible(0, 0, qRound(viewSize.width() / scale), qRound(viewSize.height() / scale));
    visible.translate(int(std::trunc(-dx)), int(std::trunc(-dy)));
    if (visible.width() > imageSize.width())
        dx = centre.x() - imageSize.width() * 0.5;
    else if (visible.right() > imageSize.width())
        dx += visible.right() - imageSize.width();
    if (visible.height() > imageSize.height())
        dy = centre.y() - imageSize.height() * 0.5;
    else if (visible.bottom() > imageSize.height())
        dy += visible.bottom() - imageSize.height();
    // The translation is applied before the scaling, so dx and dy count image pixels: -25 at scale
    // 4 moves the picture by -100 view pixels.
    transform.translate(dx, dy);
    return transform;
}

QPainterPath CameraView::MakeCrossPath()
{
    // The centre pixel stays free.
    QPainterPath path;
    path.moveTo(-5, 0);
    path.lineTo(-1, 0);
    path.moveTo(1, 0);
    path.lineTo(5, 0);
    path.moveTo(0, -5);
    path.lineTo(0, -1);
    path.moveTo(0, 1);
    path.lineTo(0, 5);
    return path;
}

CameraView::ProcessNewPosResult CameraView::ProcessNewPos(const QSize& viewSize, const QPoint& look,
                                                          const QImage& image, double scale, int flags)
{
    ProcessNewPosResult result;
    try
    {
        if (image.isNull() || viewSize.isEmpty())
            return result;
        const QTransform transform = MakeViewTransform(viewSize, look, image.size(), scale);
        QSharedPointer<QImage> picture = CameraNewPicture(viewSize);
        QPainter painter(picture.data());
        painter.setTransform(transform);
        painter.drawImage(0, 0, image);
        // The grid and the cross are given in view pixels, so their line widths and the arms of
        // the cross must not grow with the scale.
        painter.resetTransform();
        CameraDrawGrid(painter, viewSize, QPointF(0, 0), scale, flags & 3);
        if (flags & 4)
            CameraDrawCross(painter, transform.map(QPointF(look.x() + 0.5, look.y() + 0.5)), MakeCrossPath());
        painter.end();
        result.picture = picture;
    }
    catch (const std::exception& e)
    {
        // Exceptions end here and the result stays empty, so a failed job leaves the checkerboard
        // instead of an old picture.
        KL_LOG_EXCEPTION("src\\CameraView", e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("src\\CameraView");
    }
    return result;
}

CameraView::ProcessNewPosResult CameraView::ProcessNewPos(const ProcessData& data)
{
    ProcessNewPosResult result;
    try
    {
        if (data.viewWidth < 1 || data.viewHeight < 1 || !data.document)
            return result;
        const QRect layer = data.document->GetLayerOffset(data.layerIndex);
        // The look point is in document coordinates, while the origin and the layer size count
        // from the layer's own corner. QRect's right and bottom are inclusive, hence the + 1
        // below: left 10 and right 109 make 100 pixels.
        const int lookX = data.lookX - layer.left();
        const int lookY = data.lookY - layer.top();
        const QPointF origin(
            CameraOrigin(lookX, data.viewWidth, data.scale, layer.right() - layer.left() + 1),
            CameraOrigin(lookY, data.viewHeight, data.scale, layer.bottom() - layer.top() + 1));
        const QSize view(data.viewWidth, data.viewHeight);
        const QImage scaled = data.layerIndex == 0 && data.document->GetStyleState()
                                  ? data.document->GetScaledComposition(origin, data.scale, view)
                                  : data.document->GetScaledLayerQImage(data.layerIndex, origin, data.scale, view);
        if (scaled.isNull())
            return result;
        QSharedPointer<QImage> picture = CameraNewPicture(view);
        QPainter painter(picture.data());
        // The scaled image already begins at origin, so it needs no transform. If origin.x is
        // 25.25 at scale 8, the grid below starts at -0.25 * 8 = -2 and its next line, 6, is where
        // pixel 26 begins.
        painter.drawImage(0, 0, scaled);
        // The grid follows the layer's pixels.
        CameraDrawGrid(painter, view,
                       QPointF(-(origin.x() - std::trunc(origin.x())) * data.scale,
                               -(origin.y() - std::trunc(origin.y())) * data.scale),
                       data.scale, data.flags & 3);
        // The half pixel puts the cross in the middle of the look pixel: look 50, origin 25.25 and
        // scale 8 give 198 + 4 = 202.
        if (data.flags & 4)
            CameraDrawCross(painter,
                            QPointF(std::trunc((lookX - origin.x()) * data.scale) + data.scale * 0.5,
                                    std::trunc((lookY - origin.y()) * data.scale) + data.scale * 0.5),
                            MakeCrossPath());
        painter.end();
        result.picture = picture;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION("src\\CameraView", e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("src\\CameraView");
    }
    return result;
}

void CameraView::ProcessComplete(int index)
{
    m_picture = m_watcher->resultAt(index).picture;
    update();
}

// Runs after ProcessComplete has stored the picture. Visibility is not checked here, so a pending
// job starts even in a hidden view.
void CameraView::ProcessFinished()
{
    m_idle = true;
    if (m_pending)
        MakeNew();
}

void CameraView::OnAboutDocumentClose(KLDocumentInterface* document)
{
    if (document != m_document)
        return;
    m_pending = false;
    // No job may read the document after this signal.
    m_watcher->waitForFinished();
    disconnect(m_document, &KLDocumentInterface::AboutToClose, this, &CameraView::OnAboutDocumentClose);
    // Cleared before Rebuild, so the next job takes the image branch of MakeNew.
    m_document = nullptr;
    m_layerIndex = UINT_MAX;
    Rebuild(true);
}

void CameraView::MakeTiledPixmap()
{
    // Squares about 9 screen pixels wide below scale 1, 8 x scale from 1 on
    // (the painter is scaled when the background is drawn).
    const int side = m_scale < 1 ? int(std::trunc(9.0 / m_scale)) : 8;
    QImage tiles(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
    if (!tiles.isNull())
    {
        tiles.fill(Qt::white);
        QPainter painter(&tiles);
        painter.fillRect(0, 0, side, side, Qt::gray);
        painter.fillRect(side, side, side, side, Qt::gray);
    }
    m_tiles = QPixmap::fromImage(tiles);
}

void CameraView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.scale(m_scale, m_scale);
    painter.setBrush(QBrush(m_tiles));
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(0, 0, width(), height()));
    // The picture is already in view pixels, so drawing it with the background's scale would
    // enlarge it twice.
    painter.resetTransform();
    painter.setPen(Qt::black);
    if (m_picture && !m_picture->isNull())
        painter.drawImage(0, 0, *m_picture);
    if (m_displayZoom)
    {
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(QColor(255, 255, 255, 100));
        painter.drawText(QPoint(5, 20), tr("%1 : 1").arg(int(std::trunc(m_scale))));
    }
}

void CameraView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Rebuild(true);
}

void CameraView::showEvent(QShowEvent* event)
{
    if (m_idle && m_pending && isVisible())
        MakeNew();
    QWidget::showEvent(event);
}

void CameraView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    // Horizontal movement counts only when there is no vertical one. Just the sign is used, so
    // each event is one zoom step, however large its delta.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta > 0)
        ZoonIn();
    else if (delta < 0)
        ZoonOut();
}
