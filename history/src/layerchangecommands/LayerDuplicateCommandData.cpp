/*
 * Holds the index of the layer to duplicate, in its own allocation so that "not set" differs from
 * index 0. GetLayerId and Serialize return false until SetLayerId or Deserialize supplies one, and
 * again after ReleaseSerializeData.
 */
#include "LayerDuplicateCommandData.h"

#include "IReader.h"
#include "IWriter.h"

LayerDuplicateCommandData::LayerDuplicateCommandData(QItemSelectionModel* selection)
    : SelectionData(selection, -1)
{
}

LayerDuplicateCommandData::~LayerDuplicateCommandData() = default;

void LayerDuplicateCommandData::SetLayerId(unsigned int index)
{
    m_index = std::make_unique<unsigned int>(index);
}

bool LayerDuplicateCommandData::GetLayerId(unsigned int& index) const
{
    if (!m_index)
        return false;
    index = *m_index;
    return true;
}

bool LayerDuplicateCommandData::Serialize(IWriter* writer)
{
    return writer && m_index && writer->WriteUInt(*m_index);
}

bool LayerDuplicateCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // ReadUInt fills the value in place, so it has to exist first.
    if (!m_index)
        m_index = std::make_unique<unsigned int>(0);
    return reader->ReadUInt(*m_index);
}

void LayerDuplicateCommandData::ReleaseSerializeData()
{
    m_index.reset();
}

unsigned int LayerDuplicateCommandData::GetDataType() const
{
    return DataType;
}
