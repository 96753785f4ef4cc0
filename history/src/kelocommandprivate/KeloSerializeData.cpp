#include "KeloSerializeData.h"

#include "KLLog.h"
#include "KeloCommandData.h"
#include "KeloReaderWriter.h"
#include "KLPrivateFolder.h"
#include "KeloTemporaryFiles.h"

#include <exception>

namespace
{
const char* const kSerializeDataPath = "src\\kelocommandprivate\\KeloSerializeData";
}

KeloCommandDataSerializer::WorkObject::SerializeData::SerializeData(KeloCommandData* data, const QDir& folder)
    : m_data(data)
    , m_file(std::make_unique<KeloReaderWriter>())
    , m_folder(folder)
{
}

KeloCommandDataSerializer::WorkObject::SerializeData::~SerializeData()
{
    delete m_data;
}

KeloCommandData* KeloCommandDataSerializer::WorkObject::SerializeData::Lend()
{
    // A write of this entry that runs now (seconds for a large change) is
    // given up at its next piece rather than waited for: the data is still
    // in memory, and the write starts over once the step gives it back.
    m_wanted = true;
    QMutexLocker locker(&m_lock);
    m_wanted = false;
    m_lent = true;
    if (m_stored && (m_released || m_partial))
        ReadBack();
    return m_data;
}

bool KeloCommandDataSerializer::WorkObject::SerializeData::LendUnread()
{
    m_wanted = true;
    QMutexLocker locker(&m_lock);
    m_wanted = false;
    if (!m_stored || !(m_released || m_partial) || m_fileBytes < LargeFileBytes)
        return false;
    m_lent = true;
    return true;
}

KeloCommandData* KeloCommandDataSerializer::WorkObject::SerializeData::ReadBackFor(KeloCommandData::Step step)
{
    QMutexLocker locker(&m_lock);
    ReadBack(&step);
    return m_data;
}

void KeloCommandDataSerializer::WorkObject::SerializeData::GiveBack()
{
    QMutexLocker locker(&m_lock);
    m_lent = false;
}

void KeloCommandDataSerializer::WorkObject::SerializeData::Store(int id, WorkObject* owner)
{
    QMutexLocker locker(&m_lock);
    // Under the entry lock, so that an id given back from now on is queued
    // anew and not lost with this one.
    owner->Dequeue(id);
    if (m_removed || m_lent)
        return;
    if (!m_stored && !Write())
        return;
    if (!m_released)
        Release();
}

void KeloCommandDataSerializer::WorkObject::SerializeData::Destroy()
{
    m_removed = true;
    // The job may be writing this entry, which takes seconds for a large
    // change: the GUI thread does not wait for it, and the data and the file
    // then go with the job's reference to the entry, the last one.
    if (!m_lock.tryLock())
        return;
    delete m_data;
    m_data = nullptr;
    m_file.reset();
    m_lock.unlock();
}

// A payload is freed only with a complete copy on disk: a file that cannot be
// made or filled is removed again, and the data stays in memory until the
// next time it is given back.
bool KeloCommandDataSerializer::WorkObject::SerializeData::Write()
{
    const QString folder = KLPrivateFolder::PrepareTemporary(m_folder.path());
    if (folder.isEmpty())
        return false;
    const QString name = folder + QLatin1Char('/') + KeloTemporaryFiles::NewFileName();
    if (!m_file->Open(name))
    {
        m_file = std::make_unique<KeloReaderWriter>();
        return false;
    }
    m_file->SetWriteStop(&m_wanted);
    bool written = false;
    try
    {
        written = m_data->Serialize(m_file.get());
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kSerializeDataPath, e);
    }
    m_file->Close();
    m_file->SetWriteStop(nullptr);
    // Given up for a step that wants the data: no complete copy, no error.
    const bool givenUp = m_wanted;
    if (!written || givenUp)
    {
        if (!givenUp)
            KL_LOG_ERROR(kSerializeDataPath,
                         QStringLiteral("Serialize data error. Destination file:\"%1\"").arg(name));
        m_file = std::make_unique<KeloReaderWriter>();
        return false;
    }
    m_stored = true;
    m_fileBytes = m_file->Size();
    return true;
}

void KeloCommandDataSerializer::WorkObject::SerializeData::Release()
{
    m_data->ReleaseSerializeData();
    m_released = true;
    m_partial = false;
}

void KeloCommandDataSerializer::WorkObject::SerializeData::ReadBack(const KeloCommandData::Step* step)
{
    // What was read for one step is never mixed with what is read now.
    if (m_partial)
        Release();
    if (!m_file->Open(QString()))
        return;
    if (!m_file->Seek(0))
    {
        m_file->Close();
        return;
    }
    m_released = false;
    bool read = false;
    try
    {
        read = step ? m_data->DeserializeFor(m_file.get(), *step) : m_data->Deserialize(m_file.get());
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kSerializeDataPath, e);
    }
    if (!read)
    {
        KL_LOG_ERROR(kSerializeDataPath, QStringLiteral("Deserialize data error."));
        // Never a partly filled payload: the command sees none and refuses.
        Release();
    }
    else
    {
        m_partial = step != nullptr;
    }
    m_file->Close();
}
