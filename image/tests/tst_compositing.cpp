#include "KLCompositing.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"
#include "KLTileManagerTestAccess.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using CMYKImage = KLImage<KLCMYKA, 128, 64>;
constexpr int kTile = 128;

// ---------------------------------------------------------------------------
// A plain per-pixel reference of the compositing rules, written from the rule
// tables on its own (no code shared with the library).

enum class Walk
{
    Tiled,
    Image,
    TiledMask,
    ImageMask
};

const char* WalkName(Walk walk)
{
    switch (walk)
    {
    case Walk::Tiled: return "tiled";
    case Walk::Image: return "QImage";
    case Walk::TiledMask: return "tiled with mask";
    case Walk::ImageMask: return "QImage with mask";
    }
    return "";
}

int B(quint32 p) { return int(p & 0xFF); }
int G(quint32 p) { return int((p >> 8) & 0xFF); }
int R(quint32 p) { return int((p >> 16) & 0xFF); }
int A(quint32 p) { return int(p >> 24); }
quint32 Make(int b, int g, int r, int a) { return quint32(b) | quint32(g) << 8 | quint32(r) << 16 | quint32(a) << 24; }
int Luma(quint32 p) { return (5 * B(p) + 16 * G(p) + 11 * R(p)) >> 5; }
int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

bool IsSeparable(unsigned mode) { return mode == 0 || (mode >= 12 && mode <= 23); }

int BlendOf(unsigned mode, int s, int d)
{
    switch (mode)
    {
    case 0: return s;
    case 12: return s + d;
    case 13: return s * d / 255;
    case 14: return 255 - (((255 - s) * (255 - d)) >> 8);
    case 15: return d < 128 ? 2 * s * d / 255 : 255 - (2 * (255 - s) * (255 - d)) / 255;
    case 16: return std::min(s, d);
    case 17: return std::max(s, d);
    case 18: return s == 255 ? 255 : std::min(255, d * 255 / (255 - s));
    case 19: return s == 0 ? 0 : std::max(0, 255 - (256 * (255 - d)) / s);
    case 20: return s < 128 ? 2 * s * d / 255 : 255 - (2 * (255 - s) * (255 - d)) / 255;
    case 21:
    {
        const int k = s >> 1;
        if (d < 128)
            return int(float(2 * k + 128) * (float(d) / 255.0f));
        return int(255.0f - (float(2 * (191 - k)) * float(255 - d)) / 255.0f);
    }
    case 22: return std::abs(s - d);
    case 23: return s + d - (2 * s * d) / 255;
    }
    return 0;
}

quint32 Separable(unsigned mode, bool keep, quint32 s, quint32 d, int a)
{
    const int dA = A(d);
    const qint64 w = qint64(255 - a) * dA;
    const qint64 r = std::min<qint64>(255, (w + 255 * a) / 255);
    if (r == 0)
        return 0;
    const auto channel = [&](int sc, int dc) {
        const qint64 n = qint64(sc) * (255 - dA) * a + qint64(dc) * w + qint64(dA) * a * BlendOf(mode, sc, dc);
        return int(std::min<qint64>(255, n / (r * 255)));
    };
    return Make(channel(B(s), B(d)), channel(G(s), G(d)), channel(R(s), R(d)), keep ? dA : int(r));
}

enum class Kind
{
    Rule,
    Nothing,
    Fallback
};

