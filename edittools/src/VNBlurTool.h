#pragma once
// Blurs the pixels under the brush.

#include "VNBrushToolGeneral.h"

class VNBlurTool : public VNBrushToolGeneral
{
    Q_OBJECT
public:
    VNBlurTool();

    int GetToolBoxIndex() override;

private:
    Q_DISABLE_COPY(VNBlurTool)
};
