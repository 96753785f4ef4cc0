#pragma once
// The clone function of an item type: a copy by the type's copy constructor, or
// null for null or an item of another type id.

#include "GeometryItem.h"

template <class Item, int TypeId>
GeometryItem* cloneItemOfType(const GeometryItem* item)
{
    if (!item || item->geometryType() != TypeId)
        return nullptr;
    const auto* typed = dynamic_cast<const Item*>(item);
    return typed ? new Item(*typed) : nullptr;
}
