// Layer pictures handed to the rest of the system. The pointer forms, the
// replacement of a layer's image and the copy of the composite work on the
// records; the rendered views answer empty until they are drawn.

#include "KLDocumentRGBA32i.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

const KLDocumentInterface::Image* KLDocumentRGBA32i::GetLayerImage(uint index) const
{
    return const_cast<KLDocumentRGBA32i*>(this)->GetLayerImage(index);
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetLayerImage(uint index)
{
    QReadLocker list(&m_store.listLock);
    if (index == 0)
        return &m_store.composite.composite;
    PixelLayerData* record = m_store.PixelRecord(index);
    return record ? &record->image : nullptr;
}

void KLDocumentRGBA32i::SetLayerImage(uint index, const Image& image)
{
    if (index == 0)
    {
        if (&image == &m_store.composite.composite)
            return;
        KLSharedImageLockerForWrite<Image> locker(&m_store.composite.composite);
        static_cast<Image&>(m_store.composite.composite) = image;
    }
    else
    {
        QReadLocker list(&m_store.listLock);
        PixelLayerData* record = m_store.PixelRecord(index);
        if (!record)
            return;
        QWriteLocker layer(record->lock.data());
        record->image = image;
    }
    LayerDataChangedExternal(index);
}

KLDocumentInterface::Image KLDocumentRGBA32i::GetComposition() const
{
    QReadLocker locker(m_store.composite.sharedLock.data());
    return m_store.composite.styledComposite;
}

QImage KLDocumentRGBA32i::GetLayerQImage(uint, const QRect&) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::GetTransformedLayerQImage(uint, const QTransform&, const QSize&) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::GetScaledLayerQImage(uint, const QPointF&, double, const QSize&,
                                               const KLColorTransformBase&) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::GetScaledLayerQImage(uint, const QPointF&, double, const QSize&) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::GetScaledLayerQImage(const QString&, double, QRect*) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::MakeLayerThumbnail(const QString&, const QSize&, bool) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::MakeLayerThumbnail(uint, const QSize&, bool) const
{
    return QImage();
}

KLDocumentInterface::Image KLDocumentRGBA32i::GetLayerImageResized(uint, const QSize&) const
{
    return Image();
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyLayerRect(uint, const QRect&) const
{
    return Image();
}

bool KLDocumentRGBA32i::CopyLayerRegion(uint, const QPoint&, KLRGBA32i*) const
{
    return false;
}

QImage KLDocumentRGBA32i::GetScaledComposition(const QPointF&, double, const QSize&,
                                               const KLColorTransformBase&) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::GetScaledComposition(const QPointF&, double, const QSize&) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::MakeDocumentThumbnail(const QSize&, bool) const
{
    return QImage();
}
