// Files and pictures dropped on the window, and pictures loaded from a file
// into a layer or a mask of the current document: new documents, new layers
// and replaced rasters, each change one step on the view's undo stack.
#include "mainwindow.h"

#include "KLChangeLayerRasterCommand.h"
#include "KLChangeMaskRasterCommand.h"
#include "KLChangeRasterData.h"
#include "KLConvertImage.h"
#include "KLDocumentFactory.h"
#include "KLDocumentLockers.h"
#include "KLLoadImageForLayerDialog.h"
#include "KLLoadImageForMaskDialog.h"
#include "KLLog.h"
#include "KLMdiAreaWidget.h"
#include "KLDocumentInterface.h"
#include "KLMdiSubWindow.h"
#include "KeloUndoStack.h"
#include "MainWindowPrivate.h"
#include "NewLayerCommand.h"
#include "NewLayerData.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNFileDialog.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"

#include <QtCore/QFileInfo>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

#include <exception>

namespace
{
// Guards each entry point, then takes the current document with its view and stack as one target
// and carries that target through every dialog that follows. Files go from a reader for their
// suffix through a modal read to a picture, while pictures that arrive in memory are converted
// directly. A layer or raster change is built as a record, handed to a command and pushed under a
// guard that frees whatever was not pushed. Since dialogs let other events run, the target has to
// be checked again after each of them and before the document or stack is used.
constexpr const char* DropsLogPath = "src\\mainwindow";

using DropsImage = KLImage<KLRGBA32i, 128, 128>;

// The current document with its view, stack and layer selection, taken once:
// a dialog may let any of them go, and names handed over meanwhile may make
// another window current.
struct DropsTarget
{
    // A QPointer turns null when its object is destroyed, so a copy of this struct held across a
    // dialog can be tested afterwards, which a plain pointer would not allow.
    QPointer<KLDocumentInterface> document;
    QPointer<VNDocumentView> view;
    QPointer<KeloUndoStack> stack;
    QPointer<QItemSelectionModel> selection;

