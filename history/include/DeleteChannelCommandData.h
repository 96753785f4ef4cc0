#pragma once
// The data of deleted extra channels: per channel index (among the extra
// channels, from 0) its name, position and a copy of its image, in a map
// that the first InsertUndoData (or Deserialize) creates and
// ReleaseSerializeData frees.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <memory>

class HISTORY_EXPORT DeleteChannelCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 30;

    DeleteChannelCommandData();
    ~DeleteChannelCommandData() override;
    DeleteChannelCommandData(const DeleteChannelCommandData&) = delete;
    DeleteChannelCommandData& operator=(const DeleteChannelCommandData&) = delete;

    // The first entry stored under an index stays.
    void InsertUndoData(unsigned int index, const QString& name, const QPoint& offset, const Image& image);
    bool GetUndoData(unsigned int index, QString& name, QPoint& offset, Image& image) const;
    // Ascending; empty without a map.
    QList<unsigned int> GetChannels() const;

    bool Serialize(IWriter* writer) override;
    // A record cut anywhere leaves the data without a map.
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Entry;
    struct Entries;
    std::unique_ptr<Entries> m_entries;
};
