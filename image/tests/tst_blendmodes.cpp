// The blend kernels against a plain per-pixel model of the blend modes, for
// every mode number, both flags, all four walks, row and rectangle forms.

#include "BlendReference.h"
#include "KLBlendKernels.h"
#include "KLBlendModes.h"
#include "KLPixelTypes.h"
#include "PixelLoopCopyRows.h"

// The float quotients inside the rules, checked over their whole domain.
#include "../src/private/KLBlendRules.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

// ---------------------------------------------------------------------------
// The model: one pixel at a time, plain int arithmetic, 64-bit where a sum
// might be large, every division as written.

struct Px
{
    // Ints rather than bytes, so a rule can form a sum above 255 or a negative difference and
    // clamp it once at the end.
    int b, g, r, a;
};

// Blue sits in the lowest byte and alpha in the highest. The input is unsigned, so the alpha shift
// brings in zeros and needs no mask.
Px FromWord(quint32 v) { return {int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}; }
// The inverse of FromWord. It does not mask its inputs, so a channel outside 0..255 would spill
// into its neighbours; callers pass clamped values.
quint32 ToWord(const Px& p) { return quint32(p.b) | quint32(p.g) << 8 | quint32(p.r) << 16 | quint32(p.a) << 24; }
// The weights 5, 16 and 11 add up to 32, so a grey pixel keeps its value: 100 gives 3200 >> 5 =
// 100. Pure green gives 16 * 255 >> 5 = 127.
int Lum(const Px& p) { return (5 * p.b + 16 * p.g + 11 * p.r) >> 5; }
int Clip(long long v) { return int(std::max(0LL, std::min(255LL, v))); }

// The numbers matter. Model turns the walk into a column of the Availability string, and the tests
// take any walk from MaskedTileWalk upwards as masked. A new walk has to respect both uses.
enum Walk
{
    TileWalk,
    ImageWalk,
    MaskedTileWalk,
    MaskedImageWalk
};

// The channel formulas come from BlendReference. A mode without one stops the run, so a wrong
// entry in the tables below cannot pass as a plausible colour.
int Blend(unsigned mode, int s, int d)
{
    if (!BlendReference::IsSeparable(mode))
        qFatal("no blend function for mode %u", mode);
    return BlendReference::BlendOf(mode, s, d);
}

// Composites with an effective source alpha a that already includes opacity and mask. The result
// alpha is the usual union of the two coverages. For a = 128 over destination alpha 100, w is 127
// * 100 = 12700 and r is (12700 + 32640) / 255 = 177, truncated.
Px Separable(unsigned mode, const Px& s, const Px& d, long long a, bool keep)
{
    const long long w = (255 - a) * d.a;
    long long r = (w + 255 * a) / 255;
    if (r > 255)
        r = 255;
    // This happens only when a and d.a are both 0, and it keeps the division below away from zero.
    // The colour is wiped too, even with keep set, so a kernel may not leave the old channels
    // behind.
    if (r == 0)
        return {0, 0, 0, 0};
    // Three weighted parts: source where the destination is absent, destination where the source
    // is absent, and the blend where both are present. Since r was truncated, the quotient can
    // pass 255: Source Over of white on white with a = 128 and d.a = 100 gives 45340 / 177 = 256,
    // which Clip brings back.
    const auto ch = [&](int sc, int dc) {
        return Clip((sc * (255 - d.a) * a + dc * w + d.a * a * Blend(mode, sc, dc)) / (r * 255));
    };
    // keep changes the stored alpha only. The channels are still divided by the composited alpha
    // r, not by the alpha that stays in the pixel.
    return {ch(s.b, d.b), ch(s.g, d.g), ch(s.r, d.r), keep ? d.a : int(r)};
}

// Which kernel each walk has: R the mode's rule, N a kernel that changes
// nothing, F none (the walk's alpha-writing Source Over). Columns: tiled
// write/keep, QImage write/keep, tiled mask write/keep.
const char* Availability(unsigned mode)
{
    // Mode 3 is a plain copy and not a separable blend, but like the separable modes it has a rule
    // in these six columns.
    if (mode == 0 || mode == 3 || (mode >= 12 && mode <= 23))
        return "RRRRRR";
    // Modes that touch nothing but destination alpha, such as 2, 6, 8 and 64, have N in a keep
    // column, because keeping alpha leaves them no work. For mode 64 the tiled write column is R,
    // while its QImage columns are F and turn into Source Over.
    switch (mode) {
    case 2: return "RNFFFF";
    case 6: return "RNRNFF";
    case 8: return "RNRNRN";
    case 24:
    case 25:
    case 31:
    case 89:
    case 91: return "RRFFFF";
    case 64: return "RNFFRN";
    case 88: return "RRFFRR";
    case 90: return "RRRRRN";
    case 92:
    case 93:
    case 94:
    case 95: return "RFFFFF";
    }
    // Any number not listed, NoRule included, falls back to Source Over in these walks.
    return "FFFFFF";
}