    // The selection is left out on purpose of the test: a target without one still counts as
    // alive, and the new layer command is then given a null selection.
    bool Alive() const { return document && view && stack; }
};

DropsTarget DropsCurrentTarget(KLMdiSubWindow* subWindow)
{
    DropsTarget target;
    VNDocumentWidget* widget = MainWindowPrivate::DocumentWidgetOf(subWindow);
    KLDocumentInterface* document = MainWindowPrivate::DocumentOf(widget);
    // Leaves before widget is dereferenced; the empty target it returns answers false to Alive,
    // which is the one check callers need.
    if (!document)
        return target;
    target.document = document;
    target.view = widget->GetView();
    target.stack = widget->GetView()->GetHistory();
    target.selection = widget->GetView()->GetLayerSelection();
    return target;
}

// The box of a read error code; true for success. Codes outside the table
// fail without a box.
bool DropsReadSucceeded(QWidget* parent, int code, const QString& path)
{
    if (code == 0)
        return true;
    const QString title = MainWindow::tr("Warning");
    // Codes are compared as whole values, not as bits. A code of 6 would match neither 2 nor 4, so
    // it would fail through the default branch without a box.
    switch (code)
    {
    case 2:
        KLMessageBox::Warning(parent, title, MainWindow::tr("File \"%1\" cannot be opened. File is not found.").arg(path),
                              KLMessageBox::Close, KLMessageBox::Close);
        break;
    case 4:
        KLMessageBox::Warning(parent, title,
                              MainWindow::tr("File \"%1\" cannot be opened. File is not accessible.").arg(path),
                              KLMessageBox::Close, KLMessageBox::Close);
        break;
    case 8:
        KLMessageBox::Warning(parent, title, MainWindow::tr("Cannot open the image. Maximum dimentions exceeded."),
                              KLMessageBox::Close, KLMessageBox::Close);
        break;
    case 16:
        KLMessageBox::Warning(parent, title, MainWindow::tr("File \"%1\" cannot be opened. Image is broken.").arg(path),
                              KLMessageBox::Close, KLMessageBox::Close);
        break;
    case 32:
        KLMessageBox::Warning(parent, title,
                              MainWindow::tr("File \"%1\" cannot be opened. Image data is not supported.").arg(path),
                              KLMessageBox::Close, KLMessageBox::Close);
        break;
    case 64:
        KLMessageBox::Critical(parent, title,
                               MainWindow::tr("File \"%1\" Not enough memory. Please close some files.").arg(path),
                               KLMessageBox::Close, KLMessageBox::Close);
        break;
    case 256:
        KLMessageBox::Warning(parent, title,
                              MainWindow::tr("File \"%1\" cannot be opened. Unexpected read error.").arg(path),
                              KLMessageBox::Close, KLMessageBox::Close);
        break;
    default:
        break;
    }
    return false;
}

void DropsUnsupported(QWidget* parent, const QString& path)
{
    KLMessageBox::Warning(parent, MainWindow::tr("Warning"),
                          MainWindow::tr("File \"%1\" cannot be opened. Unsupported file format.").arg(path),
                          KLMessageBox::Close, KLMessageBox::Close);
}

// A reader for the path's suffix, or the unsupported-format warning.
VNImageFileReader* DropsReaderFor(QWidget* parent, VNImageFileManager* manager, const QString& path)
{
    // QFileInfo::suffix gives the text after the last dot, so "scan.old.png" asks for a "png"
    // reader and a name without a dot asks with an empty suffix. A null manager ends like an
    // unknown format, so callers need not test it before coming here.
    VNImageFileReader* reader = manager ? manager->CreateReader(QFileInfo(path).suffix()) : nullptr;
    if (!reader)
        DropsUnsupported(parent, path);
    return reader;
}

// Reads the path behind the dialog of type Dialog, shows the error code's
// box and hands the reader back; true with the picture in image on success.
template <class Dialog>
bool DropsRead(QWidget* parent, VNImageFileManager* manager, VNImageFileReader* reader, const QString& path,
               DropsImage& image)
{
    // The reader is used up by this call: both ways out release it, so the caller must not touch
    // or release it afterwards, whatever the answer.
    Dialog dialog(reader, path, parent);
    if (dialog.Execute() != 1)
    {
        // Cancelling comes before the wait so that the wait need not last for a whole read, and
        // the release comes after it so that the reader is not given back while still at work.
        reader->Cancel();
        dialog.WaitForFinished();
        manager->ReleaseReader(reader);
        return false;
    }
    dialog.WaitForFinished();
    image = dialog.GetImage();
    // The error code has to be fetched before the reader is released. The picture has been copied
    // out by then even if the read failed, so image means something only when the answer is true.
    const bool read = DropsReadSucceeded(parent, reader->GetLastError(), path);
    manager->ReleaseReader(reader);
    return read;
}

// Runs build, which makes and pushes one command; a command it made but did
// not push is deleted. A std::exception is logged and answered false; any
// other is logged and thrown on.
template <class Build>
bool DropsGuardedPush(Build build)
{
    // Both pointers go to build by reference, so the handlers below can see how far it came:
    // nothing made, a record alone, or a command.
    KeloCommandData* data = nullptr;
    KeloCommand* command = nullptr;
    try
    {
        build(data, command);
        return true;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(DropsLogPath, e);
        delete command;
        // A record without a command is freed here. Once a command exists the record is left to
        // it, as deleting both would free the record twice.
        if (!command)
            delete data;
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(DropsLogPath);
        delete command;
        if (!command)
            delete data;
        throw;
    }
}
// The record of a new top layer from a picture, pushed as one step.
bool DropsPushNewLayer(const MainWindow* window, const DropsTarget& target, const DropsImage& image)
{
    return DropsGuardedPush([&](KeloCommandData*& data, KeloCommand*& command) {
        auto* record = new NewRasterLayerData;
        // Noted at once, before the setters run, so that an exception from any of them still finds
        // the record to delete.
        data = record;
        record->SetRaster(image);
        record->SetRasterPos(QPoint(0, 0));
        record->SetName(window->NewLayerName(target.document));
        record->SetLocks(0);
        record->SetOpacity(1.0);
        record->SetBlendMode(0);
        record->SetLayerID(1);
        record->SetMaskCreated(false);
        command = new NewLayerCommand(target.document->GetModel(), target.selection, true);
        command->SetCommandData(record);
        command->setText(MainWindow::tr("Create new layer"));
        KeloCommand* pushed = command;
        // Both pointers are cleared before the push, not after it. If push itself throws, the
        // handlers then delete nothing that the stack may already hold.
        command = nullptr;
        data = nullptr;
        target.stack->push(pushed);
    });
}
} // namespace

