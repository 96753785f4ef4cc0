// The two view scalings. Each works out once per call which buffer pixel every
// destination pixel of a row shows (the same for all rows), then fetches each
// needed source row once into a buffer that spans only the tiles under the
// visible columns; a destination row that shows the same source row as the
// row above is a plain copy of it.

#include "KLScaleImage.h"

#include "KLColorTransformBase.h"
#include "KLImage"
#include "KLLogAndThrowOn.h"
#include "KLScaleMath.h"

#include <QtCore/QPointF>
#include <QtGui/QImage>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
constexpr int TileWidth = 128;
// A destination pixel left as it is.
constexpr int Leave = -1;

// The destination's scan lines as rows of 32-bit pixels.
class ViewRows
{
public:
    explicit ViewRows(QImage& image)
        : m_bits(image.bits())
        , m_bytesPerLine(image.bytesPerLine())
        , m_width(image.width())
    {
    }

    KLRGBA32i* Row(int y) const { return reinterpret_cast<KLRGBA32i*>(m_bits + qint64(y) * m_bytesPerLine); }
    void CopyRowAbove(int y) const { std::memcpy(Row(y), Row(y - 1), size_t(m_width) * sizeof(KLRGBA32i)); }

private:
    uchar* m_bits;
    qint64 m_bytesPerLine;
    int m_width;
};

// The source row buffer: the tiles from firstTile on, and for each destination
// pixel of a row, up to the one that ends the row, the buffer pixel it shows
// or Leave.
struct VisibleColumns
{
    int firstTile = 0;
    std::vector<KLRGBA32i> buffer;
    std::vector<int> index;

    void ReadRow(const RGBAImage& source, int y)
    {
        source.GetRow(unsigned(y), unsigned(firstTile * TileWidth), buffer.data(),
                      unsigned(buffer.size() * sizeof(KLRGBA32i)));
    }

    void FillRow(KLRGBA32i* row) const
    {
        const KLRGBA32i* pixels = buffer.data();
        const int count = int(index.size());
        for (int i = 0; i < count; ++i)
        {
            if (index[size_t(i)] != Leave)
                row[i] = pixels[index[size_t(i)]];
        }
    }

    // Each distinct source pixel of the row is transformed once; repeated
    // copies of it reuse the result.
    void FillRow(KLRGBA32i* row, const KLColorTransformBase& transform) const
    {
        int transformed = Leave;
        KLRGBA32i value;
        const int count = int(index.size());
        for (int i = 0; i < count; ++i)
        {
            const int column = index[size_t(i)];
            if (column == Leave)
                continue;
            if (column != transformed)
            {
                value = buffer[size_t(column)];
                transform(value);
                transformed = column;
            }
            row[i] = value;
        }
    }
};

// Nothing can be drawn from an empty source, into an empty destination or one
// of another pixel width than 32 bits (the rows would be written past its
// lines), or at a scale or origin that is not a finite positive position.
bool Drawable(const RGBAImage& source, const QPointF& origin, double scale, const QImage& destination)
{
    return !source.IsEmpty() && destination.width() > 0 && destination.height() > 0 && destination.depth() == 32
           && scale > 0.0 && std::isfinite(scale) && std::isfinite(origin.x()) && std::isfinite(origin.y());
}

// ---- Plain form: single-precision stepping -------------------------------

// Positions and spans that single precision cannot hold (an origin or a zoom
// far beyond any view) show nothing.
bool FitsSinglePrecision(const RGBAImage& source, const QPointF& origin, double scale)
{
    return std::fabs(origin.x()) <= FLT_MAX && std::fabs(origin.y()) <= FLT_MAX
           && source.GetWidth() * scale <= FLT_MAX && source.GetHeight() * scale <= FLT_MAX;
}

// One axis of length `length` spread over span = length * scale destination
// pixels: each destination pixel advances the position by the whole source
// pixels of `step` and carries the remainder in an accumulator, all in
// single precision as the views have always drawn.
class FloatSteps
{
public:
    FloatSteps(int length, double scale)
        : m_span(float(length * scale))
        , m_step(std::trunc(float(length) / m_span))
        , m_rem(std::fabs(float(length) - m_step * m_span))
    {
    }

