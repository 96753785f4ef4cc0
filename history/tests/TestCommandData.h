#pragma once
// A command data class for the serializer and stack tests: its payload is a
// byte array, and it counts its writes, reads and releases. It can be told to
// fail a write or a read, to hold its next write until the test lets it go,
// or to write on until the file refuses, so that a test can act while the
// job is busy.

#include "IReader.h"
#include "IWriter.h"
#include "KeloCommandData.h"

#include <QtCore/QByteArray>
#include <QtCore/QSemaphore>

#include <atomic>
#include <memory>

class TestCommandData : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 1000;

    explicit TestCommandData(const QByteArray& payload)
        : m_payload(std::make_unique<QByteArray>(payload))
    {
    }

    bool Serialize(IWriter* writer) override
    {
        ++serializeCalls;
        if (writeUntilRefused)
        {
            writeStarted.release();
            while (writer && writer->WriteInt(1))
            {
            }
            return false;
        }
        if (holdWrite)
        {
            writeStarted.release();
            letWriteGo.acquire();
        }
        if (!m_payload || !writer)
            return false;
        if (failWrite)
            return writer->WriteInt(1) && false;
        return writer->WriteByteArray(*m_payload);
    }

    bool Deserialize(IReader* reader) override
    {
        ++deserializeCalls;
        if (!reader)
            return false;
        m_payload = std::make_unique<QByteArray>();
        return reader->ReadByteArray(*m_payload);
    }

    void ReleaseSerializeData() override
    {
        ++releaseCalls;
        m_payload.reset();
    }

    unsigned int GetDataType() const override { return DataType; }

    // Only while the job leaves the data alone (it is lent or the job ended).
    bool HasPayload() const { return m_payload != nullptr; }
    QByteArray Payload() const { return m_payload ? *m_payload : QByteArray(); }

    std::atomic<int> serializeCalls{0};
    std::atomic<int> deserializeCalls{0};
    std::atomic<int> releaseCalls{0};
    std::atomic<bool> failWrite{false};
    std::atomic<bool> holdWrite{false};
    // The next write goes on piece after piece until the file refuses one.
    std::atomic<bool> writeUntilRefused{false};
    QSemaphore writeStarted;
    QSemaphore letWriteGo;

private:
    std::unique_ptr<QByteArray> m_payload;
};
