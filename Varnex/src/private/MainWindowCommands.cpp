// Small services of the main window: default names and the title, the
// colour relays, duplicating the current image, help and the start-up timer.
#include "mainwindow.h"

#include "KLBatchDocument.h"
#include "KLColorControl.h"
#include "KLDistributor.h"
#include "KLDocumentFactory.h"
#include "KLDocumentModel.h"
#include "KLInfoDlg.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KeloUndoStack.h"
#include "MainWindowPrivate.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNFileDialog.h"
#include "VNImageFileManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QAction>

namespace
{
// Supplies the main window with unused default names, its title, image duplication, the help
// document and the start-up notice, and keeps the colour control and the application's colours
// equal. Colour changes travel both ways: ConnectColorRelays joins the two sides, and each relay
// cuts the opposite connection while it writes. The control's mode picks the pair of colours
// concerned, 0 for the ordinary ones and 1 for those of the mask, and the layer selection sets
// that mode. The start-up timer ticks until nothing modal is in the way, then stops itself and
// runs the notice.
constexpr const char* CommandsLogPath = "src\\mainwindow";

// The first name of the pattern, numbered from 1, that no taken name equals.
QString CommandsFirstFreeName(const QStringList& taken, const std::function<QString(int)>& pattern)
{
    // The loop has no upper bound and ends because the list is finite: with k names taken, one of
    // the first k + 1 candidates is free. This needs a pattern that gives a different string for
    // each n. With "Layer 1" and "Layer 3" taken, n = 1 is refused and "Layer 2" is returned, so
    // gaps are filled.
    for (int n = 1;; ++n)
    {
        const QString candidate = pattern(n);
        if (!taken.contains(candidate, Qt::CaseSensitive))
            return candidate;
    }
}
} // namespace

// Collects the names of the documents now shown in widgets, passing over a widget without a
// document. Names of closed documents become free again: with only "Untitled-2" open the next name
// is "Untitled-1".
QString MainWindow::MakeNewDocumentName() const
{
    if (d->m_documentWidgets.isEmpty())
        return QObject::tr("Untitled-1");
    QStringList taken;
    for (QObject* object : d->m_documentWidgets)
        if (KLDocumentInterface* document = MainWindowPrivate::DocumentOf(static_cast<VNDocumentWidget*>(object)))
            taken << document->GetDocumentName();
    // The number is appended outside the translated text, so a translation of "Untitled-" needs no
    // placeholder; the batch and layer names do need their %1.
    return CommandsFirstFreeName(taken, [](int n) { return QObject::tr("Untitled-") + QString::number(n); });
}

// Batch names are compared only with other batches, so a document of the same name does not push
// the number up.
QString MainWindow::MakeNewBatchName() const
{
    if (d->m_batches.isEmpty())
        return tr("UntitledBatch-1");
    QStringList taken;
    for (const KLBatchRecord& record : d->m_batches)
        taken << record.batch->GetDocumentName();
    return CommandsFirstFreeName(taken, [this](int n) { return tr("UntitledBatch-%1").arg(n); });
}

// A document is asked for first, then a batch, both from the current sub-window. With "Untitled-2"
// current the title is "Varnex: Untitled-2"; with neither it is the bare program name.
QString MainWindow::MakeWindowTitle() const
{
    if (KLDocumentInterface* document = GetCurrentDocument())
        return tr("Varnex: %1").arg(document->GetDocumentName());
    if (KLBatchDocument* batch = GetCurrentBatchDocument())
        return tr("Varnex: %1").arg(batch->GetDocumentName());
    return tr("Varnex");
}

void MainWindow::UpdateWindowTitle()
{
    setWindowTitle(MakeWindowTitle());
}

// An empty result covers three cases the caller cannot tell apart: no file manager, no readable
// format in the filter, and a cancelled dialog.
QString MainWindow::AskImageFileToLoad()
{
    VNImageFileManager* manager = VNImageFileManager::GetInstance();
    const QString filter = manager ? manager->GetFilterForRead() : QString();
    if (filter.isEmpty())
        return QString();
    const QString path = VNFileDialog::GetOpenFileName(tr("Open an image"), VNApplication::GetPathOpen(), filter);
    // Only a real choice moves the remembered folder; cancelling leaves the next dialog starting
    // where this one did.
    if (!path.isEmpty())
        VNApplication::SetPathOpen(QFileInfo(path).absolutePath());
    return path;
}

