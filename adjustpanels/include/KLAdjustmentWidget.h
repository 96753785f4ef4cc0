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

#include <functional>

class KLAdjustmentTileProcessing;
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
    // queued to this widget. Over the whole image the tiles of the view's
    // area (GetViewArea when the computation started) go first, and when
    // more remain the image with them done is a result of its own, announced
    // before the whole. Before all of it, when the view shows the layer
    // reduced, the pixels it reads are transformed on their own and spread
    // over its tiles (KLAdjustmentReducedPreview.h), a result announced
    // first. Both are defined in
    // src/private/KLAdjustmentPreviewRun.h.
    template <class Widget, class Data>
    void StartPreview(QFutureWatcher<Image>* watcher, Image (Widget::*process)(Data), Data data);
    template <class T>
    Image RunPreview(const T& transformation, KLAdjustmentProcessing::JobData data);

    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    void FillPreviewData(KLAdjustmentProcessing::JobData& data) const;
    void ConnectPreviewProgress(KLAdjustmentProcessing& processing);
    // Runs run on the global pool as the watcher's computation, its value
    // the last result; the view's area is kept for RunPreview.
    void StartStaged(QFutureWatcher<Image>* watcher, std::function<Image()> run);
    // Over the whole image: the view's area first, handed to the running
    // computation's future as an earlier result.
    void TakeViewAreaFirst(KLAdjustmentTileProcessing& processing, const KLAdjustmentProcessing::JobData& data);
    // Over the whole image with the view reduced: the reduced preview, its
    // samples transformed in place by transform (count pixels), handed to
    // the running computation's future unless overtaken meanwhile.
    void ReportReducedFirst(const KLAdjustmentProcessing::JobData& data,
                            const std::function<void(KLRGBA32i* pixels, int count)>& transform);

    Q_DISABLE_COPY(KLAdjustmentWidget)
    KLAdjustmentWidgetPrivate* const d;
};
