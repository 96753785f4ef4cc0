/*
 * Predicts what a composition leaves in the destination and runs BlendOn or BlendMaskOn on the
 * same inputs for comparison. A test builds Inputs, which hold the source in plain, tiled and
 * QImage form, and describes the operation in a Call. Run passes both to the library, FromTiled
 * turns the result back into a plain array, and Difference compares that with what
 * Inputs::Expected returns. On the reference side ExpectedResult lines up the rectangles and the
 * mask, KindOf decides how the walk treats the mode, and Expected works out the single pixel.
 */
#pragma once
// A plain per-pixel reference of layer compositing and the fixtures that run
// the library's walks against it: pixels in plain arrays, random inputs that
// hit the rules' corner cases, conversions to tiled images and QImages, and a
// readable report of the first pixel that differs.

#include "KLCompositing.h"
#include "KLImage"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace BlendReference
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
// Must equal the tile size in RGBAImage, because ToTiled and FromTiled use it both as the step
// between tiles and as the row stride inside one.
constexpr int kTile = 128;

// ---------------------------------------------------------------------------
// A plain per-pixel reference of the compositing rules, written from the rule
// tables on its own (no code shared with the library).

enum class Walk
{
    // The name gives the form of the source. The two mask walks go through BlendMaskOn, and their
    // mask is tiled in both cases.
    Tiled,
    Image,
    TiledMask,
    ImageMask
};

inline const char* WalkName(Walk walk)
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

// Blue is the lowest byte and alpha the highest, so a pixel reads 0xAARRGGBB, as in QImage's
// ARGB32.
inline int B(quint32 p) { return int(p & 0xFF); }
inline int G(quint32 p) { return int((p >> 8) & 0xFF); }
inline int R(quint32 p) { return int((p >> 16) & 0xFF); }
inline int A(quint32 p) { return int(p >> 24); }
// Each value must already lie in 0 to 255. Nothing is masked here, so a green of 256 would set the
// lowest bit of red.
inline quint32 Make(int b, int g, int r, int a) { return quint32(b) | quint32(g) << 8 | quint32(r) << 16 | quint32(a) << 24; }
// The weights add up to 32, which the shift divides out, so a grey pixel keeps its value: 255 * 32
// >> 5 is 255.
inline int Luma(quint32 p) { return (5 * B(p) + 16 * G(p) + 11 * R(p)) >> 5; }
inline int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

inline bool IsSeparable(unsigned mode) { return mode == 0 || (mode >= 12 && mode <= 23); }

