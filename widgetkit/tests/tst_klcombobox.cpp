// Combo boxes: the pop-up's rows and geometry, removal and raising signal
// sequences, the wheel, a kit delegate, and the plain combo box.
#include "KLComboBox.h"
#include "KLComboBoxItemDelegate.h"
#include "KLCommonComboBox.h"
#include "KLFooterBar.h"
#include "KLPopupWidget.h"
#include "KLTitleBar.h"
#include "WidgetkitTestTheme.h"

#include <QtGui/QScreen>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

namespace
{
// A delegate of fixed item sizes that counts its calls.
class CountingDelegate : public KLComboBoxItemDelegate
{
public:
    using KLComboBoxItemDelegate::KLComboBoxItemDelegate;
    // Mutable because the painting hook is const; the size hooks are not, so their counters are
    // plain.
    mutable int paintsOnComboBox = 0;
    int itemSizes = 0;
    int minimumSizes = 0;

    void PaintOnComboBox(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override { ++paintsOnComboBox; }
    // Every row is 30 high, so the tests can predict the list's height as 30 times the number of
    // items.
    QSize IdealItemSize(const QStyleOptionViewItem&, const QModelIndex&) override
    {
        ++itemSizes;
        return QSize(120, 30);
    }
    // Returns 28 where the indexed overload returns 30, so a test can tell from a height which of
    // the two was asked.
    QSize IdealItemSize(const QStyleOptionViewItem&) override
    {
        ++minimumSizes;
        return QSize(90, 28);
    }
};

// Searches the box's descendants and gives null if there is no pop-up. Callers use the result
// unchecked, so they rely on the box owning its pop-up even while that is hidden.
KLPopupWidget* PopupOf(KLComboBox* box)
{
    return box->findChild<KLPopupWidget*>();
}

void Fill(KLComboBox* box, int count)
{
    // The row must be inserted first, since SetItemData ignores an index outside the list. As i
    // equals the current count, each insertion appends.
    for (int i = 0; i < count; ++i)
    {
        box->InsertItem(i);
        box->SetItemData(i, QStringLiteral("item %1").arg(i), Qt::DisplayRole);
    }
}

QStringList Items(KLComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->GetItemCount(); ++i)
        items << box->GetItemData(i, Qt::DisplayRole).toString();
    return items;
}

// Only the angle delta is filled in: 120 is one notch up, towards the first item, and -120 one
// notch down. The event is delivered synchronously, so the index can be checked right afterwards.
void Wheel(QWidget* widget, int delta)
{
    QWheelEvent event(QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}
} // namespace

// Each test builds its own box, so no index or signal count carries over; only the font and theme
// set in initTestCase are shared.
class TestKLComboBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WidgetkitTest::UseDejaVuSans();
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
    }

    // The pop-up shows every row whole and no more, as far as the screen
    // reaches below it; a list longer than that scrolls.
    void popupRowsAndGeometry_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<bool>("whole");
        QTest::newRow("2 items") << 2 << false << false << true;
        QTest::newRow("3 items") << 3 << false << false << true;
        QTest::newRow("12 items with bars") << 12 << true << true << true;
        QTest::newRow("5 items with title") << 5 << true << false << true;
        // 40 rows need 40 * 30 = 1200 pixels, so this case relies on there being less room than
        // that below the box.
        QTest::newRow("40 items: down to the screen's bottom") << 40 << false << true << false;
    }

    void popupRowsAndGeometry()
    {
        QFETCH(int, items);
        QFETCH(bool, titleBar);
        QFETCH(bool, footer);
        QFETCH(bool, whole);
        QWidget window;
        auto* box = new KLComboBox(&window);
        auto* delegate = new CountingDelegate(box);
        box->SetItemDelegate(delegate);
        Fill(box, items);
        box->SetPopupTitle(QStringLiteral("Documents"));
        // Both settings are made explicitly in each case, so the result does not hang on the bars'
        // default visibility.
        titleBar ? box->ShowPopupTitleBar() : box->HidePopupTitleBar();
        footer ? box->ShowPopupFooterBar() : box->HidePopupFooterBar();
        box->setGeometry(40, 50, 160, 30);
        window.resize(400, 300);
        window.show();
        // Global positions are compared below, so the window has to be in place on the screen
        // before the click.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(box, Qt::LeftButton);
        KLPopupWidget* popup = PopupOf(box);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->width(), 160);
        // The title bar lies above the box, so the pop-up starts higher by its height and the list
        // begins at the box's top edge. Without a title bar both top-left corners coincide.
        const int titleHeight = titleBar ? popup->TitleBar()->height() : 0;
        QCOMPARE(popup->pos(), box->mapToGlobal(QPoint(0, 0)) - QPoint(0, titleHeight));
        QCOMPARE(box->GetPopupFooter()->isVisible(), footer);
        auto* list = popup->findChild<QListView*>();
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY(screen.contains(popup->frameGeometry()));
        if (whole)
        {
            // The viewport must fit the rows exactly: 12 items give 360 pixels, with or without
            // bars around the list.
            QCOMPARE(list->viewport()->height(), 30 * items);
            QVERIFY(!list->verticalScrollBar()->isVisible());
        }
        else
        {
            QCOMPARE(popup->frameGeometry().bottom(), screen.bottom());
            // Retried because the scroll bar may appear only after the view has handled its
            // pending layout events.
            QTRY_VERIFY(list->verticalScrollBar()->isVisible());
            QVERIFY(list->viewport()->height() < 30 * items);
        }
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        // A lower bound only, as the view is free to ask for the same row's size more than once.
        QVERIFY(delegate->itemSizes >= items);
        QCOMPARE(popup->windowTitle(), QStringLiteral("Documents"));

        // Escape closes it.
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
    }

    void emptyBoxOpensNothing()
    {
        KLComboBox box;
        box.resize(100, 24);
        box.show();
        QTest::mouseClick(&box, Qt::LeftButton);
        // The pop-up exists but stays hidden, because there are no rows to show.
        QVERIFY(!PopupOf(&box)->isVisible());
        QCOMPARE(box.CurrentIndex(), -1);
        QVERIFY(!box.GetItemData(0, Qt::DisplayRole).isValid());
    }

    void currentIndexSignals()
    {
        KLComboBox box;
        Fill(&box, 4);
        QList<QPair<int, int>> changes;
        connect(&box, QOverload<int, int>::of(&KLComboBox::CurrentIndexChanged), this,
                [&changes](int o, int n) { changes.append({o, n}); });
        QSignalSpy single(&box, QOverload<int>::of(&KLComboBox::CurrentIndexChanged));
        box.SetCurrentIndex(2);
        // Choosing the index that is already current must be silent, so the lists below hold one
        // change, from -1 to 2.
        box.SetCurrentIndex(2);
        QCOMPARE(changes, (QList<QPair<int, int>>{{-1, 2}}));
        QCOMPARE(single.count(), 1);
        QCOMPARE(box.CurrentIndex(), 2);
    }

    void removal_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("newCurrent");
        // The expected index follows the rows as they shift. Removing row 0 of 4 moves current 2
        // to 1; removing the current last row steps back from 2 to 1; removing the only row leaves
        // -1.
        QTest::newRow("current last item") << 3 << 2 << 2 << 1;
        QTest::newRow("only item") << 1 << 0 << 0 << -1;
        QTest::newRow("before the current") << 4 << 2 << 0 << 1;
        QTest::newRow("after the current") << 4 << 1 << 3 << 1;
        // The index stays 1, but it now refers to the item that was at 2 before the removal.
        QTest::newRow("the current in the middle") << 4 << 1 << 1 << 1;
    }

    void removal()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, removed);
        QFETCH(int, newCurrent);
        KLComboBox box;
        Fill(&box, count);
        box.SetCurrentIndex(current);
        QStringList log;
        connect(&box, QOverload<int, int>::of(&KLComboBox::CurrentIndexChanged), this,
                [&log](int o, int n) { log << QStringLiteral("changed(%1,%2)").arg(o).arg(n); });
        connect(&box, &KLComboBox::ItemRemoved, this, [&log](int i) { log << QStringLiteral("removed(%1)").arg(i); });
        box.RemoveItem(removed);
        // A removal reports a change even if the index keeps its value, as in 1 to 1 after
        // removing row 3. The old index is always given as -2 here, and the change comes before
        // the removal signal.
        QCOMPARE(log, (QStringList{QStringLiteral("changed(-2,%1)").arg(newCurrent), QStringLiteral("removed(%1)").arg(removed)}));
        QCOMPARE(box.CurrentIndex(), newCurrent);
        QCOMPARE(box.GetItemCount(), count - 1);
    }

    void indexesOutsideTheList()
    {
        KLComboBox box;
        Fill(&box, 2);
        QSignalSpy removedSpy(&box, &KLComboBox::ItemRemoved);
        QSignalSpy insertedSpy(&box, &KLComboBox::ItemInserted);
        QSignalSpy changedSpy(&box, QOverload<int>::of(&KLComboBox::CurrentIndexChanged));
        box.RemoveItem(2);
        box.RemoveItem(-1);
        // Index 2 would be a valid append to two items, so 3 is the first insertion index to be
        // refused.
        box.InsertItem(3);
        box.InsertItem(-1);
        box.RaiseItem(2);
        box.SetItemData(5, 1, Qt::UserRole);
        QCOMPARE(box.GetItemCount(), 2);
        // Counts cannot be negative, so a sum of zero means that none of the three signals was
        // emitted.
        QCOMPARE(removedSpy.count() + insertedSpy.count() + changedSpy.count(), 0);
    }

    void raiseItem()
    {
        KLComboBox box;
        Fill(&box, 4);
        box.SetItemData(2, 42, Qt::UserRole + 1);
        box.SetCurrentIndex(1);
        QList<QPair<int, int>> changes;
        connect(&box, QOverload<int, int>::of(&KLComboBox::CurrentIndexChanged), this,
                [&changes](int o, int n) { changes.append({o, n}); });
        // Raising moves the item to the front with the data of its other roles, and makes it
        // current although item 1 was current before.
        box.RaiseItem(2);
        QCOMPARE(Items(&box), (QStringList{"item 2", "item 0", "item 1", "item 3"}));
        QCOMPARE(box.GetItemData(0, Qt::UserRole + 1).toInt(), 42);
        QCOMPARE(box.CurrentIndex(), 0);
        // The move must not show up as several index changes. Only the new index is checked; the
        // old one is left open.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().second, 0);
    }

    void wheelAtBothEnds()
    {
        KLComboBox box;
        Fill(&box, 3);
        // With nothing selected the index is -1, so one notch down selects row 0. The further
        // notches run 0, 0, 1, 2, 2, 1: the index stops at both ends and does not wrap round.
        Wheel(&box, -120);
        QCOMPARE(box.CurrentIndex(), 0);
        Wheel(&box, 120);
        QCOMPARE(box.CurrentIndex(), 0);
        Wheel(&box, -120);
        Wheel(&box, -120);
        QCOMPARE(box.CurrentIndex(), 2);
        Wheel(&box, -120);
        QCOMPARE(box.CurrentIndex(), 2);
        Wheel(&box, 120);
        QCOMPARE(box.CurrentIndex(), 1);
    }

    void dataChanges()
    {
        KLComboBox box;
        Fill(&box, 2);
        QSignalSpy spy(&box, &KLComboBox::ItemDataChanged);
        box.SetItemData(1, QStringLiteral("renamed"), Qt::DisplayRole);
        QCOMPARE(spy.count(), 1);
        // The signal carries two indexes, and both name row 1 when a single item changes.
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), 1);
    }

    void delegatePaintsAndSizes()
    {
        KLComboBox box;
        Fill(&box, 2);
        box.resize(150, 30);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.repaint();
        auto* delegate = new CountingDelegate(&box);
        box.SetItemDelegate(delegate);
        // Setting the same delegate again must keep it. Treating it as a replacement would
        // schedule the delegate in use for deletion.
        box.SetItemDelegate(delegate);
        QCOMPARE(box.GetItemDelegate(), delegate);
        // repaint() paints at once, unlike update(), so exactly one call can be expected without
        // running the event loop.
        box.repaint();
        QCOMPARE(delegate->paintsOnComboBox, 1);
        const QSize minimum = box.minimumSizeHint();
        // The minimum size comes from the overload without an index, hence 28, while sizeHint()
        // yields the 30 of the item overload.
        QCOMPARE(delegate->minimumSizes, 1);
        QCOMPARE(minimum.height(), 28);
        QCOMPARE(box.sizeHint().height(), 30);

        // A click on an item through the delegate closes the pop-up.
        QTest::mouseClick(&box, Qt::LeftButton);
        QVERIFY(PopupOf(&box)->isVisible());
        // The signal is emitted directly with an invalid index: closing the pop-up must not depend
        // on which item was clicked.
        emit delegate->Clicked(QModelIndex());
        QVERIFY(!PopupOf(&box)->isVisible());

        // A new delegate replaces the old one, which goes later.
        QPointer<CountingDelegate> old(delegate);
        box.SetItemDelegate(new CountingDelegate(&box));
        // Deferred deletions are otherwise handled only when control returns to an event loop, so
        // they are delivered by hand before the guard is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
    }

    void commonComboBoxUsesAListView()
    {
        KLCommonComboBox box;
        // The cast gives null if the view is of any other class.
        QVERIFY(qobject_cast<QListView*>(box.view()));
        box.addItems({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(box.count(), 2);
    }
};

VARNEX_TEST_MAIN(TestKLComboBox)
#include "tst_klcombobox.moc"
