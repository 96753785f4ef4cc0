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

namespace
{
// What a reader's status tells the user; %1 is the path.
struct DocumentIOReadStatus
{
    int status;
    const char* text;
    bool critical;
};

const DocumentIOReadStatus kDocumentIOReadStatuses[] = {
    {2, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. File is not found."), false},
    {4, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. File is not accessible."), false},
    {8, QT_TRANSLATE_NOOP("VNDocumentIO", "Cannot open the image. Maximum dimentions exceeded."), false},
    {16, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. Image is broken."), false},
    {32, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. Image data is not supported."), false},
    {64, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" Not enough memory. Please close some files."), true},
    {256, QT_TRANSLATE_NOOP("VNDocumentIO", "File \"%1\" cannot be opened. Unexpected read error."), false},
};

const int kDocumentIOOutOfMemory = 64;
const int kDocumentIOOpenMenuPosition = 1;
const int kDocumentIOOpenButtonPosition = 200;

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

void DocumentIOReleaseDocument(KLDocumentInterface* document)
{
    if (document && KLDocumentFactory::Instance())
        KLDocumentFactory::Instance()->Release(document);
}
} // namespace

VNDocumentIO::VNDocumentIO()
    : VNGeneralTool(QStringLiteral("{00000000-0000-0000-0000-000000000003}"), QStringLiteral("Document I/O"), 1)
{
}

VNDocumentIO::~VNDocumentIO()
{
    delete m_openButton;
}

void VNDocumentIO::Initialize()
{
    m_openAction = VNMenuManager::CreateAction(VNMenuManager::FileMenu, kDocumentIOOpenMenuPosition);
    if (m_openAction)
    {
        m_openAction->setText(tr("Open files"));
        m_openAction->setToolTip(tr("Open files"));
        m_openAction->setShortcut(QKeySequence::Open);
        m_openAction->setShortcutContext(Qt::ApplicationShortcut);
        m_openAction->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:fileopen.png")));
        connect(m_openAction, &QAction::triggered, this, &VNDocumentIO::OnOpen);
        m_openButton = new QToolButton(nullptr);
        m_openButton->setWindowTitle(m_openAction->text());
        m_openButton->setDefaultAction(m_openAction);
        // Shown only inside the tool bar: without a parent it would be a window.
        if (KLMainToolBarManager* bar = KLMainToolBarManager::Instance())
        {
            bar->AddToMainContainer(m_openButton, kDocumentIOOpenButtonPosition);
            m_openButton->setVisible(
                VNApplication::GetUserValue(QStringLiteral("ToolbarButton/OpenFile"), true).toBool());
        }
    }
    if (VNImageFileManager* files = VNImageFileManager::GetInstance())
        files->Register(&VNDocumentIO::OpenCallback, this);
}

KLDocumentInterface* VNDocumentIO::GetFollowedDocument() const
{
    return EditToolDocumentOf(EditToolViewOf(GetSubWindow()));
}

void VNDocumentIO::UpdateState()
{
    KLDocumentInterface* document = GetFollowedDocument();
    if (m_openAction)
        m_openAction->setEnabled(!document || !document->GetLockState());
}

void VNDocumentIO::OnOpen()
{
    const QString filter = VNImageFileManager::GetFilterForRead();
    if (filter.isEmpty())
        return;
    const QStringList names = VNFileDialog::GetOpenFileNames(tr("Open image"), VNApplication::GetPathOpen(), filter);
    if (names.isEmpty())
        return;
    VNApplication::SetPathOpen(QFileInfo(names.first()).absolutePath());
    if (VNImageFileManager* files = VNImageFileManager::GetInstance())
        files->Open(names);
}

bool VNDocumentIO::OpenCallback(const QString& path, bool* proceed, void* context)
{
    auto* tool = static_cast<VNDocumentIO*>(context);
    if (!tool || tool->thread() != QThread::currentThread())
    {
        KL_LOG_ERROR("src\\VNDocumentIO", "Opening file from non gui thread.");
        return false;
    }
    bool local = true;
    if (!proceed)
        proceed = &local;
    if (!QFile::exists(path))
    {
        DocumentIOWarning(tr("Open file"), tr("Cannot open file \"%1\". File does not exist.").arg(path));
        return false;
    }
    return tool->OpenFile(path, proceed);
}

bool VNDocumentIO::OpenFile(const QString& path, bool* proceed)
{
    *proceed = true;
    KLDocumentManager* documents = KLDocumentManager::Instance();
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    if (!documents || !files || !QFile::exists(path))
        return false;
    const QString warning = tr("Warning");
    VNImageFileReader* reader = files->CreateReader(QFileInfo(path).suffix());
    if (!reader)
    {
        DocumentIOWarning(warning, tr("File \"%1\" cannot be opened. Unsupported file format.").arg(path));
        return false;
    }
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
            DocumentIOReleaseDocument(document);
            *proceed = false;
            DocumentIOWarning(warning, tr("File \"%1\" cannot be opened.\nUnexpected error.\nThis may be caused by "
                                          "insufficient  memory.\nClose some files in this case.")
                                           .arg(path));
        }
        else
        {
            document->SetDocumentName(QFileInfo(path).fileName());
            result = documents->AddDocument(document, QDir::toNativeSeparators(path), reader->GetSettings());
            if (!result)
                DocumentIOReleaseDocument(document);
        }
    }
    else
    {
        DocumentIOReleaseDocument(document);
        for (const DocumentIOReadStatus& entry : kDocumentIOReadStatuses)
        {
            if (entry.status != status)
                continue;
            if (status == kDocumentIOOutOfMemory)
                *proceed = false;
            QString text = DocumentIOText(entry.text);
            if (text.contains(QLatin1String("%1")))
                text = text.arg(path);
            DocumentIOWarning(warning, text, entry.critical);
            break;
        }
    }
    files->ReleaseReader(reader);
    return result;
}
