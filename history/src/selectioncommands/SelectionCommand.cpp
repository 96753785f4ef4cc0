/*
 * Combines a vector shape with the document's selection on redo and restores the stored earlier
 * mask on undo. ShapeCombine paints the shape into a mask of the size the operation needs and
 * gives it back with its document position; RedoExecute then commits the mask, moves the
 * selection, ends the edit and raises the document state by one. UndoExecute commits the stored
 * mask and offset and lowers the state by one.
 */
#include "SelectionCommand.h"

#include "KLBlendModes.h"
#include "KLCanvasSteps.h"
#include "KLCompositing.h"
#include "KLDrawHelpers.h"
#include "KLLog.h"
#include "KLSelectionMaskHelper.h"
#include "SelectionCommandData.h"

#include <QtGui/QBrush>
#include <QtGui/QPainter>

namespace
{
const char* const kSelectionCommandPath = "src\\selectioncommands\\selectioncommand";

using ShapeImage = KLDocumentInterface::Image;

// The shape moved by offset, painted over the pixels it covers in colour.
void ShapeFill(ShapeImage& image, const QPainterPath& shape, const QPointF& offset, const QColor& colour)
{
    // Source mode replaces pixels instead of blending with them, so a transparent colour erases;
    // Subtract depends on that.
    FillPath(image, QPainter::CompositionMode_Source, shape.translated(offset), QBrush(colour));
}

// The rectangle of r with left, top, width and height cut toward zero.
QRect ShapeTruncatedRect(const QRectF& r)
{
    // For example, (-1.5, 2.7) sized 10.9x4.2 becomes (-1, 2) sized 10x4.
    return QRect(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
}

struct ShapeResult
{
    ShapeImage mask;
    QPoint position;
    bool changed = false;
};

// shape is in document coordinates while mask starts at its own (0, 0), so each case shifts what
// it draws by the top left of the new mask. An operation outside the four cases leaves changed
// false.
ShapeResult ShapeCombine(KLDocumentInterface* document, const ShapeImage& mask, const QPainterPath& shape,
                         SelectionCommandData::LogicalOp op)
{
    const QColor black(0, 0, 0, 255);
    const QRectF r = shape.boundingRect();
    ShapeResult result;
    switch (op)
    {
    case SelectionCommandData::Replace:
        // The mask takes the whole pixels of the bounds and the shape is moved by their exact
        // corner, so it starts at pixel 0. A shape at x 10.6 and 20.9 wide gives 20 columns, and
        // its position rounds to 11.
        result.mask = ShapeImage(unsigned(qMax(0, int(r.width()))), unsigned(qMax(0, int(r.height()))));
        ShapeFill(result.mask, shape, -r.topLeft(), black);
        result.position = r.topLeft().toPoint();
        result.changed = true;
        break;
    case SelectionCommandData::Add:
    {
        const QRect s = document->GetSelectionGeometry();
        // With the selection at (50, 50) and a shape at (40, 60), both 20x20, u is (40, 50) sized
        // 30x30. The old mask is copied to (10, 0) before the shape is painted over it from (0,
        // 10), so pixels the shape fully covers end up opaque black.
        const QRect u = ShapeTruncatedRect(r) | s;
        result.mask = ShapeImage(unsigned(u.width()), unsigned(u.height()));
        BlendOn(mask, mask.GetRect(), KLBlendMode::Source, result.mask, s.translated(-u.topLeft()), 1.0, false);
        ShapeFill(result.mask, shape, -u.topLeft(), black);
        result.position = u.topLeft();
        result.changed = true;
        break;
    }
    case SelectionCommandData::Intersect:
    {
        const QRect s = document->GetSelectionGeometry();
        const QRect i = ShapeTruncatedRect(r) & s;
        // Bounds that do not meet the selection give an empty i and so an empty mask.
        ShapeImage combined(unsigned(qMax(0, i.width())), unsigned(qMax(0, i.height())));
        ShapeFill(combined, shape, -i.topLeft(), black);
        // The shape has to be in combined already, since this blend works the matching part of the
        // old mask into it.
        BlendOn(mask, i.translated(-s.topLeft()), KLBlendMode::SourceAndDestination, combined, combined.GetRect(),
                1.0, false);
        const QRect bound = KLSelectionMaskHelper::GetSelectionBoundRect(combined);
        // bound counts from the corner of combined, so a cut also adds its top left to the
        // position. An empty bound in a non-empty image gives an empty mask here.
        result.mask = bound != combined.GetRect() ? KLCanvasSteps::PartOf(combined, bound) : combined;
        result.position = i.topLeft() + (bound != combined.GetRect() ? bound.topLeft() : QPoint());
        result.changed = true;
        break;
    }
    case SelectionCommandData::Subtract:
    {
        const QRect s = document->GetSelectionGeometry();
        result.mask = mask;
        // Fully transparent paint clears the selection where the shape covers it; the mask keeps
        // its size until the cut below.
        ShapeFill(result.mask, shape, -s.topLeft(), QColor(0, 0, 0, 0));
        const QRect bound = KLSelectionMaskHelper::GetSelectionBoundRect(result.mask);
        result.position = s.topLeft();
        if (bound != result.mask.GetRect())
        {
            // With nothing left selected the mask stays at full size, unlike in Intersect.
            if (!bound.isEmpty())
                result.mask = KLCanvasSteps::PartOf(result.mask, bound);
            result.position += bound.topLeft();
        }
        result.changed = true;
        break;
    }
    }
    return result;
}
} // namespace

SelectionCommand::SelectionCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

SelectionCommand::~SelectionCommand() = default;

void SelectionCommand::RedoExecute(KeloCommandData* data)
{
    if (!data || data->GetDataType() != SelectionCommandData::DataType || !m_document)
    {
        KL_LOG_ERROR(kSelectionCommandPath, QStringLiteral("Bad command data."));
        return;
    }
    const auto* values = static_cast<const SelectionCommandData*>(data);
    const SelectionCommandData::LogicalOp* op = values->GetSelectionOp();
    const QPainterPath* shape = values->GetGeometry();
    // Left before BeginEditSelection, so no edit stays open.
    if (!op || !shape)
        return;
    // Worked out on a copy (tiles shared until written), then put in place
    // under the lock in one assignment.
    const ShapeResult result = ShapeCombine(m_document, m_document->BeginEditSelection(), *shape, *op);
    if (result.changed)
    {
        KLCanvasSteps::CommitSelectionMask(m_document, result.mask);
        m_document->MoveToSelection(result.position);
    }
    m_document->EndEditSelection();
    // Counted outside the test above, so the state also moves when the operation changed nothing.
    m_document->SetDocumentState(m_document->GetDocumentState() + 1);
}

void SelectionCommand::UndoExecute(KeloCommandData* data)
{
    if (!data || data->GetDataType() != SelectionCommandData::DataType || !m_document)
        return;
    // An empty mask at (0, 0) is what gets committed if GetUndoSel leaves these alone.
    QPoint offset(0, 0);
    SelectionCommandData::Image mask;
    static_cast<const SelectionCommandData*>(data)->GetUndoSel(offset, mask);
    KLCanvasSteps::CommitSelectionMask(m_document, mask);
    m_document->MoveToSelection(offset);
    m_document->EndEditSelection();
    m_document->SetDocumentState(m_document->GetDocumentState() - 1);
}