bool In(unsigned mode, std::initializer_list<unsigned> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

Kind KindOf(Walk walk, unsigned mode, bool keep)
{
    const bool separable = mode >= 12 && mode <= 23;
    switch (walk)
    {
    case Walk::Tiled:
        if (!keep)
            return separable || In(mode, {0, 2, 3, 6, 8, 24, 25, 31, 64, 88, 89, 90, 91, 92, 93, 94, 95})
                       ? Kind::Rule
                       : Kind::Fallback;
        if (separable || In(mode, {0, 3, 24, 25, 31, 88, 89, 90, 91}))
            return Kind::Rule;
        return In(mode, {2, 6, 8, 64}) ? Kind::Nothing : Kind::Fallback;
    case Walk::Image:
        if (!keep)
            return separable || In(mode, {0, 3, 6, 8, 90}) ? Kind::Rule : Kind::Fallback;
        if (separable || In(mode, {0, 3, 90}))
            return Kind::Rule;
        return In(mode, {6, 8}) ? Kind::Nothing : Kind::Fallback;
    case Walk::TiledMask:
        if (!keep)
            return separable || In(mode, {0, 3, 8, 64, 88, 90}) ? Kind::Rule : Kind::Fallback;
        if (separable || In(mode, {0, 3, 88}))
            return Kind::Rule;
        return In(mode, {8, 64, 90}) ? Kind::Nothing : Kind::Fallback;
    case Walk::ImageMask: return mode == 0 ? Kind::Rule : Kind::Nothing;
    }
    return Kind::Nothing;
}

// The destination pixel after composing s onto d; m is the mask value (255
// where a visible pixel has none).
quint32 Expected(Walk walk, unsigned mode, bool keep, quint32 s, quint32 d, int m, unsigned op)
{
    switch (KindOf(walk, mode, keep))
    {
    case Kind::Nothing: return d;
    case Kind::Fallback:
        mode = 0;
        keep = false;
        break;
    case Kind::Rule: break;
    }
    const int sA = A(s);
    const int dA = A(d);
    const int plain = int((unsigned(sA) * op) >> 8);
    int a = plain;
    if (walk == Walk::TiledMask)
        a = (mode == 0 && !keep) || mode == 64 || mode == 90 ? m * plain / 255 : int(unsigned(m * sA) * op / 65280);
    else if (walk == Walk::ImageMask)
        a = plain * m / 255;
    if (walk == Walk::Image && mode == 90)
        mode = 3;

    if (IsSeparable(mode))
        return Separable(mode, keep, s, d, a);
    const auto withAlpha = [](quint32 p, int alpha) { return (p & 0x00FFFFFFu) | quint32(alpha) << 24; };
    const auto bits = [&](quint32 colour, int alpha) { return keep ? withAlpha(colour, dA) : withAlpha(colour, alpha); };
    switch (mode)
    {
    case 2: return unsigned(sA) * op >= 256 ? withAlpha(d, 0) : d;
    case 3: return keep ? withAlpha(s, dA) : withAlpha(s, a);
    case 6: return withAlpha(d, dA * a / 255);
    case 8: return withAlpha(d, (255 - a) * dA / 255);
    case 24: return bits(d | s, dA | a);
    case 25: return bits(d & s, dA & a);
    case 31: return bits(d & ~s, dA & ~a & 0xFF);
    case 64: return withAlpha(d, std::min(255, (Luma(s) * a + dA * (255 - a)) / 255));
    case 88:
        if (walk == Walk::TiledMask)
            return keep ? Make(plain, plain, plain, dA) : Make(plain, plain, plain, m);
        return Make(plain, plain, plain, keep ? dA : 255);
    case 89:
        if (sA == 0)
            return Make(255, 255, 255, keep ? dA : 255);
        return Make(Luma(s), Luma(s), Luma(s), keep ? dA : 255);
    case 90:
    {
        if (keep && sA == 0)
            return Make(255, 255, 255, dA);
        const int weight = keep ? sA : a;
        const int yd = Luma(d);
        const int l = std::min(255, (Luma(s) * weight + (255 - weight) * yd) / 255);
        if (walk == Walk::TiledMask)
            return Make(Clamp(l + B(d) - yd), Clamp(l + G(d) - yd), Clamp(l + R(d) - yd), 255);
        const auto channel = [&](int dc) { return Clamp(l + dA * (dc - yd) / 255); };
        return Make(channel(B(d)), channel(G(d)), channel(R(d)), dA);
    }
    case 91:
        if (sA == 0)
            return d;
        return keep ? withAlpha(s, dA) : withAlpha(s, a);
    case 92: return withAlpha(d, sA ? dA * int((255 * op) >> 8) / 255 : 0);
    case 93: return withAlpha(d, std::min(255, dA + sA));
    case 94: return withAlpha(d, std::min(dA, sA));
    case 95: return withAlpha(d, sA >= dA ? 0 : dA - sA);
    }
    return d;
}

// ---------------------------------------------------------------------------
// Fixtures: pixels held in plain arrays, and tiled images built from them
// straight through the tile locks.

struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<quint32> data;

    quint32 At(int x, int y) const { return data[size_t(y) * size_t(width) + size_t(x)]; }
    QRect Rect() const { return QRect(0, 0, width, height); }
};

