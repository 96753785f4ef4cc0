/*
 * Samples a scaled view of a picture by picking one source pixel for each target pixel, without
 * blending. KLSampleScaled maps target rows and columns to source ones, asks a KLScaledSource for
 * the pixels of each distinct row and spreads them over the target. KLSampledSource runs the same
 * index arithmetic without reading, to tell which source area and pyramid level would serve.
 * KLPlacedImageSource lays a tiled image at an origin and keeps tiles of one tile row locked
 * between reads.
 */
#include "KLScreenSampler.h"

#include "KLLog.h"
#include "KLTileLock.h"

#include <algorithm>
#include <cstring>
#include <vector>

KLScaledSource::~KLScaledSource() = default;

// The general way: read the whole run into scratch, then pick. The offsets count from first and
// have to lie below count.
bool KLScaledSource::ReadColumns(int row, int first, int count, const std::vector<int>& offsets,
                                 std::vector<quint32>& scratch, quint32* pixels)
{
    scratch.resize(size_t(count));
    if (!ReadRow(row, first, count, scratch.data()))
        return false;
    for (size_t k = 0; k < offsets.size(); ++k)
        pixels[k] = scratch[size_t(offsets[k])];
    return true;
}

// By default the pixels pass unchanged. KLSampleScaled calls this once per source row read, on the
// distinct pixels, before they are repeated across the target.
void KLScaledSource::Convert(quint32*, int) {}

namespace
{
// Steps floor(v * source / scaled) for v = start, start + 1, ... with a
// quotient and a remainder.
class KLSamplerStepper
{
public:
    KLSamplerStepper(qint64 start, qint64 source, qint64 scaled)
        : m_step(source / scaled), m_stepRest(source % scaled), m_scaled(scaled)
    {
        const qint64 product = start * source;
        m_value = KLScreenMapping::FloorDivide(product, scaled);
        m_rest = product - m_value * scaled;
    }
    qint64 Value() const { return m_value; }
    void Next()
    {
        m_value += m_step;
        m_rest += m_stepRest;
        // Both rests are below m_scaled, so their sum holds at most one carry.
        if (m_rest >= m_scaled)
        {
            m_rest -= m_scaled;
            ++m_value;
        }
    }

private:
    qint64 m_step;
    qint64 m_stepRest;
    qint64 m_scaled;
    qint64 m_value = 0;
    qint64 m_rest = 0;
};
} // namespace

// Returns a null image for empty sizes or a failed allocation, and a fully transparent one when
// the target misses the picture. Otherwise pixels off the picture, and rows the source could not
// read, show the outside value.
QImage KLSampleScaled(const QRect& target, const QSize& scaledSize, const QSize& sourceSize, KLScaledSource& source,
                      quint32 outside)
{
    using KLScreenMapping::SourceOf;
    const qint64 scaledW = scaledSize.width();
    const qint64 scaledH = scaledSize.height();
    const qint64 ws = sourceSize.width();
    const qint64 hs = sourceSize.height();
    if (target.isEmpty() || scaledW < 1 || scaledH < 1 || ws < 1 || hs < 1)
        return QImage();
    QImage image(target.size(), QImage::Format_ARGB32);
    if (image.isNull())
        return image;

    // The first scaled column and row on the picture give the first source
    // column and row read: a strip starting off the picture still reads from
    // inside the source.
    const qint64 xa = std::max<qint64>(target.left(), 0);
    const qint64 xb = std::min<qint64>(target.right(), scaledW - 1);
    const qint64 ya = std::max<qint64>(target.top(), 0);
    const qint64 yb = std::min<qint64>(target.bottom(), scaledH - 1);
    // The source extent itself stands for no column or row on the picture, and the test below
    // catches it.
    const qint64 firstColumn = xa <= xb ? SourceOf(xa, ws, scaledW) : ws;
    const qint64 firstRow = ya <= yb ? SourceOf(ya, hs, scaledH) : hs;
    if (firstColumn >= ws || firstRow >= hs)
    {
        image.fill(0u);
        return image;
    }
    image.fill(outside);
    const qint64 lastColumn = std::min(SourceOf(xb, ws, scaledW), ws - 1);
    const int count = int(lastColumn - firstColumn + 1);

    // Per target column: the index of its pixel among the row's distinct
    // source pixels, -1 off the picture.
    const int width = target.width();
    // When enlarging, neighbours share a source pixel: 3 source columns shown as 6 give the
    // distinct columns 0, 1, 2 and the indices 0, 0, 1, 1, 2, 2. Each source pixel is thus fetched
    // and converted once per row.
    std::vector<int> distinctOf(size_t(width), -1);
    std::vector<int> distinctColumns;
    {
        KLSamplerStepper column(xa, ws, scaledW);
        qint64 previous = -1;
        for (qint64 x = xa; x <= xb; ++x, column.Next())
        {
            const qint64 c = column.Value();
            if (c > lastColumn)
                break;
            if (c != previous)
            {
                distinctColumns.push_back(int(c - firstColumn));
                previous = c;
            }
            distinctOf[size_t(x - target.left())] = int(distinctColumns.size()) - 1;
        }
    }
    std::vector<quint32> scratch;
    std::vector<quint32> distinct(distinctColumns.size());

    KLSamplerStepper row(ya, hs, scaledH);
    qint64 previousRow = -1;
    const uchar* previousLine = nullptr;
    for (qint64 y = ya; y <= yb; ++y, row.Next())
    {
        const qint64 r = row.Value();
        if (r >= hs)
            break;
        auto* line = reinterpret_cast<quint32*>(image.scanLine(int(y - target.top())));
        // Target rows that show the same source row are copied from the first of them. This
        // includes a row whose read failed, so the read is not tried again.
        if (r == previousRow && previousLine)
        {
            std::memcpy(line, previousLine, size_t(width) * 4);
            continue;
        }
        previousRow = r;
        previousLine = reinterpret_cast<const uchar*>(line);
        if (!source.ReadColumns(int(r), int(firstColumn), count, distinctColumns, scratch, distinct.data()))
            continue;
        source.Convert(distinct.data(), int(distinct.size()));
        for (int i = 0; i < width; ++i)
        {
            const int k = distinctOf[size_t(i)];
            if (k >= 0)
                line[i] = distinct[size_t(k)];
        }
    }
    return image;
}

