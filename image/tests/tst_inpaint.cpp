// Inpainting against a plain model of the fill rule: sweep after sweep, every
// unknown pixel with a block of eight known pixels takes their mean, judged
// against the pixels known when the sweep began.

#include "KLFileIOManager.h"
#include "KLImage"
#include "KLInpaint.h"
#include "KLInpaintIterative.h"
#include "KLTileManager.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <vector>

namespace
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// An opaque picture that changes from pixel to pixel, so that means round.
quint32 Background(int x, int y)
{
    return 0xFF000000u | quint32((x * 37 + y * 11) & 0xFF) << 16 | quint32((x * 5 + y * 29) & 0xFF) << 8
           | quint32((x * y * 3) & 0xFF);
}

// What the hole holds before it is filled; no mean of opaque pixels gives it.
const quint32 kHoleColor = 0x12345678;

struct Fill
{
    int x;
    int y;
    quint32 value;

    bool operator==(const Fill& other) const { return x == other.x && y == other.y && value == other.value; }
};

char* toString(const std::vector<Fill>& fills)
{
    QString text;
    for (const Fill& f : fills)
        text += QStringLiteral("(%1,%2)=%3 ").arg(f.x).arg(f.y).arg(f.value, 8, 16, QChar('0'));
    return qstrdup(qPrintable(text));
}

// The mean of eight pixels, channel by channel.
quint32 Mean(const std::vector<quint32>& block, bool roundHalfUp)
{
    quint32 value = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        int sum = 0;
        for (quint32 p : block)
            sum += int((p >> shift) & 0xFF);
        value |= quint32(roundHalfUp ? (sum + 4) / 8 : sum / 8) << shift;
    }
    return value;
}

// The model: positions outside area are unknown; colours are indexed like
// known, row by row over width.
struct Model
{
    int width = 0;
    QRect area;
    std::vector<bool> known;
    std::vector<quint32> colors;

    size_t Index(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
    bool IsKnown(int x, int y) const { return area.contains(x, y) && known[Index(x, y)]; }

    // One sweep; the fills in the order of the rows.
    std::vector<Fill> Sweep(bool roundHalfUp)
    {
        static const QPoint kCentres[9] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        std::vector<Fill> fills;
        for (int y = area.top(); y <= area.bottom(); ++y)
        {
            for (int x = area.left(); x <= area.right(); ++x)
            {
                if (IsKnown(x, y))
                    continue;
                for (const QPoint& c : kCentres)
                {
                    std::vector<quint32> block;
                    for (int v = y + c.y() - 1; v <= y + c.y() + 1; ++v)
                        for (int u = x + c.x() - 1; u <= x + c.x() + 1; ++u)
                            if ((u != x || v != y) && IsKnown(u, v))
                                block.push_back(colors[Index(u, v)]);
                    if (block.size() != 8)
                        continue;
                    fills.push_back({x, y, Mean(block, roundHalfUp)});
                    break;
                }
            }
        }
        for (const Fill& f : fills)
        {
            known[Index(f.x, f.y)] = true;
            colors[Index(f.x, f.y)] = f.value;
        }
        return fills;
    }

    // The fills of every sweep that fills something.
    std::vector<std::vector<Fill>> Run(bool roundHalfUp)
    {
        std::vector<std::vector<Fill>> sweeps;
        for (std::vector<Fill> fills = Sweep(roundHalfUp); !fills.empty(); fills = Sweep(roundHalfUp))
            sweeps.push_back(fills);
        return sweeps;
    }
};

// A hole in a picture of the given size; the iterative form fills it within
// the mask rectangle r2.
struct Case
{
    QSize size;
    QRect r2;
    std::vector<QPoint> hole;
};

Case MakeCase(const QString& name)
{
    Case c;
    const auto rect = [&c](int left, int top, int width, int height) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                c.hole.push_back(QPoint(x, y));
    };
    const auto disc = [&c](int cx, int cy, int radius) {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    c.hole.push_back(QPoint(x, y));
    };
    if (name == "2 by 2")
    {
        c = {QSize(20, 16), QRect(2, 2, 16, 12), {}};
        rect(8, 6, 2, 2);
    }
    else if (name == "rectangle")
    {
        c = {QSize(30, 24), QRect(3, 2, 24, 20), {}};
        rect(10, 8, 7, 5);
    }
    else if (name == "disc")
    {
        c = {QSize(30, 30), QRect(2, 2, 26, 26), {}};
        disc(15, 14, 5);
    }
    else if (name == "line")
    {
        c = {QSize(24, 12), QRect(1, 1, 22, 10), {}};
        rect(6, 5, 6, 1);
    }
    else if (name == "right column of the mask rectangle")
    {
        c = {QSize(20, 16), QRect(2, 2, 14, 12), {}};
        rect(15, 5, 1, 4);
        rect(14, 7, 1, 2);
    }
    else if (name == "two holes across tiles")
    {
        c = {QSize(300, 200), QRect(90, 90, 80, 70), {}};
        disc(128, 128, 7);
        rect(150, 100, 3, 9);
    }
    else if (name == "no unknown pixel")
    {
        c = {QSize(12, 10), QRect(0, 0, 12, 10), {}};
    }
    else if (name == "no known pixel")
    {
        c = {QSize(12, 10), QRect(0, 0, 12, 10), {}};
        rect(0, 0, 12, 10);
    }
    return c;
}

