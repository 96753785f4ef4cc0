/*
 * Keeps the brush plug-ins under their UIDs for the whole process and remembers one plug-in as the
 * main brush. InitInstance() has to run before GetInstance() returns anything but null.
 * Registration and lookups go through a short-lived VNIdRegistry built on the private object's
 * containers and mutex, and Register() and Unregister() send a signal only when they add or remove
 * a plug-in. The main brush is tracked separately and is not tied to registration.
 */
#include "VNBrushToolManager.h"

#include "KLLog.h"
#include "VNBrushPlugin.h"
#include "VNBrushToolManager_p.h"
#include "VNIdRegistry.h"

namespace
{
VNBrushToolManager* s_brushToolManager = nullptr;

QString BrushIdOf(VNBrushPlugin* plugin)
{
    return plugin->GetUID();
}

VNIdRegistry<VNBrushPlugin> BrushRegistry(VNBrushToolManagerPrivate* d)
{
    return {d->plugins, d->registered, d->mutex};
}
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
    using Added = VNIdRegistry<VNBrushPlugin>::Added;
    QString id;
    // Adding the same plug-in again succeeds without a signal, while a second plug-in with an id
    // in use is refused and logged.
    switch (BrushRegistry(d).Add(plugin, BrushIdOf, id))
    {
    case Added::Present:
        return true;
    case Added::Taken:
        KL_LOG_ERROR("src\\VNBrushToolManager",
                     QStringLiteral("id:%1 already registered.%2").arg(id, QStringLiteral("Tool will not register.")));
        return false;
    case Added::Stored:
        break;
    }
    emit Registred(id, plugin);
    return true;
}

bool VNBrushToolManager::Unregister(const QString& id)
{
    VNBrushPlugin* plugin = BrushRegistry(d).Remove(id);
    if (!plugin)
        return false;
    emit Unregistred(id, plugin);
    return true;
}

VNBrushPlugin* VNBrushToolManager::GetPlugin(const QString& id)
{
    return BrushRegistry(d).Find(id);
}

QString VNBrushToolManager::GetID(VNBrushPlugin* plugin) const
{
    return BrushRegistry(d).IdOf(plugin);
}

QStringList VNBrushToolManager::GetRegistered() const
{
    return BrushRegistry(d).Ids();
}

void VNBrushToolManager::SetMainBrushPlugin(VNBrushPlugin* plugin)
{
    if (plugin == d->mainPlugin)
        return;
    // OnMainBrushPluginDestroyed() clears the pointer without asking who sent the signal, so the
    // old plug-in must be disconnected or its end would clear the new choice.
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
