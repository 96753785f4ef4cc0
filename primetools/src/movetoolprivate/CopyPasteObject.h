#pragma once
// The move tool's copy of the selected pixels: the duplicate floats and moves
// with the selection while the source stays; of a layer's pixels or of its
// mask's values.

#include "FloatingContentObject.h"

class LayerCopyPasteObject : public FloatingContentObject
{
    Q_OBJECT
public:
    LayerCopyPasteObject();
};

class MaskCopyPasteObject : public FloatingContentObject
{
    Q_OBJECT
public:
    MaskCopyPasteObject();
};
