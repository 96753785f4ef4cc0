/*
 * Carries a colour conversion into a progress dialog: the constructor stores its arguments, and
 * Process hands them to the processor, any nonzero convert meaning true.
 */
#include "VNImageFilesConvertPrompt.h"

#include "VNImageFilesReadProcessor.h"

VNImageFilesConvertPrompt::VNImageFilesConvertPrompt(VNImageFilesReadProcessor* processor,
                                                     const VNCMSProfile& target, int convert, QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
    , m_processor(processor)
    , m_target(target)
    , m_convert(convert)
{
}

void VNImageFilesConvertPrompt::Process()
{
    m_processor->Convert(m_target, m_convert != 0);
}
