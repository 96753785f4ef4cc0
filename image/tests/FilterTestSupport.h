#pragma once
// Pixels of the filter tests: images as plain row-major grids, and naive
// references of the filters' line passes and selection blend, computed pixel
// by pixel from the formulas, so that the passes over tiles can be checked
// against them.

#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace FilterTest
{
using Image = KLImage<KLRGBA32i, 128, 128>;
using Line = std::vector<KLRGBA32i>;

struct Grid
{
    int width = 0;
    int height = 0;
    Line pixels;

    KLRGBA32i& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const KLRGBA32i& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const Grid& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

inline Grid MakeGrid(int width, int height, quint32 randomStart)
{
    Grid grid{width, height, Line(size_t(width) * size_t(height))};
    QRandomGenerator random(randomStart);
    for (KLRGBA32i& p : grid.pixels)
        p = KLRGBA32i(random.generate());
    return grid;
}

inline Grid Uniform(int width, int height, quint32 value)
{
    return Grid{width, height, Line(size_t(width) * size_t(height), KLRGBA32i(value))};
}

inline Image ToImage(const Grid& grid)
{
    Image image(unsigned(grid.width), unsigned(grid.height));
    for (int y = 0; y < grid.height; ++y)
        image.SetRow(unsigned(y), &grid.pixels[size_t(y) * size_t(grid.width)], unsigned(grid.width * 4));
    return image;
}

inline Grid FromImage(const Image& image)
{
    Grid grid{image.GetWidth(), image.GetHeight(), Line(size_t(image.GetWidth()) * size_t(image.GetHeight()))};
    for (int y = 0; y < grid.height; ++y)
        image.GetRow(unsigned(y), &grid.pixels[size_t(y) * size_t(grid.width)], unsigned(grid.width * 4));
    return grid;
}

// The output of one pixel at x of a whole line.
using LineRule = std::function<KLRGBA32i(const Line& line, int x)>;

// rule along the rows (or columns) of the part of rect inside the grid; the
// lines are read from in as it was.
inline Grid ReferenceLinePass(const Grid& in, const QRect& rect, bool rows, const LineRule& rule)
{
    Grid out = in;
    const QRect cut = rect & QRect(0, 0, in.width, in.height);
    if (cut.isEmpty())
        return out;
    // Each line is gathered once; the rule then runs at every position of the cut on it.
    if (rows)
    {
        for (int y = cut.top(); y <= cut.bottom(); ++y)
        {
            const Line line(in.pixels.begin() + y * in.width, in.pixels.begin() + (y + 1) * in.width);
            for (int x = cut.left(); x <= cut.right(); ++x)
                out.At(x, y) = rule(line, x);
        }
        return out;
    }
    for (int x = cut.left(); x <= cut.right(); ++x)
    {
        Line line;
        line.reserve(size_t(in.height));
        for (int j = 0; j < in.height; ++j)
            line.push_back(in.At(x, j));
        for (int y = cut.top(); y <= cut.bottom(); ++y)
            out.At(x, y) = rule(line, y);
    }
    return out;
}

inline const KLRGBA32i& ClampedAt(const Line& line, int i)
{
    return line[size_t(std::clamp(i, 0, int(line.size()) - 1))];
}

inline int Channel(const KLRGBA32i& p, int c) { return int((p.argb >> (8 * c)) & 0xFF); }
inline void SetChannel(KLRGBA32i& p, int c, int v)
{
    p.argb = (p.argb & ~(0xFFu << (8 * c))) | (quint32(quint8(v)) << (8 * c));
}

// The normalised Gaussian weights of the filters, centre at index k.
inline std::vector<double> GaussianWeights(double sigma)
{
    if (!(sigma > 0.0))
        return {0.0, 1.0, 0.0};
    const int k = std::max(1, int(3.0 * sigma));
    std::vector<double> w(size_t(2 * k + 1));
    double tail = 0.0;
    for (int i = 0; i <= k; ++i)
    {
        const double v = std::exp(-double(i) * i / (2.0 * sigma * sigma)) / (2.0 * M_PI * sigma * sigma);
        w[size_t(k - i)] = w[size_t(k + i)] = v;
        if (i > 0)
            tail += v;
    }
    const double total = w[size_t(k)] + 2.0 * tail;
    for (double& v : w)
        v /= total;
    return w;
}

inline LineRule GaussianRule(double sigma, bool alphaOnly = false)
{
    const std::vector<double> w = GaussianWeights(sigma);
    return [w, alphaOnly](const Line& line, int x) {
        const int k = int(w.size() / 2);
        KLRGBA32i out = line[size_t(x)];
        for (int c = alphaOnly ? 3 : 0; c < 4; ++c)
        {
            double s = 0.0;
            for (int t = -k; t <= k; ++t)
                s += Channel(ClampedAt(line, x + t), c) * w[size_t(t + k)];
            SetChannel(out, c, int(std::clamp(s + 0.5, 0.0, 255.0)));
        }
        return out;
    };
}

// (bias + side (p + r) + centre q) / divisor per channel, optionally clamped.
inline LineRule ThreeTapRule(int s, bool sharpen)
{
    return [s, sharpen](const Line& line, int x) {
        KLRGBA32i out = line[size_t(x)];
        if (s == 0)
            return out;
        for (int c = 0; c < 4; ++c)
        {
            const int p = Channel(ClampedAt(line, x - 1), c);
            const int q = Channel(line[size_t(x)], c);
            const int r = Channel(ClampedAt(line, x + 1), c);
            const int v = sharpen ? (765 - s * p + (1785 + 2 * s) * q - s * r) / 1785
                                  : (s * p + (765 - 2 * s) * q + s * r + 255) / 765;
            SetChannel(out, c, sharpen ? std::clamp(v, 0, 255) : v);
        }
        return out;
    };
}

// The truncated mean of the window x - r .. x + r of each channel in
// channels; positions outside the line repeat its ends, or count as 0 when
// padded. Channels not averaged are 0 in the output, as the blur passes leave
// them.
inline LineRule BoxRule(int r, bool padded, bool alphaOnly)
{
    return [r, padded, alphaOnly](const Line& line, int x) {
        KLRGBA32i out(0u);
        for (int c = alphaOnly ? 3 : 0; c < 4; ++c)
        {
            qint64 sum = 0;
            for (int t = x - r; t <= x + r; ++t)
            {
                const bool outside = t < 0 || t >= int(line.size());
                sum += padded && outside ? 0 : Channel(ClampedAt(line, t), c);
            }
            SetChannel(out, c, int(sum / (2 * r + 1)));
        }
        return out;
    };
}

// Each channel of d from d toward w by the selection alpha m.
inline KLRGBA32i SelectionMix(const KLRGBA32i& w, const KLRGBA32i& d, int m)
{
    KLRGBA32i out = d;
    for (int c = 0; c < 4; ++c)
        SetChannel(out, c, (Channel(d, c) * 255 + (Channel(w, c) - Channel(d, c)) * m) / 255);
    return out;
}

// The separable filter of the processing classes through a selection: rows
// over the area grown by margin, columns over the area, then the mix onto
// the source by the selection alpha.
inline Grid ReferenceSelectionFilter(const Grid& source, const Grid& selection, const QRect& selectionRect,
                                     const QPoint& offset, int margin, const LineRule& rowRule,
                                     const LineRule& columnRule)
{
    const QRect area = selectionRect.translated(offset);
    Grid work = ReferenceLinePass(source, area.adjusted(-margin, -margin, margin, margin), true, rowRule);
    work = ReferenceLinePass(work, area, false, columnRule);
    Grid out = source;
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const QPoint s = QPoint(x, y) - offset;
            if (x < 0 || y < 0 || x >= source.width || y >= source.height || s.x() < 0 || s.y() < 0
                || s.x() >= selection.width || s.y() >= selection.height)
                continue;
            out.At(x, y) = SelectionMix(work.At(x, y), source.At(x, y), selection.At(s.x(), s.y()).a);
        }
    }
    return out;
}

// The tile store for one test function, and the input/output thread stopped
// once the class is done.
struct TileStoreScope
{
    TileStoreScope() { KLTileManager::InitInstance(true); }
    ~TileStoreScope() { KLTileManager::ReleaseInstance(); }
};
} // namespace FilterTest