// Layer names are unique within one document only. A null document leaves the list empty, because
// the loop condition tests the pointer before each use, and so gives "Layer 1".
QString MainWindow::NewLayerName(KLDocumentInterface* document) const
{
    QStringList taken;
    for (uint i = 0; document && i < document->GetLayersCount(); ++i)
        taken << document->GetLayerName(i);
    return CommandsFirstFreeName(taken, [this](int n) { return tr("Layer %1").arg(n); });
}

// Each relay takes down the connection that would carry its own change back.
void MainWindow::BackgroundChanged()
{
    // In mask mode the control holds the mask's colours, and an ordinary colour written now would
    // replace them. The return comes before the disconnect, so the connection is either cut and
    // restored or not touched at all.
    if (!d->m_pColorControl || d->m_pColorControl->GetMode() != 0)
        return;
    disconnect(d->m_pColorControl, qOverload<>(&KLColorControl::BackgroundChanged), this,
               &MainWindow::BackgroundChangedFromBFWidget);
    // Setting the control's colour can make it emit its own change signal, which would send the
    // same colour back to the application. The connection has to be restored right after, or later
    // picks in the control would be lost.
    d->m_pColorControl->SetBackground(VNApplication::GetBackground());
    connect(d->m_pColorControl, qOverload<>(&KLColorControl::BackgroundChanged), this,
            &MainWindow::BackgroundChangedFromBFWidget);
}

void MainWindow::ForegroundChanged()
{
    if (!d->m_pColorControl || d->m_pColorControl->GetMode() != 0)
        return;
    disconnect(d->m_pColorControl, qOverload<>(&KLColorControl::ForegroundChanged), this,
               &MainWindow::ForegroundChangedFromBFWidget);
    d->m_pColorControl->SetForeground(VNApplication::GetForeground());
    connect(d->m_pColorControl, qOverload<>(&KLColorControl::ForegroundChanged), this,
            &MainWindow::ForegroundChangedFromBFWidget);
}

// The counterpart of BackgroundChanged for mode 1. The control has one background for both modes,
// so the two relays write to the same place and the mode test decides which of them may.
void MainWindow::MaskModeBackgroundChanged()
{
    if (!d->m_pColorControl || d->m_pColorControl->GetMode() != 1)
        return;
    disconnect(d->m_pColorControl, qOverload<>(&KLColorControl::BackgroundChanged), this,
               &MainWindow::BackgroundChangedFromBFWidget);
    d->m_pColorControl->SetBackground(VNApplication::GetMaskBackground());
    connect(d->m_pColorControl, qOverload<>(&KLColorControl::BackgroundChanged), this,
            &MainWindow::BackgroundChangedFromBFWidget);
}

// Runs as MaskModeBackgroundChanged does, on the foreground: it acts in mode 1 only and leaves the
// control alone while ordinary colours are shown.
void MainWindow::MaskModeForegroundChanged()
{
    if (!d->m_pColorControl || d->m_pColorControl->GetMode() != 1)
        return;
    disconnect(d->m_pColorControl, qOverload<>(&KLColorControl::ForegroundChanged), this,
               &MainWindow::ForegroundChangedFromBFWidget);
    d->m_pColorControl->SetForeground(VNApplication::GetMaskForeground());
    connect(d->m_pColorControl, qOverload<>(&KLColorControl::ForegroundChanged), this,
            &MainWindow::ForegroundChangedFromBFWidget);
}

