#pragma once
// What the two inpainting classes share: the starting band and the fill rule's
// choice of block. An unknown pixel p is filled from the first of nine 3 by 3
// blocks around it whose eight pixels other than p are all known.

#include <QtCore/QPoint>

#include <algorithm>
#include <cmath>

// Whether one of r[first] to r[last] is the alpha of a known pixel.
inline bool KLInpaintAnyKnown(const int* r, int first, int last)
{
    for (int j = first; j <= last; ++j)
        if (r[j] != 255)
            return true;
    return false;
}

// Starting band alphas for count pixels of one row. above, row and below hold
// the mask alphas of the rows y - 1, y and y + 1 with one extra value at either
// end (the caller decides what lies beyond the working area, for the gradient
// only); out[i] belongs to row[i + 1]. The band alpha is the Sobel gradient
// magnitude of the alphas, truncated and capped at 255. Around a lone unknown
// pixel the gradient's terms cancel, so an unknown pixel (alpha 255) with a
// known 8-neighbour gets 255 as well: otherwise no sweep would ever visit it.
// A neighbour is known when it lies inside the working area and its alpha is
// not 255; the extra values and the rows that aboveInside and belowInside mark
// as outside do not lie inside.
inline void KLInpaintBandRow(const int* above, const int* row, const int* below, int count, bool aboveInside,
                             bool belowInside, int* out)
{
    for (int i = 0; i < count; ++i)
    {
        const int gx = above[i + 2] + 2 * row[i + 2] + below[i + 2] - above[i] - 2 * row[i] - below[i];
        const int gy = below[i] + 2 * below[i + 1] + below[i + 2] - above[i] - 2 * above[i + 1] - above[i + 2];
        const int first = std::max(i, 1);
        const int last = std::min(i + 2, count);
        const bool knownNeighbour = (first == i && row[i] != 255) || (last == i + 2 && row[i + 2] != 255)
                                    || (aboveInside && KLInpaintAnyKnown(above, first, last))
                                    || (belowInside && KLInpaintAnyKnown(below, first, last));
        const int magnitude = std::min(255, int(std::sqrt(double(gx * gx + gy * gy))));
        out[i] = row[i + 1] == 255 && knownNeighbour ? 255 : magnitude;
    }
}

// Calls visit(u, v) for the eight pixels other than p of the block centred on
// centre, row by row; stops at the first false and returns it.
template <class Visit>
bool KLInpaintForBlock(const QPoint& centre, const QPoint& p, Visit visit)
{
    for (int v = centre.y() - 1; v <= centre.y() + 1; ++v)
        for (int u = centre.x() - 1; u <= centre.x() + 1; ++u)
            if ((u != p.x() || v != p.y()) && !visit(u, v))
                return false;
    return true;
}

// The centre of the first block around p whose eight other pixels are all
// known(u, v); false when none qualifies. The blocks are tried centred on p,
// above, below, left, right, then on the four diagonals from the top left
// clockwise.
template <class Known>
bool KLInpaintFindBlock(const QPoint& p, Known known, QPoint& centre)
{
    static const QPoint kOffsets[9] = {{0, 0},  {0, -1},  {0, 1},  {-1, 0}, {1, 0},
                                       {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const QPoint& offset : kOffsets)
    {
        if (KLInpaintForBlock(p + offset, p, known))
        {
            centre = p + offset;
            return true;
        }
    }
    return false;
}
