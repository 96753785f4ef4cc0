// The preset list view: cells per mode, hits, keys that stay inside the
// rows, scroll ranges from the content size, and painted icons, texts and
// the current frame.
#include "GuiTestFonts.h"
#include "KeloListView.h"

#include <QtGui/QPixmap>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QScrollBar>
#include <QtTest/QtTest>

namespace KeloListViewTest
{
// Lays out, scrolls and paints a list view over small standard item models and compares the
// results with exact pixel positions. The helpers make the rows and bring up a frameless view of
// known size, on which the expected coordinates depend. A cell is the icon plus the spacing of 3
// on both sides: 48 + 6 = 54 for large modes, 30 for small ones. Thumbnail modes fill lines from
// left to right, while list modes give each row the full width. In the tests the model is declared
// before the view, so it outlives it.
QIcon Swatch(Qt::GlobalColor color)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Appends to whatever the model already holds. The model takes ownership of the items.
void Fill(QStandardItemModel& model, int rows)
{
    for (int i = 0; i < rows; ++i)
        model.appendRow(new QStandardItem(Swatch(Qt::red), QStringLiteral("Row %1").arg(i)));
}

// A shown view whose viewport is the given width.
void Prepare(KeloListView& view, QStandardItemModel& model, KeloListView::ViewMode mode, int viewportWidth)
{
    // Without a frame and scroll bars the viewport is as large as the widget, which the last check
    // here confirms. The height is fixed at 200, and the scroll and hit numbers are worked out
    // from it.
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.SetViewMode(mode);
    view.setModel(&model);
    view.resize(viewportWidth, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.viewport()->width(), viewportWidth);
}
} // namespace KeloListViewTest

