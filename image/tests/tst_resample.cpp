/*
 * Checks the nearest, bilinear and bicubic image transforms against slow reference code working on
 * Raster, a plain row-major pixel array. ToImage and FromImage carry pixels between rasters and
 * tiled images. Expected samples a raster in double precision, with box filtering applied
 * beforehand by the test, and is compared within a tolerance. PerPixelResult chooses the filtering
 * itself and must match byte for byte. Destinations start with a known background, so pixels that
 * should stay untouched are compared as well. The tile manager has to exist before any image is
 * made, which init sees to for each test row.
 */
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLResample.h"
#include "KLTileManager.h"
#include "PixelLoopCopyRows.h"
#include "ResampleReference.h"
#include "TileGrid.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLineF>
#include <QtGui/QTransform>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
// All four channels hold 0x5A, so a pixel that was not written is recognised whatever channel is
// looked at.
constexpr quint32 kBackground = 0x5A5A5A5A;
// The spacing of doubles just above 1. It absorbs rounding for positions close to the source's
// left and top edges; from 4 upwards, adding it no longer changes a value.
constexpr double kEpsilon = 2.220446049250313e-16;

enum Quality
{
    // The values matter: they index the name and corner arrays below, enter the random seeds and
    // serve as tolerances for the rotated rows.
    Nearest,
    Bilinear,
    Bicubic
};

bool Resample(int quality, const RGBAImage& source, const QTransform& transform, RGBAImage& destination,
              const QRect& rect)
{
    // The return value is passed on unchanged: nothingWritten tells a transform that cannot be
    // inverted (false) from one that simply draws nothing (true).
    switch (quality)
    {
    case Nearest:
        return NearestNeighbourTransformImage(source, transform, destination, rect);
    case Bilinear:
        return BilinearTransformImage(source, transform, destination, rect);
    default:
        return BicubicTransformImage(source, transform, destination, rect);
    }
}

// Pixels of a plain raster, row-major.
struct Raster
{
    int width = 0;
    int height = 0;
    QVector<quint32> pixels;

    // At does no clamping of its own, so callers must stay within the raster. Clamped repeats the
    // border pixels outwards and needs at least one pixel.
    quint32 At(int x, int y) const { return pixels[y * width + x]; }
    quint32 Clamped(int x, int y) const
    {
        return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }
};

Raster RandomRaster(int width, int height, quint32 seed)
{
    // The standard fixes the sequence of mt19937, so a seed yields the same raster on each
    // platform.
    std::mt19937 random(seed);
    Raster raster{width, height, QVector<quint32>(width * height)};
    for (quint32& p : raster.pixels)
    {
        // The tests look at p before it is changed. Transparent pixels keep their random colour,
        // which shows whether colour is blended without regard to alpha.
        p = quint32(random());
        // Some fully transparent and some opaque pixels among the others.
        if (p % 5 == 0)
            p &= 0x00FFFFFFu;
        else if (p % 5 == 1)
            p |= 0xFF000000u;
    }
    return raster;
}

RGBAImage ToImage(const Raster& raster)
{
    RGBAImage image(unsigned(raster.width), unsigned(raster.height));
    // The grid has its own row length, TileGrid::Columns, which may differ from the raster's
    // width, so rows are copied one at a time. What the raster does not cover stays 0.
    QVector<quint32> grid(TileGrid::Columns(image) * TileGrid::Rows(image), 0);
    for (int y = 0; y < raster.height; ++y)
        std::copy_n(raster.pixels.constData() + y * raster.width, raster.width,
                    grid.data() + y * TileGrid::Columns(image));
    TileGrid::Write(image, grid);
    return image;
}

RGBAImage Background(int width, int height)
{
    RGBAImage image(static_cast<unsigned>(width), static_cast<unsigned>(height));
    image.Fill(KLRGBA32i(kBackground));
    return image;
}

Raster FromImage(const RGBAImage& image)
{
    const QVector<quint32> grid = TileGrid::Read(image);
    // Cuts the grid back to the image's real size, the reverse of ToImage.
    Raster raster{image.GetWidth(), image.GetHeight(), QVector<quint32>(image.GetWidth() * image.GetHeight())};
    for (int y = 0; y < raster.height; ++y)
        std::copy_n(grid.constData() + y * TileGrid::Columns(image), raster.width,
                    raster.pixels.data() + y * raster.width);
    return raster;
}

int Channel(quint32 pixel, int c)
{
    // Channel 0 is the low byte and channel 3 the alpha. For 0xFF6464C8, channel 0 is 200 and
    // channel 2 is 100.
    return int(pixel >> (8 * c) & 0xFF);
}

// Round half up, then clamp to a channel.
int ToChannel(double value)
{
    // 63.75 becomes 64, and 290.86 becomes 291 and then 255. The clamp also catches negative sums
    // from extrapolation and from the cubic's negative weights.
    return std::clamp(int(std::floor(value + 0.5)), 0, 255);
}

// ---- Reference samplers, in double precision -----------------------------

// The cell whose centre is at or left of the position; the first half pixel
// belongs to cell 0 and is extrapolated from it.
int Cell(double s)
{
    // Position 3.25 gives floor(2.75) = 2, leaving an offset of 0.75 from the centre of pixel 2.
    // Position 0.25 gives cell 0 and an offset of -0.25. The epsilon keeps a centre missed by a
    // rounding error from falling into the cell before.
    return s < 0.5 ? 0 : int(std::floor(s - 0.5 + kEpsilon));
}

