/*
 * Binds the three brush classes to a factory and hands that factory to the plug-in container.
 * BrushStoreKind turns one class into plain make, copy and destroy functions, which RegisterKinds
 * enters under the class's kind id and type. CreatePlugins builds and registers the factory, and
 * ReleasePlugins undoes this, at the latest from the destructor.
 */
#include "BrushStore.h"

#include "BrushFactory.h"
#include "PixmapBrush.h"
#include "RoundBrush.h"
#include "SoftRoundBrush.h"

#include <typeinfo>

namespace
{
// The make, copy and destroy functions of one brush class.
template <class Brush>
struct BrushStoreKind
{
    static IBrush* Make() { return new Brush; }

    static IBrush* Copy(const IBrush* source)
    {
        if (!source || source->GetTypeID() != Brush::KindId())
            return nullptr;
        const auto* brush = dynamic_cast<const Brush*>(source);
        return brush ? new Brush(*brush) : nullptr;
    }

    static bool Destroy(IBrush* target)
    {
        if (!target || target->GetTypeID() != Brush::KindId())
            return false;
        auto* brush = dynamic_cast<Brush*>(target);
        if (!brush)
            return false;
        // QObject's virtual destructor runs the whole chain, including BrushBase, which frees the
        // private part.
        delete static_cast<QObject*>(brush);
        return true;
    }

    static void Register(BrushFactory& factory)
    {
        factory.RegisterCreator(Brush::KindId(), &Make);
        factory.RegisterCloner(typeid(Brush), &Copy);
        factory.RegisterReleaser(typeid(Brush), &Destroy);
    }
};
} // namespace

BrushStore::BrushStore() = default;

BrushStore::~BrushStore()
{
    ReleasePlugins();
}

void BrushStore::RegisterKinds(BrushFactory& factory)
{
    BrushStoreKind<RoundBrush>::Register(factory);
    BrushStoreKind<PixmapBrush>::Register(factory);
    BrushStoreKind<SoftRoundBrush>::Register(factory);
}

void BrushStore::CreatePlugins()
{
    auto* factory = new BrushFactory;
    // The kinds go in before the container gets the factory, so it is not registered empty.
    RegisterKinds(*factory);
    RegisterPlugin(factory);
}

void BrushStore::ReleasePlugins()
{
    for (VNPlugin* plugin : GetPlugins())
    {
        auto* factory = qobject_cast<BrushFactory*>(plugin);
        if (!factory)
            continue;
        // Unregistering comes first, while the pointer is still valid.
        UnregisterPlugin(plugin);
        delete static_cast<QObject*>(factory);
    }
}
