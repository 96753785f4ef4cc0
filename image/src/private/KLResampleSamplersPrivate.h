#pragma once
// The samplers of the interpolating resampling: for a destination pixel (x, y)
// they map its centre through the inverse transform and answer, as
// KLSampleWalk asks, with the value to write or false to leave the pixel.
// A sample is taken only when the source pixel under it lies inside the
// source. Each sampler keeps the read lock of the source tile last used and
// the neighbourhood of the last cell, reused while consecutive samples fall
// into the same cell.

#include "KLImage"

#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

namespace KLResamplePrivate
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// 2^-52: lets a position a rounding error below a pixel edge count as on it.
constexpr double Epsilon = 2.220446049250313e-16;

// Source pixels one at a time, holding the read lock of the tile last used
// while consecutive reads stay in it.
class SourcePixels
{
public:
    explicit SourcePixels(const RGBAImage& source)
        : m_source(source)
    {
    }

    // (x, y) inside the source.
    KLRGBA32i At(int x, int y)
    {
        const quint32 tx = quint32(x) / 128;
        const quint32 ty = quint32(y) / 128;
        if (!m_pixels || tx != m_tx || ty != m_ty)
        {
            m_lock.Attach(m_source.GetTile(tx, ty)->constData());
            m_pixels = reinterpret_cast<const KLRGBA32i*>(m_lock.Data());
            m_tx = tx;
            m_ty = ty;
        }
        return m_pixels[(y % 128) * 128 + x % 128];
    }

    int Width() const { return m_source.GetWidth(); }
    int Height() const { return m_source.GetHeight(); }

private:
    const RGBAImage& m_source;
    KLTileReadLock m_lock;
    const KLRGBA32i* m_pixels = nullptr;
    quint32 m_tx = 0;
    quint32 m_ty = 0;
};

// Truncates toward zero, then clamps to a channel.
inline quint8 ToChannel(double value)
{
    const double whole = std::trunc(value);
    return whole <= 0.0 ? 0 : (whole >= 255.0 ? 255 : quint8(whole));
}

inline int Channel(const KLRGBA32i& pixel, int shift)
{
    return int((pixel.argb >> shift) & 0xFF);
}

// Linear interpolation between offsets 0 and 1.
struct BilinearKernel
{
    static constexpr int Size = 2;
    static constexpr int First = 0;

    static quint8 Interpolate(const int* u, double t)
    {
        return ToChannel(double(u[1] - u[0]) * t + (u[0] + 0.5) + Epsilon);
    }
};

// Cubic convolution of Keys with a = -1 over offsets -1, 0, 1, 2: weights
// |d|^3 - 2|d|^2 + 1 for |d| <= 1 and -|d|^3 + 5|d|^2 - 8|d| + 4 for 1 < |d| < 2.
struct BicubicKernel
{
    static constexpr int Size = 4;
    static constexpr int First = -1;

    static quint8 Interpolate(const int* u, double t)
    {
        const int h = u[3] + u[1] - u[0] - u[2];
        const double t2 = t * t;
        return ToChannel(double(u[0] - u[1] - h) * t2 + (h * t * t2 + 0.5) + double(u[2] - u[0]) * t + u[1]
                         + Epsilon);
    }
};

// Each channel of a run of Size pixels, interpolated at t.
template <class Kernel>
KLRGBA32i InterpolatePixels(const KLRGBA32i* pixels, double t)
{
    quint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        int u[Kernel::Size];
        for (int i = 0; i < Kernel::Size; ++i)
            u[i] = Channel(pixels[i], shift);
        result |= quint32(Kernel::Interpolate(u, t)) << shift;
    }
    return KLRGBA32i(result);
}

// What every sampler shares: the source pixels, the inverse transform that
// maps a destination pixel into them, and the test that the position is
// inside. Sampler (derived from it) gives the value at a position inside the
// source with Value(sx, sy); the call is resolved at compile time.
template <class Sampler>
class MappedSource
{
public:
    MappedSource(const RGBAImage& source, const QTransform& inverse)
        : m_pixels(source)
        , m_inverse(inverse)
    {
    }

    // False when the source pixel under the centre of (x, y),
    // (trunc(sx + Epsilon), trunc(sy + Epsilon)), lies outside the source.
    // The test is made in floating point: far-away and near-singular
    // transforms map to positions beyond any int, and a NaN fails it.
    bool Sample(int x, int y, KLRGBA32i& value)
    {
        double sx = 0.0;
        double sy = 0.0;
        m_inverse.map(x + 0.5, y + 0.5, &sx, &sy);
        if (!(sx >= -Epsilon && sy >= -Epsilon && sx + Epsilon < m_pixels.Width() && sy + Epsilon < m_pixels.Height()))
            return false;
        value = static_cast<Sampler&>(*this).Value(sx, sy);
        return true;
    }

protected:
    SourcePixels m_pixels;

private:
    const QTransform m_inverse;
};

class NearestSampler : public MappedSource<NearestSampler>
{
public:
    using MappedSource::MappedSource;

private:
    friend class MappedSource<NearestSampler>;

    KLRGBA32i Value(double sx, double sy)
    {
        const int ix = int(sx + Epsilon);
        const int iy = int(sy + Epsilon);
        if (!m_cached || ix != m_x || iy != m_y)
        {
            m_pixel = m_pixels.At(ix, iy);
            m_x = ix;
            m_y = iy;
            m_cached = true;
        }
        return m_pixel;
    }

    bool m_cached = false;
    int m_x = 0;
    int m_y = 0;
    KLRGBA32i m_pixel;
};

// Bilinear or bicubic: the rows of the cell's neighbourhood are interpolated
// along x first, then the column of row results along y.
template <class Kernel>
class InterpolatingSampler : public MappedSource<InterpolatingSampler<Kernel>>
{
    using Base = MappedSource<InterpolatingSampler<Kernel>>;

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
        if (!m_cached || ix != m_cellX || iy != m_cellY)
            LoadCell(ix, iy);
        const double tx = sx - ix - 0.5;
        const double ty = sy - iy - 0.5;
        KLRGBA32i rows[Kernel::Size];
        for (int j = 0; j < Kernel::Size; ++j)
            rows[j] = InterpolatePixels<Kernel>(m_cell[j], tx);
        return InterpolatePixels<Kernel>(rows, ty);
    }

    // The edge pixels repeat where the neighbourhood leaves the source.
    void LoadCell(int ix, int iy)
    {
        SourcePixels& pixels = this->m_pixels;
        const int lastX = pixels.Width() - 1;
        const int lastY = pixels.Height() - 1;
        for (int j = 0; j < Kernel::Size; ++j)
        {
            const int cy = std::clamp(iy + Kernel::First + j, 0, lastY);
            for (int i = 0; i < Kernel::Size; ++i)
                m_cell[j][i] = pixels.At(std::clamp(ix + Kernel::First + i, 0, lastX), cy);
        }
        m_cellX = ix;
        m_cellY = iy;
        m_cached = true;
    }

    bool m_cached = false;
    int m_cellX = 0;
    int m_cellY = 0;
    KLRGBA32i m_cell[Kernel::Size][Kernel::Size];
};

using BilinearSampler = InterpolatingSampler<BilinearKernel>;
using BicubicSampler = InterpolatingSampler<BicubicKernel>;
} // namespace KLResamplePrivate
