// The fill can's jobs called directly on documents of known pixels: which
// pixels a fill reaches for each start point, tolerance, "Contiguous" and "Ignore
// transparency"; fills of a large layer against the rule worked out pixel
// by pixel; start points off the image and bad input giving the error code; and the
// selection read under its own lock, so that a writer of the selection holds
// the job back.
#include "DocumentFixture.h"
#include "FillCanTestSupport.h"
#include "KLBlendModes.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>

namespace FillCanJobTest
{
using FillCanTest::FromRows;
using FillCanTest::HeldLock;
using FillCanTest::Image;

constexpr quint32 R = 0xFFFF0000u; // red
constexpr quint32 G = 0xFF808080u; // grey column
constexpr quint32 N = 0xFFF00000u; // near red: 15 off in red
constexpr quint32 T = 0x00000000u; // transparent
constexpr quint32 H = 0x80FF0000u; // red at half alpha
constexpr quint32 kBlue = 0xFF0000FFu;

// Red blocks split by a grey column, with a near-red, a transparent and a
// half-alpha pixel in them.
Image RegionFixture()
{
    return FromRows({{R, R, G, R, R, R}, //
                     {R, N, G, R, T, R},
                     {R, R, G, R, H, R},
                     {R, R, G, R, R, R}});
}

// The filled pixels of a result as rows of '#' (blue) and '.'.
QString FilledGrid(const FillJobResult& result, const QSize& size)
{
    QStringList rows;
    for (int y = 0; y < size.height(); ++y)
    {
        QString row;
        for (int x = 0; x < size.width(); ++x)
        {
            const QPoint local = QPoint(x, y) - result.redoGeometry.topLeft();
            const bool filled = result.redoGeometry.contains(QPoint(x, y))
                                && result.redoImage.GetColor(local.x(), local.y()).argb == kBlue;
            row += filled ? QLatin1Char('#') : QLatin1Char('.');
        }
        rows << row;
    }
    return rows.join(QLatin1Char('/'));
}

FillJobData BlueFill(KLDocumentInterface* document, const QPoint& seed)
{
    FillJobData data;
    data.document = document;
    data.layerIndex = 1;
    data.seed = seed;
    data.brush = QBrush(QColor::fromRgba(kBlue));
    return data;
}

// A 300 x 260 layer over three tile columns and three tile rows: four colour
// areas with wavy borders and a little noise, a transparent disc and a band
// of half alpha.
inline Image LargeLayer()
{
    static const quint32 bases[4] = {0xFFC04020u, 0xFF30A050u, 0xFF2040D0u, 0xFFC0C0C0u};
    Image image(300u, 260u);
    for (int y = 0; y < 260; ++y)
    {
        for (int x = 0; x < 300; ++x)
        {
            const int area = ((x + (y * y) % 37) / 75 + (y + (x * 3) % 23) / 65) % 4;
            const quint32 hash = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
            const int noise = int((hash >> 8) % 13u) - 6;
            const quint32 base = bases[area];
            quint32 pixel = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                pixel |= quint32(qBound(0, int((base >> shift) & 0xFFu) + noise, 255)) << shift;
            if ((x - 200) * (x - 200) + (y - 60) * (y - 60) < 30 * 30)
                pixel = 0u;
            else if (y >= 200 && y < 210)
                pixel = (pixel & 0x00FFFFFFu) | 0x80000000u;
            image.SetColor(x, y, KLRGBA32i(pixel));
        }
    }
    return image;
}

// A selection of falling alpha over the middle of the layer.
inline Image LargeSelection()
{
    Image mask(180u, 150u);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 180; ++x)
            mask.SetColor(x, y, KLRGBA32i(quint32(255 - (x + y) * 255 / 330) << 24));
    return mask;
}

// The fill on a large layer pixel by pixel, written from the rule alone: the
// region found by a walk over the four neighbours (or every like pixel), the
// softening summed in single precision tap after tap, the selection's share
// truncated, the colour painted in at the region's alpha (premultiplied and
// divided back in integers), and the result composed "Normal" at the opacity
// onto the layer.
struct LargeCase
{
    const char* name;
    QPoint start;
    int tolerance;
    bool contiguous;
    bool antialiasing;
    // "photo", "transparent" (a fully transparent layer) or "selection".
    const char* layer;
};

