// Saving, saving as and exporting: the save callback that every save request
// of the system runs through, the name questions and the writer's outcome.
#include "VNDocumentIO.h"

#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLLog.h"
#include "KLMainToolBarManager.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KLPopupInfo.h"
#include "KeloUndoStack.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNEditToolViews.h"
#include "VNFileDialog.h"
#include "VNImageFileManager.h"
#include "VNImageFileWriter.h"
#include "VNStringHelper.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtWidgets/QMainWindow>

namespace
{
const char* const kSaveLogSource = "src\\VNDocumentIO";
const QString kSaveSuffixKey = QStringLiteral("SaveAs/suffix");
const QString kSaveDefaultSuffix = QStringLiteral("png");
const int kSaveOutputSizeKey = 1;
const int kSaveFileLimitKey = 2;
// The general writer's property that converts a picture whose profile the
// file will not hold into sRGB.
const char* const kSaveConvertUnheldProfile = "convertUnheldProfile";

// The writer's statuses. A write the user cancelled (the format's question
// or the progress prompt), which the image file plug-in's writers report as
// 4, needs no word; every other failure is told.
enum SaveWriteStatus
{
    SaveWriteOK = 0,
    SaveWriteLocked = 1,
    SaveWriteFailed = 2,
    SaveWriteCancelled = 4
};

// The failure texts of saving or of exporting: the path is %1, the suffix %2.
struct SaveTexts
{
    QString locked;
    QString failed;
    QString noWriter;
};

SaveTexts SaveSavingTexts()
{
    return {VNDocumentIO::tr("File \"%1\" cannot be saved. File is locked."),
            VNDocumentIO::tr("File \"%1\" cannot be saved. Unexpected write error."),
            VNDocumentIO::tr("File \"%1\" cannot be saved. Unsupported file format \".%2\".")};
}

SaveTexts SaveExportTexts()
{
    return {VNDocumentIO::tr("File \"%1\" cannot be exported. File is locked."),
            VNDocumentIO::tr("File \"%1\" cannot be exported. Unexpected write error."),
            VNDocumentIO::tr("File \"%1\" cannot be exported. Unsupported file format \".%2\".")};
}

void SaveWarn(const QString& text, QWidget* parent)
{
    KLMessageBox::Warning(parent, VNDocumentIO::tr("Warning"), text, KLMessageBox::Close, KLMessageBox::Close);
}

// The confirmation pop-up of a completed write, over the main window.
void SaveShowDone(const QString& text, const QString& pixmap)
{
    KLPopupInfo::ShowTextPopup(text, QPixmap(pixmap), Qt::AlignCenter, KLMdiArea::MainWindow(), 1000, 500, 500);
}

// Tells the user why a write under the path failed; a write the user
// cancelled needs no word.
void SaveReportFailure(int status, const SaveTexts& texts, const QString& path, QWidget* parent)
{
    if (status != SaveWriteCancelled)
        SaveWarn((status == SaveWriteLocked ? texts.locked : texts.failed).arg(path), parent);
}

// The outcome of a save under the path: the pop-up or the failure's message.
void SaveAnnounce(int status, const QString& path, QWidget* parent)
{
    if (status == SaveWriteOK)
        SaveShowDone(VNDocumentIO::tr("File has been saved."), QStringLiteral("theme:filesave.png"));
    else
        SaveReportFailure(status, SaveSavingTexts(), path, parent);
}

// No format writes the name's suffix: the user is told, since nothing was
// written, and the log keeps its line.
void SaveReportNoWriter(const SaveTexts& texts, const QString& path, QWidget* parent)
{
    KL_LOG_ERROR(kSaveLogSource, "Fatal error.");
    SaveWarn(texts.noWriter.arg(path, QFileInfo(path).suffix()), parent);
}

// Lands a pending delayed command on the view's stack, so that the file holds it.
void SaveCommitHistory(VNDocumentView* view)
{
    if (KeloUndoStack* history = view ? view->GetHistory() : nullptr)
        history->commit();
}

// A writer for the file's suffix; null when no format writes it. A
// document's pixels are in its own profile, and a file without a profile is
// taken for sRGB: the writer converts the picture into sRGB where the file
// will not hold that profile (a writer without the property has every
// profile held).
VNImageFileWriter* SaveCreateWriter(const QString& path)
{
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    VNImageFileWriter* writer = files ? files->CreateWriter(QFileInfo(path).suffix()) : nullptr;
    if (writer && writer->metaObject()->indexOfProperty(kSaveConvertUnheldProfile) >= 0)
        writer->setProperty(kSaveConvertUnheldProfile, true);
    return writer;
}

void SaveReleaseWriter(VNImageFileWriter* writer)
{
    if (VNImageFileManager* files = VNImageFileManager::GetInstance())
        files->ReleaseWriter(writer);
}

// The filter of the first write group after the native one that writes the
// format: "Name (*.a *.b)"; empty when none does.
QString SaveExportFilter(const QString& format)
{
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    if (!files)
        return QString();
    const QStringList groups = files->GetSupportedWriteGroups();
    for (int i = 1; i < groups.size(); ++i)
    {
        const QStringList formats = files->GetGroupWriteFormats(groups.at(i));
        if (!formats.contains(format, Qt::CaseInsensitive))
            continue;
        QString patterns;
        for (const QString& suffix : formats)
            patterns += QStringLiteral("*.%1 ").arg(suffix);
        patterns.chop(1);
        return files->GetGroupName(groups.at(i)) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return QString();
}

// How a name typed without suffix is completed before the replace question.
enum class SaveCompletion
{
    // From the filter entry the dialog returned.
    ReturnedFilter,
    // With the format offered first: the export's format, so that the name
    // ends in the suffix of the format that is written.
    OfferedFormat
};

// Asks for a save name until the user keeps one or cancels. Each round offers
// `selected` again; an existing file is replaced only when the user agrees.
// The filter entry the user left the dialog on goes to `chosen`.
QString SaveAskName(const QString& folder, const QString& filter, const QString& proposed, const QString& selected,
                    SaveCompletion completion, QWidget* parent, QString* chosen = nullptr)
{
    for (;;)
    {
        QString returned = selected;
        QString name =
            VNFileDialog::GetSaveFileName(VNDocumentIO::tr("Save file"), folder, filter, proposed, &returned);
        if (name.isEmpty())
            return name;
        const QString completeFrom =
            completion == SaveCompletion::ReturnedFilter ? returned : QStringLiteral("(*.%1)").arg(selected);
        if (VNDocumentIO::ConfirmReplace(name, completeFrom, parent) == KLMessageBox::No)
            continue;
        if (chosen)
            *chosen = returned;
        return name;
    }
}
} // namespace

bool VNDocumentIO::SaveCallback(KLDocumentInterface* document, void* context)
{
    auto* tool = static_cast<VNDocumentIO*>(context);
    if (!tool || tool->thread() != QThread::currentThread())
    {
        KL_LOG_ERROR(kSaveLogSource, "Saving a document from non gui thread.");
        return false;
    }
    return tool->SaveDocument(document);
}

bool VNDocumentIO::SaveDocument(KLDocumentInterface* document)
{
    KLDocumentManager* documents = KLDocumentManager::Instance();
    if (!document || !documents)
        return false;
    QString path;
    QByteArray settings;
    documents->GetDocumentPath(document, path, settings);
    if (path.isEmpty())
        return SaveDocumentAs(document);
    VNImageFileWriter* writer = SaveCreateWriter(path);
    if (!writer)
        return SaveDocumentAs(document);
    VNDocumentView* view = FindDocumentView(document);
    SaveCommitHistory(view);
    writer->WriteDocument(document, path, QByteArray(), true, view);
    const int status = writer->GetLastError();
    SaveAnnounce(status, path, view);
    SaveReleaseWriter(writer);
    if (status != SaveWriteOK)
        return false;
    document->SetDocumentState(0);
    return true;
}

bool VNDocumentIO::SaveDocumentAs(KLDocumentInterface* document)
{
    KLDocumentManager* documents = KLDocumentManager::Instance();
    if (!document || !documents)
        return false;
    QString path;
    QByteArray settings;
    documents->GetDocumentPath(document, path, settings);
    // A name nothing could be written under is told and asked for again,
    // until a write succeeds or the user cancels: the dialog comes back in
    // that name's folder, offering the name as it was given and the format
    // the user chose, so that a name typed anew is written in that format.
    QString name = path.isEmpty() ? document->GetDocumentName() : path;
    QString proposed = QFileInfo(name).baseName();
    QString filter = GetSelectedSaveFilter(QFileInfo(name).suffix());
    for (;;)
    {
        name = GetSaveAsFileName(name, proposed, filter);
        if (name.isEmpty())
            return false;
        proposed = QFileInfo(name).fileName();
        VNDocumentView* view = FindDocumentView(document);
        VNImageFileWriter* writer = SaveCreateWriter(name);
        if (!writer)
        {
            SaveReportNoWriter(SaveSavingTexts(), name, view);
            continue;
        }
        SaveCommitHistory(view);
        writer->WriteDocument(document, name, true, view);
        const int status = writer->GetLastError();
        SaveAnnounce(status, name, view);
        SaveReleaseWriter(writer);
        if (status == SaveWriteOK)
            break;
        if (status == SaveWriteCancelled)
            return false;
    }
    const QFileInfo saved(name);
    VNApplication::SetUserValue(kSaveSuffixKey, saved.suffix());
    // The next file dialog starts where this file went.
    VNApplication::SetPathOpen(saved.absolutePath());
    document->SetDocumentName(saved.fileName());
    document->SetDocumentState(0);
    const bool sameFormat = QFileInfo(path).suffix().compare(saved.suffix(), Qt::CaseInsensitive) == 0;
    documents->SetDocumentPath(document, QDir::toNativeSeparators(name), sameFormat ? settings : QByteArray());
    return true;
}

VNDocumentView* VNDocumentIO::FindDocumentView(KLDocumentInterface* document) const
{
    KLDocumentArea* area = KLDocumentManager::GetDocumentArea();
    if (!area || !document)
        return nullptr;
    for (KLMdiSubWindow* subWindow : area->SubWindows())
    {
        VNDocumentView* view = EditToolViewOf(subWindow);
        if (view && EditToolDocumentOf(view) == document)
            return view;
    }
    return nullptr;
}

QString VNDocumentIO::GetSaveAsFileName(const QString& currentPath, const QString& proposed, QString& filter)
{
    // A file's own folder while it exists; else, and for a document that
    // was never saved (its name alone, a relative path), the folder of the
    // last file opened or saved. Without one the dialog starts in the user's
    // pictures or home folder: never in the current folder, which is the
    // program's own.
    const QFileInfo current(currentPath);
    const QString last = VNApplication::GetPathOpen();
    QString folder;
    if (current.isAbsolute() && current.absoluteDir().exists())
        folder = current.absolutePath();
    else if (!last.isEmpty() && QDir(last).exists())
        folder = last;
    return SaveAskName(folder, VNImageFileManager::GetFilterForWrite(), proposed, filter,
                       SaveCompletion::ReturnedFilter, GetFollowedView(), &filter);
}

QString VNDocumentIO::GetSelectedSaveFilter(const QString& suffix)
{
    const QString last = VNApplication::GetUserValue(kSaveSuffixKey, kSaveDefaultSuffix).toString();
    const QString filter = VNImageFileManager::GetFilterForWrite();
    QString wanted = suffix.isEmpty() ? last : suffix;
    if (!filter.contains(wanted, Qt::CaseInsensitive))
        wanted = last;
    const QStringList entries = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (const QString& entry : entries)
    {
        if (entry.contains(wanted, Qt::CaseInsensitive))
            return entry;
    }
    return QString();
}

KLMessageBox::StandardButton VNDocumentIO::ConfirmReplace(QString& fileName, const QString& selectedFilter,
                                                          QWidget* parent)
{
    if (!QFileInfo(fileName).suffix().isEmpty() || selectedFilter.isEmpty())
        return KLMessageBox::Yes;
    const QStringList parts = selectedFilter.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return KLMessageBox::Yes;
    const QStringList closed = parts.at(1).split(QLatin1Char(')'));
    if (closed.isEmpty())
        return KLMessageBox::Yes;
    const QStringList words = closed.first().split(QLatin1Char(' '));
    if (words.isEmpty())
        return KLMessageBox::Yes;
    if (VNFileDialog::CompleteSuffix(fileName, words.first(), tr("Save file"), parent))
        return KLMessageBox::Yes;
    fileName.clear();
    return KLMessageBox::No;
}

QString VNDocumentIO::GetExportFileName()
{
    KLMainToolBarManager* bar = KLMainToolBarManager::Instance();
    KLDocumentInterface* document = GetFollowedDocument();
    if (!bar)
        return QString();
    const QString format = bar->GetExportFileFormat().toLower();
    const QString filter = SaveExportFilter(format);
    if (filter.isEmpty())
        return QString();
    const QString proposed = document ? QFileInfo(document->GetDocumentName()).baseName() : QString();
    const QString name = SaveAskName(VNApplication::GetPathExport(), filter, proposed, format,
                                     SaveCompletion::OfferedFormat, GetFollowedView());
    if (!name.isEmpty())
        VNApplication::SetPathExport(QFileInfo(name).absolutePath());
    return name;
}

void VNDocumentIO::OnSave()
{
    if (KLDocumentInterface* document = GetFollowedDocument())
        SaveDocument(document);
}

void VNDocumentIO::OnSaveAs()
{
    if (KLDocumentInterface* document = GetFollowedDocument())
        SaveDocumentAs(document);
}

void VNDocumentIO::OnExport()
{
    KLDocumentInterface* document = GetFollowedDocument();
    KLMainToolBarManager* bar = KLMainToolBarManager::Instance();
    if (!document || !bar)
        return;
    VNDocumentView* view = GetFollowedView();
    SaveCommitHistory(view);
    const QString name = GetExportFileName();
    if (name.isEmpty())
        return;
    const QSize size = bar->GetExportSize();
    const int limit = bar->GetExportFileLimit();
    VNImageFileWriter* writer = SaveCreateWriter(name);
    if (!writer)
    {
        SaveReportNoWriter(SaveExportTexts(), name, view);
        return;
    }
    const QString suffix = QFileInfo(name).suffix();
    if (size.width() >= 1 && size.height() >= 1)
        writer->SetFormatOption(suffix, kSaveOutputSizeKey, size);
    if (limit != -1)
        writer->SetFormatOption(suffix, kSaveFileLimitKey, qint64(limit));
    writer->WriteDocument(document, name, QByteArray(), true, view);
    const int status = writer->GetLastError();
    if (status == SaveWriteOK)
        SaveShowDone(tr("File has been exported."),
                     VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:filesave.png")));
    else
        SaveReportFailure(status, SaveExportTexts(), name, view);
    SaveReleaseWriter(writer);
}
