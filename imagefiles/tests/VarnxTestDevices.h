#pragma once
// A buffer that takes only the first N bytes written to it, like a full disk.

#include <QtCore/QBuffer>

class VarnxTestLimitedDevice : public QBuffer
{
public:
    explicit VarnxTestLimitedDevice(qint64 limit)
        : m_limit(limit)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 room = qMax<qint64>(0, m_limit - size());
        const qint64 taken = qMin(room, length);
        if (taken == 0)
            return length == 0 ? 0 : -1;
        return QBuffer::writeData(data, taken);
    }

private:
    const qint64 m_limit;
};
