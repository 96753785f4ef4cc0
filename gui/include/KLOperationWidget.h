#pragma once
// The base of the settings widgets of the image operations (the adjustments'
// and the filters'). It is shown either inside its operation's dialog, in a
// frame of the concrete panel library with a thin progress strip and the Ok,
// Cancel and Reset buttons, or bare, as a plain parameter editor for
// adjustment layers, styles and batch sessions that never computes.
//
// In the dialog it keeps the layer pixels and the selection it was given and
// computes the operation on the global thread pool at once and then 50 ms
// after the last change; a computation overtaken by newer data is told to stop
// and is followed by exactly one new one, and each finished result is
// announced with ImageReady(); a preview that can may announce the layer with
// the part the view shows done (SetViewArea) before the whole. The operation waits for the last computation
// with WaitForProcessingFinished and Finished(int).
//
// An operation that carries pixels beyond where they lie (a blur, a glow)
// names how far (Spread): its computation then works on the source grown by
// that much, within the area it may grow into (SetGrowthLimit), and its
// result covers that larger rectangle (GetResultRect).
//
// KLOperationWidgetJobs<Base, T> (KLOperationWidgetJobs.h) adds the watcher and
// the result of type T. Everything runs on the GUI thread except the
// computation, which reads only the data guard, the new-data flag and its own
// copy of the data.

#include "gui_export.h"
#include "KLImage"
#include "VNAdjustmentWidget.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

class QDialogButtonBox;
class QFutureWatcherBase;
class QProgressBar;
class QReadWriteLock;
class KLOperationWidgetPrivate;

class GUI_EXPORT KLOperationWidget : public VNAdjustmentWidget
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // A bare widget (dialog false) gets no dialog frame and never computes.
    KLOperationWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLOperationWidget() override;

    // Keeps the images (tiles shared) and starts a computation at once.
    void SetImage(const Image& source, const Image& selection, const QPoint& selectionOffset,
                  const QRect& boundingRect);

    Image SourceImage() const;
    // The last finished result when the computation gives a layer image;
    // empty otherwise and when there is none.
    virtual Image GetResultImage() const;
    // The rectangle the last finished result covers, in source pixels: the
    // source's own, or the larger one the computation grew it to.
    QRect GetResultRect() const;
    // Where a result may grow beyond the source, in source pixels (the
    // canvas, or the part of it the selection lets change). Null (the
    // default): nowhere, every result keeps the source's rectangle.
    void SetGrowthLimit(const QRect& limit);
    QRect GetGrowthLimit() const;
    Image GetSelection() const;
    QPoint GetSelectionOffset() const;
    QRect GetSelectionBoundingRect() const;
    // The part of the document the user sees, in source pixels, as the next
    // computation finds it when it starts: of the source, or of the canvas
    // around it that a result may grow into. Null for no part.
    void SetViewArea(const QRect& area);
    QRect GetViewArea() const;
    // How the view samples the document when it shows it reduced, so that a
    // preview can first compute only the pixels the view reads: picture
    // column x shows document column floor(x * width / scaled width), with
    // the scaled width trunc(width * scale + 0.5), rows alike; the layer's
    // pixel (0, 0) lies at layerOffset. A scale of 1 or more (the default)
    // reads every pixel.
    struct ViewSampling
    {
        QSize documentSize;
        QPoint layerOffset;
        double scale = 1.0;
    };
    void SetViewSampling(const ViewSampling& sampling);
    ViewSampling GetViewSampling() const;

    // True when nothing is left to wait for. False when a computation runs
    // (a change still in its pause is started first, unless cancelling):
    // Finished(int) follows once the progress time-out has passed and the
    // computation has ended, 1 for a finished wait, 0 when the user cancelled
    // it in the progress dialog.
    bool WaitForProcessingFinished(bool cancel);
    // Back to no source, no result and the default parameters; a computation
    // still running is told to stop and its result is dropped.
    void ClearData();
    void SetCancelProcessing(bool cancel);
    bool IsCancelProcessing() const;

    virtual QString GetWidgetName() const;
    // Drops caches of the concrete widget; nothing in the base.
    virtual void ClearInternal();
    // Stops the running computation and starts no new one until cleared.
    virtual void CancelProcessing();
    // Called in the dialog whenever a new source arrives, before computing;
    // nothing in the base.
    virtual void SetInitials();
    // How far the current values carry a pixel beyond where it lies, in
    // pixels; none in the base.
    virtual int Spread() const;
    // The rectangle the computation being started covers, in source pixels:
    // the source's, grown by the spread within the growth limit. Its results
    // get it as their rectangle.
    QRect JobRect() const;
    // The source on a transparent image of rect (source pixels; the source's
    // own rectangle gives the source itself). Any thread.
    static Image GrownSource(const Image& source, const QRect& rect);
    // Puts the controls back to their defaults and emits the change signals.
    virtual void Reset() = 0;

signals:
    void Ok();
    void Cancel();
    void ImageReady();
    void Finished(int result);
    void ProgressRangeChanged(int minimum, int maximum);
    void ProgressValueChanged(int value);
    void DataChanged();
    void SourceChanged();

public slots:
    void OnReset();

protected:
    // The computation of KLOperationWidgetJobs: start it with a new watcher,
    // forget the watcher once it finished, cut an overtaken computation's
    // result off, take the result at an index, wait for the end, and drop the
    // result.
    virtual void StartJob() = 0;
    virtual void RemoveJob() = 0;
    virtual void CancelJob() = 0;
    virtual void JobReady(int index) = 0;
    virtual void WaitForJob() = 0;
    virtual void ClearProcessingResult() = 0;

    // The dialog frame a concrete panel library built on this widget: its
    // progress strip, its buttons and the area that takes the controls.
    void InstallFrame(QProgressBar* progress, QDialogButtonBox* buttons, QWidget* content);

    // The guard of the new-data flag, and the flag that tells a running
    // computation to stop: a computation reads it under the read lock.
    QReadWriteLock& GetDataGuard();
    bool& GetNewData();
    // Where a concrete widget builds its controls: the frame's content area,
    // or the widget itself when bare.
    QWidget* GetUIContent() const;
    bool IsDialog() const;

    // For KLOperationWidgetJobs: connects a new watcher's result and end to
    // this widget, cuts its result off, and waits for it; an exception of the
    // computation is logged there and never passed on.
    void WatchJob(QFutureWatcherBase* watcher);
    void CutJobResult(QFutureWatcherBase* watcher);
    static bool WaitForJobFuture(QFutureWatcherBase& watcher);
    // Marks a running computation stale; the destructor of a widget that
    // computes calls it before it waits.
    void StopRunning();
    // Whether the running (or just finished) computation was overtaken.
    bool IsStale();

    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnResultReadyAt(int index);
    void OnProcessingFinished();
    void OnDataChanged();
    void OnProgressRangeChanged(int minimum, int maximum);
    void OnProgressValueChanged(int value);

private:
    bool HasSource() const;
    // The job rectangle of the current values.
    QRect GrownRect() const;
    void StartProcessing();
    void RestartProcessing();
    void RunWait();

    Q_DISABLE_COPY(KLOperationWidget)
    KLOperationWidgetPrivate* const d;
};
