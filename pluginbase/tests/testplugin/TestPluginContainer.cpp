// The root object of the test plug-in file: builds one object of every kind
// of plug-in object and deletes them again on release.

#include "TestAdjustment.h"
#include "TestBrushes.h"
#include "TestImageFilePlugin.h"
#include "TestTool.h"
#include "VNPluginContainer.h"

class TestPluginContainer : public VNPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "pluginbase.testplugin/1.0")
public:
    ~TestPluginContainer() override { ReleasePlugins(); }

    void CreatePlugins() override
    {
        RegisterPlugin(new TestTool);
        RegisterPlugin(new TestImageFilePlugin);
        RegisterPlugin(new TestAdjustment);
        RegisterPlugin(new TestBrushTool);
        RegisterPlugin(new TestBrushFactory);
    }

    void ReleasePlugins() override
    {
        for (VNPlugin* plugin : GetPlugins())
        {
            UnregisterPlugin(plugin);
            // The plug-in objects' destructors are protected in VNPlugin; they
            // are deleted through QObject's public virtual destructor.
            delete static_cast<QObject*>(plugin);
        }
    }
};

#include "TestPluginContainer.moc"
