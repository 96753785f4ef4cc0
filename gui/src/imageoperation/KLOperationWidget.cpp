/*
 * Runs the computation behind an operation's preview and keeps it in step with its input. SetImage
 * starts a job at once, a data change starts one after a short pause, and one job runs at a time.
 * The flag newData, guarded by dataGuard, marks the running job as overtaken: StopRunning sets it,
 * and OnProcessingFinished then starts the next job. WaitForProcessingFinished either returns true
 * at once, or returns false and leaves the rest to RunWait, which emits Finished.
 */
#include "KLOperationWidget.h"

#include "KLBandedCompositing.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLOperationProgressDlg.h"
#include "KLOperationWidgetTiming.h"
#include "private/KLOperationWidgetPrivate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <exception>

namespace
{
const char* const OperationWidgetLogPath = "src/KLOperationWidget";
constexpr int OperationRestartPause = 50;

void KillOperationWidgetTimer(QObject* owner, int& timer)
{
    // A negative id means that no timer runs. Qt timers repeat until killed, so the handlers in
    // timerEvent use this to make theirs fire once.
    if (timer >= 0)
        owner->killTimer(timer);
    timer = -1;
}
} // namespace

KLOperationWidget::KLOperationWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : VNAdjustmentWidget(parent, flags)
    , d(new KLOperationWidgetPrivate)
{
    d->dialog = dialog;
    // Connected before any progress bar or dialog, so the stored range and value are already
    // current when those are told.
    connect(this, &KLOperationWidget::ProgressRangeChanged, this, &KLOperationWidget::OnProgressRangeChanged);
    connect(this, &KLOperationWidget::ProgressValueChanged, this, &KLOperationWidget::OnProgressValueChanged);
}

KLOperationWidget::~KLOperationWidget()
{
    delete d;
}

void KLOperationWidget::InstallFrame(QProgressBar* progress, QDialogButtonBox* buttons, QWidget* content)
{
    d->progress = progress;
    d->content = content;
    progress->setObjectName(QStringLiteral("FILTERPROGRESS"));
    connect(buttons, &QDialogButtonBox::accepted, this, &KLOperationWidget::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &KLOperationWidget::Cancel);
    if (QPushButton* reset = buttons->button(QDialogButtonBox::Reset))
        connect(reset, &QPushButton::clicked, this, &KLOperationWidget::OnReset);
    connect(this, &KLOperationWidget::DataChanged, this, &KLOperationWidget::OnDataChanged);
    connect(this, &KLOperationWidget::ProgressRangeChanged, progress, &QProgressBar::setRange);
    connect(this, &KLOperationWidget::ProgressValueChanged, progress, &QProgressBar::setValue);
    // Progress may have been announced before the bar was installed; the stored state brings it up
    // to date.
    progress->setRange(d->progressMin, d->progressMax);
    progress->setValue(d->progressValue);
}

void KLOperationWidget::SetImage(const Image& source, const Image& selection, const QPoint& selectionOffset,
                                 const QRect& boundingRect)
{
    d->sourceImage = source;
    d->selection = selection;
    d->selectionOffset = selectionOffset;
    d->selectionBoundingRect = boundingRect;
    if (d->dialog)
        SetInitials();
    StartProcessing();
    emit SourceChanged();
}

KLOperationWidget::Image KLOperationWidget::SourceImage() const
{
    return d->sourceImage;
}

KLOperationWidget::Image KLOperationWidget::GetResultImage() const
{
    return Image();
}

QRect KLOperationWidget::GetResultRect() const
{
    return d->resultRect;
}

void KLOperationWidget::SetGrowthLimit(const QRect& limit)
{
    d->growthLimit = limit;
}

QRect KLOperationWidget::GetGrowthLimit() const
{
    return d->growthLimit;
}

KLOperationWidget::Image KLOperationWidget::GetSelection() const
{
    return d->selection;
}

QPoint KLOperationWidget::GetSelectionOffset() const
{
    return d->selectionOffset;
}

QRect KLOperationWidget::GetSelectionBoundingRect() const
{
    return d->selectionBoundingRect;
}

void KLOperationWidget::SetViewArea(const QRect& area)
{
    d->viewArea = area;
}

QRect KLOperationWidget::GetViewArea() const
{
    return d->viewArea;
}

void KLOperationWidget::SetViewSampling(const ViewSampling& sampling)
{
    d->viewSampling = sampling;
}

KLOperationWidget::ViewSampling KLOperationWidget::GetViewSampling() const
{
    return d->viewSampling;
}

