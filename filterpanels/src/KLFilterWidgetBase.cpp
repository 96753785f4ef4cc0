#include "KLFilterWidgetBase.h"

#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLOperationProgressDlg.h"
#include "private/KLAdjustmentWidgetTiming.h"
#include "private/KLFilterWidgetBasePrivate.h"
#include "ui_FilterDialogBase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <exception>

namespace
{
const char* const FilterWidgetLogPath = "src/KLFilterWidgetBase";
constexpr int FilterRestartPause = 50;

void KillFilterWidgetTimer(QObject* owner, int& timer)
{
    if (timer >= 0)
        owner->killTimer(timer);
    timer = -1;
}
} // namespace

KLFilterWidgetBase::KLFilterWidgetBase(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : VNAdjustmentWidget(parent, flags)
    , d(new KLFilterWidgetBasePrivate)
{
    d->dialog = dialog;
    if (dialog)
    {
        d->frame = std::make_unique<Ui::FilterDialogBase>();
        d->frame->setupUi(this);
        d->frame->m_pProgress->setObjectName(QStringLiteral("FILTERPROGRESS"));
        connect(d->frame->m_pButtons, &QDialogButtonBox::accepted, this, &KLFilterWidgetBase::Ok);
        connect(d->frame->m_pButtons, &QDialogButtonBox::rejected, this, &KLFilterWidgetBase::Cancel);
        if (QPushButton* reset = d->frame->m_pButtons->button(QDialogButtonBox::Reset))
            connect(reset, &QPushButton::clicked, this, &KLFilterWidgetBase::OnReset);
        connect(this, &KLFilterWidgetBase::DataChanged, this, &KLFilterWidgetBase::OnDataChanged);
        connect(this, &KLFilterWidgetBase::ProgressRangeChanged, d->frame->m_pProgress, &QProgressBar::setRange);
        connect(this, &KLFilterWidgetBase::ProgressValueChanged, d->frame->m_pProgress, &QProgressBar::setValue);
        d->frame->m_pProgress->setRange(d->progressMin, d->progressMax);
        d->frame->m_pProgress->setValue(d->progressValue);
    }
    connect(this, &KLFilterWidgetBase::ProgressRangeChanged, this, &KLFilterWidgetBase::OnProgressRangeChanged);
    connect(this, &KLFilterWidgetBase::ProgressValueChanged, this, &KLFilterWidgetBase::OnProgressValueChanged);
}

KLFilterWidgetBase::~KLFilterWidgetBase()
{
    delete d;
}

void KLFilterWidgetBase::SetImage(const Image& source, const Image& selection, const QPoint& selectionOffset,
                                  const QRect& boundingRect)
{
    SetImage(source, Image(), selection, QPoint(), selectionOffset, boundingRect, true);
}

void KLFilterWidgetBase::SetImage(const Image& source, const Image& mask, const Image& selection,
                                  const QPoint& maskOffset, const QPoint& selectionOffset, const QRect& boundingRect,
                                  bool maskType)
{
    d->sourceImage = source;
    d->mask = mask;
    d->selection = selection;
    d->maskOffset = maskOffset;
    d->selectionOffset = selectionOffset;
    d->selectionBoundingRect = boundingRect;
    d->maskType = maskType;
    if (d->dialog)
        SetInitials();
    StartProcessing();
    emit SourceChanged();
}

KLFilterWidgetBase::Image KLFilterWidgetBase::SourceImage() const
{
    return d->sourceImage;
}

KLFilterWidgetBase::Image KLFilterWidgetBase::GetSelection() const
{
    return d->selection;
}

KLFilterWidgetBase::Image KLFilterWidgetBase::GetMask() const
{
    return d->mask;
}

QPoint KLFilterWidgetBase::GetSelectionOffset() const
{
    return d->selectionOffset;
}

QPoint KLFilterWidgetBase::GetMaskOffset() const
{
    return d->maskOffset;
}

bool KLFilterWidgetBase::GetMaskType() const
{
    return d->maskType;
}

QRect KLFilterWidgetBase::GetSelectionBoundingRect() const
{
    return d->selectionBoundingRect;
}

bool KLFilterWidgetBase::WaitForProcessingFinished(bool cancel)
{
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
        KillFilterWidgetTimer(this, d->restartTimer);
        if (!cancel)
            StartProcessing();
    }
    if (!d->processing)
        return true;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    d->waitTimer = startTimer(KLAdjustmentWidgetTiming::ProgressTimeout(), Qt::CoarseTimer);
    if (cancel)
        CancelProcessing();
    return false;
}

void KLFilterWidgetBase::ClearData()
{
    ClearProcessingResult();
    d->sourceImage = Image();
    d->cancelProcessing = false;
    ClearInternal();
    Reset();
    emit SourceChanged();
}

void KLFilterWidgetBase::ClearResult()
{
    ClearProcessingResult();
}

void KLFilterWidgetBase::SetCancelProcessing(bool cancel)
{
    d->cancelProcessing = cancel;
    if (cancel && d->processing)
        StopRunning();
}

bool KLFilterWidgetBase::IsCancelProcessing() const
{
    return d->cancelProcessing;
}

QString KLFilterWidgetBase::GetWidgetName() const
{
    if (d->frame)
        return d->frame->m_pContent->windowTitle();
    return windowTitle();
}

void KLFilterWidgetBase::ClearInternal()
{
}

