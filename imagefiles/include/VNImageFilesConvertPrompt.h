#pragma once
// Runs the conversion job of a general read behind the progress dialog.

#include "KLOperationProgress.h"
#include "VNCMSProfile.h"

class VNImageFilesReadProcessor;

class VNImageFilesConvertPrompt : public KLOperationProgress
{
    Q_OBJECT
public:
    // The processor stays its owner's; the profile is copied.
    VNImageFilesConvertPrompt(VNImageFilesReadProcessor* processor, const VNCMSProfile& target, int convert,
                              QWidget* parent);
    void Process() override;

private:
    VNImageFilesReadProcessor* m_processor;
    VNCMSProfile m_target;
    int m_convert;
};
