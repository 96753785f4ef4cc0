/*
 * Defines the version data; the build number is the build string stripped to its digits, so "7427"
 * stays "7427".
 */
#include "KLVersion.h"

#include <QtCore/QRegularExpression>

const QString g_VarnexVersion = QStringLiteral("2.4.1");
const QString g_VarnexBuild = QStringLiteral("%1").arg(7427);

int g_StartupScreenWidth = 0;
int g_StartupScreenHeight = 0;

QString GetBuildNumber()
{
    QString number = g_VarnexBuild;
    return number.replace(QRegularExpression(QStringLiteral("[^0-9]")), QString());
}