// Weighted sum of a row of pixels, per channel.
quint32 Weighted(const quint32* pixels, const double* weights, int count)
{
    quint32 result = 0;
    for (int c = 0; c < 4; ++c)
    {
        // The sum is rounded to a byte here. The samplers call this for each row and again for the
        // column of results, so intermediate values are rounded and clamped as well.
        double sum = 0.0;
        for (int i = 0; i < count; ++i)
            sum += weights[i] * Channel(pixels[i], c);
        result |= quint32(ToChannel(sum)) << (8 * c);
    }
    return result;
}

quint32 ReferenceBilinear(const Raster& source, double sx, double sy)
{
    // With pixels 100 and 200, position 0.75 has t = 0.25 and gives 0.75 * 100 + 0.25 * 200 = 125.
    // Position 0.25 has t = -0.25 and gives 1.25 * 100 - 0.25 * 200 = 75, an extrapolation beyond
    // the first centre.
    const int ix = Cell(sx);
    const int iy = Cell(sy);
    const double tx = sx - ix - 0.5;
    const double ty = sy - iy - 0.5;
    const double wx[2] = {1.0 - tx, tx};
    const double wy[2] = {1.0 - ty, ty};
    quint32 rows[2];
    for (int j = 0; j < 2; ++j)
    {
        // Clamping matters at the right and bottom edges, where ix + 1 or iy + j leaves the source
        // and the last pixel is used twice.
        const quint32 line[2] = {source.Clamped(ix, iy + j), source.Clamped(ix + 1, iy + j)};
        rows[j] = Weighted(line, wx, 2);
    }
    return Weighted(rows, wy, 2);
}

// Keys' cubic convolution with a = -1, its weights as polynomials of the
// offset t from the cell's centre pixel (continued below t = 0 for the first
// half pixel).
void KeysWeights(double t, double* w)
{
    auto inner = [](double d) { return d * d * d - 2 * d * d + 1; };
    auto outer = [](double d) { return -d * d * d + 5 * d * d - 8 * d + 4; };
    // At t = 0 the weights are 0, 1, 0, 0, so a pixel centre returns its own pixel. At t = 0.75
    // they are -0.046875, 0.296875, 0.890625 and -0.140625, which sum to 1. The outer ones being
    // negative is what causes overshoot at steps.
    w[0] = outer(1 + t);
    w[1] = inner(t);
    w[2] = inner(1 - t);
    w[3] = outer(2 - t);
}

quint32 ReferenceBicubic(const Raster& source, double sx, double sy)
{
    const int ix = Cell(sx);
    const int iy = Cell(sy);
    double wx[4];
    double wy[4];
    KeysWeights(sx - ix - 0.5, wx);
    KeysWeights(sy - iy - 0.5, wy);
    quint32 rows[4];
    for (int j = 0; j < 4; ++j)
    {
        quint32 line[4];
        for (int i = 0; i < 4; ++i)
            line[i] = source.Clamped(ix - 1 + i, iy - 1 + j);
        // The four pixels run from one before the cell to two after it. Rows are weighted first
        // and their rounded results then down the column; the other order could round differently.
        rows[j] = Weighted(line, wx, 4);
    }
    return Weighted(rows, wy, 4);
}

// The truncated mean of the window x - r .. x + r, end pixels repeated,
// summed afresh for every pixel.
Raster ReferenceBox(const Raster& source, int radius, bool horizontal)
{
    // Reads come from source and writes go to result, so a pixel already averaged never enters a
    // later window.
    Raster result = source;
    for (int y = 0; y < source.height; ++y)
    {
        for (int x = 0; x < source.width; ++x)
        {
            quint32 value = 0;
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0;
                // Radius 2 averages 5 pixels and radius 0 returns the pixel itself. At the left
                // end with radius 2, pixel 0 is counted three times. The integer division drops
                // the fraction, so the order of several passes can affect the outcome.
                for (int k = -radius; k <= radius; ++k)
                    sum += Channel(horizontal ? source.Clamped(x + k, y) : source.Clamped(x, y + k), c);
                value |= quint32(sum / (2 * radius + 1)) << (8 * c);
            }
            result.pixels[y * source.width + x] = value;
        }
    }
    return result;
}

// What the destination should hold: the area that the rectangle maps to,
// each pixel sampled where its centre falls inside the source.
Raster Expected(const Raster& source, const QTransform& transform, const Raster& destination, const QRect& rect,
                int sampler)
{
    Raster result = destination;
    const QTransform inverse = transform.inverted();
    // An invalid rectangle stands for the whole source. The rectangle only limits which
    // destination pixels are visited: for a rotation the area is the bounding box of the mapped
    // rectangle, and the samplers may read source pixels outside it.
    const QRect area = transform.mapRect(rect.isValid() ? rect : QRect(0, 0, source.width, source.height))
                       & QRect(0, 0, destination.width, destination.height);
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        for (int x = area.left(); x <= area.right(); ++x)
        {
            double sx = 0.0;
            double sy = 0.0;
            inverse.map(x + 0.5, y + 0.5, &sx, &sy);
            // The comparison is made on doubles, before any conversion to int, because a position
            // may be too large for an int. Pixels skipped here keep the destination's earlier
            // value.
            if (sx < -kEpsilon || sy < -kEpsilon || std::trunc(sx + kEpsilon) >= source.width
                || std::trunc(sy + kEpsilon) >= source.height)
                continue;
            quint32& out = result.pixels[y * destination.width + x];
            if (sampler == Nearest)
                out = source.At(int(sx + kEpsilon), int(sy + kEpsilon));
            else if (sampler == Bilinear)
                out = ReferenceBilinear(source, sx, sy);
            else
                out = ReferenceBicubic(source, sx, sy);
        }
    }
    return result;
}

