/*
 * Shows a thumbnail of the followed document with a frame around the viewed part, which the user
 * drags to move the view. Rebuild starts ProcessComposition on a pool thread or marks a run as
 * pending; the watcher brings the result to OnResultReady, and OnProcessingFinished starts the
 * pending run. The mutex guards the document and colour transform pointers shared with the job.
 * Document coordinates pass through m_workingTransform to the thumbnail and through
 * AdjustTransform to the widget: m_viewRect is in the first, m_frame in the last.
 */
#include "NavigatorWidget.h"

#include "KLColorTransformBase.h"
#include "KLConvertImage.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "KLScaleImage.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
using NavigatorImage = KLDocumentInterface::Image;

// Larger documents are scaled down to fit this size for the thumbnail.
const QSize NavigatorWorkingSize(1024, 768);

// Left and top truncated towards zero, width and height rounded.
QRectF NavigatorSnap(const QRectF& rect)
{
    // For example, a rectangle at (10.7, -3.2) sized 99.5 by 50.4 becomes one at (10, -3) sized
    // 100 by 50.
    return QRectF(std::trunc(rect.x()), std::trunc(rect.y()), qRound(rect.width()), qRound(rect.height()));
}
} // namespace

NavigatorWidget::NavigatorWidget(QWidget* parent)
    : QWidget(parent)
{
    m_watcher = new QFutureWatcher<ProcessingResult>(this);
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this, &NavigatorWidget::OnResultReady);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &NavigatorWidget::OnProcessingFinished);
    // Tracking delivers moves without a pressed button, which mouseMoveEvent needs to change the
    // cursor over the frame.
    setAttribute(Qt::WA_MouseTracking);
}

// The job runs on this object and uses m_transform, so it has to end before either goes away. The
// transform belongs to the widget and is deleted last.
NavigatorWidget::~NavigatorWidget()
{
    if (!m_idle)
    {
        m_pending = false;
        m_watcher->waitForFinished();
    }
    delete m_transform;
}

// Swaps the document and its close notification together. Callers hold m_mutex, since the job
// reads m_document from its own thread.
void NavigatorWidget::FollowDocument(KLDocumentInterface* document)
{
    if (document == m_document)
        return;
    if (m_document)
        disconnect(m_document, &KLDocumentInterface::AboutToClose, this, nullptr);
    m_document = document;
    if (m_document)
        connect(m_document, &KLDocumentInterface::AboutToClose, this, &NavigatorWidget::OnDocumentAboutToClose);
}

void NavigatorWidget::SetDocument(KLDocumentInterface* document)
{
    QMutexLocker locker(&m_mutex);
    if (document == m_document)
        return;
    FollowDocument(document);
    Rebuild();
}

// The widget takes ownership of the transform and deletes the one it replaces. Both pointers
// change under one lock and lead to a single rebuild, so no job pairs the new document with the
// old transform.
void NavigatorWidget::SetDocument(KLDocumentInterface* document, KLColorTransformBase* transform)
{
    QMutexLocker locker(&m_mutex);
    if (document == m_document && transform == m_transform)
        return;
    FollowDocument(document);
    if (transform != m_transform)
    {
        delete m_transform;
        m_transform = transform;
    }
    Rebuild();
}

void NavigatorWidget::SetColorTransform(KLColorTransformBase* transform)
{
    QMutexLocker locker(&m_mutex);
    if (transform == m_transform)
        return;
    // The job applies the transform under the same mutex, so it can't be in use while it is
    // deleted here.
    delete m_transform;
    m_transform = transform;
    Rebuild();
}

void NavigatorWidget::OnDocumentAboutToClose(KLDocumentInterface* document)
{
    // The job copies the document under the mutex: once it is dropped here no
    // job reads the closing document.
    {
        QMutexLocker locker(&m_mutex);
        // A notification from a document that is no longer followed changes nothing.
        if (document != m_document)
            return;
        FollowDocument(nullptr);
    }
    // Without a document the job returns no image, and OnResultReady then clears the thumbnail.
    Rebuild();
}

void NavigatorWidget::SetViewRect(const QRectF& rect)
{
    // The given rectangle is in document coordinates; the frame is derived from it again whenever
    // the thumbnail or the widget size changes.
    m_viewRect = NavigatorSnap(rect);
    m_frame = AdjustedViewRect(AdjustViewTransform());
    update();
}

void NavigatorWidget::RebuildView()
{
    Rebuild();
}

// At most one job runs at a time. Requests made during a job or while the widget is hidden
// collapse into one pending flag, which OnProcessingFinished or showEvent picks up. This must not
// lock m_mutex, because the setters call it with the lock held.
void NavigatorWidget::Rebuild()
{
    if (m_idle && isVisible())
        StartProcessing();
    else
        m_pending = true;
}

