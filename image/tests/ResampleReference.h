#pragma once
// The resampling's per-pixel path as the library first had it, kept as the
// reference that the row-wise and vectorised path must reproduce byte for
// byte: for every destination pixel of the area, its centre mapped through
// the inverse transform, the inside test, then the nearest pixel or the
// neighbourhood interpolated channel by channel (along x on each row,
// truncated to 8 bits, then along y). The source is any object with
// int Width(), int Height() and quint32 At(int x, int y).
// Built with -ffp-contract=off, as the library's kernels are.

#include <QtCore/QRect>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

namespace ResampleReference
{
constexpr double Epsilon = 2.220446049250313e-16;

enum Sampler
{
    Nearest,
    Bilinear,
    Bicubic
};

inline quint8 ToChannel(double value)
{
    const double whole = std::trunc(value);
    return whole <= 0.0 ? 0 : (whole >= 255.0 ? 255 : quint8(whole));
}

struct BilinearKernel
{
    static constexpr int Size = 2;
    static constexpr int First = 0;

    static quint8 Interpolate(const int* u, double t)
    {
        return ToChannel(double(u[1] - u[0]) * t + (u[0] + 0.5) + Epsilon);
    }
};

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

template <class Kernel>
quint32 InterpolatePixels(const quint32* pixels, double t)
{
    quint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        int u[Kernel::Size];
        for (int i = 0; i < Kernel::Size; ++i)
            u[i] = int((pixels[i] >> shift) & 0xFF);
        result |= quint32(Kernel::Interpolate(u, t)) << shift;
    }
    return result;
}

template <class Kernel, class Source>
quint32 Interpolated(const Source& source, double sx, double sy)
{
    const int ix = int(sx + Epsilon - 0.5);
    const int iy = int(sy + Epsilon - 0.5);
    const double tx = sx - ix - 0.5;
    const double ty = sy - iy - 0.5;
    quint32 rows[Kernel::Size];
    for (int j = 0; j < Kernel::Size; ++j)
    {
        const int cy = std::clamp(iy + Kernel::First + j, 0, source.Height() - 1);
        quint32 line[Kernel::Size];
        for (int i = 0; i < Kernel::Size; ++i)
            line[i] = source.At(std::clamp(ix + Kernel::First + i, 0, source.Width() - 1), cy);
        rows[j] = InterpolatePixels<Kernel>(line, tx);
    }
    return InterpolatePixels<Kernel>(rows, ty);
}

// Calls write(x, y, value) for every pixel of area whose sample lies inside
// the source.
template <class Source, class Write>
void Draw(Sampler sampler, const Source& source, const QTransform& inverse, const QRect& area, Write write)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        for (int x = area.left(); x <= area.right(); ++x)
        {
            double sx = 0.0;
            double sy = 0.0;
            inverse.map(x + 0.5, y + 0.5, &sx, &sy);
            if (!(sx >= -Epsilon && sy >= -Epsilon && sx + Epsilon < source.Width()
                  && sy + Epsilon < source.Height()))
                continue;
            if (sampler == Nearest)
                write(x, y, source.At(int(sx + Epsilon), int(sy + Epsilon)));
            else if (sampler == Bilinear)
                write(x, y, Interpolated<BilinearKernel>(source, sx, sy));
            else
                write(x, y, Interpolated<BicubicKernel>(source, sx, sy));
        }
    }
}
} // namespace ResampleReference
