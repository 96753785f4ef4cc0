#pragma once
// The brush tool's paint function: every dab is coloured (a colour, a
// texture anchored to the canvas, colours along a gradient as the stroke goes
// on, a random colour, or a texture tinted with one of these) and laid onto
// the layer's additional layer (or mask).

#include "VNPaintFunction.h"

#include <QtGui/QBrush>

class VNBrushPaintFunction : public VNPaintFunction
{
public:
    enum Mode
    {
        SolidColor = 0,
        Texture = 1,
        GradientColor = 2,
        TintedTexture = 3,
        RandomColor = 4,
        GradientTexture = 5
    };

    VNBrushPaintFunction() = default;

    void SetPaintColor(const QColor& color);
    void SetGradientBrush(const QBrush& brush) { gradientBrush = brush; }
    // Outside 0..5: 0.
    void SetMode(int value) { mode = value >= SolidColor && value <= GradientTexture ? value : SolidColor; }
    // A null image removes the texture and keeps the colour, which the
    // texture modes then paint.
    void SetTextureImage(const QImage& image);

    // Worker thread: prepares the colouring and makes the additional layer.
    void Clear();
    // Pool thread: one dab centred at position, dab number index.
    QRect PaintDab(const IBrush* brush, const QPointF& position, int index);

    // The colouring step of one dab (dab centred at position).
    void ColorDab(QImage& dab, const QPointF& position, int step, int steps);
    // The colouring's stroke preparation.
    void PrepareColoring();

private:
    QBrush paintBrush;
    QBrush gradientBrush;
    int mode = SolidColor;
    // Mode 0 colours a dab once and hands the result to every later dab that
    // comes from the brush as the same image under the same brush: the
    // uncoloured dab and the brush are the key, as two dabs of one size can
    // differ in shape (a rotated or flattened tip across size steps).
    QImage cachedDab;
    QImage cachedSource;
    QBrush cachedBrush;
};
