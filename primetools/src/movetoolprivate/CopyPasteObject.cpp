/*
 * The constructors only fix what the shared base works on: layer or mask.
 */
#include "CopyPasteObject.h"

LayerCopyPasteObject::LayerCopyPasteObject()
    : FloatingContentObject(Content::Layer, Kind::Copy)
{
}

MaskCopyPasteObject::MaskCopyPasteObject()
    : FloatingContentObject(Content::Mask, Kind::Copy)
{
}
