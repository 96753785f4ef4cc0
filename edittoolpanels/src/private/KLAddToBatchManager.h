#pragma once
// The add-to-batch scan: turns a list of paths into trees of batch input
// nodes. The file system is read on the global thread pool, one folder at a
// time with all entries of that folder in parallel, while the GUI thread
// attaches the nodes, sums the file counts and reports progress. Steps run
// strictly one after another in queue order; every folder found queues one
// step for its own entries.

#include "KLBatchInputModel.h"
#include "KLBatchScanFunctor.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QQueue>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class KLAddToBatchManager : public QObject
{
    Q_OBJECT
public:
    explicit KLAddToBatchManager(QObject* parent);
    // Waits for a running step and frees every node not taken.
    ~KLAddToBatchManager() override;

    // The root nodes collected so far; the caller owns them from now on.
    QList<KLBatchInputModel::Node*> TakeResults();
    // The folder whose entries the next scan lists: it counts as entered, so
    // a link among them that leads back to it is not followed.
    void SetScannedFolder(const QString& folder);

signals:
    void ReadyAt(QString text);
    void NewFolder(QString text);
    void Progress(int value);
    void ProgressChanged(int minimum, int maximum);
    void ScanFinished();

public slots:
    // Both accept files and folders mixed.
    void ScanFolders(const QStringList& folders);
    void ScanFiles(const QStringList& paths);
    // Stops the scan for good: no further result is handled and the nodes
    // collected so far are freed.
    void Cancel();

private slots:
    void OnScanReadyAt(int index);
    // Starts the next step, or reports the end when none is left.
    void OnScanFinished();
    void OnSupportedGroupChanged();

private:
    Q_DISABLE_COPY(KLAddToBatchManager)

    struct ScanJob
    {
        KLBatchInputModel::Node* parent;
        QStringList paths;
        // Canonical paths of the folders entered above the paths.
        QStringList entered;
    };

    // Stops handling results, waits for the running step and frees the
    // nodes of results never handled and the roots.
    void Discard();

    QList<KLBatchInputModel::Node*> m_roots;
    QQueue<ScanJob> m_queue;
    QFutureWatcher<BatchScanResult> m_watcher;
    QStringList m_filters;
    QStringList m_entered;
    // The results of the running step handed to OnScanReadyAt.
    QSet<int> m_handled;
};
