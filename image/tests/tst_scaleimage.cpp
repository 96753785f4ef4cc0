/*
 * Checks the drawing of a zoomed region of a tiled image into a QImage, in a plain form and in one
 * that passes pixels through a colour transform. Each source pixel carries its own coordinates, so
 * a drawn pixel tells which source pixel it came from. The two forms round the origin differently,
 * so each has its own reference that computes the source index for each destination column and
 * row; the expected view is built from those two axes. Other tests use hand-worked sequences,
 * count transform calls, and cover input that must draw nothing.
 */
#include "KLColorTransformBase.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLScaleImage.h"
#include "KLTileManager.h"
#include "TileGrid.h"

#include <QtTest/QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
// The top bit is clear here and set in pattern words, and inverting flips only the low 24 bits, so
// neither a plain nor an inverted source pixel can be mistaken for background.
constexpr quint32 kBackground = 0x01020304;
constexpr int kLeft = -1; // a destination pixel left as it is

// Unique per pixel, never the background.
quint32 Pattern(int x, int y)
{
    // x takes bits 0 to 11 and y the bits from 12 up to 30, so x must stay below 4096. Pixel (11,
    // 11) becomes 0x8000B00B.
    return 0x80000000u | quint32(y) << 12 | quint32(x);
}

RGBAImage MakePattern(int width, int height)
{
    RGBAImage image(static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The grid spans whole tiles. Words beyond the image stay 0, which is neither background nor a
    // pattern word, so a read past the image's edge shows up as a difference.
    QVector<quint32> grid(TileGrid::Columns(image) * TileGrid::Rows(image), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grid[y * TileGrid::Columns(image) + x] = Pattern(x, y);
    TileGrid::Write(image, grid);
    return image;
}

QImage View(int width, int height, quint32 background = kBackground)
{
    QImage view(width, height, QImage::Format_ARGB32);
    view.fill(background);
    return view;
}

quint32 Pixel(const QImage& image, int x, int y)
{
    // Reads the stored word without conversion. The image must have 32-bit pixels and the caller
    // keeps x and y in range.
    return reinterpret_cast<const quint32*>(image.constScanLine(y))[x];
}

// Inverts the colour bytes and counts its single-pixel calls.
class CountingInvert : public KLColorTransformBase
{
public:
    // The run forms do nothing, so a scaler that used them would leave colours uninverted and fail
    // the comparisons.
    void operator()(void*, unsigned) const override {}
    void operator()(KLRGBA32i& pixel) const override
    {
        pixel = KLRGBA32i(pixel.argb ^ 0x00FFFFFFu);
        ++calls;
    }
    void Invert(void*, unsigned) const override {}

    // Mutable because the transform operators are const.
    mutable int calls = 0;
};

quint32 Inverted(quint32 value)
{
    return value ^ 0x00FFFFFFu;
}

qint64 FloorDivide(qint64 a, qint64 b)
{
    // Integer division in C++ truncates toward zero: -50 / 51 would give 0, where the axis needs
    // -1. The values used here are small enough for a double to hold exactly.
    return qint64(std::floor(double(a) / double(b)));
}

// The source index that each destination index shows along one axis in exact
// arithmetic: floor(origin + d / zoom), zoom = p / q.
QVector<qint64> PlainAxis(double origin, int p, int q, int count)
{
    QVector<qint64> axis;
    // Each index is computed from d directly, so rounding does not build up along the axis. With
    // origin 255.5 and zoom 3, d = 1 gives 255.83, thus 255, and d = 2 gives 256.17, thus 256.
    for (int d = 0; d < count; ++d)
        axis << qint64(std::floor(origin + double(d) * q / p));
    return axis;
}

// The transforming form: the origin put on the destination grid (with half a
// source step of rounding), then count destination pixels per `length` source
// pixels, in closed form. The error may start below 0 and then grows to 0
// before the first carry.
QVector<qint64> TransformingAxis(double origin, double zoom, int length, int count)
{
    const double half = 0.5 / zoom;
    // n is the number of destination pixels that the whole source length spans. For length 100 at
    // zoom 0.5, half is 1 and n is 51, not 50.
    const qint64 n = qint64(length * zoom + half);
    const double step = 1.0 / zoom;
    // Rounds a distance to a multiple of step, moving away from zero by step / 2 before
    // truncating. With step 2, -1 becomes -0.5 - 1 = -1.5, truncates to -1 and gives -2.
    auto snap = [&](double a) {
        return (a >= 0 ? std::trunc(a / step + step * 0.5) : std::trunc(a / step - step * 0.5)) * step;
    };
    // Negative origins begin one lower, and the error then brings them back. At zoom 1 and length
    // 40, -0.2 gives start -1 and a distance of 0.8 that snaps to 1, so the error is 40, equal to
    // n, and the next step carries start to 0.
    qint64 start = origin >= 0 ? qint64(origin + half) : qint64(origin - half) - 1;
    qint64 error = qint64(snap(origin - double(start)) * double(n) + half);
    if (error >= n)
    {
        error -= n;
        ++start;
    }
    // At most one n is added, so the error can still be negative. In the example with n = 51,
    // origin 0 gives start 1 and error -101, which becomes start 0 and error -50.
    if (error < 0)
    {
        error += n;
        --start;
    }
    QVector<qint64> axis;
    // Each destination pixel advances length / n whole source pixels and adds length % n to the
    // error, with one more source pixel per full n. The carry count is held at 0 while the error
    // is still negative; otherwise an error of -50 would move the first pixel to -1.
    for (int d = 0; d < count; ++d)
        axis << start + d * (length / n) + std::max<qint64>(0, FloorDivide(error + d * (length % n), n));
    return axis;
}

// The view of a pattern source when destination (dx, dy) shows source
// (columns[dx], rows[dy]); pixels outside the source stay background.
QImage Expected(int width, int height, const QVector<qint64>& columns, const QVector<qint64>& rows,
                const std::function<quint32(quint32)>& colour)
{
    // The axis lengths set the view size. Colour is applied only to source pixels, so background
    // stays untransformed.
    QImage view = View(columns.size(), rows.size());
    for (int dy = 0; dy < rows.size(); ++dy)
    {
        for (int dx = 0; dx < columns.size(); ++dx)
        {
            if (columns[dx] >= 0 && columns[dx] < width && rows[dy] >= 0 && rows[dy] < height)
                reinterpret_cast<quint32*>(view.scanLine(dy))[dx] = colour(Pattern(int(columns[dx]), int(rows[dy])));
        }
    }
    return view;
}

QString FirstDifference(const QImage& actual, const QImage& expected)
{
    // Scans row by row and returns an empty string when all pixels match. The actual image must be
    // at least as large as the expected one.
    for (int y = 0; y < expected.height(); ++y)
    {
        for (int x = 0; x < expected.width(); ++x)
        {
            if (Pixel(actual, x, y) != Pixel(expected, x, y))
                return QStringLiteral("(%1, %2): %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(Pixel(actual, x, y), 8, 16, QLatin1Char('0'))
                    .arg(Pixel(expected, x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

// The source columns (or rows) shown along the first `count` destination
// pixels of a line; kLeft where the pixel is background.
QVector<qint64> ShownColumns(const QImage& view, int y, int count)
{
    // Works on uninverted pixels only, because the column is read straight from the low 12 bits.
    QVector<qint64> shown;
    for (int x = 0; x < count; ++x)
        shown << (Pixel(view, x, y) == kBackground ? kLeft : qint64(Pixel(view, x, y) & 0xFFF));
    return shown;
}

QVector<qint64> ShownRows(const QImage& view, int x, int count)
{
    // The row sits above the column bits; the 19-bit mask drops the marker in the top bit.
    QVector<qint64> shown;
    for (int y = 0; y < count; ++y)
        shown << (Pixel(view, x, y) == kBackground ? kLeft : qint64((Pixel(view, x, y) >> 12) & 0x7FFFF));
    return shown;
}
} // namespace

class TestScaleImage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void viewMatchesReference_data();
    void viewMatchesReference();
    void workedSequences();
    void repeatedRowsAreCopies();
    void transformRunsOncePerSourcePixel();
    void nothingToDraw_data();
    void nothingToDraw();
    void extremeZooms();
};

void TestScaleImage::init()
{
    KLTileManager::InitInstance(true);
}

void TestScaleImage::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestScaleImage::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestScaleImage::viewMatchesReference_data()
{
    QTest::addColumn<bool>("transforming");
    QTest::addColumn<int>("p"); // zoom p / q
    QTest::addColumn<int>("q");
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<QSize>("view");

    // Each case is run for both forms under its own name, so a failure shows which form broke.
    for (bool transforming : {false, true})
    {
        const char* form = transforming ? "transforming" : "plain";
        auto row = [&](const char* name, int p, int q, QPointF origin, QSize view) {
            QTest::addRow("%s %s", form, name) << transforming << p << q << origin << view;
        };
        row("1:1 whole", 1, 1, QPointF(0, 0), QSize(700, 500));
        row("1:1 inner region", 1, 1, QPointF(100, 120), QSize(300, 200));
        row("1:1 left of and above", 1, 1, QPointF(-10, -10), QSize(200, 150));
        // At zoom 0.25 the 700 by 500 source covers about 175 by 125 pixels of this view, so the
        // right and bottom parts must stay background.
        row("0.25 whole and beyond", 1, 4, QPointF(0, 0), QSize(200, 150));
        row("0.25 region", 1, 4, QPointF(130.5, 77.25), QSize(120, 90));
        row("0.5 region", 1, 2, QPointF(64.5, 33), QSize(250, 200));
        row("1/3 region", 1, 3, QPointF(10, 20), QSize(200, 160));
        // Only 49.5 source columns and 19.5 rows remain from this origin, which is 99 by 39 view
        // pixels out of 130 by 60.
        row("2 near the corner", 2, 1, QPointF(650.5, 480.5), QSize(130, 60));
        row("3 across tiles", 3, 1, QPointF(255.5, 127), QSize(200, 130));
        row("4 across tiles", 4, 1, QPointF(123.25, 250.5), QSize(300, 200));
        row("5 above and left", 5, 1, QPointF(-3.5, -2.25), QSize(90, 70));
        row("7 inner", 7, 1, QPointF(383.75, 255.5), QSize(150, 150));
    }
}

void TestScaleImage::viewMatchesReference()
{
    QFETCH(bool, transforming);
    QFETCH(int, p);
    QFETCH(int, q);
    QFETCH(QPointF, origin);
    QFETCH(QSize, view);

    const int width = 700;
    const int height = 500;
    const RGBAImage source = MakePattern(width, height);
    // The scaler gets the rounded quotient, while the plain reference keeps p and q apart, which
    // matters for 1/3.
    const double zoom = double(p) / q;
    QImage actual = View(view.width(), view.height());
    QImage expected;
    if (transforming)
    {
        CountingInvert invert;
        QVERIFY(ScaleImage(source, origin, zoom, actual, invert));
        expected = Expected(width, height, TransformingAxis(origin.x(), zoom, width, view.width()),
                            TransformingAxis(origin.y(), zoom, height, view.height()), Inverted);
    }
    else
    {
        QVERIFY(ScaleImage(source, origin, zoom, actual));
        expected = Expected(width, height, PlainAxis(origin.x(), p, q, view.width()),
                            PlainAxis(origin.y(), p, q, view.height()), [](quint32 v) { return v; });
    }
    // The view has one background colour throughout, so rows copied from the row above cannot
    // disturb this comparison; repeatedRowsAreCopies looks at them separately.
    const QString difference = FirstDifference(actual, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestScaleImage::workedSequences()
{
    CountingInvert invert;
    {
        // Zoom 2 from (0.5, 0.5), plain: rows and columns 0, 1, 1, 2, 2, ...
        const RGBAImage source = MakePattern(10, 10);
        QImage view = View(7, 7);
        QVERIFY(ScaleImage(source, QPointF(0.5, 0.5), 2.0, view));
        const QVector<qint64> sequence{0, 1, 1, 2, 2, 3, 3};
        QCOMPARE(ShownColumns(view, 0, 7), sequence);
        QCOMPARE(ShownRows(view, 0, 7), sequence);
    }
    {
        // Zoom 1: the transforming form snaps 0.2 and -0.2 to 0 and 10.7 to 11;
        // the plain form starts at floor(10.7) = 10.
        const RGBAImage source = MakePattern(40, 40);
        for (double o : {0.2, -0.2})
        {
            QImage view = View(4, 4);
            QVERIFY(ScaleImage(source, QPointF(o, o), 1.0, view, invert));
            QCOMPARE(Pixel(view, 0, 0), Inverted(Pattern(0, 0)));
        }
        QImage transformed = View(4, 4);
        // In the transforming form 10.7 + 0.5 truncates to 11, and the remaining -0.3 snaps to 0,
        // so the view starts at pixel 11.
        QVERIFY(ScaleImage(source, QPointF(10.7, 10.7), 1.0, transformed, invert));
        QCOMPARE(Pixel(transformed, 0, 0), Inverted(Pattern(11, 11)));
        QImage plain = View(4, 4);
        QVERIFY(ScaleImage(source, QPointF(10.7, 10.7), 1.0, plain));
        QCOMPARE(Pixel(plain, 0, 0), Pattern(10, 10));
    }
    {
        // Zoom 0.5 over a source 100 high, transforming: N = 51, the start is
        // row 1 with error -101, brought to row 0 with error -50.
        const RGBAImage source = MakePattern(4, 100);
        QImage view = View(1, 60);
        QVERIFY(ScaleImage(source, QPointF(0, 0), 0.5, view, invert));
        // Each step moves 100 / 51 = 1 row and adds 49 to the error. From -50 it goes to -1 and
        // 48, then 97 carries, so row 4 follows row 2. After that the error drops by 2 a step
        // until it is 0 at row 50; there 49 does not carry, and row 51 comes next.
        QVector<qint64> rows{0, 1, 2};
        for (int r = 4; r <= 50; r += 2)
            rows << r;
        for (int r = 51; r <= 99; r += 2)
            rows << r;
        QCOMPARE(rows.size(), 52);
        // The 52 rows above end at source row 99, so the remaining 8 of the 60 view rows are
        // background.
        rows << QVector<qint64>(8, kLeft);
        // ShownRows cannot be used on transformed pixels: the inversion has to be undone before
        // the row bits are read, and background, which was never inverted, is tested first.
        QVector<qint64> shown;
        for (int y = 0; y < 60; ++y)
            shown << (Pixel(view, 0, y) == kBackground ? kLeft : qint64((Inverted(Pixel(view, 0, y)) >> 12) & 0x7FFFF));
        QCOMPARE(shown, rows);
    }
    {
        // Origin (-10, -10) at zoom 1: source (0, 0) lands at (10, 10); a view
        // wider and taller than the source keeps its right and bottom parts.
        const RGBAImage source = MakePattern(20, 15);
        QImage view = View(40, 40);
        QVERIFY(ScaleImage(source, QPointF(-10, -10), 1.0, view));
        QCOMPARE(Pixel(view, 10, 10), Pattern(0, 0));
        QCOMPARE(Pixel(view, 9, 10), kBackground);
        QCOMPARE(Pixel(view, 10, 9), kBackground);
        // The last source pixel (19, 14) lands at (10 + 19, 10 + 14); one step further right or
        // down is background again.
        QCOMPARE(Pixel(view, 29, 24), Pattern(19, 14));
        QCOMPARE(Pixel(view, 30, 24), kBackground);
        QCOMPARE(Pixel(view, 29, 25), kBackground);
    }
}

// A destination row that shows the same source row as the row above is a
// copy of that whole row, its untouched pixels included.
void TestScaleImage::repeatedRowsAreCopies()
{
    const RGBAImage source = MakePattern(5, 5);
    CountingInvert invert;
    for (bool transforming : {false, true})
    {
        QImage view(16, 4, QImage::Format_ARGB32);
        // Each row gets its own background value, so a pixel outside the image tells which row it
        // was copied from.
        for (int y = 0; y < 4; ++y)
            std::fill_n(reinterpret_cast<quint32*>(view.scanLine(y)), 16, kBackground + quint32(y));
        const bool done = transforming ? ScaleImage(source, QPointF(0, 0), 2.0, view, invert)
                                       : ScaleImage(source, QPointF(0, 0), 2.0, view);
        QVERIFY(done);
        const quint32 shown = transforming ? Inverted(Pattern(0, 0)) : Pattern(0, 0);
        for (int y = 0; y < 2; ++y)
        {
            QCOMPARE(Pixel(view, 0, y), shown);
            QCOMPARE(Pixel(view, 1, y), shown);
            // Right of the image: row 1 carries row 0's background.
            QCOMPARE(Pixel(view, 12, y), kBackground);
        }
        // Row 2 shows source row 1, a new row, so it is drawn in place and keeps its own
        // background. The 5 source columns at zoom 2 fill columns 0 to 9, which leaves column 12
        // outside the image.
        QCOMPARE(Pixel(view, 12, 2), kBackground + 2);
    }
}

void TestScaleImage::transformRunsOncePerSourcePixel()
{
    const RGBAImage source = MakePattern(300, 200);
    CountingInvert invert;
    QImage view = View(100, 80);
    // Zoom 4 from (130, 60): 25 source columns and 20 source rows are shown;
    // each distinct pixel of a fetched row is transformed once and the three
    // repeated rows below it are copies.
    QVERIFY(ScaleImage(source, QPointF(130, 60), 4.0, view, invert));
    // 100 / 4 columns by 80 / 4 rows gives 500 calls for 8000 view pixels.
    QCOMPARE(invert.calls, 25 * 20);
    // The last view pixel shows column 130 + 99 / 4 = 154 and row 60 + 79 / 4 = 79 in whole
    // numbers.
    QCOMPARE(Pixel(view, 99, 79), Inverted(Pattern(154, 79)));
}

void TestScaleImage::nothingToDraw_data()
{
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<int>("format");

    // Ordered comparisons with NaN are false, so a test such as zoom <= 0 does not catch it; NaN
    // therefore has its own rows for origin and zoom.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int argb = QImage::Format_ARGB32;
    QTest::newRow("source 0 wide") << QSize(0, 50) << QPointF(0, 0) << 1.0 << QSize(20, 20) << argb;
    QTest::newRow("view 0 high") << QSize(50, 50) << QPointF(0, 0) << 1.0 << QSize(20, 0) << argb;
    // 1e300 is finite but far outside a 64-bit integer, and converting such a double to one is
    // undefined in C++, so the range has to be settled in floating point.
    QTest::newRow("far right") << QSize(300, 200) << QPointF(1e300, 0) << 1.0 << QSize(20, 20) << argb;
    QTest::newRow("far left and above") << QSize(300, 200) << QPointF(-1e300, -1e300) << 1.0 << QSize(20, 20) << argb;
    QTest::newRow("far below") << QSize(300, 200) << QPointF(0, 1e300) << 4.0 << QSize(20, 20) << argb;
    // These fit in 64 bits, but doubles near 1e17 are 16 apart, so adding a single pixel would not
    // change the origin.
    QTest::newRow("beyond 2^53") << QSize(300, 200) << QPointF(-1e17, 3e17) << 1.0 << QSize(20, 20) << argb;
    QTest::newRow("infinite origin") << QSize(300, 200) << QPointF(inf, 0) << 1.0 << QSize(20, 20) << argb;
    QTest::newRow("NaN origin") << QSize(300, 200) << QPointF(nan, 0) << 1.0 << QSize(20, 20) << argb;
    QTest::newRow("zoom 0") << QSize(300, 200) << QPointF(0, 0) << 0.0 << QSize(20, 20) << argb;
    QTest::newRow("negative zoom") << QSize(300, 200) << QPointF(0, 0) << -2.0 << QSize(20, 20) << argb;
    QTest::newRow("NaN zoom") << QSize(300, 200) << QPointF(0, 0) << nan << QSize(20, 20) << argb;
    QTest::newRow("8-bit view") << QSize(300, 200) << QPointF(0, 0) << 1.0 << QSize(20, 20)
                                << int(QImage::Format_Grayscale8);
}

// Nothing is written and both forms return true.
void TestScaleImage::nothingToDraw()
{
    QFETCH(QSize, sourceSize);
    QFETCH(QPointF, origin);
    QFETCH(double, zoom);
    QFETCH(QSize, viewSize);
    QFETCH(int, format);

    const RGBAImage source = MakePattern(sourceSize.width(), sourceSize.height());
    CountingInvert invert;
    for (bool transforming : {false, true})
    {
        QImage view(viewSize, QImage::Format(format));
        // Fills with the raw value 0x5A, as a word in the 32-bit format and as a byte in the 8-bit
        // one. A view 0 high is a null image, which the fill leaves null and which equals its
        // copy.
        view.fill(0x5A);
        const QImage before = view.copy();
        const bool done = transforming ? ScaleImage(source, origin, zoom, view, invert)
                                       : ScaleImage(source, origin, zoom, view);
        // True here means that the call did not fail, not that something was drawn.
        QVERIFY(done);
        QCOMPARE(view, before);
    }
    // Nor may source pixels be transformed and then thrown away.
    QCOMPARE(invert.calls, 0);
}

// Zooms far beyond any view: whatever is written is the source pixel at the
// origin, and nothing reads or writes out of bounds.
void TestScaleImage::extremeZooms()
{
    const RGBAImage source = MakePattern(300, 200);
    CountingInvert invert;
    // At the tiny zooms one view pixel steps over the entire source; at the huge ones the whole
    // view lies inside source pixel (0, 0).
    for (double zoom : {1e-300, 1e-12, 1e12, 1e300})
    {
        for (bool transforming : {false, true})
        {
            QImage view = View(30, 20);
            const bool done = transforming ? ScaleImage(source, QPointF(0, 0), zoom, view, invert)
                                           : ScaleImage(source, QPointF(0, 0), zoom, view);
            QVERIFY(done);
            // Background is accepted at each position because a tiny zoom leaves little or nothing
            // of the source in the view. What this rules out is a pixel from elsewhere in the
            // source or from tile padding.
            const quint32 origin = transforming ? Inverted(Pattern(0, 0)) : Pattern(0, 0);
            for (int y = 0; y < view.height(); ++y)
                for (int x = 0; x < view.width(); ++x)
                    QVERIFY(Pixel(view, x, y) == kBackground || Pixel(view, x, y) == origin);
        }
    }
}

VARNEX_TEST_MAIN(TestScaleImage)
#include "tst_scaleimage.moc"
