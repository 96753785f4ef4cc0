#include "KLAdjustmentWidget.h"

#include "KLMdiArea.h"
#include "KLOperationProgressDlg.h"
#include "private/KLAdjustmentWidgetPrivate.h"
#include "private/KLAdjustmentWidgetTiming.h"
#include "ui_AdjustmentDialogBase.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

namespace
{
void KillAdjustmentTimer(QObject* owner, int& timer)
{
    if (timer != -1)
    {
        owner->killTimer(timer);
        timer = -1;
    }
}
} // namespace

KLAdjustmentWidget::KLAdjustmentWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : VNAdjustmentWidget(parent, flags)
    , d(new KLAdjustmentWidgetPrivate)
{
    d->dialog = dialog;
    if (dialog)
    {
        d->ui = std::make_unique<Ui::AdjustmentDialogBase>();
        d->ui->setupUi(this);
        d->ui->m_pProgress->setObjectName(QStringLiteral("FILTERPROGRESS"));
        connect(d->ui->m_pButtons, &QDialogButtonBox::accepted, this, &KLAdjustmentWidget::Ok);
        connect(d->ui->m_pButtons, &QDialogButtonBox::rejected, this, &KLAdjustmentWidget::Cancel);
        if (QPushButton* reset = d->ui->m_pButtons->button(QDialogButtonBox::Reset))
            connect(reset, &QPushButton::clicked, this, &KLAdjustmentWidget::OnReset);
        connect(this, &KLAdjustmentWidget::DataChanged, this, &KLAdjustmentWidget::OnDataChanged);
        connect(this, &KLAdjustmentWidget::ProgressRangeChanged, d->ui->m_pProgress, &QProgressBar::setRange);
        connect(this, &KLAdjustmentWidget::ProgressValueChanged, d->ui->m_pProgress, &QProgressBar::setValue);
        d->ui->m_pProgress->setRange(d->progressMin, d->progressMax);
        d->ui->m_pProgress->setValue(d->progressValue);
    }
    connect(this, &KLAdjustmentWidget::ProgressRangeChanged, this, &KLAdjustmentWidget::OnProgressRangeChanged);
    connect(this, &KLAdjustmentWidget::ProgressValueChanged, this, &KLAdjustmentWidget::OnProgressValueChanged);
}

KLAdjustmentWidget::~KLAdjustmentWidget()
{
    // The computation reads the guard and the flag of this object: it must end first.
    if (d->watcher)
    {
        StopRunning();
        d->watcher->waitForFinished();
    }
    delete d;
}

void KLAdjustmentWidget::SetImage(const Image& source, const Image& selection, const QPoint& selectionOffset,
                                  const QRect& selectionBounding)
{
    d->sourceImage = source;
    d->selectionImage = selection;
    d->selectionOffset = selectionOffset;
    d->selectionBoundingRect = selectionBounding;
    StartProcessing();
    emit SourceChanged();
}

KLAdjustmentWidget::Image KLAdjustmentWidget::SourceImage() const
{
    return d->sourceImage;
}

KLAdjustmentWidget::Image KLAdjustmentWidget::AdjustedImage() const
{
    return d->adjustedImage;
}

void KLAdjustmentWidget::ClearData()
{
    d->adjustedImage = Image();
    d->sourceImage = Image();
    d->cancelProcessing = false;
    Reset();
    emit SourceChanged();
}

