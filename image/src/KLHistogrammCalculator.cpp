/*
 * Adds pixels to histograms that the caller owns, and finds the range of levels left once the
 * sparse ends of a histogram are clipped. SetOutput must come before the first pixel, and the
 * calls only add, so the caller clears the arrays.
 */
#include "KLHistogrammCalculator.h"

#include <QtCore/QMutexLocker>

#include <algorithm>
#include <cstdlib>

KLHistogrammCalculator::KLHistogrammCalculator() = default;

KLHistogrammCalculator::KLHistogrammCalculator(const KLHistogrammCalculator& other)
    : m_red(other.m_red)
    , m_green(other.m_green)
    , m_blue(other.m_blue)
    , m_combined(other.m_combined)
{
}

KLHistogrammCalculator::~KLHistogrammCalculator() = default;

void KLHistogrammCalculator::SetOutput(int* red, int* green, int* blue, int* combined)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_combined = combined;
}

void KLHistogrammCalculator::operator()(const KLRGBA32i& pixel) const
{
    QMutexLocker locker(&m_mutex);
    ++m_red[pixel.r];
    ++m_green[pixel.g];
    ++m_blue[pixel.b];
    ++m_combined[pixel.r];
    ++m_combined[pixel.g];
    ++m_combined[pixel.b];
}

std::vector<int> KLHistogrammCalculator::Threshold(const int* histogram)
{
    std::vector<int> limits = {0, 255};
    // The combined histogram of a large layer counts three times its pixels;
    // the sums are kept wide so that they cannot overflow.
    qint64 total = 0;
    for (int i = 0; i < 256; ++i)
        total += histogram[i];
    // At most a thousandth of the counts is passed over at each end: with a total of 3000,
    // limits[0] is the last level whose running sum is still 3 or less.
    const double clip = total / 1000.0;

    qint64 sum = 0;
    for (int i = 0; i < 256; ++i)
    {
        sum += histogram[i];
        if (sum > clip)
            break;
        limits[0] = i;
    }
    sum = 0;
    for (int i = 255; i >= 0; --i)
    {
        sum += histogram[i];
        if (sum > clip)
            break;
        limits[1] = i;
    }

    if (std::abs(limits[1] - limits[0]) < 16)
    {
        // Clamping the middle keeps both ends within 0..255: limits 250 and 255 have the middle
        // 252, clamped to 247, which gives 239 and 255.
        const int middle = std::clamp((limits[0] + limits[1]) / 2, 8, 247);
        limits[0] = middle - 8;
        limits[1] = middle + 8;
    }
    return limits;
}
