/*
 * Runs a write job's encoding from a progress prompt; the caller owns the job, which must outlive
 * the run.
 */
#include "VNImageFilesWritePrompt.h"

#include "VNImageFilesWriteProcessor.h"

VNImageFilesWritePrompt::VNImageFilesWritePrompt(VNImageFilesWriteProcessor* processor, QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
    , m_processor(processor)
{
}

void VNImageFilesWritePrompt::Process()
{
    m_processor->Process();
}
