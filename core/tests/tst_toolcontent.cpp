// The tool bar and tool widget managers: one settings bar or panel shown at a
// time in each manager's general content, and the two managers apart.

#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"

#include <QtWidgets/QWidget>

namespace
{
// The operations of one of the two managers, so that every case runs on both.
struct ContentManager
{
    // Plain function pointers are enough because the manager functions are static. The instance
    // comes back as a QObject so that one test body can attach a signal spy to either manager.
    QObject* (*instance)();
    bool (*add)(QWidget*, const QString&);
    void (*remove)(QWidget*);
    void (*activate)(QWidget*);
    QString (*currentUID)();
    QWidget* (*generalContent)();
    bool (*isEmpty)();
};

// The lambda is needed because a function returning another pointer type does not fit the instance
// field. It asks for the instance at each call, so the constant table stays valid although every
// test gets a new manager.
const ContentManager ToolBars = {[]() -> QObject* { return VNToolBarManager::GetInstance(); },
                                 &VNToolBarManager::Add,
                                 &VNToolBarManager::Remove,
                                 &VNToolBarManager::Activate,
                                 &VNToolBarManager::CurrentUID,
                                 &VNToolBarManager::GeneralContent,
                                 &VNToolBarManager::IsGeneralContentEmpty};

const ContentManager ToolWidgets = {[]() -> QObject* { return VNToolWidgetManager::GetInstance(); },
                                    &VNToolWidgetManager::Add,
                                    &VNToolWidgetManager::Remove,
                                    &VNToolWidgetManager::Activate,
                                    &VNToolWidgetManager::CurrentUID,
                                    &VNToolWidgetManager::GeneralContent,
                                    &VNToolWidgetManager::IsGeneralContentEmpty};

QWidget* TitledWidget(const QString& title)
{
    // Created without a parent; a successful add puts the widget under the general content, which
    // then owns it as its Qt parent.
    auto* widget = new QWidget;
    widget->setWindowTitle(title);
    return widget;
}
} // namespace

// Lets QTest carry the pointer in a data column. The macro specialises a Qt template, so it has to
// stand outside any namespace and before the first QFETCH.
Q_DECLARE_METATYPE(const ContentManager*)

