#pragma once
// The progress prompts of the native writer: each runs its job's document or
// image run behind the progress dialog.

#include "KLOperationProgress.h"

class VNInternalWriteProcessor;

class VNInternalWriteDocumentPrompt : public KLOperationProgress
{
    Q_OBJECT
public:
    // The job stays its owner's.
    VNInternalWriteDocumentPrompt(VNInternalWriteProcessor* job, QWidget* parent);
    void Process() override;

private:
    VNInternalWriteProcessor* m_job;
};

class VNInternalWriteImagePrompt : public KLOperationProgress
{
    Q_OBJECT
public:
    VNInternalWriteImagePrompt(VNInternalWriteProcessor* job, QWidget* parent);
    void Process() override;

private:
    VNInternalWriteProcessor* m_job;
};
