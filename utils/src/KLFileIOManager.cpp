#include "KLFileIOManager.h"

#include "KLLog.h"
#include "KLManagedFile.h"

#include <QtCore/QDir>

#include <type_traits>
#include <utility>

namespace
{
constexpr qint64 kBlockSize = 65536;
// Every hundredth dispatch turn belongs to the normal queue.
constexpr int kTurnsPerNormalChunk = 100;

const char* const kSourcePath = "src\\KLFileIOManager";

// Guards the creation of the instance, so that the first transfers of several
// threads cannot each start a thread of their own.
QBasicMutex g_instanceMutex;
} // namespace

KLFileIOManager* KLFileIOManager::m_pINSTANCE = nullptr;
QString KLFileIOManager::m_temporaryDir = QDir::tempPath();

KLFileIOManager::KLFileIOManager(qint64 blockSize)
    : QThread(nullptr)
    , m_blockSize(blockSize)
{
}

KLFileIOManager::~KLFileIOManager()
{
    KL_LOG_ERROR(kSourcePath, QStringLiteral("Destroy"));
    m_stopMutex.lock();
    const bool stopped = m_stop;
    m_stopMutex.unlock();
    if (!stopped)
        Shutdown();
    KL_LOG_ERROR(kSourcePath, QStringLiteral("Destroyed"));
}

void KLFileIOManager::InitInstance()
{
    QMutexLocker locker(&g_instanceMutex);
    if (m_pINSTANCE)
        return;
    m_pINSTANCE = new KLFileIOManager(kBlockSize);
    m_pINSTANCE->start();
}

qint64 KLFileIOManager::Read(KLManagedFile* file, qint64 offset, char* data, qint64 size, Priority priority)
{
    InitInstance();
    ReadTaskData task{file, offset, size, 0, data, nullptr};
    return m_pINSTANCE->PushReadTask(&task, priority);
}

qint64 KLFileIOManager::Write(KLManagedFile* file, qint64 offset, const char* data, qint64 size, Priority priority)
{
    InitInstance();
    WriteTaskData task{file, offset, size, 0, data, nullptr};
    return m_pINSTANCE->PushWriteTask(&task, priority);
}

void KLFileIOManager::Stop()
{
    // The instance is forgotten before it goes, so a later call starts a new
    // one instead of reaching the freed one.
    KLFileIOManager* instance = nullptr;
    {
        QMutexLocker locker(&g_instanceMutex);
        instance = std::exchange(m_pINSTANCE, nullptr);
    }
    if (!instance)
        return;
    instance->Shutdown();
    delete instance;
}

QString KLFileIOManager::GetTemporaryPath()
{
    return m_temporaryDir;
}

void KLFileIOManager::Shutdown()
{
    // Wakes a thread that sleeps for lack of work, so that it sees the flag.
    m_pending.release();
    m_stopMutex.lock();
    m_stop = true;
    m_stopMutex.unlock();
    wait();
}

qint64 KLFileIOManager::PushReadTask(ReadTaskData* task, Priority priority)
{
    return PushAndWait(task, ReadTask, priority);
}

qint64 KLFileIOManager::PushWriteTask(WriteTaskData* task, Priority priority)
{
    return PushAndWait(task, WriteTask, priority);
}

template <class Task>
qint64 KLFileIOManager::PushAndWait(Task* task, TaskKind kind, Priority priority)
{
    if (!task)
        return 0;
    QSemaphore finished;
    task->finished = &finished;
    PushTask(kind, task, priority);
    finished.acquire();
    return task->done;
}

void KLFileIOManager::PushTask(int kind, void* task, Priority priority)
{
    if (priority == AboveNormal)
    {
        QWriteLocker locker(&m_aboveNormalLock);
        m_aboveNormalQueue.append(TaskEntry{kind, task});
    }
    else
    {
        QWriteLocker locker(&m_normalLock);
        m_normalQueue.append(TaskEntry{kind, task});
    }
    m_pending.release();
}

void KLFileIOManager::run()
{
    m_pending.acquire();
    m_stopMutex.lock();
    while (!m_stop)
    {
        m_stopMutex.unlock();
        DispatchTasks();
        m_stopMutex.lock();
    }
    m_stopMutex.unlock();
}

void KLFileIOManager::DispatchTasks()
{
    while (DispatchTurn())
    {
    }
}

// One turn: one chunk of the task at the head of the queue the turn belongs
// to. Returns false when that queue was empty.
bool KLFileIOManager::DispatchTurn()
{
    ++m_turn;
    const bool aboveNormal = m_turn % kTurnsPerNormalChunk != 0;
    if (!aboveNormal)
        m_turn = 0;

    QReadWriteLock& lock = aboveNormal ? m_aboveNormalLock : m_normalLock;
    const QList<TaskEntry>& queue = aboveNormal ? m_aboveNormalQueue : m_normalQueue;
    TaskEntry head;
    {
        // Only this thread removes entries, so the head stays valid after the
        // lock is dropped; callers may queue more while the chunk runs.
        QReadLocker locker(&lock);
        if (queue.isEmpty())
            return false;
        head = queue.first();
    }

    if (head.kind == ReadTask)
    {
        auto* task = static_cast<ReadTaskData*>(head.task);
        aboveNormal ? ProcessAboveNormalRead(task) : ProcessNormalRead(task);
    }
    else
    {
        auto* task = static_cast<WriteTaskData*>(head.task);
        aboveNormal ? ProcessAboveNormalWrite(task) : ProcessNormalWrite(task);
    }
    return true;
}

void KLFileIOManager::ProcessAboveNormalRead(ReadTaskData* task)
{
    ProcessChunk(task, m_aboveNormalQueue, m_aboveNormalLock);
}

void KLFileIOManager::ProcessAboveNormalWrite(WriteTaskData* task)
{
    ProcessChunk(task, m_aboveNormalQueue, m_aboveNormalLock);
}

void KLFileIOManager::ProcessNormalRead(ReadTaskData* task)
{
    ProcessChunk(task, m_normalQueue, m_normalLock);
}

void KLFileIOManager::ProcessNormalWrite(WriteTaskData* task)
{
    ProcessChunk(task, m_normalQueue, m_normalLock);
}

template <class Task>
void KLFileIOManager::ProcessChunk(Task* task, QList<TaskEntry>& queue, QReadWriteLock& lock)
{
    const qint64 length = qMin(m_blockSize, task->size);
    KLManagedFile* file = task->file;
    file->CallSeek(task->offset);
    // The device's own transfer, below the managed overrides that would queue
    // the chunk again.
    qint64 n;
    if constexpr (std::is_same_v<Task, ReadTaskData>)
        n = file->CallReadData(task->data, length);
    else
        n = file->CallWriteData(task->data, length);
    // The logical position follows the transfer, as on a plain file.
    file->seek(task->offset + n);

    task->done += n;
    task->size -= n;
    task->data += n;
    task->offset += n;
    if (n == length && task->size > 0)
        return;

    {
        QWriteLocker locker(&lock);
        queue.removeFirst();
        task->finished->release();
    }
    // Sleeps here when no other task is queued.
    m_pending.acquire();
}
