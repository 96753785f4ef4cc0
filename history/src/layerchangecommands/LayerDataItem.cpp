/*
 * Takes a snapshot of one document layer into a LayerDataItem and builds the layer again from it.
 * FillLayerDataItem copies the shared properties first, then what the layer's kind adds: pixels,
 * text settings, or an adjustment with its session bytes. RestoreLayerFromItem goes the other way:
 * it creates the layer at the stored index, puts the mask and the properties back, and recomposes
 * the document. The stored index is used as it is, so the layer lands in its old place only if the
 * layers below that index are arranged as they were at the fill.
 */
#include "LayerDataItem.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "VNAdjustment.h"

namespace
{
const char* const kLayerDataItemPath = "src\\layerchangecommands\\layerdataitem";

// The mask and the properties that every kind of layer has. Each getter
// takes the layer's lock itself, so none of them runs under the caller's.
void LayerItemFillCommon(unsigned int index, const KLDocumentInterface* document, LayerDataItem& item)
{
    item.index = index;
    item.name = document->GetLayerName(index);
    item.blendMode = document->GetBlendingMode(index);
    // The opacity last asked for, which the parameter thread may not have
    // applied yet: the layer comes back as the user left it.
    item.opacity = document->GetRequestedOpacity(index);
    item.visible = document->GetVisible(index);
    item.hasMask = document->HasMask(index);
    item.maskPosition = document->GetMaskOffset(index).topLeft();
    item.maskEnabled = document->GetMaskEnabled(index);
    // Clears what a reused item held before, so that an earlier mask cannot stay behind if the
    // copy writes nothing.
    item.maskImage = LayerDataItem::Image();
    document->CopyMaskImage(index, item.maskImage);
    item.maskLinked = document->GetMaskLinked(index);
    // The answer comes through a reference; the false set here stands if nothing is written to it.
    bool maskType = false;
    document->GetMaskType(index, maskType);
    item.maskType = maskType;
    item.spare = 0;
}

void LayerItemFillPixels(unsigned int index, const KLDocumentInterface* document, LayerDataItem& item)
{
    // Asked for before the locker below exists: the getter takes the layer's lock itself, and
    // under a lock that is not recursive the thread could end up waiting for itself.
    item.layerPosition = document->GetLayerOffset(index).topLeft();
    // The stored image is handed out by pointer: it is copied under the read
    // lock, and nothing else takes that lock meanwhile (it is not recursive).
    KLDocumentLayerLockerForRead locker(document, index);
    const LayerDataItem::Image* image = document->GetLayerImage(index);
    // A layer without an image stores an empty one, so a reused item does not keep its old pixels.
    item.layerImage = image ? *image : LayerDataItem::Image();
}

// Runs after LayerItemFillPixels has returned and its locker is gone, because these getters lock
// for themselves. A setting added here also has to go into LayerItemRestoreText and the stream
// functions, or it is lost on the way back.
void LayerItemFillText(unsigned int index, const KLDocumentInterface* document, LayerDataItem& item)
{
    item.text = document->GetLayerText(index);
    item.font = document->GetLayerFont(index);
    item.brush = document->GetLayerBrush(index);
    item.textPosition = document->GetTextLayerOffset(index);
    item.textStyle = document->GetTextLayerStyle(index);
    item.textOrientation = document->GetTextLayerOrientation(index);
    item.bend = document->GetTextLayerBend(index);
    item.hDistortion = document->GetTextLayerHDistortion(index);
    item.vDistortion = document->GetTextLayerVDistortion(index);
    item.textTransformation = document->GetTextLayerTransformation(index);
}

void LayerItemFillAdjustment(unsigned int index, const KLDocumentInterface* document, LayerDataItem& item)
{
    VNAdjustment* adjustment = nullptr;
    document->GetAdjustment(index, adjustment);
    // The record keeps the pointer and not a copy, so the adjustment has to outlive it. This
    // layer's own settings are saved apart from it, as the bytes that belong to its session id.
    item.adjustment = adjustment;
    QString session;
    document->GetAdjustmentUID(index, session);
    item.sessionData = adjustment ? adjustment->GetSessionData(session) : QByteArray();
}

// The mask and the properties of a rebuilt raster or text layer.
void LayerItemRestorePixelLayer(KLDocumentInterface* document, const LayerDataItem& item)
{
    const uint index = item.index;
    if (item.hasMask)
    {
        // The mask has to exist before its offset can be set.
        document->CreateMask(index, item.maskImage, item.maskType);
        document->SetMaskOffset(index, item.maskPosition);
    }
    document->SetBlendingMode(index, item.blendMode);
    document->SetOpacity(index, item.opacity);
    document->SetVisible(index, item.visible);
    document->SetMaskLinked(index, item.maskLinked);
    document->SetMaskEnabled(index, item.maskEnabled);
    document->SetLayerImage(index, item.layerImage);
}

// Works on a layer that CreateTextLayer has already made at the index.
void LayerItemRestoreText(KLDocumentInterface* document, const LayerDataItem& item)
{
    const uint index = item.index;
    document->SetLayerText(index, item.text);
    document->SetLayerFont(index, item.font);
    document->SetLayerBrush(index, item.brush);
    document->SetTextLayerOffset(index, item.textPosition);
    document->SetTextLayerStyle(index, item.textStyle);
    document->SetTextLayerOrientation(index, item.textOrientation);
    document->SetTextLayerBend(index, item.bend);
    document->SetTextLayerHDistortion(index, item.hDistortion);
    document->SetTextLayerVDistortion(index, item.vDistortion);
    document->SetTextLayerTransformation(index, item.textTransformation);
}

bool LayerItemRestoreAdjustment(KLDocumentInterface* document, const LayerDataItem& item)
{
    // A record whose adjustment was not registered when it was read carries
    // nothing to build the layer with.
    if (!item.adjustment)
    {
        KL_LOG_ERROR(kLayerDataItemPath, QStringLiteral("Error to get data."));
        return false;
    }
    const uint index = item.index;
    document->CreateAdjustmentLayer(item.name, index, item.adjustment);
    // The id is asked for again once the layer is built, so the saved bytes go to the session of
    // the rebuilt layer. Without an id the bytes are not applied.
    QString session;
    if (document->GetAdjustmentUID(index, session))
        item.adjustment->SetSessionData(session, item.sessionData);
    // The enabled and linked states are set only along with a mask here, while
    // LayerItemRestorePixelLayer sets them in either case.
    if (item.hasMask)
    {
        document->CreateMask(index, item.maskImage, item.maskType);
        document->SetMaskOffset(index, item.maskPosition);
        document->SetMaskEnabled(index, item.maskEnabled);
        document->SetMaskLinked(index, item.maskLinked);
    }
    document->SetBlendingMode(index, item.blendMode);
    document->SetOpacity(index, item.opacity);
    document->SetVisible(index, item.visible);
    return true;
}
} // namespace

