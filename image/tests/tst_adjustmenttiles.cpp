/*
 * Runs pixel transformations over tiled images through the processing template and compares every
 * result with values computed pixel by pixel in the test. Images are filled from a known pattern,
 * processed on the global thread pool, and read back as a flat row-by-row grid of words. The cases
 * cover whole images, an area done first, weighted selections and cancelling, and along with the
 * pixels they check the announced range and the progress steps. Tiles are 128 x 128, and the
 * expected tile counts follow from that. The tile manager is set up once before the first test and
 * released after the last.
 */
#include "KLAdjustmentProcessingTemplate.h"
#include "KLColorModelTransformations.h"
#include "KLIterativeAdjustmentTransformation.h"
#include "KLIterativeTransformations.h"
#include "KLTileManager.h"
#include "KLToneTransformations.h"
#include "TileGrid.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>


namespace
{
using AdjustImage = KLImage<KLRGBA32i, 128, 128>;
using AdjustBC = KLIterativeBrightnessContrastTransformation;
using AdjustInvert = KLIterativeAdjustmentTransformation<KLInvertTransformation>;

KLRGBA32i AdjustPixel(quint32 word)
{
    return KLRGBA32i(word);
}

quint32 AdjustWord(const KLRGBA32i& pixel)
{
    return pixel.argb;
}

AdjustImage AdjustPatternImage(int width, int height)
{
    AdjustImage image{unsigned(width), unsigned(height)};
    TileGrid::Write(image, TileGrid::Pattern(image));
    return image;
}

// A selection whose alpha runs over every weight, 0 and 255 included.
AdjustImage AdjustSelectionImage(int width, int height)
{
    AdjustImage selection{unsigned(width), unsigned(height)};
    QVector<quint32> grid(TileGrid::Columns(selection) * TileGrid::Rows(selection));
    // Since 7 and 256 share no factor, 256 entries in a row take each alpha value once: entry 0
    // gives 0, entry 37 gives 259 % 256 = 3, entry 73 gives 511 % 256 = 255. The constant colour
    // bits must have no effect, because the expected pixels are computed from the alpha alone.
    for (int i = 0; i < grid.size(); ++i)
        grid[i] = quint32((i * 7) % 256) << 24 | 0x00123456u;
    TileGrid::Write(selection, grid);
    return selection;
}

// Applies the operation to one pixel without tiles or threads, which gives the reference value for
// the image runs.
quint32 AdjustByHand(quint32 word, int brightness, int contrast)
{
    KLRGBA32i pixel = AdjustPixel(word);
    KLBrightnessContrastTransformation(brightness, contrast)(pixel);
    return AdjustWord(pixel);
}

// Weight 0 gives the old value and 255 the changed one. There is a single division, at the end,
// and it truncates: from 0 towards 255 at weight 128 the result is 32640 / 255 = 128, from 255
// towards 0 it is 32385 / 255 = 127. Dividing the weighted difference on its own would round
// falling values differently.
quint8 AdjustMix(int changed, int old, int weight)
{
    return quint8((old * 255 + (changed - old) * weight) / 255);
}

// Runs one processing on the pool as the widgets do and collects the
// progress it reported.
struct AdjustRun
{
    AdjustImage result;
    QList<QList<QVariant>> ranges;
    QList<int> progress;
};

// The lock, the flag and the processing are locals that the pool thread works with, so the
// function must not return before the run has ended; the blocking result() call sees to that.
template <class T>
AdjustRun AdjustProcess(const T& transformation, const KLAdjustmentProcessing::JobData& data, bool cancelled = false)
{
    QReadWriteLock guard;
    bool cancel = cancelled;
    KLAdjustmentProcessingTemplate<T> processing(guard, cancel, transformation);
    // A spy records directly in the emitting thread, so it catches signals from the pool although
    // this thread runs no event loop. The spies are read only after the result is there.
    QSignalSpy ranges(&processing, &KLAdjustmentProcessing::RangeChanged);
    QSignalSpy progress(&processing, &KLAdjustmentProcessing::ProgressChanged);
    QFuture<AdjustImage> future = QtConcurrent::run(&processing, &KLAdjustmentProcessingTemplate<T>::Process, data);
    AdjustRun run;
    run.result = future.result();
    for (const QList<QVariant>& range : ranges)
        run.ranges << range;
    for (const QList<QVariant>& value : progress)
        run.progress << value.at(0).toInt();
    return run;
}

// The progress expected from a complete run of n steps: 1 to n, each once and in order. For n = 0
// the list is empty, as for a run that has nothing to do.
QList<int> AdjustCount(int n)
{
    QList<int> values;
    for (int i = 1; i <= n; ++i)
        values << i;
    return values;
}

// Restores the global pool's size after a test that changes it.
class AdjustPoolSize
{
public:
    // The initializer reads the old size before the body replaces it; the other way round the
    // destructor would restore the wrong number.
    explicit AdjustPoolSize(int threads) : m_saved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    // A failing QCOMPARE or QFAIL returns from the test early, and the destructor still restores
    // the size for the tests that follow.
    ~AdjustPoolSize() { QThreadPool::globalInstance()->setMaxThreadCount(m_saved); }

private:
    int m_saved;
};
} // namespace