class TestToolContent : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this before every data row, so no content or signal count carries over between
    // managers or tests.
    void init()
    {
        VNToolBarManager::InitInstance();
        VNToolWidgetManager::InitInstance();
    }

    // Also runs after nothingWithoutInstance, where the tool bar manager is already gone, so
    // releasing twice must be harmless.
    void cleanup()
    {
        VNToolBarManager::ReleaseInstance();
        VNToolWidgetManager::ReleaseInstance();
    }

    void oneShownAtATime_data() { Managers(); }
    void oneShownAtATime()
    {
        QFETCH(const ContentManager*, manager);
        // The string form of the signal is required: the instance is known here only as a QObject,
        // without a ContentChanged member to point to.
        QSignalSpy changed(manager->instance(), SIGNAL(ContentChanged()));
        QWidget* general = manager->generalContent();
        // A child counts as visible only while its parents are, so the isVisible checks below
        // would fail with a hidden general content.
        general->show();
        QWidget* brush = TitledWidget(QStringLiteral("Brush"));
        QWidget* fill = TitledWidget(QStringLiteral("Fill"));
        QVERIFY(manager->add(brush, QStringLiteral("{brush}")));
        // Content is identified by the widget, not by the UID: the same widget is refused under a
        // second UID, yet another widget may share the first one's.
        QVERIFY(!manager->add(brush, QStringLiteral("{other}")));
        QVERIFY(manager->add(fill, QStringLiteral("{brush}")));
        QCOMPARE(brush->parentWidget(), general);
        QVERIFY(brush->isHidden());
        // Empty means that nothing is active, not that nothing was added; two widgets are held at
        // this point.
        QVERIFY(manager->isEmpty());
        QCOMPARE(changed.count(), 0);

        manager->activate(brush);
        QVERIFY(brush->isVisible());
        QCOMPARE(general->windowTitle(), QStringLiteral("Brush"));
        QCOMPARE(manager->currentUID(), QStringLiteral("{brush}"));
        // Activating the current widget again is no change, so the count stays at 1.
        manager->activate(brush);
        QCOMPARE(changed.count(), 1);

        manager->activate(fill);
        QVERIFY(fill->isVisible());
        QVERIFY(brush->isHidden());
        QCOMPARE(general->windowTitle(), QStringLiteral("Fill"));
        QCOMPARE(manager->currentUID(), QStringLiteral("{brush}"));
        // Hiding one widget and showing the next make a single change, so the count goes from 1 to
        // 2, not 3.
        QCOMPARE(changed.count(), 2);

        // A widget that was never added changes nothing.
        QWidget stranger;
        manager->activate(&stranger);
        QCOMPARE(changed.count(), 2);

        // Null hides the current one and keeps the title.
        manager->activate(nullptr);
        QVERIFY(fill->isHidden());
        QVERIFY(manager->isEmpty());
        QCOMPARE(manager->currentUID(), QString());
        QCOMPARE(general->windowTitle(), QStringLiteral("Fill"));
        QCOMPARE(changed.count(), 3);
        // With nothing active, null is no change either.
        manager->activate(nullptr);
        QCOMPARE(changed.count(), 3);
    }

    void removedAndDestroyedContent_data() { Managers(); }
    void removedAndDestroyedContent()
    {
        QFETCH(const ContentManager*, manager);
        QSignalSpy changed(manager->instance(), SIGNAL(ContentChanged()));
        QWidget* a = TitledWidget(QStringLiteral("A"));
        QWidget* b = TitledWidget(QStringLiteral("B"));
        manager->add(a, QStringLiteral("{a}"));
        manager->add(b, QStringLiteral("{b}"));
        manager->activate(a);
        // Drops the signal of the activation so that the counts below start from 0.
        changed.clear();

        // Removing another one emits nothing; the removed widget lives on, hidden.
        manager->remove(b);
        QCOMPARE(changed.count(), 0);
        QVERIFY(b->isHidden());
        QCOMPARE(b->parentWidget(), manager->generalContent());
        // Removal left b a child of the general content; deleting it also detaches it from that
        // parent.
        delete b;

        // Removing the active widget clears the title, whereas activating null keeps it.
        manager->remove(a);
        QCOMPARE(changed.count(), 1);
        QVERIFY(manager->isEmpty());
        QCOMPARE(manager->generalContent()->windowTitle(), QString());
        QVERIFY(manager->add(a, QStringLiteral("{a}")));
        manager->activate(a);
        changed.clear();
        // Destroying the active widget without removing it first has the same outcome as remove:
        // one signal, empty content and no title.
        delete a;
        QCOMPARE(changed.count(), 1);
        QVERIFY(manager->isEmpty());
        QCOMPARE(manager->generalContent()->windowTitle(), QString());
    }

    void managersStayApart()
    {
        QWidget* bar = TitledWidget(QStringLiteral("Bar"));
        QWidget* panel = TitledWidget(QStringLiteral("Panel"));
        VNToolBarManager::Add(bar, QStringLiteral("{tool}"));
        VNToolWidgetManager::Add(panel, QStringLiteral("{tool}"));
        // Both managers hold the UID {tool}, but each is handed the other's widget and must treat
        // it as never added.
        VNToolWidgetManager::Activate(bar);
        VNToolBarManager::Activate(panel);
        QVERIFY(VNToolBarManager::IsGeneralContentEmpty());
        QVERIFY(VNToolWidgetManager::IsGeneralContentEmpty());
        VNToolWidgetManager::Activate(panel);
        QVERIFY(VNToolBarManager::IsGeneralContentEmpty());
        VNToolBarManager::Activate(bar);
        QCOMPARE(VNToolWidgetManager::GeneralContent()->windowTitle(), QStringLiteral("Panel"));
        QVERIFY(!VNToolWidgetManager::IsGeneralContentEmpty());
    }

    void nothingWithoutInstance()
    {
        VNToolBarManager::ReleaseInstance();
        QWidget widget;
        QVERIFY(!VNToolBarManager::Add(&widget, QStringLiteral("{x}")));
        QVERIFY(VNToolBarManager::IsGeneralContentEmpty());
        QVERIFY(!VNToolBarManager::GeneralContent());
    }

private:
    // A plain private method, not a slot, so QTest does not run it as a test. The column name must
    // equal the variable name in QFETCH.
    void Managers()
    {
        QTest::addColumn<const ContentManager*>("manager");
        QTest::newRow("tool bars") << &ToolBars;
        QTest::newRow("tool widgets") << &ToolWidgets;
    }
};

VARNEX_TEST_MAIN(TestToolContent)
#include "tst_toolcontent.moc"
