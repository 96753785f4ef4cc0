/*
 * Blurs an image with a box or a Gaussian window, each split into a row pass and a column pass
 * that KLRunSeparableFilter drives over the input. The Gaussian run can also hand early results to
 * a callback: a preview computed at reduced size, then the exact first area, and it returns the
 * full blur last. Its setters only store what run reads, so they must be called before it. A
 * cancelled early stage returns the source at once.
 */
#include "KLFilterProcessingBlur.h"

#include "KLScreenMapping.h"
#include "private/KLBlurReducedPreview.h"
#include "private/KLFilterBounds.h"
#include "private/KLFilterSeparableRun.h"

#include <algorithm>
#include <utility>

int KLBoxBlurProcessing::Spread(const Params& params)
{
    // The same bound as in run, so the spread reported here matches the radius used there.
    return KLBlurWindow::BoundedRadius(params.radius);
}

KLImage<KLRGBA32i, 128, 128> KLBoxBlurProcessing::run(BlurData data)
{
    // A negative radius would read before the line buffer, a huge one would
    // overflow the window sums.
    const int r = KLBlurWindow::BoundedRadius(data.radius);
    const KLRGBABlurAccumulator accumulator(r);
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    KLRunSeparableFilter<KLBlurRowPass<KLRGBABlurAccumulator>, KLBlurColumnPass<KLRGBABlurAccumulator>>(
        loop, data, r,
        [&](KLFilterInput::Image* image, const QRect& rect) {
            return KLBlurRowPass<KLRGBABlurAccumulator>(r, accumulator, image, rect);
        },
        [&](KLFilterInput::Image* image, const QRect& rect) {
            return KLBlurColumnPass<KLRGBABlurAccumulator>(r, accumulator, image, rect);
        });
    return data.source;
}

int KLGaussianBlurProcessing::Spread(const Params& params)
{
    return KLFilterBounds::GaussianSpread(params.radius);
}

void KLGaussianBlurProcessing::SetFirstArea(const QRect& area, std::function<void(const Image&)> areaDone)
{
    m_firstArea = area;
    m_areaDone = std::move(areaDone);
}

void KLGaussianBlurProcessing::SetReducedFactor(int factor)
{
    m_reducedFactor = factor;
}

void KLGaussianBlurProcessing::SetViewSampling(const QSize& documentSize, const QPoint& layerOffset, double scale)
{
    m_documentSize = documentSize;
    m_layerOffset = layerOffset;
    m_viewScale = scale;
}

void KLGaussianBlurProcessing::SetReducedSource(std::shared_ptr<ReducedSource> kept)
{
    m_reducedSource = std::move(kept);
}

namespace
{
// The multiply-adds of a first result that the pool finishes well within a
// preview's aim even on two busy cores (about 2.5 billion a second there).
constexpr double QuickWork = 3e8;

// The multiply-adds of both passes over area grown by reach, at 1/factor of
// its resolution.
double SeparableWork(const QSize& area, int reach, int factor)
{
    const double pixels = double(area.width() + 2 * reach) * double(area.height() + 2 * reach);
    // Two passes of 2 * reach + 1 taps per pixel. For 1000 x 1000 and reach 100 this is 1200 *
    // 1200 * 2 * 201, about 579 million; factor 2 leaves about 73 million.
    return pixels / (double(factor) * factor) * 2.0 * (2.0 * (reach / factor) + 1.0);
}
} // namespace

int KLGaussianBlurProcessing::ReducedFactor(const QSize& area, double radius, double viewScale)
{
    const double sigma = KLFilterBounds::Sigma(radius);
    const int reach = KLGaussian1D(sigma).Left();
    if (area.isEmpty() || SeparableWork(area, reach, 1) <= QuickWork)
        return 1;
    const int viewBlock = std::max(1, KLScreenMapping::Growth(viewScale));
    // Half of sigma caps the reduction unless the view's own block is larger. With sigma 3 and a
    // block of 1 the cap is 1, below the smallest useful factor 2, so the result is 1: no reduced
    // preview.
    const int largest = std::max(viewBlock, int(sigma / 2.0));
    int factor = std::max(2, viewBlock);
    if (factor > largest)
        return 1;
    // Takes the smallest factor that brings the work under the limit, but stops at the cap even if
    // the work is still above it.
    while (factor < largest && SeparableWork(area, reach, factor) > QuickWork)
        ++factor;
    return factor;
}

KLGaussianBlurProcessing::Image KLGaussianBlurProcessing::run(BlurData data)
{
    using RowPass = KLKernelRowPass<KLGaussian1D>;
    using ColumnPass = KLKernelColumnPass<KLGaussian1D>;
    const double sigma = KLFilterBounds::Sigma(data.radius);
    const KLGaussian1D kernel(sigma);
    // The factories keep the kernel by reference, so it must outlive the filter call; a temporary
    // would dangle.
    const auto makeRow = [](const KLGaussian1D& with) {
        return [&with](KLFilterInput::Image* image, const QRect& rect) { return RowPass(with, image, rect); };
    };
    const auto makeColumn = [](const KLGaussian1D& with) {
        return [&with](KLFilterInput::Image* image, const QRect& rect) { return ColumnPass(with, image, rect); };
    };
    const QRect first = m_firstArea & data.source.GetRect();
    // Early results need a callback, no selection, and a first area that overlaps the image.
    const bool areaAlone = m_areaDone && !data.selectionRect.isValid() && !first.isEmpty();
    if (areaAlone && m_reducedFactor > 1)
    {
        KLBlurReducedPreview reduced(data.source, first, kernel.Left(), m_reducedFactor, m_reducedSource.get());
        reduced.SetViewSampling(m_documentSize, m_layerOffset, m_viewScale);
        const KLGaussian1D small(sigma / m_reducedFactor);
        KLFilterInput input;
        // The reduced pixels are lent to the filter's input and swapped back afterwards, so that
        // Spread enlarges the blurred ones.
        std::swap(input.source, reduced.Reduced());
        KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
        KLRunSeparableFilter<RowPass, ColumnPass>(loop, input, small.Left(), makeRow(small), makeColumn(small));
        std::swap(input.source, reduced.Reduced());
        const Image shown = reduced.Spread([&loop] { return loop.IsCancelled(); });
        if (loop.IsCancelled() || shown.IsEmpty())
            return data.source;
        m_areaDone(shown);
    }
    // An area covering the whole image is skipped, as the final run would repeat the same work.
    if (areaAlone && first != data.source.GetRect())
    {
        KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
        // The area's blur goes into an image of its own: data.source must stay unblurred, because
        // the full run below starts from it.
        const Image shown = KLRunSeparableArea<RowPass, ColumnPass>(loop, data.source, first, kernel.Left(),
                                                                     makeRow(kernel), makeColumn(kernel));
        if (loop.IsCancelled())
            return data.source;
        m_areaDone(shown);
    }
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    KLRunSeparableFilter<RowPass, ColumnPass>(loop, data, kernel.Left(), makeRow(kernel), makeColumn(kernel));
    return data.source;
}
