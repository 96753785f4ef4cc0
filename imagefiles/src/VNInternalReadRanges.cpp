/*
 * Decides whether values taken from a native file lie in the ranges that a document accepts. The
 * checks change nothing and log nothing; they answer with a bool and leave the choice of error to
 * the caller. Layer positions, text transformations, samples and path nodes share one position
 * limit.
 */
#include "VNInternalReadRanges.h"

#include "KLBlendModes.h"
#include "KLCanvasLimits.h"
#include "KLDocumentInterface.h"
#include "KLPathElement.h"
#include "VNInternalFormat.h"

#include <QtCore/QPoint>
#include <QtCore/QPointF>

#include <cmath>

namespace
{
constexpr quint32 RangesLargestResolution = 3200;
constexpr double RangesPositionLimit = KLCanvasLimits::MaxPosition;
constexpr double RangesWarpLimit = 100.0;
constexpr int RangesLargestWeight = 99;
constexpr qint32 RangesLargestSampleRadius = 100;

// Both limits are included. NaN and infinities fail, so later arithmetic does not meet them.
bool RangesWithin(double value, double limit)
{
    return std::isfinite(value) && value >= -limit && value <= limit;
}

bool RangesIsPoint(const QPointF& point)
{
    return RangesWithin(point.x(), RangesPositionLimit) && RangesWithin(point.y(), RangesPositionLimit);
}
} // namespace

namespace VNInternalReadRanges
{
bool IsCanvasSize(quint32 width, quint32 height)
{
    return width >= 1 && width <= KLDocumentInterface::MAX_DOC_DIMENSION && height >= 1 &&
           height <= KLDocumentInterface::MAX_DOC_DIMENSION;
}

bool IsResolution(quint32 resolution)
{
    return resolution >= 1 && resolution <= RangesLargestResolution;
}

bool IsPosition(qint32 x, qint32 y)
{
    return RangesIsPoint(QPointF(x, y));
}

// An opacity of exactly 0 or 1 passes. A blend code that maps to NoRule rejects the whole layer.
bool IsLayer(const VNInternalLayerHeader& layer)
{
    const double opacity = layer.GetOpacity();
    return std::isfinite(opacity) && opacity >= 0.0 && opacity <= 1.0 &&
           KLBlendModeFromLayerCode(int(layer.GetBlendMode())) != KLBlendMode::NoRule;
}

bool IsText(const VNInternalTextHeader& text)
{
    const qint32 pointSize = text.GetPointSize();
    // A point size of -1 passes because QFont reports it for a font sized in pixels; 0 and -2
    // fail. The warp values may run from -100 to 100.
    if (!IsPosition(text.GetX(), text.GetY()) || !IsPosition(text.GetTextX(), text.GetTextY()) ||
        text.GetFontWeight() < 0 || text.GetFontWeight() > RangesLargestWeight ||
        (pointSize != -1 && (pointSize < 1 || pointSize > qint32(KLDocumentInterface::MAX_DOC_DIMENSION))) ||
        text.GetRenderMode() > 1 ||
        !RangesWithin(text.GetBend(), RangesWarpLimit) || !RangesWithin(text.GetHDistortion(), RangesWarpLimit) ||
        !RangesWithin(text.GetVDistortion(), RangesWarpLimit))
        return false;
    float values[16];
    text.GetTransformation().copyDataTo(values);
    // All 16 matrix entries must pass, so one NaN or oversized factor rejects the text.
    for (float value : values)
    {
        if (!RangesWithin(double(value), RangesPositionLimit))
            return false;
    }
    return true;
}

bool IsSample(const QPoint& point, qint32 radius)
{
    return IsPosition(point.x(), point.y()) && radius >= 0 && radius <= RangesLargestSampleRadius;
}

bool IsPathNode(const KLPathElement& element)
{
    return RangesIsPoint(element.GetCenterPoint()) && RangesIsPoint(element.GetInPoint()) &&
           RangesIsPoint(element.GetOutPoint());
}
} // namespace VNInternalReadRanges
