#pragma once
// Runs the decoding job of a general read behind the progress dialog.

#include "KLOperationProgress.h"

class VNImageFilesReadProcessor;

class VNImageFilesReadPrompt : public KLOperationProgress
{
    Q_OBJECT
public:
    // The processor stays its owner's.
    VNImageFilesReadPrompt(VNImageFilesReadProcessor* processor, QWidget* parent);
    void Process() override;

private:
    VNImageFilesReadProcessor* m_processor;
};
