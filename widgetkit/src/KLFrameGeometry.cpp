/*
 * Works out the geometry of resizing a frame by its edges, with no state and no access to widgets.
 * HitTest turns a point into an edge code, and HoverKind groups the codes by direction. For a
 * drag, ResizeOffset is taken once at the press, and ResizedFrame then uses it with each cursor
 * position to give the new frame. Points and frames must share one coordinate system.
 */
#include "KLFrameGeometry.h"

namespace KLFrameGeometry
{
namespace
{
// A corner moves one horizontal and one vertical side, so code that asks side by side handles
// corners without cases of their own.
bool Moves(int edge, int side)
{
    switch (side)
    {
    case Left:
        return edge == Left || edge == BottomLeft || edge == TopLeft;
    case Right:
        return edge == Right || edge == BottomRight || edge == TopRight;
    case Top:
        return edge == Top || edge == TopLeft || edge == TopRight;
    case Bottom:
        return edge == Bottom || edge == BottomLeft || edge == BottomRight;
    }
    return false;
}

bool Within(int value, int low, int high)
{
    return low <= value && value <= high;
}

// The code for a corner square: the corner when both dimensions are free,
// else the side that can still move.
int Corner(int corner, int horizontalSide, int verticalSide, bool widthFixed, bool heightFixed)
{
    if (!widthFixed && !heightFixed)
        return corner;
    if (!widthFixed)
        return horizontalSide;
    if (!heightFixed)
        return verticalSide;
    return None;
}
} // namespace

// Edge strips are 5 pixels deep and are tried before the corner squares of 9. With a frame from 0
// to 99, (2, 93) gives Left although it also lies in the bottom left square, while (2, 97) is
// below the strip and gives BottomLeft.
int HitTest(const QRect& frame, const QPoint& point, bool widthFixed, bool heightFixed)
{
    const int L = frame.left(), T = frame.top(), R = frame.right(), B = frame.bottom();
    const int x = point.x(), y = point.y();
    bool corners = false;
    if (Within(x, L, L + 4) && Within(y, T + 4, B - 4))
    {
        if (!widthFixed)
            return Left;
        // The strip's own side cannot move, so the other strips are skipped and the corners
        // decide: with a fixed width, (2, 93) gives Bottom and (2, 50) gives None.
        corners = true;
    }
    if (!corners && Within(x, R - 4, R) && Within(y, T + 4, B - 4))
    {
        if (!widthFixed)
            return Right;
        corners = true;
    }
    if (!corners && Within(x, L + 4, R - 4) && Within(y, B - 4, B))
    {
        if (!heightFixed)
            return Bottom;
        corners = true;
    }
    if (!corners && Within(x, L + 4, R - 4) && Within(y, T, T + 4))
    {
        if (!heightFixed)
            return Top;
        corners = true;
    }
    if (Within(x, L, L + 8) && Within(y, B - 8, B))
        return Corner(BottomLeft, Left, Bottom, widthFixed, heightFixed);
    if (Within(x, R - 8, R) && Within(y, B - 8, B))
        return Corner(BottomRight, Right, Bottom, widthFixed, heightFixed);
    if (Within(x, L, L + 8) && Within(y, T, T + 8))
        return Corner(TopLeft, Left, Top, widthFixed, heightFixed);
    if (Within(x, R - 8, R) && Within(y, T, T + 8))
        return Corner(TopRight, Right, Top, widthFixed, heightFixed);
    return None;
}

// Opposite sides and opposite corners share a kind: 1 horizontal, 2 vertical, 3 and 4 the two
// diagonals, 0 for no edge.
int HoverKind(int edge)
{
    switch (edge)
    {
    case Left:
    case Right:
        return 1;
    case Bottom:
    case Top:
        return 2;
    case BottomLeft:
    case TopRight:
        return 3;
    case BottomRight:
    case TopLeft:
        return 4;
    }
    return 0;
}

// Keeps the distance from the pressed point to the moving edge, so the edge does not jump to the
// cursor. A left edge at 100 pressed at 103 gives -3; a cursor at 110 then puts the edge at 107.
QPoint ResizeOffset(int edge, const QRect& frame, const QPoint& press)
{
    QPoint offset;
    if (Moves(edge, Left))
        offset.setX(frame.left() - press.x());
    if (Moves(edge, Right))
        offset.setX(frame.right() - press.x());
    if (Moves(edge, Bottom))
        offset.setY(frame.bottom() - press.y());
    if (Moves(edge, Top))
        offset.setY(frame.top() - press.y());
    return offset;
}

QRect ResizedFrame(const QRect& current, int edge, const QPoint& offset, const QPoint& cursor, const QSize& minimum)
{
    QRect r = current;
    if (Moves(edge, Left))
    {
        r.setLeft(offset.x() + cursor.x());
        // The opposite edge stays where it is when the minimum is reached. QRect's right is left
        // plus width minus 1, hence the 1: with right at 299, a left of 150 and a minimum width of
        // 200, left becomes 100.
        if (r.right() - r.left() + 1 < minimum.width())
            r.setLeft(r.right() - minimum.width() + 1);
    }
    if (Moves(edge, Right))
    {
        r.setRight(offset.x() + cursor.x());
        if (r.right() - r.left() + 1 < minimum.width())
            r.setRight(r.left() + minimum.width() - 1);
    }
    if (Moves(edge, Top))
    {
        r.setTop(offset.y() + cursor.y());
        if (r.bottom() - r.top() + 1 < minimum.height())
            r.setTop(r.bottom() - minimum.height() + 1);
    }
    if (Moves(edge, Bottom))
    {
        r.setBottom(offset.y() + cursor.y());
        if (r.bottom() - r.top() + 1 < minimum.height())
            r.setBottom(r.top() + minimum.height() - 1);
    }
    return r;
}
} // namespace KLFrameGeometry
