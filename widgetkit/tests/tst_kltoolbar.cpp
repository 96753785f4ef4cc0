// Tool bar and tool bar containers: ordering by position, removal gaps,
// actions, the show/hide menu and the frame's painted states.
#include "KLToolBar.h"
#include "KLToolBarContainer.h"
#include "KLToolBarWidgetContainer.h"
#include "WidgetkitTestTheme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QToolButton>

namespace
{
// Column of a widget in the grid layout of its parent, -1 when not laid out.
int ColumnOf(QWidget* widget)
{
    // A widget without a parent, or whose parent has some other layout or none, ends up with a
    // null grid and so with -1. qobject_cast accepts the null layout, so no extra check is needed.
    auto* grid = widget->parentWidget() ? qobject_cast<QGridLayout*>(widget->parentWidget()->layout()) : nullptr;
    const int index = grid ? grid->indexOf(widget) : -1;
    if (index < 0)
        return -1;
    // getItemPosition fills all four values, but only the column matters here because the tests
    // look at single rows.
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return column;
}

// The same string goes into the label text, the object name and the window title. RowOrder reads
// the object name, while the menu tests compare entry texts with it. The widget starts without a
// parent, so the caller owns it until a bar or row takes it in.
QWidget* Named(const QString& name)
{
    auto* widget = new QLabel(name);
    widget->setObjectName(name);
    widget->setWindowTitle(name);
    return widget;
}

// Widgets of a row ordered by their layout columns.
QStringList RowOrder(const QList<QWidget*>& widgets)
{
    // The map sorts by column as it is filled. Widgets that are not laid out are left out, and two
    // widgets in one column would collapse into one name, so an overlap shows up as a missing
    // entry in the compared list.
    QMap<int, QString> byColumn;
    for (QWidget* widget : widgets)
        if (ColumnOf(widget) >= 0)
            byColumn.insert(ColumnOf(widget), widget->objectName());
    return byColumn.values();
}

// Records the state the container frame is painted with.
class RecordingStyle : public QProxyStyle
{
public:
    // Grows with each recorded paint. Tests clear it just before a repaint so that last() belongs
    // to that repaint and not to an earlier show or click.
    QList<QStyle::State> states;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // Only tool button frames drawn for the container itself are recorded; real tool buttons
        // inside it are drawn through the same call and would mix their states in. The const_cast
        // is needed because the overridden function is const.
        if (control == CC_ToolButton && qobject_cast<const KLToolBarContainer*>(widget))
            const_cast<RecordingStyle*>(this)->states.append(option->state);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};
} // namespace