// Bytes that reach the rules' corner cases more often than chance would: 12
// bits of one draw a byte, 4 of them pick a special value 7 times in 16.
Pixels MakeRandomPixels(int width, int height, quint32 seed)
{
    static const int special[] = {0, 1, 127, 128, 200, 254, 255};
    std::mt19937_64 random(seed);
    Pixels p{width, height, std::vector<quint32>(size_t(width) * size_t(height))};
    for (quint32& v : p.data)
    {
        quint64 draw = random();
        int bytes[4];
        for (int& b : bytes)
        {
            const unsigned pick = draw & 0xF;
            b = pick < 7 ? special[pick] : int((draw >> 4) & 0xFF);
            draw >>= 12;
        }
        v = Make(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    return p;
}

// Made once per size and seed: the data rows of a test share their inputs.
const Pixels& RandomPixels(int width, int height, quint32 seed)
{
    static std::map<std::tuple<int, int, quint32>, Pixels> made;
    const auto key = std::make_tuple(width, height, seed);
    auto it = made.find(key);
    if (it == made.end())
        it = made.emplace(key, MakeRandomPixels(width, height, seed)).first;
    return it->second;
}

RGBAImage ToTiled(const Pixels& p)
{
    RGBAImage image(static_cast<unsigned>(p.width), static_cast<unsigned>(p.height));
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            KLTileWriteLock lock(image.GetTile(tx, ty)->data());
            quint32* tile = reinterpret_cast<quint32*>(lock.Data());
            for (int y = 0; y < kTile; ++y)
            {
                for (int x = 0; x < kTile; ++x)
                {
                    const int ix = int(tx) * kTile + x;
                    const int iy = int(ty) * kTile + y;
                    tile[y * kTile + x] = ix < p.width && iy < p.height ? p.At(ix, iy) : 0;
                }
            }
        }
    }
    return image;
}

QImage ToQImage(const Pixels& p)
{
    QImage image(p.width, p.height, QImage::Format_ARGB32);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(image.scanLine(y), &p.data[size_t(y) * size_t(p.width)], size_t(p.width) * 4);
    return image;
}

Pixels FromTiled(const RGBAImage& image)
{
    Pixels p{image.GetWidth(), image.GetHeight(), std::vector<quint32>(size_t(image.GetWidth()) * size_t(image.GetHeight()))};
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            KLTileReadLock lock(image.GetTile(tx, ty)->constData());
            const quint32* tile = reinterpret_cast<const quint32*>(lock.Data());
            const int x0 = int(tx) * kTile;
            const int columns = std::min(p.width - x0, kTile);
            for (int y = int(ty) * kTile; y < std::min(p.height, int(ty + 1) * kTile); ++y)
                std::memcpy(&p.data[size_t(y) * size_t(p.width) + size_t(x0)], tile + (y % kTile) * kTile,
                            size_t(columns) * 4);
        }
    }
    return p;
}

struct Call
{
    QRect sourceRect;
    QRect destinationRect;
    QRect maskRect;
    bool outsideVisible = false;
    unsigned mode = 0;
    bool keep = false;
    double opacity = 1.0;
};

unsigned OpacityInteger(double opacity)
{
    return unsigned(std::min(256.0, std::trunc(opacity * 256.0)));
}