// Carries a colour picked in the control to the application. The mode read at that moment decides
// the target, and only the signal matching that target is disconnected, so the other relay stays
// live.
void MainWindow::BackgroundChangedFromBFWidget()
{
    VNApplication* application = VNApplication::GetInstance();
    if (!d->m_pColorControl || !application)
        return;
    // Mode 0 means the ordinary background; any other value goes to the mask's background.
    if (d->m_pColorControl->GetMode() == 0)
    {
        disconnect(application, &VNApplication::BackgroundChanged, this, &MainWindow::BackgroundChanged);
        VNApplication::SetBackground(d->m_pColorControl->GetBackground());
        connect(application, &VNApplication::BackgroundChanged, this, &MainWindow::BackgroundChanged);
    }
    else
    {
        disconnect(application, &VNApplication::MaskBackgroundChanged, this, &MainWindow::MaskModeBackgroundChanged);
        VNApplication::SetMaskBackground(d->m_pColorControl->GetBackground());
        connect(application, &VNApplication::MaskBackgroundChanged, this, &MainWindow::MaskModeBackgroundChanged);
    }
}

// The foreground's way from the control to the application, with the same choice by mode and the
// same cut and restored connection as for the background.
void MainWindow::ForegroundChangedFromBFWidget()
{
    VNApplication* application = VNApplication::GetInstance();
    if (!d->m_pColorControl || !application)
        return;
    if (d->m_pColorControl->GetMode() == 0)
    {
        disconnect(application, &VNApplication::ForegroundChanged, this, &MainWindow::ForegroundChanged);
        VNApplication::SetForeground(d->m_pColorControl->GetForeground());
        connect(application, &VNApplication::ForegroundChanged, this, &MainWindow::ForegroundChanged);
    }
    else
    {
        disconnect(application, &VNApplication::MaskForegroundChanged, this, &MainWindow::MaskModeForegroundChanged);
        VNApplication::SetMaskForeground(d->m_pColorControl->GetForeground());
        connect(application, &VNApplication::MaskForegroundChanged, this, &MainWindow::MaskModeForegroundChanged);
    }
}

// Meant to run once, after the colour control has been created. The connections are not unique
// ones, so a second call would add duplicates and run the slots twice for one change.
void MainWindow::ConnectColorRelays()
{
    if (VNApplication* application = VNApplication::GetInstance())
    {
        connect(application, &VNApplication::BackgroundChanged, this, &MainWindow::BackgroundChanged);
        connect(application, &VNApplication::ForegroundChanged, this, &MainWindow::ForegroundChanged);
        connect(application, &VNApplication::MaskBackgroundChanged, this, &MainWindow::MaskModeBackgroundChanged);
        connect(application, &VNApplication::MaskForegroundChanged, this, &MainWindow::MaskModeForegroundChanged);
    }
    connect(d->m_pColorControl, qOverload<>(&KLColorControl::BackgroundChanged), this,
            &MainWindow::BackgroundChangedFromBFWidget);
    connect(d->m_pColorControl, qOverload<>(&KLColorControl::ForegroundChanged), this,
            &MainWindow::ForegroundChangedFromBFWidget);
}

// True, for the layer itself, selects mode 0; false selects mode 1 and with it the mask's colours.
void MainWindow::LayerFocusChanged(bool layer)
{
    if (d->m_pColorControl)
        d->m_pColorControl->SetMode(layer ? 0 : 1);
}

// Writes to the application, not to the control, so the relays bring the new colours to the
// control if it is in mode 0. The mask's colours keep their values.
void MainWindow::OnResetGlobalColors()
{
    VNApplication::SetBackground(Qt::white);
    VNApplication::SetForeground(Qt::black);
}

void MainWindow::SetColorModeFromSelection(VNDocumentWidget* widget)
{
    VNDocumentView* view = widget ? widget->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection || !d->m_pColorControl)
        return;
    const QModelIndexList rows = selection->selectedIndexes();
    // Mask mode needs exactly one selected index whose mask is selected. With none or with two the
    // size test fails first, which also keeps first() from being called on an empty list, and the
    // mode becomes 0.
    const bool mask = rows.size() == 1 && view->GetModel() && view->GetModel()->GetMaskSelected(unsigned(rows.first().row()));
    d->m_pColorControl->SetMode(mask ? 1 : 0);
}

