// The batch view: its two pages, the document it shows, and the run of the
// batch through a session of the batch manager with its states, signals and
// questions.

#include "KLBatchView.h"

#include "private/KLBatchViewPrivate.h"

#include "KLBatchConflictQuestionDialog.h"
#include "KLBatchDocument.h"
#include "KLBatchFSSettings.h"
#include "KLBatchInputModel.h"
#include "KLBatchMessage.h"
#include "KLBatchPreview.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLPopupInfo.h"
#include "KLResource.h"
#include "KLStyle.h"
#include "KLStyleProxy.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimerEvent>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollBar>

namespace
{
// A theme constant as an integer; its default while the theme is not read.
int BatchViewConstant(KLResource::ConstRole role, int fallback)
{
    const QVariant value = KLResource::GetData(role);
    return value.isValid() ? value.toInt() : fallback;
}
} // namespace

KLBatchView::Private::Private(KLBatchView* owner)
    : m_pOwner(owner)
{
}

KLBatchView::Private::~Private() = default;

KLBatchView::KLBatchView(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new Private(this))
{
    // The layout has to exist before BuildPages, which casts layout() to a QGridLayout and puts
    // the settings page into it.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    d->BuildPages();
    d->SetUpInputPanel();
    d->SetUpStylePanel();
    d->ConnectButtons();

    d->m_pSession = nullptr;
    d->m_running = false;
    d->m_processing.m_pPreviewWidget->SetStyleProxy(d->m_pProcessingProxy);
    d->m_processing.m_pPreviewWidget->SetInputFile(QString());
    connect(d->m_processing.m_pPreviewWidget, &KLBatchPreview::ShownInputChanged, this,
            [this](const QString& path) { d->ShowProcessingName(path); });
    connect(d->m_processing.m_pClose, &QPushButton::clicked, this, &KLBatchView::OnProcessingClose);
    connect(d->m_processing.m_pPause, &QPushButton::clicked, this, &KLBatchView::OnProcessingPause);
    connect(d->m_processing.m_pResume, &QPushButton::clicked, this, &KLBatchView::OnProcessingResume);
    connect(d->m_processing.m_pStop, &QPushButton::clicked, this, &KLBatchView::OnProcessingStop);

    connect(d->m_settings.m_pPreviewLabel, &KLBatchPreview::PreviewHasLoaded, this, &KLBatchView::OnPreviewHasLoaded);
    connect(d->m_settings.m_pSettingsContent, &KLBatchFSSettings::TransformationSettingsChanged, this,
            &KLBatchView::OnSettingsTransformationChanged);
    connect(d->m_settings.m_pSettingsContent, &KLBatchFSSettings::CropSettingsChanged, this,
            &KLBatchView::OnSettingsCropChanged);

    // The placeholder goes through the same slot as a loaded preview. If the theme has no such
    // picture the image is null, and the conversion leaves it null.
    QImage preview(QStringLiteral("theme:defaultbatchpreview.png"));
    if (preview.format() != QImage::Format_ARGB32)
        preview = preview.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    OnPreviewHasLoaded(preview);
}

KLBatchView::~KLBatchView()
{
    // Release still uses the owner's timers and the members of d, so it has to run before d is
    // deleted.
    d->Release();
    delete d;
}