// What the call should leave in the destination, pixel by pixel.
Pixels ExpectedResult(Walk walk, const Call& call, const Pixels& source, const Pixels& destination, const Pixels& mask)
{
    Pixels result = destination;
    const unsigned op = OpacityInteger(call.opacity);
    if (op == 0)
        return result;
    const bool masked = walk == Walk::TiledMask || walk == Walk::ImageMask;
    const int width = std::min(call.sourceRect.width(), call.destinationRect.width());
    const int height = std::min(call.sourceRect.height(), call.destinationRect.height());
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const QPoint d = call.destinationRect.topLeft() + QPoint(x, y);
            const QPoint s = call.sourceRect.topLeft() + QPoint(x, y);
            if (!destination.Rect().contains(d) || !source.Rect().contains(s))
                continue;
            int m = 255;
            if (masked)
            {
                const QPoint mp = call.maskRect.topLeft() + QPoint(x, y);
                if (call.maskRect.contains(mp) && mask.Rect().contains(mp))
                    m = A(mask.At(mp.x(), mp.y()));
                else if (!call.outsideVisible)
                    continue;
            }
            quint32& out = result.data[size_t(d.y()) * size_t(result.width) + size_t(d.x())];
            out = Expected(walk, call.mode, call.keep, source.At(s.x(), s.y()), out, m, op);
        }
    }
    return result;
}

// The inputs of a call, in every form the walks take them.
struct Inputs
{
    Pixels source;
    Pixels destination;
    Pixels mask;
    RGBAImage tiledSource;
    QImage imageSource;
    RGBAImage tiledMask;

    Inputs(Pixels s, Pixels d, Pixels m)
        : source(std::move(s))
        , destination(std::move(d))
        , mask(std::move(m))
        , tiledSource(ToTiled(source))
        , imageSource(ToQImage(source))
        , tiledMask(ToTiled(mask))
    {
    }

    // Random pixels of one size, seeded from seed.
    Inputs(int width, int height, quint32 seed)
        : Inputs(RandomPixels(width, height, seed), RandomPixels(width, height, seed + 1),
                 RandomPixels(width, height, seed + 2))
    {
    }

    Pixels Expected(Walk walk, const Call& call) const
    {
        return ExpectedResult(walk, call, source, destination, mask);
    }
};

RGBAImage Run(Walk walk, const Call& call, const Inputs& in)
{
    RGBAImage result = ToTiled(in.destination);
    switch (walk)
    {
    case Walk::Tiled:
        BlendOn(in.tiledSource, call.sourceRect, call.mode, result, call.destinationRect, call.opacity, call.keep);
        break;
    case Walk::Image:
        BlendOn(in.imageSource, call.sourceRect, call.mode, result, call.destinationRect, call.opacity, call.keep);
        break;
    case Walk::TiledMask:
        BlendMaskOn(in.tiledSource, call.sourceRect, call.mode, result, call.destinationRect, call.opacity,
                    in.tiledMask, call.maskRect, call.outsideVisible, call.keep);
        break;
    case Walk::ImageMask:
        BlendMaskOn(in.imageSource, call.sourceRect, call.mode, result, call.destinationRect, call.opacity,
                    in.tiledMask, call.maskRect, call.outsideVisible, call.keep);
        break;
    }
    return result;
}

QString Hex(quint32 v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

// An empty string when equal, else where and how the first pixel differs.
QString Difference(const Pixels& actual, const Pixels& expected, const Pixels* before = nullptr)
{
    if (actual.width != expected.width || actual.height != expected.height)
        return QStringLiteral("size differs");
    for (int y = 0; y < actual.height; ++y)
    {
        for (int x = 0; x < actual.width; ++x)
        {
            if (actual.At(x, y) != expected.At(x, y))
                return QStringLiteral("pixel (%1, %2): got %3, expected %4 (destination before %5)")
                    .arg(x)
                    .arg(y)
                    .arg(Hex(actual.At(x, y)), Hex(expected.At(x, y)), before ? Hex(before->At(x, y)) : QString());
        }
    }
    return QString();
}

const unsigned kModes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                           20, 21, 22, 23, 24, 25, 26, 31, 64, 88, 89, 90, 91, 92, 93, 94, 95, 96, 200,
                           0xFFFFFFFFu};
const Walk kWalks[] = {Walk::Tiled, Walk::Image, Walk::TiledMask, Walk::ImageMask};

void ExpectLog(const QString& pattern)
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(pattern));
}
// Swaps the run's tile store for one with a single RAM block while it lives,
// so that a second tile access finds no memory. Images made under it must go
// before it does.
struct SingleBlockTileStore
{
    SingleBlockTileStore()
    {
        KLTileManager::ReleaseInstance();
        KLTileManagerTestAccess::InitInstance(true, 1, 16);
    }
    ~SingleBlockTileStore()
    {
        KLTileManager::ReleaseInstance();
        KLTileManager::InitInstance(true);
    }
};
} // namespace

