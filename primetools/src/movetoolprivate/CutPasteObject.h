#pragma once
// The move tool's cut of the selected pixels: Begin takes them out of the
// layer (leaving transparency) or out of its mask (leaving the mask
// background colour) and they float with the selection.

#include "FloatingContentObject.h"

class LayerCutPasteObject : public FloatingContentObject
{
    Q_OBJECT
public:
    LayerCutPasteObject();
};

class MaskCutPasteObject : public FloatingContentObject
{
    Q_OBJECT
public:
    MaskCutPasteObject();
};
