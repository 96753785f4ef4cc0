// Closing and quitting: the questions about unsaved documents and running or
// unsaved batches, closing all sub-windows, the quit check, and closing a
// document whose blending failed.
#include "mainwindow.h"

#include "KLBatchDocument.h"
#include "KLBatchView.h"
#include "KLDialog.h"
#include "KLImageStyleWidget.h"
#include "KLLog.h"
#include "KLMdiAreaWidget.h"
#include "KLDocumentInterface.h"
#include "KLMdiSubWindow.h"
#include "KeloUndoStack.h"
#include "MainWindowPrivate.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNImageFileManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>

namespace
{
constexpr const char* CloseLogPath = "src\\mainwindow";

// The file name shown for a document: its widget's title is "<path> @ <zoom>".
QString CloseShownFileName(const QString& title)
{
    const QString path = title.section(QLatin1Char('@'), 0, 0).trimmed();
    const int separator = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}

// Guarded copies: a question may let another sub-window go.
QList<QPointer<KLMdiSubWindow>> CloseGuardedList(const QList<KLMdiSubWindow*>& subWindows)
{
    QList<QPointer<KLMdiSubWindow>> guarded;
    for (KLMdiSubWindow* subWindow : subWindows)
        guarded << QPointer<KLMdiSubWindow>(subWindow);
    return guarded;
}
} // namespace

bool MainWindow::AskCloseDocument(VNDocumentWidget* widget)
{
    KLDocumentInterface* document = MainWindowPrivate::DocumentOf(widget);
    if (!document)
        return true;
    document->NotifyAboutWantToClose();
    if (document->GetLockState())
        return false;
    if (KeloUndoStack* history = widget->GetView()->GetHistory())
        history->commit();
    if (d->m_skipCloseQuestions)
        return true;
    if (!KLImageStyleWidget::CanCloseDocument(document, this))
        return false;
    if (document->GetDocumentState() == 0)
        return true;
    widget->setFocus();
    QPointer<KLDocumentInterface> guarded(document);
    const int answer = d->AskWarning(
        tr("Warning"), tr("Image \"%1\" has not been saved!").arg(CloseShownFileName(widget->windowTitle())),
        {{tr("Save"), KLMessageBox::Yes}, {tr("Don't save"), KLMessageBox::No}, {tr("Return back"), KLMessageBox::Cancel}},
        KLMessageBox::Yes);
    if (answer == KLMessageBox::No)
        return true;
    if (answer != KLMessageBox::Yes || !guarded)
        return false;
    VNImageFileManager* manager = VNImageFileManager::GetInstance();
    if (!manager || !manager->Save(guarded) || !guarded)
        return false;
    guarded->SetDocumentState(0);
    return true;
}

bool MainWindow::AskCloseBatch(KLBatchView* view)
{
    if (!view)
        return true;
    KLBatchDocument* batch = view->GetDocument();
    const QString name = batch ? batch->GetDocumentName() : QString();
    QPointer<KLBatchView> guarded(view);
    if (d->m_skipCloseQuestions)
    {
        if (view->GetCurrentState() == KLBatchView::Processing)
            view->StopProcessing();
        return true;
    }
    if (view->GetCurrentState() == KLBatchView::Processing)
    {
        const int answer = d->AskWarning(
            tr("Warning"), tr("Batch process \"%1\" is about to stop.\nHow do you want to proceed?").arg(name),
            {{tr("Stop and close"), KLMessageBox::Yes}, {tr("Keep running"), KLMessageBox::No}}, KLMessageBox::Yes);
        if (answer != KLMessageBox::Yes || !guarded)
            return false;
        guarded->StopProcessing();
        return true;
    }
    if (!batch || !batch->ModificationState())
        return true;
    const int answer = d->AskWarning(
        tr("Warning"), tr("Batch \"%1\" has not been saved!\nHow do you want to proceed?").arg(name),
        {{tr("Save"), KLMessageBox::Yes}, {tr("Don't save"), KLMessageBox::No}, {tr("Return back"), KLMessageBox::Cancel}},
        KLMessageBox::Yes);
    if (answer == KLMessageBox::No)
        return true;
    if (answer != KLMessageBox::Yes || !guarded)
        return false;
    return guarded->Save();
}

