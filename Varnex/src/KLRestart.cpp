/*
 * Finds the program's folder through the /proc/self/exe link and launches a detached second
 * instance from it.
 */
#include "KLRestart.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

QString GetProgramFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool StartWithMessage(const QString& message)
{
    return QProcess::startDetached(GetProgramFolder() + QStringLiteral("/Varnex"), {QStringLiteral("-w"), message});
}
