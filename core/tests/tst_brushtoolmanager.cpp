// The brush tool directory: registration by uid and order, refused duplicates
// and the main brush tool.

#include "VNBrushPlugin.h"
#include "VNBrushToolManager.h"

#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

namespace
{
// The uid comes from the test, so two different objects can claim the same one.
class TestBrushTool : public VNBrushPlugin
{
public:
    explicit TestBrushTool(const QString& uid)
        : uid(uid)
    {
    }
    ~TestBrushTool() override = default;
    QString GetName() override { return QStringLiteral("Brush tool"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return uid; }
    QPixmap GetIcon() override { return QPixmap(); }
    void StrokePath(const QPainterPath&) override {}

    QString uid;
};
} // namespace

class TestBrushToolManager : public QObject
{
    Q_OBJECT
private slots:
    // Each case gets a manager of its own, so no registration is carried over from one to the
    // next.
    void init() { VNBrushToolManager::InitInstance(); }
    void cleanup() { VNBrushToolManager::ReleaseInstance(); }

    void registrationByUid()
    {
        VNBrushToolManager* manager = VNBrushToolManager::GetInstance();
        // The tool registered first has the greater uid, so the list {c}, {b} below proves
        // registration order and not sorting.
        TestBrushTool second(QStringLiteral("{b}")), first(QStringLiteral("{c}")), clash(QStringLiteral("{c}"));
        QSignalSpy registered(manager, &VNBrushToolManager::Registred);
        QSignalSpy unregistered(manager, &VNBrushToolManager::Unregistred);
        QVERIFY(manager->Register(&first));
        QVERIFY(manager->Register(&second));
        // Registering a known tool again, or null, succeeds but adds nothing, so only two signals
        // are counted.
        QVERIFY(manager->Register(&first));
        QVERIFY(manager->Register(nullptr));
        QCOMPARE(registered.count(), 2);

        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("id:\\{c\\} already registered\\.Tool will not register\\.$")));
        QVERIFY(!manager->Register(&clash));
        QCOMPARE(manager->GetPlugin(QStringLiteral("{c}")), &first);
        QCOMPARE(manager->GetRegistered(), (QStringList{"{c}", "{b}"}));
        QCOMPARE(manager->GetID(&second), QStringLiteral("{b}"));
        // The lookup goes by object: the refused tool has no id here although its own GetUID
        // answers {c}.
        QCOMPARE(manager->GetID(&clash), QString());

        QVERIFY(manager->Unregister(QStringLiteral("{c}")));
        // The uid is gone after the first call, so the second fails and sends no signal.
        QVERIFY(!manager->Unregister(QStringLiteral("{c}")));
        QCOMPARE(unregistered.count(), 1);
        QCOMPARE(unregistered.at(0).at(0).toString(), QStringLiteral("{c}"));
        QCOMPARE(manager->GetRegistered(), QStringList{"{b}"});
        QVERIFY(!manager->GetPlugin(QStringLiteral("{c}")));
    }

    void mainBrushTool()
    {
        VNBrushToolManager* manager = VNBrushToolManager::GetInstance();
        auto* tool = new TestBrushTool(QStringLiteral("{main}"));
        manager->Register(tool);
        manager->SetMainBrushPlugin(tool);
        manager->Unregister(QStringLiteral("{main}"));
        // The main tool is kept apart from the registry, so unregistering leaves it set; only
        // deleting it or setting null clears it.
        QCOMPARE(manager->GetMainBrushPlugin(), tool);
        delete tool;
        QVERIFY(!manager->GetMainBrushPlugin());

        TestBrushTool other(QStringLiteral("{other}"));
        manager->SetMainBrushPlugin(&other);
        manager->SetMainBrushPlugin(nullptr);
        QVERIFY(!manager->GetMainBrushPlugin());
        // disconnect returns false when it finds nothing to remove, which shows that setting null
        // already dropped the manager's connection to the tool.
        QVERIFY(!QObject::disconnect(&other, &QObject::destroyed, manager, nullptr));
    }
};

VARNEX_TEST_MAIN(TestBrushToolManager)
#include "tst_brushtoolmanager.moc"
