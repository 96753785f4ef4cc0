/*
 * Builds the application-wide managers in two stages, gives them back in the destructor and runs
 * both ends of the "Open file" hand-over. The constructor makes what the interface needs (menus,
 * language, network, colours); StartInitialization adds the batch, document, file and tile
 * managers and the plug-ins. For the hand-over, SendIPCMessage in a second instance connects to
 * the server that StartIPCServer opened in the first, where OnNewConnection and OnSessionMessage
 * turn the data into IncomingFileNames. OnSessionDown serves both ends and tells them apart by
 * m_Sessions, which holds accepted sessions only.
 */
#include "KLApplication.h"

#include "KLBatchManager.h"
#include "KLDistributor.h"
#include "KLDocumentFactory.h"
#include "KLFileIOManager.h"
#include "KLFileNames.h"
#include "KLInstallationTree.h"
#include "KLLog.h"
#include "KLMessageBox.h"
#include "KLPipeSession.h"
#include "KLResource.h"
#include "KLStyleManager.h"
#include "KLTileManager.h"
#include "KLVersion.h"
#include "VNAdjustmentManager.h"
#include "VNBrushToolManager.h"
#include "VNCMSManager.h"
#include "VNExceptionHandling.h"
#include "VNImageFileManager.h"
#include "VNMenuManager.h"
#include "VNNetworkManager.h"
#include "VNRecentManager.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"
#include "VNUpdate.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QLocalServer>

#include <exception>

namespace
{
constexpr const char* ApplicationLogPath = "src\\KLApplication";
const QString ApplicationDefaultWebApi = QStringLiteral("https://api.varnexlabs.invalid/api/v1");

// The last step for an exception that escaped an event: it reports the text, stops the batch
// process and sends every window a close event. A window that refuses to close stays open, and the
// program then runs on.
void ShowUnexpectedError(const QString& text)
{
    KLMessageBox::Critical(nullptr, KLApplication::tr("Varnex"), text, KLMessageBox::Close, KLMessageBox::Close);
    KLBatchManager::KillExistingBatchProcess(true);
    QApplication::closeAllWindows();
}
} // namespace

KLApplication::KLApplication(int& argc, char** argv)
    : VNApplication(argc, argv)
{
    VNToolGroupManager::InitInstance();
    VNToolBarManager::InitInstance();
    VNToolWidgetManager::InitInstance();
    VNMenuManager::InitInstance();
    VNRecentManager::InitInstance();
    LoadTheme();
    // The user's stored language wins; the default counts only when nothing is stored.
    LoadLanguage(GetUserValue(GetName(LanguageIndexData), GetDefaultLanguage()).toString());
    LoadPatterns(GetResourcePath() + QStringLiteral("/texture"));
    VNUpdate::SetSoftwareVersion(g_VarnexVersion);
    VNNetworkManager::CreateManager(GetUserValue(QStringLiteral("WebAPIUrl"), ApplicationDefaultWebApi).toString());
    m_pUpdate = new VNUpdate(this);
    VNCMSManager::InitInstance(QDir::toNativeSeparators(GetResourcePath() + QStringLiteral("/ColorManagement")));
    // Profile index 8 applies when the user has stored none.
    VNCMSManager::GetInstance()->SetWorkingRGBIndex(GetUserValue(GetName(WorkingProfileIDData), 8).toInt());
    VNImageFileManager::InitInstance();
    KLResource::InitResource();
    KLStyleManager::InitInstance();
    // Must follow LoadLanguage, because the current language chooses the distributor folder that
    // is read. Until this has run, GetDistributorValue gives invalid values.
    LoadDistributorStrings();
}

