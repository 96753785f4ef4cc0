#pragma once

#include "utils_export.h"

#include <QtCore/QFile>

class KLFileIOManager;

// A QFile whose transfers run on the background input/output thread at a fixed
// priority, while the calling thread waits. The logical position (seek) is kept
// apart from the operating system file position.
//
// Owners open it with QIODevice::Unbuffered: every transfer has to reach the
// input/output thread at the logical position, and QIODevice's own read-ahead
// buffer would serve bytes from wherever it last read.
class UTILS_EXPORT KLManagedFile : public QFile
{
public:
    enum Priority
    {
        AboveNormal = 0,
        Normal = 1
    };

    KLManagedFile(const QString& name, Priority priority);
    explicit KLManagedFile(Priority priority = Normal);

    qint64 read(char* data, qint64 size, qint64 offset);
    qint64 write(const char* data, qint64 size, qint64 offset);
    using QFile::read;
    using QFile::write;

    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 size, qint64 offset);
    qint64 writeData(const char* data, qint64 size, qint64 offset);
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    friend class KLFileIOManager;
    qint64 CallReadData(char* data, qint64 size);
    qint64 CallWriteData(const char* data, qint64 size);
    bool CallSeek(qint64 pos);
    void RewindForQIODevice(qint64 transferred);

    Priority m_priority;
    qint64 m_position = 0;
};
