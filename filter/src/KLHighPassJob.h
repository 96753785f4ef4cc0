#pragma once
// The high pass job on a tiled image or a 32-bit QImage. A copy of the image D
// is blurred with a gaussian (rows of the processing rectangle, the requested
// rectangle cut to the image and grown by the kernel's reach, then columns of
// the requested rectangle cut to the image); inside that rectangle D then
// becomes image - D + 128 in red, green and blue, keeping the blurred alpha,
// and is blended onto the image with the mode (0 normal, 1 overlay, 2 soft
// light, 3 hard light, any other normal) and the opacity. A null requested
// rectangle stands for the whole image; one that misses the image changes
// nothing.
//
// Progress: T = rows + columns + detail rows, the range 0 .. T + max(1, T /
// 100), one step per line and the end of the range after the blend. Run is
// false when cancelled (the image untouched), or for a QImage of another
// format (left untouched).

#include "KLBlendFunctors.h"
#include "KLCompositing.h"
#include "KLFilterProcessingDetail.h"
#include "KLKernels1D.h"
#include "private/KLFilterBounds.h"
#include "private/KLFilterLineJob.h"

#include <QtGui/QPainter>

template <class Image>
struct KLHighPassJobData
{
    // Changed in place; not owned.
    Image* image = nullptr;
    QRect rect;
    // The blur's standard deviation in pixels; kept within 0 .. 10000.
    double radius = 10.0;
    int mode = 1;
    // Percent; kept within 0 .. 100.
    int opacity = 100;
};

// The blend of the detail image onto the requested rectangle.
inline void KLHighPassBlend(const KLImage<KLRGBA32i, 128, 128>& detail, KLImage<KLRGBA32i, 128, 128>& image,
                            const QRect& rect, unsigned mode, double opacity)
{
    BlendOn(detail, rect, mode, image, rect, opacity, false);
}

inline void KLHighPassBlend(const QImage& detail, QImage& image, const QRect& rect, unsigned mode, double opacity)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode(mode));
    painter.setOpacity(opacity);
    painter.drawImage(rect, detail, rect);
}

template <class Image>
class KLHighPassJob : public KLFilterLineJob<Image, KLHighPassJobData<Image>>
{
    using Base = KLFilterLineJob<Image, KLHighPassJobData<Image>>;

public:
    using Data = KLHighPassJobData<Image>;
    using Base::Base;

    QRect GetProcessingRect()
    {
        if (!this->HasImage())
            return QRect();
        return Processing(KLGaussian1D(KLFilterBounds::Sigma(this->m_data.radius)));
    }

    bool Run()
    {
        if (!this->HasImage() || !KLFilterJobLines::CanRun(this->Target()))
            return false;
        const KLGaussian1D kernel(KLFilterBounds::Sigma(this->m_data.radius));
        const QRect requested = this->Clipped();
        const QRect processing = Processing(kernel);
        const int total = processing.height() + requested.width() + requested.height();
        const int end = total + std::max(1, total / 100);
        this->m_owner->SetRange(0, end);
        int step = 0;
        Image detail = this->Target();
        const bool detailDone =
            this->SeparablePasses(detail, kernel, processing, requested, step) &&
            this->ComposeRows(detail, this->Target(), requested, KLBlend::KLSubtractRGBSrcByDst(MidGrey), step);
        if (!detailDone || this->IsCancelled())
            return false;
        if (!requested.isEmpty())
        {
            const double opacity = std::max(0, std::min(100, this->m_data.opacity)) / 100.0;
            KLHighPassBlend(detail, this->Target(), requested, KLHighPassProcessing::IndexToMode(this->m_data.mode),
                            opacity);
        }
        this->m_owner->SetProgressValue(end);
        return !this->IsCancelled();
    }

private:
    static constexpr int MidGrey = 128;

    QRect Processing(const KLGaussian1D& kernel) const
    {
        const QRect requested = this->Clipped();
        if (requested.isEmpty())
            return QRect();
        return requested.adjusted(-kernel.Left(), -kernel.Left(), kernel.Right(), kernel.Right()) & this->Bounds();
    }
};