// Both pages are created without a parent, and the settings page alone enters the layout. The two
// later take turns in cell 0, 0, so the page not on show has no parent that would delete it.
void KLBatchView::Private::BuildPages()
{
    m_pSettingsPage = new QWidget;
    m_settings.setupUi(m_pSettingsPage);
    m_pProcessingPage = new QWidget;
    m_processing.setupUi(m_pProcessingPage);
    m_pProcessingPage->hide();
    m_settings.m_pHrzSplitter->setSizes({250, BatchViewConstant(KLResource::BatchDocumentMiddleSectionWidth, 250), 250});
    // Extra width goes to the outer two sections in equal parts, while the middle one keeps its
    // theme width as the window grows.
    m_settings.m_pHrzSplitter->setStretchFactor(0, 1);
    m_settings.m_pHrzSplitter->setStretchFactor(1, 0);
    m_settings.m_pHrzSplitter->setStretchFactor(2, 1);
    m_settings.m_pVrtSplitter->setSizes(
        {BatchViewConstant(KLResource::BatchDocumentMiddleSectionPreviewSectionHeight, 250),
         BatchViewConstant(KLResource::BatchDocumentMiddleSectionStyleListSectionHeight, 95),
         BatchViewConstant(KLResource::BatchDocumentMiddleSectionStyleDetailsSectionHeight, 95), 50});
    // Of the four stacked panes, the one with index 3 takes up the extra height; the three above
    // it keep the sizes set here.
    for (int i = 0; i < 4; ++i)
        m_settings.m_pVrtSplitter->setStretchFactor(i, i == 3 ? 1 : 0);
    // The preview never shrinks below its minimum into a strip.
    m_settings.m_pVrtSplitter->setCollapsible(0, false);
    m_settings.m_pClearBatch->hide();
    static_cast<QGridLayout*>(m_pOwner->layout())->addWidget(m_pSettingsPage, 0, 0);
}

void KLBatchView::Private::ConnectButtons()
{
    connect(m_settings.m_pSave, &QPushButton::clicked, m_pOwner, &KLBatchView::OnBatchSave);
    connect(m_settings.m_pSaveAs, &QPushButton::clicked, m_pOwner, &KLBatchView::OnBatchSaveAs);
    connect(m_settings.m_pLoad, &QPushButton::clicked, m_pOwner, &KLBatchView::OnBatchLoad);
    connect(m_settings.m_pClearBatch, &QPushButton::clicked, m_pOwner, &KLBatchView::OnBatchClear);
    connect(m_settings.m_pClose, &QPushButton::clicked, m_pOwner, &KLBatchView::Close);
    connect(m_settings.m_pRunBatch, &QPushButton::clicked, m_pOwner, &KLBatchView::OnRun);
}

// Takes apart what the Qt parent chain does not cover. Pointers and timer ids are reset as they
// are released, so later code that tests them finds nothing to use.
void KLBatchView::Private::Release()
{
    // The server goes on with a batch whose view is gone; the main program
    // asks to stop before it closes a running batch.
    if (m_pSession)
        m_pSession->deleteLater();
    m_pSession = nullptr;
    if (m_startTimer != -1)
        m_pOwner->killTimer(m_startTimer);
    m_startTimer = -1;
    m_pEffectsProxy->DetachImage();
    SetEffectWidget(nullptr);
    // Deleted explicitly, because the page that is not on show has no parent.
    m_pSettingsPage->deleteLater();
    m_pProcessingPage->deleteLater();
    // The document's signals are cut before it is deleted. The view owns the document it holds at
    // this point, so no one else may delete it.
    ConnectDocument(false);
    delete m_pDocument;
    m_pDocument = nullptr;
}

// Both conditions are needed. While the start timer is still trying to get a session the page is
// visible but the state is Idle, and it is Idle again after a run has ended, although the page
// stays up until Close is pressed.
KLBatchView::BatchState KLBatchView::GetCurrentState() const
{
    return d->m_pProcessingPage->isVisible() && d->m_pSession ? Processing : Idle;
}

KLBatchDocument* KLBatchView::GetDocument() const
{
    return d->m_pDocument;
}

bool KLBatchView::Save()
{
    return d->SaveBatch();
}

