#pragma once
// The base of the test plug-in files' root objects: releasing deletes every
// plug-in object that the file's CreatePlugins registered.

#include "VNPlugin.h"
#include "VNPluginContainer.h"

// The test files answer this id of their own; the loader looks only for the
// container interface.
#define CORE_TEST_PLUGIN_IID "core.testplugin/1.0"

class TestContainer : public VNPluginContainer
{
public:
    ~TestContainer() override { ReleasePlugins(); }

    void ReleasePlugins() override
    {
        for (VNPlugin* plugin : GetPlugins())
        {
            UnregisterPlugin(plugin);
            // VNPlugin's destructor is protected; QObject's is public and virtual.
            delete static_cast<QObject*>(plugin);
        }
    }
};

// A plug-in object that registers nowhere, as tools do with their own registries.
class TestToolObject : public VNPlugin
{
public:
    QString GetName() override { return QStringLiteral("Test tool"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{7e0f0000-0000-0000-0000-0000000000c1}"); }
};
