// The pattern picker: thumbnails laid out by index, choices reported once,
// offsets clamped to the chosen pattern and dragged around it, the shifted
// pattern, and files that are broken, gone, added twice or written from
// images.
#include "KLColorWidget.h"
#include "PatternSelectWidget.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

#include <unistd.h>

namespace PatternTest
{
// Every pixel of its own, so that a shift shows in each one.
QImage DistinctPattern(int width, int height)
{
    // In a 16 x 8 image pixel (1, 0) is (15, 0, 7) and pixel (0, 1) is (0, 31, 13). Red tells the
    // columns apart and green the rows, as long as neither side exceeds 255 pixels.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * 7 + y * 13) % 256));
    return image;
}

// Pixel (x, y) of the result shows pixel (x - dx, y - dy) of the pattern,
// wrapped around its edges.
QImage ShiftedByHand(const QImage& pattern, int dx, int dy)
{
    const QImage source = pattern.convertToFormat(QImage::Format_ARGB32);
    QImage shifted(source.size(), QImage::Format_ARGB32);
    const int w = source.width();
    const int h = source.height();
    // The remainder of a negative number is negative in C++, so the size is added before a second
    // remainder. With w = 16, dx = 5 and x = 2, -3 % 16 stays -3, then -3 + 16 = 13 is the source
    // column.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shifted.setPixel(x, y, source.pixel(((x - dx) % w + w) % w, ((y - dy) % h + h) % h));
    return shifted;
}

// Pattern files in a folder of the test: "small.png" 16 x 8, "big.png"
// 32 x 32, "palette.png" 8-bit indexed 12 x 6, "text.png" no image at all.
class PatternFiles
{
public:
    PatternFiles()
    {
        small = Write(QStringLiteral("small.png"), DistinctPattern(16, 8));
        big = Write(QStringLiteral("big.png"), DistinctPattern(32, 32));
        QImage indexed(12, 6, QImage::Format_Indexed8);
        QVector<QRgb> table;
        // Twelve different colours, one for each index used below, so a wrong index shows up as a
        // wrong colour.
        for (int i = 0; i < 12; ++i)
            table << qRgb(i * 20, 255 - i * 20, (i * 53) % 256);
        indexed.setColorTable(table);
        // Each row starts five entries further on: 0, 5, 10, 3, 8, 1. No two rows are alike, so a
        // vertical shift is visible as well.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x)
                indexed.setPixel(x, y, uint((x + y * 5) % 12));
        palette = Write(QStringLiteral("palette.png"), indexed);
        // The name ends in .png while the content is plain text, so the file can be told from a
        // pattern by reading it, not by its suffix.
        text = folder.filePath(QStringLiteral("text.png"));
        QFile file(text);
        if (file.open(QIODevice::WriteOnly))
            file.write("not an image at all\n");
    }
    // Returns the full path, which is also what the tests use later to select or remove the
    // pattern. A name used twice overwrites the earlier file.
    QString Write(const QString& name, const QImage& image)
    {
        const QString path = folder.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    // The folder is deleted with this object. The tests therefore declare the files before the
    // widget, so that the files outlast it.
    QTemporaryDir folder;
    QString small, big, palette, text;
};

// Finds the spin box by its object name and gives null when there is none, so the form's object
// names are part of what these tests rely on.
QSpinBox* Spin(PatternSelectWidget& widget, const char* name)
{
    return widget.findChild<QSpinBox*>(QLatin1String(name));
}

QGraphicsView* View(PatternSelectWidget& widget)
{
    return widget.findChild<QGraphicsView*>(QStringLiteral("m_pPatternView"));
}

// The thumbnail of the pattern with that display name.
QGraphicsItem* Thumbnail(PatternSelectWidget& widget, const QString& name)
{
    // The widget keeps the display name in data key 0 of the scene item. Null stands for a missing
    // view, scene or name, which lets tests check that a pattern was not added.
    QGraphicsView* view = View(widget);
    if (!view || !view->scene())
        return nullptr;
    for (QGraphicsItem* item : view->scene()->items())
        if (item->data(0).toString() == name)
            return item;
    return nullptr;
}
QSize PixmapSize(QGraphicsItem* item)
{
    // An item that is missing or is not a pixmap gives the invalid size (-1, -1), which fails the
    // comparison with a real thumbnail size.
    auto* pixmap = qgraphicsitem_cast<QGraphicsPixmapItem*>(item);
    return pixmap ? pixmap->pixmap().size() : QSize();
}
} // namespace PatternTest

class tst_PatternSelect : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        PatternSelectWidget widget(nullptr);
        QVERIFY(widget.isWindow());
        QCOMPARE(widget.Content()->windowTitle(), QStringLiteral("Form"));
        // Equal minimum and maximum sizes fix the form at 310 x 250.
        QCOMPARE(widget.Content()->minimumSize(), QSize(310, 250));
        QCOMPARE(widget.Content()->maximumSize(), QSize(310, 250));
        auto* tabs = widget.findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"));
        QVERIFY(tabs);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Pattern"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Offset"));
        QVERIFY(PatternTest::View(widget));
        QVERIFY(widget.findChild<KLColorWidget*>(QStringLiteral("m_pPictureLbl")));
        // With no pattern chosen there is no range to pick an offset from: both boxes are disabled
        // and stop at 0.
        for (const char* name : {"m_pXOffsetSpn", "m_pYOffsetSpn"})
        {
            QSpinBox* spin = PatternTest::Spin(widget, name);
            QVERIFY(spin);
            QVERIFY(!spin->isEnabled());
            QCOMPARE(spin->maximum(), 0);
        }
        QCOMPARE(PatternTest::Spin(widget, "m_pXOffsetSpn")->toolTip(), QStringLiteral("Set horizontal pattern offset"));
        QCOMPARE(widget.ItemsCount(), 0u);
        QCOMPARE(widget.CurrentIndex(), -1);
        QVERIFY(widget.GetPattern().isNull());
    }

    void brokenFileSkippedAndIndexesShift()
    {
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        widget.AddItem(files.small, QStringLiteral("small"));
        widget.AddItem(files.text, QStringLiteral("text"));
        widget.AddItem(files.folder.filePath(QStringLiteral("missing.png")), QStringLiteral("missing"));
        widget.AddItem(files.palette, QStringLiteral("palette"));
        // Of four files two are accepted. The palette image was added fourth but gets index 1,
        // since a refused file takes up no index.
        QCOMPARE(widget.ItemsCount(), 2u);
        QImage image;
        QVERIFY(widget.GetItemImage(1, image));
        QCOMPARE(image.size(), QSize(12, 6));
        // Index 2 equals the count and is the first one past the end; it and -1 are answered with
        // false.
        QVERIFY(!widget.GetItemImage(2, image));
        QVERIFY(!widget.GetItemImage(-1, image));
        QVERIFY(PatternTest::Thumbnail(widget, QStringLiteral("palette")));
        QVERIFY(!PatternTest::Thumbnail(widget, QStringLiteral("text")));
    }

    void selectItem_data()
    {
        // The column "before" is the choice made ahead of the tested one, with -1 for none. Three
        // patterns are added, so the valid indexes are 0 to 2.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<int>("current");
        QTest::newRow("first choice") << -1 << 1 << true << 1;
        QTest::newRow("another one") << 0 << 2 << true << 2;
        QTest::newRow("the current one again") << 1 << 1 << false << 1;
        // Asking for -1 does not clear the choice: index 1 stays current. A click on empty space
        // does clear it, as clicksChooseOneThumbnail() shows.
        QTest::newRow("-1") << 1 << -1 << false << 1;
        QTest::newRow("the count") << 1 << 3 << false << 1;
        QTest::newRow("beyond") << -1 << 40 << false << -1;
    }

    void selectItem()
    {
        QFETCH(int, before);
        QFETCH(int, index);
        QFETCH(bool, emitted);
        QFETCH(int, current);
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        for (const QString& file : {files.small, files.big, files.palette})
            widget.AddItem(file, QFileInfo(file).baseName());
        // The earlier choice is made before the spy exists, so its own signal is not counted.
        widget.SelectItem(before);
        QSignalSpy selected(&widget, &PatternSelectWidget::ItemSelected);
        widget.SelectItem(index);
        QCOMPARE(selected.count(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(selected.at(0).at(0).toInt(), index);
        QCOMPARE(widget.CurrentIndex(), current);
        if (current >= 0)
        {
            // The selected scene item must agree with the current index, so a choice made by code
            // marks the thumbnail just as a click would.
            const QList<QGraphicsItem*> chosen = PatternTest::View(widget)->scene()->selectedItems();
            QCOMPARE(chosen.size(), 1);
            // The files were added in this order under their base names, so position "current" in
            // the list gives the name of the expected thumbnail.
            QCOMPARE(chosen.first(), PatternTest::Thumbnail(widget, QFileInfo(QStringList{files.small, files.big,
                                                                                       files.palette}.at(current))
                                                                        .baseName()));
        }
    }

    void selectByFileName()
    {
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        widget.AddItem(files.small, QStringLiteral("small"));
        widget.AddItem(files.big, QStringLiteral("big"));
        QSignalSpy selected(&widget, &PatternSelectWidget::ItemSelected);
        // A file that was not added gives false and changes nothing.
        QVERIFY(!widget.SelectItem(files.text));
        QVERIFY(widget.SelectItem(files.big));
        // False here means that the pattern is already current, so a false answer alone does not
        // tell that the file is absent.
        QVERIFY(!widget.SelectItem(files.big));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(widget.CurrentIndex(), 1);
    }

    void removalKeepsTheCurrentIndex()
    {
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        for (const QString& file : {files.small, files.big, files.palette})
            widget.AddItem(file, QFileInfo(file).baseName());
        widget.SelectItem(1);
        // Removing index 0 moves big from 1 to 0 and palette from 2 to 1. The next two calls name
        // an index and a file that are not in the list, and are ignored.
        widget.RemoveItem(0);
        widget.RemoveItem(7);
        widget.RemoveItem(files.text);
        QCOMPARE(widget.ItemsCount(), 2u);
        QVERIFY(!PatternTest::Thumbnail(widget, QStringLiteral("small")));
        // The view still counts 1 as its current index: choosing it again is
        // no change.
        QSignalSpy selected(&widget, &PatternSelectWidget::ItemSelected);
        widget.SelectItem(1);
        QCOMPARE(selected.count(), 0);
        // Index 0 is big by now. Choosing it is a real change and is reported.
        widget.SelectItem(0);
        QCOMPARE(selected.count(), 1);
        // Removal by file name finds big at its shifted place and leaves palette as index 0,
        // recognised below by its 12 x 6 size.
        widget.RemoveItem(files.big);
        QCOMPARE(widget.ItemsCount(), 1u);
        QImage image;
        QVERIFY(widget.GetItemImage(0, image));
        QCOMPARE(image.size(), QSize(12, 6));
    }

    void offsetClampedToThePattern()
    {
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        widget.AddItem(files.big, QStringLiteral("big"));
        widget.AddItem(files.small, QStringLiteral("small"));
        widget.SelectItem(0);
        QSpinBox* x = PatternTest::Spin(widget, "m_pXOffsetSpn");
        QSpinBox* y = PatternTest::Spin(widget, "m_pYOffsetSpn");
        QVERIFY(x->isEnabled() && y->isEnabled());
        // An offset runs from 0 to the size minus one, here 32 - 1 = 31, because a shift by the
        // full width equals no shift.
        QCOMPARE(x->maximum(), 31);
        widget.SetPatternOffset(QPoint(20, 3));
        QCOMPARE(widget.PatternOffset(), QPoint(20, 3));
        // Going from 32 x 32 to 16 x 8 cuts x from 20 to 15, while y = 3 still fits below 7 and is
        // kept.
        widget.SelectItem(1);
        QCOMPARE(x->maximum(), 15);
        QCOMPARE(y->maximum(), 7);
        QCOMPARE(widget.PatternOffset(), QPoint(15, 3));
        // Both ends are cut separately: -4 becomes 0 and 99 becomes 7.
        widget.SetPatternOffset(QPoint(-4, 99));
        QCOMPARE(widget.PatternOffset(), QPoint(0, 7));
    }

    void dragShiftsAroundTheTile_data()
    {
        // The tile is 16 pixels wide and the result is start + move wrapped into 0 to 15: 2 - 5 =
        // -3 gives 13, and 0 + 40 gives 40 - 32 = 8.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("expected");
        QTest::newRow("5 left from 2") << 2 << -5 << 13;
        // 2 - 20 = -18 needs two tile widths to come back into range, -18 + 32 = 14. Adding the
        // width once would leave -2.
        QTest::newRow("20 left from 2 in one move") << 2 << -20 << 14;
        QTest::newRow("40 right from 0") << 0 << 40 << 8;
        QTest::newRow("3 right from 4") << 4 << 3 << 7;
    }

    void dragShiftsAroundTheTile()
    {
        QFETCH(int, start);
        QFETCH(int, move);
        QFETCH(int, expected);
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        widget.AddItem(files.small, QStringLiteral("small"));
        widget.SelectItem(0);
        // The vertical offset of 5 must survive the horizontal drags, which shows that the two
        // axes are handled apart.
        widget.SetPatternOffset(QPoint(start, 5));
        // The second page must be in front before the mouse is used, so that the preview is
        // visible and can receive the events.
        widget.findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"))->setCurrentIndex(1);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        auto* preview = widget.findChild<KLColorWidget*>(QStringLiteral("m_pPictureLbl"));
        // The window handle is taken after show(). Events sent to it pass through Qt's normal
        // delivery to the widget under the pointer, so positions are given in the coordinates of
        // the window.
        QWindow* window = widget.windowHandle();
        const QPoint from = preview->mapTo(&widget, preview->rect().center());

        // Moving without a button changes nothing.
        QTest::mouseMove(window, from + QPoint(3, 0));
        QCOMPARE(widget.PatternOffset(), QPoint(start, 5));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(window, from + QPoint(move, 0));
        QCOMPARE(widget.PatternOffset(), QPoint(expected, 5));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(move, 0));
        // The drag ended with the release: moving back to the starting point must not undo the
        // shift.
        QTest::mouseMove(window, from);
        QCOMPARE(widget.PatternOffset(), QPoint(expected, 5));
        // Down by 4 from 5 in an 8-pixel-high tile.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(window, from + QPoint(0, 4));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 4));
        // 5 + 4 = 9 wraps to 1, while x keeps the value from the first drag.
        QCOMPARE(widget.PatternOffset(), QPoint(expected, 1));
    }

    void dragWithoutPatternDoesNothing()
    {
        PatternSelectWidget widget(nullptr);
        widget.findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"))->setCurrentIndex(1);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        auto* preview = widget.findChild<KLColorWidget*>(QStringLiteral("m_pPictureLbl"));
        const QPoint from = preview->mapTo(&widget, preview->rect().center());
        // With no pattern there is no tile size to wrap by, so the whole press, move and release
        // must leave the offset at (0, 0).
        QTest::mousePress(widget.windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(widget.windowHandle(), from + QPoint(-6, 2));
        QTest::mouseRelease(widget.windowHandle(), Qt::LeftButton, Qt::NoModifier, from + QPoint(-6, 2));
        QCOMPARE(widget.PatternOffset(), QPoint(0, 0));
    }

    void shiftedPattern_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QPoint>("offset");
        // The offsets lie inside their patterns, so SetPatternOffset() does not clamp them. (15,
        // 7) is the largest one for the 16 x 8 image.
        QTest::newRow("unshifted") << "small" << QPoint(0, 0);
        QTest::newRow("right and down") << "small" << QPoint(5, 3);
        QTest::newRow("at the far edge") << "small" << QPoint(15, 7);
        QTest::newRow("palette image") << "palette" << QPoint(4, 2);
    }

    void shiftedPattern()
    {
        QFETCH(QString, which);
        QFETCH(QPoint, offset);
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        const QString file = which == QLatin1String("small") ? files.small : files.palette;
        widget.AddItem(file, which);
        widget.SelectItem(0);
        widget.SetPatternOffset(offset);
        const QImage pattern = widget.GetPattern();
        QVERIFY(!pattern.isNull());
        // The reference is read back from the file, so its pixel format is the one the PNG reader
        // gives, which need not be the format that was saved.
        const QImage original(file);
        QCOMPARE(pattern.size(), original.size());
        // A palette image cannot be painted into: the result is ARGB32.
        if (which == QLatin1String("palette"))
        {
            QCOMPARE(original.format(), QImage::Format_Indexed8);
            QCOMPARE(pattern.format(), QImage::Format_ARGB32);
        }
        else
        {
            QCOMPARE(pattern.format(), original.format());
        }
        // Images of different formats do not compare equal, so the result is brought to ARGB32,
        // the format ShiftedByHand() returns.
        const QImage expected = PatternTest::ShiftedByHand(original, offset.x(), offset.y());
        QCOMPARE(pattern.convertToFormat(QImage::Format_ARGB32), expected);
    }

    void thumbnailLayout()
    {
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        QGraphicsView* view = PatternTest::View(widget);
        // Scroll bars would take width away from the viewport. Without them, and with the frame
        // added on both sides, exactly 200 pixels remain for the layout.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFixedWidth(200 + 2 * view->frameWidth());
        // The sources are 8 to 14 pixels wide, so a uniform thumbnail size can come from scaling
        // alone.
        for (int i = 0; i < 7; ++i)
            widget.AddItem(files.Write(QStringLiteral("p%1.png").arg(i), PatternTest::DistinctPattern(8 + i, 8)),
                           QStringLiteral("p%1").arg(i));
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // The size may settle a little after the window is exposed, so the width is polled before
        // positions are checked.
        QTRY_COMPARE(view->viewport()->width(), 200);
        // Six in a line by the item width, five by the width and the gap.
        for (int i = 0; i < 7; ++i)
        {
            QGraphicsItem* item = PatternTest::Thumbnail(widget, QStringLiteral("p%1").arg(i));
            QVERIFY(item);
            // Positions step by 34, the 32-pixel item plus a gap of 2. 200 / 32 = 6 items fit a
            // line, so p6 starts the second one at (0, 34).
            QCOMPARE(item->pos(), QPointF((i % 6) * 34, (i / 6) * 34));
            QCOMPARE(PatternTest::PixmapSize(item), QSize(32, 32));
            QVERIFY(item->flags() & QGraphicsItem::ItemIsSelectable);
            QVERIFY(item->flags() & QGraphicsItem::ItemIsFocusable);
        }
        // The scene counts columns with the gap: 200 / 34 = 5, and 5 * 32 = 160 wide. Two lines of
        // 34 make the height 68.
        QCOMPARE(view->scene()->sceneRect(), QRectF(0, 0, 160, 68));

        widget.SetItemSize(QSize(48, 20));
        QCOMPARE(PatternTest::Thumbnail(widget, QStringLiteral("p5"))->pos(), QPointF(50, 22));
        // 200 / 50 = 4 columns of 48 give 192, and two lines of 22 give 44.
        QCOMPARE(view->scene()->sceneRect(), QRectF(0, 0, 192, 44));
        // Thumbnails made before keep their size; new ones take the new one.
        QCOMPARE(PatternTest::PixmapSize(PatternTest::Thumbnail(widget, QStringLiteral("p5"))), QSize(32, 32));
        widget.AddItem(files.big, QStringLiteral("big"));
        QCOMPARE(PatternTest::PixmapSize(PatternTest::Thumbnail(widget, QStringLiteral("big"))), QSize(48, 20));

        // An empty item size places everything without dividing by zero.
        widget.SetItemSize(QSize(0, 0));
        widget.AddItem(files.palette, QStringLiteral("palette"));
        QCOMPARE(widget.ItemsCount(), 9u);
        // With a size of 0 the gap alone remains as the step, so p3 stands at 3 * 2 = 6 in the
        // first line.
        QCOMPARE(PatternTest::Thumbnail(widget, QStringLiteral("p3"))->pos(), QPointF(6, 0));
    }

    void clicksChooseOneThumbnail()
    {
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        widget.AddItem(files.small, QStringLiteral("small"));
        widget.AddItem(files.big, QStringLiteral("big"));
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QGraphicsView* view = PatternTest::View(widget);
        // Turns an item's centre into viewport coordinates. It is called anew for each click, so
        // scrolling or a new layout in between is taken into account.
        auto at = [view](QGraphicsItem* item) {
            return view->mapFromScene(item->sceneBoundingRect().center());
        };
        QSignalSpy selected(&widget, &PatternSelectWidget::ItemSelected);
        QSignalSpy doubled(&widget, &PatternSelectWidget::ItemDoubleClicked);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          at(PatternTest::Thumbnail(widget, QStringLiteral("big"))));
        QCOMPARE(selected.count(), 1);
        // The signal carries the index in order of adding: big was added second.
        QCOMPARE(selected.at(0).at(0).toInt(), 1);
        QCOMPARE(widget.CurrentIndex(), 1);
        // Control cannot build a multiple selection.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          at(PatternTest::Thumbnail(widget, QStringLiteral("small"))));
        // The earlier choice of big is replaced by small, and the index and the signal follow the
        // new one.
        QCOMPARE(view->scene()->selectedItems().size(), 1);
        QCOMPARE(widget.CurrentIndex(), 0);
        QCOMPARE(selected.last().at(0).toInt(), 0);
        // The widget form of a double click sends the double click alone:
        // the release of a real one follows.
        const QPoint big = at(PatternTest::Thumbnail(widget, QStringLiteral("big")));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, big);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, big);
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.at(0).at(0).toInt(), 1);
        // Empty space reports that nothing is chosen.
        const int before = selected.count();
        // The point three pixels inside the lower right corner keeps clear of the two thumbnails,
        // which start at the upper left.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(view->viewport()->width() - 3,
                                                                                   view->viewport()->height() - 3));
        QCOMPARE(selected.count(), before + 1);
        QCOMPARE(selected.last().at(0).toInt(), -1);
        QCOMPARE(widget.CurrentIndex(), -1);
    }

    void deletedFile()
    {
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        widget.AddItem(files.big, QStringLiteral("big"));
        widget.AddItem(files.small, QStringLiteral("small"));
        widget.SelectItem(0);
        // The file goes after it was added, so the list still counts it and still shows the
        // thumbnail made earlier.
        QVERIFY(QFile::remove(files.small));
        QCOMPARE(widget.ItemsCount(), 2u);
        QVERIFY(PatternTest::Thumbnail(widget, QStringLiteral("small")));
        QImage image;
        // The full image is read from the file when asked for, so the request fails although the
        // entry exists.
        QVERIFY(!widget.GetItemImage(1, image));
        QSignalSpy selected(&widget, &PatternSelectWidget::ItemSelected);
        widget.SelectItem(1);
        // The choice is reported even though its image cannot be read. The spin boxes that big had
        // enabled are disabled again and the pattern is null.
        QCOMPARE(selected.count(), 1);
        QVERIFY(!PatternTest::Spin(widget, "m_pXOffsetSpn")->isEnabled());
        QVERIFY(!PatternTest::Spin(widget, "m_pYOffsetSpn")->isEnabled());
        QVERIFY(widget.GetPattern().isNull());
    }

    void duplicateFileNameLogged()
    {
        PatternTest::PatternFiles files;
        PatternSelectWidget widget(nullptr);
        widget.AddItem(files.small, QStringLiteral("small"));
        // The expected message is announced before the call that logs it, and the test fails if it
        // does not come. The file path is escaped because its dots would otherwise match other
        // characters.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral(
                                 "^Build date=.*, time=.*\\. Line=\\d+, file=\"src\\\\private\\\\PatternView_p\"\\. "
                                 "Error add item, element with file name \"")
                                                + QRegularExpression::escape(files.small)
                                                + QStringLiteral("\"  already exist\\.$")));
        widget.AddItem(files.small, QStringLiteral("again"));
        // Entries are told apart by file and not by display name, so the new name "again" does not
        // make a second one.
        QCOMPARE(widget.ItemsCount(), 1u);
        QVERIFY(!PatternTest::Thumbnail(widget, QStringLiteral("again")));
    }

    void imagesWrittenToPrivateFiles()
    {
        // Links planted where a guessable name would have been written.
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        // The folder carries the user id, so different users of one temporary folder get separate
        // ones.
        const QString privateFolder =
            QDir::tempPath() + QStringLiteral("/VarnexLabs-%1/Varnex/tmp").arg(::getuid());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QStringList planted;
        // The clock may move on to the next second between planting and writing, so names for both
        // seconds are taken.
        for (qint64 second : {now, now + 1})
        {
            // On Unix a backslash is an ordinary character in a file name, so the second form
            // names an entry beside the temporary folder and not one inside it.
            planted << QDir::tempPath() + QStringLiteral("/%1.png").arg(second)
                    << QDir::tempPath() + QStringLiteral("\\%1.png").arg(second);
        }
        // link() makes the second path point to the first, so a write through a planted name would
        // change the victim file.
        for (const QString& link : planted)
            QVERIFY(QFile::link(victim, link));

        // The files of earlier runs stay in the folder.
        const QStringList before = QDir(privateFolder).entryList({QStringLiteral("*.png")}, QDir::Files);
        PatternSelectWidget widget(nullptr);
        const QImage first = PatternTest::DistinctPattern(16, 8);
        const QImage second = PatternTest::DistinctPattern(8, 16);
        // The two images are added right after each other and must still end up in separate files.
        // Their sizes, 16 x 8 and 8 x 16, would reveal a swap when they are read back.
        widget.AddItem(first, QStringLiteral("first"));
        widget.AddItem(second, QStringLiteral("second"));
        QCOMPARE(widget.ItemsCount(), 2u);
        QImage image;
        QVERIFY(widget.GetItemImage(0, image));
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), first);
        QVERIFY(widget.GetItemImage(1, image));
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), second);

        QFileInfoList written;
        // Names absent from the earlier listing belong to this run. Exactly two are expected, one
        // for each image.
        for (const QFileInfo& info : QDir(privateFolder).entryInfoList({QStringLiteral("*.png")}, QDir::Files))
            if (!before.contains(info.fileName()))
                written << info;
        QCOMPARE(written.size(), 2);
        for (const QFileInfo& info : written)
        {
            QVERIFY(!info.isSymLink());
            // Masking leaves the read and write bits of group and others, and none may be set. The
            // owner's bits are not looked at.
            QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
            QVERIFY(!info.fileName().contains(QLatin1Char('\\')));
        }
        QFile check(victim);
        QVERIFY(check.open(QIODevice::ReadOnly));
        // Unchanged content shows that neither image was written through a link.
        QCOMPARE(check.readAll(), QByteArray("keep me"));
        // The links are outside the test's own temporary folder, so they are removed by hand.
        // Removing a link does not touch the file it points to.
        for (const QString& link : planted)
            QFile::remove(link);
        // The files stay when the picker goes.
        for (const QFileInfo& info : written)
            QVERIFY(QFile::exists(info.filePath()));
    }

    void escapeHides()
    {
        PatternSelectWidget widget(nullptr);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // The pointer turns null if the widget is destroyed. The widget lives on the stack, so
        // Escape must hide it and not delete it.
        QPointer<PatternSelectWidget> alive(&widget);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        // sendEvent() delivers at once and straight to the widget, so the result can be checked on
        // the next line and does not depend on keyboard focus.
        QApplication::sendEvent(&widget, &other);
        QVERIFY(widget.isVisible());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&widget, &escape);
        QVERIFY(!widget.isVisible());
        QVERIFY(alive);
    }
};

VARNEX_TEST_MAIN(tst_PatternSelect)
#include "tst_patternselect.moc"
