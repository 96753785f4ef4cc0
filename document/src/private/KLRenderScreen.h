#pragma once
// What the viewport's three screens share: the queue of render tasks filled in
// the GUI thread, one background job at a time on the global pool taking the
// whole queue as its batch, the result handed back through a future watcher,
// and the canvas (the visible part of the scaled picture, the viewport's size
// in device pixels) with its scale and offset, which only the job touches.

#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSharedPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>

class KLRenderTask;
class KLScrollTask;
class KLScaleTask;
class KLResizeTask;

// The batch of one job, walked once in order: the last task of each kind and
// the accumulated update rectangles.
class KLTaskBatch
{
public:
    KLTaskBatch(const QList<KLRenderTask*>& tasks, int step, const QRect& documentRect);

    // Index of the last task of a kind in the batch, -1 when none.
    int Last(int kind) const;
    bool Has(int kind) const { return Last(kind) >= 0; }
    const KLRenderTask* LastTask(int kind) const;
    // A scroll came after the last scale (or there is no scale).
    bool ScrollAfterScale() const;
    // The last scroll position, in device pixels.
    const QPoint& ScrollPosition() const { return m_scrollPosition; }
    // The union of the update rectangles; an invalid one means the whole
    // document. Null when no update was seen.
    const QRect& UpdateRect() const { return m_update; }
    const QRect& StyleRect() const { return m_style; }

private:
    static void Accumulate(QRect& accumulated, const QRect& rect, const QRect& documentRect);

    const QList<KLRenderTask*>& m_tasks;
    int m_last[13];
    QPoint m_scrollPosition;
    QRect m_update;
    QRect m_style;
};

class KLRenderScreen : public QObject
{
    Q_OBJECT

public:
    ~KLRenderScreen() override;

    // Shared, possibly null.
    QSharedPointer<QImage> Result() const;

    void Resize(int width, int height);
    void Scroll(const QPoint& position);
    void Scale(double factor, const QPoint& position);
    void Update(const QRect& rect);

signals:
    void ScreenComplete();

protected:
    enum class CanvasState
    {
        None,  // no canvas: nothing to compose
        Whole, // the canvas was cleared; the whole document is to be drawn
        Kept   // the canvas kept its picture (scrolled, strips drawn)
    };

    KLRenderScreen();

    void Queue(KLRenderTask* task);
    void Append(KLRenderTask* task);
    void StartProcessing();
    void WaitForJob();
    // The derived destructor calls it before its own members go.
    void StopProcessing();

    // Runs in the job on one batch; the caller deletes the tasks.
    virtual QSharedPointer<QImage> Render(const QList<KLRenderTask*>& batch) = 0;
    // Clears the canvas for a whole redraw (job).
    virtual void ClearCanvas();
    // Draws the uncovered strip (canvas coordinates) after a scroll (job).
    virtual void RenderStrip(const QRect& strip) = 0;

    // Resize, scale and scroll of a batch applied to the canvas (job);
    // strips are drawn only when drawStrips is set.
    CanvasState ApplyGeometry(const KLTaskBatch& batch, bool drawStrips);
    void SetScaleAndOffset(const KLTaskBatch& batch);
    bool HasCanvas() const { return m_canvas && !m_canvas->isNull(); }
    // The canvas area in scaled coordinates.
    QRect CanvasArea() const;
    // The document rectangle mapped to scaled coordinates, grown by one and
    // cut to the scaled picture and the canvas area.
    QRect ScaledArea(const QRect& documentRect, const QSize& documentSize) const;
    // Pixels of the canvas replaced (composition mode source).
    void FillCanvas(const QRect& canvasRect, const QColor& colour);
    void DrawOnCanvas(const QPoint& canvasPosition, const QImage& image);
    // The scaled area (scaled coordinates, on the canvas) drawn in bands of
    // rows on several threads: sample gives the picture of one band (sampled
    // as the whole area would be, row by row), which replaces the band's
    // canvas pixels. False when sample gave a null picture.
    bool DrawSampled(const QRect& area, const std::function<QImage(const QRect&)>& sample);
    // The framed picture: background under the document, the frame, then the
    // canvas. Only the canvas pixels changed since the last picture are
    // blended again; the rest is copied from it (the pictures handed out are
    // never written).
    QSharedPointer<QImage> Compose(const QSize& documentSize, const QColor& frameColour, const QBrush* background);

    const int m_step;
    double m_scale = 1.0;
    QPoint m_offset;
    QSharedPointer<QImage> m_canvas;

private slots:
    void OnScreenReady(int index);
    void OnProcessingFinished();

private:
    // What the backdrop (background and frame without the canvas) was drawn
    // for.
    struct BackdropKey
    {
        QSize size;
        QRect frame;
        QRgb frameColour = 0;
        Qt::BrushStyle style = Qt::NoBrush;
        QRgb brushColour = 0;
        qint64 texture = 0;
        bool operator==(const BackdropKey& other) const;
    };

    void ScrollCanvas(int dx, int dy);
    // Canvas pixels (canvas coordinates) that the next picture takes anew.
    void MarkChanged(const QRect& canvasRect);
    // Draws the backdrop again unless it was drawn for the same key; false
    // when it was drawn again.
    bool PrepareBackdrop(const QRect& frame, const QColor& frameColour, const QBrush* background);
    QSharedPointer<QImage> RunJob(const QList<KLRenderTask*>& batch);

    // Job only: the backdrop, the last picture and the canvas area changed
    // since it was made.
    QImage m_backdrop;
    BackdropKey m_backdropKey;
    QSharedPointer<QImage> m_composed;
    QRect m_changed;

    QSharedPointer<QImage> m_result;
    QList<KLRenderTask*> m_queue;
    bool m_busy = false;
    QFutureWatcher<QSharedPointer<QImage>>* m_watcher;
};
