/*
 * Supplies the defaults for command data: a type that does not care which step it is read for
 * reads everything, and the empty type writes and reads nothing, so that its two sides agree.
 */
#include "KeloCommandData.h"

KeloCommandData::~KeloCommandData() = default;

bool KeloCommandData::DeserializeFor(IReader* reader, Step)
{
    return Deserialize(reader);
}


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
