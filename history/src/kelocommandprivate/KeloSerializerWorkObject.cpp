/*
 * Keeps undo data by id and moves what no command is using out to disk in the background.
 * ReleaseData queues an id and starts a job on the global pool if none runs; the job stores
 * entries until the queue is empty, and its end starts another for ids that came late. GetData and
 * ReadLater lend an entry out again, and the job leaves it alone until ReleaseData gives it back.
 */
#include "KeloSerializerWorkObject.h"

#include "KeloSerializeData.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QThreadPool>

KeloCommandDataSerializer::WorkObject::WorkObject(QObject* parent)
    : QObject(parent)
    , m_folder(QDir::temp())
    , m_watcher(new QFutureWatcher<void>)
{
    connect(m_watcher, &QFutureWatcher<void>::finished, this, &WorkObject::OnSerializeFinish);
    // One step waits for its data at a time.
    m_reader.setMaxThreadCount(1);
}

KeloCommandDataSerializer::WorkObject::~WorkObject()
{
    {
        // With the queue empty, the job ends after the entry it is storing, so the wait below does
        // not cover the other ids.
        QWriteLocker locker(&m_queueLock);
        m_queue.clear();
    }
    m_watcher->waitForFinished();
    delete m_watcher;
    QWriteLocker locker(&m_mapLock);
    for (const QSharedPointer<SerializeData>& entry : qAsConst(m_entries))
        entry->Destroy();
    m_entries.clear();
}

int KeloCommandDataSerializer::WorkObject::AddData(KeloCommandData* data)
{
    if (!data)
        return -1;
    QWriteLocker locker(&m_mapLock);
    // Ids count up from 0 and are not reused: after 0, 1 and 2, removing 1 still makes the next id
    // 3.
    const int id = m_nextId++;
    m_entries.insert(id, QSharedPointer<SerializeData>::create(data, m_folder));
    return id;
}

KeloCommandData* KeloCommandDataSerializer::WorkObject::GetData(int id)
{
    QReadLocker locker(&m_mapLock);
    const QSharedPointer<SerializeData> entry = m_entries.value(id);
    if (!entry)
        return nullptr;
    Dequeue(id);
    return entry->Lend();
}

bool KeloCommandDataSerializer::WorkObject::ReadLater(int id, KeloCommandData::Step step,
                                                     QFuture<KeloCommandData*>& read)
{
    QReadLocker locker(&m_mapLock);
    const QSharedPointer<SerializeData> entry = m_entries.value(id);
    if (!entry)
        return false;
    Dequeue(id);
    if (!entry->LendUnread())
        return false;
    // The entry is held by the read, so a removal meanwhile cannot free it.
    read = QtConcurrent::run(&m_reader, [entry, step] { return entry->ReadBackFor(step); });
    return true;
}

void KeloCommandDataSerializer::WorkObject::ReleaseData(int id)
{
    // Given back before it is queued: Store drops the id of an entry still on loan without writing
    // it.
    if (const QSharedPointer<SerializeData> entry = Find(id))
        entry->GiveBack();
    {
        QWriteLocker locker(&m_queueLock);
        if (m_queue.contains(id))
            return;
        m_queue.append(id);
        // A job that has just found the queue empty still counts as running; its finished signal
        // then picks up this id.
        if (m_running)
            return;
    }
    OnSerializeFinish();
}

void KeloCommandDataSerializer::WorkObject::RemoveData(int id)
{
    QSharedPointer<SerializeData> entry;
    {
        QWriteLocker locker(&m_mapLock);
        entry = m_entries.take(id);
    }
    if (!entry)
        return;
    Dequeue(id);
    entry->Destroy();
}

bool KeloCommandDataSerializer::WorkObject::SetTemporaryFolder(const QDir& folder)
{
    QWriteLocker locker(&m_mapLock);
    // Each entry copies the folder when it is added, so a later change would not reach those
    // already held.
    if (!m_entries.isEmpty())
        return false;
    m_folder = folder;
    return true;
}

void KeloCommandDataSerializer::WorkObject::OnSerializeFinish()
{
    QWriteLocker locker(&m_queueLock);
    m_running = false;
    if (m_queue.isEmpty())
        return;
    m_running = true;
    m_watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), this, &WorkObject::ProcessQueue));
}

void KeloCommandDataSerializer::WorkObject::ProcessQueue()
{
    for (;;)
    {
        int id;
        {
            QReadLocker locker(&m_queueLock);
            if (m_queue.isEmpty())
                return;
            id = m_queue.first();
        }
        // The id was only looked at so far. Store takes it out under the entry lock; an id without
        // an entry must go here, or the loop would meet it forever.
        if (const QSharedPointer<SerializeData> entry = Find(id))
            entry->Store(id, this);
        else
            Dequeue(id);
    }
}

void KeloCommandDataSerializer::WorkObject::Dequeue(int id)
{
    QWriteLocker locker(&m_queueLock);
    m_queue.removeAll(id);
}

QSharedPointer<KeloCommandDataSerializer::WorkObject::SerializeData> KeloCommandDataSerializer::WorkObject::Find(int id)
{
    QReadLocker locker(&m_mapLock);
    return m_entries.value(id);
}
