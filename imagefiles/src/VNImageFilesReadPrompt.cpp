/*
 * Ties a progress dialog to a processor passed in from outside; Process runs its decode.
 */
#include "VNImageFilesReadPrompt.h"

#include "VNImageFilesReadProcessor.h"

VNImageFilesReadPrompt::VNImageFilesReadPrompt(VNImageFilesReadProcessor* processor, QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
    , m_processor(processor)
{
}

void VNImageFilesReadPrompt::Process()
{
    m_processor->Decode();
}