namespace
{
// The source indices of scaled positions first .. last (clipped to the scaled
// extent and the source) ORed together, and the first and last of them;
// false when none lies on the picture.
bool KLSampledIndices(qint64 first, qint64 last, qint64 scaled, qint64 source, qint64& from, qint64& to,
                      quint64& bits)
{
    first = std::max<qint64>(first, 0);
    last = std::min<qint64>(last, scaled - 1);
    if (first > last)
        return false;
    KLSamplerStepper stepper(first, source, scaled);
    from = stepper.Value();
    if (from >= source)
        return false;
    to = from;
    for (qint64 v = first; v <= last && stepper.Value() < source; ++v, stepper.Next())
    {
        to = stepper.Value();
        // The caller passes the same bits for columns and rows. A low bit that is clear at the end
        // is clear in each index of both.
        bits |= quint64(to);
    }
    return true;
}
} // namespace

// Tells beforehand what KLSampleScaled would read. If nothing of the target lies on the picture,
// the span is returned as constructed.
KLSampledSpan KLSampledSource(const QRect& target, const QSize& scaledSize, const QSize& sourceSize, int maxLevel)
{
    KLSampledSpan span;
    if (target.isEmpty() || scaledSize.width() < 1 || scaledSize.height() < 1 || sourceSize.width() < 1 ||
        sourceSize.height() < 1)
        return span;
    qint64 left = 0, right = 0, top = 0, bottom = 0;
    quint64 bits = 0;
    if (!KLSampledIndices(target.left(), target.right(), scaledSize.width(), sourceSize.width(), left, right, bits) ||
        !KLSampledIndices(target.top(), target.bottom(), scaledSize.height(), sourceSize.height(), top, bottom, bits))
        return span;
    span.source = QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
    // A level fits if all indices are multiples of its step. Indices 0, 4, 8 and 12 give the bits
    // 12: the masks 1 and 3 find nothing, mask 7 finds 4, so the level stops at 2.
    while (span.level < maxLevel && (bits & ((quint64(2) << span.level) - 1)) == 0)
        ++span.level;
    return span;
}

KLPlacedImageSource::KLPlacedImageSource(const Image& image, const QPoint& origin, quint32 fill)
    : m_image(image), m_origin(origin), m_fill(fill)
{
}

KLPlacedImageSource::~KLPlacedImageSource() = default;

// Moves the locks to another tile row, releasing those of the previous one. The sampler reads rows
// downwards, so it does not come back to a released row. The held row is state of the object, so
// one object cannot serve several threads at once.
void KLPlacedImageSource::HoldTileRow(quint32 tileRow)
{
    if (m_heldRow == qint64(tileRow))
        return;
    m_locks.clear();
    m_locks.resize(m_image.GetTilesAcross());
    m_pixels.assign(m_locks.size(), nullptr);
    m_heldRow = tileRow;
}

