#pragma once
// The document input/output tool: opening, saving, exporting and printing
// documents, and adding files and folders to batches.

#include "VNGeneralTool.h"

class VNDocumentIO : public VNGeneralTool
{
    Q_OBJECT
public:
    VNDocumentIO();

private:
    Q_DISABLE_COPY(VNDocumentIO)
};
