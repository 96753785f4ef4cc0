/*
 * Runs the installer utility's steps in a fixed order: the user data is moved, the network manager
 * is created, one welcome request is sent, and the event loop runs until Finished quits it. The
 * request lives in an inner scope, so it is destroyed before the manager is released.
 */
#include "InstallRecordMain.h"

#include "InstallerAgent.h"
#include "MigrateUserData.h"
#include "VNNetworkManager.h"
#include "VNWelcomeRequest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace
{
QString InstallRecordArgument(int argc, char** argv, int index)
{
    // A missing argument gives a null string, so the request is sent even without a command line.
    return index < argc && argv[index] ? QString::fromLatin1(argv[index]) : QString();
}

// The installation time is the time the installer wrote the program file.
QDateTime InstallRecordTime()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
}
} // namespace

int RunInstallRecord(int argc, char** argv, const QString& baseUrl)
{
    MigrateUserData();
    VNNetworkManager::CreateManager(baseUrl);
    int result = 0;
    {
        VNWelcomeRequest welcome;
        QObject::connect(&welcome, &VNWelcomeRequest::Finished, QCoreApplication::instance(), &QCoreApplication::quit);
        const QString channel = InstallRecordArgument(argc, argv, 1);
        const QString language = InstallRecordArgument(argc, argv, 2);
        welcome.Send(channel, language, QLatin1String(g_InstallerLicence), InstallRecordTime(),
                     MakeUserAgent(channel, language));
        result = QCoreApplication::exec();
    }
    VNNetworkManager::ReleaseManager();
    return result;
}
