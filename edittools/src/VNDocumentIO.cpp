/*
 * Connects the File menu entries and tool bar buttons to the tool's slots and turns a path into a
 * document held by the document manager. Initialize makes the actions first, then the buttons that
 * show them, and registers the static callbacks with the tool itself as context. OnOpen only
 * collects names and passes them to the image file manager; OpenCallback checks thread and path,
 * and OpenFile does the reading, reports failures and settles who owns the document. UpdateState
 * and OnDocumentStateChanged enable or disable the actions, and the buttons follow them.
 */
#include "VNDocumentIO.h"

#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLMainToolBarManager.h"
#include "VNApplication.h"
#include "VNCMSManager.h"
#include "VNEditToolViews.h"
#include "VNFileDialog.h"
#include "VNIconHelper.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"
#include "VNMenuManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtWidgets/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QToolButton>
#include <QtPrintSupport/QPrinter>

namespace
{
// What a reader's status tells the user; %1 is the path.
struct DocumentIOReadStatus
{
    int status;
    const char* text;
    bool critical;
};

// OpenFile compares a reader's status with these values for equality. The texts are only marked
// for translation here; DocumentIOText translates them when a message is shown.
const DocumentIOReadStatus kDocumentIOReadStatuses[] = {
    {2, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. File is not found."), false},
    {4, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. File is not accessible."), false},
    {8, QT_TRANSLATE_NOOP("VNDocumentIO", "Cannot open the image. Maximum dimentions exceeded."), false},
    {16, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. Image is broken."), false},
    {32, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. Image data is not supported."), false},
    {64, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" Not enough memory. Please close some files."), true},
    {256, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. Unexpected read error."), false},
};

// Must equal the status of the memory entry in the table above, since OpenFile tests it to stop a
// request.
const int kDocumentIOOutOfMemory = 64;
const int kDocumentIOOpenMenuPosition = 1;
const int kDocumentIOSaveMenuPosition = 5;
const int kDocumentIOSaveAsMenuPosition = 6;
const int kDocumentIOFirstSeparatorPosition = 110;
const int kDocumentIOPrintMenuPosition = 111;
const int kDocumentIOPreviewMenuPosition = 112;
const int kDocumentIOLastSeparatorPosition = 121;
const int kDocumentIOOpenButtonPosition = 200;
const int kDocumentIOSaveButtonPosition = 400;
const int kDocumentIOExportButtonPosition = 100;

// The context has to be the one named in the table's entries, or the lookup finds nothing and
// returns the source text.
QString DocumentIOText(const char* text)
{
    return QCoreApplication::translate("VNDocumentIO", text);
}

void DocumentIOWarning(const QString& title, const QString& text, bool critical = false)
{
    if (critical)
        KLMessageBox::Critical(nullptr, title, text, KLMessageBox::Close, KLMessageBox::Close);
    else
        KLMessageBox::Warning(nullptr, title, text, KLMessageBox::Close, KLMessageBox::Close);
}

// Takes null as well, so the failure branch of OpenFile can pass on whatever the reader returned.
void DocumentIOReleaseDocument(KLDocumentInterface* document)
{
    if (document && KLDocumentFactory::Instance())
        KLDocumentFactory::Instance()->Release(document);
}

// A tool bar button for the action, placed by `place` into the tool bar and
// then shown as the user value says (shown before, it would be a window).
template <class Place>
QToolButton* DocumentIOButton(QAction* action, const QString& key, Place place)
{
    auto* button = new QToolButton(nullptr);
    button->setWindowTitle(action->text());
    // The button takes text, icon and enabled state from its action, so the update methods need to
    // touch the actions only.
    button->setDefaultAction(action);
    place(button);
    // A button without a stored user value is shown.
    button->setVisible(VNApplication::GetUserValue(key, true).toBool());
    return button;
}

void DocumentIOSeparator(int position)
{
    if (QAction* separator = VNMenuManager::CreateAction(VNMenuManager::FileMenu, position))
        separator->setSeparator(true);
}
} // namespace

VNDocumentIO::VNDocumentIO()
    : VNGeneralTool(QStringLiteral("{00000000-0000-0000-0000-000000000003}"), QStringLiteral("Document I/O"), 1)
    , m_printer(new QPrinter(QPrinter::HighResolution))
{
}

VNDocumentIO::~VNDocumentIO()
{
    // The image file manager would otherwise call a deleted tool on the next
    // open or save.
    if (m_callbackFiles)
    {
        // The cast tells Register which of the two callbacks is cleared; a bare nullptr could not.
        m_callbackFiles->Register(VNImageFileManager::OpenCallback(nullptr), nullptr);
        m_callbackFiles->Register(VNImageFileManager::SaveCallback(nullptr), nullptr);
    }
    // The button pointers turn null when the tool bar has already destroyed them, and deleting
    // null does nothing.
    delete m_openButton;
    delete m_saveButton;
    delete m_exportButton;
    // Created without a parent, so the tool must delete it itself.
    delete m_exportAction;
    delete m_printer;
}

QAction* VNDocumentIO::CreateFileAction(int position, const QString& text, const QKeySequence& shortcut,
                                        const QString& icon, void (VNDocumentIO::*slot)())
{
    QAction* action = VNMenuManager::CreateAction(VNMenuManager::FileMenu, position);
    if (!action)
        return nullptr;
    action->setText(text);
    action->setToolTip(text);
    action->setShortcut(shortcut);
    // The shortcut works from any window of the application, not just the one that holds the menu.
    action->setShortcutContext(Qt::ApplicationShortcut);
    if (!icon.isEmpty())
        action->setIcon(VNIconHelper::DisabledIcon(icon));
    // With the tool as receiver, Qt drops the connection when the tool is destroyed, even if the
    // menu keeps the action.
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void VNDocumentIO::Initialize()
{
    KLMainToolBarManager* bar = KLMainToolBarManager::Instance();
    m_openAction = CreateFileAction(kDocumentIOOpenMenuPosition, tr("Open files"), QKeySequence::Open,
                                    QStringLiteral("theme:fileopen.png"), &VNDocumentIO::OnOpen);
    InitializeBatchInput();
    m_saveAction = CreateFileAction(kDocumentIOSaveMenuPosition, tr("&Save"), QKeySequence::Save,
                                    QStringLiteral("theme:filesave.png"), &VNDocumentIO::OnSave);
    m_saveAsAction = CreateFileAction(kDocumentIOSaveAsMenuPosition, tr("Save As"),
                                      QKeySequence(QStringLiteral("Ctrl+Shift+s")), QString(), &VNDocumentIO::OnSaveAs);
    m_exportAction = new QAction(tr("Export to file"), nullptr);
    m_exportAction->setToolTip(m_exportAction->text());
    m_exportAction->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:export_disk.png")));
    connect(m_exportAction, &QAction::triggered, this, &VNDocumentIO::OnExport);
    // These stay disabled until UpdateState finds an unlocked document.
    for (QAction* action : {m_saveAction, m_saveAsAction, m_exportAction})
    {
        if (action)
            action->setEnabled(false);
    }
    if (bar)
    {
        // Binds a position and returns the placing function that DocumentIOButton calls;
        // main(200), for example, yields a function that adds its button at 200.
        auto main = [bar](int position) {
            return [bar, position](QToolButton* button) { bar->AddToMainContainer(button, position); };
        };
        // DocumentIOButton dereferences its action, and CreateFileAction may have returned null.
        if (m_openAction)
            m_openButton = DocumentIOButton(m_openAction, QStringLiteral("ToolbarButton/OpenFile"),
                                            main(kDocumentIOOpenButtonPosition));
        if (m_saveAction)
            m_saveButton = DocumentIOButton(m_saveAction, QStringLiteral("ToolbarButton/SaveFile"),
                                            main(kDocumentIOSaveButtonPosition));
        m_exportButton = DocumentIOButton(m_exportAction, QStringLiteral("ToolbarButton/ExportFile"),
                                          [bar](QToolButton* button) {
                                              bar->AddToExportContainer(button, kDocumentIOExportButtonPosition);
                                          });
    }
    if (VNImageFileManager* files = VNImageFileManager::GetInstance())
    {
        files->Register(&VNDocumentIO::OpenCallback, this);
        files->Register(&VNDocumentIO::SaveCallback, this);
        // Kept so that the destructor clears the callbacks on this same manager, if it still
        // exists then.
        m_callbackFiles = files;
    }
    DocumentIOSeparator(kDocumentIOFirstSeparatorPosition);
    m_printAction = CreateFileAction(kDocumentIOPrintMenuPosition, tr("Print"), QKeySequence::Print, QString(),
                                     &VNDocumentIO::OnPrint);
    m_previewAction = CreateFileAction(kDocumentIOPreviewMenuPosition, tr("Page preview"), QKeySequence(), QString(),
                                       &VNDocumentIO::OnPrintPreview);
    for (QAction* action : {m_printAction, m_previewAction})
    {
        if (action)
            action->setEnabled(false);
    }
    DocumentIOSeparator(kDocumentIOLastSeparatorPosition);
}

KLDocumentInterface* VNDocumentIO::GetFollowedDocument() const
{
    return EditToolDocumentOf(GetFollowedView());
}

VNDocumentView* VNDocumentIO::GetFollowedView() const
{
    return EditToolViewOf(GetSubWindow());
}

void VNDocumentIO::UpdateState()
{
    KLDocumentInterface* document = GetFollowedDocument();
    // False without a document too, so the open entry below tests that case separately: no
    // document enables it, a locked one disables it.
    const bool unlocked = document && !document->GetLockState();
    if (m_openAction)
        m_openAction->setEnabled(!document || unlocked);
    for (QAction* action : {m_saveAsAction, m_exportAction, m_printAction, m_previewAction})
    {
        if (action)
            action->setEnabled(unlocked);
    }
    UpdateSaveState(document);
}

void VNDocumentIO::OnDocumentStateChanged(int)
{
    UpdateSaveState(GetFollowedDocument());
}

void VNDocumentIO::UpdateSaveState(KLDocumentInterface* document)
{
    // The document is tested first, so null ends the condition before a call through it. An
    // unlocked document in state 0 leaves save disabled, in state 1 enables it.
    if (m_saveAction)
        m_saveAction->setEnabled(document && !document->GetLockState() && document->GetDocumentState() != 0);
}

void VNDocumentIO::OnOpen()
{
    const QString filter = VNImageFileManager::GetFilterForRead();
    if (filter.isEmpty())
        return;
    const QStringList names = VNFileDialog::GetOpenFileNames(tr("Open image"), VNApplication::GetPathOpen(), filter);
    if (names.isEmpty())
        return;
    // Stored before any file is read, so the next dialog starts there even if opening fails.
    // Choosing /a/b/x.png stores /a/b.
    VNApplication::SetPathOpen(QFileInfo(names.first()).absolutePath());
    if (VNImageFileManager* files = VNImageFileManager::GetInstance())
        files->Open(names);
}

bool VNDocumentIO::OpenCallback(const QString& path, bool* proceed, void* context)
{
    // The context is the pointer that Initialize passed to Register.
    auto* tool = static_cast<VNDocumentIO*>(context);
    // Opening shows message boxes, which Qt allows in the GUI thread only.
    if (!tool || tool->thread() != QThread::currentThread())
    {
        KL_LOG_ERROR("src\\VNDocumentIO", "Opening file from non gui thread.");
        return false;
    }
    // Lets OpenFile write the flag without a null test; the value is dropped on return.
    bool local = true;
    if (!proceed)
        proceed = &local;
    // Tested before isFile, which is false for a missing path as well, so that each case gets its
    // own message.
    if (!QFile::exists(path))
    {
        DocumentIOWarning(tr("Open file"), tr("Cannot open file \"%1\". File does not exist.").arg(path));
        return false;
    }
    // A folder, a pipe, a device or a socket gives no image, and a reader
    // opening a pipe would wait for a writer with the editor's documents.
    if (!QFileInfo(path).isFile())
    {
        DocumentIOWarning(tr("Open file"), tr("Cannot open file \"%1\". File is not a regular file.").arg(path));
        return false;
    }
    return tool->OpenFile(path, proceed);
}

bool VNDocumentIO::OpenFile(const QString& path, bool* proceed)
{
    *proceed = true;
    KLDocumentManager* documents = KLDocumentManager::Instance();
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    // OpenFile is public and can be called without the callback's checks, so existence is tested
    // again, here without a message.
    if (!documents || !files || !QFile::exists(path))
        return false;
    const QString warning = tr("Warning");
    // The reader is chosen by the part after the last dot alone: "a.tar.gz" asks for "gz".
    VNImageFileReader* reader = files->CreateReader(QFileInfo(path).suffix());
    // The flag stays true, so an unsupported file does not stop the remaining ones.
    if (!reader)
    {
        DocumentIOWarning(warning, tr("File \"%1\" cannot be opened. Unsupported file format.").arg(path));
        return false;
    }
    // The profile must be set before ReadDocument runs to be available to it.
    if (VNCMSManager* profiles = VNCMSManager::GetInstance())
        reader->SetColorProfile(profiles->GetRGBProfile(profiles->GetWorkingRGBIndex()));
    KLDocumentInterface* document = reader->ReadDocument(path, true, KLMdiArea::MainWindow());
    const int status = reader->GetLastError();
    bool result = false;
    if (status == 0 && document)
    {
        const QSize size = document->GetSize();
        if (size.width() < 1 || size.height() < 1)
        {
            // Released before the message box, so its memory is not held while the message waits
            // for the user.
            DocumentIOReleaseDocument(document);
            *proceed = false;
            DocumentIOWarning(warning, tr("File \"%1\" cannot be opened.\nUnexpected error.\nThis may be caused by "
                                          "insufficient  memory.\nClose some files in this case.")
                                           .arg(path));
        }
        else
        {
            document->SetDocumentName(QFileInfo(path).fileName());
            // The reader supplies the settings here, so it must not be released earlier. Once the
            // manager accepts the document it is no longer released here; after a refusal it still
            // has to be.
            result = documents->AddDocument(document, QDir::toNativeSeparators(path), reader->GetSettings());
            if (!result)
                DocumentIOReleaseDocument(document);
        }
    }
    else
    {
        // A document may come along with a failure status, and it must not leak.
        DocumentIOReleaseDocument(document);
        for (const DocumentIOReadStatus& entry : kDocumentIOReadStatuses)
        {
            if (entry.status != status)
                continue;
            // Other failures leave the flag set: after a broken image (16) the next file is still
            // tried, after 64 it is not.
            if (status == kDocumentIOOutOfMemory)
                *proceed = false;
            QString text = DocumentIOText(entry.text);
            // The text for status 8 has no %1, and QString::arg prints a warning when there is no
            // marker to replace.
            if (text.contains(QLatin1String("%1")))
                text = text.arg(path);
            // A reader may say why, where the status does not tell it.
            const QString failure = reader->property("readFailure").toString();
            // A property that was never set reads as an empty string, so nothing is appended.
            if (!failure.isEmpty())
                text += QLatin1Char('\n') + failure;
            DocumentIOWarning(warning, text, entry.critical);
            break;
        }
    }
    // Every path after a successful CreateReader must reach this line; a new early return above
    // would have to release the reader itself.
    files->ReleaseReader(reader);
    return result;
}
