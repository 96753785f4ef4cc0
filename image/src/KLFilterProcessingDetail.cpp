#include "KLFilterProcessingDetail.h"

#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "private/KLFilterBounds.h"
#include "private/KLFilterSeparableRun.h"

namespace
{
// Sharpen and smoothen: one three-tap kernel along rows, then columns.
template <class Kernel>
void RunThreeTapFilter(KLFilterStepLoop& loop, KLFilterInput& input, int strength)
{
    const Kernel kernel(strength);
    KLRunSeparableFilter<KLKernelRowPass<Kernel>, KLKernelColumnPass<Kernel>>(
        loop, input, kernel.Left(),
        [&](KLFilterInput::Image* image, const QRect& rect) { return KLKernelRowPass<Kernel>(kernel, image, rect); },
        [&](KLFilterInput::Image* image, const QRect& rect) {
            return KLKernelColumnPass<Kernel>(kernel, image, rect);
        });
}

using HighPassDifferencePass = KLBlendRowPass<KLBlend::KLBlender<KLRGBA32i, KLBlend::KLSubtractRGBSrcByDst>>;

// The phases of an uncached high pass: the gaussian blur of the source in W
// (rows over rowRect, columns over area), then W = source - W + 128 over
// area. Null rectangles: the whole image.
struct HighPassPhases
{
    int rows = 0;
    int columns = 0;
    int blendRows = 0;

    int Sum() const { return rows + columns + blendRows; }
};

HighPassPhases CountHighPass(const KLFilterInput::Image& source, const KLFilterInput::Image& work,
                             const QRect& rowRect, const QRect& area)
{
    HighPassPhases phases;
    phases.rows = KLKernelRowPass<KLGaussian1D>::StepCount(&work, rowRect);
    phases.columns = KLKernelColumnPass<KLGaussian1D>::StepCount(&work, area);
    phases.blendRows = HighPassDifferencePass::StepCount(&source, &work, area, area);
    return phases;
}

void RunHighPassPhases(KLFilterStepLoop& loop, const HighPassPhases& phases, const KLGaussian1D& kernel,
                       const KLFilterInput::Image& source, KLFilterInput::Image& work, const QRect& rowRect,
                       const QRect& area)
{
    {
        KLKernelRowPass<KLGaussian1D> pass(kernel, &work, rowRect);
        loop.Run(pass, phases.rows);
    }
    {
        KLKernelColumnPass<KLGaussian1D> pass(kernel, &work, area);
        loop.Run(pass, phases.columns);
    }
    HighPassDifferencePass pass(KLBlend::KLBlender<KLRGBA32i, KLBlend::KLSubtractRGBSrcByDst>(
                                    KLBlend::KLSubtractRGBSrcByDst(128)),
                                &source, &work, area, area);
    loop.Run(pass, phases.blendRows);
}

// (steps) / 100 of extra progress for the work after the passes, at least
// fallback.
int HighPassExtra(int steps, int fallback)
{
    const int extra = steps / 100;
    return extra == 0 ? fallback : extra;
}
} // namespace

KLImage<KLRGBA32i, 128, 128> KLSharpenProcessing::run(SharpenData data)
{
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    RunThreeTapFilter<KLSimpleSharpenKernel1D>(loop, data, data.radius);
    return data.source;
}

int KLSmoothenProcessing::Spread(const Params& params)
{
    return params.radius == 0 ? 0 : KLSimpleBoxKernel1D(params.radius).Left();
}

KLImage<KLRGBA32i, 128, 128> KLSmoothenProcessing::run(SmoothenData data)
{
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    RunThreeTapFilter<KLSimpleBoxKernel1D>(loop, data, data.radius);
    return data.source;
}

KLHighPassProcessing::KLHighPassProcessing(QReadWriteLock& dataGuard, bool& cancel, QReadWriteLock& cacheLock,
                                           double& cachedRadius, KLImage<KLRGBA32i, 128, 128>& cachedImage)
    : KLFilterProcessingBase(dataGuard, cancel)
    , m_cacheLock(cacheLock)
    , m_cachedRadius(cachedRadius)
    , m_cachedImage(cachedImage)
{
}

int KLHighPassProcessing::Spread(const Params& params)
{
    return KLFilterBounds::GaussianSpread(params.radius);
}

unsigned KLHighPassProcessing::IndexToMode(int index)
{
    switch (index)
    {
    case 1:
        return KLBlendMode::Overlay;
    case 2:
        return KLBlendMode::SoftLight;
    case 3:
        return KLBlendMode::HardLight;
    default:
        return KLBlendMode::SourceOver;
    }
}

// The high-pass image H is taken from the cache when its radius matches;
// otherwise computed (over the whole image, or over the selection's area and
// masked by the selection) and cached unless the run was cancelled. H is then
// composed onto the source with the blend mode and opacity. The cache lock
// and the data guard are never held together.
KLImage<KLRGBA32i, 128, 128> KLHighPassProcessing::run(HighPassData data)
{
    using Image = KLFilterInput::Image;
    const KLGaussian1D kernel(KLFilterBounds::Sigma(data.radius));
    const unsigned mode = IndexToMode(data.mode);
    const double opacity = data.opacity / 100.0;
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    Image& source = data.source;
    const bool whole = !data.selectionRect.isValid();
    const QRect area = whole ? QRect() : data.selectionRect.translated(data.selectionOffset);

    Image highPass;
    bool cached = false;
    {
        QReadLocker locker(&m_cacheLock);
        cached = m_cachedRadius == data.radius;
        if (cached)
            highPass = m_cachedImage;
    }

    int end = 2;
    if (cached)
    {
        loop.SetRange(end);
        loop.SetProgress(1);
    }
    else
    {
        Image work = source;
        const int margin = KLFilterBounds::Margin(data.radius);
        const QRect rowRect = whole ? QRect() : area.adjusted(-margin, -margin, margin, margin);
        const HighPassPhases phases = CountHighPass(source, work, rowRect, area);
        const int extra = HighPassExtra(phases.Sum(), whole ? 1 : 2);
        end = phases.Sum() + extra;
        loop.SetRange(end);
        RunHighPassPhases(loop, phases, kernel, source, work, rowRect, area);
        if (!loop.IsCancelled())
        {
            if (whole)
            {
                highPass = work;
            }
            else
            {
                // The detail of the area through the selection; the composition
                // weights it by the selection once more.
                highPass = Image(unsigned(area.width()), unsigned(area.height()));
                BlendMaskOn(work, area, KLBlendMode::Source, highPass, highPass.GetRect(), 1.0, data.selection,
                            data.selectionRect, false, false);
                loop.SetProgress(phases.Sum() + extra / 2);
            }
            if (!source.IsEmpty())
            {
                QWriteLocker locker(&m_cacheLock);
                m_cachedRadius = data.radius;
                m_cachedImage = highPass;
            }
        }
    }

    if (!loop.IsCancelled())
    {
        if (whole)
            BlendOn(highPass, highPass.GetRect(), mode, source, source.GetRect(), opacity, false);
        else
            BlendMaskOn(highPass, highPass.GetRect(), mode, source, area, opacity, data.selection,
                        data.selectionRect, false, false);
        loop.SetProgress(end);
    }
    return source;
}
