#pragma once
// The run that box blur, gaussian blur, sharpen and smoothen share: a row
// pass and then a column pass over the whole source; or, with a selection,
// over a working copy W of the source (the row pass over the area A grown by
// the worker's margin, so that the column pass inside A sees filtered rows
// above and below it), then W laid onto the source over A through the
// selection mask. KLRunSeparableArea does one area of the whole source the
// same way, without a mask.

#include "KLBlender.h"
#include "KLFilterProcessingInput.h"
#include "KLFilterProcessingPasses.h"
#include "KLFilterStepLoop.h"

using KLFilterSelectionBlender = KLBlend::KLSelectionBlender<KLRGBA32i, KLBlend::KLSourceBySelection, KLRGBA32i>;
using KLFilterSelectionBlendPass = KLSelectionBlendRowPass<KLFilterSelectionBlender>;
using KLFilterAreaCopyPass = KLBlendRowPass<KLBlend::KLBlender<KLRGBA32i, KLBlend::KLSource<0>>>;

// makeRow(image, rect) and makeColumn(image, rect) build the two passes.
template <class RowPass, class ColumnPass, class MakeRow, class MakeColumn>
void KLRunSeparableFilter(KLFilterStepLoop& loop, KLFilterInput& input, int margin, MakeRow makeRow,
                          MakeColumn makeColumn)
{
    KLFilterInput::Image& source = input.source;
    if (!input.selectionRect.isValid())
    {
        const int rows = RowPass::StepCount(&source, QRect());
        const int columns = ColumnPass::StepCount(&source, QRect());
        loop.SetRange(rows + columns);
        {
            RowPass pass = makeRow(&source, QRect());
            loop.Run(pass, rows);
        }
        ColumnPass pass = makeColumn(&source, QRect());
        loop.Run(pass, columns);
        return;
    }

    KLFilterInput::Image work = source;
    const QRect area = input.selectionRect.translated(input.selectionOffset);
    const QRect rowRect = area.adjusted(-margin, -margin, margin, margin);
    const int rows = RowPass::StepCount(&work, rowRect);
    const int columns = ColumnPass::StepCount(&work, area);
    const int blendRows =
        KLFilterSelectionBlendPass::StepCount(&work, &source, &input.selection, area, area, input.selectionRect);
    loop.SetRange(rows + columns + blendRows);
    {
        RowPass pass = makeRow(&work, rowRect);
        loop.Run(pass, rows);
    }
    {
        ColumnPass pass = makeColumn(&work, area);
        loop.Run(pass, columns);
    }
    KLFilterSelectionBlendPass blend(KLFilterSelectionBlender(), &work, &source, &input.selection, area, area, input.selectionRect);
    loop.Run(blend, blendRows);
}

// The source with the area alone filtered: the row pass over a working copy
// inside the area grown by the margin (so that the column pass inside the
// area sees filtered rows above and below it, as over the whole source), the
// column pass inside the area, and the area laid onto a copy of the source.
// Its pixels inside the area are those of the whole run.
template <class RowPass, class ColumnPass, class MakeRow, class MakeColumn>
KLFilterInput::Image KLRunSeparableArea(KLFilterStepLoop& loop, const KLFilterInput::Image& source, const QRect& area,
                                        int margin, MakeRow makeRow, MakeColumn makeColumn)
{
    KLFilterInput::Image work = source;
    KLFilterInput::Image shown = source;
    const QRect rowRect = area.adjusted(-margin, -margin, margin, margin);
    const int rows = RowPass::StepCount(&work, rowRect);
    const int columns = ColumnPass::StepCount(&work, area);
    const int copyRows = KLFilterAreaCopyPass::StepCount(&work, &shown, area, area);
    loop.SetRange(rows + columns + copyRows);
    {
        RowPass pass = makeRow(&work, rowRect);
        loop.Run(pass, rows);
    }
    {
        ColumnPass pass = makeColumn(&work, area);
        loop.Run(pass, columns);
    }
    KLFilterAreaCopyPass copy(KLBlend::KLBlender<KLRGBA32i, KLBlend::KLSource<0>>(), &work, &shown, area, area);
    loop.Run(copy, copyRows);
    return shown;
}
