#pragma once
// The catch blocks of the exported image templates: an exception of the body
// is logged with the catch-block lines (source path src\KLImage) and thrown on
// unchanged, so that a caller never receives a partial result.

#include "KLLog.h"

#include <exception>

template <class Body>
void KLLogAndThrowOn(Body body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION("src\\KLImage", e);
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("src\\KLImage");
        throw;
    }
}
