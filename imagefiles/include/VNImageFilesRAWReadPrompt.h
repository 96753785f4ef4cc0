#pragma once
// Runs the development of a camera raw read behind the progress dialog.

#include "KLOperationProgress.h"

class VNRAWProcessor;

class VNImageFilesRAWReadPrompt : public KLOperationProgress
{
    Q_OBJECT
public:
    // The processor stays its owner's.
    VNImageFilesRAWReadPrompt(VNRAWProcessor* processor, QWidget* parent);
    void Process() override;

private:
    VNRAWProcessor* m_processor;
};
