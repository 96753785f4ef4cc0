#include "KLImageHelper.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLTextHelper.h"

#include <QtCore/QLineF>
#include <QtGui/QMatrix4x4>

#include <cmath>

KLImageHelper::KLImageHelper()
    : m_textHelper(new KLTextHelper(2.0f))
    , m_ownsTextHelper(true)
{
}

KLImageHelper::KLImageHelper(KLTextHelper& textHelper)
    : m_textHelper(&textHelper)
    , m_ownsTextHelper(false)
{
}

KLImageHelper::~KLImageHelper()
{
    if (m_ownsTextHelper)
        delete m_textHelper;
}

void KLImageHelper::InitHelper(int style, bool orientation, double bend, double hDistortion, double vDistortion,
                               const QString& text, const QFont& font, const QBrush& brush)
{
    m_textHelper->SetText(text);
    m_textHelper->SetFont(font);
    m_textHelper->SetColor(brush.color());
    m_textHelper->SetStyle(style);
    m_textHelper->SetOrientation(orientation);
    m_textHelper->SetBend(bend);
    m_textHelper->SetHDistortion(hDistortion);
    m_textHelper->SetVDistortion(vDistortion);
    m_textHelper->SetTransform(QMatrix4x4());
}

void KLImageHelper::InitHelper(KLDocumentInterface* document, uint index)
{
    InitHelper(document->GetTextLayerStyle(index), document->GetTextLayerOrientation(index),
               document->GetTextLayerBend(index), document->GetTextLayerHDistortion(index),
               document->GetTextLayerVDistortion(index), document->GetLayerText(index), document->GetLayerFont(index),
               document->GetLayerBrush(index));
    m_textHelper->SetTransform(document->GetTextLayerTransformation(index));
}

void KLImageHelper::SetRenderMode(int mode)
{
    m_textHelper->SetRenderMode(mode);
}

void KLImageHelper::CreatePathWithDeformation(QRectF& rect, QRectF& rect2)
{
    const QMatrix4x4 kept = m_textHelper->GetTransform();
    m_textHelper->SetTransform(QMatrix4x4());
    m_path = QPainterPath();
    QPointF origin;
    m_textHelper->CreatePathByTextWithDeformationWithRect(m_path, rect, rect2, origin);
    m_origin = origin;
    m_path.translate(-m_origin);
    rect.moveTopLeft(rect.topLeft() - m_origin);
    m_textHelper->SetTransform(kept);
}

QRect KLImageHelper::GetBaseRect() const
{
    return m_path.boundingRect().toRect();
}

KLImageHelper::Image KLImageHelper::GetLastImage() const
{
    return m_lastImage;
}

QPainterPath KLImageHelper::PlacePath(QPainterPath path, const QPoint& position)
{
    const QMatrix4x4 kept = m_textHelper->GetTransform();
    const QTransform textTransform = kept.toTransform();
    const QRectF bounds = path.boundingRect();
    QMatrix4x4 placing;
    if (textTransform.isIdentity())
        placing.translate(position.x(), position.y());
    else
    {
        placing = kept;
        path.translate(-m_origin);
    }
    m_textHelper->SetTransform(placing);
    QRectF mapped;
    QPointF point;
    QPainterPath result = m_textHelper->TransformPathWithRect(path, bounds, mapped, point);
    m_textHelper->SetTransform(kept);
    return result;
}

QPainterPath KLImageHelper::GetCharPath(const QPoint& position)
{
    return PlacePath(m_textHelper->GetCharPath(QPoint(0, 0)), position);
}

QPainterPath KLImageHelper::GetVerticalAndUnderLine(const QPoint& position, unsigned first, unsigned second)
{
    return PlacePath(m_textHelper->GetVerticalAndUnderLine(QPoint(0, 0), first, second), position);
}

QPainterPath KLImageHelper::CreateSelectionAndDeformationPath(const QPoint& position, int start, int count)
{
    QPointF point(0, 0);
    return PlacePath(m_textHelper->CreateSelectionAndDeformationPath(point, start, count), position);
}