// The largest channel difference, with the first pixel where it occurs.
int LargestDifference(const Raster& actual, const Raster& expected, QString* where)
{
    // Both rasters must have the same size. The strict comparison below keeps the first pixel
    // among equals, and without any difference the text is left untouched.
    int largest = 0;
    for (int i = 0; i < expected.pixels.size(); ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            const int d = std::abs(Channel(actual.pixels[i], c) - Channel(expected.pixels[i], c));
            if (d > largest)
            {
                largest = d;
                *where = QStringLiteral("(%1, %2): %3, expected %4")
                             .arg(i % expected.width)
                             .arg(i / expected.width)
                             .arg(actual.pixels[i], 8, 16, QLatin1Char('0'))
                             .arg(expected.pixels[i], 8, 16, QLatin1Char('0'));
            }
        }
    }
    return largest;
}

// A raster as the reference path reads its source.
struct RasterSource
{
    // Held by reference: the raster has to outlive this object. Here it is built as a temporary
    // for a single Draw call.
    const Raster& raster;

    int Width() const { return raster.width; }
    int Height() const { return raster.height; }
    quint32 At(int x, int y) const { return raster.At(x, y); }
};

// What the resampling wrote before its row-wise, vectorised path: the same
// destination area and prefilter, then the per-pixel path of
// ResampleReference. For transforms that map the source within int range.
Raster PerPixelResult(int quality, const Raster& source, const QTransform& transform, const Raster& destination,
                      const QRect& rect)
{
    Raster result = destination;
    // The destination area is found as in Expected, so both references visit the same pixels.
    const QRect area = transform.mapRect(rect.isValid() ? rect : QRect(0, 0, source.width, source.height))
                       & QRect(0, 0, destination.width, destination.height);
    const auto write = [&](int x, int y, quint32 value) { result.pixels[y * result.width + x] = value; };
    const QTransform inverse = transform.inverted();
    const auto sampler = ResampleReference::Sampler(quality);
    // Nearest reads the source directly, however strong the reduction; the box filter below serves
    // the other two qualities.
    if (quality == Nearest)
    {
        ResampleReference::Draw(sampler, RasterSource{source}, inverse, area, write);
        return result;
    }
    // The stretch along each source axis: its two edges along the axis,
    // mapped, their mean length over the length before.
    const auto edges = [&transform](QPointF a, QPointF b, QPointF c, QPointF d, double length) {
        return (QLineF(transform.map(a), transform.map(b)).length() +
                QLineF(transform.map(c), transform.map(d)).length()) /
               2.0 / length;
    };
    const double w = source.width;
    const double h = source.height;
    // The first factor is the stretch along the source's width, the second along its height. They
    // are measured on mapped edges, so a rotation does not mix them: a quarter turn with scale
    // 0.25 still gives 0.25 for both.
    const double factors[2] = {edges({0, 0}, {w, 0}, {0, h}, {w, h}, w), edges({0, 0}, {0, h}, {w, 0}, {w, h}, h)};
    // One axis at 0.5 or below is enough to switch the filter on. From then on each axis below 1
    // is filtered, so factors of 0.4 and 0.8 filter both, while 0.8 and 0.8 filter neither.
    const bool prefiltered = !(factors[0] > 0.5 && factors[1] > 0.5);
    Raster filtered = source;
    for (int axis = 0; prefiltered && axis < 2; ++axis)
    {
        if (factors[axis] >= 1.0)
            continue;
        // Bilinear keeps its one window within the line.
        const int length = axis == 0 ? source.width : source.height;
        // Factor 0.25 gives 2.5 and so radius 2; 0.4 gives 1.75 and radius 1; 0.5 gives 1.5 and
        // radius 1. Below factor 1 the radius is at least 1.
        int radius = int(std::trunc(0.5 / factors[axis] + 0.5));
        if (quality == Bilinear)
            radius = std::min(radius, length);
        // Bicubic runs three passes for each axis, bilinear one. The horizontal axis is finished
        // before the vertical one starts, and each pass reads the previous result.
        for (int pass = 0; pass < (quality == Bicubic ? 3 : 1); ++pass)
            filtered = ReferenceBox(filtered, radius, axis == 0);
    }
    // Once both axes have been averaged, the filtered raster is sampled with nearest. If one axis
    // keeps its size or grows, the requested sampler is still needed for it.
    const bool bothReduced = prefiltered && factors[0] < 1.0 && factors[1] < 1.0;
    ResampleReference::Draw(bothReduced ? ResampleReference::Nearest : sampler, RasterSource{filtered}, inverse,
                            area, write);
    return result;
}

// The kinds of transform the comparison draws at random.
enum TransformKind
{
    // The order has to match the kinds array in matchesPerPixelPath_data, whose loop runs from
    // Rotated to Wide. The value also enters the random seed.
    Rotated,
    Scaled,
    Mirrored,
    Translated,
    NearlyAxisAligned,
    Reduced,
    Sheared,
    // Scaled, a few rows of images wider than the row-wise path's bands.
    Wide
};

