// The marching-ants outline painter and the round centre handles: the stripe
// pattern as it moves tick by tick, the outline one device pixel wide at any
// zoom, and the handles' signals and screen size.
#include "GeometryItem.h"
#include "RectangleItem.h"
#include "VNSelectionPainter.h"
#include "centertransform/CenterTransformItem.h"
#include "centertransform/VNCenterTransformItem.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

#include <memory>

namespace CropPainterTest
{
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
// Differs from both stripe colours, so InkInColumn counts either stripe as ink. Its qGray is 68,
// between the limits of 60 and 200 in outlineIsOneDevicePixel, so bare background passes there for
// neither black nor white.
constexpr QRgb kBackground = 0xFF2040A0u;

// Black where (x - y + ticks) mod 8 is 0 to 4.
QRgb ExpectedStripe(int x, int y, int ticks)
{
    // The remainder of a negative number is negative or zero in C++, so 8 is added and the
    // remainder taken again. At x = 0, y = 3 with no ticks, -3 becomes 5, which is white. Each
    // cycle of eight has five black pixels and three white.
    const int phase = ((x - y + ticks) % 8 + 8) % 8;
    return phase <= 4 ? kBlack : kWhite;
}

// Delivers the event synchronously, so a test can step the pattern without running the event loop
// or waiting for the real timer.
void Tick(VNSelectionPainter& painter, int timerId)
{
    QTimerEvent event(timerId);
    QCoreApplication::sendEvent(&painter, &event);
}

// The painted pixels of one column of the image.
int InkInColumn(const QImage& image, int x)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        ink += image.pixel(x, y) != kBackground ? 1 : 0;
    return ink;
}

// The drag of a centre item in a shown view, as a log of its signals.
template <class Item>
QStringList DragLog(double zoom)
{
    QGraphicsScene scene(-200, -200, 400, 400);
    QGraphicsView view(&scene);
    view.resize(300, 300);
    view.scale(zoom, zoom);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return {QStringLiteral("not exposed")};
    // The scene takes ownership in addItem and deletes the item when it goes out of scope.
    auto* item = new Item(nullptr);
    scene.addItem(item);
    item->setPos(10, 10);
    QStringList log;
    QObject::connect(item, &Item::MousePressed, [&log] { log << QStringLiteral("pressed"); });
    QObject::connect(item, &Item::MouseReleased, [&log] { log << QStringLiteral("released"); });
    // The reported point is compared with the item's position at the moment of the signal, so a
    // signal sent before the position is updated, or carrying another point, is logged as moved
    // elsewhere.
    QObject::connect(item, &Item::PositionChangedByUser, [&log, item](QPointF at) {
        log << (at == item->pos() ? QStringLiteral("moved") : QStringLiteral("moved elsewhere"));
    });
    // Through the window, so that the buttons held follow the press.
    QWindow* window = view.windowHandle();
    // Events sent to the window use the view's coordinates, while mapFromScene gives those of the
    // viewport inside it.
    auto at = [&view](const QPoint& viewportPoint) { return view.viewport()->mapTo(&view, viewportPoint); };
    const QPoint start = view.mapFromScene(item->pos());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(start));
    QTest::mouseMove(window, at(start + QPoint(20, 10)));
    QTest::mouseMove(window, at(start + QPoint(40, 30)));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(start + QPoint(40, 30)));
    log << QStringLiteral("at %1").arg(item->pos() != QPointF(10, 10) ? QStringLiteral("new place")
                                                                        : QStringLiteral("old place"));
    // Placed by its owner after the drag: silent.
    item->setPos(0, 0);
    // A signal from that last setPos would be logged after the entry about the place, so the
    // caller proves the silence by finding that entry last.
    return log;
}

