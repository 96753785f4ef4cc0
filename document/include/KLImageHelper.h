#pragma once
// Renders a text layer of a document into the layer's image and answers the
// geometric questions of the text tool, around a KLTextHelper: the layer's
// parameters are loaded into the text helper, the layer's own transformation
// and a caller's transform applied, the rendered image placed at the right
// layer position and written under the layer lock, and recomposition asked.
// Used by one thread at a time.

#include "document_export.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

class KLDocumentInterface;
class KLTextHelper;

class DOCUMENT_EXPORT KLImageHelper
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // Makes and owns a text helper.
    KLImageHelper();
    // Uses textHelper without owning it.
    explicit KLImageHelper(KLTextHelper& textHelper);
    ~KLImageHelper();
    // Two helpers must never own one text helper.
    KLImageHelper(const KLImageHelper&) = delete;
    KLImageHelper& operator=(const KLImageHelper&) = delete;

    void InitHelper(int style, bool orientation, double bend, double hDistortion, double vDistortion,
                    const QString& text, const QFont& font, const QBrush& brush);
    // Loads the text layer's parameters and its transformation.
    void InitHelper(KLDocumentInterface* document, uint index);
    void SetRenderMode(int mode);

    // The deformed text outline, moved so that it starts at the origin; rect's
    // top-left moves with it.
    void CreatePathWithDeformation(QRectF& rect, QRectF& rect2);
    QRect GetBaseRect() const;
    Image GetLastImage() const;

    // Paths of the text tool in document space, the text placed at position.
    QPainterPath GetCharPath(const QPoint& position);
    QPainterPath GetVerticalAndUnderLine(const QPoint& position, unsigned first, unsigned second);
    QPainterPath CreateSelectionAndDeformationPath(const QPoint& position, int start, int count);
    // The index of the element of GetCharPath(position) nearest to target
    // (the first of equally near ones), or -1.
    int FindSelectedChar(const QPoint& position, const QPoint& target);

    // Renders the text layer through its transformation and transform and
    // writes it into the layer (noImage: only moves the layer); result
    // receives the transform used. noLock: the caller holds the layer lock.
    void drawImage(KLDocumentInterface* document, uint index, const QTransform& transform, QTransform& result,
                   bool noLock, bool noImage);
    // The transformation that draws the text where change, a mapping of the
    // document's coordinates (a crop, a turn or a flip of the canvas), puts
    // the text the layer shows, measured from where its pixels start; drawn
    // from its parameters with it, the text stands exactly there.
    QTransform TransformForCanvasChange(KLDocumentInterface* document, uint index, const QTransform& change);
    // Renders through transform into the image of a layer placed at the
    // mapped rect clipped to the canvas. The point arguments are not used.
    void ImageTextTransformForCommand(const QRectF& rect, const QTransform& transform, KLDocumentInterface* document,
                                      uint index, const QPoint& point, QPoint& out, bool noLock);
    // Renders through transform into the layer image without moving the layer;
    // position receives where the rendering belongs.
    void ImageTextTransformWithoutPosition(const QTransform& transform, KLDocumentInterface* document, uint index,
                                           const QPoint& point, QPointF& position, bool noLock);

private:
    // path mapped into document space for position (see the .cpp).
    QPainterPath PlacePath(QPainterPath path, const QPoint& position);
    void WriteLayerImage(KLDocumentInterface* document, uint index, bool noLock);

    KLTextHelper* m_textHelper;
    bool m_ownsTextHelper;
    QPainterPath m_path;
    QPointF m_origin;
    Image m_lastImage;
};
