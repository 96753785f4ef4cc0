/*
 * Draws random UUIDs until one is not in the set of registered ids. The lookup and the insert are
 * separate steps, so threads sharing a container must hold the lock across both.
 */
#include "KLIDContainer.h"

#include "KLLog.h"

#include <QtCore/QUuid>

QString KLIDContainer::GenerateID() const
{
    QString id;
    do
        id = QUuid::createUuid().toString();
    while (m_ids.contains(id));
    return id;
}

QString KLIDContainer::CreateAndRegisterID()
{
    const QString id = GenerateID();
    // Only an owner that skipped Lock can have registered the same id meanwhile.
    if (m_ids.contains(id))
    {
        KL_LOG_ERROR("src\\KLIDContainer", QStringLiteral("Register an ID error"));
        return id;
    }
    m_ids.insert(id);
    return id;
}

bool KLIDContainer::RegisterID(const QString& id)
{
    // A duplicate leaves the set unchanged and is reported as false.
    if (m_ids.contains(id))
        return false;
    m_ids.insert(id);
    return true;
}

bool KLIDContainer::IsRegisteredID(const QString& id) const
{
    return m_ids.contains(id);
}

void KLIDContainer::UnregisterID(const QString& id)
{
    m_ids.remove(id);
}

void KLIDContainer::Clear()
{
    m_ids.clear();
}

void KLIDContainer::Lock()
{
    // The mutex is not recursive: a second Lock by the same thread before Unlock deadlocks.
    m_mutex.lock();
}

void KLIDContainer::Unlock()
{
    m_mutex.unlock();
}
