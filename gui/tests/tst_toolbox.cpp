// The tool box places buttons in two columns above its colour row; its
// buttons report presses and keys, open their menus on a hold or a right
// press of the active tool and cycle through their enabled items; group
// buttons activate their tools through the tool group manager.
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "VNButtonsContainer.h"
#include "VNToolGroupManager.h"

#include <QtCore/QPointer>
#include <QtGui/QHelpEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <vector>

namespace ToolBoxTest
{
// The defaults mark a cell that was never found: getItemPosition leaves its outputs alone for an
// index outside the layout, so row and column stay -1 and match no real cell.
struct Cell
{
    int row = -1;
    int column = -1;
    int rowSpan = 0;
    int columnSpan = 0;
};

Cell CellOf(QGridLayout* grid, int index)
{
    Cell cell;
    grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
    return cell;
}

// The grid index of the item in that row and column, -1 when none.
int ItemAt(QGridLayout* grid, int row, int column)
{
    // Only an item's top-left cell is compared, so an item that spans several columns is found by
    // its first column alone. When two items share a cell, the one added to the layout first is
    // returned.
    for (int i = 0; i < grid->count(); ++i)
    {
        const Cell cell = CellOf(grid, i);
        if (cell.row == row && cell.column == column)
            return i;
    }
    return -1;
}

void ClosePopups()
{
    // Popups can be stacked, and activePopupWidget() gives the newest, so they are closed from the
    // top down until none remains. A popup left open would still hold the mouse and show up in the
    // next data row's check.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// A menu of checkable items in one exclusive group, the first the face of
// the button; the menu's choices become the face, as tools wire it.
QMenu* GiveMenu(OToolBoxButton* button, int items)
{
    // The menu belongs to the button and the action group to the menu, so deleting the button
    // removes them all.
    auto* menu = new QMenu(button);
    auto* group = new QActionGroup(menu);
    for (int i = 0; i < items; ++i)
    {
        QAction* item = menu->addAction(QStringLiteral("mode %1").arg(i));
        item->setCheckable(true);
        group->addAction(item);
    }
    button->setMenu(menu);
    // With no items the button still gets its empty menu, but no face action.
    if (items > 0)
    {
        // Checking comes first because setDefaultAction copies the action's checked state to the
        // button. It is also set by hand because setChecked does not emit QMenu::triggered, so the
        // connection below would not pick the first face.
        menu->actions().first()->setChecked(true);
        button->setDefaultAction(menu->actions().first());
    }
    QObject::connect(menu, &QMenu::triggered, button, &QToolButton::setDefaultAction);
    // A tool button's face action may leave it uncheckable; the tools make
    // their buttons checkable again.
    button->setCheckable(true);
    return menu;
}

// A shown, active window holding the button, so that keys reach the
// application's shortcuts.
class KeyWindow
{
public:
    KeyWindow()
    {
        new QVBoxLayout(&window);
        window.resize(120, 80);
    }
    bool Show()
    {
        // Show must succeed before Press is used: windowHandle() is null until the native window
        // exists, and shortcuts of an inactive window do not fire.
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
    void Press(Qt::Key key)
    {
        // The key goes to the window instead of a button, so it travels through the application's
        // shortcut matching and no button needs the focus.
        QTest::keyClick(window.windowHandle(), key);
    }
    // Tests parent their buttons to this window, so the buttons are deleted with the fixture.
    QWidget window;
};

// Three tools of a group and one outside it, members of the tool group.
class ToolGroupFixture
{
public:
    // The manager must exist before tools are added to it. All four tools are registered alike;
    // tool 3 counts as outside the group only because the tests bind tools 0 to 2 to their button
    // and never bind 3.
    ToolGroupFixture()
    {
        VNToolGroupManager::InitInstance();
        for (int i = 0; i < 4; ++i)
        {
            tools.push_back(new VNActivateAction(&owner));
            VNToolGroupManager::Add(tools.back());
        }
    }
    ~ToolGroupFixture()
    {
        // The destructor body runs before the members are destroyed, so the manager is released
        // while the tools still exist; owner deletes them afterwards.
        VNToolGroupManager::ReleaseInstance();
    }
    int ActiveIndex() const
    {
        // The result is a position in the current vector, so erasing a tool shifts the later ones:
        // with tool 2 erased, the former tool 3 is reported as 2. It is -1 when no tool is
        // checked.
        for (size_t i = 0; i < tools.size(); ++i)
            if (tools[i]->IsChecked())
                return int(i);
        return -1;
    }
    QObject owner;
    std::vector<VNActivateAction*> tools;
};
} // namespace ToolBoxTest

// Qt Test runs each private slot as a test, feeds it the rows of the slot with the same name plus
// _data, and calls cleanup() after every test function or row. The panel is a single shared
// instance, so each test that needs one creates it with InitInstance and relies on cleanup() to
// remove it; tests must not depend on a panel left by another.
class tst_ToolBox : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // This runs after tests that made no panel or released it themselves as well, so
        // ReleaseInstance has to accept a missing instance; instanceLifecycle covers that case.
        OToolBoxWidget::ReleaseInstance();
    }

