#pragma once
// The scan that every flood fill shares: four-neighbour connectivity, filled in
// vertical runs, with a stack of run starts. The surface decides what matches
// and what a fill writes:
//   int Width() const; int Height() const;
//   bool Matches(int x, int y);   // false for a pixel already filled
//   void Fill(int x, int y);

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
    int left = seed.x(), right = seed.x(), top = seed.y(), bottom = seed.y();

    // Only the back is used: last in, first out.
    std::vector<QPoint> stack;
    stack.push_back(seed);

    // A neighbour column gets one entry per run of matching pixels beside the
    // run being filled; pending suppresses the rest of that run.
    const auto lookAt = [&](int x, int y, bool& pending) {
        if (surface.Matches(x, y))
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
        while (y >= 0 && surface.Matches(x, y))
            --y;
        ++y;

        bool leftPending = false;
        bool rightPending = false;
        for (; y < height && surface.Matches(x, y); ++y)
        {
            surface.Fill(x, y);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (x > 0)
                lookAt(x - 1, y, leftPending);
            if (x < width - 1)
                lookAt(x + 1, y, rightPending);
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
