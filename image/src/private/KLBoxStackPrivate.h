#pragma once
// The blur shared by KLBoxBlur (one horizontal and one vertical box pass) and
// KLGaussianBlur (three of each, a box approximation of a Gaussian): boxes
// horizontal and boxes vertical passes of one radius.
//
// Over the whole image the horizontal passes run first, then the vertical
// ones, in place. Over a smaller rectangle r they run on a working copy that
// shares the image's tiles, alternating: for n = boxes .. 1 a horizontal
// pass over r grown by n * R and a vertical one over r grown by (n - 1) * R,
// so that each pass finds around r what the previous ones made of it. Only r
// of the copy is then put back. A radius of 0 or less changes nothing at all
// (not even through a mask, where composing the unchanged copy in Source Over
// would still thicken semi-transparent pixels).

#include <QtCore/QRect>

class QImage;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

class KLBoxStackPrivate
{
public:
    using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

    // A radius beyond what the window sums can hold is brought down to it.
    KLBoxStackPrivate(int radius, int boxes);

    // A rectangle equal to the image's, null or invalid means the whole
    // image; otherwise r of the copy replaces r of the image (Source mode).
    void Apply(RGBAImage& image, const QRect& rect) const;
    // The blurred copy is composed onto the image in Source Over through the
    // mask: over r, or over the whole image where the rectangle means it.
    void Apply(RGBAImage& image, const QRect& rect, const RGBAImage& mask, const QRect& maskRect,
               bool outsideVisible) const;
    // The whole image is blurred in place and ends in QImage::Format_ARGB32;
    // a smaller rectangle is drawn back from the copy with a QPainter in
    // QPainter::CompositionMode_Source, so the image keeps its format.
    void Apply(QImage& image, const QRect& rect) const;

private:
    static bool MeansWhole(const QRect& rect, const QRect& whole) { return !rect.isValid() || rect == whole; }

    template <class Image>
    void BlurWhole(Image& image) const;
    template <class Image>
    void BlurAround(Image& image, const QRect& rect) const;

    int m_radius;
    int m_boxes;
};