// Every test slot builds its own bar or container, so they can run alone or in any order. What
// they share is the font, the theme and the cleared style sheet from initTestCase, which Qt Test
// runs once before them.
class TestKLToolBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WidgetkitTest::UseDejaVuSans();
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
        // The frame's states are recorded from the widget style, which a
        // style sheet would take over.
        qApp->setStyleSheet(QString());
    }

    // Mixes widgets, separators and a spacer added out of order. Sorted by position they are 150,
    // 200, 250, 300, 400, 550 and 650, which gives columns 0 to 6: positions are sort keys, not
    // column numbers.
    void toolBarOrdersByPosition()
    {
        KLToolBar bar(QStringLiteral("Tools"));
        auto* content = bar.findChild<QWidget*>(QStringLiteral("KLTOOLBARCONTENT"));
        QVERIFY(content);
        QList<QWidget*> widgets;
        for (int position : {200, 400, 300})
        {
            widgets.append(Named(QString::number(position)));
            bar.AddWidget(widgets.last(), position);
        }
        for (int position : {150, 250, 550})
            bar.AddSeparator(position);
        bar.AddSpacer(650);
        const auto separators = content->findChildren<QWidget*>(QStringLiteral("KLTOOLBARSEPARATOR"));
        QCOMPARE(separators.size(), 3);
        QCOMPARE(separators.first()->maximumWidth(), 1);
        QCOMPARE(RowOrder(widgets), (QStringList{"200", "300", "400"}));
        // The list keeps the order of adding, so index 0 is position 200, index 1 is 400 and index
        // 2 is 300. That is why index 2 is expected in column 3 and index 1 in column 4.
        QCOMPARE(ColumnOf(widgets.at(0)), 1);
        QCOMPARE(ColumnOf(widgets.at(2)), 3);
        QCOMPARE(ColumnOf(widgets.at(1)), 4);
        // Separators at 1-pixel columns 0, 2 and 5, the spacer at 6, the stretch in column 1000.
        QList<int> separatorColumns;
        for (QWidget* separator : separators)
            separatorColumns.append(ColumnOf(separator));
        std::sort(separatorColumns.begin(), separatorColumns.end());
        QCOMPARE(separatorColumns, (QList<int>{0, 2, 5}));
        auto* grid = static_cast<QGridLayout*>(content->layout());
        // The spacer from AddSpacer is a widget in the grid, whereas the stretch in column 1000 is
        // a plain layout spacer item, so the two are checked through different accessors.
        QVERIFY(grid->itemAtPosition(0, 6)->widget());
        QVERIFY(grid->itemAtPosition(0, 1000)->spacerItem());
    }

    void toolBarEqualAndEndPositions()
    {
        KLToolBar bar;
        QWidget* first = Named(QStringLiteral("first"));
        QWidget* second = Named(QStringLiteral("second"));
        bar.AddWidget(first);
        bar.AddWidget(second);
        QCOMPARE(ColumnOf(first), 0);
        QCOMPARE(ColumnOf(second), 1);
        QWidget* same = Named(QStringLiteral("same"));
        // Position 0 lands behind first, which already stands there, and ahead of second. Equal
        // positions therefore keep the order of adding, and widgets added without a position rank
        // after those before them.
        bar.AddWidget(same, 0);
        QCOMPARE(RowOrder({first, second, same}), (QStringList{"first", "same", "second"}));
        // Repeated and null widgets change nothing.
        bar.AddWidget(first, 5);
        // Had the repeated call with position 5 been honoured, first would have moved to the end,
        // so the unchanged order proves that a widget keeps its first position.
        bar.AddWidget(nullptr, 3);
        QCOMPARE(RowOrder({first, second, same}), (QStringList{"first", "same", "second"}));
    }

    void toolBarRemovalThenPlacement()
    {
        KLToolBar bar;
        QList<QWidget*> widgets;
        for (const char* name : {"a", "b", "c", "d"})
        {
            widgets.append(Named(QString::fromLatin1(name)));
            bar.AddWidget(widgets.last());
        }
        // Removal takes the widget out of the layout but leaves it with a parent, so it is not
        // handed back as a free widget. The test deletes it itself further down.
        bar.RemoveWidget(widgets.at(1));
        QCOMPARE(ColumnOf(widgets.at(1)), -1);
        QVERIFY(widgets.at(1)->parent());
        QLabel neverPlaced;
        bar.RemoveWidget(&neverPlaced);
        // A placement behind the gap re-lays the row without losing anyone.
        QWidget* e = Named(QStringLiteral("e"));
        // With b gone the row is a, c, d, so e is expected in column 3 and c and d each move one
        // column to the left.
        bar.AddWidget(e);
        QCOMPARE(ColumnOf(widgets.at(0)), 0);
        QCOMPARE(ColumnOf(widgets.at(2)), 1);
        QCOMPARE(ColumnOf(widgets.at(3)), 2);
        QCOMPARE(ColumnOf(e), 3);
        // From here on the list holds dangling pointers at index 1 and, after the next delete, at
        // index 2. Only indexes 0 and 3 may still be used.
        delete widgets.at(1);
        // A destroyed widget leaves a gap that the next placement closes.
        delete widgets.at(2);
        QWidget* f = Named(QStringLiteral("f"));
        // Deleting c without RemoveWidget leaves a, d, e. Adding f must drop the dead entry,
        // giving columns 0, 1, 2 and 3 for a, d, e and f.
        bar.AddWidget(f);
        QCOMPARE(ColumnOf(widgets.at(0)), 0);
        QCOMPARE(ColumnOf(widgets.at(3)), 1);
        QCOMPARE(ColumnOf(e), 2);
        QCOMPARE(ColumnOf(f), 3);
    }

    void toolBarActions()
    {
        KLToolBar bar;
        bar.setIconSize(QSize(20, 20));
        // The action has no parent, so the test owns it and can delete it below to see how the bar
        // reacts.
        auto* action = new QAction(QStringLiteral("Go"), nullptr);
        bar.AddAction(action, 10);
        bar.AddAction(action, 20);
        QCOMPARE(bar.Actions(), QList<QAction*>{action});
        QList<QToolButton*> buttons;
        // Buttons are matched by their default action, so any other tool button among the bar's
        // children does not disturb the count. One match shows that adding the action twice made
        // no second button.
        for (QToolButton* candidate : bar.findChildren<QToolButton*>())
            if (candidate->defaultAction() == action)
                buttons.append(candidate);
        QCOMPARE(buttons.size(), 1);
        QToolButton* button = buttons.first();
        QCOMPARE(button->defaultAction(), action);
        QCOMPARE(button->iconSize(), QSize(20, 20));
        QVERIFY(button->autoRaise());
        bar.setIconSize(QSize(24, 24));
        QCOMPARE(button->iconSize(), QSize(24, 24));

        QAction* own = bar.AddAction(QIcon(), QStringLiteral("Own"), QStringLiteral("tip"));
        QCOMPARE(own->parent(), &bar);
        QCOMPARE(own->toolTip(), QStringLiteral("tip"));

        // The button has to be gone as soon as the action's destructor returns. No event loop runs
        // in between, so a deferred delete would fail this check.
        QPointer<QToolButton> guard(button);
        delete action;
        QVERIFY(guard.isNull());
        QCOMPARE(bar.Actions(), QList<QAction*>{own});
        QWidget* before = Named(QStringLiteral("before"));
        // Position 5 sorts ahead of the remaining action, and column 0 shows that the deleted
        // button at position 10 left nothing in front.
        bar.AddWidget(before, 5);
        QCOMPARE(ColumnOf(before), 0);
    }

    void toolBarFloatingSizeConstraint()
    {
        KLToolBar bar;
        // The signal is emitted by hand, so the constraint switch is tested without docking the
        // bar in a main window or dragging it out.
        emit bar.topLevelChanged(true);
        QCOMPARE(bar.layout()->sizeConstraint(), QLayout::SetFixedSize);
        emit bar.topLevelChanged(false);
        QCOMPARE(bar.layout()->sizeConstraint(), QLayout::SetMinAndMaxSize);
    }

    void rowOrdersByPosition()
    {
        KLToolBarWidgetContainer row;
        QList<QWidget*> widgets;
        // A position of -1 appends, so "end" comes last although -1 is the smallest number. The
        // two entries at 5 keep their order of insertion.
        const QList<QPair<const char*, int>> entries{{"5a", 5}, {"1", 1}, {"5b", 5}, {"end", -1}};
        for (const auto& entry : entries)
        {
            widgets.append(Named(QString::fromLatin1(entry.first)));
            QVERIFY(row.Insert(widgets.last(), entry.second));
        }
        QCOMPARE(RowOrder(widgets), (QStringList{"1", "5a", "5b", "end"}));
        // Insert reports a widget that is already in the row by returning false.
        QVERIFY(!row.Insert(widgets.first(), 0));
        row.Remove(widgets.at(1));
        QWidget* late = Named(QStringLiteral("late"));
        row.Insert(late, 0);
        // The removed "1" must not come back when a new widget is placed, and late at 0 goes ahead
        // of the ones at 5.
        QCOMPARE(RowOrder(row.Widgets()), (QStringList{"late", "5a", "5b", "end"}));
    }

    void containerMenuFollowsVisibility()
    {
        KLToolBarContainer container;
        QWidget* a = Named(QStringLiteral("A"));
        QWidget* b = Named(QStringLiteral("B"));
        container.AddWidget(a, 2);
        container.AddWidget(b, 1);
        // The repeated call must not add a second menu entry, which the count of two checks.
        // Entries stand in the order of adding, so A is first in the menu although B is first in
        // the row.
        container.AddWidget(a, 3);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        auto* menu = container.findChild<QMenu*>();
        QCOMPARE(menu->actions().size(), 2);
        QAction* entryA = menu->actions().at(0);
        QCOMPARE(entryA->text(), QStringLiteral("A"));
        QVERIFY(entryA->isChecked());
        QCOMPARE(RowOrder({a, b}), (QStringList{"B", "A"}));

        // The link works both ways: toggling the entry hides the widget, and showing or hiding the
        // widget directly updates the entry.
        entryA->setChecked(false);
        QVERIFY(a->isHidden());
        a->show();
        QVERIFY(entryA->isChecked());
        a->hide();
        QVERIFY(!entryA->isChecked());
        // Hiding the whole window leaves the entries as the widgets chose.
        a->show();
        // Hiding the parent makes a invisible but does not set its own hidden flag, so entries
        // have to follow the explicit hide of a widget and not isVisible().
        container.hide();
        QVERIFY(entryA->isChecked());

        // A removed widget keeps its entry until it is destroyed.
        container.RemoveWidget(b);
        QCOMPARE(menu->actions().size(), 2);
        delete b;
        QCOMPARE(menu->actions().size(), 1);
    }

    void containerActionsFollowTheirButtons()
    {
        KLToolBarContainer container;
        QAction* action = container.AddAction(QIcon(), QStringLiteral("Zoom"), QStringLiteral("Zoom in"), 0);
        container.AddAction(action, 4);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        const auto buttons = container.findChildren<QToolButton*>();
        QCOMPARE(buttons.size(), 1);
        QToolButton* button = buttons.first();
        QCOMPARE(button->windowTitle(), QStringLiteral("Zoom"));
        QAction* entry = container.findChild<QMenu*>()->actions().first();

        // Action, button and menu entry are kept in step. Hiding the action hides the button and
        // unchecks the entry; showing the button checks the entry and makes the action visible
        // again.
        action->setVisible(false);
        QVERIFY(button->isHidden());
        QVERIFY(!entry->isChecked());
        button->show();
        QVERIFY(entry->isChecked());
        QVERIFY(action->isVisible());

        QPointer<QToolButton> guard(button);
        delete action;
        QVERIFY(guard.isNull());
        QCOMPARE(container.findChild<QMenu*>()->actions().size(), 0);
    }

    void containerFrameStates()
    {
        RecordingStyle* style = new RecordingStyle;
        KLToolBarContainer container;
        // setStyle does not take ownership, so the style has to be taken off the container and
        // deleted by hand at the end. The container outlives that delete, hence the reset to null
        // first.
        container.setStyle(style);
        QWidget* a = Named(QStringLiteral("A"));
        container.AddWidget(a, 0);
        container.resize(120, 30);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));

        // A press on the frame opens the menu and paints the frame sunken.
        auto* menu = container.findChild<QMenu*>();
        // The point lies 5 pixels from the right edge of the 120-pixel container, away from the
        // label, so that the frame receives the click.
        QTest::mouseClick(&container, Qt::LeftButton, Qt::NoModifier, QPoint(115, 15));
        QTRY_VERIFY(menu->isVisible());
        style->states.clear();
        container.repaint();
        QVERIFY(!style->states.isEmpty() && (style->states.last() & QStyle::State_Sunken));
        const int entries = menu->actions().size();
        // A second click while the menu is open must not fill the menu again, so the number of
        // entries has to stay the same.
        QTest::mouseClick(&container, Qt::LeftButton, Qt::NoModifier, QPoint(115, 15));
        QCOMPARE(menu->actions().size(), entries);
        menu->hide();
        QTRY_VERIFY(!menu->isVisible());
        style->states.clear();
        container.repaint();
        QVERIFY(!(style->states.last() & QStyle::State_Sunken));

        // Over the row the hover look is masked out.
        QWidget* row = container.findChild<QWidget*>(QStringLiteral("CONTAINER"));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(row, &enter);
        // The hover attribute is set by hand so the result does not depend on the real cursor. It
        // stays set after the Leave event, so the hover look returns only because the row no
        // longer masks it.
        container.setAttribute(Qt::WA_UnderMouse, true);
        style->states.clear();
        container.repaint();
        QVERIFY(!(style->states.last() & QStyle::State_MouseOver));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
        style->states.clear();
        container.repaint();
        QVERIFY(style->states.last() & QStyle::State_MouseOver);
        container.setStyle(nullptr);
        delete style;
    }

    void emptyContainerOpensNoMenu()
    {
        KLToolBarContainer container;
        container.resize(60, 24);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QTest::mouseClick(&container, Qt::LeftButton, Qt::NoModifier, QPoint(55, 12));
        QVERIFY(!container.findChild<QMenu*>()->isVisible());
    }

    void filledRowsDestroyCleanly()
    {
        // There is nothing to compare here; the test passes when both destructors get through.
        // Widgets, buttons and actions die in turn while the rows still track them, and the bar's
        // actions are its own children. Positions run down from 10 to 6, so each new widget is
        // placed ahead of the earlier ones.
        auto* bar = new KLToolBar;
        auto* container = new KLToolBarContainer;
        for (int i = 0; i < 5; ++i)
        {
            bar->AddWidget(Named(QString::number(i)), 10 - i);
            bar->AddAction(new QAction(QString::number(i), bar));
            container->AddWidget(Named(QString::number(i)), i);
            container->AddAction(QIcon(), QString::number(i), QString(), 10 + i);
        }
        delete bar;
        delete container;
    }
};

VARNEX_TEST_MAIN(TestKLToolBar)
#include "tst_kltoolbar.moc"
