/*
 * Makes, copies and destroys brushes through registered functions: makers are looked up by kind
 * id, copiers and destroyers by run-time class. A brush made or copied here enters m_live, and
 * ReleaseBrush destroys a brush only if it finds it there. Registration has to come first, since
 * an unknown key gives null or false. The registered functions run with the mutex held, so they
 * must not call back into the factory.
 */
#include "BrushFactory.h"

#include <typeinfo>

BrushFactory::BrushFactory()
    : VNPlugin(nullptr)
{
}

BrushFactory::~BrushFactory() = default;

QString BrushFactory::GetName()
{
    return tr("Basic brushes");
}

int BrushFactory::GetVersion()
{
    return 1;
}

QString BrushFactory::GetUID()
{
    return QStringLiteral("{00000000-0000-0000-0000-000000000002}");
}

QSet<QString> BrushFactory::GetBrushTypes()
{
    QMutexLocker locker(&m_lock);
    return m_typeIds;
}

IBrush* BrushFactory::CreateBrush(const QString& typeID)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_creators.find(typeID);
    if (found == m_creators.end())
        return nullptr;
    IBrush* brush = found->second();
    if (brush)
        m_live.insert(brush);
    return brush;
}

IBrush* BrushFactory::CloneBrush(const IBrush* brush)
{
    QMutexLocker locker(&m_lock);
    if (!brush)
        return nullptr;
    const auto found = m_cloners.find(KLTypeInfo(typeid(*brush)));
    if (found == m_cloners.end())
        return nullptr;
    IBrush* copy = found->second(brush);
    if (copy)
        m_live.insert(copy);
    return copy;
}

bool BrushFactory::ReleaseBrush(IBrush* brush)
{
    QMutexLocker locker(&m_lock);
    // The removal comes before typeid reads the object, so a null, foreign or already released
    // pointer is turned away without being dereferenced.
    if (!m_live.remove(brush))
        return false;
    const auto found = m_releasers.find(KLTypeInfo(typeid(*brush)));
    return found != m_releasers.end() && found->second(brush);
}

IPixmapBrush* BrushFactory::ToPixmapBrush(IBrush* brush)
{
    QMutexLocker locker(&m_lock);
    // The lock keeps ReleaseBrush on another thread from destroying the brush during the cast;
    // null gives null.
    return dynamic_cast<IPixmapBrush*>(brush);
}

IBrushShapeDynamics* BrushFactory::ToShapeDynamics(IBrush* brush)
{
    QMutexLocker locker(&m_lock);
    return dynamic_cast<IBrushShapeDynamics*>(brush);
}

IBrushColorDynamics* BrushFactory::ToColorDynamics(IBrush* brush)
{
    QMutexLocker locker(&m_lock);
    return dynamic_cast<IBrushColorDynamics*>(brush);
}

bool BrushFactory::RegisterCreator(const QString& typeID, Maker maker)
{
    QMutexLocker locker(&m_lock);
    // The id is listed only when its maker was new, so GetBrushTypes names exactly the keys
    // CreateBrush can find.
    if (!m_creators.emplace(typeID, maker).second)
        return false;
    m_typeIds.insert(typeID);
    return true;
}

bool BrushFactory::RegisterCloner(const KLTypeInfo& type, Copier copier)
{
    QMutexLocker locker(&m_lock);
    return m_cloners.emplace(type, copier).second;
}

bool BrushFactory::RegisterReleaser(const KLTypeInfo& type, Releaser releaser)
{
    QMutexLocker locker(&m_lock);
    return m_releasers.emplace(type, releaser).second;
}
