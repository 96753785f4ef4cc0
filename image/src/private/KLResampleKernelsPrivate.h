#pragma once
// The interpolation arithmetic of the bilinear and bicubic resampling, four
// channels at a time: each channel of a pixel is interpolated along x on the
// rows of its neighbourhood, every row result truncated to 8 bits, then along
// y on those results. Linear interpolation between offsets 0 and 1, and cubic
// convolution of Keys with a = -1 over offsets -1, 0, 1, 2 (weights
// |d|^3 - 2|d|^2 + 1 for |d| <= 1 and -|d|^3 + 5|d|^2 - 8|d| + 4 for
// 1 < |d| < 2), each in its own order of double operations; a result is
// truncated toward zero after adding 2^-52, then clamped to 0..255.
//
// Pixels are the packed words of KLRGBA32i. The functions are compiled once
// per instruction set and without fused multiply-adds, so every copy gives
// the same bytes.

#include <QtCore/QtGlobal>

namespace KLResampleKernels
{
// 2^-52: lets a position a rounding error below a pixel edge count as on it.
constexpr double Epsilon = 2.220446049250313e-16;

enum class Kind
{
    Bilinear,
    Bicubic
};

// Neighbourhood size along each axis, and the offset of its first pixel.
constexpr int Size(Kind kind)
{
    return kind == Kind::Bicubic ? 4 : 2;
}

constexpr int First(Kind kind)
{
    return kind == Kind::Bicubic ? -1 : 0;
}

// One pixel from its Size x Size neighbourhood, rows `stride` words apart,
// at the offsets tx and ty from the cell's pixel.
quint32 BilinearPixel(const quint32* cell, int stride, double tx, double ty);
quint32 BicubicPixel(const quint32* cell, int stride, double tx, double ty);

// The pass along x of one source line: out[i] from the Size words at
// line + first[i], at offset t[i].
void BilinearRow(const quint32* line, const int* first, const double* t, int count, quint32* out);
void BicubicRow(const quint32* line, const int* first, const double* t, int count, quint32* out);

// The pass along y: out[i] from rows[0][i] .. rows[Size - 1][i] at offset t.
void BilinearColumns(const quint32* const* rows, double t, int count, quint32* out);
void BicubicColumns(const quint32* const* rows, double t, int count, quint32* out);
} // namespace KLResampleKernels

namespace KLResampleKernels
{
// The functions above for a kind known at compile time.
template <Kind K>
inline quint32 InterpolatePixel(const quint32* cell, int stride, double tx, double ty)
{
    return K == Kind::Bicubic ? BicubicPixel(cell, stride, tx, ty) : BilinearPixel(cell, stride, tx, ty);
}

inline void InterpolateRow(Kind kind, const quint32* line, const int* first, const double* t, int count,
                           quint32* out)
{
    if (kind == Kind::Bicubic)
        BicubicRow(line, first, t, count, out);
    else
        BilinearRow(line, first, t, count, out);
}

inline void InterpolateColumns(Kind kind, const quint32* const* rows, double t, int count, quint32* out)
{
    if (kind == Kind::Bicubic)
        BicubicColumns(rows, t, count, out);
    else
        BilinearColumns(rows, t, count, out);
}
} // namespace KLResampleKernels
