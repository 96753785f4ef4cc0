#pragma once
// What every brush paint function shares: the target (document, layer, layer
// or mask), the additional layer's blend mode and opacity, the rectangle the
// stroke has painted, and the steps of a dab that do not depend on the kind:
// the dab image from the brush, the airbrush scatter, the placement, the
// writes under the additional layer's lock and the update of the document's
// picture of the stroke. A plain class: each kind adds its fields and its own
// PaintDab and Clear, which the trace processor calls.

#include "KLImage"

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtGui/QImage>

class IBrush;
class KLDocumentInterface;

class VNPaintFunction
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    void SetDocument(KLDocumentInterface* value) { document = value; }
    void SetLayerIndex(int value) { layerIndex = value; }
    void SetToMask(bool value) { toMask = value; }
    void SetBlendMode(int value) { blendMode = value; }
    // Percent, taken within 0..100.
    void SetOpacity(int percent);

    QRect GetStrokeRect() const { return strokeRect; }

    // Brings the document's picture of the stroke up to date within rect.
    void ProcessInvalidatedRect(const QRect& rect);

    // Where a dab of that size centred at position lies: the top-left rounded
    // to whole pixels (halves upward); empty for a dab without area.
    static QRect PlaceDab(const QSize& size, const QPointF& position);

protected:
    VNPaintFunction() = default;
    ~VNPaintFunction() = default;
    VNPaintFunction(const VNPaintFunction&) = delete;
    VNPaintFunction& operator=(const VNPaintFunction&) = delete;

    // The brush's dab for dab number index (its size dynamics' image when
    // used), as ARGB32; null for a null brush or image.
    static QImage DabImage(const IBrush* brush, int index);
    // (step, steps) of the brush's colour dynamics, (0, 0) without them.
    static QPair<int, int> ColorSteps(const IBrush* brush, int index);
    // The airbrush scatter when the brush uses the airbrush.
    static void Scatter(const IBrush* brush, QImage& dab);

    // The additional layer (or mask) is made anew for a stroke; the stroke
    // rectangle empties.
    void ResetStroke();
    // Lays the dab source-over onto the additional image (buffer false) or
    // onto the buffer (buffer true), under the additional lock; returns the
    // dab's rectangle, empty when nothing was painted.
    QRect LayDab(const QImage& dab, const QPointF& position, bool buffer);
    // Adds a painted dab's rectangle to the stroke rectangle.
    void AddToStroke(const QRect& rect);

    void LockForWrite();
    void Unlock();
    Image* AdditionalImage();
    Image* Buffer();
    QRect AdditionalRect();

    KLDocumentInterface* document = nullptr;
    bool toMask = false;
    int layerIndex = -1;
    int blendMode = 0;
    double opacity = 1.0;
    QRect strokeRect;
};

// The kinds that work on a snapshot of a source layer (stamp, blur, dodge
// and burn): the dabs go into the buffer, which becomes the coverage through
// which the snapshot shows.
class VNSourcePaintFunction : public VNPaintFunction
{
public:
    void SetSourceDocument(KLDocumentInterface* value) { sourceDocument = value; }
    void SetSourceLayerIndex(int value) { sourceLayerIndex = value; }

protected:
    VNSourcePaintFunction() = default;
    ~VNSourcePaintFunction() = default;

    // The stroke start's snapshot: a blank buffer through which the
    // additional image is composed, and the source layer's pixels (or its
    // mask's) as the additional image, placed at the source's offset moved
    // by shift.
    void TakeSnapshot(const QPointF& shift);

    KLDocumentInterface* sourceDocument = nullptr;
    int sourceLayerIndex = -1;
};
