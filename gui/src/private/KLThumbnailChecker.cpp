/*
 * Builds a checker tile and blends a scaled picture over it; the colour transform runs before the
 * blending, so it leaves the checker's own colours alone.
 */
#include "KLThumbnailChecker.h"

#include "KLColorTransformBase.h"

#include <QtGui/QPainter>

namespace KLThumbnailChecker
{
QImage MakeTile()
{
    QImage tile(4, 4, QImage::Format_ARGB32);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    painter.fillRect(0, 0, 2, 2, Qt::gray);
    painter.fillRect(2, 2, 2, 2, Qt::gray);
    return tile;
}

QImage Compose(const QImage& image, const QSize& size, const KLColorTransformBase* transform, const QImage& tile)
{
    QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    if (transform)
        (*transform)(scaled);
    QImage composed(scaled.size(), scaled.format());
    QPainter painter(&composed);
    // The new image starts with undefined pixels, so the checker overwrites them instead of
    // blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.save();
    painter.scale(2, 2);
    // Halving offsets the painter's scale: a width of 33 becomes 16.5 units and covers 33 pixels
    // again.
    painter.fillRect(QRectF(0, 0, composed.width() / 2.0, composed.height() / 2.0), QBrush(tile));
    painter.restore();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, scaled);
    return composed;
}
} // namespace KLThumbnailChecker
