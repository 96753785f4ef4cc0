/*
 * Guards a layer step before it acts: the document is checked first, then the data, and the first
 * failure is logged and ends the check.
 */
#include "KLLayerStepChecks.h"

#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KeloCommandData.h"

bool KLLayerStepChecks::Passed(const KLDocumentInterface* document, const KeloCommandData* data,
                               unsigned int dataType, const char* logPath)
{
    if (!document)
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Wrong document."));
        return false;
    }
    // The null test comes first, since the type is asked of the data itself.
    if (!data || data->GetDataType() != dataType)
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Error input data."));
        return false;
    }
    return true;
}

void KLLayerStepChecks::ShiftState(KLDocumentInterface* document, int delta)
{
    document->SetDocumentState(document->GetDocumentState() + delta);
}