QTransform RandomTransform(int kind, std::mt19937& random, const QSize& destination)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double low, double high) { return low + (high - low) * unit(random); };
    // The shift ranges from -0.3 to 0.7 of the destination's size, so results may be cut at an
    // edge or begin well inside.
    const double dx = between(-0.3, 0.7) * destination.width();
    const double dy = between(-0.3, 0.7) * destination.height();
    switch (kind)
    {
    case Rotated:
    {
        const double scale = between(0.6, 2.5);
        // Qt applies the last call first: points are scaled, then turned, then moved.
        return QTransform().translate(dx, dy).rotate(between(-180.0, 180.0)).scale(scale, scale);
    }
    case Scaled:
    case Wide:
        // Factors from 0.55 up stay above the 0.5 limit, so these kinds are sampled without the
        // box filter. Wide draws the same transforms as Scaled; its sizes are chosen in
        // matchesPerPixelPath.
        return QTransform(between(0.55, 3.0), 0, 0, between(0.55, 3.0), dx, dy);
    case Mirrored:
        // A negative factor makes the image run leftwards from its offset, so the destination's
        // width is added to bring it back into view.
        return QTransform(-between(0.55, 3.0), 0, 0, (random() % 2 ? -1 : 1) * between(0.55, 3.0),
                          destination.width() + dx, destination.height() + dy);
    case Translated:
        return QTransform::fromTranslate(dx, dy);
    case NearlyAxisAligned:
        // Qt counts elements this small as zero and maps through the scale alone.
        return QTransform(between(0.55, 3.0), 1e-13, -1e-13, between(0.55, 3.0), dx, dy);
    case Reduced:
    {
        // The value called down is at most 0.5, which guarantees that the box filter runs. The
        // other factor is either reduced too or goes up to 2, covering the nearest and the
        // original sampler afterwards; the last draw swaps the axes. Radii stay at 3 or less.
        const bool both = random() % 2;
        const double across = between(0.2, both ? 0.5 : 2.0);
        const double down = between(0.2, 0.5);
        return random() % 2 ? QTransform(across, 0, 0, down, dx, dy) : QTransform(down, 0, 0, across, dx, dy);
    }
    default:
        return QTransform(between(0.6, 2.0), between(-0.8, 0.8), between(-0.8, 0.8), between(0.6, 2.0), dx, dy);
    }
}
} // namespace

class TestResample : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void identityReproducesSource();
    void transformIntoItself();
    void matchesReference_data();
    void matchesReference();
    void workedValues();
    void nothingWritten_data();
    void nothingWritten();
    void extremeTransformsStayBounded();
    void matchesPerPixelPath_data();
    void matchesPerPixelPath();
    void turnsAndMirrorsKeepEveryPixel_data();
    void turnsAndMirrorsKeepEveryPixel();
};

void TestResample::init()
{
    // Called before each data row, and cleanup after it. The images are locals of the test
    // functions, so they are gone before the manager is released.
    KLTileManager::InitInstance(true);
}

void TestResample::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestResample::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestResample::identityReproducesSource()
{
    // With 128 x 128 tiles this source spans three columns and two rows of tiles. Under the
    // identity each centre samples with offset 0, so all three qualities must return exact copies.
    const Raster source = RandomRaster(300, 200, 7);
    const RGBAImage image = ToImage(source);
    for (int quality : {Nearest, Bilinear, Bicubic})
    {
        RGBAImage destination = Background(300, 200);
        QVERIFY(Resample(quality, image, QTransform(), destination, QRect()));
        QCOMPARE(FromImage(destination).pixels, source.pixels);
    }
}

void TestResample::transformIntoItself()
{
    const Raster source = RandomRaster(300, 200, 5);
    QTransform transform;
    // Turns and shrinks around the centre of the image. The factor of 0.4 on both axes also sends
    // bilinear and bicubic through the box filter.
    transform.translate(150, 100).rotate(30).scale(0.4, 0.4).translate(-150, -100);
    for (int quality : {Nearest, Bilinear, Bicubic})
    {
        // The expected destination starts with the source's pixels, as it does when the image is
        // its own destination, so the parts outside the mapped area agree as well.
        RGBAImage expected = ToImage(source);
        QVERIFY(Resample(quality, ToImage(source), transform, expected, QRect()));
        RGBAImage image = ToImage(source);
        // Source and destination are one object here. Pixels already written must not be read back
        // as source.
        QVERIFY(Resample(quality, image, transform, image, QRect()));
        QCOMPARE(FromImage(image).pixels, FromImage(expected).pixels);
    }
}

