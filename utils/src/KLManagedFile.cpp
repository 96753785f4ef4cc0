#include "KLManagedFile.h"

#include "KLFileIOManager.h"

static_assert(int(KLManagedFile::AboveNormal) == int(KLFileIOManager::AboveNormal)
                  && int(KLManagedFile::Normal) == int(KLFileIOManager::Normal),
              "the priority is passed on unchanged");

namespace
{
KLFileIOManager::Priority ManagerPriority(KLManagedFile::Priority priority)
{
    return static_cast<KLFileIOManager::Priority>(priority);
}
} // namespace

KLManagedFile::KLManagedFile(const QString& name, Priority priority)
    : QFile(name)
    , m_priority(priority)
{
}

KLManagedFile::KLManagedFile(Priority priority)
    : m_priority(priority)
{
}

qint64 KLManagedFile::read(char* data, qint64 size, qint64 offset)
{
    return KLFileIOManager::Read(this, offset, data, size, ManagerPriority(m_priority));
}

qint64 KLManagedFile::write(const char* data, qint64 size, qint64 offset)
{
    return KLFileIOManager::Write(this, offset, data, size, ManagerPriority(m_priority));
}

bool KLManagedFile::seek(qint64 pos)
{
    m_position = pos;
    // QIODevice keeps a position of its own, which pos(), atEnd() and readAll()
    // report from; it follows the logical one without touching the device.
    if (isOpen() && pos >= 0)
        QIODevice::seek(pos);
    return true;
}

qint64 KLManagedFile::readData(char* data, qint64 size, qint64 offset)
{
    return read(data, size, offset);
}

qint64 KLManagedFile::writeData(const char* data, qint64 size, qint64 offset)
{
    return write(data, size, offset);
}

qint64 KLManagedFile::readData(char* data, qint64 maxSize)
{
    const qint64 n = read(data, maxSize, m_position);
    RewindForQIODevice(n);
    return n;
}

qint64 KLManagedFile::writeData(const char* data, qint64 size)
{
    const qint64 n = write(data, size, m_position);
    RewindForQIODevice(n);
    return n;
}

// QIODevice::read and QIODevice::write add the transferred count to their own
// position once readData or writeData returns, but the input/output thread has
// already moved it to the end of the transfer (with each chunk's seek). Put it
// back where the transfer began so that it is not moved twice.
void KLManagedFile::RewindForQIODevice(qint64 transferred)
{
    const qint64 start = m_position - qMax<qint64>(transferred, 0);
    if (start >= 0)
        QIODevice::seek(start);
}

qint64 KLManagedFile::CallReadData(char* data, qint64 size)
{
    return QFileDevice::readData(data, size);
}

qint64 KLManagedFile::CallWriteData(const char* data, qint64 size)
{
    return QFileDevice::writeData(data, size);
}

bool KLManagedFile::CallSeek(qint64 pos)
{
    return QFileDevice::seek(pos);
}
