// The brush outline cursor: the bitmap rounded up to a power of two and
// capped, its hot spot in the middle, the fixed cursors for tiny and huge
// brushes and the arrow for an empty shape; the cursor a tool bound to a
// view makes from its brush; and one job at a time, with the requests made
// during a job served by one more.

#include "EditToolsTestSupport.h"
#include "PaintTestSupport.h"
#include "ToolBaseTestSupport.h"
#include "KLBrushSettings.h"
#include "VNApplication.h"
#include "VNBrushToolbarWidget.h"
#include "VNEraserTool.h"
#include "VNToolGroupManager.h"

#include <QtCore/QAtomicInt>
#include <QtGui/QBitmap>
#include <QtCore/QSemaphore>
#include <QtGui/QBitmap>
#include <QtTest/QtTest>

namespace
{
// Counts the outline jobs and holds each until the test lets it go; it
// outlives the tool, which waits for its last job.
struct CursorLatch
{
    QAtomicInt jobs;
    QSemaphore latch;
};

class CursorLatchTool : public VNEraserTool
{
public:
    explicit CursorLatchTool(CursorLatch& held)
        : held(held)
    {
    }
    QCursor MakeCursor(const QPainterPath& shape, double scale, const QSize& maxSize) override
    {
        held.jobs.fetchAndAddOrdered(1);
        held.latch.acquire();
        return VNEraserTool::MakeCursor(shape, scale, maxSize);
    }
    CursorLatch& held;
};

// Lets every held job go when the test ends, before the tool waits for them.
struct CursorLatchLeave
{
    ~CursorLatchLeave() { held.latch.release(100); }
    CursorLatch& held;
};
} // namespace

class tst_toolbrushcursor : public QObject
{
    Q_OBJECT

private slots:
    void makeCursor_data()
    {
        QTest::addColumn<QSizeF>("shape");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("kind"); // arrow, small, target, outline
        QTest::addColumn<QSize>("bitmap");
        QTest::addColumn<QPoint>("hot");
        QTest::newRow("empty") << QSizeF(0, 0) << 1.0 << "arrow" << QSize() << QPoint();
        QTest::newRow("5 x 5") << QSizeF(5, 5) << 1.0 << "small" << QSize() << QPoint(7, 7);
        QTest::newRow("3 x 100") << QSizeF(3, 100) << 1.0 << "outline" << QSize(16, 128) << QPoint(1, 50);
        QTest::newRow("100 x 50 at scale 2") << QSizeF(100, 50) << 2.0 << "outline" << QSize(256, 128)
                                             << QPoint(100, 50);
        QTest::newRow("32 stays 32") << QSizeF(32, 32) << 1.0 << "outline" << QSize(32, 32) << QPoint(16, 16);
        QTest::newRow("2000 x 2000 capped") << QSizeF(2000, 2000) << 1.0 << "target" << QSize(512, 512)
                                            << QPoint(256, 256);
        QTest::newRow("2000 x 10 capped") << QSizeF(2000, 10) << 1.0 << "outline" << QSize(2048, 16)
                                          << QPoint(1000, 5);
    }

    void makeCursor()
    {
        QFETCH(QSizeF, shape);
        QFETCH(double, scale);
        QFETCH(QString, kind);
        QFETCH(QSize, bitmap);
        QFETCH(QPoint, hot);
        EditToolsTest::Managers managers;
        VNEraserTool tool;
        QPainterPath path;
        if (!shape.isEmpty())
            path.addEllipse(QRectF(QPointF(3, 4), shape));
        const QCursor cursor = tool.MakeCursor(path, scale, QSize(1600, 1200));
        if (kind == QLatin1String("arrow"))
        {
            QCOMPARE(cursor.shape(), Qt::ArrowCursor);
            return;
        }
        if (kind == QLatin1String("small"))
        {
            // The picture, not an outline (the theme's pictures may be
            // missing here: then the picture cursor is an empty one).
            QVERIFY(cursor.bitmap(Qt::ReturnByValue).isNull());
            if (!cursor.pixmap().isNull())
                QCOMPARE(cursor.hotSpot(), hot);
            return;
        }
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), hot);
        const QBitmap cursorBitmap = cursor.bitmap(Qt::ReturnByValue);
        const QBitmap cursorMask = cursor.mask(Qt::ReturnByValue);
        QVERIFY(!cursorBitmap.isNull() && !cursorMask.isNull());
        QCOMPARE(cursorBitmap.size(), bitmap);
        QCOMPARE(cursorMask.size(), bitmap);
        // Black outline where both are set; the mask also holds the white
        // inner edge, so it covers at least as much as the bitmap.
        const QImage b = cursorBitmap.toImage().convertToFormat(QImage::Format_Mono);
        const QImage m = cursorMask.toImage().convertToFormat(QImage::Format_Mono);
        int inBitmap = 0;
        int inMask = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
            {
                inBitmap += b.pixelIndex(x, y) == 1 ? 1 : 0;
                inMask += m.pixelIndex(x, y) == 1 ? 1 : 0;
            }
        QVERIFY(inBitmap > 0);
        QVERIFY(inMask > inBitmap || kind == QLatin1String("target"));
    }

    // A tool bound to a view makes its brush's outline on the pool and
    // shows it on the view.
    void followsTheBrush()
    {
        EditToolsTest::Managers managers;
        VNApplication::LoadPlugin(PaintTest::BrushStoreFile());
        {
            ToolBaseTest::AreaFixture area;
            VNEraserTool tool;
            tool.Initialize();
            area.Report(area.a);
            QVERIFY(VNToolGroupManager::Activate(tool.GetAction()));
            QItemSelectionModel* selection = area.View(0)->GetLayerSelection();
            selection->select(selection->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
            tool.GetToolbar()->SetSize(40);
            tool.UpdateBrushCursor();
            QTRY_COMPARE(area.View(0)->cursor().shape(), Qt::BitmapCursor);
        }
        VNApplication::UnloadPlugins();
    }

    // Requests made while a job runs start no job of their own: when it
    // ends, one more job serves the latest of them.
    void oneJobAtATime()
    {
        EditToolsTest::Managers managers;
        VNApplication::LoadPlugin(PaintTest::BrushStoreFile());
        {
            ToolBaseTest::AreaFixture area;
            CursorLatch held;
            CursorLatchTool tool(held);
            const CursorLatchLeave leave{held};
            tool.Initialize();
            area.Report(area.a);
            QVERIFY(VNToolGroupManager::Activate(tool.GetAction()));
            tool.UpdateBrushCursor();
            QTRY_COMPARE(held.jobs.loadAcquire(), 1);
            for (int size : {20, 30, 40})
            {
                tool.GetToolbar()->SetSize(size);
                tool.UpdateBrushCursor();
            }
            QCOMPARE(held.jobs.loadAcquire(), 1);
            held.latch.release();
            QTRY_COMPARE(held.jobs.loadAcquire(), 2);
            QCOMPARE(tool.GetToolbar()->GetBrushes()->GetCurrentBrush()->GetSize(), 40);
            held.latch.release();
            QTRY_COMPARE(area.View(0)->cursor().shape(), Qt::BitmapCursor);
            QCOMPARE(held.jobs.loadAcquire(), 2);
        }
        VNApplication::UnloadPlugins();
    }
};

VARNEX_TEST_MAIN(tst_toolbrushcursor)
#include "tst_toolbrushcursor.moc"
