// The output structure of a run: the input files in breadth-first order, each
// with the folder its output goes into; the output folders made first.

#include "KLServerBatchSession.h"

#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputNaming.h"
#include "KLBatchOutputSettings.h"
#include "KLClientFaultLog.h"
#include "KLLog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPair>

#include <climits>

namespace
{
const char* const structureLogPath = "src\\KLServerBatchSessionStructure";

// True when the file system takes the path: each of its names and the whole
// of it fit the system's bounds.
bool StructureFitsFileSystem(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= PATH_MAX)
        return false;
    for (const QByteArray& name : bytes.split('/'))
    {
        if (name.size() > NAME_MAX)
            return false;
    }
    return true;
}
} // namespace

QList<InputData> KLServerBatchSession::BuildOutputStructure() const
{
    return BuildOutputStructure(m_document.data());
}

QList<InputData> KLServerBatchSession::BuildOutputStructure(const KLBatchDocument* document)
{
    QList<InputData> result;
    if (!document || !document->GetOutputSettings() || !document->GetInputModel())
        return result;
    const KLBatchOutputSettings* settings = document->GetOutputSettings();
    const KLBatchInputModel* model = document->GetInputModel();
    const QString outputFolder = settings->GetPath();
    if (outputFolder.isEmpty())
        return result;
    if (model->rowCount(QModelIndex()) == 0)
        return result;
    QDir output(outputFolder);
    if (!output.exists())
        QDir().mkpath(outputFolder);
    const bool keepStructure = settings->GetFolderStructure() == KLBatchOutputSettings::KeepInputFolders;

    // A folder waits with its parent's path and its own name, and its own
    // path is made when its turn comes: the paths of all waiting folders
    // would each repeat their parent's. The files of a folder share one
    // output folder text.
    struct Waiting
    {
        QModelIndex index;
        QString parentRelative;
        QString name;
    };
    QList<Waiting> queue;
    queue.append(Waiting());
    while (!queue.isEmpty())
    {
        const Waiting entry = queue.takeFirst();
        QString relative = entry.parentRelative;
        if (keepStructure && entry.index.isValid())
        {
            if (!relative.isEmpty())
                relative += QDir::separator();
            relative += entry.name;
            // A folder name such as ".." would lead out of the output
            // folder: it is not made, and its files fail when written.
            if (KLBatchOutputNaming::IsInsideFolder(outputFolder, outputFolder + QLatin1Char('/') + relative, false))
                output.mkpath(relative);
            else
                KL_LOG_ERROR(structureLogPath,
                             QStringLiteral("Output folder outside the output folder: %1").arg(relative));
        }
        const QString filesFolder =
            relative.isEmpty() ? outputFolder : outputFolder + QDir::separator() + relative;
        const int rows = model->rowCount(entry.index);
        for (int i = 0; i < rows; ++i)
        {
            const QModelIndex child = model->index(i, 0, entry.index);
            const int kind = child.data(KLBatchInputModel::TypeRole).toInt();
            const QString path = child.data(KLBatchInputModel::PathRole).toString();
            if (kind == 1)
                result.append(InputData{path, filesFolder, QString()});
            else if (kind == 0)
                queue.append(Waiting{child, relative, keepStructure ? QFileInfo(path).fileName() : QString()});
        }
    }
    return result;
}

QString KLServerBatchSession::OverlongPath(const KLBatchDocument* document)
{
    const KLBatchOutputSettings* settings = document->GetOutputSettings();
    const KLBatchInputModel* model = document->GetInputModel();
    if (!settings || !model)
        return QString();
    const QString outputFolder = settings->GetPath();
    if (!StructureFitsFileSystem(outputFolder))
        return tr("the output folder \"%1\"").arg(KLClientFaultLog::ClientText(outputFolder));
    const bool keepStructure = settings->GetFolderStructure() == KLBatchOutputSettings::KeepInputFolders;
    // The folders to look into, each with the length of the output folder
    // that its files go into.
    QList<QPair<QModelIndex, qint64>> queue;
    queue.append(qMakePair(QModelIndex(), qint64(QFile::encodeName(outputFolder).size())));
    while (!queue.isEmpty())
    {
        const QPair<QModelIndex, qint64> entry = queue.takeFirst();
        const int rows = model->rowCount(entry.first);
        for (int i = 0; i < rows; ++i)
        {
            const QModelIndex child = model->index(i, 0, entry.first);
            const QString path = child.data(KLBatchInputModel::PathRole).toString();
            if (!StructureFitsFileSystem(path))
                return tr("the input \"%1\"").arg(KLClientFaultLog::ClientText(path));
            if (child.data(KLBatchInputModel::TypeRole).toInt() != 0)
                continue;
            qint64 folderBytes = entry.second;
            if (keepStructure)
            {
                folderBytes += 1 + QFile::encodeName(QFileInfo(path).fileName()).size();
                if (folderBytes >= PATH_MAX)
                    return tr("the output folder of the input \"%1\"").arg(KLClientFaultLog::ClientText(path));
            }
            queue.append(qMakePair(child, folderBytes));
        }
    }
    return QString();
}
