#pragma once
// The colours a brush dab takes: a fill that keeps every pixel's alpha, the
// texture anchoring to the canvas, the colour along a gradient as a stroke
// goes on, a random colour and the tint of a texture.

#include <QtGui/QBrush>
#include <QtGui/QImage>
#include <QtGui/QTransform>

namespace VNDabColoring
{
// Every pixel of the dab takes the fill's colour and keeps its alpha.
void Fill(QImage& dab, const QBrush& fill);
// Moves a texture so that its origin lies on the canvas origin for a dab
// placed at topLeft.
QTransform Anchor(const QPoint& topLeft);
// The colour at (step, steps) along the gradient's stops (black to white
// for a brush without a gradient); always opaque.
QColor GradientColor(const QBrush& gradientBrush, int step, int steps);
// Three draws of a new Mersenne twister started from the system's random device.
QColor RandomColor();
// Every pixel takes the HSL hue and saturation of the colour and keeps its
// lightness and alpha.
QImage Tint(const QImage& image, const QColor& color);
} // namespace VNDabColoring
