#pragma once
// The samplers of the resampling: for a destination pixel (x, y) they map its
// centre through the inverse transform and answer, as KLSampleWalk asks, with
// the value to write or false to leave the pixel. A sample is taken only when
// the source pixel under it lies inside the source. Source tiles are read
// through KLSourceTilesPrivate; the arithmetic is KLResampleKernels.

#include "KLImage"
#include "KLResampleKernelsPrivate.h"
#include "KLSourceTilesPrivate.h"

#include <QtGui/QTransform>

#include <algorithm>

namespace KLResamplePrivate
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using SourceTiles = KLSourceTilesPrivate<KLRGBA32i, 128, 128>;
using KLResampleKernels::Epsilon;
using KLResampleKernels::Kind;

// Whether a mapped position lies on a source pixel: the test is made in
// floating point, since far-away and near-singular transforms map to
// positions beyond any int, and a NaN fails it.
inline bool InsideSource(double s, int length)
{
    return s >= -Epsilon && s + Epsilon < length;
}

// What every sampler shares: the source tiles, the inverse transform that
// maps a destination pixel into them, and the test that the position is
// inside. Sampler (derived from it) gives the value at a position inside the
// source with Value(sx, sy); the call is resolved at compile time.
template <class Sampler>
class MappedSource
{
public:
    MappedSource(const RGBAImage& source, const QTransform& inverse)
        : m_tiles(source)
        , m_inverse(inverse)
    {
    }

    // False when the source pixel under the centre of (x, y),
    // (trunc(sx + Epsilon), trunc(sy + Epsilon)), lies outside the source.
    bool Sample(int x, int y, KLRGBA32i& value)
    {
        double sx = 0.0;
        double sy = 0.0;
        m_inverse.map(x + 0.5, y + 0.5, &sx, &sy);
        if (!(InsideSource(sx, m_tiles.Width()) && InsideSource(sy, m_tiles.Height())))
            return false;
        value = static_cast<Sampler&>(*this).Value(sx, sy);
        return true;
    }

protected:
    SourceTiles m_tiles;

private:
    const QTransform m_inverse;
};

class NearestSampler : public MappedSource<NearestSampler>
{
public:
    using MappedSource::MappedSource;

private:
    friend class MappedSource<NearestSampler>;

    KLRGBA32i Value(double sx, double sy) { return m_tiles.At(int(sx + Epsilon), int(sy + Epsilon)); }
};

// Bilinear or bicubic. A neighbourhood that lies inside one tile is read in
// place; one that crosses tiles or leaves the source is gathered first, the
// edge pixels repeated where it leaves the source.
template <Kind K>
class InterpolatingSampler : public MappedSource<InterpolatingSampler<K>>
{
    using Base = MappedSource<InterpolatingSampler<K>>;
    static constexpr int Size = KLResampleKernels::Size(K);
    static constexpr int First = KLResampleKernels::First(K);

public:
    using Base::Base;

private:
    friend Base;

    KLRGBA32i Value(double sx, double sy)
    {
        // Toward zero: positions in the first half pixel belong to cell 0
        // and extrapolate (t down to -0.5).
        const int ix = int(sx + Epsilon - 0.5);
        const int iy = int(sy + Epsilon - 0.5);
        const double tx = sx - ix - 0.5;
        const double ty = sy - iy - 0.5;
        const int left = ix + First;
        const int top = iy + First;
        const int right = left + Size - 1;
        const int bottom = top + Size - 1;
        SourceTiles& tiles = this->m_tiles;
        if (left >= 0 && top >= 0 && right < tiles.Width() && bottom < tiles.Height() && left / 128 == right / 128
            && top / 128 == bottom / 128)
        {
            const KLRGBA32i* tile = tiles.Tile(quint32(left) / 128, quint32(top) / 128);
            return KLRGBA32i(KLResampleKernels::InterpolatePixel<K>(
                reinterpret_cast<const quint32*>(tile + (top % 128) * 128 + left % 128), 128, tx, ty));
        }
        const int lastX = tiles.Width() - 1;
        const int lastY = tiles.Height() - 1;
        quint32 cell[Size * Size];
        for (int j = 0; j < Size; ++j)
        {
            const int cy = std::clamp(top + j, 0, lastY);
            for (int i = 0; i < Size; ++i)
                cell[j * Size + i] = tiles.At(std::clamp(left + i, 0, lastX), cy).argb;
        }
        return KLRGBA32i(KLResampleKernels::InterpolatePixel<K>(cell, Size, tx, ty));
    }
};

using BilinearSampler = InterpolatingSampler<Kind::Bilinear>;
using BicubicSampler = InterpolatingSampler<Kind::Bicubic>;
} // namespace KLResamplePrivate