template <class Item>
QSizeF ScreenSize(double zoom, double turn)
{
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.scale(zoom, zoom);
    view.rotate(turn);
    auto* item = new Item(nullptr);
    scene.addItem(item);
    item->setPos(30, 40);
    // deviceTransform takes ItemIgnoresTransformations into account, and the view need not be
    // shown for it. If the turn reached the item, mapRect would return the enclosing box: a 10 by
    // 10 item at 45 degrees would measure about 14.1.
    return item->deviceTransform(view.viewportTransform()).mapRect(item->boundingRect()).size();
}
} // namespace CropPainterTest

class tst_CropPainter : public QObject
{
    Q_OBJECT
private slots:
    void patternMovesOneRowPerTick_data()
    {
        QTest::addColumn<int>("ticks");
        // Eight ticks complete a cycle, so the last row expects the same picture as the first and
        // checks the wrap.
        for (int ticks = 0; ticks <= 8; ++ticks)
            QTest::newRow(qPrintable(QStringLiteral("%1 ticks").arg(ticks))) << ticks;
    }
    void patternMovesOneRowPerTick()
    {
        QFETCH(int, ticks);
        std::unique_ptr<GeometryItem> item(GeometryItem::ItemFactory.Create(2));
        VNSelectionPainter painter(item.get());
        QVERIFY(painter.GetTimerId() != -1);
        // No event loop runs between these ticks, so the painter's own timer cannot add one.
        for (int i = 0; i < ticks; ++i)
            CropPainterTest::Tick(painter, painter.GetTimerId());
        const QImage& pattern = painter.GetPattern();
        QCOMPARE(pattern.size(), QSize(8, 8));
        QCOMPARE(pattern.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 8; ++y)
        {
            for (int x = 0; x < 8; ++x)
                QVERIFY2(pattern.pixel(x, y) == CropPainterTest::ExpectedStripe(x, y, ticks),
                         qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    }

    void foreignTimerLeavesPattern()
    {
        std::unique_ptr<GeometryItem> item(GeometryItem::ItemFactory.Create(2));
        VNSelectionPainter painter(item.get());
        // A deep copy keeps the earlier picture whatever the painter later does to its own image.
        const QImage before = painter.GetPattern().copy();
        CropPainterTest::Tick(painter, painter.GetTimerId() + 1);
        QCOMPARE(painter.GetPattern(), before);
        // Its own timer really runs: a tick arrives within a second.
        QTRY_VERIFY(painter.GetPattern() != before);
    }

    void emptyPathDrawsNothing()
    {
        std::unique_ptr<GeometryItem> item(GeometryItem::ItemFactory.Create(4));
        QVERIFY(item);
        // The test only means something if a new item of this kind starts without a path.
        QVERIFY(item->geometryPath().isEmpty());
        VNSelectionPainter painter(item.get());
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(CropPainterTest::kWhite);
        const QImage before = image.copy();
        QPainter on(&image);
        // A red brush would show on the white image if anything were filled with it.
        on.setBrush(Qt::red);
        painter.paint(&on, nullptr, nullptr, 0);
        on.end();
        QCOMPARE(image, before);
    }

    void outlineIsOneDevicePixel_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 4") << 4.0;
    }
    void outlineIsOneDevicePixel()
    {
        QFETCH(double, zoom);
        auto* rectangle = static_cast<RectangleItem*>(GeometryItem::ItemFactory.Create(2));
        std::unique_ptr<GeometryItem> item(rectangle);
        rectangle->setRect(QRectF(-6, -4, 12, 8));
        VNSelectionPainter painter(item.get());
        QImage image(96, 96, QImage::Format_ARGB32);
        image.fill(CropPainterTest::kBackground);
        QPainter on(&image);
        // Puts the origin at a pixel centre, so that the sides fall on pixel centres too: the top
        // side is at y = 44.5 at zoom 1 and 32.5 at zoom 4, in rows 44 and 32. A pen that grew
        // with the zoom would cover several rows at zoom 4 and fail the count.
        on.translate(48.5, 48.5);
        on.scale(zoom, zoom);
        painter.paint(&on, nullptr, nullptr, 0);
        on.end();
        // The column through the middle of the top and bottom sides meets the
        // outline twice, one device pixel each time.
        QCOMPARE(CropPainterTest::InkInColumn(image, 48 + 2), 2);
        // Drawn with the stripes: both colours show along the top side.
        const int top = int(48.5 - 4 * zoom);
        bool black = false;
        bool white = false;
        // At zoom 1 this spans x = 43 to 52, ten pixels and so more than the eight of one stripe
        // cycle; both colours have to turn up wherever the pattern starts. The corners are left
        // out.
        for (int x = 48 - int(5 * zoom); x < 48 + int(5 * zoom); ++x)
        {
            const QRgb pixel = image.pixel(x, top);
            black = black || qGray(pixel) < 60;
            white = white || qGray(pixel) > 200;
        }
        QVERIFY(black);
        QVERIFY(white);
    }

    void centreItemsDragAndStaySilent_data()
    {
        QTest::addColumn<bool>("cropItem");
        QTest::addColumn<double>("zoom");
        QTest::newRow("crop tool's item, zoom 1") << true << 1.0;
        QTest::newRow("crop tool's item, zoom 4") << true << 4.0;
        QTest::newRow("transformation tool's item, zoom 1") << false << 1.0;
    }
    void centreItemsDragAndStaySilent()
    {
        QFETCH(bool, cropItem);
        QFETCH(double, zoom);
        const QStringList log = cropItem ? CropPainterTest::DragLog<VNCenterTransformItem>(zoom)
                                         : CropPainterTest::DragLog<CenterTransformItem>(zoom);
        // The shortest good log is pressed, moved, released and the place, so together with the
        // checks below this demands at least one move between press and release.
        QVERIFY2(log.size() >= 4, qPrintable(log.join(", ")));
        QCOMPARE(log.first(), QStringLiteral("pressed"));
        // Counted from the end because the number of reported moves is not fixed.
        QCOMPARE(log.at(log.size() - 2), QStringLiteral("released"));
        QCOMPARE(log.last(), QStringLiteral("at new place"));
        for (int i = 1; i < log.size() - 2; ++i)
            QCOMPARE(log.at(i), QStringLiteral("moved"));
    }

    void centreItemsKeepTheirScreenSize_data()
    {
        QTest::addColumn<bool>("cropItem");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("turn");
        QTest::newRow("crop, zoom 1") << true << 1.0 << 0.0;
        QTest::newRow("crop, zoom 4, turned") << true << 4.0 << 30.0;
        QTest::newRow("crop, zoom 0.25") << true << 0.25 << 0.0;
        QTest::newRow("transformation, zoom 4, turned") << false << 4.0 << 45.0;
    }
    void centreItemsKeepTheirScreenSize()
    {
        QFETCH(bool, cropItem);
        QFETCH(double, zoom);
        QFETCH(double, turn);
        const QSizeF size = cropItem ? CropPainterTest::ScreenSize<VNCenterTransformItem>(zoom, turn)
                                     : CropPainterTest::ScreenSize<CenterTransformItem>(zoom, turn);
        QVERIFY2(qAbs(size.width() - 10) < 1e-9 && qAbs(size.height() - 10) < 1e-9,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void centreItemFlags()
    {
        VNCenterTransformItem item;
        QVERIFY(item.flags() & QGraphicsItem::ItemIgnoresTransformations);
        QVERIFY(item.flags() & QGraphicsItem::ItemIsMovable);
        QVERIFY(item.flags() & QGraphicsItem::ItemSendsGeometryChanges);
        QCOMPARE(item.zValue(), 2.0);
        QVERIFY(!item.pressed);
        QSignalSpy moved(&item, &VNCenterTransformItem::PositionChangedByUser);
        // ItemSendsGeometryChanges makes Qt report this move to the item, yet without a press it
        // must not pass for the user's.
        item.setPos(5, 5);
        QCOMPARE(moved.count(), 0);
    }
};

VARNEX_TEST_MAIN(tst_CropPainter)
#include "tst_croppainter.moc"