// Works in a fixed order: opacity, the masked QImage walk, the availability table, the fallback,
// the mask, and last the rule. The later steps read mode and keep after the fallback may have
// changed them. op is 0..256 and m is the mask's alpha, which has no effect in the unmasked walks.
Px Model(Walk walk, unsigned mode, bool keep, const Px& s, Px d, unsigned op, int m)
{
    // Opacity 256 is full strength and leaves the alpha as it is: 255 * 256 >> 8 = 255. At 255 an
    // opaque source already drops to 254, and alpha 1 drops to 0.
    const long long plainA = (s.a * op) >> 8;
    // Must come before the table lookup, since the strings have six columns and this walk would
    // index past them. There is no fallback here: any mode but 0 leaves the destination alone,
    // even a number without a rule.
    if (walk == MaskedImageWalk)
        return mode == 0 ? Separable(0, s, d, m * plainA / 255, keep) : d;

    const char kind = Availability(mode)[int(walk) * 2 + (keep ? 1 : 0)];
    if (kind == 'N')
        return d;
    // The fallback writes alpha even when the caller asked to keep it, so both values change. This
    // has to precede scaledByMask, which must see the fallback as mode 0 with writing.
    if (kind == 'F') {
        mode = 0;
        keep = false;
    }
    const bool masked = walk == MaskedTileWalk;
    // The mask is applied with two different roundings, and a kernel must match the one for its
    // mode. With source alpha 3, op 128 and mask 170, the first truncates 1.5 to 1 and then 170 *
    // 1 / 255 to 0, while the second computes 65280 / 65280 = 1.
    const bool scaledByMask = (mode == 0 && !keep) || mode == 64 || mode == 90;
    const int a = int(!masked ? plainA : scaledByMask ? m * plainA / 255 : (m * (long long)s.a * op) / 65280);
    // From a QImage, luminosity is a plain copy with the effective alpha. The change is made after
    // the table lookup, which must still see mode 90.
    if (walk == ImageWalk && mode == 90)
        mode = 3;

    switch (mode) {
    case 0:
    case 12: case 13: case 14: case 15: case 16: case 17:
    case 18: case 19: case 20: case 21: case 22: case 23:
        return Separable(mode, s, d, a, keep);
    case 2:
        // Alpha is cleared completely as soon as the effective alpha reaches 1, with no gradual
        // fade, and the colour stays as it was.
        if (a >= 1)
            d.a = 0;
        return d;
    case 3: return {s.b, s.g, s.r, keep ? d.a : a};
    case 6: d.a = d.a * a / 255; return d;
    case 8: d.a = (255 - a) * d.a / 255; return d;
    // The bitwise modes combine alpha with the effective alpha a, while the colour channels use
    // the source bytes without regard to opacity.
    case 24: return {d.b | s.b, d.g | s.g, d.r | s.r, keep ? d.a : (d.a | a)};
    case 25: return {d.b & s.b, d.g & s.g, d.r & s.r, keep ? d.a : (d.a & a)};
    case 31: return {d.b & ~s.b & 255, d.g & ~s.g & 255, d.r & ~s.r & 255, keep ? d.a : (d.a & ~a & 255)};
    // The source's luminance becomes the alpha, mixed with the old alpha by a. The colour is
    // untouched.
    case 64: d.a = std::min(255, (Lum(s) * a + d.a * (255 - a)) / 255); return d;
    case 88: {
        // The grey is the source alpha after opacity but before the mask, because in the masked
        // walk the mask value becomes the new alpha. Source alpha 200 at full opacity under mask
        // 77 gives grey 200 with alpha 77.
        const int grey = int(plainA);
        return {grey, grey, grey, keep ? d.a : (masked ? m : 255)};
    }
    case 89:
        // A fully transparent source gives white instead of the luminance of its hidden colour.
        // Neither opacity nor the effective alpha plays a part in this mode.
        if (s.a == 0)
            return {255, 255, 255, keep ? d.a : 255};
        return {Lum(s), Lum(s), Lum(s), keep ? d.a : 255};
    case 90: {
        // The keep variant has its own case for an empty source, which turns the pixel white. When
        // writing, a source alpha of 0 instead leaves the destination's own luminance in the mix.
        if (keep && s.a == 0)
            return {255, 255, 255, d.a};
        // With keep the raw source alpha is used, so opacity has no influence there.
        const int aa = keep ? s.a : a;
        // The masked walk treats the destination as opaque, and this also ends up as the stored
        // alpha.
        if (masked)
            d.a = 255;
        const int yd = Lum(d);
        // The destination's luminance is replaced by a mix of both, and each channel's distance
        // from the old luminance is added back. An opaque green source gives l = 127; on an opaque
        // (50, 60, 70) with luminance 61 the channels become 116, 126 and 136. The distance may be
        // negative, and its division truncates towards zero.
        const int l = std::min(255, (Lum(s) * aa + (255 - aa) * yd) / 255);
        const auto ch = [&](int dc) { return Clip(l + (d.a * (dc - yd)) / 255); };
        return {ch(d.b), ch(d.g), ch(d.r), d.a};
    }
    case 91:
        // The test is on the raw source alpha. A visible source whose effective alpha has rounded
        // down to 0 is still copied, and with writing it stores alpha 0.
        if (s.a == 0)
            return d;
        return {s.b, s.g, s.r, keep ? d.a : a};
    // The source only decides whether alpha survives; how much survives depends on opacity alone.
    // At op 200 the factor is 51000 >> 8 = 199 out of 255.
    case 92: d.a = s.a ? d.a * int((255 * op) >> 8) / 255 : 0; return d;
    // This mode and the next two work on the raw source alpha, so opacity is ignored.
    case 93: d.a = std::min(255, d.a + s.a); return d;
    case 94: d.a = std::min(d.a, s.a); return d;
    case 95: d.a = s.a >= d.a ? 0 : d.a - s.a; return d;
    }
    // Reached when Availability promises a rule that the switch lacks, so a mode added to one and
    // not to the other is noticed at once.
    qFatal("unhandled mode %u", mode);
    return d;
}

// ---------------------------------------------------------------------------
// Test data.

// Every number with a rule, a few without, and the extremes.
QList<unsigned> AllModes()
{
    QList<unsigned> modes;
    for (unsigned mode = 0; mode <= 31; ++mode)
        modes << mode;
    // 63, 65 and 87 have no rule but sit right beside numbers that do, as does 96 below, so a
    // range check that is off by one shows up.
    modes << 63 << 64 << 65 << 87;
    for (unsigned mode = 88; mode <= 96; ++mode)
        modes << mode;
    modes << 200 << KLBlendMode::NoRule;
    return modes;
}