int KLImageHelper::FindSelectedChar(const QPoint& position, const QPoint& target)
{
    const QPainterPath path = GetCharPath(position);
    if (path.elementCount() == 0)
        return -1;
    int best = 0;
    qreal bestDistance = QLineF(QPointF(path.elementAt(0)), QPointF(target)).length();
    for (int i = 0; i < path.elementCount(); ++i)
    {
        const qreal distance = QLineF(QPointF(path.elementAt(i)), QPointF(target)).length();
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void KLImageHelper::WriteLayerImage(KLDocumentInterface* document, uint index, bool noLock)
{
    auto write = [&]() {
        if (KLDocumentInterface::Image* image = document->GetLayerImage(index))
            *image = m_lastImage;
    };
    if (noLock)
        write();
    else
    {
        KLDocumentLayerLockerForWrite lock(document, index);
        write();
    }
}

void KLImageHelper::drawImage(KLDocumentInterface* document, uint index, const QTransform& transform,
                              QTransform& result, bool noLock, bool noImage)
{
    QRectF rect;
    QRectF rect2;
    CreatePathWithDeformation(rect, rect2);
    const QRect before = document->GetLayerOffset(index);
    const QPoint textOffset = document->GetTextLayerOffset(index);
    const QTransform layerTransform = document->GetTextLayerTransformation(index).toTransform();

    if (layerTransform.isIdentity())
        result = transform.isIdentity() ? QTransform() : transform;
    else if (transform.isIdentity())
        result = layerTransform;
    else
    {
        // The caller's transform maps the layer's pixels, whose top-left one
        // is where the text drawn through its own transformation starts: the
        // corner of its outline's rectangle so mapped, rounded as the image
        // is placed.
        const QPoint corner = layerTransform.mapRect(rect).toRect().topLeft();
        result = layerTransform * QTransform::fromTranslate(-corner.x(), -corner.y()) * transform;
    }
    // A text that its transformation only moves by whole pixels is drawn in
    // place and then moved: drawn through the translation, its outlines
    // would be shifted there and back in floating point, and a few of its
    // edge pixels would come out a shade apart from the picture it showed.
    const bool movedOnly = transform.isIdentity() && layerTransform.type() == QTransform::TxTranslate &&
                           layerTransform.dx() == std::round(layerTransform.dx()) &&
                           layerTransform.dy() == std::round(layerTransform.dy());
    m_textHelper->SetTransform(movedOnly ? QMatrix4x4() : QMatrix4x4(result));

    QPointF position(0, 0);
    if (!noImage)
    {
        m_lastImage = m_textHelper->TransformAndCreateImage(m_path, rect, position);
        if (movedOnly)
            position += QPointF(layerTransform.dx(), layerTransform.dy());
    }
    // Whoever draws with this helper next finds the transform it was given.
    if (movedOnly)
        m_textHelper->SetTransform(QMatrix4x4(result));
    if (layerTransform.isIdentity() && transform.isIdentity())
        position = m_origin + QPointF(textOffset);
    document->SetLayerOffset(index, position.toPoint());
    document->SetTextLayerOffset(index, textOffset);
    if (noImage)
        return;
    WriteLayerImage(document, index, noLock);
    document->Recompose(before | document->GetLayerOffset(index));
    document->LayerDataChangedExternal(index);
}

QTransform KLImageHelper::TransformForCanvasChange(KLDocumentInterface* document, uint index, const QTransform& change)
{
    QRectF rect;
    QRectF rect2;
    CreatePathWithDeformation(rect, rect2);
    const QTransform layerTransform = document->GetTextLayerTransformation(index).toTransform();
    // The layer's first pixel is the corner of the outline's rectangle
    // mapped through the transformation it was drawn with, rounded as the
    // image is placed; so the outline lies in the document at shown.
    const QPoint corner = layerTransform.mapRect(rect).toRect().topLeft();
    const QPoint position = document->GetLayerOffset(index).topLeft();
    const QTransform shown =
        layerTransform * QTransform::fromTranslate(position.x() - corner.x(), position.y() - corner.y());
    const QTransform target = shown * change;
    // Drawn through a transformation, the text's pixels start at the rounded
    // corner of the mapped rectangle and the layer at that corner less the
    // outline's own corner, rounded: the text lands off the transformation
    // by the difference, which only whole steps change. It is taken out.
    const auto offTarget = [&rect](const QTransform& transform) {
        const QPointF mapped = transform.mapRect(rect).topLeft();
        return (mapped - rect.topLeft()).toPoint() - mapped.toPoint();
    };
    const QPoint guess = offTarget(target * QTransform::fromTranslate(qRound(rect.left()), qRound(rect.top())));
    return target * QTransform::fromTranslate(-guess.x(), -guess.y());
}

void KLImageHelper::ImageTextTransformWithoutPosition(const QTransform& transform, KLDocumentInterface* document,
                                                      uint index, const QPoint&, QPointF& position, bool noLock)
{
    m_textHelper->SetTransform(QMatrix4x4(transform));
    QPainterPath path;
    QRectF rect;
    QRectF rect2;
    m_textHelper->CreatePathByTextWithDeformationWithRect(path, rect, rect2, position);
    m_lastImage = m_textHelper->TransformAndCreateImage(path, rect, position);
    WriteLayerImage(document, index, noLock);
    document->LayerDataChangedExternal(index);
}

void KLImageHelper::ImageTextTransformForCommand(const QRectF& rect, const QTransform& transform,
                                                 KLDocumentInterface* document, uint index, const QPoint& point,
                                                 QPoint&, bool noLock)
{
    const QSize size = document->GetSize();
    const QRectF placed = transform.mapRect(rect) & QRectF(0, 0, size.width(), size.height());
    QPointF position;
    ImageTextTransformWithoutPosition(transform * QTransform::fromTranslate(-placed.left(), -placed.top()), document,
                                      index, point, position, noLock);
    document->SetLayerOffset(index, placed.topLeft().toPoint());
}
