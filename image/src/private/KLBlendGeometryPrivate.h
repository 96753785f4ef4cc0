#pragma once
// The geometry of one compositing call: the composed region, where source and
// mask pixels lie relative to it, and the cutting of rectangles at the tile
// boundaries of an image.

#include <QtCore/QPoint>
#include <QtCore/QRect>

class KLBlendGeometryPrivate
{
public:
    static constexpr int TileSize = 128;

    // The composed region R of a call: the common size of the two rectangles,
    // placed at the destination rectangle's corner and cut to both images.
    KLBlendGeometryPrivate(const QRect& sourceBounds, const QRect& sourceRect, const QRect& destinationBounds,
                           const QRect& destinationRect);

    // Where the mask lies: its rectangle's corner belongs to the destination
    // rectangle's. Only pixels of R whose mask pixel lies in the mask
    // rectangle and in the mask image have a mask value.
    void PlaceMask(const QRect& maskBounds, const QRect& maskRect);

    bool IsEmpty() const { return m_region.isEmpty(); }
    // R, in destination coordinates.
    const QRect& Region() const { return m_region; }
    // Source position = destination position + ToSource(); likewise the mask.
    const QPoint& ToSource() const { return m_toSource; }
    const QPoint& ToMask() const { return m_toMask; }
    // The pixels of R that have a mask value, in destination coordinates.
    const QRect& Masked() const { return m_masked; }

    // Division by the tile size rounding toward minus infinity: mask positions
    // may be negative and then lie in negative tiles.
    static int TileOf(int v) { return v / TileSize - (v % TileSize < 0 ? 1 : 0); }
    // The position inside that tile, 0 to 127.
    static int InTile(int v) { return v - TileOf(v) * TileSize; }

    // Calls visit(part, tileColumn, tileRow) for each part of rect (in
    // destination coordinates) that falls into one tile of an image whose
    // position is the destination position + offset; row by row, top to
    // bottom, each row left to right. The part is in destination coordinates.
    template <class Visit>
    static void ForEachTile(const QRect& rect, const QPoint& offset, Visit visit)
    {
        const QRect moved = rect.translated(offset);
        for (int ty = TileOf(moved.top()); ty <= TileOf(moved.bottom()); ++ty)
        {
            for (int tx = TileOf(moved.left()); tx <= TileOf(moved.right()); ++tx)
            {
                const QRect tile(tx * TileSize, ty * TileSize, TileSize, TileSize);
                visit((moved & tile).translated(-offset), tx, ty);
            }
        }
    }

private:
    QRect m_region;
    QPoint m_destinationCorner;
    QPoint m_toSource;
    QPoint m_toMask;
    QRect m_masked;
};
