#pragma once
// What an undo command needs to apply and revert its change. Once the
// command is pushed, the data belongs to the undo stack's serializer, which
// may write it to an undo data file (Serialize), free its payload
// (ReleaseSerializeData) and fill it again before every use (Deserialize).
// Data read back from a large file is read on a worker thread for the one
// step that will use it on the GUI thread (DeserializeFor).

#include "history_export.h"

class IReader;
class IWriter;

class HISTORY_EXPORT KeloCommandData
{
public:
    // The step a command's data is used for.
    enum class Step
    {
        Undo,
        Redo
    };

    KeloCommandData() = default;
    virtual ~KeloCommandData();

    // Writes the items in a fixed order; true only if every write succeeded.
    virtual bool Serialize(IWriter* writer) = 0;
    // Recreates the payload and reads the items in the same order.
    virtual bool Deserialize(IReader* reader) = 0;
    // As Deserialize, but a class may pass over the items that only the other
    // step uses, and do ahead, on the reading thread, what step would
    // otherwise do first on the GUI thread: the payload then serves step
    // alone, and is read again whole before any other use. Deserialize unless
    // a class overrides it.
    virtual bool DeserializeFor(IReader* reader, Step step);
    // Frees the payload that Serialize has written; the object stays.
    virtual void ReleaseSerializeData() = 0;
    // The class's fixed type number, which commands check before casting.
    virtual unsigned int GetDataType() const = 0;

protected:
    // Data objects are never copied: a copy carries nothing.
    KeloCommandData(const KeloCommandData&) {}
    KeloCommandData& operator=(const KeloCommandData&) { return *this; }
};

// The data of commands that keep nothing: it writes and reads no bytes.
class HISTORY_EXPORT EmptyCommandData : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 0xFFFFFFFF;

    EmptyCommandData() = default;
    EmptyCommandData(const EmptyCommandData&) : KeloCommandData() {}
    EmptyCommandData& operator=(const EmptyCommandData&) { return *this; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;
};
