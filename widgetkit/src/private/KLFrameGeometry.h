#pragma once
// The frame arithmetic of KLWidget as pure functions: which edge or corner a
// point hits, and the rectangle a resize drag gives. Exported for the tests.

#include "widgetkit_export.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

namespace KLFrameGeometry
{
// Hit codes: 0 none, 1 left, 2 right, 3 bottom, 4 bottom-left, 5 bottom-right,
// 6 top, 7 top-left, 8 top-right.
enum Edge
{
    None = 0,
    Left = 1,
    Right = 2,
    Bottom = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Top = 6,
    TopLeft = 7,
    TopRight = 8
};

// 4-pixel bands along the sides; 8-pixel corner squares take over when a side
// cannot resize because that dimension is fixed.
WIDGETKIT_EXPORT int HitTest(const QRect& frame, const QPoint& point, bool widthFixed, bool heightFixed);
// Cursor kind for a hit code: 0 arrow, 1 horizontal, 2 vertical, 3 bottom-left
// to top-right diagonal, 4 top-left to bottom-right diagonal.
WIDGETKIT_EXPORT int HoverKind(int edge);
// Distance from the press point to the dragged frame side(s).
WIDGETKIT_EXPORT QPoint ResizeOffset(int edge, const QRect& frame, const QPoint& press);
// The rectangle after dragging `edge` to `cursor`; moved sides stop where the
// size would fall below `minimum`.
WIDGETKIT_EXPORT QRect ResizedFrame(const QRect& current, int edge, const QPoint& offset, const QPoint& cursor,
                                    const QSize& minimum);
} // namespace KLFrameGeometry