void AddCaseRows()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"2 by 2", "rectangle", "disc", "line", "right column of the mask rectangle",
                             "two holes across tiles", "no unknown pixel", "no known pixel"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

QImage MakeQImage(const Case& c)
{
    QImage image(c.size, QImage::Format_ARGB32);
    for (int y = 0; y < c.size.height(); ++y)
        for (int x = 0; x < c.size.width(); ++x)
            image.setPixel(x, y, Background(x, y));
    for (const QPoint& p : c.hole)
        image.setPixel(p, kHoleColor);
    return image;
}

Model QImageModel(const QImage& image)
{
    Model m{image.width(), image.rect(), {}, {}};
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            m.known.push_back(qAlpha(image.pixel(x, y)) == 255);
            m.colors.push_back(image.pixel(x, y));
        }
    }
    return m;
}

std::vector<quint32> Pixels(const Image& image)
{
    std::vector<quint32> pixels(size_t(image.GetWidth()) * size_t(image.GetHeight()));
    for (int y = 0; y < image.GetHeight(); ++y)
        image.GetRow(unsigned(y), &pixels[size_t(y) * size_t(image.GetWidth())], unsigned(image.GetWidth() * 4));
    return pixels;
}

// The tiled setting of a case: the destination is larger than the mask and
// the mask rectangle lands on it moved by kOffset. Known mask pixels have
// alpha 0 or, here and there, 127; the hole has alpha 255.
const QPoint kOffset(7, 5);

struct TiledCase
{
    Image destination;
    Image mask;
    QRect r1;
};

TiledCase MakeTiledCase(const Case& c)
{
    TiledCase t{Image(unsigned(c.size.width() + 30), unsigned(c.size.height() + 20)),
                Image(unsigned(c.size.width()), unsigned(c.size.height())), c.r2.translated(kOffset)};
    for (int y = 0; y < t.destination.GetHeight(); ++y)
        for (int x = 0; x < t.destination.GetWidth(); ++x)
            t.destination.SetColor(x, y, KLRGBA32i(Background(x, y)));
    for (int y = 0; y < c.size.height(); ++y)
        for (int x = 0; x < c.size.width(); ++x)
            t.mask.SetColor(x, y, KLRGBA32i((x + y) % 5 == 0 ? 0x7F000000u : 0u));
    for (const QPoint& p : c.hole)
    {
        t.mask.SetColor(p.x(), p.y(), KLRGBA32i(0xFF000000u));
        t.destination.SetColor(p.x() + kOffset.x(), p.y() + kOffset.y(), KLRGBA32i(kHoleColor));
    }
    return t;
}

Model TiledModel(const TiledCase& t, const QRect& r2)
{
    Model m{t.mask.GetWidth(), r2, std::vector<bool>(size_t(t.mask.GetWidth()) * size_t(t.mask.GetHeight()), false),
            std::vector<quint32>(size_t(t.mask.GetWidth()) * size_t(t.mask.GetHeight()), 0)};
    for (int y = r2.top(); y <= r2.bottom(); ++y)
    {
        for (int x = r2.left(); x <= r2.right(); ++x)
        {
            m.known[m.Index(x, y)] = t.mask.GetColor(x, y).a != 255;
            m.colors[m.Index(x, y)] = t.destination.GetColor(x + kOffset.x(), y + kOffset.y());
        }
    }
    return m;
}

// The destination pixels that changed, in mask coordinates, row by row.
std::vector<Fill> Changes(const std::vector<quint32>& before, const std::vector<quint32>& after, int width)
{
    std::vector<Fill> fills;
    for (size_t i = 0; i < after.size(); ++i)
        if (before[i] != after[i])
            fills.push_back({int(i % size_t(width)) - kOffset.x(), int(i / size_t(width)) - kOffset.y(), after[i]});
    return fills;
}
} // namespace

