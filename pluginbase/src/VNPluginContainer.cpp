#include "VNPluginContainer.h"

#include "private/VNPluginContainerPrivate.h"

VNPluginContainer::VNPluginContainer() : QObject(nullptr), d(new VNPluginContainerPrivate(this)) {}

VNPluginContainer::~VNPluginContainer() = default;

void VNPluginContainer::RegisterPlugin(VNPlugin* plugin)
{
    // A null entry would reach the loader, which dereferences every entry, and
    // a second entry of one object would make ReleasePlugins delete it twice.
    if (!plugin || d->plugins.contains(plugin))
        return;
    d->plugins.append(plugin);
}

void VNPluginContainer::UnregisterPlugin(VNPlugin* plugin)
{
    d->plugins.removeOne(plugin);
}

QList<VNPlugin*> VNPluginContainer::GetPlugins()
{
    return d->plugins;
}
