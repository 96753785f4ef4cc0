// The five tool interfaces are found on a tool object by class name and by id.
#include "IDocumentViewState.h"
#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"
#include "ITool.h"
#include "IWidgetTool.h"

namespace ToolInterfacesTest
{
// Checks that a pointer known only as a QObject leads to the right interface subobject of an
// object that implements five of them at once. The stub class supplies that object, and the tests
// compare what the run-time lookup returns with what a compile-time static_cast gives. One test
// asks the meta-object lookup directly, row by row, and the other goes through qobject_cast. A
// plain QObject serves as the counterexample in both.
class AllInterfacesTool : public QObject,
                          public ITool,
                          public IDocumentViewTool,
                          public IDocumentViewState,
                          public IMainMenuActionList,
                          public IWidgetTool
{
    Q_OBJECT
    Q_INTERFACES(ITool IDocumentViewTool IDocumentViewState IMainMenuActionList IWidgetTool)
public:
    // No test calls these overrides; only addresses are compared, so the returned values have no
    // effect on the results.
    bool SetActivated(bool) override { return true; }
    bool IsActivated() override { return false; }
    VNActivateAction* GetActivateAction() override { return nullptr; }
    void AttachToolBox(OToolBoxWidget*) override {}
    void SetLayersWidget(LayersWidget*) override {}
    void SaveSettings() override {}
    void LoadSettings() override {}
    bool SetDocumentView(IDocumentView*) override { return true; }
    quint64 GetDocumentStateFlags() override { return 1; }
    void DocumentStateChanged(quint64, quint64) override {}
    QList<QMenu*> GetMenus() override { return {}; }
    QList<int> GetMenuIds() override { return {}; }
    std::set<MainMenuItem> GetMenuItems() override { return {}; }
    void SetMainWidget(QWidget*) override {}
};
} // namespace ToolInterfacesTest

using ToolInterfacesTest::AllInterfacesTool;

class tst_ToolInterfaces : public QObject
{
    Q_OBJECT
private slots:
    void nameAndId_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("id");
        // Index into the list of expected pointers built in nameAndId(), so the row numbers must
        // follow the order of that list: 4 picks its last entry, IWidgetTool.
        QTest::addColumn<int>("which");
        QTest::newRow("ITool") << QByteArray("ITool") << QByteArray("ITool/1.0") << 0;
        QTest::newRow("IDocumentViewTool") << QByteArray("IDocumentViewTool") << QByteArray("IDocumentViewTool/1.0") << 1;
        QTest::newRow("IDocumentViewState") << QByteArray("IDocumentViewState") << QByteArray("IDocumentViewState/1.0")
                                            << 2;
        QTest::newRow("IMainMenuActionList") << QByteArray("IMainMenuActionList")
                                             << QByteArray("IMainMenuActionList/1.0") << 3;
        QTest::newRow("IWidgetTool") << QByteArray("IWidgetTool") << QByteArray("IWidgetTool/1.0") << 4;
    }

    void nameAndId()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, id);
        QFETCH(int, which);
        AllInterfacesTool tool;
        QObject* object = &tool;
        // Each cast has to come before the conversion to void*, because it moves the pointer to
        // that base's own subobject. Converting &tool directly would give one address for every
        // row, and a lookup returning the wrong base could not be told apart.
        const QList<void*> expected = {static_cast<ITool*>(&tool), static_cast<IDocumentViewTool*>(&tool),
                                       static_cast<IDocumentViewState*>(&tool),
                                       static_cast<IMainMenuActionList*>(&tool), static_cast<IWidgetTool*>(&tool)};
        // The class name is matched through the list of public bases, the id below through
        // Q_INTERFACES, so an interface dropped from the macro fails only the id check.
        QCOMPARE(object->qt_metacast(name.constData()), expected.at(which));
        QCOMPARE(object->qt_metacast(id.constData()), expected.at(which));

        // An object without the interfaces must give null for the same strings.
        QObject plain;
        QCOMPARE(plain.qt_metacast(name.constData()), static_cast<void*>(nullptr));
        QCOMPARE(plain.qt_metacast(id.constData()), static_cast<void*>(nullptr));
    }

    // For an interface type qobject_cast looks up the declared id, so this covers the id that each
    // header ties to its type.
    void qobjectCast()
    {
        AllInterfacesTool tool;
        QObject* object = &tool;
        QCOMPARE(qobject_cast<ITool*>(object), static_cast<ITool*>(&tool));
        QCOMPARE(qobject_cast<IDocumentViewTool*>(object), static_cast<IDocumentViewTool*>(&tool));
        QCOMPARE(qobject_cast<IDocumentViewState*>(object), static_cast<IDocumentViewState*>(&tool));
        QCOMPARE(qobject_cast<IMainMenuActionList*>(object), static_cast<IMainMenuActionList*>(&tool));
        QCOMPARE(qobject_cast<IWidgetTool*>(object), static_cast<IWidgetTool*>(&tool));
        QObject plain;
        QCOMPARE(qobject_cast<ITool*>(&plain), static_cast<ITool*>(nullptr));
        QCOMPARE(qobject_cast<IWidgetTool*>(&plain), static_cast<IWidgetTool*>(nullptr));
    }
};

VARNEX_TEST_MAIN(tst_ToolInterfaces)
#include "tst_toolinterfaces.moc"
