#pragma once
// Shows a picture through a choice of its colour channels: one channel hidden
// (set to zero) or one channel alone as a grey picture. The channel model of a
// document derives it from the channels the user looks at; the views and the
// thumbnails apply it to 32-bit pixels (blue, green, red, alpha from the lowest
// byte up). Alpha never changes, and there is no inverse.
//
// The views filter their picture row by row on pool threads: ApplyToRow is the
// entry for that, and every form returns at once while everything is shown.

#include "KLColorTransformBase.h"

class IMAGE_EXPORT KLRGBChannelFilter : public KLColorTransformBase
{
public:
    enum RGBFilter : qint32
    {
        ShowAll = 0,
        HideBlue = 1,
        HideGreen = 2,
        HideRed = 3,
        RedAsGrey = 4,
        GreenAsGrey = 5,
        BlueAsGrey = 6,
    };

    KLRGBChannelFilter();
    // Any value is kept; one outside the enumeration leaves pixels unchanged.
    explicit KLRGBChannelFilter(RGBFilter filter);
    KLRGBChannelFilter(const KLRGBChannelFilter& other);
    KLRGBChannelFilter& operator=(const KLRGBChannelFilter& other);
    ~KLRGBChannelFilter() override;

    RGBFilter GetChannelFilter() const;
    void SetChannelFilter(RGBFilter filter);

    // pixelCount pixels from row on; nothing for a null row or a count below 1.
    void ApplyToRow(KLRGBA32i* row, int pixelCount) const;

    using KLColorTransformBase::Invert;
    using KLColorTransformBase::operator();

    // Whole tiles, pixels beyond the image's edges included; shared tiles are
    // detached first.
    void operator()(KLImage<KLRGBA32i, 128, 128>& image) const override;
    // The first width pixels of every row. An image of another depth than 32
    // bits is left as it is, since its rows do not hold width 32-bit pixels.
    void operator()(QImage& image) const override;
    void operator()(KLRGBA32i& pixel) const override;

protected:
    // length in bytes; a remainder below one pixel is left alone.
    void operator()(void* pixels, unsigned length) const override;
    void Invert(void* pixels, unsigned length) const override;

private:
    RGBFilter m_filter;
};