class TestCompositing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void modes_data();
    void modes();
    void geometry_data();
    void geometry();
    void tiledAgreesWithImage_data();
    void tiledAgreesWithImage();
    void opacityOutOfRange_data();
    void opacityOutOfRange();
    void commonSize();
    void emptyMask_data();
    void emptyMask();
    void wrongImageFormat_data();
    void wrongImageFormat();
    void cmykDoesNothing();
    void composeOntoItself_data();
    void composeOntoItself();
    void failureIsLoggedAndThrownOn();
};

// One tile store for the whole run: building one costs more than most tests.
void TestCompositing::initTestCase()
{
    KLTileManager::InitInstance(true);
}

void TestCompositing::cleanupTestCase()
{
    KLTileManager::ReleaseInstance();
    KLFileIOManager::Stop();
}

void TestCompositing::modes_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<double>("opacity");
    for (unsigned mode : kModes)
    {
        for (bool keep : {false, true})
            QTest::addRow("mode %u, %s", mode, keep ? "keeps alpha" : "writes alpha") << mode << keep << 1.0;
    }
    QTest::newRow("Source Over at 0.625") << 0u << false << 0.625;
    QTest::newRow("Multiply at 0.625, keeps alpha") << 13u << true << 0.625;
    QTest::newRow("Luminosity at 0.625") << 90u << false << 0.625;
    QTest::newRow("Alpha To Grey at 0.625") << 88u << false << 0.625;
    QTest::newRow("Alpha Keep at 0.625") << 92u << false << 0.625;
}

// Every mode and flag in every walk, over an unaligned region that crosses
// source, destination and mask tile boundaries at different places.
void TestCompositing::modes()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    QFETCH(double, opacity);
    const Inputs in(300, 260, 1);
    for (Walk walk : kWalks)
    {
        for (bool outsideVisible : {false, true})
        {
            if ((walk == Walk::Tiled || walk == Walk::Image) && outsideVisible)
                continue;
            Call call;
            call.sourceRect = QRect(129, 1, 160, 200);
            call.destinationRect = QRect(1, 127, 200, 130);
            call.maskRect = QRect(-3, 130, 120, 200);
            call.outsideVisible = outsideVisible;
            call.mode = mode;
            call.keep = keep;
            call.opacity = opacity;
            const QString diff =
                Difference(FromTiled(Run(walk, call, in)), in.Expected(walk, call), &in.destination);
            if (!diff.isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1, outside %2: %3")
                                     .arg(QLatin1String(WalkName(walk)))
                                     .arg(outsideVisible ? "visible" : "hidden", diff)));
        }
    }
}

void TestCompositing::geometry_data()
{
    QTest::addColumn<QRect>("sourceRect");
    QTest::addColumn<QRect>("destinationRect");
    QTest::addColumn<QRect>("maskRect");
    QTest::newRow("aligned") << QRect(0, 0, 300, 260) << QRect(0, 0, 300, 260) << QRect(0, 0, 300, 260);
    QTest::newRow("offsets 1 and 129") << QRect(1, 1, 299, 259) << QRect(129, 129, 171, 131) << QRect(1, 129, 250, 200);
    QTest::newRow("offsets 127 and 1") << QRect(127, 127, 170, 130) << QRect(1, 1, 299, 259) << QRect(127, 0, 170, 140);
    QTest::newRow("offsets 129 and 127") << QRect(129, 0, 171, 260) << QRect(127, 127, 200, 200) << QRect(129, 127, 50, 50);
    QTest::newRow("destination partly outside") << QRect(0, 0, 300, 260) << QRect(-20, 200, 250, 100)
                                               << QRect(-130, -1, 300, 300);
    QTest::newRow("source rectangle past the source") << QRect(250, 200, 100, 100) << QRect(10, 10, 100, 100)
                                                      << QRect(290, 250, 100, 100);
    QTest::newRow("one pixel across nothing") << QRect(299, 259, 1, 1) << QRect(128, 128, 1, 1) << QRect(0, 0, 1, 1);
    QTest::newRow("misses the destination") << QRect(0, 0, 100, 100) << QRect(300, 0, 100, 100) << QRect(0, 0, 100, 100);
    QTest::newRow("mask rectangle misses the mask") << QRect(5, 5, 200, 200) << QRect(60, 40, 200, 200)
                                                    << QRect(400, 400, 10, 10);
}

