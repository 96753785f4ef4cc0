// The text painted into tiled images.
#include "KLTextHelper.h"

#include "KLCanvasLimits.h"
#include "KLImage"
#include "KLParallelFor.h"
#include "KLStraightPainting.h"
#include "KLTransformImage.h"

#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <cmath>
#include <limits>

namespace {

constexpr int TileSide = 128;
constexpr int TileLineBytes = TileSide * int(sizeof(KLRGBA32i));
// How far painting reaches beyond a path's control points: half the pen and
// the antialiased fringe.
constexpr qreal PaintMargin = 2.0;

struct Subpath
{
    QPainterPath path;
    QRectF reach;
};

// The subpaths of path, each with the rectangle its painting can touch. A
// closed outline changes no pixel outside its control points (its winding is
// zero there), so a tile only needs the subpaths that reach it. A long text
// has thousands of glyph contours, so they are copied out on the pool, each
// into a path sized for it at once.
QVector<Subpath> SplitSubpaths(const QPainterPath& path)
{
    QVector<int> starts;
    for (int i = 0; i < path.elementCount(); ++i)
        if (i == 0 || path.elementAt(i).isMoveTo())
            starts.append(i);
    QVector<Subpath> subpaths(starts.size());
    Subpath* const out = subpaths.data();
    KLParallelFor(starts.size(), [&](int index) {
        const int end = index + 1 < starts.size() ? starts.at(index + 1) : path.elementCount();
        QPainterPath& part = out[index].path;
        part.reserve(end - starts.at(index));
        part.moveTo(path.elementAt(starts.at(index)));
        for (int i = starts.at(index) + 1; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isCurveTo()) {
                part.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            } else {
                part.lineTo(e);
            }
        }
        out[index].reach = part.controlPointRect().adjusted(-PaintMargin, -PaintMargin, PaintMargin, PaintMargin);
    });
    return subpaths;
}

// Whether a point, or rect's corners, are finite and well inside int, so that
// rounding, placing and the tile offsets cannot overflow; and whether rect
// can become a text image: placeable, and with no more
// pixels than the largest canvas holds. A hostile transform scale or point
// size would otherwise ask for gigabytes of painted tiles.
bool IsPlaceable(const QPointF& point)
{
    constexpr double Reach = std::numeric_limits<int>::max() / 2;
    return std::abs(point.x()) <= Reach && std::abs(point.y()) <= Reach;
}

bool IsPaintable(const QRectF& rect)
{
    return IsPlaceable(rect.topLeft()) && IsPlaceable(rect.bottomRight()) &&
           rect.width() * rect.height() <= double(KLCanvasLimits::MaxArea);
}

QPainterPath SubpathsReaching(const QVector<Subpath>& subpaths, const QRectF& area, Qt::FillRule fillRule)
{
    QPainterPath part;
    part.setFillRule(fillRule);
    for (const Subpath& subpath : subpaths)
        if (subpath.reach.intersects(area))
            part.addPath(subpath.path);
    return part;
}

} // namespace

KLTextHelper::Image KLTextHelper::CreateImage(const QPainterPath& path) const
{
    return CreateImage(path, path.boundingRect());
}

// Painted into each tile's memory (KLStraightPainting), so no full-size
// bitmap exists and only one tile per thread is held at a time.
// Each tile gets only the glyph outlines that reach it, so that painting a
// long text costs its length once rather than once per tile, and the tiles
// are painted on the pool at once, each by a painter of its own: a tile's
// pixels depend on nothing but its own part of the path. The Source mode lets
// the antialiased edge replace the transparent background instead of being
// blended over it, which would darken the edge with the background's black.
KLTextHelper::Image KLTextHelper::CreateImage(const QPainterPath& path, const QRectF& rect) const
{
    if (!IsPaintable(rect))
        return Image();
    const QRect bounds = rect.toRect();
    Image image(unsigned(bounds.width()), unsigned(bounds.height()));
    const QPen pen(m_color);
    const QBrush brush(m_color);
    const QVector<Subpath> subpaths = SplitSubpaths(path);
    const int across = int(image.GetTilesAcross());
    KLParallelFor(across * int(image.GetTilesDown()), [&](int index) {
        const int column = index % across;
        const int row = index / across;
        const QRectF area(bounds.left() + TileSide * column, bounds.top() + TileSide * row, TileSide, TileSide);
        const QPainterPath part = SubpathsReaching(subpaths, area, path.fillRule());
        if (part.isEmpty())
            return;
        KLTileWriteLock lock(image.GetTile(quint32(column), quint32(row))->data());
        uchar* memory = reinterpret_cast<uchar*>(lock.Data());
        // A slot left without a tile by a failed fill has nothing to paint.
        if (!memory)
            return;
        KLStraightPainting::Paint(memory, TileSide, TileSide, TileLineBytes, [&](QPainter& painter) {
            for (auto hint = m_renderHints.cbegin(); hint != m_renderHints.cend(); ++hint)
                painter.setRenderHint(hint.key(), hint.value());
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.translate(-bounds.left(), -bounds.top());
            painter.translate(-TileSide * column, -TileSide * row);
            painter.setPen(pen);
            painter.setBrush(brush);
            painter.drawPath(part);
        });
    });
    return image;
}

KLTextHelper::Image KLTextHelper::CreateImageByText(QPointF& offset)
{
    if (m_textPathStale)
        CreateTextPath();
    QPointF mappedOffset;
    const QPainterPath mapped = TransformPath(m_textPath, m_textPath.boundingRect(), mappedOffset);
    // A refused image has no placement, and its offset might not fit in int.
    if (!IsPaintable(mapped.boundingRect()) || !IsPlaceable(mappedOffset))
        return Image();
    offset = mappedOffset.toPoint();
    return CreateImage(mapped);
}

KLTextHelper::Image KLTextHelper::CreateImageByTextWithDeformation(QPointF& offset)
{
    if (m_style == 0)
        return CreateImageByText(offset);
    const QPainterPath deformed = CreateDeformedTextPath(offset);
    return CreateImage(TransformPath(deformed, deformed.boundingRect()));
}

KLTextHelper::Image KLTextHelper::CreateImageByTextWithSelectionAndDeformation(QPointF& offset, int, int)
{
    return CreateImageByTextWithDeformation(offset);
}

KLTextHelper::Image KLTextHelper::CreateImageByTextWithSelection(QPointF& offset, int start, int count)
{
    if (count == 0 || count == -1)
        return CreateImageByText(offset);
    if (m_textPathStale)
        CreateTextPath();
    const QPainterPath selection = CreateSelectionPath(offset, start, count);
    return CreateImage(TransformPath(selection, selection.boundingRect()));
}

KLTextHelper::Image KLTextHelper::TransformAndCreateImage(const QPainterPath& path, const QRectF& rect,
                                                          QPointF& offset) const
{
    QRectF mappedRect;
    QPointF delta;
    const QPainterPath mapped = TransformPathWithRect(path, rect, mappedRect, delta);
    if (!IsPaintable(mappedRect) || !IsPlaceable(delta))
        return Image();
    offset = delta.toPoint();
    return CreateImage(mapped, mappedRect);
}

KLTextHelper::Image KLTextHelper::TransformImage(const Image& image) const
{
    const QTransform transform = TextTransform();
    const QRectF mapped = transform.mapRect(QRectF(0, 0, image.GetWidth(), image.GetHeight()));
    Image result(unsigned(std::trunc(mapped.width())), unsigned(std::trunc(mapped.height())));
    ::TransformImage(image, transform * QTransform::fromTranslate(-mapped.x(), -mapped.y()), result, QRect());
    return result;
}
