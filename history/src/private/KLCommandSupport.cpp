/*
 * Holds the non-template half of the command helpers: the counter move and the exception logging
 * whose answer tells Guarded whether to swallow or rethrow.
 */
#include "KLCommandSupport.h"

#include "KLLog.h"

#include <exception>

void KLCommandSupport::MoveState(KLDocumentInterface* document, int step)
{
    document->SetDocumentState(document->GetDocumentState() + step);
}

bool KLCommandSupport::LogCurrentException(const char* path)
{
    try
    {
        // Thrown again only to sort it by type; with no exception in flight this would end the
        // program.
        throw;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(path, e);
        return true;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(path);
        return false;
    }
}
