// Files opened from outside the window (names handed over by a second
// instance, the recent files menu) and reverting a document to its file.
#include "mainwindow.h"

#include "KLDocumentModel.h"
#include "KLDocumentInterface.h"
#include "KLMdiSubWindow.h"
#include "KeloUndoStack.h"
#include "MainWindowPrivate.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNFileDialog.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"

#include <QtCore/QFileInfo>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAction>

// Opens names handed in from outside, reopens an entry of the recent files menu, and reads a
// document again from its own file. Opening gives way to a running file dialog without a word, but
// a locked current document brings a warning; with no current document the names go straight to
// OpenFiles. Reverting asks first, then reads into the existing document and resets its history,
// state and layer selection only if the read succeeded.
void MainWindow::OnIncomingFileNames(QStringList fileNames)
{
    if (VNFileDialog::IsExecuting())
        return;
    if (KLDocumentInterface* document = GetCurrentDocument())
    {
        if (document->GetLockState())
        {
            KLMessageBox::Warning(this, tr("Varnex"), tr("Could not open files. Operation is not allowed."),
                                  KLMessageBox::Close, KLMessageBox::Close);
            return;
        }
    }
    OpenFiles(fileNames);
}

void MainWindow::OnRecentFile()
{
    QAction* entry = qobject_cast<QAction*>(sender());
    VNImageFileManager* manager = VNImageFileManager::GetInstance();
    if (!entry || !manager)
        return;
    QString path = entry->text();
    // UpdateRecentMenu appends three spaces to each path, and just those are cut off here: "a.png
    // " becomes "a.png". Changing the padding there means changing this pattern.
    path.replace(QRegularExpression(QStringLiteral("(\\s\\s\\s)$")), QString());
    manager->Open(path, nullptr);
}

void MainWindow::OnDocumentRevert()
{
    VNDocumentWidget* widget = MainWindowPrivate::DocumentWidgetOf(d->m_pCurrentSubWindow);
    QPointer<KLDocumentInterface> document(MainWindowPrivate::DocumentOf(widget));
    if (!document)
        return;
    QPointer<VNDocumentView> view(widget->GetView());
    const int answer = d->AskWarning(tr("Revert image"), tr("Document has not been saved."),
                                     {{tr("Revert anyway"), KLMessageBox::Yes}, {tr("Return back"), KLMessageBox::Cancel}},
                                     KLMessageBox::Cancel);
    // The question runs an event loop, so the document or its view may have been closed while it
    // was open.
    if (answer != KLMessageBox::Yes || !document || !view)
        return;
    QString path;
    QByteArray readerSettings;
    VNImageFileManager* manager = VNImageFileManager::GetInstance();
    if (!GetDocumentPath(document.data(), path, readerSettings) || !manager)
        return;
    VNImageFileReader* reader = manager->CreateReader(QFileInfo(path).suffix());
    if (!reader)
        return;
    reader->SetColorProfile(GetWorkingProfile());
    reader->ReadIntoDocument(path, readerSettings, document, true, this);
    const int code = reader->GetLastError();
    manager->ReleaseReader(reader);
    // The reader may ask the user; the document may be gone after that.
    if (code != 0 || !document || !view)
        return;
    // The old steps describe the contents from before the read, so undoing them would act on a
    // picture they do not fit.
    if (KeloUndoStack* history = view->GetHistory())
        history->clear();
    document->SetDocumentState(0);
    QItemSelectionModel* selection = view->GetLayerSelection();
    // A selection model can be without an item model, and index would then be called on null.
    if (selection && selection->model())
        selection->setCurrentIndex(selection->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Current);
}