void KLBatchView::SetDocument(KLBatchDocument* document)
{
    if (document == d->m_pDocument)
        return;
    // ConnectDocument takes no document and so works on m_pDocument; the old one must be
    // disconnected before the pointer changes below.
    d->ConnectDocument(false);
    // setModel gives the view a new selection model and does not delete the previous one, so that
    // is done here. For the same reason selectionChanged is connected again after the new model is
    // set.
    if (QItemSelectionModel* selection = d->m_settings.m_pInputView->selectionModel())
        selection->deleteLater();
    d->m_pDocument = document;
    d->m_settings.m_pInputRemove->setEnabled(false);
    KLBatchPreview* preview = d->m_settings.m_pPreviewLabel;
    if (document)
    {
        setWindowTitle(document->GetDocumentName());
        d->m_settings.m_pInputView->setModel(document->GetInputModel());
        d->ConnectDocument(true);
        d->PreviewOutputSettings(preview);
        if (QItemSelectionModel* selection = d->m_settings.m_pInputView->selectionModel())
            connect(selection, &QItemSelectionModel::selectionChanged, this, &KLBatchView::OnInputSelectionChanged);
        setWindowTitle(document->GetDocumentName());
        const int group = d->m_settings.m_pGroups->findData(document->GetGroupFilter(), Private::IdRole,
                                                            Qt::MatchExactly | Qt::MatchCaseSensitive);
        // findData returns -1 for a filter that is not in the list, and the current group then
        // stays selected.
        if (group != -1)
            d->m_settings.m_pGroups->setCurrentIndex(group);
        // Showing the batch is no change of it: loading its style into the
        // effect list and its output settings into the panel would mark a new
        // or just opened batch as modified.
        const int state = document->ModificationState();
        d->m_pEffectsProxy->LoadFromStyle(document->GetStyle());
        d->m_settings.m_pSettingsContent->SetOutputSettings(document->GetOutputSettings());
        document->SetModificationState(state);
        // Reads the restored state, so a batch opened without changes leaves Save disabled.
        d->m_settings.m_pSave->setEnabled(document->ModificationState() != 0);
    }
    else
    {
        d->m_settings.m_pInputView->setModel(nullptr);
        d->m_settings.m_pSettingsContent->SetOutputSettings(nullptr);
        d->m_settings.m_pSave->setEnabled(false);
    }
    // Both depend on the document, so they are refreshed after either branch, also when the view
    // is left without one.
    d->UpdateRunButton();
    d->UpdateInputCount();
}

// Does nothing unless a run can be stopped. EndRun hides the Stop button, and so does the waiting
// state in Run, so a call in either case is ignored.
void KLBatchView::StopProcessing()
{
    if (d->m_pProcessingPage->isVisible() && d->m_pSession && d->m_processing.m_pStop->isVisible())
        d->Stop();
}

// Serves two timers. The repaint timer fires once and ends itself; the start timer repeats until a
// session could be created or the user closes the page.
void KLBatchView::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == d->m_repaintTimer)
    {
        d->m_settings.m_pInputView->viewport()->update();
        killTimer(d->m_repaintTimer);
        d->m_repaintTimer = -1;
        return;
    }
    // Timer ids are never -1, so an inactive start timer matches no event. A tick that arrives
    // when a session exists is ignored as well.
    if (id != d->m_startTimer || d->m_pSession)
        return;
    KLBatchManager* manager = KLBatchManager::Instance();
    if (!manager)
        return;
    d->m_pSession = manager->CreateBatchSession();
    if (!d->m_pSession)
    {
        d->AppendConsole(QObject::tr("Attempt to start processing..."));
        const QString problem = manager->PipeProblem();
        // The attempt line is added at each failed tick, the reason just when it changes. Three
        // ticks with the same problem print three attempts and one reason; a new problem is
        // printed again.
        if (!problem.isEmpty() && problem != d->m_shownPipeProblem)
        {
            d->m_shownPipeProblem = problem;
            d->AppendConsole(tr("The batch server cannot be reached: %1").arg(problem));
        }
        return;
    }
    // The signals are connected before processing starts, so that nothing the session reports
    // early is lost. StartProcessing then clears the console, which removes the lines about the
    // attempts.
    d->ConnectSession();
    d->StartProcessing();
    killTimer(d->m_startTimer);
    d->m_startTimer = -1;
}

void KLBatchView::OnDocumentNameChanged(const QString& name)
{
    setWindowTitle(name);
}

// Run Batch: confirmed, after a save when the batch changed.
void KLBatchView::OnRun()
{
    if (!d->m_pDocument)
        return;
    KLMessageBox box(this);
    box.setWindowTitle(tr("Warning"));
    box.SetIcon(KLMessageBox::WarningIcon);
    if (d->m_pDocument->ModificationState() != 0)
    {
        box.SetText(tr("Batch will be saved before running. Do you want to proceed?"));
        box.AddButton(tr("Yes, save and run"), KLMessageBox::Yes);
        box.AddButton(tr("No, return back"), KLMessageBox::No);
        box.SetDefaultButton(KLMessageBox::Yes);
        // The order matters: SaveBatch is called after a Yes alone, and a save that fails or is
        // given up keeps the batch from running.
        if (box.Exec() == KLMessageBox::Yes && d->SaveBatch())
            d->Run();
        return;
    }
    box.SetText(tr("Do you want to run the batch?"));
    box.AddButtons(KLMessageBox::Yes | KLMessageBox::No);
    box.SetDefaultButton(KLMessageBox::Yes);
    if (box.Exec() == KLMessageBox::Yes)
        d->Run();
}