KLApplication::~KLApplication()
{
    // Deleting the watcher would not stop the listing on its worker thread, so its end is awaited
    // before the managers go.
    if (m_pInstallWatcher)
    {
        m_pInstallWatcher->waitForFinished();
        delete m_pInstallWatcher;
        m_pInstallWatcher = nullptr;
    }
    // The update checker is a child of this object, but the base destructor would delete it only
    // after this body, when the network manager is already released.
    delete m_pUpdate;
    m_pUpdate = nullptr;
    qDeleteAll(m_Sessions);
    m_Sessions.clear();
    VNCMSManager::ReleaseInstance();
    KLStyleManager::ReleaseInstance();
    KLBatchManager::ReleaseInstance();
    KLTileManager::ReleaseInstance();
    KLFileIOManager::Stop();
    VNBrushToolManager::ReleaseInstance();
    KLDocumentFactory::ReleaseInstance();
    VNAdjustmentManager::ReleaseInstance();
    VNImageFileManager::ReleaseInstance();
    KL_LOG_ERROR(ApplicationLogPath, QStringLiteral("Release application instance."));
    VNNetworkManager::ReleaseManager();
    VNMenuManager::ReleaseInstance();
    VNRecentManager::ReleaseInstance();
    // Messages of the releases below go to the console handler instead of the log's handler.
    InstallConsoleMessageHandler();
    VNToolBarManager::ReleaseInstance();
    VNToolGroupManager::ReleaseInstance();
}

bool KLApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt does not carry exceptions through its event loop, so they are stopped here, at the
    // delivery of a single event. In a nested event loop the innermost notify catches first. The
    // event then counts as not handled.
    try
    {
        return QApplication::notify(receiver, event);
    }
    catch (const std::exception&)
    {
        ShowUnexpectedError(tr("Unexpected error."));
    }
    catch (...)
    {
        ShowUnexpectedError(tr("Unexpected unknown error."));
    }
    return false;
}

VNUpdate* KLApplication::GetUpdate() const
{
    return m_pUpdate;
}

bool KLApplication::RequestUpdateCheck()
{
    if (!m_pUpdate)
        return false;
    const QString id = GetDistributorValue(3).toString();
    // Cuts from the first underscore to the end: "pt_BR" becomes "pt", and "de" stays "de".
    QString language = GetLanguage();
    language.replace(QRegularExpression(QStringLiteral("(_.*)$")), QString());
    // The installation time stamp: the time of the program file.
    const QDateTime installed = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    return m_pUpdate->CheckForUpdate(id, language, QStringLiteral("0"), installed, GetUserAgent());
}

void KLApplication::StartInitialization()
{
    // The pointer is set only while a listing runs, so a second call during that time starts no
    // other one.
    if (!m_pInstallWatcher)
    {
        // The listing starts one folder above the program: for "/opt/app/bin" it is "/opt/app".
        QDir root(QCoreApplication::applicationDirPath());
        root.cdUp();
        m_pInstallWatcher = new QFutureWatcher<void>(this);
        // Connected before setFuture, so that the end of a very short listing is not missed.
        connect(m_pInstallWatcher, &QFutureWatcher<void>::finished, this, &KLApplication::OnInstallStructureFinished);
        m_pInstallWatcher->setFuture(QtConcurrent::run(ListInstallationTree, root.absolutePath(), true));
    }
    if (GetUserValue(GetName(CheckForUpdateData), true).toBool())
    {
        if (m_pUpdate)
            RequestUpdateCheck();
        else
            KL_LOG_ERROR(ApplicationLogPath, QStringLiteral("No update manager available."));
    }
    KLBatchManager::InitInstance(GetUserDataFolder());
    VNBrushToolManager::InitInstance();
    VNAdjustmentManager::InitInstance();
    KLDocumentFactory::InitInstance();
    KLFileIOManager::InitInstance();
    KLTileManager::InitInstance(false);
    KLStyleManager::InitInstance();
    // Plug-ins load last, when all the managers above exist.
    LoadPlugins();
}

void KLApplication::LoadStyleData()
{
    KLStyleManager* manager = KLStyleManager::Instance();
    manager->SetSettingsPath(GetResourcePath() + QDir::toNativeSeparators(QStringLiteral("/settings/")));
    manager->SetAppDataPath(GetUserDataFolder());
    // A failure is only logged and the start goes on. Both paths have to be set before this call.
    if (!manager->Deserialize())
        KL_LOG_ERROR(ApplicationLogPath, QStringLiteral("Error to deserialize style manager's data."));
}

