#pragma once
// The base of every adjustment settings widget: the settings widget of the
// image operations (KLOperationWidget.h), in the adjustment's dialog frame,
// computing the adjusted layer image. A concrete widget starts its computation
// in StartJobWatching, mostly through StartPreview and RunPreview.
//
// Everything runs on the GUI thread except the computation, which reads only
// the data guard, the new-data flag and its own copy of the data.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLOperationWidget.h"
#include "KLOperationWidgetJobs.h"

class KLAdjustmentWidgetPrivate;

class ADJUSTPANELS_EXPORT KLAdjustmentWidget
    : public KLOperationWidgetJobs<KLOperationWidget, KLImage<KLRGBA32i, 128, 128>>
{
    Q_OBJECT
public:
    // A bare widget (dialog false) builds no dialog form and never computes.
    KLAdjustmentWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLAdjustmentWidget() override;

    // The last finished computation's result; empty when none.
    Image AdjustedImage() const;

    // Starts the concrete widget's computation on the global pool and sets its
    // future on the watcher.
    virtual void StartJobWatching(QFutureWatcher<Image>* watcher) = 0;

protected:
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

    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    void FillPreviewData(KLAdjustmentProcessing::JobData& data) const;
    void ConnectPreviewProgress(KLAdjustmentProcessing& processing);

    Q_DISABLE_COPY(KLAdjustmentWidget)
    KLAdjustmentWidgetPrivate* const d;
};
