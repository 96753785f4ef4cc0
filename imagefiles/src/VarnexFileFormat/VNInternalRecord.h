#pragma once
// What every record of the native file shares: the trailing CRC field, the
// write of all fields in file order with one log line on a short write, and
// the one log line of a failed read. Each record names itself ("layer",
// "mask", ...) for its messages, lays out its fields and says which of them
// its CRC covers.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class QIODevice;
class VNInternalFieldWriter;

class VNInternalRecord
{
public:
    virtual ~VNInternalRecord() = default;

    // Writes every field in file order, the CRC field with its current value;
    // false, logged, when the device takes fewer bytes, and false, logged,
    // before any byte when the record holds a string its Read would refuse.
    bool Write(QIODevice* device) const;
    // The CRC over the fields that the record's kind covers; unless a kind
    // says otherwise, chained over every field before the CRC.
    virtual quint32 CalculateCRC() const;
    void UpdateCRC();
    bool CheckCRC() const;
    // The serialised size in bytes.
    virtual quint64 GetSize() const = 0;

    quint32 GetCRC() const { return m_crc; }
    void SetCRC(quint32 crc) { m_crc = crc; }

protected:
    // kind: the word of the messages, "Read <kind> header error.".
    explicit VNInternalRecord(const char* kind);
    VNInternalRecord(const VNInternalRecord&) = default;
    VNInternalRecord& operator=(const VNInternalRecord&) = default;

    // The fields before the CRC, in file order.
    virtual void PutFields(VNInternalFieldWriter& out) const = 0;
    // Whether a reader accepts every string of the record as it is now.
    virtual bool HasReadableStrings() const { return true; }
    // The end of a Read: logs the read message when the fields were not all
    // read, else answers CheckCRC (a mismatch is not logged).
    bool FinishRead(bool fieldsRead) const;

    quint32 m_crc = 0;

private:
    QString Message(const char* action) const;

    const char* m_kind;
};
