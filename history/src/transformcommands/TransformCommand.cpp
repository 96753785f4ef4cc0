/*
 * Applies one transformation to a set of layers, or to their masks, and can put them back. Redo
 * works from the images stored in the command data, not from the pixels on screen, so repeating it
 * does not blur them further. Raster images and masks are resampled, while text is drawn anew. If
 * a layer fails, the ones already changed are restored before the exception goes on, and the
 * document state moves only after full success.
 */
#include "TransformCommand.h"

#include "KLCanvasSteps.h"
#include "KLImageHelper.h"
#include "KLLog.h"
#include "KLResample.h"
#include "TransformCommandData.h"

namespace
{
const char* const kTransformCommandPath = "src\\transformcommands\\transformcommand";

using LayerImage = KLDocumentInterface::Image;

const TransformCommandData* TransformStepData(KeloCommandData* data, KLDocumentInterface* document)
{
    // The type tag is checked before the static_cast, which does no check of its own.
    if (!data || data->GetDataType() != TransformCommandData::DataType || !document)
        return nullptr;
    return static_cast<const TransformCommandData*>(data);
}

QTransform TransformOrIdentity(const QTransform* transform)
{
    // The pointer is null when the data holds no record; the identity then stands in.
    return transform ? *transform : QTransform();
}

// Puts back layer index's stored image (or mask) and position, and for
// images the old text transformation.
void TransformRestore(KLDocumentInterface* document, const TransformCommandData& values, uint index, bool masks,
                      const QTransform& old)
{
    LayerImage image;
    QPoint position;
    if (!values.GetUndoLayerImage(index, image, position))
        return;
    if (masks)
    {
        document->SetMaskImage(index, image);
        document->SetMaskOffset(index, position);
    }
    else
    {
        document->SetLayerImage(index, image);
        document->SetLayerOffset(index, position);
        // The old transformation is a single value for the whole command, so each restored layer
        // is given the same one.
        KLCanvasSteps::SetTextTransform(document, index, old);
    }
    document->LayerDataChangedExternal(index);
}

void TransformApply(KLDocumentInterface* document, const TransformCommandData& values, uint index, bool masks,
                    const QTransform& t)
{
    const int type = document->GetLayerType(index);
    LayerImage stored;
    QPoint position;
    // With masks set, the layer's kind does not matter, because a text layer's mask is resampled
    // like any other.
    if ((masks || type == KLDocumentInterface::RasterLayer) && values.GetUndoLayerImage(index, stored, position))
    {
        // The bounding box of the mapped image sets the result's size and place. An image of 100 x
        // 50 turned by 90 degrees maps to x from -50 to 0 and y from 0 to 100, so the result is 50
        // x 100 and lies at (-50, 0).
        const QRectF r = t.mapRect(QRectF(0, 0, stored.GetWidth(), stored.GetHeight()));
        bool maskType = false;
        // A mask whose type reads as true gets all bits set as its background value, anything else
        // gets zero.
        const bool opaque = masks && document->GetMaskType(index, maskType) && maskType;
        LayerImage result = KLCanvasSteps::NewMappedImage(r, opaque ? 0xFFFFFFFFu : 0u);
        // The translation is applied after t and moves the box's corner to (0, 0) of the result,
        // in the example by +50 in x. Without it, parts with negative coordinates would fall
        // outside the image.
        BicubicTransformImage(stored, t * QTransform::fromTranslate(-r.x(), -r.y()), result, QRect());
        // The stored position is not added, since t already leads from image pixels to document
        // coordinates.
        const QPoint placed = r.topLeft().toPoint();
        if (masks)
        {
            document->SetMaskImage(index, result);
            document->SetMaskOffset(index, placed);
        }
        else
        {
            document->SetLayerImage(index, result);
            document->SetLayerOffset(index, placed);
        }
        document->LayerDataChangedExternal(index);
    }
    // The stored image is not drawn here. The lookup makes sure that only layers with something to
    // restore are changed.
    if (!masks && type == KLDocumentInterface::TextLayer && values.GetUndoLayerImage(index, stored, position))
    {
        // The text is drawn anew through the transformation and keeps the
        // transformation it was drawn with, so that drawn again from its
        // parameters it gives the pixels it shows.
        KLImageHelper helper;
        helper.InitHelper(document, index);
        helper.SetRenderMode(document->GetTextLayerRenderMode(index));
        QTransform drawn;
        helper.drawImage(document, index, t, drawn, false, false);
        KLCanvasSteps::SetTextTransform(document, index, drawn);
    }
}

// To be called only from inside a catch block: a bare throw with no exception in flight ends the
// program. It does not return, so code behind the call is not reached.
void TransformLogAndRethrow()
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kTransformCommandPath, e);
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kTransformCommandPath);
        throw;
    }
}
} // namespace

TransformCommand::TransformCommand(KLDocumentInterface* document, bool masks)
    : m_document(document)
    , m_masks(masks)
{
}

TransformCommand::~TransformCommand() = default;

void TransformCommand::RedoExecute(KeloCommandData* data)
{
    const TransformCommandData* values = TransformStepData(data, m_document);
    if (!values)
        return;
    KLCanvasSteps::WaitCursor cursor;
    const QList<unsigned int> indexes = values->GetIndexList();
    const QTransform t = TransformOrIdentity(values->GetTransform());
    const QTransform old = TransformOrIdentity(values->GetOldTransform());
    // Declared outside the try block, so that the handler knows how far the loop came. If the
    // second of three layers fails, done is 1 and the entries 0 and 1 are restored.
    int done = 0;
    try
    {
        for (; done < indexes.size(); ++done)
            TransformApply(m_document, *values, indexes.at(done), m_masks, t);
    }
    catch (...)
    {
        // The layers reached so far, the failing one included, go back to
        // their stored state, so a failed push leaves the document as it was.
        for (int index = 0; index <= done && index < indexes.size(); ++index)
            TransformRestore(m_document, *values, indexes.at(index), m_masks, old);
        m_document->Recompose(QRect());
        TransformLogAndRethrow();
    }
    m_document->Recompose(QRect());
    // An empty index list also gets here and counts as a step, and undo takes it back in the same
    // way.
    m_document->SetDocumentState(m_document->GetDocumentState() + 1);
}

void TransformCommand::UndoExecute(KeloCommandData* data)
{
    const TransformCommandData* values = TransformStepData(data, m_document);
    if (!values)
        return;
    KLCanvasSteps::WaitCursor cursor;
    const QTransform old = TransformOrIdentity(values->GetOldTransform());
    try
    {
        for (unsigned int index : values->GetIndexList())
            TransformRestore(m_document, *values, index, m_masks, old);
    }
    catch (...)
    {
        // The exception leaves the method, so the document state does not step back after a failed
        // undo.
        TransformLogAndRethrow();
    }
    m_document->Recompose(QRect());
    m_document->SetDocumentState(m_document->GetDocumentState() - 1);
}