bool KLOperationWidget::WaitForProcessingFinished(bool cancel)
{
    // waitTimer is -1 without a wait, a timer id while one is pending and -2 while RunWait is
    // busy. A wait under way is not started twice, but this call can still cancel it.
    if (d->waitTimer != -1)
    {
        if (cancel)
            CancelProcessing();
        return true;
    }
    // A change still inside its pause is what the user accepts: it is
    // computed and waited for, never dropped in favour of an older preview.
    if (d->restartTimer != -1)
    {
        KillOperationWidgetTimer(this, d->restartTimer);
        if (!cancel)
            StartProcessing();
    }
    if (!d->processing)
        return true;
    // RunWait restores this cursor. The timer gives a short job the chance to end before a
    // progress dialog appears.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    d->waitTimer = startTimer(KLOperationWidgetTiming::ProgressTimeout(), Qt::CoarseTimer);
    if (cancel)
        CancelProcessing();
    return false;
}

void KLOperationWidget::ClearData()
{
    // A computation still running belongs to the source that goes: its
    // result is never taken, and its end starts nothing without a new one.
    KillOperationWidgetTimer(this, d->restartTimer);
    if (d->processing)
        StopRunning();
    ClearProcessingResult();
    d->resultRect = QRect();
    d->growthLimit = QRect();
    d->sourceImage = Image();
    // A standing cancel request would keep the next SetImage from starting a job.
    d->cancelProcessing = false;
    ClearInternal();
    Reset();
    emit SourceChanged();
}

void KLOperationWidget::SetCancelProcessing(bool cancel)
{
    // The request stands until it is withdrawn with false or by ClearData; meanwhile
    // StartProcessing starts nothing.
    d->cancelProcessing = cancel;
    if (cancel && d->processing)
        StopRunning();
}

bool KLOperationWidget::IsCancelProcessing() const
{
    return d->cancelProcessing;
}

QString KLOperationWidget::GetWidgetName() const
{
    if (d->content)
        return d->content->windowTitle();
    return windowTitle();
}

void KLOperationWidget::ClearInternal()
{
}

void KLOperationWidget::CancelProcessing()
{
    SetCancelProcessing(true);
}

void KLOperationWidget::SetInitials()
{
}

int KLOperationWidget::Spread() const
{
    // With 0 the result keeps the source's rectangle; a larger value lets GrownRect widen it
    // within the growth limit.
    return 0;
}

void KLOperationWidget::OnReset()
{
    Reset();
}

QReadWriteLock& KLOperationWidget::GetDataGuard()
{
    // GetNewData hands out a bare reference, so its users take this lock first, as StopRunning and
    // IsStale do.
    return d->dataGuard;
}

bool& KLOperationWidget::GetNewData()
{
    return d->newData;
}

QWidget* KLOperationWidget::GetUIContent() const
{
    if (d->content)
        return d->content;
    return const_cast<KLOperationWidget*>(this);
}

bool KLOperationWidget::IsDialog() const
{
    return d->dialog;
}

void KLOperationWidget::WatchJob(QFutureWatcherBase* watcher)
{
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this, &KLOperationWidget::OnResultReadyAt);
    connect(watcher, &QFutureWatcherBase::finished, this, &KLOperationWidget::OnProcessingFinished);
}

void KLOperationWidget::CutJobResult(QFutureWatcherBase* watcher)
{
    // The finished signal stays connected, so OnProcessingFinished still clears up after a job
    // whose result is no longer wanted.
    disconnect(watcher, &QFutureWatcherBase::resultReadyAt, this, &KLOperationWidget::OnResultReadyAt);
}

bool KLOperationWidget::WaitForJobFuture(QFutureWatcherBase& watcher)
{
    // Qt keeps an exception of the computation in the future and throws it
    // again to whoever waits: it ends here, in the log.
    try
    {
        watcher.waitForFinished();
        return true;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(OperationWidgetLogPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(OperationWidgetLogPath);
    }
    return false;
}

void KLOperationWidget::StopRunning()
{
    QWriteLocker locker(&d->dataGuard);
    // The flag stays set until StartProcessing clears it, so repeated calls cancel a job once.
    // CancelJob runs with the write lock held and must not wait for a thread that needs dataGuard.
    if (d->newData)
        return;
    d->newData = true;
    CancelJob();
}

bool KLOperationWidget::IsStale()
{
    QReadLocker locker(&d->dataGuard);
    return d->newData;
}

QRect KLOperationWidget::JobRect() const
{
    return d->jobRect;
}

KLOperationWidget::Image KLOperationWidget::GrownSource(const Image& source, const QRect& rect)
{
    if (rect == source.GetRect())
        return source;
    // A new image is all zero: transparent.
    Image grown(unsigned(rect.width()), unsigned(rect.height()));
    // The source keeps its place: if rect starts at (-5, -5), a source at (0, 0) lands at (5, 5)
    // of the grown image.
    KLPlaceSource(source, source.GetRect(), grown, source.GetRect().translated(-rect.topLeft()));
    return grown;
}

void KLOperationWidget::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == d->progressTimer)
    {
        KillOperationWidgetTimer(this, d->progressTimer);
        if (d->progress)
        {
            d->progress->setEnabled(true);
            // Raising the minimum to the present value makes the bar start empty: at 40 of 0 to
            // 100, the remaining 60 become its full length. OnProcessingFinished puts the minimum
            // back.
            d->progress->setMinimum(d->progress->value());
        }
        d->progressShown = true;
    }
    else if (id == d->restartTimer)
    {
        KillOperationWidgetTimer(this, d->restartTimer);
        if (d->waitTimer == -1)
            StartProcessing();
    }
    else if (id == d->waitTimer)
    {
        RunWait();
    }
    else
    {
        VNAdjustmentWidget::timerEvent(event);
    }
}

