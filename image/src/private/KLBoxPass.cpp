#include "KLBoxPass.h"

#include "KLBlockTransfer.h"
#include "KLBlurAccumulators.h"
#include "KLImage"
#include "KLStraightImage.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// Lines are moved in bands this many lanes wide: one tile row (or column), so
// that every tile is locked once per band.
constexpr int BandLanes = 128;

// The window sums of one band: one signed sum per byte of a line (every
// channel of every lane), and the division by the window, folded into a
// multiplication. floor((sum + R) / (2R + 1)) equals floor((sum + R + 0.5)
// * (1 / (2R + 1))) computed in double precision: the exact quotient stays at
// least 0.5 / (2R + 1) away from the next integer, far more than the
// rounding error, so no result can fall on the wrong side.
class WindowSums
{
public:
    WindowSums(int radius, int lineBytes)
        : m_radius(radius)
        , m_scale(1.0 / (2.0 * radius + 1.0))
        , m_bias((radius + 0.5) * m_scale)
        , m_sums(size_t(lineBytes))
    {
    }

    // One pass over lines 0 .. count - 1 of in (lines beyond them repeat the
    // first or last), writing lines from .. to into out, which starts with
    // line from.
    void Slide(const quint8* in, int count, int from, int to, quint8* out)
    {
        const size_t bytes = m_sums.size();
        auto line = [&](int i) { return in + size_t(std::clamp(i, 0, count - 1)) * bytes; };
        // The window of the first output line, with the repeated edge lines
        // counted in one step each: a window may be far longer than the line.
        const int low = from - m_radius;
        const int high = from + m_radius;
        std::fill(m_sums.begin(), m_sums.end(), 0);
        AddLine(line(0), std::max(0, std::min(high, -1) - low + 1));
        AddLine(line(count - 1), std::max(0, high - std::max(low, count) + 1));
        for (int i = std::max(low, 0); i <= std::min(high, count - 1); ++i)
            AddLine(line(i), 1);
        Store(out);
        for (int p = from + 1; p <= to; ++p)
        {
            out += bytes;
            const quint8* entering = line(p + m_radius);
            const quint8* leaving = line(p - m_radius - 1);
            qint32* sums = m_sums.data();
            for (size_t j = 0; j < bytes; ++j)
            {
                sums[j] += qint32(entering[j]) - qint32(leaving[j]);
                out[j] = Mean(sums[j]);
            }
        }
    }

private:
    void AddLine(const quint8* bytes, qint32 times)
    {
        if (times == 0)
            return;
        for (size_t j = 0; j < m_sums.size(); ++j)
            m_sums[j] += times * qint32(bytes[j]);
    }

    void Store(quint8* out) const
    {
        for (size_t j = 0; j < m_sums.size(); ++j)
            out[j] = Mean(m_sums[j]);
    }

    quint8 Mean(qint32 sum) const { return quint8(int(double(sum) * m_scale + m_bias)); }

    const int m_radius;
    const double m_scale;
    const double m_bias;
    std::vector<qint32> m_sums;
};

template <class Image>
void RunPasses(Image& image, const QRect& bounds, const QRect& rect, int radius, Qt::Orientation orientation,
               int repeats)
{
    const QRect area = (rect.isNull() ? bounds : rect) & bounds;
    if (area.isEmpty() || repeats <= 0)
        return;
    const bool horizontal = orientation == Qt::Horizontal;
    // Positions run along the pass; lanes run across it, a band at a time.
    const int first = horizontal ? area.left() : area.top();
    const int last = horizontal ? area.right() : area.bottom();
    const int readFirst = std::max(0, first - radius);
    const int readLast = std::min((horizontal ? bounds.width() : bounds.height()) - 1, last + radius);
    const int laneFirst = horizontal ? area.top() : area.left();
    const int laneLast = horizontal ? area.bottom() : area.right();
    const int count = readLast - readFirst + 1;
    const int outCount = last - first + 1;

    auto span = [&](int from, int to, int bandFirst, int bandLast) {
        return horizontal ? QRect(QPoint(from, bandFirst), QPoint(to, bandLast))
                          : QRect(QPoint(bandFirst, from), QPoint(bandLast, to));
    };
    std::vector<quint32> in(size_t(count) * BandLanes);
    std::vector<quint32> out(size_t(outCount) * BandLanes);
    for (int bandFirst = laneFirst; bandFirst <= laneLast;)
    {
        const int bandLast = std::min(laneLast, (bandFirst / BandLanes + 1) * BandLanes - 1);
        const int lineBytes = (bandLast - bandFirst + 1) * int(sizeof(quint32));
        // The lines of the block are the image's columns for a horizontal
        // pass, its rows for a vertical one.
        KLBlockTransfer::Read(image, span(readFirst, readLast, bandFirst, bandLast), horizontal, in.data());
        WindowSums sums(radius, lineBytes);
        quint8* inBytes = reinterpret_cast<quint8*>(in.data());
        quint8* outBytes = reinterpret_cast<quint8*>(out.data());
        for (int pass = 0; pass < repeats; ++pass)
        {
            sums.Slide(inBytes, count, first - readFirst, last - readFirst, outBytes);
            if (pass + 1 < repeats)
                std::memcpy(inBytes + size_t(first - readFirst) * size_t(lineBytes), outBytes,
                            size_t(outCount) * size_t(lineBytes));
        }
        KLBlockTransfer::Write(image, span(first, last, bandFirst, bandLast), horizontal, out.data());
        bandFirst = bandLast + 1;
    }
}
} // namespace

namespace KLBoxPass
{
void Run(RGBAImage& image, const QRect& rect, int radius, Qt::Orientation orientation, int repeats)
{
    if (radius > 0)
        RunPasses(image, QRect(0, 0, image.GetWidth(), image.GetHeight()), rect,
                  KLBlurWindow::BoundedRadius(radius), orientation, repeats);
}

void Run(QImage& image, const QRect& rect, int radius, Qt::Orientation orientation, int repeats)
{
    if (radius <= 0)
        return;
    image = KLStraightImage(image);
    RunPasses(image, image.rect(), rect, KLBlurWindow::BoundedRadius(radius), orientation, repeats);
}
} // namespace KLBoxPass
