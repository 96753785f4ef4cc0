/*
 * Two progress operations that each run one kind of write on a job they were given; the job is
 * only pointed to and must still exist when Process is called.
 */
#include "VNInternalWritePrompt.h"

#include "VNInternalWriteProcessor.h"

VNInternalWriteDocumentPrompt::VNInternalWriteDocumentPrompt(VNInternalWriteProcessor* job, QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
    , m_job(job)
{
}

void VNInternalWriteDocumentPrompt::Process()
{
    m_job->WriteDocument();
}

VNInternalWriteImagePrompt::VNInternalWriteImagePrompt(VNInternalWriteProcessor* job, QWidget* parent)
    : KLOperationProgress(parent, Qt::WindowFlags())
    , m_job(job)
{
}

void VNInternalWriteImagePrompt::Process()
{
    m_job->WriteImage();
}
