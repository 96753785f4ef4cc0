/*
 * Tests the registration list of VNPluginContainer, its casts to the interface, and the defaults
 * of VNPlugin. Before every test, init builds a fresh container and three plug-in objects, which
 * the test class itself owns and p hands out as base pointers. The tests then register and
 * unregister them in various orders and compare the whole list. No test depends on what another
 * left behind.
 */
#include "VNPlugin.h"
#include "VNPluginContainer.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>

#include <memory>

// Named, not anonymous: the test class's members and lambdas hold these types.
namespace PluginContainerTest
{
// Supplies just the pure virtual methods, so the interface type and product version seen by the
// tests are those of VNPlugin.
class Plugin : public VNPlugin
{
public:
    QString GetName() override { return QStringLiteral("Plugin"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{11111111-0000-0000-0000-000000000000}"); }
};

// A container whose plug-in objects are made by the test.
class Container : public VNPluginContainer
{
public:
    // Both are empty because the test class owns the objects; deleting them here as well would
    // destroy them twice.
    void CreatePlugins() override {}
    void ReleasePlugins() override {}
};
} // namespace PluginContainerTest
using namespace PluginContainerTest;

class TestPluginContainer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot before each test function. The assignments also delete the container
    // and objects of the previous test, so pointers must not be kept between tests.
    void init()
    {
        container = std::make_unique<Container>();
        for (auto& plugin : plugins)
            plugin = std::make_unique<Plugin>();
    }

    void newContainerIsEmptyAndParentless()
    {
        QVERIFY(container->GetPlugins().isEmpty());
        QVERIFY(!container->parent());
    }

    void keepsRegistrationOrder()
    {
        // The order 2, 0, 1 differs from the array order, so a list sorted by index would not
        // pass.
        container->RegisterPlugin(p(2));
        container->RegisterPlugin(p(0));
        container->RegisterPlugin(p(1));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(container->GetPlugins(), (QList<VNPlugin*>{p(2), p(0), p(1)}));
    }

    void getPluginsHandsOutACopy()
    {
        container->RegisterPlugin(p(0));
        QList<VNPlugin*> list = container->GetPlugins();
        // Empties only the local list; the container must still report its one entry.
        list.clear();
        QCOMPARE(container->GetPlugins(), QList<VNPlugin*>{p(0)});
    }

    void nullIsRefused()
    {
        container->RegisterPlugin(nullptr);
        container->RegisterPlugin(p(0));
        // Null is tried on an empty list and on a filled one, and neither call may leave an entry.
        container->RegisterPlugin(nullptr);
        QCOMPARE(container->GetPlugins(), QList<VNPlugin*>{p(0)});
    }

    // A second registration would make the loader see the object twice and
    // the derived container delete it twice.
    void secondRegistrationIsRefused()
    {
        container->RegisterPlugin(p(0));
        container->RegisterPlugin(p(1));
        container->RegisterPlugin(p(0));
        QCOMPARE(container->GetPlugins(), (QList<VNPlugin*>{p(0), p(1)}));

        // UnregisterPlugin removes a single match, so a hidden second entry of p(0) would still
        // show up here.
        container->UnregisterPlugin(p(0));
        QCOMPARE(container->GetPlugins(), QList<VNPlugin*>{p(1)});
    }

    void unregisterRemovesOnlyThatObject()
    {
        container->RegisterPlugin(p(0));
        container->RegisterPlugin(p(1));
        container->RegisterPlugin(p(2));
        container->UnregisterPlugin(p(1));
        QCOMPARE(container->GetPlugins(), (QList<VNPlugin*>{p(0), p(2)}));
        // An object can come back after it left.
        container->RegisterPlugin(p(1));
        // A returning object goes to the end, not back to its old place between p(0) and p(2).
        QCOMPARE(container->GetPlugins(), (QList<VNPlugin*>{p(0), p(2), p(1)}));
    }

