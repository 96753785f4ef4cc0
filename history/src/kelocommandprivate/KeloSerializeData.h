#pragma once
// One entry of the serializer: the data object, its undo data file, and the
// state that the GUI thread and the job share under the entry lock: whether
// the data is stored in its file, whether its payload is freed, whether a
// command has it on loan; and whether the entry was removed and whether a
// step waits for it, which the GUI thread marks without the lock.

#include "KeloCommandData.h"
#include "KeloSerializerWorkObject.h"

#include <QtCore/QDir>
#include <QtCore/QMutex>

#include <atomic>
#include <memory>

class KeloReaderWriter;

class KeloCommandDataSerializer::WorkObject::SerializeData
{
public:
    // Files from this length on are read back on a worker thread: reading
    // and uncompressing less takes the GUI thread under a frame or two.
    static constexpr qint64 LargeFileBytes = 4 << 20;

    SerializeData(KeloCommandData* data, const QDir& folder);
    ~SerializeData();
    SerializeData(const SerializeData&) = delete;
    SerializeData& operator=(const SerializeData&) = delete;

    // GUI thread: the data for a command's step, read back from the file when
    // its payload was freed; a write of it in progress is given up instead of
    // waited for. A failed read-back leaves the object without payload, so
    // the command's own checks refuse it.
    KeloCommandData* Lend();
    // GUI thread: when the data must be read back from a file of at least
    // LargeFileBytes, lends it unread and answers true: ReadBackFor must read
    // it before its step. Otherwise false, and nothing changes.
    bool LendUnread();
    // Worker: reads what step needs of the data that LendUnread lent back
    // from its file; the data, without payload when the read failed.
    KeloCommandData* ReadBackFor(KeloCommandData::Step step);
    // GUI thread: the step is over; the job may store and free the data again.
    void GiveBack();
    // Job: takes the id out of the queue and, unless the entry is on loan or
    // removed, writes the data once and frees its payload.
    void Store(int id, WorkObject* owner);
    // Deletes the data and the file, at once or, while the job writes them,
    // with the entry; the job leaves a removed entry alone.
    void Destroy();

private:
    bool Write();
    // Reads the payload back whole, or only for *step when given.
    void ReadBack(const KeloCommandData::Step* step = nullptr);
    // Frees the payload.
    void Release();

    QMutex m_lock;
    KeloCommandData* m_data;
    bool m_stored = false;
    std::unique_ptr<KeloReaderWriter> m_file;
    qint64 m_fileBytes = 0;
    bool m_released = false;
    // The payload was read for one step only: any other use reads it whole.
    bool m_partial = false;
    QDir m_folder;
    bool m_lent = false;
    std::atomic<bool> m_removed{false};
    // Set by Lend while it waits for the lock: the running write fails at its
    // next piece.
    std::atomic<bool> m_wanted{false};
};
