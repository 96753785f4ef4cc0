#include "KLFilterProcessingGlow.h"

#include "KLFilterProcessingPasses.h"
#include "private/KLFilterBounds.h"
#include "private/KLFilterGeometry.h"
#include "private/KLFilterOverComposition.h"

namespace
{
using GlowImage = KLFilterInput::Image;
using GlowRowPass = KLKernelRowPass<KLGaussianAlpha1D>;
using GlowColumnPass = KLKernelColumnPass<KLGaussianAlpha1D>;

// A threshold of one pixel at a time, as the positional tile pass calls it:
// the pixels of a row of tiles over the pool, each on its own.
template <class Threshold>
struct GlowPixels
{
    Threshold threshold;

    void operator()(int, int, KLRGBA32i& pixel) const { threshold(pixel); }
};

// The steps of one threshold-and-blur round over the work rectangle.
struct GlowRound
{
    int tiles = 0;
    int rows = 0;
    int columns = 0;

    int Sum() const { return tiles + rows + columns; }
};

template <class Threshold>
void RunGlowRound(KLFilterStepLoop& loop, GlowImage& glow, const QRect& work, const GlowRound& round,
                  const Threshold& threshold, const KLGaussianAlpha1D& kernel)
{
    {
        KLInPlacePositionalTilePass<GlowPixels<Threshold>> pass(&glow, work, GlowPixels<Threshold>{threshold});
        loop.Run(pass, round.tiles);
    }
    {
        GlowRowPass pass(kernel, &glow, work);
        loop.Run(pass, round.rows);
    }
    GlowColumnPass pass(kernel, &glow, work);
    loop.Run(pass, round.columns);
}
} // namespace

int KLDiffuseGlowProcessing::Spread(const Params& params)
{
    return 2 * KLFilterBounds::GaussianSpread(KLFilterGeometry::Extent(params.radius));
}

// The bright pixels in the glow colour, blurred, cut at the level again,
// blurred once more, then composed above (order 0) or below the source.
KLImage<KLRGBA32i, 128, 128> KLDiffuseGlowProcessing::run(DiffuseGlowData data)
{
    KLFilterStepLoop loop(*this, m_dataGuard, m_cancel);
    const KLGaussianAlpha1D kernel(KLFilterBounds::Sigma(KLFilterGeometry::Extent(data.radius)));
    const int reach = kernel.Left();
    GlowImage& source = data.source;
    GlowImage glow = source;

    KLOverPlacement place;
    place.layer = &glow;
    place.source = &source;
    QRect work = glow.GetRect();
    if (data.selectionRect.isValid())
    {
        const QRect area = KLFilterGeometry::Placed(data.selectionRect, data.selectionOffset);
        // Both blurs reach into the area from up to 2r outside it.
        work = KLFilterGeometry::Placed(data.selectionRect, data.selectionOffset, 2 * reach) & glow.GetRect();
        place.selection = &data.selection;
        place.layerRect = area;
        place.sourceRect = area;
        place.selectionRect = data.selectionRect;
    }

    GlowRound round;
    if (!work.isEmpty())
    {
        round.tiles = KLInPlacePositionalTilePass<GlowPixels<KLColorizeThreshold>>::StepCount(&glow, work);
        round.rows = GlowRowPass::StepCount(&glow, work);
        round.columns = GlowColumnPass::StepCount(&glow, work);
    }
    const int rows = place.RowCount();
    loop.SetRange(2 * round.Sum() + rows);
    if (!work.isEmpty())
    {
        RunGlowRound(loop, glow, work, round, KLColorizeThreshold(data.level, KLRGBA32i(data.glowColor.rgba())),
                     kernel);
        RunGlowRound(loop, glow, work, round, KLAlphaThreshold(data.level), kernel);
    }

    const unsigned opacity = KLFilterGeometry::Opacity(data.opacity);
    if (data.order == Params::Above)
        KLRunOverComposition<KLBlend::KLSourceOver<1>>(loop, place, opacity, rows);
    else
        KLRunOverComposition<KLBlend::KLDestinationOver<0>>(loop, place, opacity, rows);
    return source;
}
