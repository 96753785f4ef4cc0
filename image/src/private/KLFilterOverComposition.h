#pragma once
// The last phase of add noise and diffuse glow: a layer image composed onto
// the source with an over operator, row by row, over the whole source or,
// with a selection, over the placed area through the selection mask (the
// operator works on a copy of the source pixel, which the selection alpha
// then mixes in).

#include "KLBlender.h"
#include "KLFilterProcessingInput.h"
#include "KLFilterProcessingPasses.h"
#include "KLFilterStepLoop.h"

// Where the layer, the source and the selection meet; null rectangles are
// whole images, a null selection a composition without one.
struct KLOverPlacement
{
    const KLFilterInput::Image* layer = nullptr;
    KLFilterInput::Image* source = nullptr;
    const KLFilterInput::Image* selection = nullptr;
    QRect layerRect;
    QRect sourceRect;
    QRect selectionRect;

    int RowCount() const
    {
        return KLBlendLines::RowCount(layer, source, selection, layerRect, sourceRect, selectionRect);
    }
};

template <class Over>
void KLRunOverComposition(KLFilterStepLoop& loop, const KLOverPlacement& place, unsigned opacity, int rows)
{
    if (!place.selection)
    {
        using Blender = KLBlend::KLBlender<KLRGBA32i, Over>;
        KLBlendRowPass<Blender> pass(Blender(Over(opacity)), place.layer, place.source, place.layerRect,
                                     place.sourceRect);
        loop.Run(pass, rows);
        return;
    }
    using BySelection = KLBlend::KLOverBySelection<Over>;
    using Blender = KLBlend::KLSelectionBlender<KLRGBA32i, BySelection, KLRGBA32i>;
    KLSelectionBlendRowPass<Blender> pass(Blender(BySelection(opacity)), place.layer, place.source, place.selection,
                                          place.layerRect, place.sourceRect, place.selectionRect);
    loop.Run(pass, rows);
}
