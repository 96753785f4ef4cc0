// Main-menu entries: their order, and their registration with the menu
// manager by kind and path length.
#include "MainMenuItem.h"
#include "VNMenuManager.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <memory>
#include <set>

namespace MainMenuItemTest
{
// The menu manager with an "&Edit" menu (role 1).
struct EditMenu
{
    // The manager instance has to exist before CreateMenu is called on it, so each test that
    // declares an EditMenu sets up its own instance and menu.
    EditMenu()
    {
        VNMenuManager::InitInstance();
        edit = VNMenuManager::CreateMenu(VNMenuManager::EditMenu, QStringLiteral("&Edit"));
    }
    ~EditMenu()
    {
        // The fixture owns the menu it got from CreateMenu: releasing the manager is followed by
        // an explicit delete here.
        VNMenuManager::ReleaseInstance();
        delete edit;
    }
    // A copy would release the manager and delete the same menu a second time when destroyed.
    EditMenu(const EditMenu&) = delete;
    EditMenu& operator=(const EditMenu&) = delete;

    // The top-level menus in menu bar order.
    static QList<QMenu*> TopMenus()
    {
        // The bar lives only for this call. The returned pointers refer to the menus behind its
        // actions, in the order Setup added them.
        QMenuBar bar;
        VNMenuManager::Setup(&bar);
        QList<QMenu*> menus;
        for (QAction* action : bar.actions())
            menus << action->menu();
        return menus;
    }

    QMenu* edit;
};
} // namespace MainMenuItemTest

using MainMenuItemTest::EditMenu;

class tst_MainMenuItem : public QObject
{
    Q_OBJECT
private slots:
    // Paths compare number by number, and a path that is a prefix of another sorts before it: {1,
    // 5} < {1, 5, 0} < {2}.
    void pathOrder()
    {
        QAction a, b, c;
        const MainMenuItem second(&b, {1, 5, 0});
        const MainMenuItem third(&c, {2});
        const MainMenuItem first(&a, {1, 5});
        QVERIFY(first < second);
        QVERIFY(second < third);
        QVERIFY(first < third);
        QVERIFY(!(second < first));
        QVERIFY(!(first < first));
        // Shares its action with first, so only the path can tell them apart; -1 sorts below 1
        // whatever follows.
        const MainMenuItem negative(&a, {-1, 9});
        QVERIFY(negative < first);

        // Inserted out of order on purpose: iterating the set must give back the sorted paths.
        const std::set<MainMenuItem> items = {third, first, second};
        std::vector<std::vector<int>> paths;
        for (const MainMenuItem& item : items)
            paths.push_back(item.GetPath());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(paths, (std::vector<std::vector<int>>{{1, 5}, {1, 5, 0}, {2}}));
    }

    // An action lands in a menu only with exactly two numbers: the role of an existing menu, then
    // the entry number. [1, 7, 0] starts like a valid path but still registers nothing.
    void actionRegistration_data()
    {
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<bool>("inEdit");
        QTest::newRow("[1, 7]") << QList<int>{1, 7} << true;
        QTest::newRow("[1]") << QList<int>{1} << false;
        QTest::newRow("[1, 7, 0]") << QList<int>{1, 7, 0} << false;
        QTest::newRow("[]") << QList<int>{} << false;
        QTest::newRow("[4, 7] without menu") << QList<int>{4, 7} << false;
    }

    void actionRegistration()
    {
        QFETCH(QList<int>, path);
        QFETCH(bool, inEdit);
        // Declared before the action, so the action is destroyed first and leaves the menu while
        // that menu still exists.
        EditMenu menus;
        QAction action(QStringLiteral("Entry"));
        const MainMenuItem item(&action, std::vector<int>(path.begin(), path.end()));
        QCOMPARE(menus.edit->actions().contains(&action), inEdit);
        QCOMPARE(item.GetAction(), &action);
        QCOMPARE(item.GetMenu(), static_cast<QMenu*>(nullptr));
        QCOMPARE(item.GetActionGroup(), static_cast<QActionGroup*>(nullptr));
        QCOMPARE(item.GetPath(), std::vector<int>(path.begin(), path.end()));
    }

    // Unlike an action, a menu may have a path of one number: [8] puts it on the menu bar itself,
    // while [1, 7] makes it a submenu of the edit menu.
    void menuRegistration_data()
    {
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<bool>("inEdit");
        QTest::addColumn<bool>("topLevel");
        QTest::newRow("[1, 7]") << QList<int>{1, 7} << true << false;
        QTest::newRow("[8]") << QList<int>{8} << false << true;
        QTest::newRow("[1, 7, 0]") << QList<int>{1, 7, 0} << false << false;
        QTest::newRow("[]") << QList<int>{} << false << false;
    }

    void menuRegistration()
    {
        QFETCH(QList<int>, path);
        QFETCH(bool, inEdit);
        QFETCH(bool, topLevel);
        EditMenu menus;
        QMenu menu(QStringLiteral("Sub"));
        const MainMenuItem item(&menu, std::vector<int>(path.begin(), path.end()));
        // A submenu appears in its parent's action list as its menuAction.
        QCOMPARE(menus.edit->actions().contains(menu.menuAction()), inEdit);
        QCOMPARE(EditMenu::TopMenus().contains(&menu), topLevel);
        QCOMPARE(item.GetMenu(), &menu);
        QCOMPARE(item.GetAction(), static_cast<QAction*>(nullptr));
    }

    void copiesRegisterNothingAgain()
    {
        EditMenu menus;
        QAction action(QStringLiteral("Entry"));
        auto item = std::make_unique<MainMenuItem>(&action, std::vector<int>{1, 7});
        QCOMPARE(menus.edit->actions().size(), 1);
        // The entry number is free again: a second registration would take it.
        VNMenuManager::Take(VNMenuManager::EditMenu, 7);
        QCOMPARE(menus.edit->actions().size(), 0);
        const MainMenuItem copy(*item);
        // An empty path registers nothing, so the assignment that follows is the only step here
        // that could add an entry.
        MainMenuItem assigned(&action, std::vector<int>{});
        assigned = *item;
        std::set<MainMenuItem> items = {*item};
        const std::set<MainMenuItem> copied = items;
        QCOMPARE(menus.edit->actions().size(), 0);
        QCOMPARE(copy.GetAction(), &action);
        QCOMPARE(assigned.GetPath(), (std::vector<int>{1, 7}));
        QCOMPARE(copied.size(), size_t(1));
    }

    void nullsRegisterNothing()
    {
        EditMenu menus;
        // The casts choose between the action and menu constructors, which a bare nullptr could
        // not do. Both paths would register a non-null pointer.
        const MainMenuItem action(static_cast<QAction*>(nullptr), {1, 7});
        const MainMenuItem menu(static_cast<QMenu*>(nullptr), {8});
        QCOMPARE(menus.edit->actions().size(), 0);
        QCOMPARE(EditMenu::TopMenus(), QList<QMenu*>{menus.edit});
    }
};

VARNEX_TEST_MAIN(tst_MainMenuItem)
#include "tst_mainmenuitem.moc"