    // The fraction of the position above floor(origin), times the span.
    float StartFraction(double origin) const
    {
        float acc = float((origin - std::trunc(origin)) * m_span);
        if (origin < 0.0 && acc != 0.0f)
            acc = float((origin + 1.0 - std::trunc(origin)) * m_span);
        return acc;
    }

    void Advance(float& position, float& acc) const
    {
        position += m_step;
        acc += m_rem;
        if (acc >= m_span)
        {
            position += 1.0f;
            acc -= m_span;
        }
    }

private:
    float m_span;
    float m_step;
    float m_rem;
};

VisibleColumns PlainColumns(const RGBAImage& source, double originX, double scale, int viewWidth)
{
    const int width = source.GetWidth();
    const double tilesAcross = double(source.GetTilesAcross());
    VisibleColumns columns;
    columns.firstTile = int(std::trunc(std::min(tilesAcross, std::max(0.0, originX / TileWidth))));
    const int endTile =
        int(std::ceil(std::min(tilesAcross, columns.firstTile + viewWidth / scale / TileWidth)));
    columns.buffer.resize(size_t(endTile - columns.firstTile + 1) * TileWidth);

    const int xEnd = std::min((endTile + 1) * TileWidth, width);
    const float left = float(columns.firstTile * TileWidth - 1e-10);
    const FloatSteps steps(width, scale);
    float gx = float(originX);
    float acc = steps.StartFraction(gx);
    for (int i = 0; i < viewWidth && gx < xEnd; ++i)
    {
        columns.index.push_back(gx >= left ? int(std::trunc(gx - left)) : Leave);
        steps.Advance(gx, acc);
    }
    return columns;
}

void ScalePlain(const RGBAImage& source, const QPointF& origin, double scale, QImage& destination)
{
    if (!Drawable(source, origin, scale, destination) || !FitsSinglePrecision(source, origin, scale))
        return;
    const int height = source.GetHeight();
    VisibleColumns columns = PlainColumns(source, origin.x(), scale, destination.width());
    const ViewRows view(destination);
    const FloatSteps steps(height, scale);
    float sy = float(origin.y());
    float acc = steps.StartFraction(origin.y());
    float sampled = sy - 1.0f;
    for (int dy = 0; dy < destination.height() && sy < height; ++dy)
    {
        const bool inside = sy > -1e-10 && sy < height;
        // dy > 0: far down a tall image sy - 1 equals sy in single precision.
        if (inside && dy > 0 && sy == sampled)
        {
            view.CopyRowAbove(dy);
        }
        else if (inside)
        {
            columns.ReadRow(source, int(std::trunc(sy)));
            columns.FillRow(view.Row(dy));
            sampled = sy;
        }
        steps.Advance(sy, acc);
    }
}

// ---- Transforming form: exact integer stepping ---------------------------

// Positions far beyond any image (a far-away origin, an extreme scale) are
// caught here, in floating point, before they become integers.
bool Truncated(double value, qint64& result)
{
    if (!(std::fabs(value) < 9007199254740992.0)) // 2^53
        return false;
    result = qint64(std::trunc(value));
    return true;
}

