#pragma once
// The base of every filter settings widget. In the filter's dialog it shows a
// thin progress strip, the concrete widget's controls and the Ok, Cancel and
// Reset buttons; bare, it is a plain parameter editor for styles and batch
// sessions and never computes. In the dialog it keeps the layer pixels and the
// selection it was given and computes the filter on the global thread pool at
// once and then 50 ms after the last change; a computation overtaken by newer
// data is told to stop and is followed by exactly one new one, and each
// finished result is announced with ImageReady(). The filter waits for the last
// computation with WaitForProcessingFinished and Finished(int).
//
// KLFilterWidgetImp<T> (KLFilterWidgetImp.h) adds the watcher and the result
// of type T. Everything runs on the GUI thread except the computation, which
// reads only the data guard, the new-data flag and its own copy of the data.

#include "filterpanels_export.h"
#include "KLImage"
#include "VNAdjustmentWidget.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

class QFutureWatcherBase;
class QReadWriteLock;
class KLFilterWidgetBasePrivate;

class FILTERPANELS_EXPORT KLFilterWidgetBase : public VNAdjustmentWidget
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // A bare widget (dialog false) builds no dialog frame.
    KLFilterWidgetBase(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLFilterWidgetBase() override;

    // Keeps the images (tiles shared), without a layer mask, and starts a
    // computation at once.
    void SetImage(const Image& source, const Image& selection, const QPoint& selectionOffset,
                  const QRect& boundingRect);
    // The same with the layer's mask, its position and its type.
    void SetImage(const Image& source, const Image& mask, const Image& selection, const QPoint& maskOffset,
                  const QPoint& selectionOffset, const QRect& boundingRect, bool maskType);

    Image SourceImage() const;
    Image GetSelection() const;
    Image GetMask() const;
    QPoint GetSelectionOffset() const;
    QPoint GetMaskOffset() const;
    bool GetMaskType() const;
    QRect GetSelectionBoundingRect() const;

    // True when nothing is left to wait for. False when a computation runs
    // (a change still in its pause is started first, unless cancelling):
    // Finished(int) follows once the progress time-out has passed and the
    // computation has ended, 1 for a finished wait, 0 when the user cancelled
    // it in the progress dialog.
    bool WaitForProcessingFinished(bool cancel);
    // Back to no source, no result and the default parameters.
    void ClearData();
    void ClearResult();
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
    // The computation of KLFilterWidgetImp<T>: start it with a new watcher,
    // forget the watcher once it finished, cut an overtaken computation's
    // result off, take the result at an index, wait for the end, and drop the
    // result.
    virtual void StartJob() = 0;
    virtual void RemoveJob() = 0;
    virtual void CancelJob() = 0;
    virtual void JobReady(int index) = 0;
    virtual void WaitForJob() = 0;
    virtual void ClearProcessingResult() = 0;

    // The guard of the new-data flag, and the flag that tells a running
    // computation to stop: a computation reads it under the read lock.
    QReadWriteLock& GetDataGuard();
    bool& GetNewData();
    // Where a concrete widget builds its controls: the frame's content area,
    // or the widget itself when bare.
    QWidget* GetUIContent() const;
    bool IsDialog() const;

    // For KLFilterWidgetImp<T>: connects a new watcher's result and end to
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
    void StartProcessing();
    void RestartProcessing();
    void RunWait();

    Q_DISABLE_COPY(KLFilterWidgetBase)
    KLFilterWidgetBasePrivate* const d;
};