void NavigatorWidget::StartProcessing()
{
    // A job started from a setter waits at its first lock until the setter returns. The watcher
    // reports through the event loop, so OnProcessingFinished can't run before the flags below are
    // set.
    m_watcher->setFuture(QtConcurrent::run(this, &NavigatorWidget::ProcessComposition));
    m_idle = false;
    m_pending = false;
}

// Runs on a pool thread and touches no widget state other than the two guarded pointers. It takes
// the lock twice, for copying the image and for applying the transform, and leaves it free during
// the slow scaling. If a setter steps in between, it has also marked a new run as pending, so a
// mixed result is soon replaced.
NavigatorWidget::ProcessingResult NavigatorWidget::ProcessComposition()
{
    ProcessingResult result;
    try
    {
        NavigatorImage image;
        {
            QMutexLocker locker(&m_mutex);
            try
            {
                if (m_document)
                {
                    // With the style state on, the composition is requested from the document;
                    // otherwise the image of layer 0 is copied under a read lock on that layer.
                    if (m_document->GetStyleState())
                        image = m_document->GetComposition();
                    else
                    {
                        KLDocumentLayerLockerForRead layerLocker(m_document, 0);
                        if (const NavigatorImage* composite = m_document->GetLayerImage(0))
                            image = *composite;
                    }
                }
            }
            catch (const std::exception& e)
            {
                // The image stays empty after a failure here, so the result carries no thumbnail.
                KL_LOG_EXCEPTION("src\\NavigatorWidget", e);
            }
        }
        const QSize size(int(image.GetWidth()), int(image.GetHeight()));
        if (size.width() > NavigatorWorkingSize.width() || size.height() > NavigatorWorkingSize.height())
        {
            // A document of 4000 by 3000 gives min(1023 / 4000, 767 / 3000), about 0.2557, and so
            // a thumbnail 1022 pixels wide. The same scale is stored as the transform, so that the
            // frame matches the reduced image.
            const double scale = AdjustScale(size, NavigatorWorkingSize);
            result.transform = QTransform::fromScale(scale, scale);
            auto thumbnail = QSharedPointer<QImage>::create(int(size.width() * scale), int(size.height() * scale),
                                                            QImage::Format_ARGB32);
            // A new QImage has undefined pixels, so it is made transparent before the scaled image
            // goes in.
            thumbnail->fill(0);
            ScaleImage(image, QPointF(0, 0), scale, *thumbnail);
            result.image = thumbnail;
        }
        else if (!size.isEmpty())
            result.image = QSharedPointer<QImage>::create(ConvertImage<NavigatorImage, QImage>(image));
        if (result.image)
        {
            // The setters may delete the transform from the widget's thread, so the pointer is
            // tested and used under one lock.
            QMutexLocker locker(&m_mutex);
            if (m_transform)
                (*m_transform)(*result.image);
        }
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION("src\\NavigatorWidget", e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("src\\NavigatorWidget");
    }
    return result;
}

void NavigatorWidget::OnResultReady(int index)
{
    const ProcessingResult result = m_watcher->resultAt(index);
    // A result without an image empties the thumbnail, after which paintEvent draws only the
    // background.
    m_thumbnail = result.image ? *result.image : QImage();
    m_workingTransform = result.transform;
    m_frame = AdjustedViewRect(AdjustViewTransform());
    update();
}

void NavigatorWidget::OnProcessingFinished()
{
    // The flag is cleared for the next run first; StartProcessing then sets it to busy again if a
    // request came in meanwhile.
    m_idle = true;
    if (m_pending)
        StartProcessing();
}

double NavigatorWidget::AdjustScale() const
{
    if (m_thumbnail.isNull())
        return 1.0;
    // The smaller ratio fits the whole thumbnail into the widget and keeps its proportions. A
    // small thumbnail is enlarged in the same way.
    return std::min((width() - 1) / double(m_thumbnail.width()), (height() - 1) / double(m_thumbnail.height()));
}

double NavigatorWidget::AdjustScale(const QSize& size, const QSize& bounds) const
{
    // Guards the divisions below against an empty size.
    if (size.width() < 1 || size.height() < 1 || bounds.width() < 1 || bounds.height() < 1)
        return 1.0;
    return std::min((bounds.width() - 1) / double(size.width()), (bounds.height() - 1) / double(size.height()));
}

// Scales the thumbnail to the widget and centres it. The translation is applied before the scale,
// so the margin is first converted to thumbnail units. In a widget of 201 by 101, a thumbnail of
// 400 by 100 has scale 0.5 and a top margin of 50 - 25 = 25 pixels, which makes a translation of
// 50.
QTransform NavigatorWidget::AdjustTransform() const
{
    const double scale = AdjustScale();
    QTransform transform = QTransform::fromScale(scale, scale);
    const QPoint centre = rect().center();
    const QPointF offset = transform.inverted().map(QPointF(centre.x() - m_thumbnail.width() * 0.5 * scale,
                                                            centre.y() - m_thumbnail.height() * 0.5 * scale));
    transform.translate(std::max(0.0, offset.x()), std::max(0.0, offset.y()));
    return transform;
}

QTransform NavigatorWidget::AdjustViewTransform() const
{
    // Qt applies the left factor first: document to thumbnail, then thumbnail to widget.
    return m_workingTransform * AdjustTransform();
}

QRect NavigatorWidget::AdjustedImgRect(const QTransform& transform) const
{
    return transform.mapRect(m_thumbnail.rect());
}

QRectF NavigatorWidget::AdjustedViewRect(const QTransform& transform) const
{
    // Mapping the thumbnail back gives the document's area, and the view is cut to it so that the
    // frame doesn't reach beyond the picture.
    const QRectF area(m_workingTransform.inverted().mapRect(m_thumbnail.rect()));
    return NavigatorSnap(transform.mapRect(m_viewRect & area));
}

// Records where the pointer and the frame were, and the picture's rectangle in the widget as the
// limit. DragMove relies on all of these, so this has to run first.
void NavigatorWidget::DragStart(const QPoint& point)
{
    m_dragging = true;
    m_dragStart = point;
    m_frameStart = m_frame.topLeft();
    m_dragBounds = QRectF(AdjustedImgRect(AdjustTransform()));
}

void NavigatorWidget::DragMove(const QPointF& point)
{
    const QRectF old = m_frame;
    // The position is worked out from the start of the drag and not from the last move. After the
    // pointer has strayed past a limit and come back, the frame is again under the same point.
    m_frame.moveTopLeft(m_frameStart + (point - m_dragStart));
    if (m_frame.left() < m_dragBounds.left())
        m_frame.moveLeft(m_dragBounds.left());
    else if (m_frame.right() > m_dragBounds.right())
        m_frame.moveRight(m_dragBounds.right());
    if (m_frame.top() < m_dragBounds.top())
        m_frame.moveTop(m_dragBounds.top());
    else if (m_frame.bottom() > m_dragBounds.bottom())
        m_frame.moveBottom(m_dragBounds.bottom());
    // The frame's pen is two pixels wide.
    update((old | m_frame).toRect().adjusted(-2, -2, 2, 2));
    // Only the corner is mapped back to document coordinates; the size of the viewed part stays as
    // SetViewRect left it.
    m_viewRect.moveTopLeft(AdjustViewTransform().inverted().map(m_frame.topLeft()));
    // Moves that the limits swallow send no signal.
    if (m_frame != old)
        emit ViewRectPosChanged(m_viewRect);
}

void NavigatorWidget::Drop(const QPoint& point)
{
    DragMove(point);
    setCursor(m_frame.contains(point) ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    m_dragging = false;
}

void NavigatorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    if (m_thumbnail.isNull())
        return;
    painter.setTransform(AdjustTransform());
    painter.drawImage(0, 0, m_thumbnail);
    // The frame is already in widget coordinates, so the picture's transform must not apply to it.
    painter.resetTransform();
    painter.setPen(QPen(QBrush(QColor(255, 0, 0, 200)), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_frame);
}

void NavigatorWidget::resizeEvent(QResizeEvent* event)
{
    m_frame = AdjustedViewRect(AdjustViewTransform());
    QWidget::resizeEvent(event);
}

void NavigatorWidget::showEvent(QShowEvent* event)
{
    // Runs the request that Rebuild put off while the widget was hidden.
    if (m_idle && m_pending && isVisible())
        StartProcessing();
    QWidget::showEvent(event);
}

void NavigatorWidget::wheelEvent(QWheelEvent* event)
{
    // The event stays unaccepted, so the parent sees it as well.
    QWidget::wheelEvent(event);
    const QPoint angle = event->angleDelta();
    // The horizontal delta is used only when there is no vertical one.
    emit OnWheel(angle.y() != 0 ? angle.y() : angle.x());
}

void NavigatorWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton)
    {
        if (!m_frame.contains(event->pos()))
        {
            // A press outside the frame is played as a drag from the frame's centre to the
            // pointer, which centres the frame there as far as the limits allow. With the centre
            // at (30, 20) and a press at (80, 50), the frame moves by (50, 30). The drag started
            // below then continues from the new position.
            const QPointF centre(m_frame.x() + m_frame.width() * 0.5, m_frame.y() + m_frame.height() * 0.5);
            DragStart(centre.toPoint());
            Drop(event->pos());
        }
        DragStart(event->pos());
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void NavigatorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        DragMove(event->localPos());
    else
        setCursor(m_frame.contains(event->pos()) ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void NavigatorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging)
        Drop(event->pos());
    QWidget::mouseReleaseEvent(event);
}
