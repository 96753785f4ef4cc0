#pragma once
// Scene points to document pixels, the one rule of every canvas tool: a
// coordinate v is pixel int(v) when v >= 0 and int(v - 0.999) when v < 0
// (truncating toward zero), so a point just left of or above the document
// may still count as column or row 0.

#include <QtCore/QPoint>
#include <QtCore/QSize>

namespace KLScenePixel
{
int ToPixel(double coordinate);
QPoint ToPixel(const QPointF& scenePoint);
// 0 <= x <= width - 1 and 0 <= y <= height - 1.
bool IsOnDocument(const QPoint& pixel, const QSize& documentSize);
// Where a handle marking pixel n sits: n + 0.5 for n >= 0, n - 0.5 below.
double PixelCentre(int pixel);
QPointF PixelCentre(const QPoint& pixel);
} // namespace KLScenePixel
