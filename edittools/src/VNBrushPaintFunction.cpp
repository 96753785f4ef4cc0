/*
 * Colours dabs and lays them down. The setters come first, then Clear, which settles the brush
 * style and empties the dab cache, then PaintDab, which colours, scatters and lays each dab.
 */
#include "VNBrushPaintFunction.h"

#include "private/VNDabColoring.h"

void VNBrushPaintFunction::SetPaintColor(const QColor& color)
{
    paintBrush.setColor(color);
}

void VNBrushPaintFunction::SetTextureImage(const QImage& image)
{
    const QColor color = paintBrush.color();
    if (image.isNull())
        paintBrush = QBrush(color);
    else
        paintBrush.setTextureImage(image.convertToFormat(QImage::Format_ARGB32));
    paintBrush.setColor(color);
}

void VNBrushPaintFunction::PrepareColoring()
{
    const bool textured = !paintBrush.textureImage().isNull();
    const QColor color = paintBrush.color();
    // The tinted texture replaces the original in paintBrush, so the texture has to be set again
    // before the next preparation, or the tint would be applied to an already tinted picture.
    if (mode == TintedTexture && textured)
        paintBrush.setTextureImage(VNDabColoring::Tint(paintBrush.textureImage(), color));
    const bool textureMode = mode == Texture || mode == TintedTexture || mode == GradientTexture;
    // Without a texture the texture modes paint the colour.
    paintBrush.setStyle(textureMode && textured ? Qt::TexturePattern : Qt::SolidPattern);
    paintBrush.setColor(color);
    cachedDab = QImage();
    cachedSource = QImage();
}

void VNBrushPaintFunction::Clear()
{
    PrepareColoring();
    ResetStroke();
}

void VNBrushPaintFunction::ColorDab(QImage& dab, const QPointF& position, int step, int steps)
{
    if (dab.isNull())
        return;
    // Taken from the dab's place on the canvas, so that a pattern runs on from dab to dab instead
    // of starting afresh in each.
    const QTransform anchor = VNDabColoring::Anchor(PlaceDab(dab.size(), position).topLeft());
    const bool textured = paintBrush.style() == Qt::TexturePattern;
    switch (mode)
    {
    case SolidColor:
        if (cachedDab.isNull() || paintBrush != cachedBrush || dab != cachedSource)
        {
            // Kept before Fill changes dab. QImage shares its pixels until one side writes, so
            // this copy stays uncoloured and can be compared with the next dab.
            cachedSource = dab;
            cachedBrush = paintBrush;
            VNDabColoring::Fill(dab, paintBrush);
            cachedDab = dab;
        }
        else
        {
            dab = cachedDab;
        }
        break;
    case Texture:
    case TintedTexture:
        paintBrush.setTransform(anchor);
        VNDabColoring::Fill(dab, paintBrush);
        break;
    case GradientColor:
        VNDabColoring::Fill(dab, VNDabColoring::GradientColor(gradientBrush, step, steps));
        break;
    case RandomColor:
        VNDabColoring::Fill(dab, VNDabColoring::RandomColor());
        break;
    case GradientTexture:
        if (textured)
        {
            QBrush tinted(VNDabColoring::Tint(paintBrush.textureImage(),
                                              VNDabColoring::GradientColor(gradientBrush, step, steps)));
            tinted.setTransform(anchor);
            VNDabColoring::Fill(dab, tinted);
        }
        else
        {
            VNDabColoring::Fill(dab, paintBrush);
        }
        break;
    default:
        break;
    }
}

QRect VNBrushPaintFunction::PaintDab(const IBrush* brush, const QPointF& position, int index)
{
    QImage dab = DabImage(brush, index);
    const QPair<int, int> steps = ColorSteps(brush, index);
    // Colouring precedes scattering, so the anchor and the cache key come from the dab as the
    // brush gave it.
    ColorDab(dab, position, steps.first, steps.second);
    Scatter(brush, dab);
    return LayDab(dab, position, false);
}