// Ends in one of three ways: refused because another session is running, waiting on the processing
// page until a session can be made, or started at once. OnRun has already made sure that there is
// a document.
void KLBatchView::Private::Run()
{
    KLBatchManager* manager = KLBatchManager::Instance();
    if (!m_pSession && manager)
    {
        // Asked before creating, so that a second batch gets a clear message and does not end up
        // in the waiting state below.
        if (!manager->IsAllowToCraeteSession())
        {
            KLMessageBox::Warning(m_pOwner, KLBatchView::tr("Warning"),
                                  KLBatchView::tr("Cannot run several batch processes at the same time."),
                                  KLMessageBox::Ok, KLMessageBox::NoButton);
            return;
        }
        m_pSession = manager->CreateBatchSession();
        if (m_pSession)
            ConnectSession();
    }
    if (!m_pSession)
    {
        // The waiting state shows an empty processing page with Pause visible but disabled and
        // Stop hidden. Close is the way out, and it ends the start timer.
        KLBatchPreview* preview = m_processing.m_pPreviewWidget;
        preview->SetInputFile(QString());
        PreviewOutputSettings(preview);
        m_processing.m_pPreviewLabel->clear();
        m_processing.m_pConsole->clear();
        // Cleared so that a problem already shown in an earlier attempt is printed again in the
        // new console.
        m_shownPipeProblem.clear();
        m_processing.m_pPause->setEnabled(false);
        m_processing.m_pPause->show();
        m_processing.m_pResume->hide();
        m_processing.m_pStop->hide();
        m_processing.m_pClose->setEnabled(true);
        m_processing.m_pClose->show();
        m_processing.m_pProgressBar->setValue(m_processing.m_pProgressBar->minimum());
        if (m_startTimer != -1)
            m_pOwner->killTimer(m_startTimer);
        // One attempt per second. An older timer is killed first, since its id would be
        // overwritten and it could no longer be stopped.
        m_startTimer = m_pOwner->startTimer(1000, Qt::CoarseTimer);
        ShowProcessingPage();
        return;
    }
    // A session that is already processing must not be given the batch a second time.
    if (m_running)
        return;
    StartProcessing();
    ShowProcessingPage();
}

// The start of processing once a session exists, from Run or a start timer tick.
void KLBatchView::Private::StartProcessing()
{
    m_pOwner->SyncStyle();
    KLBatchPreview* preview = m_processing.m_pPreviewWidget;
    preview->SetInputFile(QString());
    PreviewOutputSettings(preview);
    m_processing.m_pPreviewLabel->clear();
    m_processing.m_pConsole->clear();
    OpenLog();
    // The counters belong to one run and are reset before Process, because session signals change
    // them from then on.
    m_pendingErrors = 0;
    m_errors = 0;
    m_logRecords = 0;
    m_processed = 0;
    // The session gets the serialized document, so whatever the run should use has to be in the
    // document before this call.
    m_pSession->Process(m_pDocument->Serialize());
    // A session made by the start timer runs as well as one made at once.
    m_running = true;
    m_processing.m_pPause->setEnabled(true);
    m_processing.m_pPause->show();
    m_processing.m_pStop->setEnabled(true);
    m_processing.m_pStop->show();
    m_processing.m_pResume->hide();
    m_processing.m_pClose->hide();
    m_processing.m_pProgressBar->setValue(m_processing.m_pProgressBar->minimum());
}

