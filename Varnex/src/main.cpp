#include "main.h"

#include "KLApplication.h"
#include "KLBatchManager.h"
#include "KLFileNames.h"
#include "KLLog.h"
#include "KLMainWindow.h"
#include "KLMessageBox.h"
#include "KLPipeSession.h"
#include "KLRestart.h"
#include "KLSingleInstance.h"
#include "KLStartDlg.h"
#include "VNApplication.h"
#include "KLVersion.h"
#include "VNExceptionHandling.h"
#include "VNTerminationRequest.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <QtWidgets/QDesktopWidget>

#include <exception>
#include <memory>

namespace
{
constexpr const char* MainLogPath = "src\\main";

int MainShowCritical(const QString& text)
{
    KLMessageBox::Critical(nullptr, QStringLiteral("Varnex"), text, KLMessageBox::Close, KLMessageBox::Close);
    return 0;
}

int MainRestartWithMessage(int& argc, char** argv)
{
    KLApplication application(argc, argv);
    QString message = QStringLiteral("No message");
    if (argc > 2)
        message = QString::fromLocal8Bit(argv[2]);
    return MainShowCritical(message);
}

// The files are opened nowhere: the user is told why, and the start fails.
int MainHandOverFailed(const QString& why)
{
    const QString text =
        QCoreApplication::translate("main", "The files could not be handed over to the Varnex that runs already: %1")
            .arg(why);
    KL_LOG_ERROR(MainLogPath, text);
    MainShowCritical(text);
    return 1;
}

int MainSecondInstance(int& argc, char** argv)
{
    HoldMessagesForLog();
    KLApplication application(argc, argv);
    JoinRunningLog();
    const QStringList files = GetCommandLineFiles();
    if (files.isEmpty())
        return MainShowCritical(QCoreApplication::translate("main", "Cannot start more than one applications."));
    if (!application.SendIPCMessage(g_OpenFileMessage, PackFileNames(files), true))
    {
        QString problem;
        const QString socket = KLPipeSession::SocketPath(g_IPCPipeName, &problem);
        return MainHandOverFailed(
            socket.isEmpty() ? problem
                             : QCoreApplication::translate("main", "nothing answers on its pipe %1.").arg(socket));
    }
    if (QApplication::exec() != 0)
        return MainHandOverFailed(
            QCoreApplication::translate("main", "the connection to it was lost before they were sent."));
    return 0;
}

// The screen the start dialog is centred on; records the start-up screen size.
// The desktop widget's screen widgets are what a dialog centres on.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
QWidget* MainRecordScreenSize()
{
    QDesktopWidget* desktop = QApplication::desktop();
    if (!desktop)
    {
        g_StartupScreenWidth = 1280;
        g_StartupScreenHeight = 1024;
        return nullptr;
    }
    if (desktop->screenCount() < 1)
        return nullptr;
    const int screen = desktop->isVirtualDesktop() ? 0 : desktop->primaryScreen();
    const QRect geometry = desktop->screenGeometry(screen);
    g_StartupScreenWidth = geometry.right() - geometry.left() + 1;
    g_StartupScreenHeight = geometry.bottom() - geometry.top() + 1;
    return desktop->screen(screen);
}
QT_WARNING_POP

int MainFirstInstance(int& argc, char** argv)
{
    // Declared first, so that on every way out the start dialog and the main
    // window go before the application object.
    std::unique_ptr<KLApplication> application;
    QSharedPointer<KLMainWindow> mainWindow;
    std::unique_ptr<KLStartDlg> startDialog;

    HoldMessagesForLog();
    application.reset(new KLApplication(argc, argv));
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    application->WriteLogHeader();
    application->InstallCrashHandlers();
    // A termination request closes the editor's window as the user would,
    // without questions; before the window is up there is nothing to close.
    auto* termination = new VNTerminationRequest(application.get());
    QObject::connect(termination, &VNTerminationRequest::Requested, termination, [&mainWindow] {
        if (mainWindow && mainWindow->isVisible())
            mainWindow->EndOnRequest();
        else
            QCoreApplication::quit();
    });
    QWidget* screen = MainRecordScreenSize();
    startDialog.reset(new KLStartDlg(&mainWindow, screen));
    startDialog->show();
    const int result = QApplication::exec();
    // Thumbnail and preview reads may still run on the global pool with
    // readers of the plug-ins: they end before anything is unloaded.
    QThreadPool::globalInstance()->waitForDone();
    KL_LOG_ERROR(MainLogPath, QStringLiteral("main loop leave"));
    KL_LOG_ERROR(MainLogPath, QStringLiteral("end application"));
    startDialog.reset();
    mainWindow.reset();
    application.reset();
    return result;
}

int MainGuardedFirstInstance(int& argc, char** argv, KLSingleInstance& instance)
{
    try
    {
        return MainFirstInstance(argc, argv);
    }
    catch (const std::exception& e)
    {
        StartWithMessage(QCoreApplication::translate("main", "Unexpected error."));
        KL_LOG_ERROR(MainLogPath, QStringLiteral("Unexpected error: '%1'").arg(QString::fromLocal8Bit(e.what())));
    }
    catch (...)
    {
        StartWithMessage(QCoreApplication::translate("main", "Unknown error."));
        KL_LOG_ERROR(MainLogPath, QStringLiteral("Unexpected error: '%1'").arg(QStringLiteral("Unknown error.")));
    }
    KLBatchManager::KillExistingBatchProcess(true);
    instance.Release();
    return 0;
}
} // namespace

void TerminateHandler()
{
    StartWithMessage(QCoreApplication::translate("main", "Unexpected programm termination."));
    KLBatchManager::KillExistingBatchProcess(true);
}

int VarnexMain(int& argc, char** argv)
{
    KeepStartDirectory();
    VNApplication::UseInstallationMagickPolicy();
    if (argc >= 2 && qstrcmp(argv[1], "-w") == 0)
        return MainRestartWithMessage(argc, argv);
    std::set_terminate(TerminateHandler);
    KLSingleInstance instance;
    switch (instance.Acquire())
    {
    case KLSingleInstance::Second:
        return MainSecondInstance(argc, argv);
    case KLSingleInstance::Unavailable:
    {
        // Without its private folder the editor has no place for its pipes
        // and temporary files, and could not tell a second start from the
        // first: it does not start, and says what is in the way.
        KLApplication application(argc, argv);
        MainShowCritical(
            QCoreApplication::translate("main", "Varnex cannot start: %1").arg(instance.Problem()));
        return 1;
    }
    case KLSingleInstance::First:
        break;
    }
    return MainGuardedFirstInstance(argc, argv, instance);
}
