/*
 * Carries out redo and undo of a raster change for whatever target the caller passes, layer or
 * mask. Both steps first validate the data through RasterStepData, which also delivers the layer
 * index, and then let RasterStepApply swap in the stored image of the wanted side. A failed check
 * is logged and leaves the document and its state counter alone.
 */
#include "KLChangeRasterSteps.h"

#include "KLChangeRasterData.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"

namespace
{
enum class RasterSide
{
    Undo,
    Redo
};

// The checks before either step: data of the right type, a document and a
// values record. Null when one fails (logged).
KLChangeRasterData* RasterStepData(KLDocumentInterface* document, KeloCommandData* data, uint& index,
                                   const char* logPath)
{
    // The null test precedes GetDataType, and the type number has to match before the static_cast
    // below is valid.
    if (!data || data->GetDataType() != KLChangeRasterData::DataType || !document)
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Command error. No docuemnt or no command data."));
        return nullptr;
    }
    auto* values = static_cast<KLChangeRasterData*>(data);
    if (!values->GetLayerID(index))
    {
        KL_LOG_ERROR(logPath, QStringLiteral("An internal error"));
        return nullptr;
    }
    return values;
}

void RasterStepApply(KLDocumentInterface* document, const KLChangeRasterData& values, uint index,
                     const KLPixelTarget& target, RasterSide side, const char* logPath)
{
    QPoint position;
    KLChangeRasterData::Image image;
    const bool found =
        side == RasterSide::Redo ? values.GetRedoImage(position, image) : values.GetUndoImage(position, image);
    if (!found)
    {
        KL_LOG_ERROR(logPath, QStringLiteral("An internal error"));
        return;
    }
    // The target's old rectangle is joined in before the position changes, so the place the
    // content leaves is recomposed too. Old content at (0,0) sized 10x10 and a new 10x10 image at
    // (20,0) give an area of 30x10.
    const QRect area = QRect(position, image.GetSize()) | target.Rect(document, index);
    {
        // The block ends the write lock before the target is moved, recomposed and announced.
        KLDocumentLayerLockerForWrite locker(document, index);
        // With no pixels to write to, the image is skipped but position, announcement and counter
        // still follow.
        if (KLChangeRasterData::Image* pixels = target.Pixels(document, index))
            *pixels = image;
    }
    target.SetPosition(document, index, position);
    if (target.Shows(document, index))
        document->Recompose(area);
    target.Announce(document, index);
    document->SetDocumentState(document->GetDocumentState() + (side == RasterSide::Redo ? 1 : -1));
}
} // namespace

void KLChangeRasterSteps::Redo(KLDocumentInterface* document, KeloCommandData* data, const KLPixelTarget& target,
                               bool& apply, const char* logPath)
{
    uint index = 0;
    const KLChangeRasterData* values = RasterStepData(document, data, index, logPath);
    if (!values)
        return;
    // The caller has already changed the pixels, so this pass only announces and counts. From
    // state 4 it goes to 5, just as a full redo would, and an undo brings it back to 4.
    if (!apply)
    {
        apply = true;
        target.Announce(document, index);
        document->SetDocumentState(document->GetDocumentState() + 1);
        return;
    }
    RasterStepApply(document, *values, index, target, RasterSide::Redo, logPath);
}

void KLChangeRasterSteps::Undo(KLDocumentInterface* document, KeloCommandData* data, const KLPixelTarget& target,
                               const char* logPath)
{
    uint index = 0;
    if (const KLChangeRasterData* values = RasterStepData(document, data, index, logPath))
        RasterStepApply(document, *values, index, target, RasterSide::Undo, logPath);
}
