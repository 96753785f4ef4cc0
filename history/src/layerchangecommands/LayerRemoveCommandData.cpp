/*
 * Holds one record for each layer to be removed, taken from the document while the layer still
 * exists, and writes the records to or reads them from a file. The list is created on first use
 * and can be dropped after saving; until it is read back, the count is 0 and lookups fail.
 */
#include "LayerRemoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"

#include <algorithm>

LayerRemoveCommandData::LayerRemoveCommandData(QItemSelectionModel* selectionModel)
    : SelectionData(selectionModel, -1)
{
}

LayerRemoveCommandData::~LayerRemoveCommandData() = default;

void LayerRemoveCommandData::AddLayerInfo(unsigned int index, KLDocumentInterface* document)
{
    if (!m_layers)
        m_layers = std::make_unique<QVector<LayerDataItem>>();
    LayerDataItem item;
    FillLayerDataItem(index, document, item);
    m_layers->append(item);
    // Sorting after each append keeps the order independent of the order of the calls.
    // LayerRemoveCommand relies on it when it walks the list from either end.
    std::sort(m_layers->begin(), m_layers->end());
}

unsigned int LayerRemoveCommandData::GetLayerCount() const
{
    return m_layers ? unsigned(m_layers->size()) : 0u;
}

bool LayerRemoveCommandData::GetLayerInfo(LayerDataItem& item, unsigned int i) const
{
    if (!m_layers || i >= unsigned(m_layers->size()))
        return false;
    item = m_layers->at(int(i));
    return true;
}

bool LayerRemoveCommandData::Serialize(IWriter* writer)
{
    if (!m_layers || !writer)
        return false;
    bool written = writer->WriteUInt(unsigned(m_layers->size()));
    // The write comes before the && so that later records are still attempted after one has
    // failed.
    for (const LayerDataItem& item : *m_layers)
        written = WriteLayerDataItem(writer, item) && written;
    return written;
}

bool LayerRemoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Earlier records are dropped before anything is read. A failure part way leaves the records
    // read so far in the list.
    m_layers = std::make_unique<QVector<LayerDataItem>>();
    unsigned int count = 0;
    if (!reader->ReadUInt(count))
        return false;
    // The count is not trusted for an allocation: a damaged one ends with
    // the file.
    for (unsigned int i = 0; i < count; ++i)
    {
        LayerDataItem item;
        if (!ReadLayerDataItem(reader, item))
            return false;
        m_layers->append(item);
    }
    return true;
}

void LayerRemoveCommandData::ReleaseSerializeData()
{
    m_layers.reset();
}

unsigned int LayerRemoveCommandData::GetDataType() const
{
    return DataType;
}
