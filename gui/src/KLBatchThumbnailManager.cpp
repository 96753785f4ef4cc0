// Thumbnails of batch inputs: queued on the GUI thread, read in batches on the
// global pool through the image file registry's reader pools, cached by cost.

#include "KLBatchThumbnailManager.h"

#include "KLLog.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureInterface>

#include <exception>

namespace
{
const char* const ThumbnailSource = "src\\KLBatchThumbnailManager.cpp";
// The limit is a sum of entry costs, which OnJobReadyAt sets to the image bytes plus 4. A 48 x 48
// image at 4 bytes per pixel costs 9216 + 4 = 9220, so about 1137 of them fit before QCache drops
// the least recently used.
const int ThumbnailCacheCost = 10485760;
const int ThumbnailSide = 48;

QSharedPointer<KLBatchThumbnailManager>& ThumbnailManagerInstance()
{
    static QSharedPointer<KLBatchThumbnailManager> instance;
    return instance;
}
} // namespace

// The list searches in IsQueued rely on this. One path asked for under two keys makes two jobs,
// read and cached separately.
bool KLBatchThumbnailManager::BatchThumbnailJob::operator==(const BatchThumbnailJob& other) const
{
    return key == other.key && path == other.path;
}

// Runs on pool threads, so it touches no member of the manager and hands key and path back with
// the image. A null thumbnail pointer means that no reader was found; a failed read gives a
// pointer to a null QImage instead.
KLBatchThumbnailManager::BatchThumbnailResult
KLBatchThumbnailManager::ThumbnailScaner::operator()(const BatchThumbnailJob& job) const
{
    BatchThumbnailResult result;
    result.key = job.key;
    result.path = job.path;
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    if (!files)
        return result;
    VNImageFileReader* reader = files->AcquireReader(QFileInfo(job.path).suffix());
    if (!reader)
        return result;
    QImage preview;
    try
    {
        preview = reader->ReadThumbnail(job.path);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(ThumbnailSource, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(ThumbnailSource);
    }
    // Both handlers fall through to here, so the reader is given back even when ReadThumbnail
    // throws. A return added above this line would keep it acquired.
    files->ReleaseAcquiredReader(reader);
    // The longer side becomes 48: a 6000 x 4000 preview shrinks to 48 x 32.
    result.thumbnail.reset(new QImage(preview.isNull() ? QImage()
                                                       : preview.scaled(ThumbnailSide, ThumbnailSide,
                                                                        Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return result;
}

KLBatchThumbnailManager* KLBatchThumbnailManager::Instance()
{
    QSharedPointer<KLBatchThumbnailManager>& instance = ThumbnailManagerInstance();
    if (!instance)
        instance.reset(new KLBatchThumbnailManager(nullptr));
    return instance.data();
}

KLBatchThumbnailManager::KLBatchThumbnailManager(QObject* parent)
    : QObject(parent)
    , m_cache(ThumbnailCacheCost)
{
    connect(&m_watcher, &QFutureWatcherBase::resultReadyAt, this, &KLBatchThumbnailManager::OnJobReadyAt);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &KLBatchThumbnailManager::OnJobsFinished);
}

KLBatchThumbnailManager::~KLBatchThumbnailManager()
{
    // Disconnected first, so that no late notification starts another run or fills the cache
    // during destruction. The wait lasts for the whole current run, since its jobs are not
    // cancelled.
    disconnect(&m_watcher, nullptr, this, nullptr);
    m_waiting.clear();
    m_watcher.waitForFinished();
    m_running.clear();
    m_waiting.clear();
    m_cache.clear();
}

// Does not wait for a read: on false, out is untouched and the caller can ask again after
// ThumbnailReady. The contains test comes first because object() returns null both for a missing
// entry and for one without image, and the latter must not be queued again.
bool KLBatchThumbnailManager::GetThumbnail(QImage& out, const QString& path, void* key)
{
    // QCache::object makes the entry the most recently used. An entry without
    // image stands for a file that no reader reads.
    if (m_cache.contains(qMakePair(key, path)))
    {
        const QImage* cached = m_cache.object(qMakePair(key, path));
        if (cached)
        {
            out = *cached;
            return true;
        }
        return false;
    }
    const BatchThumbnailJob job{key, path};
    if (!IsQueued(job))
    {
        m_waiting.append(job);
        // Requests A, B and C in a row start a run with A alone; B and C wait and are read
        // together once A is done.
        if (m_running.isEmpty())
            OnJobsFinished();
    }
    return false;
}

bool KLBatchThumbnailManager::IsQueued(const BatchThumbnailJob& job) const
{
    return m_waiting.contains(job) || m_running.contains(job);
}

// Also the start of a run: what waited meanwhile is read next, together.
void KLBatchThumbnailManager::OnJobsFinished()
{
    m_running.clear();
    if (m_waiting.isEmpty())
    {
        // An empty, finished future releases the results of the last run; its
        // own finished notification ends here.
        if (m_watcher.progressMaximum() != 0)
        {
            QFutureInterface<BatchThumbnailResult> empty;
            empty.reportStarted();
            empty.reportCanceled();
            empty.reportFinished();
            m_watcher.setFuture(empty.future());
        }
        return;
    }
    // m_running stays filled until the run ends. It keeps a job from being queued twice and tells
    // GetThumbnail that a run is active.
    m_running = m_waiting;
    m_waiting.clear();
    m_watcher.setFuture(QtConcurrent::mapped(m_running, ThumbnailScaner()));
}

void KLBatchThumbnailManager::OnJobReadyAt(int index)
{
    // Results can become ready in a different order than the jobs were queued, so the cache entry
    // is built from the key and path inside the result.
    const BatchThumbnailResult result = m_watcher.resultAt(index);
    const QPair<void*, QString> entry(result.key, result.path);
    if (result.thumbnail)
    {
        auto* image = new QImage(*result.thumbnail);
        m_cache.insert(entry, image, int(image->sizeInBytes()) + 4);
    }
    else
    {
        m_cache.insert(entry, nullptr, 4);
    }
    emit ThumbnailReady(result.key);
}
