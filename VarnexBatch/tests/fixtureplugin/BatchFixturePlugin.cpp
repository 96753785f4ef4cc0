// The plug-in file "imagefiles" of the batch server's test trees.

#include "BatchFixtureImageFiles.h"

#include "VNPluginContainer.h"

// Registers one fixture image plug-in on creation and owns it: release unregisters and deletes it,
// at the latest when the container is destroyed.
class BatchFixturePluginContainer : public VNPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "varnexbatch.testplugin/1.0")
public:
    // The base destructor could no longer reach this override.
    ~BatchFixturePluginContainer() override { ReleasePlugins(); }
    void CreatePlugins() override { RegisterPlugin(new BatchFixtureImageFiles); }
    void ReleasePlugins() override
    {
        for (VNPlugin* plugin : GetPlugins())
        {
            UnregisterPlugin(plugin);
            // QObject's virtual destructor lets this delete destroy the whole plug-in.
            delete static_cast<QObject*>(plugin);
        }
    }
};

#include "BatchFixturePlugin.moc"
