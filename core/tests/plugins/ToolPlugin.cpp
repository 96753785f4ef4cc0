// A plug-in file with one tool object; the tests copy it under the base names
// of the tool, adjustment and filter plug-ins.

#include "TestContainer.h"

class ToolPluginContainer : public TestContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CORE_TEST_PLUGIN_IID)
public:
    void CreatePlugins() override { RegisterPlugin(new TestToolObject); }
};

#include "ToolPlugin.moc"
