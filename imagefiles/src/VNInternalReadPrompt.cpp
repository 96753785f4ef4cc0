/*
 * Runs one step of a read processor, the read or the profile conversion, as an operation with
 * progress.
 */
#include "VNInternalReadPrompt.h"

#include "VNInternalReadProcessor.h"

// The processor is only pointed to, so it has to live until Process has returned.
VNInternalReadPrompt::VNInternalReadPrompt(VNInternalReadProcessor* processor, QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
    , m_processor(processor)
{
}

void VNInternalReadPrompt::Process()
{
    m_processor->Read();
}

VNInternalConvertPrompt::VNInternalConvertPrompt(VNInternalReadProcessor* processor, const VNCMSProfile& target,
                                                 bool convert, QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
    , m_processor(processor)
    , m_target(target)
    , m_convert(convert)
{
}

void VNInternalConvertPrompt::Process()
{
    m_processor->ConvertProfile(m_target, m_convert);
}
