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

KLImage<KLRGBA32i, 128, 128> KLGaussianBlurProcessing::run(BlurData data)
{
    const KLGaussian1D kernel(KLFilterBounds::Sigma(data.radius));
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    KLRunSeparableFilter<KLKernelRowPass<KLGaussian1D>, KLKernelColumnPass<KLGaussian1D>>(
        loop, data, kernel.Left(),
        [&](KLFilterInput::Image* image, const QRect& rect) {
            return KLKernelRowPass<KLGaussian1D>(kernel, image, rect);
        },
        [&](KLFilterInput::Image* image, const QRect& rect) {
            return KLKernelColumnPass<KLGaussian1D>(kernel, image, rect);
        });
    return data.source;
}
