#pragma once
// The arithmetic of the crop frame, free of items and scenes: the eight
// handle positions of a rectangle, the fixed-size rubber band, the point that
// keeps an aspect ratio, the frame's angle, the handle drags in the frame's
// own unrotated coordinates, and the guide overlay paths. All points are
// document pixel coordinates; node k is the handle of index k (even indices
// are the corners top-left, top-right, bottom-right, bottom-left in this
// order, odd ones the middles of the sides between them).

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>

#include <vector>

namespace CropFrameMath
{
using Nodes = std::vector<QPointF>;

// The eight handles around the pixels of r (right and bottom inclusive): the
// corners lie on the outer edges of r's pixels.
Nodes FrameNodes(const QRect& r);
// Corners 0, 2, 4, 6 of eight nodes (empty otherwise).
QPolygonF Corners(const Nodes& nodes);
// Node 2i + 1 := the midpoint of nodes 2i and 2i + 2.
void RecentreSides(Nodes& nodes);

// A w x h rectangle centred at p, moved inside a wd x hd document: left and
// top at 0 at least and, only when the document is larger in both directions,
// right and bottom one pixel short of the document's edge.
QRectF FixedSizeRect(const QPointF& p, int w, int h, int wd, int hd);
// p moved into the rectangle's edges.
QPointF ClampInto(const QPointF& p, const QRectF& rect);

// The point near target whose offset from anchor has the ratio width:height
// = ratio, the leading side chosen by how far the mouse went from current.
QPointF RatioPoint(const QPointF& anchor, const QPointF& current, const QPointF& target, double ratio);

// The frame's rotation in degrees, -180 to 180, clockwise on the screen: the
// angle of reference -> corners; 0 when no such transform exists.
double FrameAngle(const QPolygonF& reference, const QPolygonF& corners);
// True when the angle is a multiple of 90 degrees within the double epsilon.
bool IsQuarterTurn(double angle);
// A rotation by degrees about the centre.
QTransform RotationAbout(const QPointF& centre, double degrees);

enum class DragOutcome
{
    Moved,
    Ignored,         // the corner would land on the opposite corner
    ArithmeticError, // no transform from the press-time corners
    TransformError   // the same in the proportional drag
};

struct HandleDrag
{
    QPolygonF reference;   // the reference quad
    Nodes pressed;         // the eight node positions at the press
    Nodes nodes;           // the current positions, updated by Apply
    int node = -1;         // the dragged handle
    QPointF mouse;         // the mouse point
    bool proportional = false;
    double ratio = 1.0;    // width : height of a proportional drag
    QPolygonF usedQuad;    // the quad that the frame is refreshed with
    bool movesLastPoint = false;

    DragOutcome Apply();
};

// The guide overlays: "Rule of Thirds" in reference coordinates, "Grid" in
// scene coordinates from the eight nodes (empty unless there are eight).
QPainterPath RuleOfThirdsPath(const QPolygonF& reference);
QPainterPath GridPath(const Nodes& nodes);
} // namespace CropFrameMath
