/*
 * A progress window that runs one raw processor, which belongs to the caller and must outlive it.
 */
#include "VNImageFilesRAWReadPrompt.h"

#include "VNRAWProcessor.h"

VNImageFilesRAWReadPrompt::VNImageFilesRAWReadPrompt(VNRAWProcessor* processor, QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
    , m_processor(processor)
{
}

void VNImageFilesRAWReadPrompt::Process()
{
    m_processor->Process();
}
