#pragma once
// The base of every plug-in file's root object: keeps the list of the plug-in
// objects that the derived container builds in CreatePlugins. The container
// does not own them; the derived ReleasePlugins deletes them.

#include "pluginbase_export.h"
#include "VNIPluginContainer.h"

#include <QtCore/QObject>
#include <QtCore/QScopedPointer>

class VNPluginContainerPrivate;

class PLUGINBASE_EXPORT VNPluginContainer : public QObject, public VNIPluginContainer
{
    Q_OBJECT
    Q_INTERFACES(VNIPluginContainer)
public:
    VNPluginContainer();
    ~VNPluginContainer() override;

    // Appends the object; a null object or one already registered is refused.
    void RegisterPlugin(VNPlugin* plugin);
    // Removes the object; one that is not registered is ignored.
    void UnregisterPlugin(VNPlugin* plugin);
    // A copy of the list in registration order.
    QList<VNPlugin*> GetPlugins() override;

private:
    Q_DISABLE_COPY(VNPluginContainer)
    QScopedPointer<VNPluginContainerPrivate> d;
};