// 1 reduces even an opaque source to effective alpha 0, 255 is just short of full strength, and
// 256 is full strength.
const QList<unsigned> Opacities = {1, 77, 128, 200, 255, 256};

// Channels mixing the edges of the arithmetic with plain random values.
class PixelSource
{
public:
    // The seed is fixed by the caller, so a failing row fails again with the same pixels.
    explicit PixelSource(quint32 seed) : m_random(seed) {}

    int Channel()
    {
        static const int edges[] = {0, 1, 2, 127, 128, 129, 254, 255};
        // About half the draws come from the edge list, because uniform random bytes would seldom
        // bring 0, 1, 254 or 255 together in one pixel.
        return m_random.bounded(2) ? edges[m_random.bounded(8)] : int(m_random.bounded(256));
    }
    // A braced list is evaluated from left to right, so the draws go to blue, green, red and alpha
    // in that order on any compiler. Plain function arguments would not guarantee this.
    quint32 Pixel() { return ToWord({Channel(), Channel(), Channel(), Channel()}); }
    std::vector<KLRGBA32i> Pixels(int count)
    {
        std::vector<KLRGBA32i> pixels(static_cast<size_t>(count));
        for (KLRGBA32i& p : pixels)
            p = Pixel();
        return pixels;
    }

private:
    QRandomGenerator m_random;
};

// Padded to eight digits, so the text reads alpha, red, green, blue, the reverse of the B, G, R, A
// order used for Px.
QString Describe(quint32 v) { return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')); }

// Compares one pixel with the model; the message names everything that went in.
bool Matches(Walk walk, unsigned mode, bool keep, quint32 s, quint32 d, unsigned op, int m, quint32 got,
             QString* message)
{
    // The whole word is compared, so a wrong alpha fails just like a wrong colour. The message is
    // built on a mismatch only, which keeps the large loops cheap.
    const quint32 expected = ToWord(Model(walk, mode, keep, FromWord(s), FromWord(d), op, m));
    if (got == expected)
        return true;
    *message = QStringLiteral("walk %1 mode %2 keep %3: source %4 destination %5 op %6 mask %7 gives %8, expected %9")
                   .arg(walk).arg(mode).arg(keep).arg(Describe(s), Describe(d)).arg(op).arg(m)
                   .arg(Describe(got), Describe(expected));
    return false;
}

// Also the row stride of the source, destination and mask tiles: pixel (x, y) is at y * TileSide +
// x.
constexpr int TileSide = 128;

} // namespace

// Qt Test runs the private slots as test functions and calls the matching _data slot first to fill
// the table. The pairing is by name, so renaming one of a pair needs the same change in the other.
class TestBlendModes : public QObject
{
    Q_OBJECT

private slots:
    void rowKernels_data();
    void rowKernels();
    void everyAlphaPair_data();
    void everyAlphaPair();
    void tileKernel_data();
    void tileKernel();
    void imageKernel_data();
    void imageKernel();
    void maskedPixelKernel_data();
    void maskedPixelKernel();
    void maskedImageKernel_data();
    void maskedImageKernel();
    void shortcutRuns_data();
    void shortcutRuns();
    void floatQuotients();
    void workedValues_data();
    void workedValues();
    void opacityInteger_data();
    void opacityInteger();
    void opacityClamp();
    void layerCodes_data();
    void layerCodes();
};

void TestBlendModes::rowKernels_data()
{
    PixelLoopCopyRows::AddColumn();
    QTest::addColumn<int>("walk");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    const char* walkNames[] = {"tile", "image", "masked tile", "masked image"};
    for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
        for (int walk = TileWalk; walk <= MaskedImageWalk; ++walk)
            for (unsigned mode : AllModes())
                for (bool keep : {false, true})
                    PixelLoopCopyRows::NewRow(copy, QString::asprintf("%s %u %s", walkNames[walk], mode,
                                                                      keep ? "keep" : "write"))
                        << walk << mode << keep;
}

// Row lengths on and off the vector width, every opacity, random masks, in
// every copy of the loops the processor runs.
void TestBlendModes::rowKernels()
{
    // A named object lives until the function returns, so it covers the kernel calls below. An
    // unnamed temporary would be destroyed before the first of them.
    const PixelLoopCopyRows::Running running;
    QFETCH(int, walk);
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    const bool masked = walk >= MaskedTileWalk;
    const KLBlendSource source = walk == TileWalk || walk == MaskedTileWalk ? KLBlendSource::Tile : KLBlendSource::Image;
    // The seed leaves out the loop copy, so the different copies get the same pixels for a given
    // walk, mode and flag and their failures can be compared.
    PixelSource pixels(mode * 4 + quint32(walk) * 2 + keep);
    for (int length : {1, 7, 128, 131}) {
        for (unsigned op : Opacities) {
            const std::vector<KLRGBA32i> src = pixels.Pixels(length);
            const std::vector<KLRGBA32i> mask = pixels.Pixels(length);
            // The kernel overwrites dst in place, so the old destination is kept apart for the
            // model.
            const std::vector<KLRGBA32i> before = pixels.Pixels(length);
            std::vector<KLRGBA32i> dst = before;
            if (masked)
                GetMaskedBlendRowFunction(source, mode, keep)(src.data(), dst.data(), mask.data(), length, op);
            else
                GetBlendRowFunction(source, mode, keep)(src.data(), dst.data(), length, op);
            for (int i = 0; i < length; ++i) {
                QString message;
                if (!Matches(Walk(walk), mode, keep, src[i], before[i], op, masked ? mask[i].a : 255, dst[i], &message))
                    QFAIL(qPrintable(QStringLiteral("length %1 pixel %2: ").arg(length).arg(i) + message));
            }
        }
    }
}