// Without a document or its settings, default-constructed values are set, so the preview does not
// keep those of an earlier batch.
void KLBatchView::Private::PreviewOutputSettings(KLBatchPreview* preview) const
{
    const KLBatchOutputSettings* settings = m_pDocument ? m_pDocument->GetOutputSettings() : nullptr;
    preview->SetTransformationSettings(settings ? settings->GetTransformationSettings()
                                                : KLBatchOutputSettings::Transformation());
    preview->SetCropSettings(settings ? settings->GetCropSettings() : KLBatchOutputSettings::Crop());
}

// To be called once for a new session, before Process. A second call on the same session would run
// the slots twice, which would double the counters and the questions.
void KLBatchView::Private::ConnectSession()
{
    using Session = KLBatchManager::KLBatchSession;
    KLBatchView* view = m_pOwner;
    connect(m_pSession, &Session::Finished, view, &KLBatchView::OnFinished);
    connect(m_pSession, &Session::Paused, view, &KLBatchView::OnPaused);
    connect(m_pSession, &Session::Resumed, view, &KLBatchView::OnResumed);
    connect(m_pSession, &Session::Cancelled, view, &KLBatchView::OnCancelled);
    connect(m_pSession, &Session::Aborted, view, &KLBatchView::OnAborted);
    connect(m_pSession, &Session::ProgressRange, view, &KLBatchView::OnProgressRangeChanged);
    connect(m_pSession, &Session::Progress, view, &KLBatchView::OnProgress);
    connect(m_pSession, &Session::FileInProgress, view, &KLBatchView::OnFileInProgress);
    connect(m_pSession, &Session::FileProcessed, view, &KLBatchView::OnFileProcessed);
    connect(m_pSession, &Session::LogMessage, view, &KLBatchView::OnLogMessage);
    connect(m_pSession, &Session::ProcessError, view, &KLBatchView::OnProcessError);
    connect(m_pSession, &Session::InputQuestion, view, &KLBatchView::OnInputQuestion);
    connect(m_pSession, &Session::OutputQuestion, view, &KLBatchView::OnOutputQuestion);
    connect(m_pSession, &Session::ProcessingQuestion, view, &KLBatchView::OnProcessingQuestion);
    connect(m_pSession, &Session::NamingQuestion, view, &KLBatchView::OnNamingQuestion);
    connect(m_pSession, &Session::WriteToFormatQuestion, view, &KLBatchView::OnWriteToFormatQuestion);
}

// The effects are copied through a temporary style into the processing proxy, so the preview of
// the run has its own list. Then the pages change places in the single grid cell.
void KLBatchView::Private::ShowProcessingPage()
{
    KLStyle style(QString(), QString(), nullptr, nullptr);
    m_pEffectsProxy->SaveToStyle(style);
    m_pProcessingProxy->LoadFromStyle(&style);
    auto* grid = static_cast<QGridLayout*>(m_pOwner->layout());
    m_pSettingsPage->hide();
    // From here on the view no longer owns the settings page; ShowSettingsPage takes it back
    // through addWidget, or Release deletes it.
    m_pSettingsPage->setParent(nullptr);
    grid->removeWidget(m_pSettingsPage);
    grid->addWidget(m_pProcessingPage, 0, 0);
    m_pProcessingPage->show();
    m_pOwner->update();
}

// The reverse of ShowProcessingPage. The processing preview is also emptied, so it does not hold
// the last file of the run.
void KLBatchView::Private::ShowSettingsPage()
{
    auto* grid = static_cast<QGridLayout*>(m_pOwner->layout());
    m_pProcessingPage->hide();
    m_pProcessingPage->setParent(nullptr);
    m_processing.m_pPreviewWidget->SetInputFile(QString());
    grid->removeWidget(m_pProcessingPage);
    grid->addWidget(m_pSettingsPage, 0, 0);
    m_pSettingsPage->show();
    m_pOwner->update();
}