bool MainWindow::CloseAllWithPrompts()
{
    for (const QPointer<KLMdiSubWindow>& subWindow : CloseGuardedList(d->m_pAreaWidget->SubWindows()))
    {
        if (!subWindow)
            continue;
        QWidget* content = subWindow->GetWidget();
        bool mayClose = true;
        if (VNDocumentWidget* widget = qobject_cast<VNDocumentWidget*>(content))
            mayClose = AskCloseDocument(widget);
        else if (KLBatchView* view = qobject_cast<KLBatchView*>(content))
            mayClose = AskCloseBatch(view);
        else
            continue;
        if (!mayClose)
            return false;
        if (!subWindow)
            continue;
        subWindow->setAttribute(Qt::WA_DeleteOnClose);
        // Only this close passes the filter unasked: a sub-window closed
        // elsewhere during a later question is still asked.
        d->m_closingAll = true;
        subWindow->close();
        d->m_closingAll = false;
    }
    return true;
}

void MainWindow::CloseOnceUnlocked()
{
    if (d->m_closeOnUnlock)
        return;
    // A document still locked by an operation that is finishing (a filter's
    // preview computed to its end after a cancel) refuses the close without a
    // question: the close goes on once the document is unlocked, instead of
    // being lost.
    for (KLMdiSubWindow* subWindow : d->m_pAreaWidget->SubWindows())
    {
        auto* widget = qobject_cast<VNDocumentWidget*>(subWindow->GetWidget());
        KLDocumentInterface* document = widget ? MainWindowPrivate::DocumentOf(widget) : nullptr;
        if (!document || !document->GetLockState())
            continue;
        d->m_closeOnUnlock = connect(document, &KLDocumentInterface::Unlocked, this, [this] {
            disconnect(d->m_closeOnUnlock);
            QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
        });
        return;
    }
}

bool MainWindow::CloseDocumentsForQuit()
{
    if (KLDocumentInterface* document = GetCurrentDocument())
        if (document->GetLockState())
            return false;
    const QList<QPointer<KLMdiSubWindow>> subWindows = CloseGuardedList(d->m_pAreaWidget->SubWindows());
    for (int i = subWindows.size() - 1; i >= 0; --i)
    {
        const QPointer<KLMdiSubWindow>& subWindow = subWindows.at(i);
        if (subWindow && !subWindow->close())
            return false;
    }
    return true;
}

void MainWindow::SkipCloseQuestions()
{
    d->m_skipCloseQuestions = true;
}

bool MainWindow::PrepareQuit(QCloseEvent* event)
{
    // One quit passes here more than once: from both windows' close handlers,
    // and from the top-level window's close again as its fade ends. Once it
    // has passed, nothing is left to ask or to save, unless a document opened
    // since.
    if (d->m_quitAccepted && d->m_pAreaWidget->SubWindows().isEmpty())
        return true;
    if (!CloseDocumentsForQuit())
    {
        event->ignore();
        return false;
    }
    SaveToolbarButtons();
    d->m_quitAccepted = true;
    if (d->m_startupTimer != -1)
    {
        killTimer(d->m_startupTimer);
        d->m_startupTimer = -1;
    }
    if (d->m_notice)
        d->m_notice->Done(0);
    return true;
}

void MainWindow::OnBlendingError(QString message)
{
    KL_LOG_ERROR(CloseLogPath, QStringLiteral("Unexpected blending exception:'%1'").arg(message));
    KLDocumentInterface* document = qobject_cast<KLDocumentInterface*>(sender());
    KLMdiSubWindow* found = FindDocumentSubWindow(document);
    // One box per document: the failures that follow while it is shown are
    // only logged, and the first one closes the sub-window.
    if (!found || d->m_blendingBoxes.contains(document))
        return;
    QPointer<KLMdiSubWindow> subWindow(found);
    QPointer<KLDocumentInterface> guarded(document);
    d->m_blendingBoxes.insert(document);
    QCoreApplication::processEvents();
    // The pending events may have closed the sub-window or freed the document.
    const auto stillShown = [&]() { return subWindow && guarded && FindDocumentSubWindow(guarded) == subWindow; };
    if (stillShown())
        KLMessageBox::Critical(this, tr("Blending error"),
                               tr("Unexpected blending error. %1").arg(tr("Document will be closed without saving.")),
                               KLMessageBox::Close, KLMessageBox::Close);
    d->m_blendingBoxes.remove(document);
    if (!stillShown())
        return;
    if (guarded->GetLockState())
        guarded->Unlock();
    subWindow->close();
}