bool KLAdjustmentWidget::WaitForProcessingFinished(bool cancel)
{
    if (d->waitTimer != -1)
    {
        if (cancel)
            CancelProcessing();
        return true;
    }
    // A change still inside its pause is the value being accepted: it is
    // computed and waited for, never dropped in favour of an older preview.
    if (d->restartTimer != -1)
    {
        KillAdjustmentTimer(this, d->restartTimer);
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

void KLAdjustmentWidget::SetCancelProcessing(bool cancel)
{
    d->cancelProcessing = cancel;
    if (cancel && d->processing)
        StopRunning();
}

bool KLAdjustmentWidget::IsCancelProcessing() const
{
    return d->cancelProcessing;
}

QString KLAdjustmentWidget::GetWidgetName() const
{
    if (!d->dialog)
        return windowTitle();
    return d->ui && d->ui->m_pContent ? d->ui->m_pContent->windowTitle() : QString();
}

void KLAdjustmentWidget::ClearInternal()
{
}

void KLAdjustmentWidget::CancelProcessing()
{
    d->cancelProcessing = true;
    if (d->processing)
        StopRunning();
}

void KLAdjustmentWidget::OnReset()
{
    Reset();
}

QReadWriteLock& KLAdjustmentWidget::GetDataGuard()
{
    return d->dataGuard;
}

bool& KLAdjustmentWidget::GetNewData()
{
    return d->newData;
}

KLAdjustmentWidget::Image KLAdjustmentWidget::GetSelection() const
{
    return d->selectionImage;
}

QRect KLAdjustmentWidget::GetSelectionBoundingRect() const
{
    return d->selectionBoundingRect;
}

QPoint KLAdjustmentWidget::GetSelectionOffset() const
{
    return d->selectionOffset;
}

QWidget* KLAdjustmentWidget::GetUIContent() const
{
    if (d->ui)
        return d->ui->m_pContent;
    return const_cast<KLAdjustmentWidget*>(this);
}

bool KLAdjustmentWidget::IsDialog() const
{
    return d->dialog;
}

void KLAdjustmentWidget::FillPreviewData(KLAdjustmentProcessing::JobData& data) const
{
    data.source = d->sourceImage;
    data.selection = d->selectionImage;
    data.selectionOffset = d->selectionOffset;
    data.selectionRect = d->selectionBoundingRect;
}

void KLAdjustmentWidget::ConnectPreviewProgress(KLAdjustmentProcessing& processing)
{
    connect(&processing, &KLAdjustmentProcessing::RangeChanged, this, &KLAdjustmentWidget::ProgressRangeChanged,
            Qt::QueuedConnection);
    connect(&processing, &KLAdjustmentProcessing::ProgressChanged, this, &KLAdjustmentWidget::ProgressValueChanged,
            Qt::QueuedConnection);
}

void KLAdjustmentWidget::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == d->progressTimer)
    {
        KillAdjustmentTimer(this, d->progressTimer);
        if (d->ui)
        {
            d->ui->m_pProgress->setEnabled(true);
            d->ui->m_pProgress->setMinimum(d->ui->m_pProgress->value());
        }
        d->progressShown = true;
    }
    else if (id == d->restartTimer)
    {
        KillAdjustmentTimer(this, d->restartTimer);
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

void KLAdjustmentWidget::RunWait()
{
    if (d->cancelProcessing && d->processing)
        StopRunning();
    KillAdjustmentTimer(this, d->waitTimer);
    KillAdjustmentTimer(this, d->restartTimer);
    // The timer id stays taken until Finished is out, so that a wait asked
    // meanwhile is answered as pending.
    d->waitTimer = -2;

    QMainWindow* mainWindow = KLMdiArea::MainWindow();
    KLOperationProgressDlg progress(mainWindow);
    progress.SetProgressLabel(GetWidgetName() + QLatin1Char(':'));
    progress.SetProgressRange(d->progressMin, d->progressMax);
    progress.SetProgressPos(d->progressValue);
    connect(this, &KLAdjustmentWidget::ProgressRangeChanged, &progress, &KLOperationProgressDlg::SetProgressRange);
    connect(this, &KLAdjustmentWidget::ProgressValueChanged, &progress, &KLOperationProgressDlg::SetProgressPos);
    QApplication::restoreOverrideCursor();

    int result = 1;
    if (d->processing)
        result = progress.Exec();
    if (result == 0)
        SetCancelProcessing(true);
    if (d->watcher)
    {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        d->watcher->waitForFinished();
        QApplication::restoreOverrideCursor();
    }
    QCoreApplication::processEvents();
    d->waitTimer = -1;
    emit Finished(result);
}

void KLAdjustmentWidget::OnResultReadyAt(int index)
{
    if (!d->watcher)
        return;
    d->adjustedImage = d->watcher->resultAt(index);
    emit ImageReady();
}

void KLAdjustmentWidget::OnProcessingFinished()
{
    KillAdjustmentTimer(this, d->progressTimer);
    if (d->ui)
    {
        d->ui->m_pProgress->setEnabled(false);
        d->ui->m_pProgress->setMinimum(d->progressMin);
    }
    d->progressShown = false;
    if (d->watcher)
    {
        d->watcher->deleteLater();
        d->watcher = nullptr;
    }
    d->processing = false;
    emit ProgressRangeChanged(0, 100);
    emit ProgressValueChanged(100);

    d->dataGuard.lockForRead();
    const bool stale = d->newData;
    d->dataGuard.unlock();
    if (stale)
        StartProcessing();
}

void KLAdjustmentWidget::OnDataChanged()
{
    if (d->sourceImage.GetWidth() == 0 || d->sourceImage.GetHeight() == 0 || !d->dialog)
        return;
    RestartProcessing();
}

void KLAdjustmentWidget::OnProgressRangeChanged(int minimum, int maximum)
{
    d->progressMin = minimum;
    d->progressMax = maximum;
}

void KLAdjustmentWidget::OnProgressValueChanged(int value)
{
    d->progressValue = value;
}

void KLAdjustmentWidget::StartProcessing()
{
    if (d->processing)
    {
        StopRunning();
        return;
    }
    if (d->cancelProcessing)
        return;
    d->dataGuard.lockForWrite();
    d->newData = false;
    d->dataGuard.unlock();
    d->watcher = new QFutureWatcher<Image>(this);
    connect(d->watcher, &QFutureWatcherBase::resultReadyAt, this, &KLAdjustmentWidget::OnResultReadyAt);
    connect(d->watcher, &QFutureWatcherBase::finished, this, &KLAdjustmentWidget::OnProcessingFinished);
    StartJobWatching(d->watcher);
    KillAdjustmentTimer(this, d->progressTimer);
    d->progressTimer = startTimer(KLAdjustmentWidgetTiming::ProgressTimeout(), Qt::CoarseTimer);
    d->processing = true;
}

void KLAdjustmentWidget::RestartProcessing()
{
    KillAdjustmentTimer(this, d->restartTimer);
    d->restartTimer = startTimer(50, Qt::CoarseTimer);
}

void KLAdjustmentWidget::StopRunning()
{
    d->dataGuard.lockForWrite();
    if (!d->newData)
    {
        d->newData = true;
        if (d->watcher)
            disconnect(d->watcher, &QFutureWatcherBase::resultReadyAt, this, &KLAdjustmentWidget::OnResultReadyAt);
    }
    d->dataGuard.unlock();
}