void KLOperationWidget::RunWait()
{
    if (d->cancelProcessing && d->processing)
        StopRunning();
    KillOperationWidgetTimer(this, d->waitTimer);
    KillOperationWidgetTimer(this, d->restartTimer);
    // Neither -1 nor a timer id: events handled while the dialog runs see a wait in progress,
    // start no second one, and a restart pause that ends starts no job.
    d->waitTimer = -2;

    KLOperationProgressDlg progress(KLMdiArea::MainWindow());
    progress.SetProgressLabel(GetWidgetName() + QLatin1Char(':'));
    progress.SetProgressRange(d->progressMin, d->progressMax);
    progress.SetProgressPos(d->progressValue);
    connect(this, &KLOperationWidget::ProgressRangeChanged, &progress, &KLOperationProgressDlg::SetProgressRange);
    connect(this, &KLOperationWidget::ProgressValueChanged, &progress, &KLOperationProgressDlg::SetProgressPos);
    QApplication::restoreOverrideCursor();

    int result = 1;
    // A job that ended before the wait timer fired needs no dialog, and the result stays 1.
    if (d->processing)
    {
        result = progress.Exec();
        if (result == 0)
            SetCancelProcessing(true);
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // The job is waited for after a cancel too, so that Finished is not sent while it still
        // runs.
        WaitForJob();
        QApplication::restoreOverrideCursor();
    }
    // The watcher's signals arrive through the event loop; handling them here lets
    // OnProcessingFinished run before Finished is emitted.
    QCoreApplication::processEvents();
    d->waitTimer = -1;
    emit Finished(result);
}

void KLOperationWidget::OnResultReadyAt(int index)
{
    // Only the computation started last announces its results.
    d->resultRect = d->jobRect;
    JobReady(index);
    emit ImageReady();
}

void KLOperationWidget::OnProcessingFinished()
{
    KillOperationWidgetTimer(this, d->progressTimer);
    if (d->progress)
    {
        d->progress->setEnabled(false);
        d->progress->setMinimum(d->progressMin);
    }
    d->progressShown = false;
    RemoveJob();
    // Has to precede the restart below: with processing still set, StartProcessing would mark the
    // job as stale and return.
    d->processing = false;
    emit ProgressRangeChanged(0, 100);
    emit ProgressValueChanged(100);
    // Overtaken by newer data: the computation starts again with it (after a
    // cancel request StartProcessing starts nothing).
    if (IsStale() && HasSource())
        StartProcessing();
}

void KLOperationWidget::OnDataChanged()
{
    if (!HasSource())
        return;
    RestartProcessing();
}

void KLOperationWidget::OnProgressRangeChanged(int minimum, int maximum)
{
    d->progressMin = minimum;
    d->progressMax = maximum;
}

void KLOperationWidget::OnProgressValueChanged(int value)
{
    d->progressValue = value;
}

QRect KLOperationWidget::GrownRect() const
{
    const QRect own = d->sourceImage.GetRect();
    const int spread = Spread();
    if (spread <= 0 || d->growthLimit.isEmpty())
        return own;
    // The limit cuts what is added, never the source itself. A 100 x 80 source at (0, 0) with
    // spread 10 and a limit of 200 x 200 from (-4, -4) gives 114 x 94 from (-4, -4): 4 pixels more
    // to the left and above, 10 to the right and below.
    return own | (own.adjusted(-spread, -spread, spread, spread) & d->growthLimit);
}

bool KLOperationWidget::HasSource() const
{
    return d->sourceImage.GetWidth() > 0 && d->sourceImage.GetHeight() > 0;
}

void KLOperationWidget::StartProcessing()
{
    if (d->processing)
    {
        StopRunning();
        return;
    }
    if (d->cancelProcessing)
        return;
    {
        // Cleared before StartJob, or the new job would count as stale from its beginning.
        QWriteLocker locker(&d->dataGuard);
        d->newData = false;
    }
    // Kept for the whole job, because the source or the limit may change before OnResultReadyAt
    // takes this as the result's rectangle.
    d->jobRect = GrownRect();
    StartJob();
    KillOperationWidgetTimer(this, d->progressTimer);
    d->progressTimer = startTimer(KLOperationWidgetTiming::PreviewProgressTimeout(), Qt::CoarseTimer);
    d->processing = true;
}

void KLOperationWidget::RestartProcessing()
{
    // Each change begins the pause anew: changes at 0, 30 and 60 ms lead to one start at about 110
    // ms.
    KillOperationWidgetTimer(this, d->restartTimer);
    d->restartTimer = startTimer(OperationRestartPause, Qt::CoarseTimer);
}
