#include "KeloCommandData.h"

KeloCommandData::~KeloCommandData() = default;

bool KeloCommandData::DeserializeFor(IReader* reader, Step)
{
    return Deserialize(reader);
}

void KeloCommandData::PrepareStep(Step) {}

bool EmptyCommandData::Serialize(IWriter*)
{
    return true;
}

bool EmptyCommandData::Deserialize(IReader*)
{
    return true;
}

void EmptyCommandData::ReleaseSerializeData() {}

unsigned int EmptyCommandData::GetDataType() const
{
    return DataType;
}
