/*
 * Blurs a rectangle of an image in two passes, rows and then columns, and lets the shape decide
 * where the result shows. Both passes work on a copy through row and column buffers, so a pass
 * never reads its own output, and the image changes only in the last blend.
 */
#include "VNBlurUnderDab.h"

#include "KLCompositing.h"
#include "KLFilterProcessingLines.h"
#include "KLKernels1D.h"

#include <algorithm>
#include <vector>

namespace VNBlurUnderDab
{
namespace
{
// One run through the kernel: source run, destination run of count pixels,
// the kernel evaluated for every destination index on the pool.
void BlurDabRun(KLSimpleBoxKernel1D& kernel, const std::vector<KLRGBA32i>& source, std::vector<KLRGBA32i>& destination,
                int offset)
{
    kernel.SetSource(&source);
    kernel.SetDestination(&destination);
    // The offset is the place in the source of the pixel under destination index 0.
    kernel.SetSourceOffset(offset);
    KLLineIndex(int(destination.size())).Map([&kernel](int i) { kernel(i); });
}
} // namespace

void Blur(KLSimpleBoxKernel1D& kernel, Image& image, QRect rect, const Image& shape, QRect shapeRect)
{
    const QRect given = rect.isNull() ? image.GetRect() : rect;
    rect = given & image.GetRect();
    if (rect.isEmpty())
        return;
    // The shape keeps lying under the same pixels.
    shapeRect.translate(rect.topLeft() - given.topLeft());
    // A 10x10 rectangle at (-3, -2) is clipped to 7x8 at (0, 0), so the shape's rectangle moves by
    // (3, 2) and shrinks alike.
    shapeRect.setSize(rect.size());
    Image copy = image;
    const int left = kernel.Left();
    const int right = kernel.Right();
    // The rows of the rectangle widened once by the kernel's reach.
    const QRect rows = rect.adjusted(-left, -left, right, right) & image.GetRect();
    // Rows above and below the rectangle are included because the column pass reads them and needs
    // them already blurred: with a reach of 1, rows 10 to 19 become 9 to 20.
    for (int y = rows.top(); y <= rows.bottom(); ++y)
    {
        const int first = rows.left();
        std::vector<KLRGBA32i> source(size_t(rows.width()));
        std::vector<KLRGBA32i> destination(size_t(rect.width()));
        copy.GetRow(unsigned(y), unsigned(first), source.data(), unsigned(source.size() * sizeof(KLRGBA32i)));
        BlurDabRun(kernel, source, destination, rect.left() - first);
        copy.SetRow(unsigned(y), unsigned(rect.left()), destination.data(),
                    unsigned(destination.size() * sizeof(KLRGBA32i)));
    }
    for (int x = rect.left(); x <= rect.right(); ++x)
    {
        // At the image's border the source has no extra pixel on that side: a rectangle starting
        // at row 0 gives first 0 and offset 0, not 1.
        const int first = std::max(0, rect.top() - left);
        const int last = std::min(image.GetHeight() - 1, rect.bottom() + right);
        std::vector<KLRGBA32i> source(size_t(last - first + 1));
        std::vector<KLRGBA32i> destination(size_t(rect.height()));
        copy.GetColumn(unsigned(x), unsigned(first), source.data(), unsigned(source.size() * sizeof(KLRGBA32i)));
        BlurDabRun(kernel, source, destination, rect.top() - first);
        copy.SetColumn(unsigned(x), unsigned(rect.top()), destination.data(),
                       unsigned(destination.size() * sizeof(KLRGBA32i)));
    }
    BlendOn(shape, shapeRect, 92, copy, rect, 1.0, false);
    BlendOn(copy, rect, 91, image, rect, 1.0, false);
}
} // namespace VNBlurUnderDab
