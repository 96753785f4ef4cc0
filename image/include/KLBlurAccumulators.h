#pragma once
// Running-sum accumulators for box blurs over a sliding window of 2r + 1
// samples. A line walker adds the pixel that enters the window, subtracts the
// one that leaves it and finalizes one output pixel, so a box blur costs the
// same per pixel whatever its radius.
//
// The count 2r + 1 is fixed at construction; the accumulator never counts the
// samples it is given. The caller keeps exactly that many samples in the
// window (padding with zero or repeated edge pixels where the window leaves
// the image, as it chooses). Finalize divides each sum by the count with
// truncating integer division, without a rounding term, and stores the low
// byte of the quotient.
//
// The sums are signed so that the entering and the leaving pixel may be
// applied in either order. Everything is inline: these run once per pixel in
// the innermost loops of the filters.

#include "image_export.h"
#include "KLPixelTypes.h"

#include <algorithm>

namespace KLBlurWindow
{
// The largest radius whose full window of 255s still fits a 32-bit signed
// sum. A negative radius would make the count 0 or negative, a huge one would
// overflow 2r + 1 or the sums; both are brought into 0 .. MaxRadius.
constexpr int MaxRadius = (0x7FFFFFFF / 255 - 1) / 2;

constexpr int BoundedRadius(int radius)
{
    return radius < 0 ? 0 : (radius > MaxRadius ? MaxRadius : radius);
}

// Sliding sum of the alpha byte alone; the three alpha accumulators share it
// and differ only in how they write their result.
struct AlphaSum
{
    explicit AlphaSum(int r) : radius(BoundedRadius(r)), count(2 * radius + 1) {}

    void Add(const KLRGBA32i& pixel) { sum += pixel.a; }
    void AddRepeated(const KLRGBA32i& pixel, qint32 times) { sum += pixel.a * times; }
    void Subtract(const KLRGBA32i& pixel) { sum -= pixel.a; }
    quint8 Mean() const { return quint8(sum / count); }

    qint32 radius;
    qint32 count;
    qint32 sum = 0;
};

// Adds samples from .. to of a line whose pixels 0 .. last sample(pos) gives
// to the window. Beyond the line the edge pixel stands for every sample, or nothing
// when padded (a zero pixel adds nothing); those are added as one product
// each, so that priming the window of a radius far beyond the line costs no
// more than the line itself. The sums are those of adding one sample at a time.
template <class Accumulator, class Sample>
void AddClampedSamples(Accumulator& window, const Sample& sample, int last, qint64 from, qint64 to, bool padded)
{
    if (from > to)
        return;
    if (!padded && from < 0)
        window.AddRepeated(sample(0), qint32(std::min<qint64>(to, -1) - from + 1));
    for (qint64 pos = std::max<qint64>(from, 0); pos <= std::min<qint64>(to, last); ++pos)
        window.Add(sample(int(pos)));
    if (!padded && to > last)
        window.AddRepeated(sample(last), qint32(to - std::max<qint64>(from, qint64(last) + 1) + 1));
}
} // namespace KLBlurWindow

// Box mean of the alpha channel; blue, green and red of the target stay.
class IMAGE_EXPORT KLAlphaBlurAccumulator
{
public:
    explicit KLAlphaBlurAccumulator(int radius) : m_window(radius) {}

    void Add(const KLRGBA32i& pixel) { m_window.Add(pixel); }
    void AddRepeated(const KLRGBA32i& pixel, qint32 times) { m_window.AddRepeated(pixel, times); }
    void Subtract(const KLRGBA32i& pixel) { m_window.Subtract(pixel); }
    void Finalize(KLRGBA32i& target) const { target.a = m_window.Mean(); }
    void Reset() { m_window.sum = 0; }

private:
    KLBlurWindow::AlphaSum m_window;
};

// Box mean of the alpha channel, written inverted (255 - mean); blue, green
// and red of the target stay. Used where a mask is blurred and flipped at once.
class IMAGE_EXPORT KLAlphaBlurAccumulatorWithInvert
{
public:
    explicit KLAlphaBlurAccumulatorWithInvert(int radius) : m_window(radius) {}

    void Add(const KLRGBA32i& pixel) { m_window.Add(pixel); }
    void AddRepeated(const KLRGBA32i& pixel, qint32 times) { m_window.AddRepeated(pixel, times); }
    void Subtract(const KLRGBA32i& pixel) { m_window.Subtract(pixel); }
    void Finalize(KLRGBA32i& target) const { target.a = quint8(~m_window.Mean()); }
    void Reset() { m_window.sum = 0; }

private:
    KLBlurWindow::AlphaSum m_window;
};

// Box mean of the alpha channel over a fixed colour: the target becomes the
// colour with the mean as its alpha (shadows and glows are drawn this way).
class IMAGE_EXPORT KLAlphaBlurAccumulatorWithRGBColorize
{
public:
    KLAlphaBlurAccumulatorWithRGBColorize(int radius, const KLRGBA32i& color)
        : m_window(radius), m_color(color)
    {
        m_color.a = 0;
    }

    void Add(const KLRGBA32i& pixel) { m_window.Add(pixel); }
    void AddRepeated(const KLRGBA32i& pixel, qint32 times) { m_window.AddRepeated(pixel, times); }
    void Subtract(const KLRGBA32i& pixel) { m_window.Subtract(pixel); }
    void Finalize(KLRGBA32i& target) const
    {
        target = m_color;
        target.a = m_window.Mean();
    }
    void Reset() { m_window.sum = 0; }

private:
    KLBlurWindow::AlphaSum m_window;
    KLRGBA32i m_color; // alpha byte always 0
};

// Box mean of all four channels.
class IMAGE_EXPORT KLRGBABlurAccumulator
{
public:
    explicit KLRGBABlurAccumulator(int radius)
        : m_radius(KLBlurWindow::BoundedRadius(radius)), m_count(2 * m_radius + 1)
    {
    }

    void Add(const KLRGBA32i& pixel)
    {
        m_alpha += pixel.a;
        m_red += pixel.r;
        m_green += pixel.g;
        m_blue += pixel.b;
    }
    void AddRepeated(const KLRGBA32i& pixel, qint32 times)
    {
        m_alpha += pixel.a * times;
        m_red += pixel.r * times;
        m_green += pixel.g * times;
        m_blue += pixel.b * times;
    }
    void Subtract(const KLRGBA32i& pixel)
    {
        m_alpha -= pixel.a;
        m_red -= pixel.r;
        m_green -= pixel.g;
        m_blue -= pixel.b;
    }
    void Finalize(KLRGBA32i& target) const
    {
        target.a = quint8(m_alpha / m_count);
        target.r = quint8(m_red / m_count);
        target.g = quint8(m_green / m_count);
        target.b = quint8(m_blue / m_count);
    }
    void Reset() { m_alpha = m_red = m_green = m_blue = 0; }

private:
    qint32 m_radius;
    qint32 m_count;
    qint32 m_alpha = 0;
    qint32 m_red = 0;
    qint32 m_green = 0;
    qint32 m_blue = 0;
};
