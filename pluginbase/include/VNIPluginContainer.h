#pragma once
// The interface of the root object of every plug-in file. The loader asks the
// root object for the interface id below; a file whose root object does not
// answer it is not a plug-in of the system.

#include "pluginbase_export.h"

#include <QtCore/QList>
#include <QtCore/QtPlugin>

class VNPlugin;

#define VNIPluginContainer_iid "Varnex.PluginContainer/1.0"

class PLUGINBASE_EXPORT VNIPluginContainer
{
public:
    // Builds the plug-in objects of the file and registers each with the container.
    virtual void CreatePlugins() = 0;
    // Unregisters every plug-in object of the container and deletes it.
    virtual void ReleasePlugins() = 0;
    // The registered plug-in objects in registration order.
    virtual QList<VNPlugin*> GetPlugins() = 0;
    virtual ~VNIPluginContainer();
};

Q_DECLARE_INTERFACE(VNIPluginContainer, VNIPluginContainer_iid)