class TestInpaint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void inpaintMatchesModel_data();
    void inpaintMatchesModel();
    void iterativeMatchesModelSweepBySweep_data();
    void iterativeMatchesModelSweepBySweep();
    void meansRoundOrTruncate();
    void isolatedPixelIsFilledFromItsNeighbours_data();
    void isolatedPixelIsFilledFromItsNeighbours();
    void iterativeWithInvalidMaskRect();
};

void TestInpaint::init()
{
    KLTileManager::InitInstance(true);
}

void TestInpaint::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestInpaint::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestInpaint::inpaintMatchesModel_data()
{
    AddCaseRows();
}

// The whole fill in one call: the model's pixels, means rounded half up; the
// known pixels stay as they were.
void TestInpaint::inpaintMatchesModel()
{
    QFETCH(QString, name);
    const Case c = MakeCase(name);
    QImage image = MakeQImage(c);
    Model model = QImageModel(image);
    model.Run(true);

    KLInpaint inpaint(image);
    inpaint(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), model.colors[model.Index(x, y)]);

    // A second run finds nothing more to do.
    const QImage done = image.copy();
    inpaint(0);
    QCOMPARE(image, done);
}

void TestInpaint::iterativeMatchesModelSweepBySweep_data()
{
    AddCaseRows();
}

// One sweep a call, from the border inward: each call that fills fills what
// the model's next sweep fills, means truncated; calls that only tidy the
// band fill nothing. Once a call returns false, every later one does, and the
// caller's mask is never written.
void TestInpaint::iterativeMatchesModelSweepBySweep()
{
    QFETCH(QString, name);
    const Case c = MakeCase(name);
    TiledCase t = MakeTiledCase(c);
    const std::vector<std::vector<Fill>> expected = TiledModel(t, c.r2).Run(false);
    const std::vector<quint32> maskBefore = Pixels(t.mask);

    KLInpaintIterative inpaint(t.destination, t.mask, t.r1, c.r2);
    std::vector<std::vector<Fill>> sweeps;
    std::vector<quint32> before = Pixels(t.destination);
    int calls = 0;
    while (inpaint())
    {
        QVERIFY2(++calls < 1000, "the sweeps do not converge");
        const std::vector<quint32> after = Pixels(t.destination);
        const std::vector<Fill> fills = Changes(before, after, t.destination.GetWidth());
        if (!fills.empty())
            sweeps.push_back(fills);
        before = after;
    }
    QCOMPARE(sweeps.size(), expected.size());
    for (size_t i = 0; i < sweeps.size(); ++i)
        QCOMPARE(sweeps[i], expected[i]);

    QVERIFY(!inpaint());
    QVERIFY(Pixels(t.destination) == before);
    QVERIFY(Pixels(t.mask) == maskBefore);
}

// Eight known pixels summing to 4 in blue: the QImage form rounds to 1, the
// tiled form truncates to 0. The pixel is the top-left one of a 2 by 2 hole,
// filled from the block above and to the left of it.
void TestInpaint::meansRoundOrTruncate()
{
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(0xFF000000u);
    image.setPixel(0, 0, 0xFF000004u);
    for (const QPoint& p : {QPoint(2, 2), QPoint(3, 2), QPoint(2, 3), QPoint(3, 3)})
        image.setPixel(p, 0u);
    Image destination(6, 6);
    Image mask(6, 6);
    for (int y = 0; y < 6; ++y)
    {
        for (int x = 0; x < 6; ++x)
        {
            destination.SetColor(x, y, KLRGBA32i(image.pixel(x, y)));
            mask.SetColor(x, y, KLRGBA32i(qAlpha(image.pixel(x, y)) == 255 ? 0u : 0xFF000000u));
        }
    }

    KLInpaint inpaint(image);
    inpaint(0);
    QCOMPARE(image.pixel(2, 2), 0xFF000001u);

    KLInpaintIterative iterative(destination, mask, destination.GetRect(), mask.GetRect());
    QVERIFY(iterative());
    QCOMPARE(quint32(destination.GetColor(2, 2)), 0xFF000000u);
}

