#include "KLBoxPrefilterPrivate.h"

#include "KLBlurAccumulators.h"
#include "KLTileBands.h"

#include <algorithm>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// The window sums start at 0 (no rounding term), so the mean is truncated.
void BlurLine(const std::vector<KLRGBA32i>& in, std::vector<KLRGBA32i>& out, int radius)
{
    const int last = int(in.size()) - 1;
    KLRGBABlurAccumulator window(radius);
    KLBlurWindow::AddClampedSamples(
        window, [&in](int pos) { return in[size_t(pos)]; }, last, -qint64(radius) - 1, qint64(radius) - 1, false);
    for (int x = 0; x <= last; ++x)
    {
        window.Subtract(in[size_t(std::max(x - radius - 1, 0))]);
        window.Add(in[size_t(std::min(x + radius, last))]);
        window.Finalize(out[size_t(x)]);
    }
}

// Lines are independent and each is read whole before it is written, so the
// pass works in place; the lines of one tile row (column) are a band of their
// own on the pool, so that no two threads write one tile.
template <class Read, class Write>
void Pass(int lines, int length, int radius, Read read, Write write)
{
    const unsigned bytes = unsigned(length) * sizeof(KLRGBA32i);
    KLParallelTileRows(QRect(0, 0, 1, lines), 128, [&](const QRect& band) {
        std::vector<KLRGBA32i> in(static_cast<size_t>(length));
        std::vector<KLRGBA32i> out(static_cast<size_t>(length));
        for (int line = band.top(); line <= band.bottom(); ++line)
        {
            read(unsigned(line), in.data(), bytes);
            BlurLine(in, out, radius);
            write(unsigned(line), out.data(), bytes);
        }
    });
}
} // namespace

namespace KLBoxPrefilterPrivate
{
void HorizontalPass(RGBAImage& image, int radius)
{
    Pass(
        image.GetHeight(), image.GetWidth(), radius,
        [&](unsigned y, KLRGBA32i* line, unsigned bytes) { image.GetRow(y, 0, line, bytes); },
        [&](unsigned y, const KLRGBA32i* line, unsigned bytes) { image.SetRow(y, 0, line, bytes); });
}

void VerticalPass(RGBAImage& image, int radius)
{
    Pass(
        image.GetWidth(), image.GetHeight(), radius,
        [&](unsigned x, KLRGBA32i* line, unsigned bytes) { image.GetColumn(x, 0, line, bytes); },
        [&](unsigned x, const KLRGBA32i* line, unsigned bytes) { image.SetColumn(x, 0, line, bytes); });
}
} // namespace KLBoxPrefilterPrivate
