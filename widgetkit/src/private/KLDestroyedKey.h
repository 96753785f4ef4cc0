#pragma once
// Finding the map entry of an object from its destroyed() signal: by then the
// object is a plain QObject being torn down, so only its address is compared
// (no cast to the key's class).

#include <QtCore/QObject>

template <class Map>
typename Map::iterator FindDestroyedKey(Map& map, const QObject* object)
{
    for (auto it = map.begin(); it != map.end(); ++it)
        if (static_cast<const void*>(it.key()) == static_cast<const void*>(object))
            return it;
    return map.end();
}
