#include "InstallerAgent.h"

// The editor's system-name, product-type and version functions.
#include "KLDistributor.h"

#include <QtCore/QRegularExpression>

const char* const g_InstallerVersion = "2.4.0";
const char* const g_InstallerLicence = "0";

int GetOSVersionIndex()
{
    // The editor maps the system's version by the same table and keeps it the
    // same way, so both send the same system name.
    return GetWindowsVersion();
}

QByteArray MakeUserAgent(const QString& argument1, const QString& argument2)
{
    const int productType = GetWindowsProductType();
    const QString system = GetOSName(GetOSVersionIndex(), productType);
    QString agent = QStringLiteral("VarnexInstaller/%1 (VarnexInstaller; %2; %3; %4; %5)")
                        .arg(QLatin1String(g_InstallerVersion), system, QLatin1String(g_InstallerLicence), argument2,
                             argument1);
    // The arguments come from the command line; a line break would end the
    // header and start another.
    agent.remove(QRegularExpression(QStringLiteral("\\p{Cc}")));
    return agent.toLatin1();
}