const LargeCase kLargeCases[] = {
    {"contiguous, exact", {40, 40}, 0, true, false, "photo"},
    {"contiguous, tolerance 32", {40, 40}, 32, true, false, "photo"},
    {"contiguous, tolerance 32, antialiased", {40, 40}, 32, true, true, "photo"},
    {"contiguous, tolerance 12, antialiased", {150, 130}, 12, true, true, "photo"},
    {"contiguous, tolerance 255", {150, 130}, 255, true, true, "photo"},
    {"every like pixel, tolerance 32", {40, 40}, 32, false, false, "photo"},
    {"every like pixel, tolerance 32, antialiased", {40, 40}, 32, false, true, "photo"},
    {"every like pixel, exact, antialiased", {150, 130}, 0, false, true, "photo"},
    {"transparent disc, antialiased", {200, 60}, 20, true, true, "photo"},
    {"half alpha band, antialiased", {10, 205}, 20, true, true, "photo"},
    {"last corner, antialiased", {299, 259}, 32, true, true, "photo"},
    {"first corner, every like pixel, antialiased", {0, 0}, 16, false, true, "photo"},
    {"left edge on a tile border, antialiased", {0, 128}, 32, true, true, "photo"},
    {"transparent layer, contiguous, antialiased", {150, 130}, 32, true, true, "transparent"},
    {"transparent layer, every like pixel", {0, 259}, 0, false, false, "transparent"},
    {"inside a selection, contiguous, antialiased", {100, 100}, 32, true, true, "selection"},
    {"inside a selection, every like pixel", {100, 100}, 32, false, false, "selection"},
    {"outside a selection, antialiased", {5, 5}, 32, true, true, "selection"},
};

const QPoint kLargeSelectionAt(60, 50);
const QColor kLargeColour(20, 120, 220);
constexpr double kLargeOpacity = 0.75;

// Each channel, alpha too, within the tolerance of the start point's; a transparent
// start point takes every transparent pixel.
bool LargeLike(quint32 start, quint32 pixel, int tolerance)
{
    if (start >> 24 == 0)
        return pixel >> 24 == 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int s = int((start >> shift) & 0xFFu);
        const int c = int((pixel >> shift) & 0xFFu);
        if (c < s - tolerance || c > s + tolerance)
            return false;
    }
    return true;
}

// Which pixels of the layer the fill reaches, row after row.
QVector<bool> LargeRegion(const QVector<quint32>& layer, const QSize& size, const LargeCase& large)
{
    const int width = size.width();
    const quint32 start = layer.at(large.start.y() * width + large.start.x());
    QVector<bool> region(layer.size(), false);
    if (!large.contiguous)
    {
        for (int i = 0; i < layer.size(); ++i)
            region[i] = LargeLike(start, layer.at(i), large.tolerance);
        return region;
    }
    QVector<QPoint> queue{large.start};
    region[large.start.y() * width + large.start.x()] = true;
    for (int next = 0; next < queue.size(); ++next)
    {
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        {
            const QPoint at = queue.at(next) + step;
            const int i = at.y() * width + at.x();
            if (QRect(QPoint(0, 0), size).contains(at) && !region.at(i) && LargeLike(start, layer.at(i), large.tolerance))
            {
                region[i] = true;
                queue << at;
            }
        }
    }
    return region;
}