bool MainWindowPrivate::RefuseDrop(const QString& text) const
{
    // Without an area widget there is nothing to be blocked, so the drop goes on. True means the
    // user has already been told, and callers simply return.
    if (!m_pAreaWidget || !m_pAreaWidget->IsBlocked())
        return false;
    KLMessageBox::Warning(q, MainWindow::tr("Varnex"), text, KLMessageBox::Close, KLMessageBox::Close);
    return true;
}

int MainWindowPrivate::AskDropKind() const
{
    QMenu menu(q);
    QAction* document = menu.addAction(MainWindow::tr("Open as new document"));
    QAction* layer = menu.addAction(MainWindow::tr("Open as new layer"));
    menu.addAction(MainWindow::tr("Don't open"));
    // exec returns null when the menu is dismissed, and null equals neither action, so a click
    // elsewhere gives 0 just like "Don't open". The menu runs its own event loop, so callers check
    // their conditions again afterwards.
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == document)
        return 1;
    return chosen == layer ? 2 : 0;
}

void MainWindow::OnDropFiles(QStringList fileNames)
{
    // The dialog test comes first and short-circuits, so a drop made while a file dialog is open
    // is ignored without a warning box.
    if (VNFileDialog::IsExecuting() || d->RefuseDrop(tr("Files could not be dropped.\nOperation is not allowed.")))
        return;
    OpenFiles(fileNames);
}

void MainWindow::OnDropFiles(QStringList fileNames, int mouseButtons)
{
    if (VNFileDialog::IsExecuting() || d->RefuseDrop(tr("Files could not be dropped. Operation is not allowed.")))
        return;
    // Only a drop with the right button asks. Left button alone is 1, and 1 & Qt::RightButton (2)
    // is 0, which gives kind 1 without a menu; kind 0 falls through both branches and opens
    // nothing.
    const int kind = (mouseButtons & Qt::RightButton) ? d->AskDropKind() : 1;
    if (kind == 1)
        OnDropFiles(fileNames);
    else if (kind == 2)
        OnDropLayerFiles(fileNames);
}

void MainWindow::OnDropImage(QImage image)
{
    if (VNFileDialog::IsExecuting() || d->RefuseDrop(tr("Files could not be dropped. Operation is not allowed.")))
        return;
    KLDocumentFactory* factory = KLDocumentFactory::Instance();
    // A picture the drop could not convert makes nothing.
    if (image.isNull() || !factory)
        return;
    KLDocumentInterface* document = nullptr;
    try
    {
        // Converted before the document is created, so a picture that fails to convert leaves no
        // document to release.
        DropsImage raster = ConvertImage<QImage, DropsImage>(image);
        raster.SetProfile(GetWorkingProfile());
        document = factory->Create(KLDocumentInterface::FormatRGBA32i);
        if (!document)
            return;
        document->SetDocumentName(MakeNewDocumentName());
        document->SetSize(image.size());
        document->AddLayer(QStringLiteral("Background layer"), raster);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(DropsLogPath, e);
        // Null here means the exception came before or during Create; otherwise the unfinished
        // document goes back to the factory that made it.
        if (document)
            factory->Release(document);
        return;
    }
    // The document is still this method's to release until AddDocument accepts it.
    if (!AddDocument(document, QString(), QByteArray()))
    {
        factory->Release(document);
        return;
    }
    // Set last, after the size and layer are in place. OnDocumentRevert sets the same state to 0
    // once it has read a document from its file.
    document->SetDocumentState(1);
}

void MainWindow::OnDropImage(QImage image, int mouseButtons)
{
    if (VNFileDialog::IsExecuting() || d->RefuseDrop(tr("Files could not be dropped. Operation is not allowed.")))
        return;
    const int kind = (mouseButtons & Qt::RightButton) ? d->AskDropKind() : 1;
    if (kind == 1)
        OnDropImage(image);
    else if (kind == 2)
        OnDropLayerImage(image);
}

