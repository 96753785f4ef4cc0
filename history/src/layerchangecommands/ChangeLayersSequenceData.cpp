/*
 * Keeps a layer sequence, a list of selected rows and a flag, and moves them to and from a stream.
 * The constructor or Deserialize fills one Values object, and ReleaseSerializeData drops it. While
 * it is gone the getters answer empty lists and false, and Serialize fails until Deserialize makes
 * it anew.
 */
#include "ChangeLayersSequenceData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLLayerOpsSupport.h"

struct ChangeLayersSequenceData::Values
{
    QList<unsigned int> sequence;
    QList<int> rows;
    bool layerSelected = false;
};

namespace
{
// These overloads let the list templates below choose the stream call by entry type, so both lists
// share one layout.
bool SequenceReadValue(IReader& reader, unsigned int& value)
{
    return reader.ReadUInt(value);
}

bool SequenceReadValue(IReader& reader, int& value)
{
    return reader.ReadInt(value);
}

bool SequenceWriteValue(IWriter& writer, unsigned int value)
{
    return writer.WriteUInt(value);
}

bool SequenceWriteValue(IWriter& writer, int value)
{
    return writer.WriteInt(value);
}

// The count as an int, then every entry.
template <class T>
bool SequenceWriteList(IWriter& writer, const QList<T>& list)
{
    // A list holding 4 and 7 goes out as 2, 4, 7; an empty one as a single 0.
    bool written = writer.WriteInt(list.size());
    // The write stands left of the &&, so later entries still go out after one has failed, and the
    // failure is kept in the result.
    for (const T& value : list)
        written = SequenceWriteValue(writer, value) && written;
    return written;
}

// Appends entries one by one as they are read, so a huge count in a cut
// record ends at the first missing entry.
template <class T>
bool SequenceReadList(IReader& reader, QList<T>& list)
{
    int count = 0;
    if (!reader.ReadInt(count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i)
    {
        T value{};
        if (!SequenceReadValue(reader, value))
            return false;
        list.append(value);
    }
    return true;
}
} // namespace

ChangeLayersSequenceData::ChangeLayersSequenceData(const QList<unsigned int>& sequence, const QList<int>& selectedRows,
                                                   bool layerSelected)
    : m_values(std::make_unique<Values>())
{
    m_values->sequence = sequence;
    m_values->rows = selectedRows;
    m_values->layerSelected = layerSelected;
}

ChangeLayersSequenceData::~ChangeLayersSequenceData() = default;

QList<unsigned int> ChangeLayersSequenceData::GetRedoSequence() const
{
    return m_values ? m_values->sequence : QList<unsigned int>();
}

QList<int> ChangeLayersSequenceData::GetSelectedRows() const
{
    return m_values ? m_values->rows : QList<int>();
}

bool ChangeLayersSequenceData::IsLayerSel() const
{
    return m_values && m_values->layerSelected;
}

bool ChangeLayersSequenceData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    bool written = KLLayerOps::WriteFlag(*writer, m_values->layerSelected);
    written = SequenceWriteList(*writer, m_values->sequence) && written;
    written = SequenceWriteList(*writer, m_values->rows) && written;
    return written;
}

bool ChangeLayersSequenceData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    if (!m_values)
        m_values = std::make_unique<Values>();
    // SequenceReadList only appends, so old entries would otherwise stay in front of those read.
    m_values->sequence.clear();
    m_values->rows.clear();
    // Same order as in Serialize. The first failure skips the remaining reads and leaves what was
    // read so far in place.
    return KLLayerOps::ReadFlag(*reader, m_values->layerSelected) &&
           SequenceReadList(*reader, m_values->sequence) && SequenceReadList(*reader, m_values->rows);
}

void ChangeLayersSequenceData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int ChangeLayersSequenceData::GetDataType() const
{
    return DataType;
}
