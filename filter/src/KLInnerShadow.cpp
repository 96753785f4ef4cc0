/*
 * Supplies the steps in which an inner shadow differs from the shared shadow filter. The new layer
 * starts with an empty image and a mask of the document's size; WriteResult later fills both from
 * the widget. Moving the shadow shifts the mask alone, and Record copies the finished layer and
 * mask into the new layer's data.
 */
#include "KLInnerShadow.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "NewLayerData.h"

KLInnerShadow::KLInnerShadow()
    : KLShadowFilter(tr("Inner shadow"), QStringLiteral("{00000000-0000-0000-0000-000000000023}"), 6, -1,
                     "src/KLInnerShadow")
{
}

KLInnerShadow::~KLInnerShadow() = default;

bool KLInnerShadow::Above() const
{
    return true;
}

QString KLInnerShadow::LayerName(const QString& source) const
{
    return tr("%1: Inner Shadow").arg(source);
}

void KLInnerShadow::AddShadowLayer(KLDocumentInterface* document, const QString& name, const QPoint& sourcePos,
                                   const Look& look, uint n)
{
    const Image mask(unsigned(document->GetWidth()), unsigned(document->GetHeight()));
    // The opacity is stored in percent and handed over as a fraction, so 75 becomes 0.75.
    document->AddLayer(name, Image(), sourcePos, uint(look.blendMode), look.opacity / 100.0, n);
    document->CreateMask(n, mask, true);
}

void KLInnerShadow::WriteResult(KLShadowWidgetBase* widget, KLDocumentInterface* document, uint n)
{
    // The cast is unchecked: the widget passed in must be a KLInnerShadowWidget.
    auto* inner = static_cast<KLInnerShadowWidget*>(widget);
    // One write lock covers both the layer and the mask, and lasts until the method returns.
    KLDocumentLayerLockerForWrite locker(document, n);
    if (Image* layer = document->GetLayerImage(n))
        *layer = inner->GetProcessingResult();
    if (Image* mask = document->GetMaskImage(n))
        *mask = inner->GetInnerMask();
}

void KLInnerShadow::ClearWidgetResult(KLShadowWidgetBase* widget)
{
    static_cast<KLInnerShadowWidget*>(widget)->ClearResult();
}

bool KLInnerShadow::Place(KLDocumentInterface* document, uint n, const QPoint& position)
{
    // False tells the caller that the mask was already in place and nothing moved.
    if (document->GetMaskOffset(n).topLeft() == position)
        return false;
    document->SetMaskOffset(n, position);
    return true;
}

void KLInnerShadow::AnnounceChange(KLDocumentInterface* document, uint n)
{
    document->LayerDataChangedExternal(n);
    document->LayerMaskChangedExternal(n);
}

void KLInnerShadow::Record(KLDocumentInterface* document, uint n, NewRasterLayerData& data)
{
    document->SetMaskLinked(n, true);
    data.SetMaskCreated(document->HasMask(n));
    bool maskType = false;
    document->GetMaskType(n, maskType);
    data.SetMaskType(maskType);
    {
        // The inner block ends the read lock once both images are handed over; a missing image is
        // recorded as an empty one.
        KLDocumentLayerLockerForRead locker(document, n);
        const Image* mask = document->GetMaskImage(n);
        const Image* layer = document->GetLayerImage(n);
        data.SetMask(mask ? *mask : Image());
        data.SetRaster(layer ? *layer : Image());
    }
    data.SetMaskPos(document->GetMaskOffset(n).topLeft());
    data.SetRasterPos(document->GetLayerOffset(n).topLeft());
    data.SetMaskLinked(true);
}