// The alpha of the softened region at a pixel: the 5 x 5 kernel of weights 1,
// 4 and 12 sixtieths, taps beyond the image adding nothing, the sum truncated.
int LargeSoftened(const QVector<bool>& region, const QSize& size, const QPoint& at)
{
    static const int weights[25] = {1, 1, 1,  1, 1, //
                                    1, 4, 4,  4, 1, //
                                    1, 4, 12, 4, 1, //
                                    1, 4, 4,  4, 1, //
                                    1, 1, 1,  1, 1};
    float sum = 0.0f;
    for (int ky = 0; ky < 5; ++ky)
    {
        for (int kx = 0; kx < 5; ++kx)
        {
            const QPoint tap = at + QPoint(2 - kx, 2 - ky);
            if (!QRect(QPoint(0, 0), size).contains(tap))
                continue;
            const double value = region.at(tap.y() * size.width() + tap.x()) ? 255.0 : 0.0;
            sum = float(double(sum) + value * (weights[ky * 5 + kx] / 60.0));
        }
    }
    if (!(sum > 0.0f))
        return 0;
    return sum >= 255.0f ? 255 : int(sum);
}

// The colour at alpha a: each channel c premultiplied as the painter's byte
// product of t = c a, (t + t / 256 + 128) / 256, and divided back by a to the
// nearest.
quint32 LargePainted(int a)
{
    if (a == 0)
        return 0u;
    quint32 pixel = quint32(a) << 24;
    const int channels[3] = {kLargeColour.blue(), kLargeColour.green(), kLargeColour.red()};
    for (int i = 0; i < 3; ++i)
    {
        const int t = channels[i] * a;
        const int premultiplied = (t + t / 256 + 128) / 256;
        pixel |= quint32((premultiplied * 255 + a / 2) / a) << (8 * i);
    }
    return pixel;
}

// "Normal": source s at alpha a = its alpha times the opacity in 256ths,
// over destination d, every division truncated.
quint32 LargeNormal(quint32 s, quint32 d, unsigned opacity)
{
    const int a = int(((s >> 24) * opacity) >> 8);
    const int dA = int(d >> 24);
    const qint64 w = qint64(255 - a) * dA;
    const qint64 r = std::min<qint64>(255, (w + 255 * a) / 255);
    if (r == 0)
        return 0u;
    quint32 pixel = quint32(r) << 24;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int sc = int((s >> shift) & 0xFFu);
        const int dc = int((d >> shift) & 0xFFu);
        const qint64 n = qint64(sc) * (255 - dA) * a + qint64(dc) * w + qint64(dA) * a * sc;
        pixel |= quint32(std::min<qint64>(255, n / (r * 255))) << shift;
    }
    return pixel;
}

struct LargeExpected
{
    QRect rect;
    QVector<quint32> undo;
    QVector<quint32> redo;
};

LargeExpected LargeFill(const Image& layer, const Image* selection, const LargeCase& large)
{
    const QSize size = layer.GetSize();
    const QVector<quint32> pixels = FillCanTest::PixelsOf(layer);
    const QVector<bool> region = LargeRegion(pixels, size, large);
    QRect bounds;
    for (int i = 0; i < region.size(); ++i)
        if (region.at(i))
            bounds |= QRect(i % size.width(), i / size.width(), 1, 1);
    if (selection)
        bounds &= QRect(kLargeSelectionAt, selection->GetSize());
    LargeExpected expected;
    if (bounds.isEmpty())
        return expected;
    expected.rect = bounds;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
    {
        for (int x = bounds.left(); x <= bounds.right(); ++x)
        {
            const QPoint at(x, y);
            int alpha = region.at(y * size.width() + x) ? 255 : 0;
            if (large.antialiasing)
                alpha = LargeSoftened(region, size, at);
            if (selection)
                alpha = alpha * int(selection->GetColor(at - kLargeSelectionAt).a) / 255;
            const quint32 under = pixels.at(y * size.width() + x);
            expected.undo << under;
            expected.redo << LargeNormal(LargePainted(alpha), under, KLBlendOpacity(kLargeOpacity));
        }
    }
    return expected;
}

// The first pixel where two rows of words over rect differ, or an empty string.
QString LargeFirstDifference(const QVector<quint32>& actual, const QVector<quint32>& expected, const QRect& rect)
{
    if (actual.size() != expected.size())
        return QStringLiteral("%1 pixels instead of %2").arg(actual.size()).arg(expected.size());
    for (int i = 0; i < actual.size(); ++i)
    {
        if (actual.at(i) != expected.at(i))
            return QStringLiteral("at (%1, %2): %3 instead of %4")
                .arg(rect.left() + i % rect.width())
                .arg(rect.top() + i / rect.width())
                .arg(actual.at(i), 8, 16, QLatin1Char('0'))
                .arg(expected.at(i), 8, 16, QLatin1Char('0'));
    }
    return QString();
}

