/*
 * Transforms the document's selection mask and can put the stored one back. Redo maps the mask
 * kept in the command data, trims the result to the selected area and sets it at its new place, so
 * repeated steps start from the same pixels. Undo sets the stored mask and offset unchanged. Both
 * end the selection edit afterwards, and a thrown exception keeps the document state from moving.
 */
#include "TransformSelectionCommand.h"

#include "KLCanvasSteps.h"
#include "KLLog.h"
#include "KLResample.h"
#include "KLSelectionMaskHelper.h"
#include "TransformSelectionCommandData.h"

namespace
{
const char* const kTransformSelectionPath = "src\\transformcommands\\transformselectioncommand";

using SelectionImage = KLDocumentInterface::Image;

const TransformSelectionCommandData* SelectionTransformData(KeloCommandData* data, KLDocumentInterface* document)
{
    if (!data || data->GetDataType() != TransformSelectionCommandData::DataType || !document)
        return nullptr;
    return static_cast<const TransformSelectionCommandData*>(data);
}

// Runs step with the wait cursor; exceptions are logged and passed on.
template <class Step>
void SelectionTransformGuarded(Step step)
{
    KLCanvasSteps::WaitCursor cursor;
    try
    {
        step();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kTransformSelectionPath, e);
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kTransformSelectionPath);
        throw;
    }
}
} // namespace

TransformSelectionCommand::TransformSelectionCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

TransformSelectionCommand::~TransformSelectionCommand() = default;

void TransformSelectionCommand::RedoExecute(KeloCommandData* data)
{
    const TransformSelectionCommandData* values = SelectionTransformData(data, m_document);
    if (!values)
        return;
    SelectionTransformGuarded([&] {
        // Without a recorded transformation the identity is used, which leaves the mask where its
        // own pixel coordinates put it.
        const QTransform t = values->GetTransform() ? *values->GetTransform() : QTransform();
        SelectionImage stored;
        QPoint offset;
        // This leaves only the lambda, so the document state below still advances. Undo behaves
        // alike, which keeps the two in balance.
        if (!values->GetUndoImage(stored, offset))
            return;
        const QRectF r = t.mapRect(QRectF(0, 0, stored.GetWidth(), stored.GetHeight()));
        SelectionImage mapped = KLCanvasSteps::NewMappedImage(r, 0);
        // The added translation brings the corner of the mapped box to (0, 0) of the new image;
        // placed then carries that corner, rounded to whole pixels, as the mask's offset.
        BicubicTransformImage(stored, t * QTransform::fromTranslate(-r.x(), -r.y()), mapped, QRect());
        const QPoint placed = r.topLeft().toPoint();
        const QRect bound = KLSelectionMaskHelper::GetSelectionBoundRect(mapped);
        // Nothing is cut when the bounds already fill the image or when nothing is selected, as
        // there would be no part to take.
        if (bound == mapped.GetRect() || bound.isEmpty())
            m_document->SetSelectionMask(mapped, placed + bound.topLeft());
        else
            m_document->SetSelectionMask(KLCanvasSteps::PartOf(mapped, bound), placed + bound.topLeft());
        m_document->EndEditSelection();
    });
    m_document->SetDocumentState(m_document->GetDocumentState() + 1);
}

void TransformSelectionCommand::UndoExecute(KeloCommandData* data)
{
    const TransformSelectionCommandData* values = SelectionTransformData(data, m_document);
    if (!values)
        return;
    SelectionTransformGuarded([&] {
        SelectionImage stored;
        QPoint offset;
        if (!values->GetUndoImage(stored, offset))
            return;
        m_document->SetSelectionMask(stored, offset);
        m_document->EndEditSelection();
    });
    // Skipped when the step throws, because the guard passes the exception on.
    m_document->SetDocumentState(m_document->GetDocumentState() - 1);
}