void KLFilterWidgetBase::CancelProcessing()
{
    SetCancelProcessing(true);
}

void KLFilterWidgetBase::SetInitials()
{
}

void KLFilterWidgetBase::OnReset()
{
    Reset();
}

QReadWriteLock& KLFilterWidgetBase::GetDataGuard()
{
    return d->dataGuard;
}

bool& KLFilterWidgetBase::GetNewData()
{
    return d->newData;
}

QWidget* KLFilterWidgetBase::GetUIContent() const
{
    if (d->frame)
        return d->frame->m_pContent;
    return const_cast<KLFilterWidgetBase*>(this);
}

bool KLFilterWidgetBase::IsDialog() const
{
    return d->dialog;
}

void KLFilterWidgetBase::WatchJob(QFutureWatcherBase* watcher)
{
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this, &KLFilterWidgetBase::OnResultReadyAt);
    connect(watcher, &QFutureWatcherBase::finished, this, &KLFilterWidgetBase::OnProcessingFinished);
}

void KLFilterWidgetBase::CutJobResult(QFutureWatcherBase* watcher)
{
    disconnect(watcher, &QFutureWatcherBase::resultReadyAt, this, &KLFilterWidgetBase::OnResultReadyAt);
}

bool KLFilterWidgetBase::WaitForJobFuture(QFutureWatcherBase& watcher)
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
        KL_LOG_EXCEPTION(FilterWidgetLogPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(FilterWidgetLogPath);
    }
    return false;
}

void KLFilterWidgetBase::StopRunning()
{
    QWriteLocker locker(&d->dataGuard);
    if (d->newData)
        return;
    d->newData = true;
    CancelJob();
}

bool KLFilterWidgetBase::IsStale()
{
    QReadLocker locker(&d->dataGuard);
    return d->newData;
}

void KLFilterWidgetBase::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == d->progressTimer)
    {
        KillFilterWidgetTimer(this, d->progressTimer);
        if (d->frame)
        {
            d->frame->m_pProgress->setEnabled(true);
            d->frame->m_pProgress->setMinimum(d->frame->m_pProgress->value());
        }
        d->progressShown = true;
    }
    else if (id == d->restartTimer)
    {
        KillFilterWidgetTimer(this, d->restartTimer);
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

void KLFilterWidgetBase::RunWait()
{
    if (d->cancelProcessing && d->processing)
        StopRunning();
    KillFilterWidgetTimer(this, d->waitTimer);
    KillFilterWidgetTimer(this, d->restartTimer);
    d->waitTimer = -2;

    KLOperationProgressDlg progress(KLMdiArea::MainWindow());
    progress.SetProgressLabel(GetWidgetName() + QLatin1Char(':'));
    progress.SetProgressRange(d->progressMin, d->progressMax);
    progress.SetProgressPos(d->progressValue);
    connect(this, &KLFilterWidgetBase::ProgressRangeChanged, &progress, &KLOperationProgressDlg::SetProgressRange);
    connect(this, &KLFilterWidgetBase::ProgressValueChanged, &progress, &KLOperationProgressDlg::SetProgressPos);
    QApplication::restoreOverrideCursor();

    int result = 1;
    if (d->processing)
    {
        result = progress.Exec();
        if (result == 0)
            SetCancelProcessing(true);
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        WaitForJob();
        QApplication::restoreOverrideCursor();
    }
    QCoreApplication::processEvents();
    d->waitTimer = -1;
    emit Finished(result);
}

void KLFilterWidgetBase::OnResultReadyAt(int index)
{
    JobReady(index);
    emit ImageReady();
}

void KLFilterWidgetBase::OnProcessingFinished()
{
    KillFilterWidgetTimer(this, d->progressTimer);
    if (d->frame)
    {
        d->frame->m_pProgress->setEnabled(false);
        d->frame->m_pProgress->setMinimum(d->progressMin);
    }
    d->progressShown = false;
    RemoveJob();
    d->processing = false;
    emit ProgressRangeChanged(0, 100);
    emit ProgressValueChanged(100);
    // Overtaken by newer data: the computation starts again with it (after a
    // cancel request StartProcessing starts nothing).
    if (IsStale())
        StartProcessing();
}

void KLFilterWidgetBase::OnDataChanged()
{
    if (d->sourceImage.GetWidth() == 0 || d->sourceImage.GetHeight() == 0)
        return;
    RestartProcessing();
}

void KLFilterWidgetBase::OnProgressRangeChanged(int minimum, int maximum)
{
    d->progressMin = minimum;
    d->progressMax = maximum;
}

void KLFilterWidgetBase::OnProgressValueChanged(int value)
{
    d->progressValue = value;
}

void KLFilterWidgetBase::StartProcessing()
{
    if (d->processing)
    {
        StopRunning();
        return;
    }
    if (d->cancelProcessing)
        return;
    {
        QWriteLocker locker(&d->dataGuard);
        d->newData = false;
    }
    StartJob();
    KillFilterWidgetTimer(this, d->progressTimer);
    d->progressTimer = startTimer(KLAdjustmentWidgetTiming::ProgressTimeout(), Qt::CoarseTimer);
    d->processing = true;
}

void KLFilterWidgetBase::RestartProcessing()
{
    KillFilterWidgetTimer(this, d->restartTimer);
    d->restartTimer = startTimer(FilterRestartPause, Qt::CoarseTimer);
}