qint64 FloorDivide(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// One axis whose source length is spread over `count` destination pixels:
// the position advances by length div count and carries length mod count
// exactly (a Bresenham scheme).
struct IntegerSteps
{
    IntegerSteps(qint64 length, qint64 count)
        : count(count)
        , step(length / count)
        , rem(length % count)
    {
    }

    void Advance(qint64& position, qint64& error) const
    {
        error += rem;
        position += step;
        if (error >= count)
        {
            error -= count;
            ++position;
        }
    }

    qint64 count;
    qint64 step;
    qint64 rem;
};

// The destination pixels that cover `length` source pixels; false when there
// are none or too many to count.
bool StepCount(int length, double scale, qint64& count)
{
    return Truncated(length * scale + 0.5 / scale, count) && count >= 1;
}

// The first source position with its error: the origin put on the
// destination grid.
bool IntegerStart(double origin, double scale, qint64 count, qint64& position, qint64& error)
{
    const double half = 0.5 / scale;
    const double start = origin >= 0.0 ? std::trunc(origin + half) : std::trunc(origin - half) - 1.0;
    if (!Truncated(start, position))
        return false;
    if (!Truncated(RoundToStep(origin - double(position), scale) * double(count) + half, error))
        return false;
    if (error >= count)
    {
        error -= count;
        ++position;
    }
    if (error < 0)
    {
        error += count;
        --position;
    }
    return true;
}

// False when no source column is visible.
bool TransformingColumns(const RGBAImage& source, double originX, double scale, int viewWidth,
                         VisibleColumns& columns)
{
    const int width = source.GetWidth();
    const double half = 0.5 / scale;
    qint64 count = 0;
    qint64 x = 0;
    qint64 error = 0;
    if (!StepCount(width, scale, count) || !IntegerStart(originX, scale, count, x, error))
        return false;
    const qint64 firstTile = std::max<qint64>(0, FloorDivide(x, TileWidth));
    const double xe = viewWidth / scale + originX;
    qint64 lastTile = 0;
    if (!Truncated(xe < 0.0 ? xe - half : xe + half, lastTile))
        return false;
    lastTile = std::max<qint64>(0, FloorDivide(lastTile, TileWidth));
    const qint64 tiles = std::min<qint64>(source.GetTilesAcross(), lastTile - firstTile + 1);
    const qint64 xBegin = firstTile * TileWidth;
    const qint64 xLast = std::min<qint64>(width - 1, (lastTile + 1) * TileWidth - 1);
    // A first tile right of the image holds no pixel to show.
    if (tiles <= 0 || xLast < xBegin)
        return false;
    columns.firstTile = int(firstTile);
    columns.buffer.resize(size_t(tiles) * TileWidth);

    const IntegerSteps steps(width, count);
    for (int i = 0; i < viewWidth; ++i)
    {
        if (x > xLast)
            break;
        columns.index.push_back(x >= xBegin ? int(x - xBegin) : Leave);
        steps.Advance(x, error);
    }
    return true;
}

void ScaleTransformed(const RGBAImage& source, const QPointF& origin, double scale, QImage& destination,
                      const KLColorTransformBase& transform)
{
    if (!Drawable(source, origin, scale, destination))
        return;
    const int height = source.GetHeight();
    qint64 count = 0;
    qint64 row = 0;
    qint64 error = 0;
    if (!StepCount(height, scale, count) || !IntegerStart(origin.y(), scale, count, row, error))
        return;
    VisibleColumns columns;
    if (!TransformingColumns(source, origin.x(), scale, destination.width(), columns))
        return;
    const ViewRows view(destination);
    const IntegerSteps steps(height, count);
    qint64 sampled = row - 1;
    for (int dy = 0; dy < destination.height() && row < height; ++dy)
    {
        const bool inside = row >= 0 && row < height;
        if (inside && row == sampled)
        {
            view.CopyRowAbove(dy);
        }
        else if (inside)
        {
            columns.ReadRow(source, int(row));
            columns.FillRow(view.Row(dy), transform);
            sampled = row;
        }
        steps.Advance(row, error);
    }
}
} // namespace

template <class Source, class Destination>
bool ScaleImage(const Source& source, const QPointF& origin, double scale, Destination& destination)
{
    KLLogAndThrowOn([&] { ScalePlain(source, origin, scale, destination); });
    return true;
}

template <class Source, class Destination>
bool ScaleImage(const Source& source, const QPointF& origin, double scale, Destination& destination,
                const KLColorTransformBase& transform)
{
    KLLogAndThrowOn([&] { ScaleTransformed(source, origin, scale, destination, transform); });
    return true;
}

template IMAGE_EXPORT bool ScaleImage<RGBAImage, QImage>(const RGBAImage&, const QPointF&, double, QImage&);
template IMAGE_EXPORT bool ScaleImage<RGBAImage, QImage>(const RGBAImage&, const QPointF&, double, QImage&,
                                                         const KLColorTransformBase&);
