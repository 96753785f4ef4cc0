#pragma once
// The process-wide producer and cache of the 48 by 48 thumbnails of batch
// input files. Requests are gathered and read together in one mapped run on
// the global pool at a time; the cache is bounded by memory and keyed by the
// input row's node and the file's path. Used on the GUI thread only.

#include "gui_export.h"

#include <QtCore/QCache>
#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtGui/QImage>

class GUI_EXPORT KLBatchThumbnailManager : public QObject
{
    Q_OBJECT
public:
    struct GUI_EXPORT BatchThumbnailJob
    {
        void* key = nullptr;
        QString path;
        bool operator==(const BatchThumbnailJob& other) const;
    };

    struct BatchThumbnailResult
    {
        void* key = nullptr;
        QString path;
        // Null when no reader was found for the file.
        QSharedPointer<QImage> thumbnail;
    };

    // Reads one job's thumbnail on a pool thread.
    struct GUI_EXPORT ThumbnailScaner
    {
        using result_type = BatchThumbnailResult;
        BatchThumbnailResult operator()(const BatchThumbnailJob& job) const;
    };

    // Created on first use, released when the library is unloaded.
    static KLBatchThumbnailManager* Instance();

    // Waits for a run in progress.
    ~KLBatchThumbnailManager() override;

    // True with the cached thumbnail in out; false while it is not (yet)
    // there, after queueing its reading when needed. A file that could not be
    // read is not tried again while its entry lives.
    bool GetThumbnail(QImage& out, const QString& path, void* key);

signals:
    // A thumbnail for this key has just been stored.
    void ThumbnailReady(void* key);

private slots:
    void OnJobReadyAt(int index);
    void OnJobsFinished();

private:
    explicit KLBatchThumbnailManager(QObject* parent);
    bool IsQueued(const BatchThumbnailJob& job) const;

    QCache<QPair<void*, QString>, QImage> m_cache;
    QList<BatchThumbnailJob> m_waiting;
    QList<BatchThumbnailJob> m_running;
    QFutureWatcher<BatchThumbnailResult> m_watcher;
};