struct SelectionWriteLocker : KLDocumentSelectionLockerForWrite
{
    explicit SelectionWriteLocker(KLDocumentInterface* document)
        : KLDocumentSelectionLockerForWrite(document)
    {
    }
};
} // namespace FillCanJobTest

using FillCanJobTest::RegionFixture;
using FillCanJobTest::FilledGrid;
using FillCanJobTest::BlueFill;
using FillCanJobTest::SelectionWriteLocker;

class tst_FillCanJob : public QObject
{
    Q_OBJECT
private slots:
    void regions_data()
    {
        QTest::addColumn<QPoint>("seed");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("contiguous");
        QTest::addColumn<bool>("ignoreTransparency");
        QTest::addColumn<QString>("grid");

        const QString leftExact = QStringLiteral("##..../#...../##..../##....");
        QTest::newRow("exact, contiguous") << QPoint(0, 0) << 0 << true << false << leftExact;
        QTest::newRow("exact, every like pixel")
            << QPoint(0, 0) << 0 << false << false << QStringLiteral("##.###/#..#.#/##.#.#/##.###");
        QTest::newRow("near red joins, contiguous")
            << QPoint(1, 0) << 32 << true << false << QStringLiteral("##..../##..../##..../##....");
        QTest::newRow("near red joins, every like pixel")
            << QPoint(0, 3) << 32 << false << false << QStringLiteral("##.###/##.#.#/##.#.#/##.###");
        QTest::newRow("half alpha joins when transparency is ignored")
            << QPoint(0, 0) << 32 << false << true << QStringLiteral("##.###/##.#.#/##.###/##.###");
        QTest::newRow("half alpha only by itself") << QPoint(4, 2) << 0 << false << false
                                                   << QStringLiteral("....../....../....#./......");
        QTest::newRow("transparent seed, tolerance 0")
            << QPoint(4, 1) << 0 << true << false << QStringLiteral("....../....#./....../......");
        QTest::newRow("transparent seed ignores tolerance and alpha")
            << QPoint(4, 1) << 255 << false << true << QStringLiteral("....../....#./....../......");
        QTest::newRow("grey column") << QPoint(2, 3) << 0 << true << false
                                     << QStringLiteral("..#.../..#.../..#.../..#...");
        QTest::newRow("tolerance 255 contiguous takes the whole image")
            << QPoint(3, 0) << 255 << true << false << QStringLiteral("######/######/######/######");
        QTest::newRow("tolerance 255 takes every pixel")
            << QPoint(5, 3) << 255 << false << false << QStringLiteral("######/######/######/######");
        QTest::newRow("right block alone, contiguous")
            << QPoint(5, 0) << 0 << true << false << QStringLiteral("...###/...#.#/...#.#/...###");
    }