// Each row states what the resampling should do: the box passes over the
// source (count and radius along each axis) and the sampler of the result.
void TestResample::matchesReference_data()
{
    PixelLoopCopyRows::AddColumn();
    QTest::addColumn<int>("quality");
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QSize>("destinationSize");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("horizontalPasses");
    QTest::addColumn<int>("horizontalRadius");
    QTest::addColumn<int>("verticalPasses");
    QTest::addColumn<int>("verticalRadius");
    QTest::addColumn<int>("sampler");
    QTest::addColumn<int>("tolerance");

    const QSize small(9, 7);
    const QTransform x2 = QTransform::fromScale(2, 2);
    const QTransform rotated = QTransform().translate(60, -40).rotate(30).scale(1.3, 1.3);
    // The whole set of rows is repeated for each pixel loop copy, with the same expectations for
    // all of them.
    for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
    {
        for (int q : {Nearest, Bilinear, Bicubic})
        {
            const char* name = q == Nearest ? "nearest" : (q == Bilinear ? "bilinear" : "bicubic");
            // Rows made here expect no box pass and the requested sampler. Values are streamed in
            // the order in which the columns were added.
            auto row = [&](const char* what, QSize sourceSize, QTransform t, QSize destinationSize, QRect rect,
                           int tolerance) {
                PixelLoopCopyRows::NewRow(copy, QString::asprintf("%s %s", name, what))
                    << q << sourceSize << t << destinationSize << rect << 0 << 0 << 0 << 0 << q << tolerance;
            };
            row("x2, edges extrapolated", small, x2, QSize(20, 16), QRect(), 0);
            row("x2 into a smaller destination", small, x2, QSize(11, 9), QRect(), 0);
            row("quarter shift", small, QTransform::fromTranslate(0.25, -0.75), QSize(12, 10), QRect(), 0);
            row("x4 by x2, shifted", small, QTransform(4, 0, 0, 2, 3, 1), QSize(44, 18), QRect(), 0);
            row("mirrored", small, QTransform(-2, 0, 0, 2, 20, 0), QSize(22, 16), QRect(), 0);
            // The part (1, 1, 2, 2) maps to the destination area (2, 2, 4, 4). Neighbours outside
            // the part still come from the source, not from repeated border pixels of the part.
            row("x2 of a part, reads around it", small, x2, QSize(20, 16), QRect(1, 1, 2, 2), 0);
            // The quality's own value is the tolerance: 0 for nearest, 1 for bilinear, 2 for
            // bicubic.
            row("rotated over tiles", QSize(300, 200), rotated, QSize(400, 330), QRect(), q == Bicubic ? 2 : q);
        }
        // The four numbers after the sizes are the passes and radius along the width, then along
        // the height, followed by the sampler expected on the filtered source.
        auto reduced = [copy](const char* name, int q, QSize sourceSize, QTransform t, QSize destinationSize, int hp,
                              int hr, int vp, int vr, int sampler, int tolerance = 0) {
            PixelLoopCopyRows::NewRow(copy, QLatin1String(name))
                << q << sourceSize << t << destinationSize << QRect() << hp << hr << vp << vr << sampler << tolerance;
        };
        const QTransform quarter = QTransform::fromScale(0.25, 0.25);
        reduced("bicubic 0.25", Bicubic, QSize(64, 48), quarter, QSize(20, 16), 3, 2, 3, 2, Nearest);
        reduced("bilinear 0.25", Bilinear, QSize(64, 48), quarter, QSize(20, 16), 1, 2, 1, 2, Nearest);
        reduced("bicubic 0.3 over tiles", Bicubic, QSize(300, 200), QTransform::fromScale(0.3, 0.3), QSize(100, 70),
                3, 2, 3, 2, Nearest);
        // The height keeps factor 1 and gets no pass. As only one axis is reduced, bicubic stays
        // the sampler.
        reduced("bicubic 0.4 by 1", Bicubic, QSize(40, 12), QTransform::fromScale(0.4, 1), QSize(20, 14), 3, 1, 0, 0,
                Bicubic);
        reduced("bilinear 0.4 by 1", Bilinear, QSize(40, 12), QTransform::fromScale(0.4, 1), QSize(20, 14), 1, 1, 0,
                0, Bilinear);
        reduced("bicubic 2 by 0.25", Bicubic, QSize(10, 40), QTransform::fromScale(2, 0.25), QSize(22, 12), 0, 0, 3,
                2, Bicubic);
        // Turned, the axes' reductions stay their own: 0.25 along both.
        reduced("bicubic quarter turn of 0.25", Bicubic, QSize(64, 48),
                QTransform().translate(12, 0).rotate(90).scale(0.25, 0.25), QSize(14, 18), 3, 2, 3, 2, Nearest);
        // Exactly 0.5 still counts as a reduction: 0.5 / 0.5 + 0.5 = 1.5 gives radius 1.
        reduced("bicubic exactly 0.5", Bicubic, QSize(20, 16), QTransform::fromScale(0.5, 0.5), QSize(12, 10), 3, 1,
                3, 1, Nearest);
        reduced("bilinear exactly 0.5", Bilinear, QSize(20, 16), QTransform::fromScale(0.5, 0.5), QSize(12, 10), 1,
                1, 1, 1, Nearest);
        // Radius 500 is beyond the bicubic limit: no pass.
        reduced("bicubic 0.001", Bicubic, QSize(600, 6), QTransform(0.001, 1e-9, 0, 1, 0.2, 0), QSize(4, 8), 0, 0,
                0, 0, Bicubic, 2);
        // Radius 1000 along a line of 600: the window is kept to the line's length.
        reduced("bilinear 0.0005, radius kept to the width", Bilinear, QSize(600, 6),
                QTransform(0.0005, 1e-9, 0, 1, 0.35, 0), QSize(4, 8), 1, 600, 0, 0, Bilinear, 1);
    }
}