class tst_KeloListView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
    }

    void defaults()
    {
        KeloListView view(nullptr);
        QCOMPARE(view.GetViewMode(), KeloListView::SmallList);
        QCOMPARE(view.GetSpacing(), 3);
        // Mouse tracking delivers move events without a pressed button.
        QVERIFY(view.testAttribute(Qt::WA_MouseTracking));
        QCOMPARE(view.property("viewMode").toInt(), int(KeloListView::SmallList));
        // A negative spacing is refused and the old value stays.
        view.SetSpacing(-1);
        QCOMPARE(view.GetSpacing(), 3);
        view.SetSpacing(5);
        QCOMPARE(view.property("spacing").toInt(), 5);
        // No model is set yet, and a hit test must cope with that.
        QVERIFY(!view.indexAt(QPoint(1, 1)).isValid());
    }

    void cells_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("viewportWidth");
        QTest::addColumn<int>("row");
        QTest::addColumn<QRect>("cell");
        QTest::newRow("large thumbnail 0") << int(KeloListView::LargeThumbnail) << 200 << 0 << QRect(0, 0, 54, 54);
        QTest::newRow("large thumbnail 4") << int(KeloListView::LargeThumbnail) << 200 << 4 << QRect(54, 54, 54, 54);
        QTest::newRow("small thumbnail 9") << int(KeloListView::SmallThumbnail) << 200 << 9 << QRect(90, 30, 30, 30);
        QTest::newRow("narrow thumbnail") << int(KeloListView::LargeThumbnail) << 40 << 2 << QRect(0, 108, 54, 54);
        QTest::newRow("text only 2") << int(KeloListView::TextOnly) << 200 << 2 << QRect(0, 60, 200, 30);
        QTest::newRow("small list 1") << int(KeloListView::SmallList) << 150 << 1 << QRect(0, 30, 150, 30);
        QTest::newRow("large list 3") << int(KeloListView::LargeList) << 150 << 3 << QRect(0, 162, 150, 54);
    }

    void cells()
    {
        QFETCH(int, mode);
        QFETCH(int, viewportWidth);
        QFETCH(int, row);
        QFETCH(QRect, cell);
        QStandardItemModel model;
        // 12 rows, so that the highest row in the table, 9, exists.
        KeloListViewTest::Fill(model, 12);
        KeloListView view(nullptr);
        KeloListViewTest::Prepare(view, model, KeloListView::ViewMode(mode), viewportWidth);
        QCOMPARE(view.visualRect(model.index(row, 0)), cell);
        // The hit test must undo the layout: the middle of a cell leads back to its own row.
        QCOMPARE(view.indexAt(cell.center()), model.index(row, 0));
        QCOMPARE(view.visualRect(QModelIndex()), QRect());
    }

    void hits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("row"); // -1: none
        QTest::newRow("thumbnail past the last column") << int(KeloListView::LargeThumbnail) << QPoint(170, 10) << -1;
        QTest::newRow("thumbnail second line") << int(KeloListView::LargeThumbnail) << QPoint(10, 60) << 3;
        QTest::newRow("thumbnail beyond the rows") << int(KeloListView::LargeThumbnail) << QPoint(10, 190) << -1;
        QTest::newRow("list anywhere across") << int(KeloListView::SmallList) << QPoint(190, 35) << 1;
        QTest::newRow("list beyond the rows") << int(KeloListView::SmallList) << QPoint(5, 190) << -1;
        QTest::newRow("large list line 3") << int(KeloListView::LargeList) << QPoint(5, 199) << 3;
    }

    void hits()
    {
        QFETCH(int, mode);
        QFETCH(QPoint, point);
        QFETCH(int, row);
        QStandardItemModel model;
        KeloListViewTest::Fill(model, 6);
        KeloListView view(nullptr);
        KeloListViewTest::Prepare(view, model, KeloListView::ViewMode(mode), 200);
        const QModelIndex hit = view.indexAt(point);
        QCOMPARE(hit.isValid() ? hit.row() : -1, row);
    }

    // The arrows step by one row in model order, even among thumbnails: with three columns, Down
    // from row 1 goes to 2, not to 4 below it. At both ends the current row stays, and Home, End
    // and the page keys don't move it.
    void keys_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::newRow("down") << 1 << int(Qt::Key_Down) << 2;
        QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("up") << 1 << int(Qt::Key_Up) << 0;
        QTest::newRow("up on the first") << 0 << int(Qt::Key_Up) << 0;
        QTest::newRow("down on the last") << 4 << int(Qt::Key_Down) << 4;
        QTest::newRow("home") << 2 << int(Qt::Key_Home) << 2;
        QTest::newRow("end") << 2 << int(Qt::Key_End) << 2;
        QTest::newRow("page up") << 2 << int(Qt::Key_PageUp) << 2;
        QTest::newRow("page down") << 2 << int(Qt::Key_PageDown) << 2;
    }

    void keys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, row);
        QStandardItemModel model;
        KeloListViewTest::Fill(model, 5);
        KeloListView view(nullptr);
        KeloListViewTest::Prepare(view, model, KeloListView::LargeThumbnail, 200);
        view.setFocus();
        // The current row is set after the view is shown, so the key starts from a known place.
        view.setCurrentIndex(model.index(start, 0));
        QTest::keyClick(&view, Qt::Key(key));
        QCOMPARE(view.currentIndex().row(), row);
    }

    void scrollRanges()
    {
        QStandardItemModel model;
        KeloListViewTest::Fill(model, 10);
        KeloListView view(nullptr);
        KeloListViewTest::Prepare(view, model, KeloListView::LargeList, 150);
        // 10 rows of 54 plus 2, against the widget's own height of 200.
        QCOMPARE(view.verticalScrollBar()->maximum(), 10 * 54 + 2 - 200);
        // A new row must extend the range by itself, from 342 to 396, with no further call to the
        // view.
        model.appendRow(new QStandardItem(QStringLiteral("more")));
        QCOMPARE(view.verticalScrollBar()->maximum(), 11 * 54 + 2 - 200);
        // Row 10 starts at 540, which is beyond the range, so the value stops at the maximum of
        // 396.
        view.scrollTo(model.index(10, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(view.verticalScrollBar()->value(), 11 * 54 + 2 - 200);
        // Back to the top, so the next scroll has to move down to reach row 5.
        view.verticalScrollBar()->setValue(0);
        view.scrollTo(model.index(5, 0), QAbstractItemView::EnsureVisible);
        // Scrolls no further than needed: the last pixel of row 5 is 323 and must land on the
        // view's last pixel, 199, so the value is 124.
        QCOMPARE(view.verticalScrollBar()->value(), 6 * 54 - 1 - 199);
        // The hit test takes the scroll offset into account: 199 + 124 = 323 is still row 5.
        QCOMPARE(view.indexAt(QPoint(5, 199)), model.index(5, 0));
    }

    void painting()
    {
        QStandardItemModel model;
        KeloListViewTest::Fill(model, 3);
        // Replaces the red icon with a plain colour, so neither red nor blue may appear in that
        // cell.
        model.setData(model.index(1, 0), QColor(Qt::blue), Qt::DecorationRole);
        KeloListView view(nullptr);
        KeloListViewTest::Prepare(view, model, KeloListView::LargeThumbnail, 200);
        view.setCurrentIndex(model.index(2, 0));
        // Pixel (27, 27) is the middle of the first 54 x 54 cell, far from its edges, and 54 + 27
        // is the middle of the second.
        const QImage image = view.viewport()->grab().toImage();
        // Row 0: the icon at (3, 3) of 48 x 48.
        QCOMPARE(QColor(image.pixel(27, 27)), QColor(Qt::red));
        // Row 1: a colour is no icon.
        QVERIFY(QColor(image.pixel(54 + 27, 27)) != QColor(Qt::blue));
        QVERIFY(QColor(image.pixel(54 + 27, 27)) != QColor(Qt::red));
        // Row 2: the current frame, one pixel in, dashed dark grey.
        bool framed = false;
        // Row 2's cell starts at x 108. The line is dashed, so which pixels are dark isn't fixed,
        // and one dark grey pixel along the top edge is enough.
        for (int x = 108 + 1; x < 108 + 53; ++x)
            framed = framed || QColor(image.pixel(x, 1)) == QColor(Qt::darkGray);
        QVERIFY(framed);
    }
};

VARNEX_TEST_MAIN(tst_KeloListView)
#include "tst_kelolistview.moc"
