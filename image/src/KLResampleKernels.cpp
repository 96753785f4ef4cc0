// The interpolation arithmetic on four channels at once, in GCC's vector
// types: one lane per channel, each lane the same double operations in the
// same order as one channel on its own, so vectorising changes no result.
// This file is built with -ffp-contract=off.

#include "KLResampleKernelsPrivate.h"

#include "KLPixelLoopCopies.h"

#include <cstring>

namespace
{
using KLResampleKernels::Epsilon;
using KLResampleKernels::Kind;
using KLResampleKernels::Size;

typedef unsigned char ResampleBytes __attribute__((vector_size(16)));
typedef unsigned ResampleWords __attribute__((vector_size(16)));
typedef int ResampleInts __attribute__((vector_size(16)));
typedef double ResampleDoubles __attribute__((vector_size(32)));

// The channels of a word, one a lane: the word in every lane, shifted by its
// lane's channel.
inline ResampleInts ResampleChannels(quint32 word)
{
    const ResampleWords words = {word, word, word, word};
    return ResampleInts((words >> ResampleWords{0, 8, 16, 24}) & 0xFFu);
}

inline ResampleDoubles ResampleToDouble(ResampleInts v)
{
    return __builtin_convertvector(v, ResampleDoubles);
}

// Truncates toward zero, then clamps to a channel, and packs the four: the
// low bytes of the lanes gathered into the first word.
inline quint32 ResampleToWord(ResampleDoubles value)
{
    ResampleInts whole = __builtin_convertvector(value, ResampleInts);
    whole = whole < 0 ? ResampleInts{} : whole;
    whole = whole > 255 ? ResampleInts{255, 255, 255, 255} : whole;
    const ResampleBytes bytes = __builtin_shufflevector(ResampleBytes(whole), ResampleBytes(whole), 0, 4, 8, 12, 0, 0,
                                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return ResampleWords(bytes)[0];
}

// Reads u[i] = channels of the i-th word.
template <Kind K>
struct ResampleRule;

template <>
struct ResampleRule<Kind::Bilinear>
{
    static quint32 Interpolate(const ResampleInts* u, double t)
    {
        return ResampleToWord(ResampleToDouble(u[1] - u[0]) * t + (ResampleToDouble(u[0]) + 0.5) + Epsilon);
    }
};

template <>
struct ResampleRule<Kind::Bicubic>
{
    static quint32 Interpolate(const ResampleInts* u, double t)
    {
        const ResampleInts h = u[3] + u[1] - u[0] - u[2];
        const double t2 = t * t;
        return ResampleToWord(ResampleToDouble(u[0] - u[1] - h) * t2 + (ResampleToDouble(h) * t * t2 + 0.5)
                              + ResampleToDouble(u[2] - u[0]) * t + ResampleToDouble(u[1]) + Epsilon);
    }
};

template <Kind K>
inline quint32 InterpolateWords(const quint32* words, int step, double t)
{
    ResampleInts u[Size(K)];
    for (int i = 0; i < Size(K); ++i)
        u[i] = ResampleChannels(words[i * step]);
    return ResampleRule<K>::Interpolate(u, t);
}

// The pixel loops (KLPixelLoopCopies.h).
template <Kind K>
struct ResamplePixel
{
    static quint32 Run(const quint32* cell, int stride, double tx, double ty)
    {
        quint32 rows[Size(K)];
        for (int j = 0; j < Size(K); ++j)
            rows[j] = InterpolateWords<K>(cell + j * stride, 1, tx);
        return InterpolateWords<K>(rows, 1, ty);
    }
};

template <Kind K>
struct ResampleRow
{
    static void Run(const quint32* line, const int* first, const double* t, int count, quint32* out)
    {
        for (int i = 0; i < count; ++i)
            out[i] = InterpolateWords<K>(line + first[i], 1, t[i]);
    }
};

template <Kind K>
struct ResampleColumns
{
    static void Run(const quint32* const* rows, double t, int count, quint32* out)
    {
        for (int i = 0; i < count; ++i)
        {
            ResampleInts u[Size(K)];
            for (int j = 0; j < Size(K); ++j)
                u[j] = ResampleChannels(rows[j][i]);
            out[i] = ResampleRule<K>::Interpolate(u, t);
        }
    }
};
} // namespace

namespace KLResampleKernels
{
using KLPixelLoopCopies::Run;

quint32 BilinearPixel(const quint32* cell, int stride, double tx, double ty)
{
    return Run<ResamplePixel<Kind::Bilinear>>(cell, stride, tx, ty);
}

quint32 BicubicPixel(const quint32* cell, int stride, double tx, double ty)
{
    return Run<ResamplePixel<Kind::Bicubic>>(cell, stride, tx, ty);
}

void BilinearRow(const quint32* line, const int* first, const double* t, int count, quint32* out)
{
    Run<ResampleRow<Kind::Bilinear>>(line, first, t, count, out);
}

void BicubicRow(const quint32* line, const int* first, const double* t, int count, quint32* out)
{
    Run<ResampleRow<Kind::Bicubic>>(line, first, t, count, out);
}

void BilinearColumns(const quint32* const* rows, double t, int count, quint32* out)
{
    Run<ResampleColumns<Kind::Bilinear>>(rows, t, count, out);
}

void BicubicColumns(const quint32* const* rows, double t, int count, quint32* out)
{
    Run<ResampleColumns<Kind::Bicubic>>(rows, t, count, out);
}
} // namespace KLResampleKernels