class TestAdjustmentTiles : public QObject
{
    Q_OBJECT
private slots:
    // The images are locals of the tests and helpers, so they are gone before cleanupTestCase
    // releases the manager.
    void initTestCase() { KLTileManager::InitInstance(true); }
    void cleanupTestCase() { KLTileManager::ReleaseInstance(); }

    void newRecord()
    {
        const KLAdjustmentProcessing::JobData data;
        QVERIFY(data.source.IsEmpty());
        QVERIFY(data.spareImage.IsEmpty());
        QVERIFY(data.selection.IsEmpty());
        QVERIFY(data.selectionRect.isNull());
        // A default QRect has width and height 0 and equals this one. A null selection rectangle
        // is what makes a run cover the whole image, so a fresh record must start with it.
        QCOMPARE(data.selectionRect, QRect(0, 0, 0, 0));
        QCOMPARE(data.selectionOffset, QPoint(0, 0));
        QCOMPARE(data.reserved[0], 0);
        QCOMPARE(data.reserved[1], 0);
    }

    void wrapperAppliesItsOperation()
    {
        KLRGBA32i pixels[3] = {AdjustPixel(0x80102030u), AdjustPixel(0x00FFFFFFu), AdjustPixel(0xFF000000u)};
        AdjustInvert invert;
        // The wrapper works by index into this buffer: invert(1) changes pixels[1] and must leave
        // its neighbours alone.
        invert.SetProcessingBuffer(pixels);
        invert(1);
        QCOMPARE(AdjustWord(pixels[0]), 0x80102030u);
        QCOMPARE(AdjustWord(pixels[1]), 0x00000000u);
        QCOMPARE(AdjustWord(pixels[2]), 0xFF000000u);
        // A copy keeps the buffer pointer, so it writes to the same array, and the call works on a
        // const object. Inverting 0x102030 gives 0xEFDFCF, while the alpha 0x80 stays.
        const AdjustInvert copy = invert;
        copy(0);
        QCOMPARE(AdjustWord(pixels[0]), 0x80EFDFCFu);
    }