bool KLApplication::SendIPCMessage(const QString& message, const QByteArray& data, bool quitWhenSent)
{
    m_QuitWhenSent = quitWhenSent;
    // This session is deliberately not put into m_Sessions: its absence there is how OnSessionDown
    // recognises the sending side.
    KLPipeSession* session = new KLPipeSession(g_IPCPipeName, this);
    if (!session->WaitForConnected(1000))
        return false;
    connect(session, &KLPipeSession::MessageSent, this, &KLApplication::OnIPCMessageSent);
    // A session that goes down before its message is written would leave the
    // second instance waiting forever.
    connect(session, &KLPipeSession::SessionDown, this, &KLApplication::OnSessionDown);
    // The signals are connected before this call, so a session that writes or fails at once is
    // still noticed. The result true does not mean written; that is reported to OnIPCMessageSent.
    session->Send(message, data);
    return true;
}

void KLApplication::StartIPCServer()
{
    if (m_pIPCServer)
        return;
    const QString socketPath = KLPipeSession::SocketPath(g_IPCPipeName);
    // On Unix a crashed process leaves its socket file behind, and listen would fail on it. The
    // call also removes the file of a live server, so the caller must know that no other instance
    // is listening.
    QLocalServer::removeServer(socketPath);
    m_pIPCServer = new QLocalServer(this);
    connect(m_pIPCServer, &QLocalServer::newConnection, this, &KLApplication::OnNewConnection);
    if (!socketPath.isEmpty() && m_pIPCServer->listen(socketPath))
        KL_LOG_ERROR(ApplicationLogPath, QStringLiteral("IPC server has started."));
    else
        KL_LOG_ERROR(ApplicationLogPath, QStringLiteral("Error to listen pipe: %1").arg(g_IPCPipeName));
}

void KLApplication::WriteLogHeader()
{
    // Opened first, so that the lines logged by the version query below reach the file too.
    OpenLog();
    const int productType = GetWindowsProductType();
    const int version = GetWindowsVersion();
    KL_LOG_ERROR(ApplicationLogPath, QStringLiteral("OS Name: %1").arg(GetOSName(version, productType)));
}

void KLApplication::InstallCrashHandlers()
{
    InstallExceptionHandlers();
    InstallTerminateHandlers();
}

void KLApplication::OnNewConnection()
{
    QLocalSocket* socket = m_pIPCServer->nextPendingConnection();
    if (!socket)
        return;
    KLPipeSession* session = new KLPipeSession(socket, this);
    session->RunReadCycle();
    connect(session, &KLPipeSession::SessionDown, this, &KLApplication::OnSessionDown);
    connect(session, &KLPipeSession::IncomingMessage, this, &KLApplication::OnSessionMessage);
    m_Sessions.append(session);
}

// An accepted session is found in m_Sessions, removed and deleted. The sending session is not
// found, and with m_QuitWhenSent set the program ends with code 1.
void KLApplication::OnSessionDown()
{
    KLPipeSession* session = qobject_cast<KLPipeSession*>(sender());
    if (!session)
        return;
    // The hand-over's own session, gone before its message was written: the
    // files were not handed over.
    if (!m_Sessions.removeOne(session) && m_QuitWhenSent)
        QCoreApplication::exit(1);
    // The session is still emitting the signal that led here, so it may be deleted only once
    // control is back in the event loop.
    session->deleteLater();
}

void KLApplication::OnSessionMessage(QString message, QByteArray data)
{
    if (!qobject_cast<KLPipeSession*>(sender()) || message != g_OpenFileMessage)
        return;
    QStringList names;
    // Empty names are dropped, and a message that holds nothing else emits no signal.
    for (const QString& name : UnpackFileNames(data))
    {
        if (!name.isEmpty())
            names << name;
    }
    if (!names.isEmpty())
        emit IncomingFileNames(names);
}

void KLApplication::OnIPCMessageSent()
{
    if (KLPipeSession* session = qobject_cast<KLPipeSession*>(sender()))
    {
        // The session may go down after its message is written. Without this disconnect
        // OnSessionDown would take that for a failed hand-over and ask for exit code 1.
        disconnect(session, &KLPipeSession::SessionDown, this, &KLApplication::OnSessionDown);
        session->deleteLater();
    }
    if (m_QuitWhenSent)
        QCoreApplication::quit();
}

void KLApplication::OnInstallStructureFinished()
{
    if (m_pInstallWatcher)
        m_pInstallWatcher->deleteLater();
    // Null lets StartInitialization list again and keeps the destructor from waiting on a watcher
    // that is about to be deleted.
    m_pInstallWatcher = nullptr;
}