// A null document leaves the item untouched. The kind is set for the three kinds below; for
// another value the item keeps the kind it had. Fields that belong to other kinds are not cleared
// either.
void FillLayerDataItem(unsigned int index, KLDocumentInterface* document, LayerDataItem& item)
{
    if (!document)
        return;
    LayerItemFillCommon(index, document, item);
    switch (document->GetLayerType(index))
    {
    case KLDocumentInterface::AdjustmentLayer:
        item.kind = KLDocumentInterface::AdjustmentLayer;
        LayerItemFillAdjustment(index, document, item);
        break;
    case KLDocumentInterface::TextLayer:
        item.kind = KLDocumentInterface::TextLayer;
        LayerItemFillPixels(index, document, item);
        LayerItemFillText(index, document, item);
        break;
    case KLDocumentInterface::RasterLayer:
        item.kind = KLDocumentInterface::RasterLayer;
        LayerItemFillPixels(index, document, item);
        break;
    }
}

// Returns false before it changes the document if the document is null, the kind is not one of the
// three, or an adjustment record has no adjustment.
bool RestoreLayerFromItem(KLDocumentInterface* document, const LayerDataItem& item)
{
    if (!document)
        return false;
    const uint index = item.index;
    switch (item.kind)
    {
    case KLDocumentInterface::RasterLayer:
        // Creation comes first in each case, as the calls after it address the layer by its index.
        document->CreateLayer(item.name, index);
        document->TranslateLayer(index, item.layerPosition);
        document->TranslateMask(index, item.maskPosition);
        LayerItemRestorePixelLayer(document, item);
        break;
    case KLDocumentInterface::TextLayer:
        document->CreateTextLayer(item.name, index);
        document->TranslateLayer(index, item.layerPosition);
        LayerItemRestorePixelLayer(document, item);
        LayerItemRestoreText(document, item);
        break;
    case KLDocumentInterface::AdjustmentLayer:
        // Nothing was built on this path, so it leaves without recomposing.
        if (!LayerItemRestoreAdjustment(document, item))
            return false;
        break;
    default:
        return false;
    }
    // Storing the image asks for no composition: the rebuilt layer is shown
    // by recomposing the whole document, whatever its kind.
    document->Recompose(QRect());
    return true;
}