// Offsets and rectangles for a few modes whose kernels differ in shape.
void TestCompositing::geometry()
{
    QFETCH(QRect, sourceRect);
    QFETCH(QRect, destinationRect);
    QFETCH(QRect, maskRect);
    const Inputs in(300, 260, 11);
    for (unsigned mode : {0u, 13u, 88u, 90u})
    {
        for (Walk walk : kWalks)
        {
            for (int flags = 0; flags < 4; ++flags)
            {
                Call call{sourceRect, destinationRect, maskRect, (flags & 1) != 0, mode, (flags & 2) != 0, 0.75};
                const QString diff =
                    Difference(FromTiled(Run(walk, call, in)), in.Expected(walk, call), &in.destination);
                if (!diff.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("mode %1, %2, flags %3: %4")
                                         .arg(mode)
                                         .arg(QLatin1String(WalkName(walk)))
                                         .arg(flags)
                                         .arg(diff)));
            }
        }
    }
}

void TestCompositing::tiledAgreesWithImage_data()
{
    QTest::addColumn<bool>("masked");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    for (unsigned mode : {0u, 3u, 6u, 8u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u})
        for (bool keep : {false, true})
            QTest::addRow("mode %u%s", mode, keep ? ", keeps alpha" : "") << false << mode << keep;
    QTest::newRow("masked Source Over") << true << 0u << false;
}

// Where the rule tables give both sources the same rule, a tiled source and
// the same pixels in one QImage compose alike.
void TestCompositing::tiledAgreesWithImage()
{
    QFETCH(bool, masked);
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    const Inputs in(300, 260, 21);
    Call call{QRect(3, 130, 280, 129), QRect(126, 2, 170, 255), QRect(-1, 1, 200, 150), true, mode, keep, 0.8};
    const RGBAImage tiled = Run(masked ? Walk::TiledMask : Walk::Tiled, call, in);
    const RGBAImage image = Run(masked ? Walk::ImageMask : Walk::Image, call, in);
    QCOMPARE(Difference(FromTiled(tiled), FromTiled(image)), QString());
}

void TestCompositing::opacityOutOfRange_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("actsAs");
    QTest::newRow("below 1/256") << 0.003 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("negative") << -0.5 << 0.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("above 1") << 1.7 << 1.0;
    QTest::newRow("huge") << 1e12 << 1.0;
}

// The opacity integer stays within 0..256 on every walk; a value that the
// truncation would put above 256 composes as opaque.
void TestCompositing::opacityOutOfRange()
{
    QFETCH(double, opacity);
    QFETCH(double, actsAs);
    const Inputs withMask(200, 150, 31);
    const Inputs emptyMask(withMask.source, withMask.destination, Pixels());
    for (Walk walk : kWalks)
    {
        for (const Inputs* in : {&withMask, &emptyMask})
        {
            Call call{QRect(0, 0, 200, 150), QRect(7, 9, 200, 150), QRect(0, 0, 200, 150), true, 13, false, opacity};
            const Pixels actual = FromTiled(Run(walk, call, *in));
            call.opacity = actsAs;
            QCOMPARE(Difference(actual, FromTiled(Run(walk, call, *in))), QString());
            QCOMPARE(Difference(actual, in->Expected(walk, call)), QString());
        }
    }
}

// A 100 x 50 source rectangle onto a 60 x 80 destination rectangle composes
// 60 x 50 pixels at the destination rectangle's corner.
void TestCompositing::commonSize()
{
    Pixels source{300, 300, std::vector<quint32>(300 * 300, 0xFF0000FFu)};
    const Pixels destination{300, 300, std::vector<quint32>(300 * 300, 0xFF00FF00u)};
    RGBAImage result = ToTiled(destination);
    BlendOn(ToTiled(source), QRect(10, 20, 100, 50), 0, result, QRect(120, 100, 60, 80), 1.0, false);
    const Pixels actual = FromTiled(result);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            QCOMPARE(actual.At(x, y), QRect(120, 100, 60, 50).contains(x, y) ? 0xFF0000FFu : 0xFF00FF00u);
}

