// A brush presets plug-in file: one brush factory under the id the
// application keeps it by, besides a tool object.

#include "IBrushFactory.h"
#include "TestContainer.h"

#include <QtCore/QSet>

namespace
{
// Each factory call answers with an empty set, null or false, so this object can be registered and
// looked up but makes no brush. It is a VNPlugin as well, since that is the type TestContainer
// releases.
class TestBrushFactory : public VNPlugin, public IBrushFactory
{
public:
    QString GetName() override { return QStringLiteral("Test brushes"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{00000000-0000-0000-0000-000000000002}"); }
    QSet<QString> GetBrushTypes() override { return {}; }
    IBrush* CreateBrush(const QString&) override { return nullptr; }
    IBrush* CloneBrush(const IBrush*) override { return nullptr; }
    bool ReleaseBrush(IBrush*) override { return false; }
    IPixmapBrush* ToPixmapBrush(IBrush*) override { return nullptr; }
    IBrushShapeDynamics* ToShapeDynamics(IBrush*) override { return nullptr; }
    IBrushColorDynamics* ToColorDynamics(IBrush*) override { return nullptr; }
};
} // namespace

class BrushPluginContainer : public TestContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CORE_TEST_PLUGIN_IID)
public:
    void CreatePlugins() override
    {
        // Both objects belong to the container from here on: TestContainer::ReleasePlugins
        // unregisters and deletes them, at the latest in its destructor.
        RegisterPlugin(new TestToolObject);
        RegisterPlugin(new TestBrushFactory);
    }
};

#include "BrushPlugin.moc"
