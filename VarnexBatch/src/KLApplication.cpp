/*
 * Brings the parts of the batch server up in a fixed order, takes them down again, and ends the
 * program when event handling throws. The log is opened before the private folder is checked, so
 * that a refusal can be written into it. A refused object has no plug-ins, tile store or patterns,
 * so IsRefused has to be asked before any work starts. The argument readers are static and can be
 * used before the object exists.
 */
#include "KLApplication.h"

#include "KLBatchServerLog.h"
#include "KLDocumentFactory.h"
#include "KLFileIOManager.h"
#include "KLLog.h"
#include "KLPipeSession.h"
#include "KLPrivateFolder.h"
#include "KLTaskManager.h"
#include "KLTileManager.h"
#include "VNAdjustmentManager.h"
#include "VNCMSManager.h"
#include "VNExceptionHandling.h"
#include "VNImageFileManager.h"

#include <QtCore/QDir>
#include <QtNetwork/QLocalServer>

KLApplication::KLApplication(int& argc, char** argv)
    : VNApplication(argc, argv)
{
    VNCMSManager::InitInstance(GetResourcePath() + QStringLiteral("/ColorManagement"));
    KLBatchServerLog::OpenLogFile();
    InstallExceptionHandlers();
    InstallTerminateHandlers();
    KLDocumentFactory::InitInstance();
    VNImageFileManager::InitInstance();
    VNAdjustmentManager::InitInstance();
    KLFileIOManager::InitInstance();
    // The swap file and the pipe's socket live in the user's private folder;
    // one that another user made first is not used, and the server says so.
    if (KLPrivateFolder::PrepareTemporary(KLFileIOManager::GetTemporaryPath()).isEmpty())
    {
        KL_LOG_ERROR("src\\KLApplication",
                     QStringLiteral("The private folder in %1 cannot be made or is not this user's own: the batch "
                                    "server cannot run.")
                         .arg(KLFileIOManager::GetTemporaryPath()));
        m_refused = true;
        return;
    }
    KLTileManager::InitInstance(true);
    LoadPlugins(PluginsLoadTypes(LoadAdjustments | LoadFilters | LoadImageFiles));
    VNImageFileManager::InitReadersPool();
    LoadPatterns(GetResourcePath() + QStringLiteral("/texture"));
}

KLApplication::~KLApplication()
{
    // Plug-in objects leave the registries before the registries go.
    UnloadPlugins();
    KLFileIOManager::Stop();
    KLTileManager::ReleaseInstance();
    VNImageFileManager::ReleaseInstance();
    VNAdjustmentManager::ReleaseInstance();
    KLDocumentFactory::ReleaseInstance();
    VNCMSManager::ReleaseInstance();
}

bool KLApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt does not support exceptions passing through its event loop, so they end here.
    try
    {
        return QApplication::notify(receiver, event);
    }
    catch (...)
    {
        const QStringList arguments = QCoreApplication::arguments();
        // The argument becomes part of a path, so it is used only if it is a valid pipe name.
        // Removing the socket keeps a stale one from blocking a later server of that name.
        if (arguments.size() > 1 && KLTaskManager::IsValidPipeName(arguments.at(1)))
            QLocalServer::removeServer(KLPipeSession::SocketPath(arguments.at(1)));
        QCoreApplication::quit();
        return false;
    }
}

QString KLApplication::PipeNameArgument(int argc, char** argv)
{
    return argc > 1 ? QString::fromLatin1(argv[1]) : QString();
}

int KLApplication::FirstConnectionWaitArgument(int argc, char** argv)
{
    bool ok = false;
    // The whole text must be a number: "5000" gives 5000, while "5s", "0" and "-1" fall back to
    // the default.
    const int wait = argc > 2 ? QByteArray(argv[2]).toInt(&ok) : 0;
    return ok && wait > 0 ? wait : KLTaskManager::FirstConnectionWait;
}