void TestResample::matchesReference()
{
    // Held until the test function returns, so it spans the call under test.
    const PixelLoopCopyRows::Running running;
    QFETCH(int, quality);
    QFETCH(QSize, sourceSize);
    QFETCH(QTransform, transform);
    QFETCH(QSize, destinationSize);
    QFETCH(QRect, rect);
    QFETCH(int, horizontalPasses);
    QFETCH(int, horizontalRadius);
    QFETCH(int, verticalPasses);
    QFETCH(int, verticalRadius);
    QFETCH(int, sampler);
    QFETCH(int, tolerance);

    const Raster source = RandomRaster(sourceSize.width(), sourceSize.height(), 11);
    RGBAImage destination = Background(destinationSize.width(), destinationSize.height());
    const Raster before = FromImage(destination);
    QVERIFY(Resample(quality, ToImage(source), transform, destination, rect));

    // The reference filters the width first and then the height. Each pass truncates, so this
    // order is part of the expected result.
    Raster filtered = source;
    for (int i = 0; i < horizontalPasses; ++i)
        filtered = ReferenceBox(filtered, horizontalRadius, true);
    for (int i = 0; i < verticalPasses; ++i)
        filtered = ReferenceBox(filtered, verticalRadius, false);
    const Raster expected = Expected(filtered, transform, before, rect, sampler);
    // Guards against a row that proves nothing: if no pixel were expected to change, a transform
    // that wrote nothing would pass.
    QVERIFY(expected.pixels != before.pixels);
    QString where;
    const int difference = LargestDifference(FromImage(destination), expected, &where);
    QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("%1 at %2").arg(difference).arg(where)));
}

void TestResample::workedValues()
{
    const QTransform x2 = QTransform::fromScale(2, 2);
    {
        // One row, channels 100 and 200: column 1 samples at 0.75 (t 0.25),
        // column 0 at 0.25 (t -0.25, extrapolated).
        RGBAImage destination = Background(4, 2);
        QVERIFY(BilinearTransformImage(ToImage(Raster{2, 1, {0xFF6464C8u, 0xFFC8C864u}}), x2, destination, QRect()));
        const Raster result = FromImage(destination);
        QCOMPARE(Channel(result.At(1, 0), 2), 125);
        QCOMPARE(Channel(result.At(0, 0), 2), 75);
        // The blue channel falls from 200 to 100, so 0.75 * 200 + 0.25 * 100 = 175. The source has
        // a single row, so destination row 1 reads that row twice and shows the same values.
        QCOMPARE(Channel(result.At(1, 1), 0), 175);
    }
    {
        // A step from 0 to 255: the cubic under- and overshoots are clamped.
        RGBAImage destination = Background(16, 2);
        const Raster step{8, 1, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                 0xFFFFFFFFu, 0xFFFFFFFFu}};
        QVERIFY(BicubicTransformImage(ToImage(step), x2, destination, QRect()));
        const Raster result = FromImage(destination);
        // Destination 6 samples at 3.25: cell 2, t = 0.75 over 0, 0, 0, 255,
        // raw -35.36; destination 10 at 5.25: cell 4, t = 0.25 over 0, 255,
        // 255, 255, raw 291.36.
        QCOMPARE(Channel(result.At(6, 0), 0), 0);
        // The raw values quoted above include the half added for rounding: -0.140625 * 255 + 0.5 =
        // -35.36 and 1.140625 * 255 + 0.5 = 291.36.
        QCOMPARE(Channel(result.At(10, 0), 0), 255);
        // Alpha is 255 in all source pixels and the weights sum to 1, so it comes through the step
        // unchanged.
        QCOMPARE(Channel(result.At(6, 0), 3), 255);
    }
    {
        // A transparent white pixel beside an opaque black one: its colour
        // takes part unweighted by its alpha.
        RGBAImage destination = Background(4, 2);
        QVERIFY(BilinearTransformImage(ToImage(Raster{2, 1, {0x00FFFFFFu, 0xFF000000u}}), x2, destination, QRect()));
        const Raster result = FromImage(destination);
        // Column 1 weighs the white pixel with 0.75 and the black one with 0.25. Alpha is 0.25 *
        // 255 = 63.75, rounded to 64 or 0x40; colour is 0.75 * 255 = 191.25, rounded to 191 or
        // 0xBF.
        QCOMPARE(result.At(1, 0), 0x40BFBFBFu);
    }
}

void TestResample::nothingWritten_data()
{
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("result");

    // Only transforms that cannot be inverted are expected to return false. The next row's
    // determinant is about 1e-320, which is not zero but small enough for Qt to treat it as such.
    QTest::newRow("determinant 0") << QSize(9, 7) << QTransform::fromScale(0, 2) << QRect() << false;
    QTest::newRow("determinant below Qt's fuzziness") << QSize(9, 7) << QTransform(1e-160, 1e-160, 1e-160, 2e-160, 0, 0)
                                                      << QRect() << false;
    // From here on the transforms are valid and the call succeeds although there is nothing to
    // draw.
    QTest::newRow("empty source") << QSize(0, 7) << QTransform() << QRect() << true;
    QTest::newRow("mapped beside the destination") << QSize(9, 7) << QTransform::fromTranslate(40, 0) << QRect()
                                                   << true;
    // The source is 7 rows high, so a shift of -7 puts its last row directly above destination row
    // 0.
    QTest::newRow("mapped above the destination") << QSize(9, 7) << QTransform::fromTranslate(0, -7) << QRect()
                                                   << true;
    QTest::newRow("far away") << QSize(9, 7) << QTransform::fromTranslate(1e300, 0) << QRect() << true;
    QTest::newRow("far away to the left") << QSize(9, 7) << QTransform::fromTranslate(-1e300, -1e300) << QRect()
                                          << true;
    // The mapped source is under a thousandth of a pixel wide and starts at (3, 3), so no
    // destination pixel centre lies inside it.
    QTest::newRow("shrunk to less than a pixel") << QSize(9, 7) << QTransform(1e-5, 0, 1e-7, 1e-5, 3, 3) << QRect()
                                                 << true;
}