void TestBlendModes::everyAlphaPair_data()
{
    PixelLoopCopyRows::AddColumn();
    QTest::addColumn<int>("walk");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    // The mode step goes from 0 straight to 12 and then on to 23, which gives the 13 separable
    // modes. With two walks and both flags that makes 52 rows for each loop copy.
    for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
        for (int walk : {TileWalk, MaskedTileWalk})
            for (unsigned mode = 0; mode <= 23; mode = mode ? mode + 1 : 12)
                for (bool keep : {false, true})
                    PixelLoopCopyRows::NewRow(copy, QString::asprintf("%s %u %s", walk == TileWalk ? "tile" : "masked",
                                                                      mode, keep ? "keep" : "write"))
                        << walk << mode << keep;
}

// The separable rule divides by a per-pixel value; every pair of source and
// destination alpha, at full and at an odd opacity, must come out exact.
void TestBlendModes::everyAlphaPair()
{
    const PixelLoopCopyRows::Running running;
    QFETCH(int, walk);
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    // One pixel for each alpha pair: the low byte of the index is the source alpha and the high
    // byte the destination alpha. Index 0x6480 stands for source 128 over destination 100.
    const int count = 256 * 256;
    PixelSource pixels(mode + 1000);
    std::vector<KLRGBA32i> src(count), before(count), mask = pixels.Pixels(count);
    for (int i = 0; i < count; ++i) {
        // The random alpha is masked off before the chosen one is put in; otherwise the two would
        // be ORed together and some pairs would never occur.
        src[i] = (pixels.Pixel() & 0x00FFFFFFu) | quint32(i & 0xFF) << 24;
        before[i] = (pixels.Pixel() & 0x00FFFFFFu) | quint32(i >> 8) << 24;
    }
    // At 256 the effective alpha equals the source alpha, so in the unmasked walk the full grid of
    // pairs reaches the division. At 129 an opaque source comes down to 128.
    for (unsigned op : {256u, 129u}) {
        std::vector<KLRGBA32i> dst = before;
        if (walk == MaskedTileWalk)
            GetMaskedBlendRowFunction(KLBlendSource::Tile, mode, keep)(src.data(), dst.data(), mask.data(), count, op);
        else
            GetBlendRowFunction(KLBlendSource::Tile, mode, keep)(src.data(), dst.data(), count, op);
        for (int i = 0; i < count; ++i) {
            QString message;
            if (!Matches(Walk(walk), mode, keep, src[i], before[i], op, walk == MaskedTileWalk ? mask[i].a : 255, dst[i],
                         &message))
                QFAIL(qPrintable(message));
        }
    }
}

// A rectangle kernel's call: source position, destination position and size.
struct Rect
{
    int sx, sy, dx, dy, w, h;
};

// Every pixel of the destination tile: inside the rectangle it follows the
// model with the source pixel that sourceAt(x, y) gives, outside it stays.
// Returns the first difference, empty when there is none.
template <class SourceAt>
QString CheckRectangle(Walk walk, unsigned mode, bool keep, unsigned op, const Rect& rect,
                       const std::vector<KLRGBA32i>& before, const std::vector<KLRGBA32i>& dst, SourceAt sourceAt)
{
    for (int y = 0; y < TileSide; ++y) {
        for (int x = 0; x < TileSide; ++x) {
            const int i = y * TileSide + x;
            // The right and bottom edges are exclusive. With a width or height of 0 no pixel is
            // inside, so the whole tile must be unchanged.
            const bool inside = x >= rect.dx && x < rect.dx + rect.w && y >= rect.dy && y < rect.dy + rect.h;
            if (!inside) {
                if (quint32(dst[i]) != quint32(before[i]))
                    return QStringLiteral("pixel (%1, %2) outside the rectangle changed").arg(x).arg(y);
                continue;
            }
            QString message;
            // Moves from destination to source coordinates. For the rectangle {5, 3, 17, 9, 7, 4},
            // destination pixel (20, 10) reads source pixel (8, 4).
            const quint32 s = sourceAt(x - rect.dx + rect.sx, y - rect.dy + rect.sy);
            if (!Matches(walk, mode, keep, s, before[i], op, 255, dst[i], &message))
                return message;
        }
    }
    return QString();
}

void TestBlendModes::tileKernel_data()
{
    // This table also serves imageKernel and maskedPixelKernel, so a change to its columns must
    // suit all three tests.
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    for (unsigned mode : AllModes())
        for (bool keep : {false, true})
            QTest::addRow("%u %s", mode, keep ? "keep" : "write") << mode << keep;
}

