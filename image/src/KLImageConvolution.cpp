#include "KLImageConvolution.h"

#include "KLConvolutionTaps.h"
#include "KLStraightImage.h"

namespace
{
using namespace KLConvolutionTaps;
constexpr int Channels = 4;

// A sum truncated toward zero and clamped to a byte (a sum that is not a
// number gives 0).
quint32 Byte(double sum)
{
    return sum > 0.0 ? (sum < 255.0 ? quint32(sum) : 255u) : 0u;
}

// Blue, green, red and alpha sums, in the byte order of the pixel.
quint32 Pixel(const double* sums)
{
    return Byte(sums[0]) | Byte(sums[1]) << 8 | Byte(sums[2]) << 16 | Byte(sums[3]) << 24;
}
} // namespace

void KLImageConvolution::operator()(KLImage<KLRGBA32i, 128, 128>& image) const
{
    const Kernel kernel{m_kernel, m_width, m_height};
    ConvolveTiled<Channels, double>(image, kernel, Edges::Repeat, 0, [](const double* sums, quint32* out, int width) {
        for (int x = 0; x < width; ++x, sums += Channels)
            // An alpha that truncates to 0 or less leaves nothing of the colour either.
            out[x] = sums[3] >= 1.0 ? Pixel(sums) : 0u;
    });
}

void KLImageConvolution::operator()(QImage& image) const
{
    const Kernel kernel{m_kernel, m_width, m_height};
    if (kernel.IsEmpty())
        return;
    const QImage source = KLStraightImage(image);
    ConvolveQImage<Channels, double>(source, kernel, Edges::Skip, 0, [&](int y, const double* sums) {
        for (int x = 0; x < image.width(); ++x, sums += Channels)
            image.setPixel(x, y, Pixel(sums));
    });
}
