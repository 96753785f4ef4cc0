#pragma once
// The progress prompts of the native reader: the read of the file and the
// conversion to the chosen colour profile, each behind the progress dialog.

#include "KLOperationProgress.h"
#include "VNCMSProfile.h"

class VNInternalReadProcessor;

class VNInternalReadPrompt : public KLOperationProgress
{
    Q_OBJECT
public:
    // The processor stays its owner's.
    VNInternalReadPrompt(VNInternalReadProcessor* processor, QWidget* parent);
    void Process() override;

private:
    VNInternalReadProcessor* m_processor;
};

class VNInternalConvertPrompt : public KLOperationProgress
{
    Q_OBJECT
public:
    VNInternalConvertPrompt(VNInternalReadProcessor* processor, const VNCMSProfile& target, bool convert,
                            QWidget* parent);
    void Process() override;

private:
    VNInternalReadProcessor* m_processor;
    VNCMSProfile m_target;
    bool m_convert;
};