// The destination keeps every pixel, with all three qualities.
void TestResample::nothingWritten()
{
    QFETCH(QSize, sourceSize);
    QFETCH(QTransform, transform);
    QFETCH(QRect, rect);
    QFETCH(bool, result);

    const RGBAImage source = ToImage(RandomRaster(sourceSize.width(), sourceSize.height(), 3));
    for (int quality : {Nearest, Bilinear, Bicubic})
    {
        // Compared in full with its state before the call, so a single stray pixel fails the test.
        RGBAImage destination = Background(30, 20);
        const Raster before = FromImage(destination);
        QCOMPARE(Resample(quality, source, transform, destination, rect), result);
        QCOMPARE(FromImage(destination).pixels, before.pixels);
    }
}

// Transforms whose mapped area or source positions lie far beyond any int:
// the area is cut to the destination and positions are tested before they
// become integers; an enormous magnification shows the corner pixel.
void TestResample::extremeTransformsStayBounded()
{
    const Raster source = RandomRaster(9, 7, 5);
    const RGBAImage image = ToImage(source);
    // Every destination pixel samples next to source position (0, 0).
    const quint32 corner[3] = {source.At(0, 0), ReferenceBilinear(source, 0, 0), ReferenceBicubic(source, 0, 0)};
    for (int quality : {Nearest, Bilinear, Bicubic})
    {
        RGBAImage destination = Background(30, 20);
        QVERIFY(Resample(quality, image, QTransform::fromScale(1e200, 1e200), destination, QRect()));
        const Raster result = FromImage(destination);
        QVERIFY(std::all_of(result.pixels.begin(), result.pixels.end(),
                            [&](quint32 p) { return p == corner[quality]; }));
    }
    // A radius of 2.5e11 along a line of 600: the box window is kept to the
    // line, so the pass ends promptly; the one visited column samples at 50.
    const Raster wideSource = RandomRaster(600, 2, 9);
    RGBAImage destination = Background(30, 20);
    const Raster before = FromImage(destination);
    // The time limit is generous: it is meant to catch work that grows with the radius, not to
    // measure speed.
    QElapsedTimer timer;
    timer.start();
    const QTransform squeezed(2e-12, 1e-9, 0, 1, 0.4999999999, 0);
    QVERIFY(BilinearTransformImage(ToImage(wideSource), squeezed, destination, QRect()));
    QVERIFY(timer.elapsed() < 5000);
    // The reference applies radius 600 directly, the length of the line, and expects bilinear
    // sampling because the height is not reduced.
    const Raster expected = Expected(ReferenceBox(wideSource, 600, true), squeezed, before, QRect(), Bilinear);
    QVERIFY(expected.pixels != before.pixels);
    QString where;
    QVERIFY2(LargestDifference(FromImage(destination), expected, &where) <= 1, qPrintable(where));
}

void TestResample::matchesPerPixelPath_data()
{
    PixelLoopCopyRows::AddColumn();
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("kind");
    // Indexed by the Quality and TransformKind values, so both arrays have to follow the order of
    // the enums.
    const char* qualities[] = {"nearest", "bilinear", "bicubic"};
    const char* kinds[] = {"rotated", "scaled",  "mirrored", "translated", "nearly axis-aligned",
                           "reduced", "sheared", "wide"};
    for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
        for (int q : {Nearest, Bilinear, Bicubic})
            for (int k = Rotated; k <= Wide; ++k)
                PixelLoopCopyRows::NewRow(copy, QString::asprintf("%s %s", qualities[q], kinds[k])) << q << k;
}

