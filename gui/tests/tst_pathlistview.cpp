// The path list of the layers panel: blocked order operations swallow presses
// and double clicks, a left press on empty space clears the selection, and
// removed rows leave the current or a neighbouring row selected.
#include "PathListView.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>

namespace
{
// A fresh setup is made for each run: five rows, "Path 1" to "Path 5", in a shown 200 x 300 view.
// The model is declared before the view, so the view is destroyed first, while the model it
// displays still exists.
struct PathListSetup
{
    PathListSetup()
    {
        for (int i = 0; i < 5; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("Path %1").arg(i + 1)));
        view.setModel(&model);
        view.resize(200, 300);
        view.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&view), "list shown");
    }
    QList<int> Selected() const
    {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows.append(index.row());
        // selectedRows() promises no order, so the rows are sorted to compare equal to the written
        // lists.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The point is in viewport coordinates, which is why the clicks go to viewport() and not to
    // the view itself.
    QPoint RowCentre(int row) const { return view.visualRect(model.index(row, 0)).center(); }

    QStandardItemModel model;
    PathListView view;
};
} // namespace

class tst_PathListView : public QObject
{
    Q_OBJECT
private slots:
    void blockingSwallowsPresses()
    {
        PathListSetup setup;
        setup.view.OnBlockOrderOperations(true);
        QCOMPARE(setup.view.cursor().shape(), Qt::ForbiddenCursor);
        QTest::mouseClick(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.RowCentre(2));
        QCOMPARE(setup.Selected(), QList<int>());
        // A double click arrives as an event type of its own, so swallowing plain presses would
        // not cover it.
        QTest::mouseDClick(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.RowCentre(2));
        QCOMPARE(setup.Selected(), QList<int>());
        setup.view.OnBlockOrderOperations(false);
        QCOMPARE(setup.view.cursor().shape(), Qt::ArrowCursor);
        // The same click now selects row 2, which shows that the empty selections above came from
        // the block and not from a missed row.
        QTest::mouseClick(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.RowCentre(2));
        QCOMPARE(setup.Selected(), QList<int>{2});
    }

    void pressOnEmptySpaceClears()
    {
        PathListSetup setup;
        setup.view.selectionModel()->select(setup.model.index(1, 0), QItemSelectionModel::Select);
        // The point relies on five rows ending above y = 280. The right button must leave row 1
        // selected there.
        QTest::mouseClick(setup.view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 280));
        QCOMPARE(setup.Selected(), QList<int>{1});
        QTest::mouseClick(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 280));
        QCOMPARE(setup.Selected(), QList<int>());
    }

    void removalKeepsSelection_data()
    {
        // Both start and end are removed. The expected rows carry their numbers after the removal.
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("currentSelected");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QList<int>>("selected");
        // Removing rows 1 and 2 turns current row 4 into row 2, which becomes selected although it
        // was not before.
        QTest::newRow("current outside, unselected") << 4 << false << 1 << 2 << QList<int>{2};
        QTest::newRow("current outside, selected") << 0 << true << 2 << 3 << QList<int>{0};
        // The selection model moves a removed current index to the row after
        // the removed ones before the list sees the removal: that row stays selected.
        QTest::newRow("current removed, moved below") << 2 << true << 2 << 3 << QList<int>{2};
        // The old row 2 takes over as current and is renumbered 0.
        QTest::newRow("current inside at the top, row after") << 0 << true << 0 << 1 << QList<int>{0};
        QTest::newRow("everything removed") << 1 << true << 0 << 4 << QList<int>();
    }
    void removalKeepsSelection()
    {
        QFETCH(int, current);
        QFETCH(bool, currentSelected);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QList<int>, selected);
        PathListSetup setup;
        // Clear makes the row current while leaving nothing selected.
        setup.view.selectionModel()->setCurrentIndex(setup.model.index(current, 0),
                                                     currentSelected ? QItemSelectionModel::ClearAndSelect
                                                                     : QItemSelectionModel::Clear);
        // removeRows() takes a count: rows 1 to 2 give 2 - 1 + 1 = 2.
        setup.model.removeRows(start, end - start + 1);
        QCOMPARE(setup.Selected(), selected);
    }
};

VARNEX_TEST_MAIN(tst_PathListView)
#include "tst_pathlistview.moc"