// Console lines are plain text: a file name may look like markup.
void KLBatchView::Private::AppendConsole(const QString& text)
{
    QTextBrowser* console = m_processing.m_pConsole;
    // A separate cursor writes at the end and leaves the user's own cursor and selection in the
    // console alone.
    QTextCursor cursor(console->document());
    cursor.movePosition(QTextCursor::End);
    // A new block is opened just when there is text already; otherwise the console would begin
    // with an empty line.
    if (!console->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    console->verticalScrollBar()->setValue(console->verticalScrollBar()->maximum());
}

// Sends a request and no more. Both buttons stay disabled until the session answers, and OnPaused
// then changes m_running and shows Resume.
void KLBatchView::OnProcessingPause()
{
    if (!d->m_pSession)
        return;
    d->m_pSession->Pause();
    d->m_processing.m_pPause->setEnabled(false);
    d->m_processing.m_pStop->setEnabled(false);
}

// Works like the pause request: OnResumed sets m_running and brings the buttons back once the
// session has confirmed.
void KLBatchView::OnProcessingResume()
{
    if (!d->m_pSession)
        return;
    d->m_pSession->Resume();
    d->m_processing.m_pStop->setEnabled(false);
    d->m_processing.m_pResume->setEnabled(false);
}

void KLBatchView::OnProcessingStop()
{
    d->Stop();
}

// Cancel is a request too, so the session is kept until its closing signal reaches EndRun. The
// disabled Stop button also tells Ask to drop questions that still arrive.
void KLBatchView::Private::Stop()
{
    if (m_pSession)
        m_pSession->Cancel();
    m_processing.m_pPause->setEnabled(false);
    m_processing.m_pStop->setEnabled(false);
    m_processing.m_pResume->setEnabled(false);
}

// Closing while the view still waits for a session ends the attempts. After a run the timer is
// already off and just the page changes.
void KLBatchView::OnProcessingClose()
{
    if (d->m_startTimer != -1)
        killTimer(d->m_startTimer);
    d->m_startTimer = -1;
    d->ShowSettingsPage();
}

// The maximum set here is also the total that OnProgress puts in its text, so the range has to
// arrive before the progress values. With a range of 0 to 20 the label starts at "0 of 20".
void KLBatchView::OnProgressRangeChanged(int minimum, int maximum)
{
    d->m_processing.m_pProgressBar->setRange(minimum, maximum);
    d->m_processing.m_pProgressLabel->setText(QObject::tr("Processing file: %1 of %2").arg(0).arg(maximum));
}

void KLBatchView::OnProgress(int value)
{
    QProgressBar* bar = d->m_processing.m_pProgressBar;
    bar->setValue(value);
    d->m_processing.m_pProgressLabel->setText(QObject::tr("Processing file: %1 of %2").arg(value).arg(bar->maximum()));
}

void KLBatchView::OnFileInProgress(const QString& path)
{
    // The name follows once the preview shows the file's picture.
    d->m_processing.m_pPreviewWidget->SetInputFile(path);
}

void KLBatchView::Private::ShowProcessingName(const QString& path)
{
    QLabel* label = m_processing.m_pPreviewLabel;
    // The label lies under the preview across the whole page: only a name
    // wider than the page is cut, in the middle.
    const int room = label->contentsRect().width() - 2 * label->margin();
    label->setText(label->fontMetrics().elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, room));
}

void KLBatchView::OnFileProcessed(const QString& inputFileName, const QString& outputFileName)
{
    // Both names go into one arg call, which replaces the markers in a single pass. With chained
    // calls a file name containing "%2" would be changed by the second one.
    d->AppendConsole(QObject::tr("\"%1\" -> \"%2\"...OK").arg(inputFileName, outputFileName));
    d->AddLogRecord({inputFileName, outputFileName, QObject::tr("OK")});
    ++d->m_processed;
}

void KLBatchView::OnLogMessage(const QString& text)
{
    d->AppendConsole(text);
    d->AddLogRecord({text});
}

// Keeps the details of the latest error, because the question signals carry no arguments and Ask
// builds its text from these members.
void KLBatchView::OnProcessError(const QString& inputFileName, const QString& outputFileName, int action,
                                 int errorCode)
{
    d->m_inputFile = inputFileName;
    d->m_outputFile = outputFileName;
    d->m_errorCode = errorCode;
    d->CountError(action, inputFileName, outputFileName, errorCode);
}

