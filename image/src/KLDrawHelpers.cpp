#include "KLDrawHelpers.h"

#include "KLCompositing.h"
#include "KLImage"
#include "KLParallelFor.h"
#include "KLStraightPainting.h"

#include <QtGui/QBrush>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QTextOption>
#include <QtGui/QTransform>

#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
constexpr int kTileSize = 128;
constexpr int kTileLineBytes = kTileSize * int(sizeof(KLRGBA32i));

// Paints with draw(painter, row) on every tile of the grid, each tile's memory
// painted as straight ARGB32 words (KLRGBA32i has the layout of
// Format_ARGB32, KLStraightPainting) and the painter moved so that the tile
// shows its own part of the image. The shape's
// extent is not looked at: QPainter clips it to each tile far more cheaply
// than we could bound text or a stroked path beforehand. Each tile is painted
// alone, so with inRows the rows of tiles are painted on the pool at once,
// each tile by a painter of its own.
template <class Draw>
void PaintOnTiles(RGBAImage& destination, Draw draw, bool inRows = false)
{
    const auto paintRow = [&](int row) {
        for (quint32 column = 0; column < destination.GetTilesAcross(); ++column)
        {
            KLTileWriteLock lock(destination.GetTile(column, quint32(row))->data());
            uchar* memory = reinterpret_cast<uchar*>(lock.Data());
            // A slot without a tile (an image whose first fill failed) has no
            // pixels to paint.
            if (!memory)
                continue;
            KLStraightPainting::Paint(memory, kTileSize, kTileSize, kTileLineBytes, [&](QPainter& painter) {
                painter.translate(-qreal(kTileSize) * column, -qreal(kTileSize) * row);
                draw(painter, row);
            });
        }
    };
    if (inRows)
    {
        KLParallelFor(int(destination.GetTilesDown()), paintRow);
        return;
    }
    for (quint32 row = 0; row < destination.GetTilesDown(); ++row)
        paintRow(int(row));
}
} // namespace

void DrawImage(RGBAImage& destination, int mode, const QPoint& position, const RGBAImage& source, double opacity,
               bool preserveAlpha)
{
    BlendOn(source, source.GetRect(), unsigned(mode), destination, QRect(position, destination.GetSize()), opacity,
            preserveAlpha);
}

void DrawImage(RGBAImage& destination, int mode, const QPoint& position, const QImage& source, double opacity,
               bool preserveAlpha)
{
    BlendOn(source, source.rect(), unsigned(mode), destination, QRect(position, destination.GetSize()), opacity,
            preserveAlpha);
}

void DrawPath(RGBAImage& destination, int mode, const QPainterPath& path, const QPen& pen)
{
    PaintOnTiles(destination, [&](QPainter& painter, int) {
        painter.setCompositionMode(QPainter::CompositionMode(mode));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPath(path);
    });
}

void FillPath(RGBAImage& destination, int mode, const QPainterPath& path, const QBrush& brush)
{
    // A path keeps a cache that its first painting makes, and two threads
    // must not make it at once: each row of tiles paints a copy of its own.
    std::vector<QPainterPath> paths(destination.GetTilesDown());
    for (QPainterPath& own : paths)
    {
        own.addPath(path);
        own.setFillRule(path.fillRule());
    }
    // A texture brush holds a pixmap, which is left to one thread.
    PaintOnTiles(
        destination,
        [&](QPainter& painter, int row) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.setCompositionMode(QPainter::CompositionMode(mode));
            painter.fillPath(paths[size_t(row)], brush);
        },
        brush.style() != Qt::TexturePattern);
}

void DrawTextW(RGBAImage& destination, int mode, double opacity, const QRectF& rectangle, const QString& text,
               const QBrush& brush, const QFont& font, double angle, const QTextOption& option)
{
    const QPointF centre = rectangle.center();
    QRectF layout = rectangle;
    if (angle != 0.0)
        layout = QTransform().translate(centre.x(), centre.y()).rotate(angle).translate(-centre.x(), -centre.y())
                     .mapRect(rectangle);
    const QPen pen(brush, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

    PaintOnTiles(destination, [&](QPainter& painter, int) {
        painter.setFont(font);
        painter.setOpacity(opacity);
        painter.setPen(pen);
        painter.setCompositionMode(QPainter::CompositionMode(mode));
        painter.translate(centre);
        painter.rotate(angle);
        painter.translate(-centre);
        painter.drawText(layout, text, option);
    });
}
