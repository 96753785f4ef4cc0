/*
 * Keeps what is needed to bring deleted channels back, in a map sorted by channel index. The first
 * InsertUndoData or a Deserialize creates the record, and ReleaseSerializeData frees it; without
 * one, lookups fail and the channel list is empty. Serialize and Deserialize must keep the same
 * field order: the count, then index, name, offset and image for each channel.
 */
#include "DeleteChannelCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCommandSupport.h"

#include <map>

namespace
{
const char* const kDeleteChannelDataPath = "src\\channelcommands\\deletechannelcommanddata";
} // namespace

struct DeleteChannelCommandData::Entry
{
    QString name;
    QPoint offset;
    Image image;
};

struct DeleteChannelCommandData::Entries
{
    // The sorted keys give GetChannels its ascending order, which the undo of the deletion relies
    // on.
    std::map<unsigned int, Entry> byIndex;
};

DeleteChannelCommandData::DeleteChannelCommandData() = default;

DeleteChannelCommandData::~DeleteChannelCommandData() = default;

void DeleteChannelCommandData::InsertUndoData(unsigned int index, const QString& name, const QPoint& offset,
                                              const Image& image)
{
    KLCommandSupport::Logged(kDeleteChannelDataPath, [&] {
        // A second call for the same index changes nothing: emplace keeps the entry that is there.
        KLCommandSupport::Record(m_entries).byIndex.emplace(index, Entry{name, offset, image});
    });
}

bool DeleteChannelCommandData::GetUndoData(unsigned int index, QString& name, QPoint& offset, Image& image) const
{
    // The output arguments are set only when the index is found.
    if (!m_entries)
        return false;
    const auto found = m_entries->byIndex.find(index);
    if (found == m_entries->byIndex.end())
        return false;
    name = found->second.name;
    offset = found->second.offset;
    image = found->second.image;
    return true;
}

QList<unsigned int> DeleteChannelCommandData::GetChannels() const
{
    QList<unsigned int> channels;
    if (m_entries)
    {
        for (const auto& entry : m_entries->byIndex)
            channels.append(entry.first);
    }
    return channels;
}

bool DeleteChannelCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_entries)
        return false;
    return KLCommandSupport::Guarded(kDeleteChannelDataPath, [&] {
        bool written = writer->WriteInt(int(m_entries->byIndex.size()));
        for (const auto& entry : m_entries->byIndex)
        {
            // The write stands before the && so that it runs even after an earlier failure; one
            // failed write still makes the result false.
            written = writer->WriteUInt(entry.first) && written;
            written = writer->WriteString(entry.second.name) && written;
            written = writer->WritePoint(entry.second.offset) && written;
            written = writer->WriteTiledImage(entry.second.image) && written;
        }
        return written;
    });
}

bool DeleteChannelCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The former record is replaced before reading starts, so a failed read does not bring it
    // back.
    m_entries = std::make_unique<Entries>();
    const bool read = KLCommandSupport::Guarded(kDeleteChannelDataPath, [&] {
        int count = 0;
        // A count of 0 is valid and gives an empty record, which Serialize accepts, unlike no
        // record at all.
        if (!reader->ReadInt(count) || count < 0)
            return false;
        for (int i = 0; i < count; ++i)
        {
            unsigned int index = 0;
            Entry entry;
            if (!reader->ReadUInt(index) || !reader->ReadString(entry.name) || !reader->ReadPoint(entry.offset)
                || !reader->ReadTiledImage(entry.image))
                return false;
            m_entries->byIndex[index] = entry;
        }
        return true;
    });
    // A read that stopped halfway leaves no record, so an undo cannot restore just some of the
    // channels.
    if (!read)
        m_entries.reset();
    return read;
}

void DeleteChannelCommandData::ReleaseSerializeData()
{
    m_entries.reset();
}

unsigned int DeleteChannelCommandData::GetDataType() const
{
    return DataType;
}
