#include "KLFilterProcessingBlur.h"

#include "private/KLFilterBounds.h"
#include "private/KLFilterSeparableRun.h"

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

void KLGaussianBlurProcessing::SetFirstArea(const QRect& area, std::function<void(const Image&)> areaDone)
{
    m_firstArea = area;
    m_areaDone = std::move(areaDone);
}

KLGaussianBlurProcessing::Image KLGaussianBlurProcessing::run(BlurData data)
{
    using RowPass = KLKernelRowPass<KLGaussian1D>;
    using ColumnPass = KLKernelColumnPass<KLGaussian1D>;
    const KLGaussian1D kernel(KLFilterBounds::Sigma(data.radius));
    const auto makeRow = [&kernel](KLFilterInput::Image* image, const QRect& rect) {
        return RowPass(kernel, image, rect);
    };
    const auto makeColumn = [&kernel](KLFilterInput::Image* image, const QRect& rect) {
        return ColumnPass(kernel, image, rect);
    };
    const QRect first = m_firstArea & data.source.GetRect();
    if (m_areaDone && !data.selectionRect.isValid() && !first.isEmpty() && first != data.source.GetRect())
    {
        KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
        const Image shown = KLRunSeparableArea<RowPass, ColumnPass>(loop, data.source, first, kernel.Left(), makeRow,
                                                                     makeColumn);
        if (loop.IsCancelled())
            return data.source;
        m_areaDone(shown);
    }
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    KLRunSeparableFilter<RowPass, ColumnPass>(loop, data, kernel.Left(), makeRow, makeColumn);
    return data.source;
}
