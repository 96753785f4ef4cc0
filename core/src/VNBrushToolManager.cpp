#include "VNBrushToolManager.h"

#include "KLLog.h"
#include "VNBrushPlugin.h"
#include "VNBrushToolManager_p.h"

namespace
{
VNBrushToolManager* s_brushToolManager = nullptr;
} // namespace

VNBrushToolManager::VNBrushToolManager()
    : d(new VNBrushToolManagerPrivate)
{
}

VNBrushToolManager::~VNBrushToolManager()
{
    delete d;
}

void VNBrushToolManager::InitInstance()
{
    if (!s_brushToolManager)
        s_brushToolManager = new VNBrushToolManager;
}

VNBrushToolManager* VNBrushToolManager::GetInstance()
{
    return s_brushToolManager;
}

void VNBrushToolManager::ReleaseInstance()
{
    delete s_brushToolManager;
    s_brushToolManager = nullptr;
}

bool VNBrushToolManager::Register(VNBrushPlugin* plugin)
{
    QString id;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!plugin || std::find(d->plugins.cbegin(), d->plugins.cend(), plugin) != d->plugins.cend())
            return true;
        id = plugin->GetUID();
        if (d->plugins.contains(id))
        {
            KL_LOG_ERROR("src\\VNBrushToolManager",
                         QStringLiteral("id:%1 already registered.%2").arg(id, QStringLiteral("Tool will not register.")));
            return false;
        }
        d->plugins.insert(id, plugin);
        d->registered << id;
    }
    emit Registred(id, plugin);
    return true;
}

bool VNBrushToolManager::Unregister(const QString& id)
{
    VNBrushPlugin* plugin = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        const auto entry = d->plugins.find(id);
        if (entry == d->plugins.end())
            return false;
        plugin = entry.value();
        d->plugins.erase(entry);
        d->registered.removeOne(id);
    }
    emit Unregistred(id, plugin);
    return true;
}

VNBrushPlugin* VNBrushToolManager::GetPlugin(const QString& id)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->plugins.value(id);
}

QString VNBrushToolManager::GetID(VNBrushPlugin* plugin) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->plugins.key(plugin);
}

QStringList VNBrushToolManager::GetRegistered() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->registered;
}

void VNBrushToolManager::SetMainBrushPlugin(VNBrushPlugin* plugin)
{
    if (plugin == d->mainPlugin)
        return;
    if (d->mainPlugin)
        disconnect(d->mainPlugin, &QObject::destroyed, this, &VNBrushToolManager::OnMainBrushPluginDestroyed);
    d->mainPlugin = plugin;
    if (plugin)
        connect(plugin, &QObject::destroyed, this, &VNBrushToolManager::OnMainBrushPluginDestroyed);
}

VNBrushPlugin* VNBrushToolManager::GetMainBrushPlugin() const
{
    return d->mainPlugin;
}

void VNBrushToolManager::OnMainBrushPluginDestroyed()
{
    d->mainPlugin = nullptr;
}
