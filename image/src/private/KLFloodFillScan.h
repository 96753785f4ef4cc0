#pragma once
// The scan that every flood fill shares: four-neighbour connectivity, filled in
// vertical runs, with a stack of run starts. A run is found from its start by
// walking up while pixels match; then, row by row downwards while pixels
// match, each pixel is filled and its left and right neighbours looked at in
// turn, a neighbour column getting one stack entry per run of matching pixels
// beside the run.
//
// The surface decides what matches and what a fill writes, and hands out its
// pixels in segments that the scan walks with plain pointers: columns of
// pixels Stride() words apart, the rows y - y % SegmentRows() up to the
// segment's end lying in one segment (a tile, or a band of scan lines).
//   int Width() const; int Height() const;
//   int SegmentRows() const; int Stride() const;
//   const quint32* Read(int x, int y);   // (x, y); valid until the next Filler
//   bool Matches(quint32 pixel) const;   // false for a pixel already filled
//   Filler Filler(int x, int first);     // filler.Fill(row) fills (x, first + row)
// A segment's pointers are taken after its filler, so that they see its writes.

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <algorithm>
#include <vector>

// Fills the region connected to seed (which must lie inside the surface) and
// returns the bounding rectangle of the pixels written, at least the seed.
template <class Surface>
QRect KLFloodFillScan(Surface& surface, const QPoint& seed)
{
    const int width = surface.Width();
    const int height = surface.Height();
    const int rows = surface.SegmentRows();
    const int stride = surface.Stride();
    int left = seed.x(), right = seed.x(), top = seed.y(), bottom = seed.y();

    // Only the back is used: last in, first out.
    std::vector<QPoint> stack;
    stack.push_back(seed);

    // A neighbour column gets one entry per run of matching pixels beside the
    // run being filled; pending suppresses the rest of that run.
    const auto lookAt = [&](const quint32* column, int offset, int x, int y, bool& pending) {
        if (surface.Matches(column[offset]))
        {
            if (!pending)
            {
                stack.push_back(QPoint(x, y));
                pending = true;
            }
        }
        else
        {
            pending = false;
        }
    };

    while (!stack.empty())
    {
        const QPoint start = stack.back();
        stack.pop_back();
        const int x = start.x();
        int y = start.y();

        // Up to the top of the run. Row 0 ends the walk before any row above
        // the image is read.
        for (bool matching = true; matching && y >= 0;)
        {
            const int first = y - y % rows;
            const quint32* column = surface.Read(x, first);
            while (y >= first && (matching = surface.Matches(column[(y - first) * stride])))
                --y;
        }
        ++y;
        const int runTop = y;

        bool leftPending = false;
        bool rightPending = false;
        while (y < height)
        {
            const int first = y - y % rows;
            const int last = std::min(first + rows, height);
            // A segment whose first pixel does not match is left alone: only
            // written tiles are made exclusive.
            if (!surface.Matches(surface.Read(x, first)[(y - first) * stride]))
                break;
            const auto filler = surface.Filler(x, first);
            const quint32* column = surface.Read(x, first);
            const quint32* leftColumn = x > 0 ? surface.Read(x - 1, first) : nullptr;
            const quint32* rightColumn = x < width - 1 ? surface.Read(x + 1, first) : nullptr;
            for (; y < last; ++y)
            {
                const int offset = (y - first) * stride;
                if (!surface.Matches(column[offset]))
                    break;
                filler.Fill(y - first);
                if (leftColumn)
                    lookAt(leftColumn, offset, x - 1, y, leftPending);
                if (rightColumn)
                    lookAt(rightColumn, offset, x + 1, y, rightPending);
            }
            if (y < last)
                break;
        }
        if (y > runTop)
        {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, runTop);
            bottom = std::max(bottom, y - 1);
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