void KLBatchView::Private::CountError(int action, const QString& inputFile, const QString& outputFile, int errorCode)
{
    const QString description = KLBatchMessage::ErrorDescription(KLBatchMessage::Error(errorCode));
    const QString error = QObject::tr("Error");
    // An error with action 1 is final and counts in m_errors at once. Errors with another action
    // count as pending until an answer in Ask settles them.
    if (action == 1)
    {
        AppendConsole(QObject::tr("\"%1\" -> \"%2\"...Error").arg(inputFile, outputFile));
        AddLogRecord({inputFile, outputFile, error, description});
        ++m_errors;
        return;
    }
    // This error has no output file to name, so the console line leaves it out and the log record
    // keeps an empty field in its place.
    if (errorCode == KLBatchMessage::NoAdjustment)
    {
        AppendConsole(QObject::tr("\"%1\"...Error").arg(inputFile));
        AddLogRecord({inputFile, QString(), error, description});
    }
    else
    {
        AppendConsole(QObject::tr("\"%1\" -> \"%2\"...Error").arg(inputFile, outputFile));
        AddLogRecord({inputFile, outputFile, error, description});
    }
    ++m_pendingErrors;
}

// The session's confirmation of a pause. Resume and Stop are enabled explicitly, since an earlier
// request may have left them disabled.
void KLBatchView::OnPaused()
{
    d->m_running = false;
    d->m_processing.m_pPause->hide();
    d->m_processing.m_pResume->setEnabled(true);
    d->m_processing.m_pResume->show();
    d->m_processing.m_pStop->setEnabled(true);
    d->m_processing.m_pStop->show();
    d->m_processing.m_pClose->hide();
}

void KLBatchView::OnResumed()
{
    d->m_running = true;
    d->m_processing.m_pPause->setEnabled(true);
    d->m_processing.m_pPause->show();
    d->m_processing.m_pStop->setEnabled(true);
    d->m_processing.m_pStop->show();
    d->m_processing.m_pResume->hide();
    d->m_processing.m_pClose->hide();
}

void KLBatchView::OnFinished()
{
    d->EndRun(false, false);
}

void KLBatchView::OnCancelled()
{
    d->EndRun(true, false);
}

void KLBatchView::OnAborted()
{
    d->EndRun(true, true);
}

// Common end of finished, cancelled and aborted runs. Cancelled and aborted ones are logged as
// terminated, and an aborted one also shows a popup with the log path.
void KLBatchView::Private::EndRun(bool terminated, bool aborted)
{
    m_running = false;
    m_processing.m_pPause->setEnabled(false);
    m_processing.m_pPause->show();
    m_processing.m_pResume->hide();
    m_processing.m_pStop->hide();
    m_processing.m_pClose->show();
    if (m_pSession)
        m_pSession->deleteLater();
    m_pSession = nullptr;
    // Without an open log there is nothing to close and no path to show, so an aborted run then
    // ends without the popup.
    if (!m_logFile.isOpen())
        return;
    m_finishTime = QDateTime::currentDateTime();
    const QString logPath = m_logFile.fileName();
    CloseLog(terminated);
    if (aborted)
        KLPopupInfo::ShowTextPopup(
            KLBatchView::tr("Abnormal termination of batch processing.\nSee log file: \"%1\"").arg(logPath), QPixmap(),
            Qt::AlignCenter, KLMdiArea::MainWindow(), 1000, 500, 500);
}

void KLBatchView::OnInputQuestion()
{
    d->Ask(Private::InputQuestion);
}

void KLBatchView::OnOutputQuestion()
{
    d->Ask(Private::OutputQuestion);
}

void KLBatchView::OnProcessingQuestion()
{
    d->Ask(Private::ProcessingQuestion);
}

void KLBatchView::OnNamingQuestion()
{
    d->Ask(Private::NamingQuestion);
}

void KLBatchView::OnWriteToFormatQuestion()
{
    d->Ask(Private::WriteToFormatQuestion);
}

// Translates the four buttons into the values of the session's policy enums, which differ between
// questions: the first entry is 2, 3 or -1. A -1 marks an answer that the question does not offer.
KLBatchView::Private::Answers KLBatchView::Private::AnswersOf(Question question)
{
    switch (question)
    {
    case InputQuestion:
    case OutputQuestion:
        return {2, -1, 0, 1};
    case NamingQuestion:
        return {3, 0, 1, 2};
    default:
        return {-1, -1, 0, 1};
    }
}

