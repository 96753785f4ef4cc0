// The output structure of a run: the input files in breadth-first order, each
// with the folder its output goes into; the output folders made first.

#include "KLServerBatchSession.h"

#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputNaming.h"
#include "KLBatchOutputSettings.h"
#include "KLLog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPair>

namespace
{
const char* const structureLogPath = "src\\KLServerBatchSessionStructure";
}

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

    QList<QPair<QModelIndex, QString>> queue;
    queue.append(qMakePair(QModelIndex(), QString()));
    while (!queue.isEmpty())
    {
        const QPair<QModelIndex, QString> entry = queue.takeFirst();
        const int rows = model->rowCount(entry.first);
        for (int i = 0; i < rows; ++i)
        {
            const QModelIndex child = model->index(i, 0, entry.first);
            const int kind = child.data(KLBatchInputModel::TypeRole).toInt();
            const QString path = child.data(KLBatchInputModel::PathRole).toString();
            if (kind == 1)
            {
                InputData input;
                input.inputPath = path;
                input.outputFolder = outputFolder;
                if (keepStructure && !entry.second.isEmpty())
                    input.outputFolder += QDir::separator() + entry.second;
                result.append(input);
            }
            else if (kind == 0)
            {
                QString relative;
                if (keepStructure)
                {
                    if (!entry.second.isEmpty())
                        relative = entry.second + QDir::separator();
                    relative += QFileInfo(path).fileName();
                    // A folder name such as ".." would lead out of the output
                    // folder: it is not made, and its files fail when written.
                    if (KLBatchOutputNaming::IsInsideFolder(outputFolder, outputFolder + QLatin1Char('/') + relative,
                                                            false))
                        output.mkpath(relative);
                    else
                        KL_LOG_ERROR(structureLogPath,
                                     QStringLiteral("Output folder outside the output folder: %1").arg(relative));
                }
                queue.append(qMakePair(child, relative));
            }
        }
    }
    return result;
}
