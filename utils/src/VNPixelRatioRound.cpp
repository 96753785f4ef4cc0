/*
 * Scales coordinates between two spaces by one ratio held for the whole process, and snaps them to
 * the grid of that ratio. The public overloads hand one of three scalar functions to shared
 * templates, which apply it to both coordinates of a point or both corners of a rectangle. A new
 * ratio affects later calls only; values already mapped keep the old scale.
 */
#include "VNPixelRatioRound.h"

#include <cmath>

namespace
{
double s_pixelRatio = 1.0;

template <typename Map>
QPointF MapCoordinates(const QPointF& point, Map map)
{
    return QPointF(map(point.x()), map(point.y()));
}

template <typename Map>
QRectF MapCorners(const QRectF& rect, Map map)
{
    // Corners are mapped, not the size, so rounding at ratio 1.0 turns a span from 0.6 to 0.9 into
    // width 0.
    return QRectF(MapCoordinates(rect.topLeft(), map), MapCoordinates(rect.bottomRight(), map));
}

double FromCanvas(double x)
{
    return x * s_pixelRatio;
}

double ToCanvas(double x)
{
    return x / s_pixelRatio;
}

// At a ratio of 1.0 this is plain truncation towards zero, so no case of its own.
double Round(double x)
{
    // At ratio 1.5, 3.5 becomes 5.25, is cut to 5 and comes back as 3.33.
    return std::trunc(x * s_pixelRatio) / s_pixelRatio;
}
} // namespace

double VNPixelRatioRound::GetPixelRatio()
{
    return s_pixelRatio;
}

void VNPixelRatioRound::SetPixelRatio(double ratio)
{
    s_pixelRatio = ratio;
}

double VNPixelRatioRound::MapFromCanvas(double x)
{
    return FromCanvas(x);
}

QPointF VNPixelRatioRound::MapFromCanvas(const QPointF& point)
{
    return MapCoordinates(point, FromCanvas);
}

QRectF VNPixelRatioRound::MapFromCanvas(const QRectF& rect)
{
    return MapCorners(rect, FromCanvas);
}

double VNPixelRatioRound::MapToCanvas(double x)
{
    return ToCanvas(x);
}

QPointF VNPixelRatioRound::MapToCanvas(const QPointF& point)
{
    return MapCoordinates(point, ToCanvas);
}

QRectF VNPixelRatioRound::MapToCanvas(const QRectF& rect)
{
    return MapCorners(rect, ToCanvas);
}

double VNPixelRatioRound::RatioRound(double x)
{
    return Round(x);
}

QPointF VNPixelRatioRound::RatioRound(const QPointF& point)
{
    return MapCoordinates(point, Round);
}

QRectF VNPixelRatioRound::RatioRound(const QRectF& rect)
{
    return MapCorners(rect, Round);
}