void TestInpaint::isolatedPixelIsFilledFromItsNeighbours_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVector<QPoint>>("hole");
    // The centre of the block that fills each hole pixel.
    QTest::addColumn<QVector<QPoint>>("centres");
    QTest::newRow("inside") << QSize(5, 5) << QVector<QPoint>{{2, 2}} << QVector<QPoint>{{2, 2}};
    QTest::newRow("top left corner") << QSize(5, 5) << QVector<QPoint>{{0, 0}} << QVector<QPoint>{{1, 1}};
    QTest::newRow("bottom right corner") << QSize(5, 5) << QVector<QPoint>{{4, 4}} << QVector<QPoint>{{3, 3}};
    QTest::newRow("top edge") << QSize(5, 5) << QVector<QPoint>{{2, 0}} << QVector<QPoint>{{2, 1}};
    QTest::newRow("left edge") << QSize(5, 5) << QVector<QPoint>{{0, 2}} << QVector<QPoint>{{1, 2}};
    QTest::newRow("two pixels one apart") << QSize(7, 5) << QVector<QPoint>{{2, 2}, {4, 2}}
                                          << QVector<QPoint>{{2, 2}, {4, 2}};
    QTest::newRow("two pixels far apart") << QSize(12, 9) << QVector<QPoint>{{3, 2}, {8, 6}}
                                          << QVector<QPoint>{{3, 2}, {8, 6}};
}

// Unknown pixels among known ones, where the mask's gradient around them is 0
// or, for the tiled form on the edges of the mask rectangle, sees nothing:
// each is filled in the first sweep from its block, the eight neighbours when
// they all exist; nothing else changes.
void TestInpaint::isolatedPixelIsFilledFromItsNeighbours()
{
    QFETCH(QSize, size);
    QFETCH(QVector<QPoint>, hole);
    QFETCH(QVector<QPoint>, centres);
    const Case c{size, QRect(QPoint(0, 0), size), std::vector<QPoint>(hole.begin(), hole.end())};
    // The mean of the block centred on centre other than p, in a picture of
    // Background moved by offset.
    const auto blockMean = [](const QPoint& p, const QPoint& centre, const QPoint& offset, bool roundHalfUp) {
        std::vector<quint32> block;
        for (int v = centre.y() - 1; v <= centre.y() + 1; ++v)
            for (int u = centre.x() - 1; u <= centre.x() + 1; ++u)
                if (u != p.x() || v != p.y())
                    block.push_back(Background(u + offset.x(), v + offset.y()));
        return Mean(block, roundHalfUp);
    };

    QImage image = MakeQImage(c);
    QImage expected = MakeQImage(Case{size, c.r2, {}});
    for (int i = 0; i < hole.size(); ++i)
        expected.setPixel(hole[i], blockMean(hole[i], centres[i], QPoint(), true));
    KLInpaint inpaint(image);
    inpaint(0);
    for (const QPoint& p : hole)
        QCOMPARE(image.pixel(p), expected.pixel(p));
    QCOMPARE(image, expected);

    // A mask without the alpha 127 of the other tiled cases, whose gradient
    // would reach the hole.
    TiledCase t = MakeTiledCase(c);
    t.mask.Fill(KLRGBA32i(0u));
    for (const QPoint& p : hole)
        t.mask.SetColor(p.x(), p.y(), KLRGBA32i(0xFF000000u));
    // Index into the destination's pixels of mask position p.
    const auto index = [&t](const QPoint& p) {
        return size_t(p.y() + kOffset.y()) * size_t(t.destination.GetWidth()) + size_t(p.x() + kOffset.x());
    };
    std::vector<quint32> filled = Pixels(t.destination);
    for (int i = 0; i < hole.size(); ++i)
        filled[index(hole[i])] = blockMean(hole[i], centres[i], kOffset, false);
    KLInpaintIterative iterative(t.destination, t.mask, t.r1, c.r2);
    QVERIFY(iterative());
    for (const QPoint& p : hole)
        QCOMPARE(quint32(t.destination.GetColor(p.x() + kOffset.x(), p.y() + kOffset.y())), filled[index(p)]);
    QVERIFY(Pixels(t.destination) == filled);
    QVERIFY(!iterative());
}

void TestInpaint::iterativeWithInvalidMaskRect()
{
    const Case c = MakeCase("rectangle");
    TiledCase t = MakeTiledCase(c);
    const std::vector<quint32> before = Pixels(t.destination);
    KLInpaintIterative inpaint(t.destination, t.mask, t.r1, QRect());
    QVERIFY(!inpaint());
    QVERIFY(!inpaint());
    QVERIFY(Pixels(t.destination) == before);
}

VARNEX_TEST_MAIN(TestInpaint)
#include "tst_inpaint.moc"
