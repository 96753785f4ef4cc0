#pragma once
// The serializer's work: the entries by id, the queue of ids given back, and
// the one background job at a time that stores and frees them.
//
// Locks: the map lock may be held while the queue lock or an entry lock is
// taken, never the other way round; the job holds an entry's lock while it
// takes the queue lock, and takes the map lock only on its own. Entries are
// shared with the job, so one removed while the job looks at it stays alive
// (marked removed) until the job lets go.

#include "KeloCommandData.h"
#include "KeloCommandDataSerializer.h"

#include <QtCore/QDir>
#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSharedPointer>
#include <QtCore/QThreadPool>

class KeloCommandDataSerializer::WorkObject : public QObject
{
    Q_OBJECT
public:
    class SerializeData;

    explicit WorkObject(QObject* parent);
    ~WorkObject() override;

    int AddData(KeloCommandData* data);
    KeloCommandData* GetData(int id);
    // When the entry's data must be read back from a large file: lends it,
    // reads it on the pool, prepared for step, and answers true; read's
    // result is then the data. False otherwise (an id not held included).
    bool ReadLater(int id, KeloCommandData::Step step, QFuture<KeloCommandData*>& read);
    void ReleaseData(int id);
    void RemoveData(int id);
    bool SetTemporaryFolder(const QDir& folder);

public slots:
    // Starts the job when ids wait and none runs; as the end of a job, also
    // starts the next one for ids that came while it was ending.
    void OnSerializeFinish();

private:
    void ProcessQueue();
    void Dequeue(int id);
    QSharedPointer<SerializeData> Find(int id);

    QReadWriteLock m_mapLock;
    QMap<int, QSharedPointer<SerializeData>> m_entries;
    int m_nextId = 0;
    QDir m_folder;

    // The reads of large files, on a thread of their own so that they never
    // wait behind the work of the global pool.
    QThreadPool m_reader;

    QReadWriteLock m_queueLock;
    QFutureWatcher<void>* m_watcher;
    QList<int> m_queue;
    bool m_running = false;
};
