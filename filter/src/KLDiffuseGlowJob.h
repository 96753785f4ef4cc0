#pragma once
// The diffuse glow job on a tiled image or a 32-bit QImage. On a copy of the
// image G, inside the processing rectangle P (the blend area grown by twice
// the gaussian's reach h, cut to the image): every pixel becomes the glow
// colour, opaque where its luminance reaches the level and transparent
// elsewhere; the alpha is blurred along rows and columns, cut at the level
// again and blurred once more. G is then composited above the image (or the
// image above G) over the blend area, the requested rectangle cut to the
// image, with the opacity; only the glow colour's red, green and blue count.
// A null requested rectangle stands for the whole image; one that misses the
// image changes nothing.
//
// Progress: the range 0 .. b + 2n + 2m + 2t (b rows of the blend area, n rows
// and m columns of P, t the tiles of P on a tiled image or its rows on a
// QImage), one step per tile, row or column. Run is false when cancelled (the
// image is unchanged unless the blend had begun), or for a QImage of another
// format (left untouched).

#include "KLBlender.h"
#include "KLFilterProcessingGlow.h"
#include "KLKernels1D.h"
#include "private/KLFilterLineJob.h"

#include <QtGui/QColor>

template <class Image>
struct KLDiffuseGlowJobData
{
    // Changed in place; not owned.
    Image* image = nullptr;
    QRect rect;
    // 0 above the image, any other value below it.
    int order = 0;
    // Percent; kept within 0 .. 100.
    int opacity = 100;
    // The gaussian's standard deviation in pixels, 1 .. 250 (the filter
    // bounds what it reads).
    int radius = 1;
    int level = 128;
    QColor color = Qt::white;
};

template <class Image>
class KLDiffuseGlowJob : public KLFilterLineJob<Image, KLDiffuseGlowJobData<Image>>
{
    using Base = KLFilterLineJob<Image, KLDiffuseGlowJobData<Image>>;

public:
    using Data = KLDiffuseGlowJobData<Image>;
    using Base::Base;

    QRect GetProcessingRect()
    {
        if (!this->HasImage())
            return QRect();
        return Processing(KLGaussianAlpha1D(Sigma()));
    }

    bool Run()
    {
        if (!this->HasImage() || !KLFilterJobLines::CanRun(this->Target()))
            return false;
        const KLGaussianAlpha1D kernel(Sigma());
        const QRect blend = this->Clipped();
        const QRect processing = Processing(kernel);
        Image glow = this->Target();
        const int thresholdSteps = Base::VisitSteps(glow, processing);
        this->m_owner->SetRange(0, blend.height() + 2 * processing.height() + 2 * processing.width() +
                                       2 * thresholdSteps);
        int step = 0;
        const KLDiffuseGlowProcessing::KLColorizeThreshold colorize(this->m_data.level, GlowColor());
        const KLDiffuseGlowProcessing::KLAlphaThreshold cut(this->m_data.level);
        const bool glowDone =
            this->VisitPixels(glow, processing, [&colorize](int, int, KLRGBA32i& pixel) { colorize(pixel); }, step) &&
            this->template SeparablePasses<KLGaussianAlpha1D, true>(glow, kernel, processing, processing, step) &&
            this->VisitPixels(glow, processing, [&cut](int, int, KLRGBA32i& pixel) { cut(pixel); }, step) &&
            this->template SeparablePasses<KLGaussianAlpha1D, true>(glow, kernel, processing, processing, step);
        if (!glowDone)
            return false;
        const unsigned factor = unsigned(Opacity() * 256 / 100);
        const bool blended =
            this->m_data.order == 0
                ? this->ComposeRows(this->Target(), glow, blend, KLBlend::KLSourceOver<1>(factor), step)
                : this->ComposeRows(this->Target(), glow, blend, KLBlend::KLDestinationOver<0>(factor), step);
        return blended && !this->IsCancelled();
    }

private:
    double Sigma() const { return double(std::max(1, std::min(MaxRadius, this->m_data.radius))); }
    static constexpr int MaxRadius = 250;
    int Opacity() const { return std::max(0, std::min(100, this->m_data.opacity)); }

    KLRGBA32i GlowColor() const
    {
        const QColor& color = this->m_data.color;
        return KLRGBA32i(qRgba(color.red(), color.green(), color.blue(), 255));
    }

    QRect Processing(const KLGaussianAlpha1D& kernel) const
    {
        const QRect blend = this->Clipped();
        if (blend.isEmpty())
            return QRect();
        const int grow = 2 * kernel.Left();
        return blend.adjusted(-grow, -grow, grow, grow) & this->Bounds();
    }
};