    void instanceLifecycle()
    {
        // The cast gives both sides of QCOMPARE the same pointer type, which its template needs.
        QCOMPARE(OToolBoxWidget::GetInstance(), static_cast<OToolBoxWidget*>(nullptr));
        QWidget parent;
        OToolBoxWidget::InitInstance(&parent);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), &parent);
        // A second InitInstance must keep the existing panel, whatever parent it is given; the
        // pointer comparison below would catch a replacement.
        OToolBoxWidget::InitInstance(nullptr);
        QCOMPARE(OToolBoxWidget::GetInstance(), box);
        OToolBoxWidget::ReleaseInstance();
        QCOMPARE(OToolBoxWidget::GetInstance(), static_cast<OToolBoxWidget*>(nullptr));
        // Releasing with no instance left must do nothing. There is no result to compare, so the
        // check is that the call returns.
        OToolBoxWidget::ReleaseInstance();
    }

    void panelDeletedWithItsParentLeavesNoInstance()
    {
        auto parent = std::make_unique<QWidget>();
        OToolBoxWidget::InitInstance(parent.get());
        // Deleting the parent deletes the panel as its child, without ReleaseInstance. The stored
        // instance must be cleared by that too, or cleanup() would act on a deleted widget.
        parent.reset();
        QCOMPARE(OToolBoxWidget::GetInstance(), static_cast<OToolBoxWidget*>(nullptr));
    }

    void buttonCell_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // A position fills the two columns row by row: row is position / 2 and column is position
        // % 2. Position 5 gives row 2, column 1, and 75 gives row 37, column 1, the last cell
        // above the fixed rows, which start at row 38.
        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("1") << 1 << 0 << 1;
        QTest::newRow("5") << 5 << 2 << 1;
        QTest::newRow("75") << 75 << 37 << 1;
    }

    void buttonCell()
    {
        QFETCH(int, position);
        QFETCH(int, row);
        QFETCH(int, column);
        OToolBoxWidget::InitInstance(nullptr);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        auto* button = new OToolBoxButton(nullptr);
        box->AddToolButton(button, position);
        // The button was created without a parent; placing it hands it to the panel, which deletes
        // it when cleanup() releases the instance.
        QCOMPARE(button->parentWidget(), box);
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        QVERIFY(grid);
        const int index = grid->indexOf(button);
        QVERIFY(index >= 0);
        int r = -1, c = -1, rs = 0, cs = 0;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        QCOMPARE(r, row);
        QCOMPARE(c, column);
        box->RemoveButton(button);
        // RemoveButton is expected to leave the layout as it was, with the button still at the
        // same grid index.
        QCOMPARE(grid->indexOf(button), index);
    }

    void negativePositionOrNullLeavesButtonOut()
    {
        OToolBoxWidget::InitInstance(nullptr);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        // The button lives on the stack, which works because the panel must not adopt it here.
        OToolBoxButton button(nullptr);
        box->AddToolButton(&button, -1);
        // The position is valid this time, so it is the null button alone that has to be turned
        // away.
        box->AddToolButton(nullptr, 3);
        // Only the two fixed spacers.
        QCOMPARE(box->layout()->count(), 2);
        QCOMPARE(button.parentWidget(), static_cast<QWidget*>(nullptr));
    }

    void pressesAreReportedNotToggled()
    {
        OToolBoxButton button(nullptr);
        QVERIFY(button.isCheckable());
        QVERIFY(!button.isChecked());
        QSignalSpy left(&button, &OToolBoxButton::LMousePressed);
        QSignalSpy right(&button, &OToolBoxButton::RMousePressed);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::RightButton);
        // The middle button must report on neither signal; both counts below stay at 1.
        QTest::mouseClick(&button, Qt::MiddleButton);
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.at(0).at(0).value<OToolBoxButton*>(), &button);
        QCOMPARE(right.count(), 1);
        QCOMPARE(right.at(0).at(0).value<OToolBoxButton*>(), &button);
        // A checkable tool button would normally toggle on a left click. Here the press is only
        // reported, and whoever listens decides on the checked state.
        QVERIFY(!button.isChecked());
    }

    void fixedRowsBelowTheButtons()
    {
        OToolBoxWidget::InitInstance(nullptr);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        QVERIFY(grid);
        QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(grid->spacing(), 0);
        auto* colours = new QWidget;
        box->AddBackgroundForegroundWidget(colours);
        // A null widget adds no item, so the count of 3 is the two spacers plus the colour widget.
        box->AddBackgroundForegroundWidget(nullptr);
        QCOMPARE(grid->count(), 3);

        const int top = ToolBoxTest::ItemAt(grid, 38, 0);
        const int middle = ToolBoxTest::ItemAt(grid, 39, 0);
        const int bottom = ToolBoxTest::ItemAt(grid, 40, 0);
        QVERIFY(top >= 0 && middle >= 0 && bottom >= 0);
        // The upper spacer spans three columns although the buttons use two; the other two fixed
        // rows span just the button columns.
        QCOMPARE(ToolBoxTest::CellOf(grid, top).columnSpan, 3);
        QCOMPARE(ToolBoxTest::CellOf(grid, middle).columnSpan, 2);
        QCOMPARE(ToolBoxTest::CellOf(grid, bottom).columnSpan, 2);
        QCOMPARE(grid->itemAt(middle)->widget(), colours);
        for (int index : {top, middle, bottom})
        {
            QCOMPARE(ToolBoxTest::CellOf(grid, index).rowSpan, 1);
            QCOMPARE(grid->itemAt(index)->alignment(), Qt::Alignment(Qt::AlignCenter));
        }
        QSpacerItem* upper = grid->itemAt(top)->spacerItem();
        QSpacerItem* lower = grid->itemAt(bottom)->spacerItem();
        QVERIFY(upper && lower);
        // The upper spacer is a fixed gap 10 pixels high between buttons and colours. The lower
        // one may grow vertically and so takes up spare height, which keeps the rest at the top.
        QCOMPARE(upper->sizeHint(), QSize(0, 10));
        QCOMPARE(upper->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(upper->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(lower->sizeHint(), QSize(0, 10));
        QCOMPARE(lower->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(lower->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }

    void buttonsWithoutPosition_data()
    {
        QTest::addColumn<bool>("withColours");
        QTest::addColumn<int>("placedBefore");
        // The next free cell, or -1 when the button is left out.
        QTest::addColumn<int>("expected");
        // The expected cells equal the number of grid items less three, the two spacers and the
        // colour control. With the control and 3 buttons that is 6 - 3 = 3, a free cell. Without
        // it, 5 - 3 = 2 is the cell of the third button, and an empty panel gives 2 - 3 = -1, so
        // the button is not placed.
        QTest::newRow("with the colour control, empty") << true << 0 << 0;
        QTest::newRow("with the colour control, after 3") << true << 3 << 3;
        QTest::newRow("without it, empty: left out") << false << 0 << -1;
        QTest::newRow("without it, after 3: on the last") << false << 3 << 2;
    }

    void buttonsWithoutPosition()
    {
        QFETCH(bool, withColours);
        QFETCH(int, placedBefore);
        QFETCH(int, expected);
        OToolBoxWidget::InitInstance(nullptr);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        if (withColours)
            box->AddBackgroundForegroundWidget(new QWidget);
        for (int i = 0; i < placedBefore; ++i)
            box->AddToolButton(new OToolBoxButton(nullptr), i);
        auto* button = new OToolBoxButton(nullptr);
        // Leaving out the position asks the panel to choose the cell itself.
        box->AddToolButton(button);
        const int index = grid->indexOf(button);
        if (expected < 0)
        {
            QCOMPARE(index, -1);
            // The panel did not take this button, so nobody else would delete it.
            delete button;
            return;
        }
        QVERIFY(index >= 0);
        // This is the same row-by-row numbering as for given positions: 3 is row 1, column 1, and
        // 2 is row 1, column 0.
        QCOMPARE(ToolBoxTest::CellOf(grid, index).row, expected / 2);
        QCOMPARE(ToolBoxTest::CellOf(grid, index).column, expected % 2);
    }

    void sharedPositionOverlaps()
    {
        OToolBoxWidget::InitInstance(nullptr);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        auto* first = new OToolBoxButton(nullptr);
        auto* second = new OToolBoxButton(nullptr);
        box->AddToolButton(first, 7);
        // A taken cell is neither refused nor cleared: both buttons stay in the grid, at 7 / 2 =
        // row 3 and 7 % 2 = column 1.
        box->AddToolButton(second, 7);
        const ToolBoxTest::Cell a = ToolBoxTest::CellOf(grid, grid->indexOf(first));
        const ToolBoxTest::Cell b = ToolBoxTest::CellOf(grid, grid->indexOf(second));
        QCOMPARE(a.row, 3);
        QCOMPARE(b.row, 3);
        QCOMPARE(a.column, 1);
        QCOMPARE(b.column, 1);
    }

    void visibilityActionFollowsSilently()
    {
        OToolBoxWidget::InitInstance(nullptr);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        QAction* action = box->GetVisibilityAction();
        QVERIFY(action);
        QCOMPARE(action->parent(), box);
        QCOMPARE(action->text(), QStringLiteral("Tool box"));
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked());
        QSignalSpy toggled(action, &QAction::toggled);
        box->show();
        QVERIFY(action->isChecked());
        box->hide();
        QVERIFY(!action->isChecked());
        box->show();
        QVERIFY(action->isChecked());
        // Showing and hiding the panel updates the action's check mark without emitting toggled.
        // Otherwise the connection made below would feed each change of visibility back into
        // setVisible.
        QCOMPARE(toggled.count(), 0);
        // The owner's wiring, as the main window does it.
        connect(action, &QAction::toggled, box, &QWidget::setVisible);
        // Triggering flips the checked action off, and toggled(false) hides the panel. The hide
        // then updates the action again, which must leave it unchecked instead of flipping it
        // back.
        action->trigger();
        QVERIFY(!box->isVisible());
        QVERIFY(!action->isChecked());
    }

    void pressOpensMenu_data()
    {
        QTest::addColumn<int>("mouseButton");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("holdExpires");
        QTest::addColumn<bool>("popup");
        // The loops give 24 combinations, of which the 6 held right presses are skipped, leaving
        // 18 rows. Just two of them open the menu: a checked button with 2 items, either held with
        // the left button or pressed with the right.
        for (Qt::MouseButton mouse : {Qt::LeftButton, Qt::RightButton})
            for (bool checked : {false, true})
                for (int items : {0, 1, 2})
                    for (bool expires : {false, true})
                    {
                        // A right press opens at once: the hold does not matter.
                        if (mouse == Qt::RightButton && expires)
                            continue;
                        const bool opens = checked && items >= 2 && (mouse == Qt::RightButton || expires);
                        QTest::addRow("%s %s, %d items, %s", mouse == Qt::LeftButton ? "left" : "right",
                                      checked ? "checked" : "unchecked", items,
                                      expires ? "held" : "released early")
                            << int(mouse) << checked << items << expires << opens;
                    }
    }

    void pressOpensMenu()
    {
        QFETCH(int, mouseButton);
        const auto mouse = Qt::MouseButton(mouseButton);
        QFETCH(bool, checked);
        QFETCH(int, items);
        QFETCH(bool, holdExpires);
        QFETCH(bool, popup);
        QWidget window;
        auto* button = new OToolBoxButton(&window);
        QMenu* menu = ToolBoxTest::GiveMenu(button, items);
        // This has to follow GiveMenu, whose setDefaultAction copies the first item's checked
        // state and would otherwise leave the button checked in the unchecked rows.
        button->setChecked(checked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy left(button, &OToolBoxButton::LMousePressed);
        QSignalSpy right(button, &OToolBoxButton::RMousePressed);

        QTest::mousePress(button, mouse);
        QCOMPARE(left.count(), mouse == Qt::LeftButton ? 1 : 0);
        QCOMPARE(right.count(), mouse == Qt::RightButton ? 1 : 0);
        // An early release comes before any waiting, so the hold must be given up and the 700 ms
        // wait below must pass without a menu.
        if (mouse == Qt::LeftButton && !holdExpires)
            QTest::mouseRelease(button, mouse);
        if (popup)
        {
            // The check is retried for a while, which gives a held left press time to expire; a
            // right press should satisfy it straight away.
            QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(menu));
            QCOMPARE(menu->pos(), button->mapToGlobal(button->rect().bottomLeft()));
        }
        else
        {
            // Longer than the hold, to show that nothing opens after it.
            QTest::qWait(700);
            QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(nullptr));
        }
        ToolBoxTest::ClosePopups();
        // A held left press is released only after the menu check and the closing of popups, since
        // releasing earlier would end the hold under test.
        if (mouse == Qt::LeftButton && holdExpires)
            QTest::mouseRelease(button, mouse);
        // A press never toggles the button.
        QCOMPARE(button->isChecked(), checked);
    }

    void toolTipNamesTheMainKey()
    {
        QWidget window;
        auto* button = new OToolBoxButton(&window);
        button->setToolTip(QStringLiteral("Move tool"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint at = button->rect().center();
        {
            // With no keys set the tip is the bare text, without empty brackets.
            QHelpEvent plain(QEvent::ToolTip, at, button->mapToGlobal(at));
            QApplication::sendEvent(button, &plain);
            QTRY_COMPARE(QToolTip::text(), QStringLiteral("Move tool"));
            QToolTip::hideText();
        }
        button->SetShortcut(QKeySequence(Qt::Key_V));
        button->SetAlternateShortcut(QKeySequence(Qt::Key_M));
        button->SetCycleShortcut(QKeySequence(Qt::SHIFT + Qt::Key_V));
        QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
        QVERIFY(QApplication::sendEvent(button, &help));
        // Of the three keys only the main one, V, is added to the tip; the alternate M and the
        // cycle key Shift+V must not appear.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Move tool (V)"));
        QToolTip::hideText();
    }

    void mainAndAlternateKeys()
    {
        ToolBoxTest::KeyWindow keys;
        auto* button = new OToolBoxButton(&keys.window);
        QStringList heard;
        connect(button, &OToolBoxButton::LMousePressed, button, [&heard] { heard << QStringLiteral("press"); });
        connect(button, &OToolBoxButton::AltenativeTrigger, button, [&heard] { heard << QStringLiteral("alternate"); });
        button->SetShortcut(QKeySequence(Qt::Key_V));
        button->SetAlternateShortcut(QKeySequence(Qt::Key_M));
        QVERIFY(keys.Show());

        keys.Press(Qt::Key_V);
        QCOMPARE(heard, QStringList{QStringLiteral("press")});
        heard.clear();
        keys.Press(Qt::Key_M);
        // The alternate key reports an ordinary press first and its own signal second. Listeners
        // can rely on that order, and the shared list would show a swap.
        QCOMPARE(heard, (QStringList{QStringLiteral("press"), QStringLiteral("alternate")}));
        heard.clear();

        // The replaced key says nothing any more.
        button->SetShortcut(QKeySequence(Qt::Key_B));
        // One shortcut object is left for the main key and one for the alternate, so setting a new
        // main key must not leave the old object behind as a child.
        QCOMPARE(button->findChildren<KLShortcut*>().size(), 2);
        keys.Press(Qt::Key_V);
        QVERIFY(heard.isEmpty());
        keys.Press(Qt::Key_B);
        QCOMPARE(heard, QStringList{QStringLiteral("press")});
        heard.clear();

        KeloAppKeyHook::instance()->DisableAllRegisteredShortcuts();
        keys.Press(Qt::Key_B);
        keys.Press(Qt::Key_M);
        // The shortcuts are enabled again before the check because a failing QVERIFY leaves the
        // function at once, and the application-wide switch would then stay off for later tests.
        KeloAppKeyHook::instance()->EnableAllRegisteredShortcuts();
        QVERIFY(heard.isEmpty());
        keys.Press(Qt::Key_B);
        QCOMPARE(heard, QStringList{QStringLiteral("press")});
    }

    void cycleKeys_data()
    {
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("face");
        // The disabled items, as digits.
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("newFace");
        QTest::addColumn<int>("activations");
        const QString none;
        // On an inactive tool the cycle key acts as a left press: one activation, no cycling and
        // an unchanged face.
        QTest::newRow("inactive tool: only activated") << false << false << 0 << none << 1 << 0 << 1;
        QTest::newRow("next mode") << false << true << 0 << none << 1 << 1 << 0;
        QTest::newRow("two presses") << false << true << 0 << none << 2 << 2 << 0;
        // Three items are numbered 0 to 2, so the step from 2 wraps to 0. With a disabled item the
        // search goes on past it: from 1 with 2 disabled it also ends at 0.
        QTest::newRow("wraps to the first") << false << true << 2 << none << 1 << 0 << 0;
        QTest::newRow("disabled skipped") << false << true << 0 << QStringLiteral("1") << 1 << 2 << 0;
        QTest::newRow("disabled skipped with wrap") << false << true << 1 << QStringLiteral("2") << 1 << 0 << 0;
        QTest::newRow("only the face enabled: stays") << false << true << 0 << QStringLiteral("12") << 1 << 0 << 0;
        // When no item is enabled, the search falls back to the direct neighbour, here from 0 to
        // 1, whereas a face that is the only enabled item stays.
        QTest::newRow("none enabled: the next one") << false << true << 0 << QStringLiteral("012") << 1 << 1 << 0;
        QTest::newRow("alternate cycle key") << true << true << 0 << QStringLiteral("1") << 1 << 2 << 0;
        QTest::newRow("alternate on an inactive tool") << true << false << 0 << none << 1 << 0 << 1;
    }

    void cycleKeys()
    {
        QFETCH(bool, alternate);
        QFETCH(bool, checked);
        QFETCH(int, face);
        QFETCH(QString, disabled);
        QFETCH(int, presses);
        QFETCH(int, newFace);
        QFETCH(int, activations);
        ToolBoxTest::KeyWindow keys;
        auto* button = new OToolBoxButton(&keys.window);
        QMenu* menu = ToolBoxTest::GiveMenu(button, 3);
        const QList<QAction*> items = menu->actions();
        items.at(face)->setChecked(true);
        button->setDefaultAction(items.at(face));
        for (QChar digit : disabled)
            items.at(digit.digitValue())->setEnabled(false);
        // The checked state is set last because setDefaultAction, and later changes to the face
        // action such as disabling it, copy the action's own state onto the button.
        button->setChecked(checked);
        if (alternate)
            button->SetAlternateCycleShortcut(QKeySequence(Qt::Key_C));
        else
            button->SetCycleShortcut(QKeySequence(Qt::Key_C));
        QSignalSpy pressed(button, &OToolBoxButton::LMousePressed);
        QSignalSpy cycled(button, &OToolBoxButton::NextCycle);
        QVERIFY(keys.Show());

        // A disabled face disables the button and with it its keys: the
        // cycle is then asked for directly.
        const bool keysReach = !disabled.contains(QString::number(face));
        for (int i = 0; i < presses; ++i)
        {
            if (keysReach)
                keys.Press(Qt::Key_C);
            else
                emit button->NextCycle();
        }
        QCOMPARE(pressed.count(), activations);
        // Every press ends up on exactly one of the two signals, so the presses that did not
        // activate the tool must have cycled. Two presses on a checked button give 0 activations
        // and 2 cycles.
        QCOMPARE(cycled.count(), presses - activations);
        QCOMPARE(button->defaultAction(), items.at(newFace));
    }

    void cycleNeedsGroupedFaceAndMenu()
    {
        OToolBoxButton button(nullptr);
        // With neither face nor menu, the request has to be ignored without a crash. The loose
        // action next adds a face that has no group and still no menu.
        emit button.NextCycle();
        auto* loose = new QAction(QStringLiteral("loose"), &button);
        button.setDefaultAction(loose);
        emit button.NextCycle();
        QCOMPARE(button.defaultAction(), loose);
        // A face outside its menu stays.
        QMenu* menu = ToolBoxTest::GiveMenu(&button, 2);
        auto* stranger = new QAction(QStringLiteral("stranger"), &button);
        auto* group = new QActionGroup(&button);
        group->addAction(stranger);
        button.setDefaultAction(stranger);
        // The stranger has a group, but not one of the menu's items, so there is no position to
        // step from. The silent menu shows that no item was triggered on the way.
        QSignalSpy triggered(menu, &QMenu::triggered);
        emit button.NextCycle();
        QCOMPARE(button.defaultAction(), stranger);
        QCOMPARE(triggered.count(), 0);
    }

    void groupButton_data()
    {
        // -1: no tool active before binding; 3 is the tool outside the group.
        QTest::addColumn<int>("activeBefore");
        QTest::addColumn<bool>("activeRefuses");
        // "none", "left", "right", "menu N" (the user picks item N), "cycle".
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("face");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("popup");
        QTest::newRow("first bound is the face") << -1 << false << "none" << 0 << false << -1 << false;
        QTest::newRow("second active is the face") << 1 << false << "none" << 1 << true << 1 << false;
        QTest::newRow("left press activates the face") << -1 << false << "left" << 0 << true << 0 << false;
        QTest::newRow("right press activates and opens") << -1 << false << "right" << 0 << true << 0 << true;
        // Tool 3 is active and refuses to give way, so the press changes nothing: tool 0 stays the
        // unchecked face and tool 3 stays active.
        QTest::newRow("press refused by the active tool") << 3 << true << "left" << 0 << false << 3 << false;
        QTest::newRow("menu pick activates") << 1 << false << "menu 2" << 2 << true << 2 << false;
        // The refusal must also undo the menu's own choice: picking item 2 checks it in the menu,
        // yet item 1 has to end up checked and remain the face.
        QTest::newRow("menu pick refused keeps the face") << 1 << true << "menu 2" << 1 << true << 1 << false;
        QTest::newRow("menu pick of the active tool") << 1 << false << "menu 1" << 1 << true << 1 << false;
        QTest::newRow("cycle to the next tool") << 1 << false << "cycle" << 2 << true << 2 << false;
    }

    void groupButton()
    {
        QFETCH(int, activeBefore);
        QFETCH(bool, activeRefuses);
        QFETCH(QString, step);
        QFETCH(int, face);
        QFETCH(bool, checked);
        QFETCH(int, active);
        QFETCH(bool, popup);
        // The fixture is declared before the window so that the window and its button are
        // destroyed first, while the manager and the tools still exist.
        ToolBoxTest::ToolGroupFixture group;
        // Activation happens before binding, so BindAction meets a tool that is already active and
        // has to make it the face; with none active the first bound tool is the face.
        if (activeBefore >= 0)
            QVERIFY(VNToolGroupManager::Activate(group.tools[activeBefore]));
        if (activeRefuses)
            group.tools[activeBefore]->AllowChange(false);

        QWidget window;
        auto* button = new VNButtonsContainer(&window);
        for (int i = 0; i < 3; ++i)
            button->BindAction(group.tools[i], QStringLiteral("tool %1").arg(i), QIcon());
        // Binding a tool twice or binding null adds no menu entry, so three remain. The later text
        // check, "tool 0" and not "again", shows that the second binding does not rename the
        // first.
        button->BindAction(group.tools[0], QStringLiteral("again"), QIcon());
        button->BindAction(nullptr, QStringLiteral("nothing"), QIcon());
        QMenu* menu = button->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The step "none" matches no branch and checks the state straight after binding. For "menu
        // 2", midRef(5) skips "menu " and leaves the item number 2.
        if (step == QLatin1String("left"))
            QTest::mouseClick(button, Qt::LeftButton);
        else if (step == QLatin1String("right"))
            QTest::mousePress(button, Qt::RightButton);
        else if (step.startsWith(QLatin1String("menu ")))
            menu->actions().at(step.midRef(5).toInt())->trigger();
        else if (step == QLatin1String("cycle"))
            emit button->NextCycle();

        // A right press on an inactive group button both activates the face and opens the menu,
        // since the button is checked by the time the menu is considered. The left click is
        // released at once, so no hold expires.
        if (popup)
            QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(menu));
        else
            QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(nullptr));
        ToolBoxTest::ClosePopups();
        QCOMPARE(button->defaultAction(), menu->actions().at(face));
        QCOMPARE(button->text(), QStringLiteral("tool %1").arg(face));
        // Menu item, button and tool must agree: the item and the button share one checked state,
        // and the manager's view is read separately through ActiveIndex().
        QCOMPARE(menu->actions().at(face)->isChecked(), checked);
        QCOMPARE(button->isChecked(), checked);
        QCOMPARE(group.ActiveIndex(), active);
        if (activeRefuses)
            group.tools[activeBefore]->AllowChange(true);
    }

    void groupFollowsOutsideActivation()
    {
        ToolBoxTest::ToolGroupFixture group;
        VNButtonsContainer button(nullptr);
        for (int i = 0; i < 3; ++i)
            button.BindAction(group.tools[i], QStringLiteral("tool %1").arg(i), QIcon());
        QVERIFY(VNToolGroupManager::Activate(group.tools[2]));
        QCOMPARE(button.defaultAction(), button.menu()->actions().at(2));
        QVERIFY(button.isChecked());
        QVERIFY(VNToolGroupManager::Activate(group.tools[3]));
        QVERIFY(!button.isChecked());
        // When a tool outside the group takes over, the button is unchecked but keeps its last
        // face, so the next press returns to that tool.
        QCOMPARE(button.defaultAction(), button.menu()->actions().at(2));
        // A tool gone before its button leaves the press without effect.
        delete group.tools[2];
        // The deleted pointer is taken out so that ActiveIndex() does not read it. Tool 3 moves to
        // index 2, so the final 2 means that the outside tool is still active after the press.
        group.tools.erase(group.tools.begin() + 2);
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(!button.isChecked());
        QCOMPARE(group.ActiveIndex(), 2);
    }

    void panelReleasedWithButtonsPlaced()
    {
        ToolBoxTest::ToolGroupFixture group;
        auto* homeless = new VNButtonsContainer(nullptr);
        // Without a panel, registering places the button nowhere; it stays without a parent and
        // the test has to delete it.
        homeless->RegisterButton(0);
        QCOMPARE(homeless->parentWidget(), static_cast<QWidget*>(nullptr));
        delete homeless;

        QWidget mainWindow;
        OToolBoxWidget::InitInstance(&mainWindow);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        box->AddBackgroundForegroundWidget(new QWidget);
        // QPointer turns null when its object is deleted, which lets the test see after the
        // release that the panel took its buttons along.
        QPointer<OToolBoxButton> plain = new OToolBoxButton(nullptr);
        plain->SetShortcut(QKeySequence(Qt::Key_V));
        plain->SetCycleShortcut(QKeySequence(Qt::SHIFT + Qt::Key_V));
        // The colour control is already in place, so a button without a position goes to the first
        // free cell, 0, and the group button can take 1.
        box->AddToolButton(plain);
        QPointer<VNButtonsContainer> grouped = new VNButtonsContainer(nullptr);
        grouped->BindAction(group.tools[0], QStringLiteral("tool 0"), QIcon());
        grouped->RegisterButton(1);
        QCOMPARE(grouped->parentWidget(), box);
        QVERIFY(VNToolGroupManager::Activate(group.tools[0]));
        QVERIFY(grouped->isChecked());
        // A hold timer running when the panel goes.
        QTest::mousePress(grouped, Qt::LeftButton);
        OToolBoxWidget::ReleaseInstance();
        QVERIFY(plain.isNull());
        QVERIFY(grouped.isNull());
        // Tool 0, bound to the deleted group button, is active at this point. Switching to tool 1
        // changes its state, which must no longer reach that button.
        QVERIFY(VNToolGroupManager::Activate(group.tools[1]));
    }
};

VARNEX_TEST_MAIN(tst_ToolBox)
#include "tst_toolbox.moc"
