#pragma once
// The bookkeeping that the registries of plug-in objects share: objects by id
// in a map, their ids in registration order, both guarded by one mutex so
// that every member of a registry may be called from any thread. A registry
// owns none of the objects; its signals and log lines are its own.

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <algorithm>
#include <mutex>

template <class Object>
struct VNIdRegistry
{
    enum class Added
    {
        Stored,  // a new entry under the id
        Present, // a null object, or one already registered: nothing to do
        Taken    // another object has the id
    };

    QMap<QString, Object*>& objects;
    QStringList& registered;
    std::mutex& mutex;

    // idOf(object) is asked for the id only when the object is new.
    template <class IdOf>
    Added Add(Object* object, IdOf idOf, QString& id) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!object || std::find(objects.cbegin(), objects.cend(), object) != objects.cend())
            return Added::Present;
        id = idOf(object);
        if (objects.contains(id))
            return Added::Taken;
        objects.insert(id, object);
        registered << id;
        return Added::Stored;
    }
    // The object that had the id, null when none.
    Object* Remove(const QString& id) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto entry = objects.find(id);
        if (entry == objects.end())
            return nullptr;
        Object* object = entry.value();
        objects.erase(entry);
        registered.removeOne(id);
        return object;
    }
    Object* Find(const QString& id) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return objects.value(id);
    }
    QString IdOf(Object* object) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return object ? objects.key(object) : QString();
    }
    QStringList Ids() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return registered;
    }
};