    void wholeImage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("tiles");
        // 300 / 128 rounds up to 3 columns and 200 / 128 to 2 rows, which makes 6 tiles.
        QTest::newRow("300x200, one thread") << 300 << 200 << 1 << 6;
        QTest::newRow("300x200, eight threads") << 300 << 200 << 8 << 6;
        QTest::newRow("one pixel") << 1 << 1 << 8 << 1;
        // Both sides are multiples of 128, so no extra partly filled column or row may be counted:
        // 2 x 1 tiles.
        QTest::newRow("exact tiles") << 256 << 128 << 8 << 2;
    }

    // Every pixel of every tile, the margins beyond the edges included, is
    // the transformation's; the caller's image keeps its own pixels.
    void wholeImage()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, threads);
        QFETCH(int, tiles);
        AdjustPoolSize pool(threads);
        const AdjustImage image = AdjustPatternImage(width, height);
        const QVector<quint32> before = TileGrid::Read(image);
        KLAdjustmentProcessing::JobData data;
        data.source = image;

        const AdjustRun run = AdjustProcess(AdjustBC(40, -70), data);

        QCOMPARE(run.ranges, (QList<QList<QVariant>>() << (QList<QVariant>() << 0 << tiles)));
        // The steps must arrive in order for any pool size, so the count may not be overtaken when
        // several threads work.
        QCOMPARE(run.progress, AdjustCount(tiles));
        QCOMPARE(run.result.GetWidth(), width);
        QCOMPARE(run.result.GetHeight(), height);
        const QVector<quint32> after = TileGrid::Read(run.result);
        for (int i = 0; i < before.size(); ++i)
        {
            if (after[i] != AdjustByHand(before[i], 40, -70))
                QFAIL(qPrintable(QString("pixel %1 differs").arg(i)));
        }
        QCOMPARE(TileGrid::Read(image), before);
    }

    void firstArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<int>>("firstTiles");
        // 300 x 200: tiles 0 1 2 in the top row, 3 4 5 below.
        QTest::newRow("inside one tile") << QRect(140, 150, 20, 20) << (QList<int>() << 4);
        // The area covers 100 to 159 in both directions and so crosses the border at 128 twice,
        // touching four tiles.
        QTest::newRow("across tile borders") << QRect(100, 100, 60, 60) << (QList<int>() << 0 << 1 << 3 << 4);
        // Clipped to the image this is x 250 to 299 and y 0 to 49: column 1 still holds x 250 to
        // 255, column 2 the rest.
        QTest::newRow("partly beyond the image") << QRect(250, -50, 200, 100) << (QList<int>() << 1 << 2);
        // An empty list means that no early image is expected. Here every tile belongs to the
        // area, so there would be nothing left to do after the handover.
        QTest::newRow("the whole image") << QRect(0, 0, 300, 200) << QList<int>();
        QTest::newRow("outside the image") << QRect(400, 0, 50, 50) << QList<int>();
        QTest::newRow("none") << QRect() << QList<int>();
    }

    // The area's tiles are done first and handed over once, before the
    // others start; the early image holds them as the whole run makes them
    // and the other tiles untouched, and the whole run's pixels are those of
    // a run without an area.
    void firstArea()
    {
        QFETCH(QRect, area);
        QFETCH(QList<int>, firstTiles);
        const AdjustImage image = AdjustPatternImage(300, 200);
        const QVector<quint32> before = TileGrid::Read(image);
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        QReadWriteLock guard;
        bool cancel = false;
        KLAdjustmentProcessingTemplate<AdjustBC> processing(guard, cancel, AdjustBC(40, -70));
        QSignalSpy progress(&processing, &KLAdjustmentProcessing::ProgressChanged);
        QList<AdjustImage> early;
        QList<int> doneAtEarly;
        // The callback notes the progress count at the moment of the handover, which later shows
        // that exactly the area's tiles were done by then. The image is kept while the run goes
        // on, so its untouched tiles must not pick up the later changes.
        processing.SetFirstArea(area, [&early, &doneAtEarly, &progress](const AdjustImage& done) {
            early << done;
            doneAtEarly << progress.count();
        });

        const AdjustImage result =
            QtConcurrent::run(&processing, &KLAdjustmentProcessingTemplate<AdjustBC>::Process, data).result();

        QCOMPARE(progress.count(), 6);
        const QVector<quint32> after = TileGrid::Read(result);
        for (int i = 0; i < before.size(); ++i)
        {
            if (after[i] != AdjustByHand(before[i], 40, -70))
                QFAIL(qPrintable(QString("pixel %1 differs").arg(i)));
        }
        QCOMPARE(TileGrid::Read(image), before);
        if (firstTiles.isEmpty())
        {
            QVERIFY(early.isEmpty());
            return;
        }
        QCOMPARE(early.size(), 1);
        // One progress step per tile: for the four tiles across the borders the count at the
        // handover must be 4.
        QCOMPARE(doneAtEarly, QList<int>() << firstTiles.size());
        const QVector<quint32> shown = TileGrid::Read(early.first());
        const int columns = TileGrid::Columns(image);
        for (int i = 0; i < before.size(); ++i)
        {
            // Turns a grid index into a tile number, with 3 tile columns in this image. The pixel
            // at x = 140, y = 150 lies in tile row 1 and tile column 1, so it belongs to tile 1 *
            // 3 + 1 = 4.
            const int tile = (i / columns / 128) * 3 + (i % columns) / 128;
            const quint32 expected = firstTiles.contains(tile) ? after[i] : before[i];
            if (shown[i] != expected)
                QFAIL(qPrintable(QString("early pixel %1 differs").arg(i)));
        }
    }

    void selection_data()
    {
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QSize>("selectionSize");
        QTest::addColumn<QRect>("selectionRect");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("tiles");
        const QSize image(300, 200);
        // The last two columns are the rows of the clipped area and the tiles it touches. The
        // corner points are inclusive, so y 50 to 59 is 10 rows, and x 100 to 199 crosses the
        // border at 128, which gives 2 tiles.
        QTest::newRow("area 100..199 x 50..59") << image << image << QRect(QPoint(100, 50), QPoint(199, 59))
                                                << QPoint(0, 0) << 10 << 2;
        QTest::newRow("whole image") << image << image << QRect(0, 0, 300, 200) << QPoint(0, 0) << 200 << 6;
        // The offset moves the rectangle to x 130 to 169 and y 110 to 139: tile column 1 only, but
        // both tile rows.
        QTest::newRow("small selection moved in") << image << QSize(64, 64) << QRect(10, 10, 40, 30)
                                                  << QPoint(120, 100) << 30 << 2;
        // Moved to x 65 to 254 and y 45 to 184, the area stays left of the third tile column and
        // touches 2 x 2 tiles.
        QTest::newRow("selection across tile borders") << image << QSize(200, 150) << QRect(5, 5, 190, 140)
                                                       << QPoint(60, 40) << 140 << 4;
        // A negative offset cuts off the top 30 rows and the left 20 columns, so 70 rows remain,
        // inside the first tile.
        QTest::newRow("selection above and left") << image << QSize(100, 100) << QRect(0, 0, 100, 100)
                                                  << QPoint(-20, -30) << 70 << 1;
        QTest::newRow("selection beyond right and bottom") << image << QSize(100, 100) << QRect(0, 0, 100, 100)
                                                           << QPoint(250, 180) << 20 << 2;
        // The selection image ends at 149 in both directions after the move, so of the rows 130 to
        // 189 only 130 to 149 count.
        QTest::newRow("rectangle beyond the selection image") << image << QSize(50, 50) << QRect(30, 30, 60, 60)
                                                              << QPoint(100, 100) << 20 << 1;
        // Nothing is left after clipping, and the run must return the source pixels with no step
        // at all.
        QTest::newRow("selection outside the image") << image << QSize(50, 50) << QRect(0, 0, 50, 50)
                                                     << QPoint(400, 10) << 0 << 0;
    }

    // Against the transformation and the selection weight by hand, pixel by
    // pixel; one and eight pool threads give the same bytes.
    void selection()
    {
        QFETCH(QSize, imageSize);
        QFETCH(QSize, selectionSize);
        QFETCH(QRect, selectionRect);
        QFETCH(QPoint, offset);
        QFETCH(int, rows);
        QFETCH(int, tiles);
        const AdjustImage image = AdjustPatternImage(imageSize.width(), imageSize.height());
        const AdjustImage mask = AdjustSelectionImage(selectionSize.width(), selectionSize.height());
        const QVector<quint32> before = TileGrid::Read(image);
        const QVector<quint32> weights = TileGrid::Read(mask);
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        data.selection = mask;
        data.selectionRect = selectionRect;
        data.selectionOffset = offset;

        QVector<quint32> expected = before;
        const int columns = TileGrid::Columns(image);
        const int maskColumns = TileGrid::Columns(mask);
        // The area is limited three ways: by the moved rectangle, by the image, and by the
        // selection image at its offset. Without the last limit the weights would be read outside
        // the mask. An empty intersection has bottom below top, so the loops do not run.
        const QRect area = selectionRect.translated(offset) & QRect(QPoint(0, 0), imageSize)
                           & QRect(offset, selectionSize);
        for (int y = area.top(); y <= area.bottom(); ++y)
        {
            for (int x = area.left(); x <= area.right(); ++x)
            {
                const KLRGBA32i old = AdjustPixel(before[y * columns + x]);
                const KLRGBA32i changed = AdjustPixel(AdjustByHand(before[y * columns + x], 90, 60));
                // The mask has its own coordinates, so the offset is subtracted again. With offset
                // (120, 100) the image pixel (130, 110) takes its weight from the mask pixel (10,
                // 10).
                const int s = int(weights[(y - offset.y()) * maskColumns + (x - offset.x())] >> 24);
                KLRGBA32i mixed;
                mixed.b = AdjustMix(changed.b, old.b, s);
                mixed.g = AdjustMix(changed.g, old.g, s);
                mixed.r = AdjustMix(changed.r, old.r, s);
                // Alpha is mixed by the same rule as the colours.
                mixed.a = AdjustMix(changed.a, old.a, s);
                expected[y * columns + x] = AdjustWord(mixed);
            }
        }

        QVector<quint32> first;
        for (int threads : {1, 8})
        {
            AdjustPoolSize pool(threads);
            const AdjustRun run = AdjustProcess(AdjustBC(90, 60), data);
            // A range of (0, 0) is the processing's own starting range: nothing to announce.
            QList<QList<QVariant>> ranges;
            if (rows + tiles != 0)
                ranges << (QList<QVariant>() << 0 << rows + tiles);
            QCOMPARE(run.ranges, ranges);
            QCOMPARE(run.progress, AdjustCount(rows + tiles));
            const QVector<quint32> after = TileGrid::Read(run.result);
            for (int i = 0; i < after.size(); ++i)
            {
                if (after[i] != expected[i])
                    QFAIL(qPrintable(QString("%1 threads: pixel (%2, %3) is %4, not %5")
                                         .arg(threads)
                                         .arg(i % columns)
                                         .arg(i / columns)
                                         .arg(after[i], 8, 16)
                                         .arg(expected[i], 8, 16)));
            }
            // The single-thread run comes first and becomes the reference for the run with eight
            // threads.
            if (first.isEmpty())
                first = after;
            QCOMPARE(after, first);
        }
        QCOMPARE(TileGrid::Read(image), before);
    }

    // Pixels outside the area come back unchanged even where their tile was
    // transformed in the working copy; tiles off the area stay shared.
    void selectionKeepsOtherTiles()
    {
        const AdjustImage image = AdjustPatternImage(300, 200);
        AdjustImage mask(300, 200);
        mask.Fill(AdjustPixel(0xFF000000u));
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        data.selection = mask;
        data.selectionRect = QRect(QPoint(100, 50), QPoint(199, 59));

        const AdjustRun run = AdjustProcess(AdjustInvert(), data);

        for (quint32 ty = 0; ty < 2; ++ty)
        {
            for (quint32 tx = 0; tx < 3; ++tx)
            {
                // The area spans x 100 to 199 and y 50 to 59, so only the first two tiles of the
                // top row are touched.
                const bool touched = ty == 0 && tx < 2;
                // Compares the addresses of the tile data, not the pixels: equal addresses mean
                // that the result still shares the tile with the source, different ones that it
                // has its own copy.
                QCOMPARE(run.result.GetTile(tx, ty)->constData() == image.GetTile(tx, ty)->constData(), !touched);
            }
        }
        const QVector<quint32> before = TileGrid::Read(image);
        const QVector<quint32> after = TileGrid::Read(run.result);
        const int columns = TileGrid::Columns(image);
        for (int i = 0; i < after.size(); ++i)
        {
            const QPoint p(i % columns, i / columns);
            const bool inside = QRect(QPoint(100, 50), QPoint(199, 59)).contains(p);
            // The mask is 255 throughout, so inside pixels are fully inverted. The XOR flips the
            // three colour channels and leaves alpha.
            QCOMPARE(after[i], inside ? before[i] ^ 0x00FFFFFFu : before[i]);
        }
    }

    void selectionWeight_data()
    {
        QTest::addColumn<quint32>("old");
        QTest::addColumn<int>("weight");
        QTest::addColumn<quint32>("expected");
        // The invert turns 0x00 into 0xFF and back; alpha stays.
        QTest::newRow("255 gives the transformed pixel") << 0xFF00FF00u << 255 << 0xFFFF00FFu;
        QTest::newRow("0 keeps the old pixel") << 0xFF00FF00u << 0 << 0xFF00FF00u;
        // Red and blue rise from 0 to 128 (0x80), while green falls from 255 to 127 (0x7F), since
        // the division truncates in both cases.
        QTest::newRow("128 from 0 up and from 255 down") << 0xFF00FF00u << 128 << 0xFF807F80u;
    }

    void selectionWeight()
    {
        QFETCH(quint32, old);
        QFETCH(int, weight);
        QFETCH(quint32, expected);
        AdjustImage image(20, 10);
        image.Fill(AdjustPixel(old));
        AdjustImage mask(20, 10);
        mask.Fill(AdjustPixel(quint32(weight) << 24));
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        data.selection = mask;
        data.selectionRect = QRect(0, 0, 20, 10);

        const AdjustRun run = AdjustProcess(AdjustInvert(), data);

        QCOMPARE(AdjustWord(run.result.GetColor(7, 3)), expected);
        // The second probe is the last pixel of the image and of the selection, where a bound that
        // is one short would show.
        QCOMPARE(AdjustWord(run.result.GetColor(19, 9)), expected);
    }

    void cancelFirst_data()
    {
        QTest::addColumn<QRect>("selectionRect");
        QTest::addColumn<int>("range");
        // The mask is set in this row too; the null rectangle alone selects the whole-image run
        // with its 6 tiles.
        QTest::newRow("whole image") << QRect() << 6;
        // The range is 10 selection rows plus 2 tiles, as in a run that is not cancelled.
        QTest::newRow("selection") << QRect(QPoint(100, 50), QPoint(199, 59)) << 12;
    }

    // The range is announced, nothing is transformed.
    void cancelFirst()
    {
        QFETCH(QRect, selectionRect);
        QFETCH(int, range);
        const AdjustImage image = AdjustPatternImage(300, 200);
        AdjustImage mask(300, 200);
        mask.Fill(AdjustPixel(0xFF000000u));
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        data.selection = mask;
        data.selectionRect = selectionRect;

        const AdjustRun run = AdjustProcess(AdjustInvert(), data, true);

        QCOMPARE(run.ranges, (QList<QList<QVariant>>() << (QList<QVariant>() << 0 << range)));
        QVERIFY(run.progress.isEmpty());
        QCOMPARE(TileGrid::Read(run.result), TileGrid::Read(image));
    }

    // A cancel from another thread stops the run between two tiles.
    void cancelWhileRunning()
    {
        // 8 x 8 tiles, so the run is far from done when the third step sets the flag.
        const AdjustImage image = AdjustPatternImage(128 * 8, 128 * 8);
        KLAdjustmentProcessing::JobData data;
        data.source = image;
        QReadWriteLock guard;
        bool cancel = false;
        KLAdjustmentProcessingTemplate<AdjustInvert> processing(guard, cancel, AdjustInvert());
        // The direct connection runs the lambda in the emitting thread before the processing goes
        // on, so the flag is set before a fourth tile can start. A queued call would come too
        // late, as this thread is blocked in result().
        connect(&processing, &KLAdjustmentProcessing::ProgressChanged, &processing, [&guard, &cancel](int value) {
            if (value == 3)
            {
                // The lambda takes the write lock during the emission, so the processing must not
                // hold this lock while it emits, or the run would deadlock here.
                QWriteLocker locker(&guard);
                cancel = true;
            }
        }, Qt::DirectConnection);
        QSignalSpy progress(&processing, &KLAdjustmentProcessing::ProgressChanged);
        const AdjustImage result =
            QtConcurrent::run(&processing, &KLAdjustmentProcessingTemplate<AdjustInvert>::Process, data).result();
        QCOMPARE(progress.count(), 3);
        // Tiles are done one after the other along the top row: the third one (x 256 to 383) is
        // inverted and the fourth (from x 384) still has the source pixels.
        QCOMPARE(AdjustWord(result.GetColor(2 * 128 + 5, 0)), AdjustWord(image.GetColor(2 * 128 + 5, 0)) ^ 0x00FFFFFFu);
        QCOMPARE(AdjustWord(result.GetColor(3 * 128 + 5, 0)), AdjustWord(image.GetColor(3 * 128 + 5, 0)));
    }
};

VARNEX_TEST_MAIN(TestAdjustmentTiles)
#include "tst_adjustmenttiles.moc"
