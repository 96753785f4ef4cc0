/*
 * Logs a refused style command under the caller's path.
 */
#include "KLStyleCommandSteps.h"

#include "KLLog.h"

void KLStyleCommandSteps::LogRefused(const char* path)
{
    KL_LOG_ERROR(path, QStringLiteral("Command error. No Docuemnt or No CommandData."));
}
