/*
 * Feathers a selection mask and shifts its edge, and returns the new mask with its place on the
 * canvas. When nothing can grow, the work is done on a copy at the mask's own size; otherwise the
 * mask is first copied into a larger image cut to the canvas. The passes run one after another on
 * that image through a KLFilterStepLoop, whose range is set beforehand from their step counts.
 */
#include "KLFilterProcessingRefineSelection.h"

#include "KLFilterProcessingPasses.h"
#include "private/KLFilterBounds.h"
#include "private/KLFilterGeometry.h"
#include "private/KLFilterStepLoop.h"

#include <algorithm>

namespace
{
using RefineImage = KLFilterInput::Image;
using RefineShiftRows = KLKernelRowPass<KLShiftEdge1D>;
using RefineShiftColumns = KLKernelColumnPass<KLShiftEdge1D>;
using RefineFeatherRows = KLPaddedBlurRowPass<KLAlphaBlurAccumulator>;
using RefineFeatherColumns = KLPaddedBlurColumnPass<KLAlphaBlurAccumulator>;
using RefineCopyBlender = KLBlend::KLBlender<KLRGBA32i, KLBlend::KLSource<0>>;
using RefineCopyPass = KLBlendRowPass<RefineCopyBlender>;

// The rectangle of size at corner grown by margin on every side and cut to
// the canvas, in 64 bits; empty when it misses the canvas or the canvas has
// no pixels.
QRect RefineGrownOnCanvas(const QPoint& corner, const QSize& size, int margin, const QSize& canvas)
{
    // Edges are inclusive, hence the - 1. A 100 x 50 mask at (10, 10) with margin 7 on a 112 x 200
    // canvas covers x 3 to 111 and y 3 to 66.
    const qint64 left = std::max<qint64>(qint64(corner.x()) - margin, 0);
    const qint64 top = std::max<qint64>(qint64(corner.y()) - margin, 0);
    const qint64 right = std::min<qint64>(qint64(corner.x()) + size.width() - 1 + margin, qint64(canvas.width()) - 1);
    const qint64 bottom =
        std::min<qint64>(qint64(corner.y()) + size.height() - 1 + margin, qint64(canvas.height()) - 1);
    if (right < left || bottom < top)
        return QRect();
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

// Runs the kernel along the rows, then along the columns of that result. The inner block ends the
// row pass before the column pass is made on the same image. rows and columns are step counts, not
// sizes.
void RefineShift(KLFilterStepLoop& loop, RefineImage& image, int shift, int rows, int columns)
{
    const KLShiftEdge1D kernel(shift);
    {
        RefineShiftRows pass(kernel, &image, QRect());
        loop.Run(pass, rows);
    }
    RefineShiftColumns pass(kernel, &image, QRect());
    loop.Run(pass, columns);
}
} // namespace

VNRefineSelectionProcessing::VNRefineSelectionResult VNRefineSelectionProcessing::run(RefineSelectionData data)
{
    VNRefineSelectionResult result;
    if (!data.selectionRect.isValid())
        return result;
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    const RefineImage& mask = data.source;
    // Capped while still a double, so that the conversions to int below stay in range.
    const double feather = std::min<double>(KLFilterBounds::Sigma(data.feather), KLFilterGeometry::MaxExtent);
    const int shift = KLFilterGeometry::Shift(data.shiftEdge);
    const QPoint corner = data.selectionOffset;

    // Without feather and with a shift of zero or less the mask needs no margin, so its size and
    // offset stay and the canvas is not looked at.
    if (feather == 0.0 && shift <= 0)
    {
        result.image = mask;
        result.offset = corner;
        if (shift == 0)
            return result;
        const int rows = RefineShiftRows::StepCount(&result.image, QRect());
        const int columns = RefineShiftColumns::StepCount(&result.image, QRect());
        loop.SetRange(rows + columns);
        RefineShift(loop, result.image, shift, rows, columns);
        return result;
    }

    const int radius = int(feather);
    // A feather of 2.5 gives int(8.5) = 8, and a shift of 4 makes it 12. A negative shift adds
    // nothing.
    const int margin = (feather == 0.0 ? 0 : int(3.0 * feather + 1.0)) + std::max(shift, 0);
    const QRect grown = RefineGrownOnCanvas(corner, mask.GetSize(), margin, data.canvasSize);
    if (grown.isEmpty())
        return result;
    result.image = RefineImage(unsigned(grown.width()), unsigned(grown.height()));
    result.offset = grown.topLeft();
    RefineImage& image = result.image;

    // Where the mask lands in the result; a part the canvas cut off is left
    // out by the copy's clipping.
    const QRect landing(QPoint(KLFilterGeometry::Coordinate(qint64(corner.x()) - grown.left()),
                               KLFilterGeometry::Coordinate(qint64(corner.y()) - grown.top())),
                        mask.GetSize());
    // Steps are counted before any pass runs; an empty mask skips the copy and leaves the new
    // image as it was made.
    const int copied = mask.IsEmpty() ? 0 : RefineCopyPass::StepCount(&mask, &image, QRect(), landing);
    const int featherRows = feather == 0.0 ? 0 : RefineFeatherRows::StepCount(&image, QRect());
    const int featherColumns = feather == 0.0 ? 0 : RefineFeatherColumns::StepCount(&image, QRect());
    const int shiftRows = shift == 0 ? 0 : RefineShiftRows::StepCount(&image, QRect());
    const int shiftColumns = shift == 0 ? 0 : RefineShiftColumns::StepCount(&image, QRect());
    // Skipped stages count 0. One count serves all three rounds because the image keeps its size.
    loop.SetRange(copied + 3 * (featherRows + featherColumns) + shiftRows + shiftColumns);
    if (copied > 0)
    {
        RefineCopyPass pass(RefineCopyBlender(), &mask, &image, QRect(), landing);
        loop.Run(pass, copied);
    }
    if (feather != 0.0)
    {
        const KLAlphaBlurAccumulator accumulator(radius);
        // Each round blurs the result of the one before, rows first, and the row pass is gone
        // before the column pass opens the image.
        for (int round = 0; round < 3; ++round)
        {
            {
                RefineFeatherRows pass(radius, accumulator, &image, QRect());
                loop.Run(pass, featherRows);
            }
            RefineFeatherColumns pass(radius, accumulator, &image, QRect());
            loop.Run(pass, featherColumns);
        }
    }
    // Comes after the feather, so the shift works on the softened edge; swapping the two would
    // give another mask.
    if (shift != 0)
        RefineShift(loop, image, shift, shiftRows, shiftColumns);
    return result;
}
