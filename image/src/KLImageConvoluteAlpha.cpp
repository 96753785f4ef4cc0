#include "KLImageConvoluteAlpha.h"

#include "KLConvolutionTaps.h"

namespace
{
using namespace KLConvolutionTaps;
constexpr int AlphaByte = 3;

// Black with the alpha of the sum (a sum that is not a number gives 0).
quint32 BlackWithAlpha(float sum)
{
    if (!(sum > 0.0f))
        return 0u;
    return sum >= 255.0f ? 0xFF000000u : quint32(sum) << 24;
}

void Finish(const float* sums, quint32* out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = BlackWithAlpha(sums[x]);
}
} // namespace

void KLImageConvoluteAlpha::operator()(KLImage<KLRGBA32i, 128, 128>& image) const
{
    ConvolveTiled<1, float>(image, Kernel{m_kernel, m_width, m_height}, Edges::Skip, AlphaByte, Finish);
}

void KLImageConvoluteAlpha::operator()(QImage& image) const
{
    const Kernel kernel{m_kernel, m_width, m_height};
    if (kernel.IsEmpty())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    const QImage source = image;
    ConvolveQImage<1, float>(source, kernel, Edges::Skip, AlphaByte, [&](int y, const float* sums) {
        Finish(sums, reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
    });
}