    void regions()
    {
        QFETCH(QPoint, seed);
        QFETCH(int, tolerance);
        QFETCH(bool, contiguous);
        QFETCH(bool, ignoreTransparency);
        QFETCH(QString, grid);

        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, seed);
        data.tolerance = tolerance;
        data.contiguous = contiguous;
        data.ignoreTransparency = ignoreTransparency;
        const FillJobResult result = tool.FillLayerJob(data);
        QCOMPARE(result.error, 0);
        QCOMPARE(result.isMask, false);
        QCOMPARE(result.layerIndex, 1);
        QCOMPARE(FilledGrid(result, QSize(6, 4)), grid);
        QCOMPARE(result.undoGeometry, QRect(0, 0, 6, 4));
        // The fill rectangle is the region's bounding rectangle; what the
        // fill leaves alone there is the layer's own pixels.
        for (int y = 0; y < result.redoGeometry.height(); ++y)
        {
            for (int x = 0; x < result.redoGeometry.width(); ++x)
            {
                const QPoint at = result.redoGeometry.topLeft() + QPoint(x, y);
                const quint32 now = result.redoImage.GetColor(x, y).argb;
                if (now != FillCanJobTest::kBlue)
                    QCOMPARE(now, RegionFixture().GetColor(at).argb);
                QCOMPARE(result.undoImage.GetColor(x, y).argb, RegionFixture().GetColor(at).argb);
            }
        }
    }

    // The region's bounding rectangle bounds the fill; the mask job marks
    // its result and compares the mask value alone.
    void boundsAndMaskSampling()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, QPoint(2, 1));
        data.tolerance = 0;
        const FillJobResult column = tool.FillLayerJob(data);
        QCOMPARE(column.redoGeometry, QRect(2, 0, 1, 4));
        QCOMPARE(column.redoImage.GetSize(), QSize(1, 4));
        QCOMPARE(column.undoImage.GetSize(), QSize(1, 4));

        // A mask whose values differ in colour but not in alpha is one region.
        QVERIFY(document->CreateMask(1, FillCanTest::FromRows({{0x40FF0000u, 0x4000FF00u, 0x400000FFu, 0x80000000u, 0x80000000u,
                                                   0x80000000u},
                                                  {0x40000000u, 0x40000000u, 0x40000000u, 0x80000000u, 0x80000000u,
                                                   0x80000000u},
                                                  {0x40000000u, 0x40000000u, 0x40000000u, 0x80000000u, 0x80000000u,
                                                   0x80000000u},
                                                  {0x40000000u, 0x40000000u, 0x40000000u, 0x80000000u, 0x80000000u,
                                                   0x80000000u}}),
                                     false));
        data.seed = QPoint(0, 0);
        data.contiguous = true;
        data.brush = QBrush(Qt::white);
        const FillJobResult mask = tool.FillMaskJob(data);
        QCOMPARE(mask.error, 0);
        QCOMPARE(mask.isMask, true);
        QCOMPARE(mask.redoGeometry, QRect(0, 0, 3, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(int(mask.redoImage.GetColor(x, y).a), 255);
    }

    void blendOutsideTheList_data()
    {
        QTest::addColumn<int>("blendIndex");
        QTest::newRow("13") << 13;
        QTest::newRow("-1") << -1;
    }

    // An index past the blend list composes as "Normal".
    void blendOutsideTheList()
    {
        QFETCH(int, blendIndex);

        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, QPoint(0, 0));
        data.brush = QBrush(QColor::fromRgba(0x8030A0F0u));
        data.tolerance = 255;
        data.blendIndex = 0;
        const FillJobResult normal = tool.FillLayerJob(data);
        data.blendIndex = blendIndex;
        const FillJobResult outside = tool.FillLayerJob(data);
        QCOMPARE(outside.error, 0);
        QCOMPARE(outside.redoGeometry, normal.redoGeometry);
        QCOMPARE(FillCanTest::PixelsOf(outside.redoImage), FillCanTest::PixelsOf(normal.redoImage));
        QVERIFY(FillCanTest::PixelsOf(normal.redoImage) != FillCanTest::PixelsOf(RegionFixture()));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("maskJob");

        for (bool maskJob : {false, true})
        {
            const char* job = maskJob ? "mask job" : "layer job";
            QTest::addRow("seed on the right edge, %s", job) << QStringLiteral("right edge") << maskJob;
            QTest::addRow("seed on the bottom edge, %s", job) << QStringLiteral("bottom edge") << maskJob;
            QTest::addRow("no document, %s", job) << QStringLiteral("no document") << maskJob;
            QTest::addRow("no such layer, %s", job) << QStringLiteral("no layer") << maskJob;
        }
    }

    // Each failure is error 1 with the standard exception logged, and the
    // result carries nothing to apply.
    void failures()
    {
        QFETCH(QString, what);
        QFETCH(bool, maskJob);

        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        QVERIFY(document->CreateMask(1, FillCanTest::Plain(QSize(6, 4), 0xFF000000u), false));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, QPoint(0, 0));
        if (what == QLatin1String("right edge"))
            data.seed = QPoint(6, 1);
        else if (what == QLatin1String("bottom edge"))
            data.seed = QPoint(1, 4);
        else if (what == QLatin1String("no document"))
            data.document = nullptr;
        else
            data.layerIndex = 7;
        const FillJobResult result = maskJob ? tool.FillMaskJob(data) : tool.FillLayerJob(data);
        QCOMPARE(result.error, 1);
        QCOMPARE(result.isMask, maskJob);
        QVERIFY(result.redoImage.IsEmpty());
        QVERIFY(result.redoGeometry.isNull());
    }

    void largeLayerMatchesTheRule_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(FillCanJobTest::kLargeCases)); ++i)
            QTest::newRow(FillCanJobTest::kLargeCases[i].name) << i;
    }

    // Settings of tolerance, "Contiguous" and "Antialiasing", seeds on the
    // image's edges and corners and on tile borders, a fully transparent
    // layer and a selection of falling alpha, over three tile columns and
    // rows: the job's undo and redo pixels and rectangles are those of the
    // rule worked out pixel by pixel, bit for bit.
    void largeLayerMatchesTheRule()
    {
        QFETCH(int, row);
        const FillCanJobTest::LargeCase& large = FillCanJobTest::kLargeCases[row];
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(300, 260));
        const bool transparent = QByteArray(large.layer) == "transparent";
        const FillCanJobTest::Image layer =
            transparent ? FillCanJobTest::Image(300u, 260u) : FillCanJobTest::LargeLayer();
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), layer));
        const FillCanJobTest::Image selection = FillCanJobTest::LargeSelection();
        const bool selected = QByteArray(large.layer) == "selection";
        if (selected)
            FillCanTest::Select(document, selection, FillCanJobTest::kLargeSelectionAt);
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, large.start);
        data.brush = QBrush(FillCanJobTest::kLargeColour);
        data.opacity = FillCanJobTest::kLargeOpacity;
        data.tolerance = large.tolerance;
        data.contiguous = large.contiguous;
        data.antialiasing = large.antialiasing;
        const FillJobResult result = tool.FillLayerJob(data);
        QCOMPARE(result.error, 0);

        const FillCanJobTest::LargeExpected expected =
            FillCanJobTest::LargeFill(layer, selected ? &selection : nullptr, large);
        QCOMPARE(result.undoGeometry, QRect(0, 0, 300, 260));
        QCOMPARE(result.redoGeometry, expected.rect);
        const QString undo =
            FillCanJobTest::LargeFirstDifference(FillCanTest::PixelsOf(result.undoImage), expected.undo, expected.rect);
        QVERIFY2(undo.isEmpty(), qPrintable(QStringLiteral("undo ") + undo));
        const QString redo =
            FillCanJobTest::LargeFirstDifference(FillCanTest::PixelsOf(result.redoImage), expected.redo, expected.rect);
        QVERIFY2(redo.isEmpty(), qPrintable(QStringLiteral("redo ") + redo));
    }

    // The job copies the selection under the selection's read lock: a
    // writer holding it keeps the job from going on.
    void selectionWriterHoldsTheJob()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(6, 4));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), RegionFixture()));
        FillCanTest::Select(document, FillCanTest::Plain(QSize(2, 2), 0xFF000000u), QPoint(0, 0));
        FillCanPrivate tool(nullptr);
        FillJobData data = BlueFill(document, QPoint(0, 0));
        data.tolerance = 0;
        FillCanTest::HeldLock<SelectionWriteLocker> held(document);
        QFuture<FillJobResult> job = QtConcurrent::run(&tool, &FillCanPrivate::FillLayerJob, data);
        QTest::qWait(200);
        QVERIFY(!job.isFinished());
        held.Release();
        job.waitForFinished();
        const FillJobResult result = job.result();
        QCOMPARE(result.error, 0);
        QCOMPARE(result.redoGeometry, QRect(0, 0, 2, 2));
        QCOMPARE(FilledGrid(result, QSize(6, 4)), QStringLiteral("##..../#...../....../......"));
    }
};

VARNEX_TEST_MAIN(tst_FillCanJob)
#include "tst_fillcanjob.moc"
