#pragma once
// A thumbnail of the whole document with a red frame around the part that the
// document view shows; dragging the frame or clicking beside it moves that
// part. The thumbnail is rendered by one background job at a time.
//
// Coordinates: document pixels; thumbnail pixels (the document scaled by the
// working transform so that it fits 1024 x 768); widget pixels (the thumbnail
// scaled again by the display scale and centred).

#include "gui_export.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QMutex>
#include <QtCore/QPoint>
#include <QtCore/QRectF>
#include <QtCore/QSharedPointer>
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>

class KLColorTransformBase;
class KLDocumentInterface;

class GUI_EXPORT NavigatorWidget : public QWidget
{
    Q_OBJECT
public:
    struct ProcessingResult
    {
        QTransform transform;
        QSharedPointer<QImage> image;
    };

    explicit NavigatorWidget(QWidget* parent = nullptr);
    // Waits for a running job, then destroys the colour transform.
    ~NavigatorWidget() override;

    void SetDocument(KLDocumentInterface* document);
    // Takes ownership of the transform; the current one is destroyed only
    // when a different one replaces it.
    void SetDocument(KLDocumentInterface* document, KLColorTransformBase* transform);
    void SetColorTransform(KLColorTransformBase* transform);
    // The area the document view shows, in document coordinates.
    void SetViewRect(const QRectF& rect);
    void RebuildView();

signals:
    void ViewRectPosChanged(QRectF newRect);
    void OnWheel(int delta);

private slots:
    void OnResultReady(int index);
    void OnProcessingFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The display scale.
    double AdjustScale() const;
    // The scale that fits size into bounds less one pixel.
    double AdjustScale(const QSize& size, const QSize& bounds) const;
    // Thumbnail to widget.
    QTransform AdjustTransform() const;
    // Document to widget.
    QTransform AdjustViewTransform() const;
    QRect AdjustedImgRect(const QTransform& transform) const;
    // The frame in widget coordinates for the document-to-widget transform.
    QRectF AdjustedViewRect(const QTransform& transform) const;
    void DragStart(const QPoint& point);
    void DragMove(const QPointF& point);
    void Drop(const QPoint& point);
    void Rebuild();
    void StartProcessing();
    ProcessingResult ProcessComposition();
    // Connects to the new document's closing and away from the old one's;
    // called under the mutex.
    void FollowDocument(KLDocumentInterface* document);
    void OnDocumentAboutToClose(KLDocumentInterface* document);

    QImage m_thumbnail;
    QMutex m_mutex;
    KLDocumentInterface* m_document = nullptr;
    KLColorTransformBase* m_transform = nullptr;
    QRectF m_viewRect;
    QRectF m_frame;
    QRectF m_dragBounds;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPointF m_frameStart;
    QTransform m_workingTransform;
    QFutureWatcher<ProcessingResult>* m_watcher = nullptr;
    bool m_idle = true;
    bool m_pending = false;
};
