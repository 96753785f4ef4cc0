/*
 * Differs from the copying pair only in passing Kind::Cut on.
 */
#include "CutPasteObject.h"

LayerCutPasteObject::LayerCutPasteObject()
    : FloatingContentObject(Content::Layer, Kind::Cut)
{
}

MaskCutPasteObject::MaskCutPasteObject()
    : FloatingContentObject(Content::Mask, Kind::Cut)
{
}
