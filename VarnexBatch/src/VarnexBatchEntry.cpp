// The batch server program: listens on the pipe named by its first argument
// and runs the batches that the editor sends.

#include "KLApplication.h"
#include "KLLog.h"
#include "KLTaskManager.h"
#include "VNApplication.h"
#include "VNExceptionHandling.h"
#include "VNTerminationRequest.h"

#include <exception>

#include <malloc.h>

namespace
{
const char* const entryLogPath = "src\\VarnexBatchEntry";
// Free memory at the top of the heap above this is given back to the system.
constexpr int KeptFreeHeapBytes = 512 * 1024 * 1024;
}

int main(int argc, char** argv)
{
    // Every file task allocates tens of MB anew: the decoder's pixel cache,
    // the encoder's coefficients, band buffers. As fresh mappings, each of
    // their pages is faulted in again for every file, which on a virtual
    // machine costs more than the decoding itself; kept in the heap, the next
    // file reuses them. Only the free memory beyond a large file's needs goes
    // back to the system. One heap for every thread: the file tasks run on
    // whichever pool thread is free, and a thread's own heap gives its whole
    // free parts back to the system, whatever the threshold.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, KeptFreeHeapBytes);
    mallopt(M_ARENA_MAX, 1);
    VNApplication::UseInstallationMagickPolicy();
    // No display is needed: the server runs offscreen unless a platform is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object reports missing languages before it opens the
    // log; they go into the log, not onto the terminal of whoever started us.
    HoldMessagesForLog();
    try
    {
        KLApplication application(argc, argv);
        if (application.IsRefused())
            return 1;
        const QString pipeName = KLApplication::PipeNameArgument(argc, argv);
        KL_LOG_ERROR(entryLogPath, QStringLiteral("pipe name:'%1'").arg(pipeName));
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // A termination request ends the server as the editor's close
        // message does: the sessions are cancelled and the files in work
        // finished before the program returns.
        VNTerminationRequest termination;
        QObject::connect(&termination, &VNTerminationRequest::Requested, &application, &QCoreApplication::quit);
        int code = 0;
        {
            KLTaskManager manager(pipeName, nullptr, KLApplication::FirstConnectionWaitArgument(argc, argv));
            code = application.exec();
        }
        return code;
    }
    catch (const std::exception& e)
    {
        KL_LOG_ERROR(entryLogPath, QStringLiteral("Unhandled exception: '%1'").arg(QString::fromLocal8Bit(e.what())));
    }
    catch (...)
    {
        KL_LOG_ERROR(entryLogPath, QStringLiteral("Unhandled unknown exception."));
    }
    return 0;
}
