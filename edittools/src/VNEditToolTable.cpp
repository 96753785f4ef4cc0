/*
 * Lists the edit tools as rows, each with a factory and a wrapper kind, and combines some of them
 * into groups with a position and two key sequences. Groups name their tools by row index, so the
 * order of the table and the numbers in the groups must change together.
 */
#include "VNEditToolTable.h"

#include "VNAdjustmentLayerMenu.h"
#include "VNBlurTool.h"
#include "VNBrushTool.h"
#include "VNBurnTool.h"
#include "VNDocumentIO.h"
#include "VNDodgeTool.h"
#include "VNEraserTool.h"
#include "VNRedEyeCorrection.h"
#include "VNSelectionTool.h"
#include "VNSpotHealingTool.h"
#include "VNStampTool.h"

namespace
{
// The cast is unchecked: the tool passed in must be of the type that the same row's factory
// creates.
template <class Tool>
VNEditToolFace EditToolFaceOf(VNGeneralTool* tool)
{
    auto* typed = static_cast<Tool*>(tool);
    return {typed->GetCaption(), typed->GetIcon()};
}

template <class Tool, bool Grouped = false>
VNEditToolRow EditToolRowOf(VNEditToolRow::Wrapper wrapper)
{
    VNEditToolRow row;
    row.make = [] { return static_cast<VNGeneralTool*>(new Tool); };
    row.wrapper = wrapper;
    // Only grouped rows get a function that reads caption and icon from the tool.
    if constexpr (Grouped)
        row.face = &EditToolFaceOf<Tool>;
    return row;
}

const int kEditHealingPosition = 9;
const int kEditDodgeBurnPosition = 11;
} // namespace

QList<VNEditToolRow> EditToolTable()
{
    const auto plain = VNEditToolRow::PluginWrapper;
    const auto brush = VNEditToolRow::BrushPluginWrapper;
    QList<VNEditToolRow> table{
        EditToolRowOf<VNDocumentIO>(plain),
        EditToolRowOf<VNSelectionTool>(plain),
        EditToolRowOf<VNBrushTool>(brush),
        EditToolRowOf<VNEraserTool>(brush),
        EditToolRowOf<VNStampTool>(brush),
        EditToolRowOf<VNBlurTool>(brush),
        EditToolRowOf<VNAdjustmentLayerMenu>(plain),
        EditToolRowOf<VNRedEyeCorrection, true>(plain),
        EditToolRowOf<VNSpotHealingTool, true>(brush),
        EditToolRowOf<VNDodgeTool, true>(brush),
        EditToolRowOf<VNBurnTool, true>(brush),
    };
    // Index 2 is the VNBrushTool row; a row inserted above it would move the mark to another tool.
    table[2].mainBrush = true;
    return table;
}

// Rows count from 0: 7 is red-eye, 8 spot healing, 9 dodge and 10 burn, the four rows built as
// grouped.
QList<VNEditToolGroup> EditToolGroups()
{
    // The spot-healing tool comes first in its group, before the red-eye tool.
    return {
        {{8, 7}, kEditHealingPosition, QKeySequence(Qt::Key_J), QKeySequence(Qt::SHIFT + Qt::Key_J)},
        {{9, 10}, kEditDodgeBurnPosition, QKeySequence(Qt::Key_O), QKeySequence(Qt::SHIFT + Qt::Key_O)},
    };
}
