/*
 * Supplies the steps in which a drop shadow differs from the shared flow of KLShadowFilter. The
 * layer is added empty at the origin, so WriteResult has to fill it from the widget and Place has
 * to move it. Record copies the layer's pixels and offset into the data of a new raster layer.
 */
#include "KLDropShadow.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "NewLayerData.h"

KLDropShadow::KLDropShadow()
    : KLShadowFilter(tr("Drop shadow"), QStringLiteral("{00000000-0000-0000-0000-000000000022}"), 5, 4,
                     "src/KLDropShadow")
{
}

KLDropShadow::~KLDropShadow() = default;

bool KLDropShadow::Above() const
{
    return false;
}

QString KLDropShadow::LayerName(const QString& source) const
{
    return tr("%1: Drop Shadow").arg(source);
}

void KLDropShadow::AddShadowLayer(KLDocumentInterface* document, const QString& name, const QPoint&,
                                  const Look& look, uint n)
{
    // The look holds the opacity in percent: 75 becomes 0.75, and dividing by 100.0 keeps the
    // fraction.
    document->AddLayer(name, Image(), QPoint(0, 0), uint(look.blendMode), look.opacity / 100.0, n);
}

void KLDropShadow::WriteResult(KLShadowWidgetBase* widget, KLDocumentInterface* document, uint n)
{
    KLDocumentLayerLockerForWrite locker(document, n);
    // The lock is held while the pixels are replaced; without a layer at n nothing is written.
    if (Image* layer = document->GetLayerImage(n))
        *layer = widget->GetProcessingResult();
}

void KLDropShadow::ClearWidgetResult(KLShadowWidgetBase* widget)
{
    widget->ClearResult();
}

bool KLDropShadow::Place(KLDocumentInterface* document, uint n, const QPoint& position)
{
    if (document->GetLayerOffset(n).topLeft() == position)
        return false;
    document->SetLayerOffset(n, position);
    return true;
}

void KLDropShadow::AnnounceChange(KLDocumentInterface* document, uint n)
{
    document->LayerDataChangedExternal(n);
}

void KLDropShadow::Record(KLDocumentInterface* document, uint n, NewRasterLayerData& data)
{
    data.SetMaskCreated(false);
    {
        KLDocumentLayerLockerForWrite locker(document, n);
        const Image* layer = document->GetLayerImage(n);
        // A missing layer is recorded as an empty raster.
        data.SetRaster(layer ? *layer : Image());
    }
    data.SetRasterPos(document->GetLayerOffset(n).topLeft());
}
