#pragma once
// The base of every adjustment settings widget. It is shown either inside the
// adjustment's dialog (with a thin progress strip and the Ok, Cancel and Reset
// buttons) or bare, for adjustment layers and styles. In the dialog it runs
// the live preview: the attached layer pixels are adjusted on the global
// thread pool by the concrete widget's computation, 50 ms after the last
// change, a stale computation is stopped and followed by exactly one new one,
// and each finished result is announced with ImageReady(). The adjustment
// waits for a running computation with WaitForProcessingFinished and
// Finished(int) before it accepts or rejects.
//
// Everything runs on the GUI thread except the computation, which reads only
// the data guard, the new-data flag and its own copy of the data.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLImage"
#include "VNAdjustmentWidget.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

template <typename T>
class QFutureWatcher;
class QReadWriteLock;
class KLAdjustmentWidgetPrivate;

class ADJUSTPANELS_EXPORT KLAdjustmentWidget : public VNAdjustmentWidget
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // A bare widget (dialog false) builds no dialog form and never computes.
    KLAdjustmentWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Stops a running computation and waits for it.
    ~KLAdjustmentWidget() override;

    // Keeps the images (tiles shared) and starts a computation at once.
    void SetImage(const Image& source, const Image& selection, const QPoint& selectionOffset,
                  const QRect& selectionBounding);
    Image SourceImage() const;
    Image AdjustedImage() const;
    // Empties the source and adjusted images, clears the cancel request and
    // puts the controls back to their defaults.
    void ClearData();
    // True when nothing is left to wait for. False when a computation runs (or
    // a pending change was just started): Finished(int) follows once the
    // progress time-out has passed and the computation has ended.
    bool WaitForProcessingFinished(bool cancel);
    void SetCancelProcessing(bool cancel);
    bool IsCancelProcessing() const;

    // Puts the concrete widget's controls back to their defaults.
    virtual void Reset() = 0;
    // Starts the concrete widget's computation on the global pool and sets its
    // future on the watcher.
    virtual void StartJobWatching(QFutureWatcher<Image>* watcher) = 0;
    virtual QString GetWidgetName() const;
    virtual void ClearInternal();
    // Stops the running computation and starts no new one until cleared.
    virtual void CancelProcessing();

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
    // The guard of the new-data flag, and the flag that tells a running
    // computation to stop: a computation looks at it under the read lock.
    QReadWriteLock& GetDataGuard();
    bool& GetNewData();
    Image GetSelection() const;
    QRect GetSelectionBoundingRect() const;
    QPoint GetSelectionOffset() const;
    // Where a concrete widget builds its controls: the dialog's content area,
    // or the widget itself when bare.
    QWidget* GetUIContent() const;
    bool IsDialog() const;

    // The preview of a concrete widget, in two calls. StartPreview, from
    // StartJobWatching on the GUI thread: fills the data's image, selection,
    // selection rectangle and offset from the attached images and runs
    // process (the widget's own Process) with it on the global pool, watched
    // by watcher. RunPreview, from Process on the pool thread: the
    // index-driven transformation T over the data's image, whole or through
    // the selection, stopping once the new-data flag is set, with its progress
    // queued to this widget. Both are defined in
    // src/private/KLAdjustmentPreviewRun.h.
    template <class Widget, class Data>
    void StartPreview(QFutureWatcher<Image>* watcher, Image (Widget::*process)(Data), Data data);
    template <class T>
    Image RunPreview(const T& transformation, KLAdjustmentProcessing::JobData data);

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
    // Marks the running computation stale and cuts its result off.
    void StopRunning();
    void RunWait();
    void FillPreviewData(KLAdjustmentProcessing::JobData& data) const;
    void ConnectPreviewProgress(KLAdjustmentProcessing& processing);

    Q_DISABLE_COPY(KLAdjustmentWidget)
    KLAdjustmentWidgetPrivate* const d;
};
