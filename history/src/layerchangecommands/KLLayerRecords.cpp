/*
 * Keeps a sorted, duplicate-free list of saved layers and moves it to and from a stream. Add
 * maintains the order and uniqueness; Read takes the records as they come, without sorting or
 * checking them.
 */
#include "KLLayerRecords.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLDocumentInterface.h"

#include <algorithm>

namespace KLLayerRecords
{
bool Add(QVector<LayerDataItem>& records, unsigned int index, KLDocumentInterface* document, bool mergeFlag)
{
    // With three layers, indexes 1 and 2 are accepted while 0 and 3 are refused.
    if (!document || index == 0 || index >= document->GetLayersCount())
        return false;
    const bool listed = std::any_of(records.cbegin(), records.cend(),
                                    [index](const LayerDataItem& item) { return item.index == index; });
    if (listed)
        return false;
    LayerDataItem item;
    FillLayerDataItem(index, document, item);
    // Set after the fill so that the argument decides the flag.
    item.mergeFlag = mergeFlag;
    records.append(item);
    // Sorting can shift existing records: adding 5 and then 2 puts layer 2 at position 0, so a
    // position is not a lasting handle.
    std::sort(records.begin(), records.end());
    return true;
}

bool Get(const QVector<LayerDataItem>& records, unsigned int position, LayerDataItem& item)
{
    if (position >= unsigned(records.size()))
        return false;
    item = records.at(int(position));
    return true;
}

bool Write(IWriter& writer, const QVector<LayerDataItem>& records)
{
    bool written = writer.WriteUInt(unsigned(records.size()));
    for (const LayerDataItem& item : records)
        written = WriteLayerDataItem(&writer, item) && written;
    return written;
}

bool Read(IReader& reader, QVector<LayerDataItem>& records)
{
    records.clear();
    unsigned int count = 0;
    if (!reader.ReadUInt(count))
        return false;
    for (unsigned int i = 0; i < count; ++i)
    {
        LayerDataItem item;
        // Records read before the failure stay in the list, so a caller has to heed the false.
        if (!ReadLayerDataItem(&reader, item))
            return false;
        records.append(item);
    }
    return true;
}
} // namespace KLLayerRecords