// One procedure for the five questions: the dialog, then the answer and the
// counters, unless the session ended while the dialog was open.
void KLBatchView::Private::Ask(Question question)
{
    // After Stop has been pressed the run is ending, so a late question is dropped and no dialog
    // opens.
    if (!m_processing.m_pStop->isEnabled())
        return;
    QString title;
    QString text;
    switch (question)
    {
    case InputQuestion:
        title = KLBatchView::tr("Input error");
        text = KLBatchView::tr("System can't read \"%1\"").arg(m_inputFile);
        break;
    case OutputQuestion:
        title = KLBatchView::tr("Output error");
        text = KLBatchView::tr("System can't save \"%1\"").arg(m_outputFile);
        break;
    case NamingQuestion:
        title = KLBatchView::tr("Naming error");
        text = KLBatchView::tr("\"%1\" is already exists.").arg(m_outputFile);
        break;
    // For this question m_outputFile holds the name of the effect, not of a file, which is why it
    // fills the first marker of the second text.
    case ProcessingQuestion:
        title = KLBatchView::tr("Processing error");
        text = m_errorCode == KLBatchMessage::ImageTooLarge
                   ? KLBatchView::tr("Output image is too large. Do you want to proceed?")
                   : KLBatchView::tr("Effect \"%1\" cannot be applied to \"%2\"").arg(m_outputFile, m_inputFile);
        break;
    case WriteToFormatQuestion:
        title = KLBatchView::tr("Output format error");
        text = KLBatchView::tr("System cannot save \"%1\" to the original format.").arg(m_outputFile);
        break;
    }
    const Answers answers = AnswersOf(question);
    KLBatchConflictQuestionDialog dialog(m_pOwner);
    dialog.setWindowTitle(title);
    dialog.SetText(text);
    // The numbers given to AddButton are ids for the switch below, not policy values. Skip and
    // Stop are offered for all five questions.
    if (answers.retry != -1)
        dialog.AddButton(KLBatchView::tr("Retry"), 0);
    if (answers.overwrite != -1)
        dialog.AddButton(KLBatchView::tr("Overwrite"), 1);
    dialog.AddButton(KLBatchView::tr("Skip"), 2);
    dialog.AddButton(KLBatchView::tr("Stop"), 3);
    // Session signals are handled while the dialog is open, so EndRun may have cleared m_pSession
    // by the time it returns. The check below must stay before the first use of the session and
    // the counters.
    const int id = dialog.Exec();
    if (!m_pSession)
        return;
    int value = -1;
    switch (id)
    {
    // The file is tried again, so its error is taken back: one pending error goes to 0, and a
    // second failure reports it anew and raises it to 1. Without this, one file would count twice.
    case 0:
        value = answers.retry;
        if (value != -1)
            --m_pendingErrors;
        break;
    case 1:
        value = answers.overwrite;
        if (value != -1)
            --m_pendingErrors;
        break;
    // Skipping makes the error final by moving it from one counter to the other: 1 pending and 0
    // errors become 0 and 1, with the same sum.
    case 2:
        value = answers.skip;
        --m_pendingErrors;
        ++m_errors;
        break;
    case 3:
        // The error stays pending and counts as one at the end.
        value = answers.stop;
        break;
    default:
        break;
    }
    // -1 is not a policy value and must not reach the casts below.
    if (value == -1)
        return;
    const bool remember = dialog.IsApplyToAll();
    // The same number means different things in the policy enums, so the value goes to the respond
    // call of the question it was looked up for. With remember set, the choice is passed on as one
    // for later cases too.
    switch (question)
    {
    case InputQuestion:
        m_pSession->InputRespond(KLBatchManager::InputPolicy(value), remember);
        break;
    case OutputQuestion:
        m_pSession->OutputRespond(KLBatchManager::OutputPolicy(value), remember);
        break;
    case NamingQuestion:
        m_pSession->NamingRespond(KLBatchManager::NamingPolicy(value), remember);
        break;
    case ProcessingQuestion:
        m_pSession->ProcessingRespond(KLBatchManager::ProcessingPolicy(value), remember);
        break;
    case WriteToFormatQuestion:
        m_pSession->WriteToFormatRespond(KLBatchManager::WriteToFormatPolicy(value), remember);
        break;
    }
}
