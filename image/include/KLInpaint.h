#pragma once
// Fills the pixels of a QImage that are not fully opaque from their
// surroundings by repeated local averaging, peeling the region from its border
// inward one ring per sweep. An unknown pixel takes the mean of the eight
// other pixels of the first 3 by 3 block around it that holds no other unknown
// pixel; a pixel filled in one sweep counts as known from the next sweep on,
// so the result does not depend on the order of the visits.

#include "image_export.h"

#include <QtCore/QRect>
#include <QtGui/QImage>

class IMAGE_EXPORT KLInpaint
{
public:
    // image (ARGB32) must outlive the object; it receives the filled pixels.
    explicit KLInpaint(QImage& image);
    KLInpaint(const KLInpaint& other);
    ~KLInpaint();

    // Runs sweeps until one changes nothing. The argument is not used.
    void operator()(int);

private:
    static QImage makeMask(const QImage& image);
    static QImage gradient(const QImage& mask);
    static QRect maskRect(const QImage& image, QRect r);
    static void sum(QRgb pixel, int sums[4]);
    static QRgb color(const int sums[4]);

    // Known in the mask: inside it and not marked unknown.
    bool IsKnown(int x, int y) const;
    // The fill rule for the unknown pixel (x, y); false when no block qualifies.
    bool inpaint0(int x, int y, QRgb& result) const;
    // One sweep over the band; true when it changed something.
    bool Sweep();

    QImage* m_image;
    // 0 where the image pixel is known, opaque red where it is unknown.
    QImage m_mask;
    // Alpha 255 marks a pixel to visit.
    QImage m_band;
    QRect m_bandRect;
};
