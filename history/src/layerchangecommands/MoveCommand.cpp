#include "MoveCommand.h"

#include "KLCommandSupport.h"
#include "KLLog.h"
#include "MoveCommandData.h"

#include <QtGui/QMatrix4x4>

namespace
{
const char* const kMovePath = "src\\layerchangecommands\\movecommand";

// Moves the listed layers and masks by delta (a layer with its mask in one
// step), gives each moved layer its text transformation of this side of the
// move (its own pair's when it holds one, else transform), then moves the
// selection.
void MoveBy(KLDocumentInterface* document, const MoveCommandData& values, bool redo,
            const QList<unsigned int>& layers, const QList<unsigned int>& masks, const QPoint& delta,
            const QTransform& transform)
{
    for (unsigned int index : layers)
    {
        if (masks.contains(index))
            document->TranslateLayerAndMask(index, delta, delta);
        else
            document->TranslateLayer(index, delta);
        QTransform own = transform;
        if (redo)
            values.GetLayerNewTransformation(index, own);
        else
            values.GetLayerOldTransformation(index, own);
        document->SetTextLayerTransformation(index, QMatrix4x4(own.toAffine()));
    }
    for (unsigned int index : masks)
    {
        if (!layers.contains(index))
            document->TranslateMask(index, delta);
    }
    if (document->HasSelection())
        document->TranslateSelection(delta);
}

// The checks both steps share; logs and answers null when they fail.
const MoveCommandData* MoveStepData(KeloCommandData* data, KLDocumentInterface* document)
{
    const auto* values = KLCommandSupport::Cast<MoveCommandData>(data);
    if (!values)
    {
        KL_LOG_ERROR(kMovePath, QStringLiteral("Error input data."));
        return nullptr;
    }
    if (!document)
    {
        KL_LOG_ERROR(kMovePath, QStringLiteral("Error command."));
        return nullptr;
    }
    return values;
}

// The lists, the delta and one transformation (new for redo, old for undo).
bool MoveFetch(const MoveCommandData& values, bool redo, QList<unsigned int>& layers, QList<unsigned int>& masks,
               QPoint& delta, QTransform& transform)
{
    const bool fetched = values.GetLayers(layers) && values.GetMasks(masks) && values.GetDelta(delta)
                         && (redo ? values.GetTextLayerNewTransformation(transform)
                                  : values.GetTextLayerOldTransformation(transform));
    if (!fetched)
        KL_LOG_ERROR(kMovePath, QStringLiteral("Error to get command data."));
    return fetched;
}
} // namespace

MoveCommand::MoveCommand(KLDocumentInterface* document, bool perform)
    : m_document(document)
    , m_perform(perform)
{
}

MoveCommand::~MoveCommand() = default;

void MoveCommand::RedoExecute(KeloCommandData* data)
{
    const MoveCommandData* values = MoveStepData(data, m_document);
    if (!values)
        return;
    if (!m_perform)
    {
        // The caller moved everything live; the push only counts the change.
        m_perform = true;
        KLCommandSupport::MoveState(m_document, 1);
        return;
    }
    QList<unsigned int> layers;
    QList<unsigned int> masks;
    QPoint delta;
    QTransform transform;
    if (!MoveFetch(*values, true, layers, masks, delta, transform))
        return;
    MoveBy(m_document, *values, true, layers, masks, delta, transform);
    KLCommandSupport::MoveState(m_document, 1);
}

void MoveCommand::UndoExecute(KeloCommandData* data)
{
    m_perform = true;
    const MoveCommandData* values = MoveStepData(data, m_document);
    if (!values)
        return;
    QList<unsigned int> layers;
    QList<unsigned int> masks;
    QPoint delta;
    QTransform transform;
    if (!MoveFetch(*values, false, layers, masks, delta, transform))
        return;
    MoveBy(m_document, *values, false, layers, masks, -delta, transform);
    KLCommandSupport::MoveState(m_document, -1);
}
