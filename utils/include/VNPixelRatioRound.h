#pragma once

#include "utils_export.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

// The screen's device pixel ratio for the whole process, and the mapping of
// lengths between canvas units and device pixels. Rectangles are mapped by
// their top-left and bottom-right corners, so that adjacent rectangles stay
// adjacent after rounding.
class UTILS_EXPORT VNPixelRatioRound
{
public:
    VNPixelRatioRound() = delete;

    // 1.0 until the application sets the screen's ratio.
    static double GetPixelRatio();
    static void SetPixelRatio(double ratio);

    static double MapFromCanvas(double x);
    static QPointF MapFromCanvas(const QPointF& point);
    static QRectF MapFromCanvas(const QRectF& rect);

    static double MapToCanvas(double x);
    static QPointF MapToCanvas(const QPointF& point);
    static QRectF MapToCanvas(const QRectF& rect);

    // The largest canvas length towards zero that is a whole number of device
    // pixels.
    static double RatioRound(double x);
    static QPointF RatioRound(const QPointF& point);
    static QRectF RatioRound(const QRectF& rect);
};