void TestCompositing::emptyMask_data()
{
    QTest::addColumn<bool>("outsideVisible");
    QTest::addColumn<bool>("keep");
    QTest::newRow("outside visible") << true << false;
    QTest::newRow("outside visible, keeps alpha") << true << true;
    QTest::newRow("outside hidden") << false << false;
}

// A 0 x 0 mask composes exactly as without a mask when the outside is
// visible (Clear erases alpha there, while through a mask it would take the
// Source Over fallback), and changes nothing when it is hidden.
void TestCompositing::emptyMask()
{
    QFETCH(bool, outsideVisible);
    QFETCH(bool, keep);
    const Pixels source = RandomPixels(260, 200, 41);
    const Pixels destination = RandomPixels(260, 200, 42);
    const RGBAImage tiledSource = ToTiled(source);
    const RGBAImage noMask;
    RGBAImage masked = ToTiled(destination);
    BlendMaskOn(tiledSource, QRect(5, 5, 250, 190), 2, masked, QRect(130, 1, 250, 190), 1.0, noMask,
                QRect(0, 0, 250, 190), outsideVisible, keep);
    RGBAImage plain = ToTiled(destination);
    if (outsideVisible)
        BlendOn(tiledSource, QRect(5, 5, 250, 190), 2, plain, QRect(130, 1, 250, 190), 1.0, keep);
    QCOMPARE(Difference(FromTiled(masked), FromTiled(plain)), QString());
    if (outsideVisible && !keep)
        QVERIFY(Difference(FromTiled(masked), destination) != QString());
}

void TestCompositing::wrongImageFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8);
    QTest::newRow("null image") << int(QImage::Format_Invalid);
}

// A QImage that is not ARGB32 is never read as 32-bit pixels: both entries
// refuse it with a log line and change nothing.
void TestCompositing::wrongImageFormat()
{
    QFETCH(int, format);
    const QImage source = format == QImage::Format_Invalid
                              ? QImage()
                              : ToQImage(RandomPixels(200, 200, 51)).convertToFormat(QImage::Format(format));
    const Pixels destination = RandomPixels(200, 200, 52);
    const RGBAImage mask = ToTiled(RandomPixels(200, 200, 53));
    RGBAImage result = ToTiled(destination);
    const QString line = QStringLiteral("Line=\\d+, file=\"src\\\\KLImage\"\\. Wrong input qimage format %1$").arg(format);
    ExpectLog(line);
    BlendOn(source, QRect(0, 0, 200, 200), 0, result, QRect(0, 0, 200, 200), 1.0, false);
    ExpectLog(line);
    BlendMaskOn(source, QRect(0, 0, 200, 200), 0, result, QRect(0, 0, 200, 200), 1.0, mask, QRect(0, 0, 200, 200),
                true, false);
    QCOMPARE(Difference(FromTiled(result), destination), QString());
}

void TestCompositing::cmykDoesNothing()
{
    CMYKImage source(200, 100);
    KLCMYKA ink;
    ink.a = 255;
    ink.k = 200;
    source.Fill(ink);
    CMYKImage destination(200, 100);
    const CMYKImage before(destination);
    const RGBAImage mask = ToTiled(RandomPixels(200, 100, 61));
    BlendOn(source, QRect(0, 0, 200, 100), 0, destination, QRect(0, 0, 200, 100), 1.0, false);
    BlendMaskOn(source, QRect(0, 0, 200, 100), 0, destination, QRect(0, 0, 200, 100), 1.0, mask,
                QRect(0, 0, 200, 100), true, false);
    for (quint32 ty = 0; ty < destination.GetTilesDown(); ++ty)
        for (quint32 tx = 0; tx < destination.GetTilesAcross(); ++tx)
            QCOMPARE(destination.GetTile(tx, ty)->constData(), before.GetTile(tx, ty)->constData());
}