// Blends one source channel s with one destination channel d, before any alpha is applied. The
// result may exceed 255 (mode 12 gives 400 for 200 and 200), and Separable limits it after
// weighting. Divisions truncate, so the order of operations is part of the rule.
inline int BlendOf(unsigned mode, int s, int d)
{
    switch (mode)
    {
    case 0: return s;
    case 12: return s + d;
    case 13: return s * d / 255;
    // The shift divides by 256, not 255, so black on black gives 255 - (65025 >> 8) = 1, not 0.
    case 14: return 255 - (((255 - s) * (255 - d)) >> 8);
    // Same formula as mode 20, but here the destination picks the branch and there the source
    // does.
    case 15: return d < 128 ? 2 * s * d / 255 : 255 - (2 * (255 - s) * (255 - d)) / 255;
    case 16: return std::min(s, d);
    case 17: return std::max(s, d);
    // The test for 255 also keeps the divisor from being zero; in mode 19 the test for 0 does the
    // same.
    case 18: return s == 255 ? 255 : std::min(255, d * 255 / (255 - s));
    case 19: return s == 0 ? 0 : std::max(0, 255 - (256 * (255 - d)) / s);
    case 20: return s < 128 ? 2 * s * d / 255 : 255 - (2 * (255 - s) * (255 - d)) / 255;
    case 21:
    {
        // Halving s drops its lowest bit, so 128 and 129 give the same result. With s = 128, k is
        // 64 and d = 100 gives 256 * 100 / 255, cut to 100.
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

// Composes s onto d with source alpha a. Each channel is a weighted sum of the source where the
// destination is transparent, the destination where the source is, and the blended value where
// they overlap, divided by the resulting alpha r. For s = 200, d = 100, a = 128 and dA = 255 in
// mode 0, r is 255 and the channel is 9766500 / 65025 = 150. With keep the colours are the same
// and only the stored alpha differs.
inline quint32 Separable(unsigned mode, bool keep, quint32 s, quint32 d, int a)
{
    const int dA = A(d);
    const qint64 w = qint64(255 - a) * dA;
    const qint64 r = std::min<qint64>(255, (w + 255 * a) / 255);
    // r is 0 just when a and dA are both 0. Returning here avoids a division by zero and clears
    // the colour too.
    if (r == 0)
        return 0;
    const auto channel = [&](int sc, int dc) {
        const qint64 n = qint64(sc) * (255 - dA) * a + qint64(dc) * w + qint64(dA) * a * BlendOf(mode, sc, dc);
        // r was truncated, so the quotient can pass 255: with a = dA = 1 and two white pixels in
        // mode 0 it is 129795 / 255 = 509.
        return int(std::min<qint64>(255, n / (r * 255)));
    };
    return Make(channel(B(s), B(d)), channel(G(s), G(d)), channel(R(s), R(d)), keep ? dA : int(r));
}

// How a walk treats a mode: by the mode's own rule, by leaving the destination as it is, or as
// mode 0 with keep off.
enum class Kind
{
    Rule,
    Nothing,
    Fallback
};

inline bool In(unsigned mode, std::initializer_list<unsigned> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// The table of supported modes, which depends on the walk and on keep. A change to what a library
// walk supports has to be mirrored here, or Expected applies the wrong rule.
inline Kind KindOf(Walk walk, unsigned mode, bool keep)
{
    // Mode 0 is left out here, so the lists below name it themselves.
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
        // These four change the destination's alpha alone, so with keep there is nothing left for
        // them to do.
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
    // With a mask and a QImage source, modes other than 0 leave the destination untouched.
    case Walk::ImageMask: return mode == 0 ? Kind::Rule : Kind::Nothing;
    }
    return Kind::Nothing;
}

// The destination pixel after composing s onto d; m is the mask value (255
// where a visible pixel has none).
inline quint32 Expected(Walk walk, unsigned mode, bool keep, quint32 s, quint32 d, int m, unsigned op)
{
    switch (KindOf(walk, mode, keep))
    {
    case Kind::Nothing: return d;
    case Kind::Fallback:
        // Both are reset before the alpha is worked out, because the choice of formula below
        // depends on them. The destination's alpha can therefore change even though the call asked
        // to keep it.
        mode = 0;
        keep = false;
        break;
    case Kind::Rule: break;
    }
    const int sA = A(s);
    const int dA = A(d);
    // op runs from 0 to 256, so full opacity leaves sA unchanged and op = 128 turns 200 into 100.
    const int plain = int((unsigned(sA) * op) >> 8);
    int a = plain;
    // The first formula truncates twice, the second once, over 65280 = 255 * 256. For sA = 255, op
    // = 128 and m = 128 they give 63 and 64, so they can't be swapped.
    if (walk == Walk::TiledMask)
        a = (mode == 0 && !keep) || mode == 64 || mode == 90 ? m * plain / 255 : int(unsigned(m * sA) * op / 65280);
    else if (walk == Walk::ImageMask)
        a = plain * m / 255;
    // The QImage walk treats mode 90 as mode 3, so the luminance rule below is not reached from
    // it.
    if (walk == Walk::Image && mode == 90)
        mode = 3;

    if (IsSeparable(mode))
        return Separable(mode, keep, s, d, a);
    const auto withAlpha = [](quint32 p, int alpha) { return (p & 0x00FFFFFFu) | quint32(alpha) << 24; };
    const auto bits = [&](quint32 colour, int alpha) { return keep ? withAlpha(colour, dA) : withAlpha(colour, alpha); };
    switch (mode)
    {
    // The condition holds when the source alpha after opacity is at least 1. The colour stays and
    // only the alpha is cleared.
    case 2: return unsigned(sA) * op >= 256 ? withAlpha(d, 0) : d;
    case 3: return keep ? withAlpha(s, dA) : withAlpha(s, a);
    case 6: return withAlpha(d, dA * a / 255);
    case 8: return withAlpha(d, (255 - a) * dA / 255);
    case 24: return bits(d | s, dA | a);
    case 25: return bits(d & s, dA & a);
    case 31: return bits(d & ~s, dA & ~a & 0xFF);
    // Moves the destination's alpha towards the source's luminance: luminance 255 with a = 128
    // over alpha 0 gives 128.
    case 64: return withAlpha(d, std::min(255, (Luma(s) * a + dA * (255 - a)) / 255));
    case 88:
        // The grey is the source alpha after opacity but before the mask. Without keep the mask
        // value itself becomes the alpha.
        if (walk == Walk::TiledMask)
            return keep ? Make(plain, plain, plain, dA) : Make(plain, plain, plain, m);
        return Make(plain, plain, plain, keep ? dA : 255);
    case 89:
        if (sA == 0)
            return Make(255, 255, 255, keep ? dA : 255);
        return Make(Luma(s), Luma(s), Luma(s), keep ? dA : 255);
    // Replaces the destination's luminance by a mix of both luminances and keeps each channel's
    // distance from it. Luminances 200 and 100 with weight 128 give l = 150, so over an opaque
    // pixel a channel of 120 becomes 150 + 20 = 170.
    case 90:
    {
        if (keep && sA == 0)
            return Make(255, 255, 255, dA);
        // With keep the weight is the bare source alpha, so opacity has no influence on it.
        const int weight = keep ? sA : a;
        const int yd = Luma(d);
        const int l = std::min(255, (Luma(s) * weight + (255 - weight) * yd) / 255);
        // Under a mask the distances are not scaled by the destination's alpha, and the result is
        // opaque.
        if (walk == Walk::TiledMask)
            return Make(Clamp(l + B(d) - yd), Clamp(l + G(d) - yd), Clamp(l + R(d) - yd), 255);
        const auto channel = [&](int dc) { return Clamp(l + dA * (dc - yd) / 255); };
        return Make(channel(B(d)), channel(G(d)), channel(R(d)), dA);
    }
    // Like mode 3, except that a fully transparent source pixel leaves the destination alone.
    case 91:
        if (sA == 0)
            return d;
        return keep ? withAlpha(s, dA) : withAlpha(s, a);
    // The source alpha only decides whether the pixel survives; the scaling comes from opacity.
    // With op = 128 the factor is 127, so alpha 200 becomes 99.
    case 92: return withAlpha(d, sA ? dA * int((255 * op) >> 8) / 255 : 0);
    // This mode and the next two use the source alpha without opacity.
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

    // Does not check the range; callers test the point against Rect() or loop within the size.
    quint32 At(int x, int y) const { return data[size_t(y) * size_t(width) + size_t(x)]; }
    QRect Rect() const { return QRect(0, 0, width, height); }
};

// Bytes that reach the rules' corner cases more often than chance would: 12
// bits of one draw a byte, 4 of them pick a special value 7 times in 16.
inline Pixels MakeRandomPixels(int width, int height, quint32 seed)
{
    static const int special[] = {0, 1, 127, 128, 200, 254, 255};
    std::mt19937_64 random(seed);
    Pixels p{width, height, std::vector<quint32>(size_t(width) * size_t(height))};
    for (quint32& v : p.data)
    {
        // One 64-bit draw serves the four bytes with 48 of its bits. The engine's sequence is
        // fixed by the C++ standard and no distribution is used, so a seed gives the same pixels
        // on every platform.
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
inline const Pixels& RandomPixels(int width, int height, quint32 seed)
{
    // Inserting into a std::map does not move its elements, so references returned earlier stay
    // valid.
    static std::map<std::tuple<int, int, quint32>, Pixels> made;
    const auto key = std::make_tuple(width, height, seed);
    auto it = made.find(key);
    if (it == made.end())
        it = made.emplace(key, MakeRandomPixels(width, height, seed)).first;
    return it->second;
}

inline RGBAImage ToTiled(const Pixels& p)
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
                    // Tiles at the right and bottom edge reach past the picture, and that part is
                    // filled with 0. At width 200, column 72 of the second tile is x = 200 and is
                    // already outside.
                    tile[y * kTile + x] = ix < p.width && iy < p.height ? p.At(ix, iy) : 0;
                }
            }
        }
    }
    return image;
}

inline QImage ToQImage(const Pixels& p)
{
    // ARGB32 is not premultiplied and has the same layout as Make, so rows can be copied as they
    // are.
    QImage image(p.width, p.height, QImage::Format_ARGB32);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(image.scanLine(y), &p.data[size_t(y) * size_t(p.width)], size_t(p.width) * 4);
    return image;
}

inline Pixels FromTiled(const RGBAImage& image)
{
    Pixels p{image.GetWidth(), image.GetHeight(), std::vector<quint32>(size_t(image.GetWidth()) * size_t(image.GetHeight()))};
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            // constData with a read lock leaves a shared tile shared.
            KLTileReadLock lock(image.GetTile(tx, ty)->constData());
            const quint32* tile = reinterpret_cast<const quint32*>(lock.Data());
            const int x0 = int(tx) * kTile;
            // Cuts the last tile column to the picture: at width 200 the second tile starts at 128
            // and gives 72 columns.
            const int columns = std::min(p.width - x0, kTile);
            for (int y = int(ty) * kTile; y < std::min(p.height, int(ty + 1) * kTile); ++y)
                std::memcpy(&p.data[size_t(y) * size_t(p.width) + size_t(x0)], tile + (y % kTile) * kTile,
                            size_t(columns) * 4);
        }
    }
    return p;
}

