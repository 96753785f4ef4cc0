#pragma once
// Paints pixels copied from another place of the document with the brush.

#include "VNBrushToolGeneral.h"

class VNStampTool : public VNBrushToolGeneral
{
    Q_OBJECT
public:
    VNStampTool();

    int GetToolBoxIndex() override;

private:
    Q_DISABLE_COPY(VNStampTool)
};
