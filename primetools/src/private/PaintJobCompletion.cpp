/*
 * Turns the result of a background paint job into an undoable document change and moves the busy
 * dialog's sweep. Open captures the target, Commit reports a job's error or passes its step to
 * RecordStep, and Close drops the target before it calls the tool's end callback. The document and
 * stack are held in guarded pointers, so one deleted while the job ran is noticed when the step is
 * recorded.
 */
#include "PaintJobCompletion.h"

#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KeloUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "VNDocumentView.h"
#include "selectionmenu/KLRecordCommand.h"

#include <QtCore/QTimerEvent>
#include <QtWidgets/QMainWindow>

#include <memory>
#include <stdexcept>

namespace
{
// Positions 0 to 600 at 100 ms a step make one sweep last about a minute.
constexpr int PaintJobProgressSteps = 600;
constexpr int PaintJobProgressStepMs = 100;
} // namespace

PaintJobCommit::PaintJobCommit(PaintJobTexts texts, std::function<void()> end)
    : m_texts(std::move(texts))
    , m_end(std::move(end))
{
}

PaintJobCommit::~PaintJobCommit()
{
    // The connection lives as long as the view and the context object, not this one, so it has to
    // be cut here.
    QObject::disconnect(m_viewGone);
}

void PaintJobCommit::Open(KLDocumentInterface* document, KeloUndoStack* stack)
{
    m_document = document;
    m_stack = stack;
    // A null m_stack can later mean no history from the start or a stack deleted meanwhile; this
    // flag tells the two apart for RecordStep.
    m_hadStack = stack != nullptr;
    m_open = true;
    m_committed = false;
}

void PaintJobCommit::WatchView(VNDocumentView* view, QObject* context, std::function<void()> wait)
{
    QObject::disconnect(m_viewGone);
    if (view)
        m_viewGone = QObject::connect(view, &VNDocumentView::AboutDestroy, context, std::move(wait));
}

void PaintJobCommit::Commit(const PaintJobStep& step, bool quiet)
{
    // Set first, because the box below runs its own event loop: a watcher signal arriving there
    // finds the job committed and does not report it again.
    m_committed = true;
    if (step.error != 0)
    {
        if (quiet)
            KL_LOG_ERROR(m_texts.logPath, m_texts.failedLog);
        else
            KLMessageBox::Critical(KLMdiArea::MainWindow(), m_texts.failedTitle, m_texts.failedBox,
                                   KLMessageBox::Close, KLMessageBox::Close);
        return;
    }
    // An exception ends here as a log line, so OnFinished and Finish still go on to Close.
    try
    {
        RecordStep(step);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(m_texts.logPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(m_texts.logPath);
    }
}

void PaintJobCommit::RecordStep(const PaintJobStep& step)
{
    KLDocumentInterface* document = m_document;
    KeloUndoStack* stack = m_stack;
    if (!document || (m_hadStack && !stack))
    {
        KL_LOG_ERROR(m_texts.logPath, m_texts.lostLog);
        return;
    }
    std::unique_ptr<KLPaintCommandData> data;
    std::unique_ptr<KeloCommand> command;
    if (step.mask)
    {
        data.reset(new LayerMaskPaintCommandData);
        command.reset(new LayerMaskPaintCommand(document, true));
    }
    else
    {
        data.reset(new LayerPaintCommandData);
        command.reset(new LayerPaintCommand(document, true));
    }
    data->SetUndoImage(step.undoImage, QRect());
    data->SetLayerID(step.layer);
    data->SetUndoGeometry(step.undoGeometry);
    data->SetRedoGeometry(step.redoGeometry);
    data->SetRedoImage(step.redoImage, QRect());
    // The unique_ptr is empty after release, so a plain pointer is kept for KLRecordCommand.
    KLPaintCommandData* values = data.get();
    command->SetCommandData(data.release());
    command->setText(step.mask ? m_texts.maskStep : m_texts.layerStep);
    // Without a history the change is applied and cannot be undone.
    KLRecordCommand(stack, std::move(command), values);
}

void PaintJobCommit::Close()
{
    // A failure box's own event loop may have ended the job already.
    if (!m_open)
        return;
    // Cleared before m_end runs, so a nested Close returns at once and the callback already sees
    // the job as ended.
    m_open = false;
    QObject::disconnect(m_viewGone);
    m_document = nullptr;
    m_stack = nullptr;
    m_hadStack = false;
    m_end();
}

PaintJobProgress::PaintJobProgress(QWidget* parent, Qt::WindowFlags flags, const QString& label)
    : KLOperationProgressDlg(parent, flags)
{
    SetProgressMax(PaintJobProgressSteps);
    SetProgressMin(0);
    SetProgressPos(0);
    SetProgressLabel(label);
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());
    m_timer = startTimer(PaintJobProgressStepMs, Qt::CoarseTimer);
}

PaintJobProgress::~PaintJobProgress() = default;

void PaintJobProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
    {
        KLOperationProgressDlg::timerEvent(event);
        return;
    }
    // It shows that the job goes on, not how far it is.
    const int next = GetProgressPos() + 1;
    // After 600 comes 601, past the maximum, and the sweep restarts at 0.
    SetProgressPos(next > GetProgressMax() ? GetProgressMin() : next);
}
