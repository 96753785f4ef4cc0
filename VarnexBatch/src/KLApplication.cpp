#include "KLApplication.h"

#include "KLBatchServerLog.h"
#include "KLDocumentFactory.h"
#include "KLFileIOManager.h"
#include "KLPipeSession.h"
#include "KLTaskManager.h"
#include "KLTileManager.h"
#include "VNAdjustmentManager.h"
#include "VNCMSManager.h"
#include "VNExceptionHandling.h"
#include "VNImageFileManager.h"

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
    try
    {
        return QApplication::notify(receiver, event);
    }
    catch (...)
    {
        const QStringList arguments = QCoreApplication::arguments();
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
