#pragma once
// The vignette job on a tiled image or a 32-bit QImage: outside the ellipse
// inscribed in the whole image, the pixels of the requested rectangle (cut to
// the image) move towards the colour along a linear (curve 0) or parabolic
// (curve 1) curve over the radius; alpha stays. Any other curve, a null
// requested rectangle or one that misses the image changes nothing.
//
// Progress: the range 0 .. the tiles the rectangle touches (tiled image) or
// its rows (QImage), one step each. Run is false when cancelled (the tiles or
// rows done stay), or for a QImage of another format (left untouched).

#include "KLFilterProcessingVignette.h"
#include "private/KLFilterLineJob.h"

#include <QtGui/QColor>

template <class Image>
struct KLVignetteJobData
{
    // Changed in place; not owned.
    Image* image = nullptr;
    QRect rect;
    // The band's width in pixels; at least 1 is used.
    int radius = 1;
    // Percent towards the colour; at least 0 is used.
    int amount = 100;
    int curve = KLVignetteProcessing::Params::Parabolic;
    QColor color = Qt::black;
};

template <class Image>
class KLVignetteJob : public KLFilterLineJob<Image, KLVignetteJobData<Image>>
{
    using Base = KLFilterLineJob<Image, KLVignetteJobData<Image>>;

public:
    using Data = KLVignetteJobData<Image>;
    using Base::Base;

    QRect GetProcessingRect() { return this->m_data.rect; }

    bool Run()
    {
        if (!this->HasImage() || !KLFilterJobLines::CanRun(this->Target()))
            return false;
        switch (this->m_data.curve)
        {
        case KLVignetteProcessing::Params::Linear:
            return Visit(MakeCurve<KLVignetteProcessing::Linear>());
        case KLVignetteProcessing::Params::Parabolic:
            return Visit(MakeCurve<KLVignetteProcessing::Parabolic>());
        default:
            return true;
        }
    }

private:
    template <class Curve>
    Curve MakeCurve() const
    {
        const QRect bounds = this->Bounds();
        const double keep = (100.0 - std::max(0, this->m_data.amount)) / 100.0;
        const QColor& color = this->m_data.color;
        return Curve(bounds.width() * 0.5, bounds.height() * 0.5, keep, double(std::max(1, this->m_data.radius)),
                     KLRGBA32i(color.rgba()));
    }

    template <class Curve>
    bool Visit(const Curve& curve)
    {
        // Not widened: a null rectangle covers nothing.
        const QRect area = this->m_data.rect & this->Bounds();
        this->m_owner->SetRange(0, Base::VisitSteps(this->Target(), area));
        int step = 0;
        return this->VisitPixels(this->Target(), area, curve, step) && !this->IsCancelled();
    }
};