// Locks a tile when it is first needed and keeps it until the tile row changes. HoldTileRow has to
// come first, as it sizes m_locks and sets the row. Null means a tile without pixels.
const quint32* KLPlacedImageSource::TilePixels(quint32 tileColumn)
{
    std::unique_ptr<KLTileReadLock>& lock = m_locks[tileColumn];
    if (!lock)
    {
        lock.reset(new KLTileReadLock(m_image.GetTile(tileColumn, quint32(m_heldRow))->constData()));
        m_pixels[tileColumn] = reinterpret_cast<const quint32*>(lock->Data());
    }
    return m_pixels[tileColumn];
}

bool KLPlacedImageSource::Failed(const std::exception& e)
{
    // As a row read from the tile store: the row shows nothing, and the next
    // read locks its tiles afresh.
    KL_LOG_EXCEPTION("src\\KLScreenSampler", e);
    // No tile row is -1, so the next HoldTileRow cannot return early and leave TilePixels indexing
    // the emptied m_locks.
    m_heldRow = -1;
    m_locks.clear();
    return false;
}

// A row above or below the image is refused, so the sampler leaves its outside value there.
// Columns beside the image get m_fill.
bool KLPlacedImageSource::ReadRow(int row, int first, int count, quint32* buffer)
{
    const qint64 imageRow = qint64(row) - m_origin.y();
    if (imageRow < 0 || imageRow >= m_image.GetHeight())
        return false;
    std::fill(buffer, buffer + count, m_fill);
    // The columns of the read that the image covers.
    const qint64 from = std::max<qint64>(first, m_origin.x());
    const qint64 to = std::min<qint64>(qint64(first) + count, qint64(m_origin.x()) + m_image.GetWidth());
    if (from >= to)
        return true;
    constexpr qint64 Side = 128;
    const size_t line = size_t(imageRow % Side) * Side;
    try
    {
        HoldTileRow(quint32(imageRow / Side));
        for (qint64 column = from - m_origin.x(); column < to - m_origin.x();)
        {
            // The piece ends at the tile's edge or the end of the read: columns 100 to 299 are
            // copied as 100 to 127, 128 to 255 and 256 to 299.
            const qint64 end = std::min(to - m_origin.x(), (column / Side + 1) * Side);
            quint32* out = buffer + (column + m_origin.x() - first);
            if (const quint32* data = TilePixels(quint32(column / Side)))
                std::memcpy(out, data + line + size_t(column % Side), size_t(end - column) * 4);
            else
                std::fill(out, out + (end - column), 0u);
            column = end;
        }
    }
    catch (const std::exception& e)
    {
        return Failed(e);
    }
    return true;
}

// The offsets must rise, as the sampler's distinct columns do: the inner loop checks a column
// against the tile's right edge only.
bool KLPlacedImageSource::ReadColumns(int row, int first, int count, const std::vector<int>& offsets,
                                      std::vector<quint32>& scratch, quint32* pixels)
{
    // Where most columns of the run are shown, copying the run whole is
    // cheaper than visiting its pixels one by one.
    if (offsets.size() * 2 > size_t(count))
        return KLScaledSource::ReadColumns(row, first, count, offsets, scratch, pixels);
    const qint64 imageRow = qint64(row) - m_origin.y();
    if (imageRow < 0 || imageRow >= m_image.GetHeight())
        return false;
    constexpr qint64 Side = 128;
    const size_t line = size_t(imageRow % Side) * Side;
    try
    {
        HoldTileRow(quint32(imageRow / Side));
        const qint64 shift = qint64(first) - m_origin.x();
        const qint64 width = m_image.GetWidth();
        const size_t picks = offsets.size();
        for (size_t k = 0; k < picks;)
        {
            const qint64 column = shift + offsets[k];
            if (column < 0 || column >= width)
            {
                pixels[k++] = m_fill;
                continue;
            }
            // The run of columns inside this tile, read with one look-up of
            // the tile.
            const qint64 tileLeft = column / Side * Side;
            const qint64 end = std::min(tileLeft + Side, width);
            const quint32* data = TilePixels(quint32(column / Side));
            for (qint64 c = column; c < end; c = shift + offsets[k])
            {
                pixels[k++] = data ? data[line + size_t(c - tileLeft)] : 0u;
                // Leaves before the loop header would read offsets[k] past the end.
                if (k == picks)
                    break;
            }
        }
    }
    catch (const std::exception& e)
    {
        return Failed(e);
    }
    return true;
}
