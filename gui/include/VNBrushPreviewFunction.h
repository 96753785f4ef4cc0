#pragma once
// The paint function of the brush preview, called by its trace processor on
// the painter's threads: it accumulates the dabs of a stroke and keeps the
// target equal to the stroke's base with the stroke composed over it,
// recomposing only the rectangle of each dab.

#include "gui_export.h"

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtGui/QImage>

#include <random>

class IBrush;

// Scatters an airbrush dab: unless the intensity is exactly 1.0, each pixel in
// row order stays when a draw from 0 to 1000 over 1000 exceeds 1 - intensity
// and becomes transparent black otherwise. Each dab draws from a fresh engine
// started from the system's non-deterministic source.
GUI_EXPORT void ScatterAirbrushDab(QImage& dab, double intensity);
// The same with the caller's engine, so that a run can be replayed.
GUI_EXPORT void ScatterAirbrushDab(QImage& dab, double intensity, std::mt19937& engine);

class GUI_EXPORT VNBrushPreviewFunction
{
public:
    void SetTarget(QImage* target);

    // A stroke begins.
    void Clear();
    // Always returns an empty rectangle: nothing is left to invalidate.
    QRect PaintDab(const IBrush* brush, QPointF centre, int step);
    void ProcessInvalidatedRect(QRect rect);

private:
    QImage* target = nullptr;
    QImage stroke;
    QImage base;
};
