#pragma once
// Erases pixels of the layer with the brush.

#include "VNBrushToolGeneral.h"

class VNEraserTool : public VNBrushToolGeneral
{
    Q_OBJECT
public:
    VNEraserTool();

    int GetToolBoxIndex() override;

private:
    Q_DISABLE_COPY(VNEraserTool)
};
