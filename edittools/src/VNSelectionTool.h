#pragma once
// Draws a new selection on the active document and moves the existing one.

#include "VNUserInteractionTool.h"

class VNSelectionTool : public VNUserInteractionTool
{
    Q_OBJECT
public:
    VNSelectionTool();

    int GetToolBoxIndex() override;

private:
    Q_DISABLE_COPY(VNSelectionTool)
};
