#pragma once
// Runs the encoding job of a general write behind the progress dialog.

#include "KLOperationProgress.h"

class VNImageFilesWriteProcessor;

class VNImageFilesWritePrompt : public KLOperationProgress
{
    Q_OBJECT
public:
    // The processor stays its owner's.
    VNImageFilesWritePrompt(VNImageFilesWriteProcessor* processor, QWidget* parent);
    void Process() override;

private:
    VNImageFilesWriteProcessor* m_processor;
};
