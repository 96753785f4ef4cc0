// The menu registry: top-level menus by role, entries by number, both always
// in ascending order, and the menu bar set up in role order.

#include "VNMenuManager.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <memory>

namespace
{
// The tests give entries telling texts, so comparing this list checks both the content and the
// order of a menu.
QStringList MenuTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* action : actions)
        texts << action->text();
    return texts;
}
} // namespace

class TestMenuManager : public QObject
{
    Q_OBJECT
private slots:
    void init() { VNMenuManager::InitInstance(); }
    void cleanup()
    {
        // The registry goes before the menus it refers to. The opposite order, a menu deleted
        // while registered, has its own test below.
        VNMenuManager::ReleaseInstance();
        menus.clear();
    }

    void entriesInNumberOrder()
    {
        QMenu* file = Keep(VNMenuManager::CreateMenu(VNMenuManager::FileMenu, QStringLiteral("&File")));
        QVERIFY(file);
        QVERIFY(!file->parent());
        // Created out of order, with each text equal to its number, so the texts must read in
        // ascending order if the registry inserts by number.
        for (int number : {5, 1, 3})
            VNMenuManager::CreateAction(VNMenuManager::FileMenu, number)->setText(QString::number(number));
        // A submenu made by number belongs to the File menu and is deleted with it. It must not go
        // through Keep, or it would be deleted twice.
        QMenu* recent = VNMenuManager::CreateMenu(VNMenuManager::FileMenu, 4);
        QVERIFY(recent);
        QCOMPARE(recent->parent(), file);
        recent->setTitle(QStringLiteral("4"));
        // The caller's own action and menu stay the caller's. They are destroyed at the end of the
        // test, while the File menu still exists.
        QAction own(QStringLiteral("0"), nullptr);
        VNMenuManager::CreateAction(VNMenuManager::FileMenu, 0, &own);
        QMenu ownMenu(QStringLiteral("2"));
        VNMenuManager::CreateMenu(VNMenuManager::FileMenu, 2, &ownMenu);
        QCOMPARE(MenuTexts(file->actions()), (QStringList{"0", "1", "2", "3", "4", "5"}));

        // A taken number gives null and leaves the menu as it was; other menus may use it.
        QVERIFY(!VNMenuManager::CreateAction(VNMenuManager::FileMenu, 3));
        QVERIFY(!VNMenuManager::CreateMenu(VNMenuManager::FileMenu, 4));
        QAction refused(QStringLiteral("refused"), nullptr);
        // This form returns nothing, so the refusal shows only in the entry count, which stays at
        // six.
        VNMenuManager::CreateAction(VNMenuManager::FileMenu, 1, &refused);
        QCOMPARE(file->actions().size(), 6);
        Keep(VNMenuManager::CreateMenu(VNMenuManager::EditMenu, QStringLiteral("&Edit")));
        // Numbers are counted for each top-level menu, so 3 is free here although File uses it.
        QVERIFY(VNMenuManager::CreateAction(VNMenuManager::EditMenu, 3));

        // A separator takes its entry's place.
        VNMenuManager::CreateAction(VNMenuManager::FileMenu, 6)->setSeparator(true);
        QVERIFY(file->actions().last()->isSeparator());
    }

    void takeFreesTheNumber()
    {
        QMenu* adjust = Keep(VNMenuManager::CreateMenu(VNMenuManager::AdjustMenu, QStringLiteral("A&djust")));
        QAction* first = VNMenuManager::CreateAction(VNMenuManager::AdjustMenu, 10);
        QMenu* sub = VNMenuManager::CreateMenu(VNMenuManager::AdjustMenu, 20);
        // Taking a number that is not in use, or from a role that has no menu, changes nothing.
        VNMenuManager::Take(VNMenuManager::AdjustMenu, 15);
        VNMenuManager::Take(VNMenuManager::HelpMenu, 10);
        QCOMPARE(adjust->actions().size(), 2);

        VNMenuManager::Take(VNMenuManager::AdjustMenu, 10);
        VNMenuManager::Take(VNMenuManager::AdjustMenu, 20);
        QVERIFY(adjust->actions().isEmpty());
        // Taken, not deleted: the menu still parents them.
        QCOMPARE(first->parent(), adjust);
        QCOMPARE(sub->parent(), adjust);
        // The freed number gives a new action. The old one stays out of the menu but remains its
        // child, and so is deleted along with it.
        QAction* again = VNMenuManager::CreateAction(VNMenuManager::AdjustMenu, 10);
        QVERIFY(again);
        QCOMPARE(adjust->actions(), QList<QAction*>{again});
    }