// Rectangles at any place inside the two tiles: the rectangle follows the
// model, everything around it stays.
void TestBlendModes::tileKernel()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    // The whole tile, a small inner block, single pixels in opposite corners, a block that ends
    // exactly on the source's last column and row (3 + 125 and 120 + 8), and two empty rectangles.
    const Rect rects[] = {{0, 0, 0, 0, 128, 128}, {5, 3, 17, 9, 7, 4}, {127, 0, 0, 127, 1, 1},
                          {3, 120, 0, 0, 125, 8}, {1, 2, 3, 4, 0, 5}, {1, 2, 3, 4, 5, 0}};
    PixelSource pixels(mode * 2 + keep);
    const TileBlendFunction kernel = GetTileBlendFunction(mode, keep);
    QVERIFY(kernel);
    for (const Rect& rect : rects) {
        const std::vector<KLRGBA32i> src = pixels.Pixels(TileSide * TileSide);
        const std::vector<KLRGBA32i> before = pixels.Pixels(TileSide * TileSide);
        std::vector<KLRGBA32i> dst = before;
        const unsigned op = 200;
        kernel(src.data(), dst.data(), rect.sx, rect.sy, rect.dx, rect.dy, rect.w, rect.h, &op);
        const QString failure = CheckRectangle(TileWalk, mode, keep, op, rect, before, dst, [&](int x, int y) {
            return quint32(src[y * TileSide + x]);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void TestBlendModes::imageKernel_data() { tileKernel_data(); }

// A QImage source is read with rows of width pixels at absolute positions.
void TestBlendModes::imageKernel()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    PixelSource pixels(mode * 2 + keep + 77);
    // Neither side equals the tile's 128, so a kernel that stepped through the image with the
    // tile's row length would read the wrong pixels. Format_ARGB32 stores each pixel as the same
    // 32-bit word that FromWord splits.
    QImage image(203, 150, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            reinterpret_cast<quint32*>(image.scanLine(y))[x] = pixels.Pixel();
    // The first rectangle ends at 75 + 128 = 203 and 22 + 128 = 150, the image's far corner, and
    // the second covers the last five pixels of the last row. A read beyond the rectangle would
    // leave the image.
    const Rect rects[] = {{75, 22, 0, 0, 128, 128}, {198, 149, 120, 3, 5, 1}, {0, 0, 1, 1, 127, 7}};
    const ImageTileBlendFunction kernel = GetImageTileBlendFunction(mode, keep);
    QVERIFY(kernel);
    for (const Rect& rect : rects) {
        const std::vector<KLRGBA32i> before = pixels.Pixels(TileSide * TileSide);
        std::vector<KLRGBA32i> dst = before;
        const unsigned op = 129;
        kernel(image, dst.data(), rect.sx, rect.sy, rect.dx, rect.dy, rect.w, rect.h, &op);
        const QString failure = CheckRectangle(ImageWalk, mode, keep, op, rect, before, dst,
                                               [&](int x, int y) { return quint32(image.pixel(x, y)); });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void TestBlendModes::maskedPixelKernel_data() { tileKernel_data(); }

// One pixel a call, at its own position in each of the three tiles.
void TestBlendModes::maskedPixelKernel()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    PixelSource pixels(mode * 2 + keep + 99);
    const std::vector<KLRGBA32i> src = pixels.Pixels(TileSide * TileSide);
    const std::vector<KLRGBA32i> mask = pixels.Pixels(TileSide * TileSide);
    const std::vector<KLRGBA32i> before = pixels.Pixels(TileSide * TileSide);
    std::vector<KLRGBA32i> dst = before;
    const MaskedPixelBlendFunction kernel = GetMaskedPixelBlendFunction(mode, keep);
    QVERIFY(kernel);
    const unsigned op = 255;
    // Source, destination and mask positions, each as x then y. The first two rows use different
    // places in the three tiles, so mixed-up coordinates are very likely to show.
    const int positions[][6] = {{0, 0, 127, 127, 64, 3}, {127, 5, 0, 0, 0, 127}, {9, 9, 9, 9, 9, 9}};
    for (const auto& p : positions) {
        kernel(src.data(), dst.data(), mask.data(), p[0], p[1], p[2], p[3], p[4], p[5], 0, 0, &op);
        const int i = p[3] * TileSide + p[2];
        QString message;
        if (!Matches(MaskedTileWalk, mode, keep, src[p[1] * TileSide + p[0]], before[i], op,
                     mask[p[5] * TileSide + p[4]].a, dst[i], &message))
            QFAIL(qPrintable(message));
        // Putting the one checked pixel back lets the comparison after the loop prove that none of
        // the calls touched any other pixel.
        dst[i] = before[i];
    }
    QVERIFY(dst == before);
}

void TestBlendModes::maskedImageKernel_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("outsideVisible");
    QTest::addColumn<int>("maskWidth");
    QTest::addColumn<int>("maskHeight");
    QTest::addColumn<bool>("maskTile");
    // Mode 0 is the one expected to blend; the others, including 200, which has no rule, must
    // leave the destination unchanged.
    for (unsigned mode : {0u, 3u, 13u, 90u, 200u})
        for (bool keep : {false, true})
            for (bool visible : {false, true}) {
                const char* flags = visible ? "visible" : "hidden";
                const char* variant = keep ? "keep" : "write";
                // The rectangle is 20 by 10, so 12 by 6 masks its top-left part, 20 by 10 covers
                // it exactly, and 40 by 3 is wider but shorter. The last three rows are the ways
                // to have no mask: a null tile, a zero width and a negative height.
                QTest::addRow("%u %s %s part", mode, variant, flags) << mode << keep << visible << 12 << 6 << true;
                QTest::addRow("%u %s %s whole", mode, variant, flags) << mode << keep << visible << 20 << 10 << true;
                QTest::addRow("%u %s %s wide", mode, variant, flags) << mode << keep << visible << 40 << 3 << true;
                QTest::addRow("%u %s %s no tile", mode, variant, flags) << mode << keep << visible << 12 << 6 << false;
                QTest::addRow("%u %s %s no width", mode, variant, flags) << mode << keep << visible << 0 << 6 << true;
                QTest::addRow("%u %s %s no height", mode, variant, flags) << mode << keep << visible << 12 << -1 << true;
            }
}

// A QImage source through a mask: mask values in the top-left part; the rest
// blends unmasked or stays by the outside-visible flag; only Source Over does
// anything.
void TestBlendModes::maskedImageKernel()
{
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    QFETCH(bool, outsideVisible);
    QFETCH(int, maskWidth);
    QFETCH(int, maskHeight);
    QFETCH(bool, maskTile);
    PixelSource pixels(7);
    QImage image(50, 40, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            reinterpret_cast<quint32*>(image.scanLine(y))[x] = pixels.Pixel();
    const std::vector<KLRGBA32i> mask = pixels.Pixels(TileSide * TileSide);
    const std::vector<KLRGBA32i> before = pixels.Pixels(TileSide * TileSide);
    std::vector<KLRGBA32i> dst = before;
    // The positions differ from each other so that swapped arguments show. The mask starts at
    // column 101, where a width of 40 would run past the tile's 128 columns, so mask reads must
    // stop at the rectangle's 20 columns.
    const int sx = 13, sy = 21, dx = 100, dy = 50, w = 20, h = 10, mx = 101, my = 3;
    const unsigned op = 256;
    GetMaskedImageTileBlendFunction(mode, keep)(image, dst.data(), sx, sy, dx, dy, w, h, &op,
                                                maskTile ? mask.data() : nullptr, mx, my, maskWidth, maskHeight,
                                                outsideVisible);
    // With a null tile or a size that is not positive, the whole rectangle counts as lying outside
    // the mask, and the outside-visible flag alone decides what happens.
    const bool anyMask = maskTile && maskWidth > 0 && maskHeight > 0;
    for (int y = 0; y < TileSide; ++y) {
        for (int x = 0; x < TileSide; ++x) {
            const int i = y * TileSide + x;
            const int col = x - dx, row = y - dy;
            const bool inside = col >= 0 && col < w && row >= 0 && row < h;
            // col and row may be negative here. That does no harm, because the inside test comes
            // first below and hasMask is used only for pixels in the rectangle.
            const bool hasMask = anyMask && col < maskWidth && row < maskHeight;
            if (!inside || (!hasMask && !outsideVisible)) {
                QCOMPARE(quint32(dst[i]), quint32(before[i]));
                continue;
            }
            // Outside the mask a visible pixel blends as if under a full mask: 255 * alpha / 255
            // changes nothing.
            const int m = hasMask ? mask[(my + row) * TileSide + mx + col].a : 255;
            QString message;
            if (!Matches(MaskedImageWalk, mode, keep, image.pixel(sx + col, sy + row), before[i], op, m, dst[i],
                         &message))
                QFAIL(qPrintable(message));
        }
    }
}

void TestBlendModes::shortcutRuns_data()
{
    PixelLoopCopyRows::AddColumn();
    QTest::addColumn<int>("walk");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    const char* walkNames[] = {"tile", "image", "masked tile", "masked image"};
    // The masked QImage walk gets rows for mode 0 only, since the other modes leave the
    // destination alone there and have no runs to shorten.
    for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
        for (int walk = TileWalk; walk <= MaskedImageWalk; ++walk)
            for (unsigned mode = 0; mode <= 23; mode = mode ? mode + 1 : 12)
                for (bool keep : {false, true})
                    if (walk != MaskedImageWalk || mode == 0)
                        PixelLoopCopyRows::NewRow(copy, QString::asprintf("%s %u %s", walkNames[walk], mode,
                                                                          keep ? "keep" : "write"))
                            << walk << mode << keep;
}

// The row loops take shortcuts for runs whose effective alpha is 0 or 255 all
// through; rows made of stretches of transparent source, zero mask, opaque
// source under a full mask and plain random pixels, at lengths and places
// that put the stretches on and off the runs, must still follow the model.
void TestBlendModes::shortcutRuns()
{
    const PixelLoopCopyRows::Running running;
    QFETCH(int, walk);
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    enum Stretch
    {
        Random,
        TransparentSource,
        ZeroMask,
        Opaque,
        StretchKinds
    };
    const bool masked = walk >= MaskedTileWalk;
    const KLBlendSource source = walk == TileWalk || walk == MaskedTileWalk ? KLBlendSource::Tile : KLBlendSource::Image;
    PixelSource pixels(mode * 4 + quint32(walk) * 2 + keep + 500);
    // A second generator, seeded by the mode alone, lays out the stretches, so a mode has the same
    // layout in each walk and with either flag.
    QRandomGenerator random(mode + 17);
    const int length = 3000;
    // An opaque source has effective alpha 255 only at 256. At 255 it is 254, so the opaque
    // shortcut must not be taken, and at 1 everything rounds down to 0.
    for (unsigned op : {256u, 255u, 1u}) {
        std::vector<KLRGBA32i> src = pixels.Pixels(length), mask = pixels.Pixels(length);
        const std::vector<KLRGBA32i> before = pixels.Pixels(length);
        // The inner loop advances i, which is why there is no step here. A stretch is 1 to 100
        // pixels long, so each pass makes progress, and the last one is cut at the end of the row.
        for (int i = 0; i < length;) {
            const int end = std::min(length, i + 1 + int(random.bounded(100)));
            const int kind = int(random.bounded(int(StretchKinds)));
            for (; i < end; ++i) {
                // Only the alpha is cleared. The random colour stays, so a shortcut that let a
                // transparent pixel's colour through would be seen.
                if (kind == TransparentSource)
                    src[i] = quint32(src[i]) & 0x00FFFFFFu;
                else if (kind == ZeroMask)
                    mask[i] = quint32(mask[i]) & 0x00FFFFFFu;
                else if (kind == Opaque) {
                    // Both alphas are raised, because in the masked walks an opaque source under a
                    // partial mask is not at full strength.
                    src[i] = quint32(src[i]) | 0xFF000000u;
                    mask[i] = quint32(mask[i]) | 0xFF000000u;
                }
            }
        }
        std::vector<KLRGBA32i> dst = before;
        if (masked)
            GetMaskedBlendRowFunction(source, mode, keep)(src.data(), dst.data(), mask.data(), length, op);
        else
            GetBlendRowFunction(source, mode, keep)(src.data(), dst.data(), length, op);
        for (int i = 0; i < length; ++i) {
            QString message;
            if (!Matches(Walk(walk), mode, keep, src[i], before[i], op, masked ? mask[i].a : 255, dst[i], &message))
                QFAIL(qPrintable(QStringLiteral("pixel %1: ").arg(i) + message));
        }
    }
}

// The rules divide by per-pixel values in single precision; every numerator
// and divisor they can pass must give the truncated integer quotient. So must
// the shift-and-add division by 255 over its range.
void TestBlendModes::floatQuotients()
{
    for (unsigned x = 0; x <= 65534; ++x) {
        if (KLBlendRules::DivideBy255(x) != x / 255)
            QFAIL(qPrintable(QStringLiteral("DivideBy255(%1)").arg(x)));
    }
    // Divisor 0 is left out, as the separable rule settles a zero result alpha before it divides.
    for (unsigned d = 1; d <= 255; ++d) {
        const KLBlendRules::SharedDivisor shared(d);
        // Below 2^17, with a quotient below 1024.
        const unsigned sharedEnd = std::min(1u << 17, 1024 * d);
        // ExactQuotient is checked up to 2^17 for each divisor, SharedDivisor only while the
        // quotient stays below 1024. For d = 3 that ends at 3072; from d = 128 on, the limit is
        // the full 2^17.
        for (unsigned n = 0; n < (1u << 17); ++n) {
            const unsigned expected = n / d;
            if (KLBlendRules::ExactQuotient(n, d) != expected)
                QFAIL(qPrintable(QStringLiteral("ExactQuotient(%1, %2)").arg(n).arg(d)));
            if (n < sharedEnd && shared.Of(n) != expected)
                QFAIL(qPrintable(QStringLiteral("SharedDivisor(%1).Of(%2)").arg(d).arg(n)));
        }
    }
}

void TestBlendModes::workedValues_data()
{
    QTest::addColumn<int>("walk");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<unsigned>("op");
    QTest::addColumn<int>("mask");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("destination");
    QTest::addColumn<quint32>("expected");
    // Pixels written B, G, R, A.
    const auto px = [](int b, int g, int r, int a) { return ToWord({b, g, r, a}); };
    // These rows run the tiled walk with alpha written, full opacity and a full mask, so the
    // expected values show the bare rule. Rows that need another setting are spelled out below.
    const auto add = [&](const char* name, unsigned mode, quint32 s, quint32 d, quint32 expected) {
        QTest::newRow(name) << int(TileWalk) << mode << false << 256u << 255 << s << d << expected;
    };
    // With an opaque destination this is a plain mix by alpha: blue is (50 * 127 + 100 * 128) /
    // 255 = 75.
    add("over onto opaque", 0, px(100, 150, 200, 128), px(50, 50, 50, 255), px(75, 100, 125, 255));
    add("over onto empty", 0, px(100, 150, 200, 128), px(50, 50, 50, 0), px(100, 150, 200, 128));
    add("over onto half", 0, px(100, 150, 200, 128), px(50, 50, 50, 100), px(86, 122, 158, 177));
    add("over opaque replaces", 0, px(1, 2, 3, 255), px(200, 100, 50, 17), px(1, 2, 3, 255));
    // With both pixels opaque the result is the blend function's own value. Here that is the
    // truncated product over 255: 10 * 50 / 255 = 1, 100 * 60 / 255 = 23 and 200 * 70 / 255 = 54.
    add("multiply", 13, px(10, 100, 200, 255), px(50, 60, 70, 255), px(1, 23, 54, 255));
    add("overlay", 15, px(200, 100, 0, 255), px(100, 200, 255, 255), px(156, 189, 255, 255));
    add("color burn", 19, px(0, 128, 255, 255), px(255, 100, 100, 255), px(0, 0, 100, 255));
    add("color dodge", 18, px(255, 128, 0, 255), px(0, 100, 100, 255), px(255, 200, 100, 255));
    add("soft light", 21, px(0, 255, 100, 255), px(0, 255, 200, 255), px(0, 255, 194, 255));
    add("luminosity", 90, px(0, 255, 0, 255), px(100, 100, 100, 255), px(127, 127, 127, 255));
    add("luminance to alpha", 64, px(0, 255, 0, 255), px(9, 9, 9, 100), px(9, 9, 9, 127));
    add("screen black on black", 14, px(0, 0, 0, 255), px(0, 0, 0, 255), px(1, 1, 1, 255));
    add("plus clamps the channel", 12, px(200, 200, 200, 255), px(200, 200, 200, 255), px(255, 255, 255, 255));
    add("separable empty on empty", 13, px(9, 8, 7, 0), px(6, 5, 4, 0), px(0, 0, 0, 0));
    add("alpha add saturates", 93, px(1, 2, 3, 200), px(4, 5, 6, 100), px(4, 5, 6, 255));
    add("alpha subtract floors", 95, px(1, 2, 3, 100), px(4, 5, 6, 60), px(4, 5, 6, 0));
    add("luminance to grey of empty", 89, px(10, 20, 30, 0), px(4, 5, 6, 7), px(255, 255, 255, 255));
    add("unknown mode is source over", 26, px(100, 150, 200, 128), px(50, 50, 50, 255), px(75, 100, 125, 255));
    // This row and the next mark the threshold of mode 2: source alpha 1 at op 255 gives 255 >> 8
    // = 0 and changes nothing, while at op 256 it gives 1 and clears the alpha.
    QTest::newRow("clear below one step") << int(TileWalk) << 2u << false << 255u << 255 << px(1, 2, 3, 1)
                                          << px(4, 5, 6, 7) << px(4, 5, 6, 7);
    QTest::newRow("clear from one step") << int(TileWalk) << 2u << false << 256u << 255 << px(1, 2, 3, 1)
                                         << px(4, 5, 6, 7) << px(4, 5, 6, 0);
    QTest::newRow("empty separable keeping alpha") << int(TileWalk) << 22u << true << 256u << 255 << px(9, 8, 7, 0)
                                                   << px(6, 5, 4, 0) << px(0, 0, 0, 0);
    QTest::newRow("unknown mode writes alpha when kept") << int(TileWalk) << 4u << true << 256u << 255
                                                         << px(100, 150, 200, 128) << px(50, 50, 50, 100)
                                                         << px(86, 122, 158, 177);
    // The effective alpha is 200 * 128 >> 8 = 100. Over an empty destination the colour passes
    // through unscaled and only the alpha shows the opacity.
    QTest::newRow("image over at half") << int(ImageWalk) << 0u << false << 128u << 255 << px(30, 60, 90, 200)
                                        << px(0, 0, 0, 0) << px(30, 60, 90, 100);
    QTest::newRow("image luminosity copies") << int(ImageWalk) << 90u << false << 256u << 255 << px(30, 60, 90, 200)
                                             << px(1, 2, 3, 4) << px(30, 60, 90, 200);
    QTest::newRow("masked alpha to grey") << int(MaskedTileWalk) << 88u << false << 256u << 77 << px(30, 60, 90, 200)
                                          << px(1, 2, 3, 4) << px(200, 200, 200, 77);
    // With effective alpha 0 the formula gives the old pixel back exactly: w = 255 * 4 = 1020, r =
    // 4, and blue is 1 * 1020 / (4 * 255) = 1. This is what allows a kernel to skip such runs over
    // a visible destination.
    QTest::newRow("mask 0 keeps a visible pixel") << int(MaskedTileWalk) << 13u << false << 256u << 0
                                                  << px(30, 60, 90, 200) << px(1, 2, 3, 4) << px(1, 2, 3, 4);
}

// The values worked out by hand for the modes, through the row kernels.
void TestBlendModes::workedValues()
{
    QFETCH(int, walk);
    QFETCH(unsigned, mode);
    QFETCH(bool, keep);
    QFETCH(unsigned, op);
    QFETCH(int, mask);
    QFETCH(quint32, source);
    QFETCH(quint32, destination);
    QFETCH(quint32, expected);
    // The table holds no masked QImage rows, so two source kinds and a single masked branch are
    // enough. A row for that walk would need this choice extended.
    const KLBlendSource kind = walk == ImageWalk ? KLBlendSource::Image : KLBlendSource::Tile;
    const KLRGBA32i s(source), m(quint32(mask) << 24);
    KLRGBA32i d(destination);
    if (walk == MaskedTileWalk)
        GetMaskedBlendRowFunction(kind, mode, keep)(&s, &d, &m, 1, op);
    else
        GetBlendRowFunction(kind, mode, keep)(&s, &d, 1, op);
    // Compared as text so that a failure prints both pixels in hexadecimal.
    QCOMPARE(Describe(d), Describe(expected));
}

void TestBlendModes::opacityInteger_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<unsigned>("expected");
    QTest::newRow("opaque") << 1.0 << 256u;
    QTest::newRow("half") << 0.5 << 128u;
    // The fraction is cut off, not rounded: 0.999 * 256 = 255.7 gives 255, and 0.003 * 256 = 0.77
    // gives 0.
    QTest::newRow("truncated") << 0.999 << 255u;
    QTest::newRow("below one step") << 0.003 << 0u;
    QTest::newRow("zero") << 0.0 << 0u;
    QTest::newRow("above opaque") << 1.5 << 256u;
    // Converting a double beyond the integer's range is undefined in C++, so the huge, infinite
    // and NaN rows call for limits applied before the conversion.
    QTest::newRow("huge") << 1e300 << 256u;
    QTest::newRow("negative") << -0.5 << 0u;
    QTest::newRow("negative huge") << -1e300 << 0u;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0u;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 256u;
}

// The opacity integer never leaves 0..256, so the rules' unsigned arithmetic
// cannot wrap.
void TestBlendModes::opacityInteger()
{
    QFETCH(double, opacity);
    QFETCH(unsigned, expected);
    QCOMPARE(KLBlendOpacity(opacity), expected);
    // Values already in range must pass through the clamp unchanged.
    QCOMPARE(KLBlendClampOpacity(expected), expected);
}

// An opacity integer made elsewhere is kept at full strength at most.
void TestBlendModes::opacityClamp()
{
    // The first value above the limit and the largest one an unsigned can hold.
    QCOMPARE(KLBlendClampOpacity(257), 256u);
    QCOMPARE(KLBlendClampOpacity(0xFFFFFFFFu), 256u);
}

void TestBlendModes::layerCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<unsigned>("mode");
    // The index is the layer code and the entry the mode number. The order is not that of the mode
    // numbers, so the mapping cannot be replaced by adding an offset.
    const unsigned modes[] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
    for (int code = 0; code <= 12; ++code)
        QTest::addRow("code %d", code) << code << modes[code];
    QTest::newRow("code 32") << 32 << 8u;
    QTest::newRow("code 90") << 90 << 90u;
    // Codes next to valid ones, on either side, must give the no-mode value and not a neighbour's
    // mode.
    QTest::newRow("code 13") << 13 << 0xFFFFFFFFu;
    QTest::newRow("code 31") << 31 << 0xFFFFFFFFu;
    QTest::newRow("code -1") << -1 << 0xFFFFFFFFu;
    QTest::newRow("code 91") << 91 << 0xFFFFFFFFu;
}

void TestBlendModes::layerCodes()
{
    QFETCH(int, code);
    QFETCH(unsigned, mode);
    QCOMPARE(KLBlendModeFromLayerCode(code), mode);
}

// The moc file is included after this line because the Q_OBJECT class is defined in this source
// file and not in a header; without it the class's meta-object code would be missing at link time.
VARNEX_TEST_MAIN(TestBlendModes)
#include "tst_blendmodes.moc"
