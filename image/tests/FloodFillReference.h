#pragma once
// The flood fill's scan as the library first had it, pixel by pixel, kept as
// the reference that the run-wise scan must reproduce: vertical runs found by
// walking up, then filled downwards while each pixel is checked, the left and
// right neighbours of every filled pixel looked at in turn, one stack entry per
// run of matching neighbours. The surface answers
//   int Width() const; int Height() const;
//   bool Matches(int x, int y);  // false for a pixel already filled
//   void Fill(int x, int y);

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <algorithm>
#include <vector>

namespace FloodFillReference
{
template <class Surface>
QRect Scan(Surface& surface, const QPoint& seed)
{
    const int width = surface.Width();
    const int height = surface.Height();
    int left = seed.x(), right = seed.x(), top = seed.y(), bottom = seed.y();
    std::vector<QPoint> stack{seed};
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
} // namespace FloodFillReference
