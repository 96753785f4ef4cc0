// A plug-in container that hands out no plug-in object.

#include "TestContainer.h"

class EmptyPluginContainer : public TestContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CORE_TEST_PLUGIN_IID)
public:
    void CreatePlugins() override {}
};

#include "EmptyPlugin.moc"