// Random transforms, sizes (from single pixels to several tiles, so that
// neighbourhoods cross tile borders and leave the source at every edge) and
// source rectangles: every byte equals the per-pixel path's.
void TestResample::matchesPerPixelPath()
{
    const PixelLoopCopyRows::Running running;
    QFETCH(int, quality);
    QFETCH(int, kind);
    // There are fewer than ten kinds, so each pair of quality and kind has its own seed. The pixel
    // loop copy is not part of it: all copies meet the same cases.
    std::mt19937 random(quint32(1000 + 10 * quality + kind));
    // About one size in four is between 1 and 5, where nearly all pixels lie at an edge; the
    // others go up to the given limit.
    const auto size = [&](int largest) { return random() % 4 == 0 ? 1 + int(random() % 5) : 1 + int(random() % largest); };
    for (int round = 0; round < 6; ++round)
    {
        const bool wide = kind == Wide;
        // Wide sources measure 3001 to 6000 pixels across and at most 6 down, with destinations
        // from 4101 pixels, which keeps the long rows affordable.
        const Raster source = RandomRaster(wide ? 3000 + size(3000) : size(300), wide ? size(6) : size(280), random());
        const QSize destinationSize(wide ? 4100 + size(5000) : size(300), wide ? size(6) : size(300));
        const QTransform transform = RandomTransform(kind, random, destinationSize);
        QRect rect;
        if (random() % 3 == 0)
        {
            // About one round in three uses a part of the source. Its size is drawn from what
            // remains right of and below its corner, so it is not empty and stays inside.
            const int left = int(random() % quint32(source.width));
            const int top = int(random() % quint32(source.height));
            rect = QRect(left, top, 1 + int(random() % quint32(source.width - left)),
                         1 + int(random() % quint32(source.height - top)));
        }
        RGBAImage destination = Background(destinationSize.width(), destinationSize.height());
        const Raster before = FromImage(destination);
        QVERIFY(Resample(quality, ToImage(source), transform, destination, rect));
        // Given the destination as it was before the call, so pixels outside the mapped area are
        // compared too.
        const Raster expected = PerPixelResult(quality, source, transform, before, rect);
        const Raster actual = FromImage(destination);
        const auto mismatch = std::mismatch(actual.pixels.begin(), actual.pixels.end(), expected.pixels.begin());
        if (mismatch.first != actual.pixels.end())
        {
            // The index in the row-major raster is turned back into a position: the remainder is x
            // and the quotient y.
            const int i = int(mismatch.first - actual.pixels.begin());
            QFAIL(qPrintable(QStringLiteral("round %1, source %2 x %3, transform (%4 %5 %6 %7 %8 %9): (%10, %11) "
                                            "is %12, expected %13")
                                 .arg(round)
                                 .arg(source.width)
                                 .arg(source.height)
                                 .arg(transform.m11())
                                 .arg(transform.m12())
                                 .arg(transform.m21())
                                 .arg(transform.m22())
                                 .arg(transform.dx())
                                 .arg(transform.dy())
                                 .arg(i % actual.width)
                                 .arg(i / actual.width)
                                 .arg(*mismatch.first, 8, 16, QLatin1Char('0'))
                                 .arg(*mismatch.second, 8, 16, QLatin1Char('0'))));
        }
    }
}

// Transforms that map pixel centres onto pixel centres, whatever the
// proportions of the source: every destination pixel is the source pixel
// that lands on it, with every quality.
void TestResample::turnsAndMirrorsKeepEveryPixel_data()
{
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<int>("turn");

    // turn: 90 clockwise, -90 counter-clockwise, 180, or 0 for a mirror
    // from left to right.
    QTest::newRow("40 x 10, 90") << QSize(40, 10) << 90;
    QTest::newRow("40 x 10, -90") << QSize(40, 10) << -90;
    QTest::newRow("10 x 40, 90") << QSize(10, 40) << 90;
    QTest::newRow("41 x 10, -90") << QSize(41, 10) << -90;
    QTest::newRow("300 x 100 over tiles, 90") << QSize(300, 100) << 90;
    QTest::newRow("40 x 10, 180") << QSize(40, 10) << 180;
    QTest::newRow("40 x 10, mirrored") << QSize(40, 10) << 0;
}

void TestResample::turnsAndMirrorsKeepEveryPixel()
{
    QFETCH(QSize, sourceSize);
    QFETCH(int, turn);
    const int w = sourceSize.width();
    const int h = sourceSize.height();
    const Raster source = RandomRaster(w, h, 17);
    QTransform transform;
    // A quarter turn swaps width and height; a half turn and the mirror keep them.
    QSize destinationSize = turn == 90 || turn == -90 ? sourceSize.transposed() : sourceSize;
    // Where the source pixel (x, y) lands.
    std::function<QPoint(int, int)> landing;
    switch (turn)
    {
    case 90:
        // A turn by 90 sends (x, y) to (-y, x), and the shift by h brings it back into view. In a
        // 40 x 10 source the centre (0.5, 0.5) lands on (9.5, 0.5), which is pixel (9, 0), as
        // landing(0, 0) says.
        transform.translate(h, 0).rotate(90);
        landing = [h](int x, int y) { return QPoint(h - 1 - y, x); };
        break;
    case -90:
        // Here (x, y) goes to (y, w - x). For 40 x 10 the first pixel lands on (0, 39).
        transform.translate(0, w).rotate(-90);
        landing = [w](int x, int y) { return QPoint(y, w - 1 - x); };
        break;
    case 180:
        transform.translate(w, h).rotate(180);
        landing = [w, h](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); };
        break;
    default:
        transform.translate(w, 0).scale(-1, 1);
        landing = [w](int x, int y) { return QPoint(w - 1 - x, y); };
    }
    Raster expected{destinationSize.width(), destinationSize.height(),
                    QVector<quint32>(destinationSize.width() * destinationSize.height())};
    // Landing maps the source one to one onto the destination, so each expected pixel is set once
    // and no background should remain.
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const QPoint at = landing(x, y);
            expected.pixels[at.y() * expected.width + at.x()] = source.At(x, y);
        }
    }
    for (int quality : {Nearest, Bilinear, Bicubic})
    {
        RGBAImage destination = Background(destinationSize.width(), destinationSize.height());
        QVERIFY(Resample(quality, ToImage(source), transform, destination, QRect()));
        QString where;
        // No tolerance is allowed: at offset 0 the bilinear and bicubic weights leave just the
        // pixel itself, and a factor of 1 calls for no box filter.
        QVERIFY2(LargestDifference(FromImage(destination), expected, &where) == 0,
                 qPrintable(QStringLiteral("quality %1 at %2").arg(quality).arg(where)));
    }
}

VARNEX_TEST_MAIN(TestResample)
#include "tst_resample.moc"
