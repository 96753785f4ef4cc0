// The batch input of the document input/output tool: the add-file and
// add-folder actions of a batch's input list, and the handlers of drops on
// that list and of updates of one entry. All of them end in the add-to-batch
// dialog, which scans the paths into the batch's input model.
#include "VNDocumentIO.h"

#include "KLAddToBatchDialog.h"
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchManager.h"
#include "KLDocumentManager.h"
#include "KLLog.h"
#include "KLMdiSubWindow.h"
#include "VNApplication.h"
#include "VNFileDialog.h"
#include "VNIconHelper.h"
#include "VNImageFileManager.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QRegExp>
#include <QtCore/QUrl>
#include <QtWidgets/QAction>

class VNDocumentIO::DragAndDropHandler : public KLBatchManager::KLInputDnDHandler
{
public:
    explicit DragAndDropHandler(VNDocumentIO* tool)
        : KLInputDnDHandler(tool)
        , m_tool(tool)
    {
    }

protected:
    // The first local URL decides: a folder, or a file of a readable format.
    bool IsAcceptImpl(const QMimeData& data) const override;
    // Scans every local path, files and folders alike.
    void DropDataImpl(KLBatchInputModel* model, const QMimeData& data) override;

private:
    VNDocumentIO* m_tool;
};

class VNDocumentIO::UpdateHandler : public KLBatchManager::KLInputUpdateHandler
{
public:
    explicit UpdateHandler(VNDocumentIO* tool)
        : KLInputUpdateHandler(tool)
        , m_tool(tool)
    {
    }

protected:
    void UpdateImpl(KLBatchInputModel* model, const QModelIndex& id, bool ignoreModificationTime) override;

private:
    VNDocumentIO* m_tool;
};

namespace
{
const int kDocumentIOAddFileOrder = 10;
const int kDocumentIOAddFolderOrder = 20;

// Removes the native format from a read filter: its own entry with the ";;"
// after it, a "*.varnx" pattern inside another entry, or its entry at the end.
const char kDocumentIONativeFilter[] =
    R"([^;]*Varnex[^;]*\(\s*\*\.varnx\s*\);{2}|\s?\*\.varnx|[^;]*Varnex.*\(\s*\*\.varnx\s*\))";

// Runs the add-to-batch dialog for the model over the tool's followed
// sub-window; run calls one of its scans, which return once it has closed.
template <class Run>
void DocumentIOBatchDialog(VNDocumentIO* tool, KLBatchInputModel* model, const QString& title, Run run)
{
    KLAddToBatchDialog dialog(model, tool->GetSubWindow());
    dialog.setWindowTitle(title);
    run(dialog);
}

QAction* DocumentIOBatchAction(VNDocumentIO* tool, const QString& text, const QString& toolTip, const QString& icon)
{
    auto* action = new QAction(VNIconHelper::DisabledIcon(icon), text, tool);
    action->setToolTip(toolTip);
    return action;
}
} // namespace

void VNDocumentIO::InitializeBatchInput()
{
    m_addFileAction = DocumentIOBatchAction(this, tr("Add file"), tr("Add a file to the input list"),
                                            QStringLiteral("theme:batchfileadd.png"));
    m_addFolderAction = DocumentIOBatchAction(this, tr("Add folder"), tr("Add a folder to the input list"),
                                              QStringLiteral("theme:batchfolderadd.png"));
    if (KLBatchManager* batches = KLBatchManager::Instance())
    {
        batches->RegisterInputAction(m_addFileAction, kDocumentIOAddFileOrder);
        batches->RegisterInputAction(m_addFolderAction, kDocumentIOAddFolderOrder);
        batches->RegisterDragAndDropHandler(new DragAndDropHandler(this));
        batches->RegisterInputUpdateHandler(new UpdateHandler(this));
    }
    connect(m_addFileAction, &QAction::triggered, this, &VNDocumentIO::OnAddBatchFile);
    connect(m_addFolderAction, &QAction::triggered, this, &VNDocumentIO::OnAddBatchFolder);
}

KLBatchInputModel* VNDocumentIO::GetBatchInputModel()
{
    KLDocumentManager* documents = KLDocumentManager::Instance();
    if (!documents)
    {
        KL_LOG_ERROR("src\\VNDocumentIO", "Document manager does not exist.");
        return nullptr;
    }
    KLBatchDocument* batch = documents->GetCurrentBatchDocument();
    return batch ? batch->GetInputModel() : nullptr;
}

QStringList VNDocumentIO::SelectBatchFiles()
{
    QString filter = VNImageFileManager::GetFilterForRead();
    if (filter.isEmpty())
        return QStringList();
    const QString folder = VNApplication::GetBatchPathInput();
    filter.remove(QRegExp(QLatin1String(kDocumentIONativeFilter)));
    const QStringList names = VNFileDialog::GetOpenFileNames(tr("Open image"), folder, filter);
    if (!names.isEmpty())
        VNApplication::SetBatchPathInput(QFileInfo(names.first()).absolutePath());
    return names;
}

QStringList VNDocumentIO::SelectBatchFolder()
{
    const QString chosen = VNFileDialog::GetExistingDirectory(tr("Open folder"), VNApplication::GetBatchPathInput());
    if (chosen.isEmpty())
        return QStringList();
    // The next chooser starts beside the chosen folder.
    VNApplication::SetBatchPathInput(QFileInfo(QDir::cleanPath(chosen)).absolutePath());
    return QStringList{chosen};
}

void VNDocumentIO::OnAddBatchFile()
{
    KLBatchInputModel* model = GetBatchInputModel();
    if (!model)
        return;
    const QStringList files = SelectBatchFiles();
    if (files.isEmpty())
        return;
    DocumentIOBatchDialog(this, model, tr("Add files"), [&files](KLAddToBatchDialog& dialog) {
        dialog.AddFiles(files);
    });
}

void VNDocumentIO::OnAddBatchFolder()
{
    KLBatchInputModel* model = GetBatchInputModel();
    if (!model)
        return;
    const QStringList folders = SelectBatchFolder();
    if (folders.isEmpty())
        return;
    DocumentIOBatchDialog(this, model, tr("Add folders"), [&folders](KLAddToBatchDialog& dialog) {
        dialog.AddFolders(folders);
    });
}

bool VNDocumentIO::DragAndDropHandler::IsAcceptImpl(const QMimeData& data) const
{
    if (!data.hasUrls())
        return false;
    for (const QUrl& url : data.urls())
    {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isDir())
            return true;
        VNImageFileManager* files = VNImageFileManager::GetInstance();
        if (!files)
            continue;
        return files->GetSupportedReadFormats().contains(info.suffix(), Qt::CaseInsensitive);
    }
    return false;
}

void VNDocumentIO::DragAndDropHandler::DropDataImpl(KLBatchInputModel* model, const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls())
    {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return;
    DocumentIOBatchDialog(m_tool, model, tr("Add to batch input"), [&paths](KLAddToBatchDialog& dialog) {
        dialog.AddFiles(paths);
    });
}

void VNDocumentIO::UpdateHandler::UpdateImpl(KLBatchInputModel* model, const QModelIndex& id,
                                             bool ignoreModificationTime)
{
    DocumentIOBatchDialog(m_tool, model, tr("Update batch entry"), [&id, ignoreModificationTime](KLAddToBatchDialog& dialog) {
        dialog.Update(id, ignoreModificationTime);
    });
}
