#pragma once

#include "utils_export.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSemaphore>
#include <QtCore/QString>
#include <QtCore/QThread>

class KLManagedFile;

// The one background thread through which managed files are read and written,
// in chunks of at most 64 KB from two queues: the above-normal queue is served
// 99 times for every chunk of the normal queue while both have work.
class UTILS_EXPORT KLFileIOManager : public QThread
{
    Q_OBJECT
public:
    enum Priority
    {
        AboveNormal = 0,
        Normal = 1
    };

    static void InitInstance();
    // Block until the whole transfer is done; return the bytes moved (short on
    // end of file or device error, -1 when the first chunk fails).
    static qint64 Read(KLManagedFile* file, qint64 offset, char* data, qint64 size, Priority priority);
    static qint64 Write(KLManagedFile* file, qint64 offset, const char* data, qint64 size, Priority priority);
    // Last call into this class: stops the thread and deletes the instance.
    static void Stop();
    static QString GetTemporaryPath();

    ~KLFileIOManager() override;

private:
    // One transfer as its caller describes it; lives on the caller's stack while
    // the caller waits on `finished`, and advances chunk by chunk.
    template <class Byte>
    struct TaskData
    {
        KLManagedFile* file;
        qint64 offset;
        qint64 size;
        qint64 done;
        Byte* data;
        QSemaphore* finished;
    };
    using ReadTaskData = TaskData<char>;
    using WriteTaskData = TaskData<const char>;

    enum TaskKind
    {
        ReadTask = 0,
        WriteTask = 1
    };

    // A queue entry; the queue owns it until the task completes.
    struct TaskEntry
    {
        int kind;
        void* task;
    };

    explicit KLFileIOManager(qint64 blockSize);

    void run() override;

    qint64 PushReadTask(ReadTaskData* task, Priority priority);
    qint64 PushWriteTask(WriteTaskData* task, Priority priority);
    template <class Task>
    qint64 PushAndWait(Task* task, TaskKind kind, Priority priority);
    void PushTask(int kind, void* task, Priority priority);

    void DispatchTasks();
    bool DispatchTurn();

    void ProcessAboveNormalRead(ReadTaskData* task);
    void ProcessAboveNormalWrite(WriteTaskData* task);
    void ProcessNormalRead(ReadTaskData* task);
    void ProcessNormalWrite(WriteTaskData* task);
    template <class Task>
    void ProcessChunk(Task* task, QList<TaskEntry>& queue, QReadWriteLock& lock);

    // Stops the thread without deleting the instance.
    void Shutdown();

    QReadWriteLock m_normalLock;
    QReadWriteLock m_aboveNormalLock;
    QList<TaskEntry> m_aboveNormalQueue;
    QList<TaskEntry> m_normalQueue;
    QSemaphore m_pending;
    QMutex m_stopMutex;
    bool m_stop = false;
    int m_turn = 0;
    const qint64 m_blockSize;

    static KLFileIOManager* m_pINSTANCE;
    static QString m_temporaryDir;
};
