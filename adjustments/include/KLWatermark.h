#pragma once
// The watermark adjustment: renders a line of text in a font and colour,
// turned by an angle, and blends it into the centre of every cell of a grid
// over the picture, inside margins, with a mode and an opacity. Offered in
// styles and batch processing only; its record is KLWatermarkWidget::Params.
// The text is laid out at the font's size for the full picture and shrinks
// with previews and thumbnails.

#include "KLStyleOnlyAdjustment.h"

class QColor;
class QFont;

class KLWatermark : public KLStyleOnlyAdjustment
{
    Q_OBJECT
public:
    KLWatermark();

    // Draws the watermark; true also when nothing is drawn, false only for a
    // null image or a failure (logged; the image is then untouched).
    bool Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize) override;
    bool Apply(const QString& session, Image* image, const QRect& rect, const QSize& referenceSize) override;

    using KLStyleOnlyAdjustment::Apply;

    // The text centred in an image of its turned bounding box, at most the
    // full-size extent (the target's size / s) of the target; positive
    // angles turn it counter-clockwise on the screen. Empty for an empty
    // text or a font without a usable size.
    static Image MakeTextImage(const QString& text, const QFont& font, const QColor& color, int angle,
                               const QRect& target, double s);

private:
    bool Draw(const QString& session, Image& image, const QRect& rect, const QSize& referenceSize);
};