void MainWindow::OnDropLayerFiles(QStringList fileNames)
{
    if (VNFileDialog::IsExecuting() || d->RefuseDrop(tr("Files could not be dropped. Operation is not allowed.")))
        return;
    const DropsTarget target = DropsCurrentTarget(d->m_pCurrentSubWindow);
    VNImageFileManager* manager = VNImageFileManager::GetInstance();
    if (!target.Alive() || !manager)
        return;
    // Each file is a step of its own and a failing one is skipped. Three files with an unreadable
    // second one give two new layers and two undo steps.
    for (const QString& path : fileNames)
    {
        VNImageFileReader* reader = DropsReaderFor(this, manager, path);
        if (!reader)
            continue;
        if (!target.Alive())
        {
            // DropsRead has not taken the reader over yet, so it is released here; after DropsRead
            // a plain return is enough.
            manager->ReleaseReader(reader);
            return;
        }
        reader->SetColorProfile(target.document->GetICCProfile());
        DropsImage image;
        if (!DropsRead<KLLoadImageForLayerDialog>(this, manager, reader, path, image))
            continue;
        if (!target.Alive())
            return;
        DropsPushNewLayer(this, target, image);
    }
}

void MainWindow::OnDropLayerImage(QImage image)
{
    if (VNFileDialog::IsExecuting())
        return;
    const DropsTarget target = DropsCurrentTarget(d->m_pCurrentSubWindow);
    if (!target.Alive() || image.isNull())
        return;
    DropsImage raster;
    // The try covers the conversion alone, since DropsPushNewLayer deals with its own exceptions.
    try
    {
        raster = ConvertImage<QImage, DropsImage>(image);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(DropsLogPath, e);
        return;
    }
    DropsPushNewLayer(this, target, raster);
}

void MainWindowPrivate::LoadImageInto(uint layer, bool mask)
{
    // Taken before the file dialog, so the picture goes to the document the command was given for,
    // even if another window is current when the dialog closes.
    const DropsTarget target = DropsCurrentTarget(m_pCurrentSubWindow);
    if (!target.Alive())
        return;
    const QString path = q->AskImageFileToLoad();
    if (path.isEmpty() || !target.Alive())
        return;
    VNImageFileManager* manager = VNImageFileManager::GetInstance();
    VNImageFileReader* reader = DropsReaderFor(q, manager, path);
    if (!reader)
        return;
    reader->SetColorProfile(target.document->GetICCProfile());
    DropsImage image;
    const bool read = mask ? DropsRead<KLLoadImageForMaskDialog>(q, manager, reader, path, image)
                           : DropsRead<KLLoadImageForLayerDialog>(q, manager, reader, path, image);
    if (!read || !target.Alive())
        return;
    VNApplication::FlushData();
    // The flush is one more call after which the document, view or stack may be gone, so the
    // target is tested again before the lock is taken.
    if (!target.Alive())
        return;
    DropsGuardedPush([&](KeloCommandData*& data, KeloCommand*& command) {
        auto* record = new KLChangeRasterData;
        data = record;
        record->SetLayerID(layer);
        {
            // The lock covers both the offset and the raster, so the undo half of the record is
            // one consistent state. The old picture is a pointer into the document and must be
            // used before Unlock.
            KLDocumentLayerLockerForRead locker(target.document, layer);
            const DropsImage* old = mask ? target.document->GetMaskImage(layer) : target.document->GetLayerImage(layer);
            const QRect offset = mask ? target.document->GetMaskOffset(layer) : target.document->GetLayerOffset(layer);
            // A layer or mask without a raster is recorded as an empty image, so undo has a
            // picture to put back in that case too.
            record->SetUndoImage(offset.topLeft(), old ? *old : DropsImage());
            locker.Unlock();
        }
        // The new picture starts at the origin wherever the old one lay. With an old offset of
        // (40, 25), the record holds (40, 25) for undo and (0, 0) for redo.
        record->SetRedoImage(QPoint(0, 0), image);
        if (mask)
            command = new KLChangeMaskRasterCommand(target.document, true);
        else
            command = new KLChangeLayerRasterCommand(target.document, true);
        command->SetCommandData(record);
        command->setText(mask ? MainWindow::tr("Load image to mask") : MainWindow::tr("Load image to layer"));
        KeloCommand* pushed = command;
        command = nullptr;
        data = nullptr;
        target.stack->push(pushed);
    });
}

void MainWindow::OnLoadImageToLayer(uint layer)
{
    d->LoadImageInto(layer, false);
}

void MainWindow::OnLoadImageToMask(uint layer)
{
    d->LoadImageInto(layer, true);
}