void TestCompositing::composeOntoItself_data()
{
    QTest::addColumn<bool>("sourceIsDestination");
    QTest::addColumn<bool>("maskIsDestination");
    QTest::addColumn<bool>("imageSource");
    QTest::newRow("source is the destination") << true << false << false;
    QTest::newRow("source and mask are the destination") << true << true << false;
    QTest::newRow("mask is the destination") << false << true << false;
    QTest::newRow("QImage source, mask is the destination") << false << true << true;
}

// Composing an image onto itself reads it as it was before the call (and
// does not wait forever on its own tile locks).
void TestCompositing::composeOntoItself()
{
    QFETCH(bool, sourceIsDestination);
    QFETCH(bool, maskIsDestination);
    QFETCH(bool, imageSource);
    const Pixels destination = RandomPixels(300, 260, 71);
    const Pixels other = RandomPixels(300, 260, 72);
    const Pixels& source = sourceIsDestination ? destination : other;
    const Pixels& mask = maskIsDestination ? destination : other;
    const bool masked = maskIsDestination;
    // Shifted by one pixel and by 129 pixels, so that every written tile is
    // read again afterwards.
    Call call{QRect(0, 0, 299, 259), QRect(1, 1, 299, 259), QRect(129, 0, 171, 260), true, 13, false, 0.9};
    const Walk walk = imageSource ? Walk::ImageMask : (masked ? Walk::TiledMask : Walk::Tiled);
    if (imageSource)
        call.mode = 0;

    RGBAImage image = ToTiled(destination);
    if (!masked)
    {
        BlendOn(image, call.sourceRect, call.mode, image, call.destinationRect, call.opacity, call.keep);
    }
    else if (imageSource)
    {
        BlendMaskOn(ToQImage(source), call.sourceRect, call.mode, image, call.destinationRect, call.opacity, image,
                    call.maskRect, call.outsideVisible, call.keep);
    }
    else
    {
        const RGBAImage otherImage = ToTiled(other);
        BlendMaskOn(sourceIsDestination ? image : otherImage, call.sourceRect, call.mode, image,
                    call.destinationRect, call.opacity, image, call.maskRect, call.outsideVisible, call.keep);
    }
    QCOMPARE(Difference(FromTiled(image), ExpectedResult(walk, call, source, destination, mask)), QString());
}

// A failure inside is logged with the catch-block lines and thrown on; with a
// tiled source the body logs it as well.
void TestCompositing::failureIsLoggedAndThrownOn()
{
    // One RAM block: the destination tile holds it for writing, so the source
    // (or mask) tile finds none.
    const SingleBlockTileStore store;
    RGBAImage destination(128, 128);
    destination.Fill(KLRGBA32i(0xFF000000u));
    RGBAImage source(128, 128);
    source.Fill(KLRGBA32i(0xFFFFFFFFu));
    RGBAImage mask(128, 128);
    mask.Fill(KLRGBA32i(0xFFFFFFFFu));
    const QString line = QStringLiteral(
        "Unexpected exception: line=\\d+, file=\"src\\\\KLImage\"\\. Exception content:\"Nothing to swap\\.\"$");
    const QRect all(0, 0, 128, 128);

    ExpectLog(line);
    ExpectLog(line);
    QVERIFY_EXCEPTION_THROWN(BlendOn(source, all, 0, destination, all, 1.0, false), KLTMSwapError);
    ExpectLog(line);
    ExpectLog(line);
    QVERIFY_EXCEPTION_THROWN(BlendMaskOn(source, all, 0, destination, all, 1.0, mask, all, true, false),
                             KLTMSwapError);
    ExpectLog(line);
    QVERIFY_EXCEPTION_THROWN(
        BlendMaskOn(ToQImage(Pixels{128, 128, std::vector<quint32>(128 * 128, 0xFFFFFFFFu)}), all, 0, destination,
                    all, 1.0, mask, all, true, false),
        KLTMSwapError);
    // Every tile access was given back: the destination can be read.
    QCOMPARE(destination.GetColor(5, 5), KLRGBA32i(0xFF000000u));
}

QTEST_GUILESS_MAIN(TestCompositing)
#include "tst_compositing.moc"
