#pragma once
// The clone stamp's preview: the pixels a dab of the brush would lay down
// at the cursor, taken from the source layer (or the composite, or a mask as
// grey) at the cursor's offset from the reference point, cut to the brush's
// shape. Built on a pool thread under a read lock of the source layer.

#include <QtCore/QPointF>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <memory>

class KLDocumentInterface;

struct VNStampPatternResult
{
    // Null when there was no brush or no document.
    std::shared_ptr<QPixmap> pixmap;
    // Scene coordinates of the pixmap's top-left corner.
    QPointF position;
};

namespace VNStampPattern
{
// The three points are scene coordinates, ratio the device pixel ratio of
// the pixmap. A layer that no longer exists when it is read gives a
// transparent preview; an adjustment layer an empty pixmap at the cursor.
VNStampPatternResult Build(const QImage& brush, const KLDocumentInterface* document, int layer,
                           const QPointF& source, const QPointF& reference, const QPointF& cursor, bool toMask,
                           double ratio);
} // namespace VNStampPattern