    void unregisterIgnoresUnknownAndNull()
    {
        container->RegisterPlugin(p(0));
        // p(1) exists but was never registered, so the search finds no match and p(0) stays.
        container->UnregisterPlugin(p(1));
        container->UnregisterPlugin(nullptr);
        QCOMPARE(container->GetPlugins(), QList<VNPlugin*>{p(0)});
    }

    // The container never owns the plug-in objects: neither unregistering
    // nor destroying the container deletes them.
    void doesNotOwnPluginObjects()
    {
        // A QPointer turns null when its object is deleted, which makes the deletion visible
        // without touching freed memory. The first object has left the list before the container
        // goes; the second is still in it.
        QPointer<VNPlugin> first(p(0));
        QPointer<VNPlugin> second(p(1));
        container->RegisterPlugin(p(0));
        container->RegisterPlugin(p(1));
        container->UnregisterPlugin(p(0));
        container.reset();
        QVERIFY(first);
        QVERIFY(second);
    }

    // Each row pairs a name given to qt_metacast with the part of the object it must return. The
    // id must match in full, so the one ending in 2.0 gives null although only the version
    // differs.
    void metaCastAnswers_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("class name") << QByteArray("VNPluginContainer") << "container";
        QTest::newRow("interface name") << QByteArray("VNIPluginContainer") << "interface";
        QTest::newRow("interface id") << QByteArray("Varnex.PluginContainer/1.0") << "interface";
        QTest::newRow("QObject") << QByteArray("QObject") << "container";
        QTest::newRow("other id") << QByteArray("Varnex.PluginContainer/2.0") << "none";
        QTest::newRow("plug-in object") << QByteArray("VNPlugin") << "none";
    }
    void metaCastAnswers()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, part);
        // The result is an untyped pointer, so the expected address has to be cast to the right
        // base before its type is lost. The QObject and interface parts lie at different addresses
        // in the object.
        void* expected = nullptr;
        if (part == QLatin1String("container"))
            expected = static_cast<QObject*>(container.get());
        else if (part == QLatin1String("interface"))
            expected = static_cast<VNIPluginContainer*>(container.get());
        QCOMPARE(container->qt_metacast(name.constData()), expected);
    }

    void interfaceCastFindsTheInterfacePart()
    {
        QObject* root = container.get();
        // The cast starts from a plain QObject pointer, as a caller that knows only the root
        // object would have, and must arrive at the interface part.
        QCOMPARE(qobject_cast<VNIPluginContainer*>(root), static_cast<VNIPluginContainer*>(container.get()));
        QCOMPARE(qobject_cast<VNPluginContainer*>(root), container.get());
        QCOMPARE(qobject_interface_iid<VNIPluginContainer*>(), "Varnex.PluginContainer/1.0");

        // An object without the interface must give null rather than a wrong pointer.
        QObject plain;
        QVERIFY(!qobject_cast<VNIPluginContainer*>(&plain));
    }

    void pluginDefaults()
    {
        QCOMPARE(p(0)->GetInterfaceType(), VNPlugin::Tool);
        // The enum's numbers are compiled into each plug-in file, so changing one would break
        // agreement with files built earlier.
        QCOMPARE(int(VNPlugin::Tool), 1);
        QCOMPARE(int(VNPlugin::ImageFile), 2);
        QCOMPARE(int(VNPlugin::Brush), 3);
        QCOMPARE(p(0)->GetProductVersion(), 240u);
        QVERIFY(!p(0)->parent());
    }

private:
    // Returns the base type that the container's methods and lists use; valid indexes are 0 to 2,
    // and ownership stays with the array.
    VNPlugin* p(int i) { return plugins[i].get(); }

    std::unique_ptr<Container> container;
    // Held as Plugin, not VNPlugin, because the destructor of VNPlugin is protected and unique_ptr
    // could not call it.
    std::unique_ptr<Plugin> plugins[3];
};

VARNEX_TEST_MAIN(TestPluginContainer)
#include "tst_plugincontainer.moc"
