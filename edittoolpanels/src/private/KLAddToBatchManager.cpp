/*
 * Runs a scan as a chain of steps driven by one future watcher. ScanFiles queues the first step
 * and calls OnScanFinished, which takes a step from the queue and maps its paths through
 * ScanFunctor. Each result comes back to OnScanReadyAt, which places the node in its tree and
 * queues the contents of a folder. When the watcher finishes, OnScanFinished starts the next step,
 * until the queue is empty and ScanFinished is emitted.
 */
#include "KLAddToBatchManager.h"

#include "VNImageFileManager.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QFileInfo>

KLAddToBatchManager::KLAddToBatchManager(QObject* parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::resultReadyAt, this, &KLAddToBatchManager::OnScanReadyAt);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &KLAddToBatchManager::OnScanFinished);
    // The progress signals are relayed unchanged, so range and value describe the running step and
    // start anew with the next one.
    connect(&m_watcher, &QFutureWatcherBase::progressRangeChanged, this, &KLAddToBatchManager::ProgressChanged);
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, this, &KLAddToBatchManager::Progress);
    if (VNImageFileManager* files = VNImageFileManager::GetInstance())
    {
        connect(files, &VNImageFileManager::SupportedGroupsChanged, this,
                &KLAddToBatchManager::OnSupportedGroupChanged);
        m_filters = ScanFunctor::NameFilters();
    }
}

KLAddToBatchManager::~KLAddToBatchManager()
{
    Discard();
}

// The swap empties m_roots, so Discard no longer frees these trees. Queued steps hold raw pointers
// to their parent nodes, so taken trees must stay alive until those steps are done.
QList<KLBatchInputModel::Node*> KLAddToBatchManager::TakeResults()
{
    QList<KLBatchInputModel::Node*> roots;
    roots.swap(m_roots);
    return roots;
}

void KLAddToBatchManager::SetScannedFolder(const QString& folder)
{
    // A folder that doesn't exist has an empty canonical path; the list then stays empty rather
    // than holding an empty entry.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    m_entered = canonical.isEmpty() ? QStringList() : QStringList{canonical};
}

void KLAddToBatchManager::ScanFolders(const QStringList& folders)
{
    ScanFiles(folders);
}

void KLAddToBatchManager::ScanFiles(const QStringList& paths)
{
    // The null parent marks a step whose nodes become roots.
    m_queue.enqueue(ScanJob{nullptr, paths, m_entered});
    OnScanFinished();
}

void KLAddToBatchManager::Cancel()
{
    emit ReadyAt(tr("Cancelled"));
    emit NewFolder(tr("Cancelled"));
    Discard();
}

void KLAddToBatchManager::Discard()
{
    // Disconnecting comes first, so that no result is handed to OnScanReadyAt while nodes are
    // freed below. The wait then lets the running step end, since its workers may still be
    // creating nodes. With five results of which 0 to 2 were handled, the nodes of 3 and 4 are
    // freed here.
    m_watcher.disconnect(this);
    m_queue.clear();
    m_watcher.waitForFinished();
    // The node of a result not handled yet belongs to no tree; handled ones
    // may already belong to a model. Freed, a result counts as handled.
    const QFuture<BatchScanResult> future = m_watcher.future();
    for (int i = 0; i < future.resultCount(); ++i)
    {
        if (!m_handled.contains(i))
        {
            delete future.resultAt(i).node;
            m_handled.insert(i);
        }
    }
    qDeleteAll(m_roots);
    m_roots.clear();
}

void KLAddToBatchManager::OnScanReadyAt(int index)
{
    const BatchScanResult result = m_watcher.resultAt(index);
    // Marked before the null check, so rejected paths count as handled too. From here on the node
    // belongs to a tree or to m_roots.
    m_handled.insert(index);
    if (!result.node)
        return;
    if (result.parent)
    {
        // A file brings a count of 1 and a new folder 0, so a folder's own files are added later,
        // when its step runs.
        KLBatchInputModel::AddFileCount(result.parent,
                                        result.node->data.roles.value(KLBatchInputModel::FileCountRole).toInt());
        result.parent->InsertChild(result.node);
    }
    else
    {
        m_roots.append(result.node);
    }
    // An empty folder queues nothing. Steps join the end of the queue, so the trees grow level by
    // level, with subfolders ahead of files.
    if (!result.files.isEmpty() || !result.folders.isEmpty())
        m_queue.enqueue(ScanJob{result.node, result.folders + result.files, result.entered});
    const QVariant path = result.node->data.roles.value(KLBatchInputModel::PathRole);
    const bool folder = result.node->data.roles.value(KLBatchInputModel::TypeRole).toInt() == 0;
    emit ReadyAt((folder ? tr("Folder:") : tr("File:")) + path.toString());
}

void KLAddToBatchManager::OnScanFinished()
{
    if (m_queue.isEmpty())
    {
        emit ScanFinished();
        return;
    }
    const ScanJob job = m_queue.dequeue();
    m_watcher.waitForFinished();
    if (job.parent)
        emit NewFolder(tr("Folder: %1").arg(job.parent->data.roles.value(KLBatchInputModel::PathRole).toString()));
    else
        emit NewFolder(tr("Folder:"));
    emit ReadyAt(QString());
    // Result indexes start at 0 again in each step; old entries would make Discard skip nodes of
    // the new one.
    m_handled.clear();
    m_watcher.setFuture(QtConcurrent::mapped(job.paths, ScanFunctor(job.parent, m_filters, job.entered)));
}

void KLAddToBatchManager::OnSupportedGroupChanged()
{
    m_filters = ScanFunctor::NameFilters();
}
