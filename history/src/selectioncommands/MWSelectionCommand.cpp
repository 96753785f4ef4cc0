/*
 * Combines a stored mask with the document's selection on redo and puts the stored earlier mask
 * back on undo. Redo opens the edit, lets MaskCombine work out a new mask and its position without
 * changing the document, and only then commits the mask, moves the selection and ends the edit.
 * Undo works nothing out: it commits what the data holds.
 */
#include "MWSelectionCommand.h"

#include "KLBlendModes.h"
#include "KLCanvasSteps.h"
#include "KLCompositing.h"
#include "KLLog.h"
#include "KLSelectionMaskHelper.h"
#include "MWSelectionCommandData.h"

namespace
{
const char* const kMWSelectionCommandPath = "src\\selectioncommands\\mwselectioncommand";

using MaskImage = KLDocumentInterface::Image;

const MWSelectionCommandData* MaskSelectionData(KeloCommandData* data)
{
    // The static_cast checks nothing itself, so the type number has to match first.
    if (!data || data->GetDataType() != MWSelectionCommandData::DataType)
        return nullptr;
    return static_cast<const MWSelectionCommandData*>(data);
}

struct MaskResult
{
    MaskImage mask;
    // Top left of the mask in document coordinates; the mask's own pixels start at (0, 0).
    QPoint position;
    bool changed = false;
};

void MaskBlend(const MaskImage& source, const QRect& sourceRect, unsigned mode, MaskImage& destination,
               const QRect& destinationRect)
{
    BlendOn(source, sourceRect, mode, destination, destinationRect, 1.0, false);
}

// The mask cut to its selected pixels when they do not fill it; a mask
// without any stays whole. The offset of the cut goes to shift.
MaskImage MaskCutToSelected(const MaskImage& mask, QPoint& shift)
{
    const QRect bound = KLSelectionMaskHelper::GetSelectionBoundRect(mask);
    shift = bound.topLeft();
    // The shift already taken from bound is cleared here, so that callers add nothing to the
    // position of an uncut mask.
    if (bound == mask.GetRect() || bound.isEmpty())
    {
        shift = QPoint();
        return mask;
    }
    return KLCanvasSteps::PartOf(mask, bound);
}

// mask is the current selection, placed in the document at s; m is the stored mask, placed at p.
// Each blend first moves these rectangles into the coordinates of the image it reads or writes.
MaskResult MaskCombine(KLDocumentInterface* document, const MaskImage& mask, const MaskImage& m, const QPoint& p,
                       SelectionCommandData::LogicalOp op)
{
    MaskResult result;
    const QRect s = document->GetSelectionGeometry();
    const QRect r(p, m.GetSize());
    switch (op)
    {
    case SelectionCommandData::Replace:
        result.mask = m;
        result.position = p;
        break;
    case SelectionCommandData::Add:
    {
        const QRect u = r | s;
        // A larger image is needed only when m reaches outside the selection. With s at (10, 10)
        // sized 20x20 and r at (25, 5) sized 10x10, u is (10, 5) sized 25x25; the old mask lands
        // at (0, 5) and m at (15, 0).
        if (u != s)
        {
            result.mask = MaskImage(unsigned(u.width()), unsigned(u.height()));
            MaskBlend(mask, mask.GetRect(), KLBlendMode::Source, result.mask, s.translated(-u.topLeft()));
        }
        else
        {
            result.mask = mask;
        }
        MaskBlend(m, m.GetRect(), KLBlendMode::AlphaAdd, result.mask, r.translated(-u.topLeft()));
        result.position = u.topLeft();
        break;
    }
    case SelectionCommandData::Intersect:
    {
        // Rectangles that do not meet give an empty i, and the result is then an empty mask. With
        // s at (10, 10) and p at (20, 20), both 20x20, i is (20, 20) sized 10x10, read from mask
        // at (10, 10) and from m at (0, 0).
        const QRect i = r & s;
        MaskImage combined(unsigned(qMax(0, i.width())), unsigned(qMax(0, i.height())));
        MaskBlend(mask, i.translated(-s.topLeft()), KLBlendMode::Source, combined, combined.GetRect());
        MaskBlend(m, i.translated(-p), KLBlendMode::AlphaMinimum, combined, combined.GetRect());
        QPoint shift;
        result.mask = MaskCutToSelected(combined, shift);
        result.position = i.topLeft() + shift;
        break;
    }
    case SelectionCommandData::Subtract:
    {
        MaskImage changed = mask;
        // The source rectangle is the whole selection seen from m, so it may start below zero: s
        // at (10, 10) and p at (20, 20) give (-10, -10).
        MaskBlend(m, s.translated(-p), KLBlendMode::AlphaSubtract, changed, changed.GetRect());
        QPoint shift;
        result.mask = MaskCutToSelected(changed, shift);
        result.position = s.topLeft() + shift;
        break;
    }
    // Deserialize takes any stored number as the operation, so an unknown one can arrive; changed
    // stays false and the redo commits nothing.
    default:
        return result;
    }
    result.changed = true;
    return result;
}
} // namespace

MWSelectionCommand::MWSelectionCommand(KLDocumentInterface* document, bool perform)
    : m_document(document)
    , m_perform(perform)
{
}

MWSelectionCommand::~MWSelectionCommand() = default;

void MWSelectionCommand::RedoExecute(KeloCommandData* data)
{
    const MWSelectionCommandData* values = MaskSelectionData(data);
    if (!m_document)
    {
        KL_LOG_ERROR(kMWSelectionCommandPath, QStringLiteral("Incorrect commnad."));
        return;
    }
    // A command made with perform false passes over its first redo, whatever the data, and acts on
    // the later ones.
    if (!m_perform)
    {
        m_perform = true;
        return;
    }
    // GetRedoSel leaves its outputs alone when there is no record, so a remaining -1 means there
    // is nothing to redo. This is tested before the edit is opened.
    SelectionCommandData::LogicalOp op = SelectionCommandData::LogicalOp(-1);
    QPoint position;
    MaskImage mask;
    if (!values)
        return;
    values->GetRedoSel(position, mask, op);
    if (op == SelectionCommandData::LogicalOp(-1))
        return; // no record
    const MaskResult result = MaskCombine(m_document, m_document->BeginEditSelection(), mask, position, op);
    if (result.changed)
    {
        KLCanvasSteps::CommitSelectionMask(m_document, result.mask);
        m_document->MoveToSelection(result.position);
    }
    m_document->EndEditSelection();
}

void MWSelectionCommand::UndoExecute(KeloCommandData* data)
{
    const MWSelectionCommandData* values = MaskSelectionData(data);
    if (!m_document)
    {
        KL_LOG_ERROR(kMWSelectionCommandPath, QStringLiteral("Incorrect commnad."));
        return;
    }
    if (!values)
        return;
    // These values stand when there was no earlier selection: an empty mask at (0, 0) is then
    // committed.
    QPoint offset(0, 0);
    MaskImage mask;
    if (values->GetHasUndoSelection())
        values->GetUndoSel(offset, mask);
    KLCanvasSteps::CommitSelectionMask(m_document, mask);
    m_document->EndEditSelection();
    m_document->MoveToSelection(offset);
}