// The arguments of one library call. The walks without a mask ignore maskRect and outsideVisible.
struct Call
{
    QRect sourceRect;
    QRect destinationRect;
    QRect maskRect;
    // Outside the mask, true composes the pixel as if the mask were 255 there and false skips it.
    bool outsideVisible = false;
    unsigned mode = 0;
    bool keep = false;
    double opacity = 1.0;
};

inline unsigned OpacityInteger(double opacity)
{
    return unsigned(std::min(256.0, std::trunc(opacity * 256.0)));
}

// What the call should leave in the destination, pixel by pixel.
inline Pixels ExpectedResult(Walk walk, const Call& call, const Pixels& source, const Pixels& destination, const Pixels& mask)
{
    // Starting from a copy means that skipped pixels keep their old value.
    Pixels result = destination;
    const unsigned op = OpacityInteger(call.opacity);
    if (op == 0)
        return result;
    const bool masked = walk == Walk::TiledMask || walk == Walk::ImageMask;
    // Nothing is scaled: the smaller width and height of the two rectangles count, measured from
    // their top left corners.
    const int width = std::min(call.sourceRect.width(), call.destinationRect.width());
    const int height = std::min(call.sourceRect.height(), call.destinationRect.height());
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const QPoint d = call.destinationRect.topLeft() + QPoint(x, y);
            const QPoint s = call.sourceRect.topLeft() + QPoint(x, y);
            // The rectangles may reach past the pictures, and pairs with either point outside are
            // skipped.
            if (!destination.Rect().contains(d) || !source.Rect().contains(s))
                continue;
            int m = 255;
            if (masked)
            {
                const QPoint mp = call.maskRect.topLeft() + QPoint(x, y);
                // The point must lie in both the mask rectangle and the mask picture. The mask
                // value is that pixel's alpha.
                if (call.maskRect.contains(mp) && mask.Rect().contains(mp))
                    m = A(mask.At(mp.x(), mp.y()));
                else if (!call.outsideVisible)
                    continue;
            }
            quint32& out = result.data[size_t(d.y()) * size_t(result.width) + size_t(d.x())];
            // Each destination pixel is visited once, so out still holds its original value when
            // it is read here.
            out = Expected(walk, call.mode, call.keep, source.At(s.x(), s.y()), out, m, op);
        }
    }
    return result;
}

// The inputs of a call, in every form the walks take them.
struct Inputs
{
    // Members are initialised in the order of declaration, and the tiled and QImage forms are
    // built from these, so the plain pictures must stay declared first.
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

inline RGBAImage Run(Walk walk, const Call& call, const Inputs& in)
{
    // A fresh destination for each run, so the same Inputs can serve many calls.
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

inline QString Hex(quint32 v)
{
    // Eight digits, alpha first: Make(1, 2, 3, 4) prints as 04030201.
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

// An empty string when equal, else where and how the first pixel differs.
inline QString Difference(const Pixels& actual, const Pixels& expected, const Pixels* before = nullptr)
{
    // Must come before the loop, which reads both pictures at the same coordinates. A picture
    // passed as before needs that size too.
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
} // namespace BlendReference
