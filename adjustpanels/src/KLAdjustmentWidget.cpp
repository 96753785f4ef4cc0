/*
 * Connects an adjustment's settings widget with its background preview. StartWatching hands the
 * watcher to the derived class, which can gather its input with FillPreviewData and start the
 * computation through StartStaged. During the run, TakeViewAreaFirst or ReportReducedFirst can
 * send an early image through the same future, using the view area and sampling that StartStaged
 * stored.
 */
#include "KLAdjustmentWidget.h"

#include "KLAdjustmentProcessingTemplate.h"
#include "KLOperationStagedRun.h"
#include "private/KLAdjustmentReducedPreview.h"
#include "private/KLAdjustmentWidgetPrivate.h"
#include "ui_AdjustmentDialogBase.h"

KLAdjustmentWidget::KLAdjustmentWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLOperationWidgetJobs<KLOperationWidget, Image>(dialog, parent, flags)
    , d(new KLAdjustmentWidgetPrivate)
{
    if (dialog)
    {
        d->ui = std::make_unique<Ui::AdjustmentDialogBase>();
        d->ui->setupUi(this);
        InstallFrame(d->ui->m_pProgress, d->ui->m_pButtons, d->ui->m_pContent);
    }
}

KLAdjustmentWidget::~KLAdjustmentWidget()
{
    // The computation calls this class's members: it ends while they exist.
    EndComputation();
    delete d;
}

KLAdjustmentWidget::Image KLAdjustmentWidget::AdjustedImage() const
{
    return GetProcessingResult();
}

void KLAdjustmentWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    StartJobWatching(watcher);
}

void KLAdjustmentWidget::FillPreviewData(KLAdjustmentProcessing::JobData& data) const
{
    data.source = SourceImage();
    data.selection = GetSelection();
    data.selectionOffset = GetSelectionOffset();
    data.selectionRect = GetSelectionBoundingRect();
}

void KLAdjustmentWidget::ConnectPreviewProgress(KLAdjustmentProcessing& processing)
{
    // Queued, so that a signal emitted in a worker thread is handled in the widget's own thread.
    connect(&processing, &KLAdjustmentProcessing::RangeChanged, this, &KLAdjustmentWidget::ProgressRangeChanged,
            Qt::QueuedConnection);
    connect(&processing, &KLAdjustmentProcessing::ProgressChanged, this, &KLAdjustmentWidget::ProgressValueChanged,
            Qt::QueuedConnection);
}

void KLAdjustmentWidget::StartStaged(QFutureWatcher<Image>* watcher, std::function<Image()> run)
{
    // The future, the view area and the sampling are stored before the start, because the run may
    // read them as soon as it begins.
    d->running = QFutureInterface<Image>();
    d->runningViewArea = GetViewArea();
    d->runningSampling = GetViewSampling();
    watcher->setFuture(KLOperationStagedRun<Image>::Start(d->running, std::move(run)));
}

void KLAdjustmentWidget::TakeViewAreaFirst(KLAdjustmentTileProcessing& processing,
                                           const KLAdjustmentProcessing::JobData& data)
{
    if (data.selectionRect.isValid())
        return;
    QFutureInterface<Image> future = d->running;
    // The lambda keeps its own copy of the future interface, which shares the state of this run,
    // so it still reports there after d->running is replaced.
    processing.SetFirstArea(d->runningViewArea, [future](const Image& image) mutable { future.reportResult(image); });
}

void KLAdjustmentWidget::ReportReducedFirst(const KLAdjustmentProcessing::JobData& data,
                                            const std::function<void(KLRGBA32i* pixels, int count)>& transform)
{
    // The transform gets bare pixels and no selection, so the early image would show the change
    // outside the selection too.
    if (data.selectionRect.isValid())
        return;
    KLAdjustmentReducedPreview reduced(data.source, d->runningViewArea, d->runningSampling);
    if (reduced.IsEmpty() || IsStale())
        return;
    reduced.Read();
    transform(reduced.Pixels(), reduced.PixelCount());
    const Image image = reduced.Spread([this] { return IsStale(); });
    if (!image.IsEmpty())
        d->running.reportResult(image);
}