void MainWindow::currentSelectionLayerChanged(const QItemSelection& selected, const QItemSelection&)
{
    VNDocumentWidget* widget = MainWindowPrivate::DocumentWidgetOf(d->m_pCurrentSubWindow);
    if (!widget || !d->m_pColorControl)
        return;
    // The signal's first argument holds only the newly selected indexes, so a change that merely
    // deselects gives no rows and therefore mode 0.
    const QModelIndexList rows = selected.indexes();
    KLDocumentModel* model = widget->GetView()->GetModel();
    const bool mask = rows.size() == 1 && model && model->GetMaskSelected(unsigned(rows.first().row()));
    d->m_pColorControl->SetMode(mask ? 1 : 0);
}

void MainWindow::onDuplicateDocument()
{
    // Pending data is flushed and the undo history committed before the factory copies the
    // document, so the copy is taken from a settled source.
    VNApplication::FlushData();
    VNDocumentWidget* widget = MainWindowPrivate::DocumentWidgetOf(d->m_pCurrentSubWindow);
    KLDocumentInterface* source = MainWindowPrivate::DocumentOf(widget);
    if (!source)
        return;
    if (KeloUndoStack* history = widget->GetView()->GetHistory())
        history->commit();
    KLDocumentFactory* factory = KLDocumentFactory::Instance();
    KLDocumentInterface* copy = factory ? factory->Copy(source) : nullptr;
    if (!copy)
        return;
    // The name has to be set before AddDocument, which reads it for the new entry in the document
    // list.
    copy->SetDocumentName(KLMdiArea::MakeDefaultCopyName(source));
    copy->SetDocumentState(1);
    QString path;
    QByteArray readerSettings;
    GetDocumentPath(source, path, readerSettings);
    // The copy inherits the reader settings but gets an empty path. It therefore stays out of the
    // recent files, and CanRevertCurrentDocument refuses it, since there is no file to go back to.
    if (!AddDocument(copy, QString(), readerSettings))
    {
        KL_LOG_ERROR(CommandsLogPath, QStringLiteral("Open a document error"));
        // AddDocument refuses before it has stored or connected anything, so the copy still
        // belongs to this method and goes back to the factory that made it.
        factory->Release(copy);
    }
}

void MainWindow::onRevertStateChanged(bool enabled)
{
    d->m_pRevert->setEnabled(enabled);
}

void MainWindow::showHelp()
{
    VNApplication* application = VNApplication::GetInstance();
    const QString language = application ? application->GetLanguage() : QString();
    // The language names the folder: "en" gives help/en.lproj/help.pdf under the resource path. If
    // that file does not exist the command ends silently.
    const QString path = QDir::toNativeSeparators(VNApplication::GetResourcePath() + QDir::separator()
                                                  + QStringLiteral("help/%1.lproj/help.pdf").arg(language));
    if (QFile::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MainWindow::StartStartupTimer()
{
    // The value -1 stands for no running timer. Killing an earlier one first means a second call
    // restarts the wait and never leaves two timers behind.
    if (d->m_startupTimer != -1)
        killTimer(d->m_startupTimer);
    d->m_startupTimer = startTimer(1000, Qt::CoarseTimer);
}

void MainWindow::timerEvent(QTimerEvent* event)
{
    // Timer ids from Qt are positive, so once the stored id is -1 no event matches it and
    // everything goes to the base class.
    if (event->timerId() != d->m_startupTimer)
    {
        QMainWindow::timerEvent(event);
        return;
    }
    // A question already up (the colour profile of a file named on the
    // command line) is answered first: the start-up dialog waits for the next
    // tick rather than stack over it. So it does while any inner event loop
    // runs: a message box just answered is hidden, yet its loop goes on until
    // its caller resumes (the box of an unexpected error closes every window
    // then), and a notice opened there would hold that caller.
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1)
        return;
    // The timer stops before the dialog: under the modal dialog it would
    // fire again and stack dialogs.
    killTimer(d->m_startupTimer);
    // Forgetting the id keeps a later StartStartupTimer from killing a timer that has since been
    // given the same number.
    d->m_startupTimer = -1;
    // Shown where the distribution asks for it and the user left its "Show
    // on start" box ticked.
    if (GetDistributorValue(4).toInt() != 0 && KLInfoDlg::IsShowOnStartup())
        OnShowInfo();
    // The window may have been closed while the notice was up.
    if (!d->m_quitAccepted)
        RemindAboutUpdate();
}