    void rolesAndMenuBar()
    {
        // An entry needs its top-level menu first; without a View menu the result is null.
        QVERIFY(!VNMenuManager::CreateAction(VNMenuManager::ViewMenu, 1));
        // Help is made before File on purpose: the order in the bar must come from the role, not
        // from the order of creation.
        Keep(VNMenuManager::CreateMenu(VNMenuManager::HelpMenu, QStringLiteral("&Help")));
        Keep(VNMenuManager::CreateMenu(VNMenuManager::FileMenu, QStringLiteral("&File")));
        QMenu layer(QStringLiteral("&Layer"));
        VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, &layer);
        QVERIFY(!VNMenuManager::CreateMenu(VNMenuManager::HelpMenu, QStringLiteral("Second help")));
        // A role that is taken also refuses a menu passed in. The call gives no result, so only
        // the texts in the bar show that the first Layer menu stayed.
        QMenu refused(QStringLiteral("refused"));
        VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, &refused);

        QMenuBar bar;
        // A null menu bar is accepted and ignored.
        VNMenuManager::Setup(nullptr);
        VNMenuManager::Setup(&bar);
        QCOMPARE(MenuTexts(bar.actions()), (QStringList{"&File", "&Layer", "&Help"}));
    }

    void deletedTopMenuLeavesRegistry_data()
    {
        // A menu made by the registry and one handed to it take different calls to get in, so both
        // are tested for leaving it.
        QTest::addColumn<bool>("made");
        QTest::newRow("made by the manager") << true;
        QTest::newRow("registered") << false;
    }

    // The owner of a top-level menu deletes it before the registry goes: the
    // registry neither reaches it again nor keeps its role taken.
    void deletedTopMenuLeavesRegistry()
    {
        QFETCH(bool, made);
        Keep(VNMenuManager::CreateMenu(VNMenuManager::FileMenu, QStringLiteral("&File")));
        QMenu* layer = nullptr;
        if (made)
        {
            layer = VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, QStringLiteral("&Layer"));
        }
        else
        {
            layer = new QMenu(QStringLiteral("&Layer"));
            VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, layer);
        }
        QVERIFY(layer);
        // Gives the registry an entry that has to go with the menu; number 1 must be free when the
        // role is used again.
        QVERIFY(VNMenuManager::CreateAction(VNMenuManager::LayerMenu, 1));
        // This menu did not go through Keep, since its pointer there would be deleted a second
        // time in cleanup.
        delete layer;

        QVERIFY(!VNMenuManager::CreateAction(VNMenuManager::LayerMenu, 2));
        QVERIFY(!VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, 3));
        // Taking the entry of a deleted menu must do nothing, as the entry died with its parent.
        VNMenuManager::Take(VNMenuManager::LayerMenu, 1);
        QMenuBar bar;
        VNMenuManager::Setup(&bar);
        QCOMPARE(MenuTexts(bar.actions()), QStringList{"&File"});

        QMenu* again = Keep(VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, QStringLiteral("&Layer")));
        QVERIFY(again);
        QVERIFY(VNMenuManager::CreateAction(VNMenuManager::LayerMenu, 1));
        QCOMPARE(again->actions().size(), 1);
    }

    void nothingWithoutInstance()
    {
        // The cleanup slot releases once more afterwards, so releasing without an instance has to
        // be harmless. The static calls give null in that state.
        VNMenuManager::ReleaseInstance();
        QVERIFY(!VNMenuManager::GetInstance());
        QVERIFY(!VNMenuManager::CreateMenu(VNMenuManager::FileMenu, QStringLiteral("&File")));
        QVERIFY(!VNMenuManager::CreateAction(VNMenuManager::FileMenu, 1));
    }

private:
    // Top-level menus made by the manager have no parent; the test owns them.
    QMenu* Keep(QMenu* menu)
    {
        // Pass only menus that nothing else owns. The returned pointer stays valid until cleanup
        // clears the list.
        menus.emplace_back(menu);
        return menu;
    }

    // Clearing this deletes each menu together with its child actions and submenus.
    std::vector<std::unique_ptr<QMenu>> menus;
};

VARNEX_TEST_MAIN(TestMenuManager)
#include "tst_menumanager.moc"
