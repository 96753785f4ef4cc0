#pragma once

#include "utils_export.h"

#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>

// Makes and remembers unique id strings (braced lower-case QUuid strings).
// The members do not lock by themselves: an owner that shares one container
// between threads brackets its calls with Lock and Unlock.
class UTILS_EXPORT KLIDContainer
{
public:
    KLIDContainer() = default;
    KLIDContainer(const KLIDContainer&) = delete;
    KLIDContainer& operator=(const KLIDContainer&) = delete;

    // A fresh id that is not registered yet; it is not registered by this call.
    QString GenerateID() const;
    QString CreateAndRegisterID();
    // Accepts any string, so ids read back from files keep their stored value.
    bool RegisterID(const QString& id);
    bool IsRegisteredID(const QString& id) const;
    void UnregisterID(const QString& id);
    void Clear();

    void Lock();
    void Unlock();

private:
    QMutex m_mutex;
    QSet<QString> m_ids;
};
