#include "KLSystemReport.h"

#include "KLVersion.h"

QString BuildSystemReport(const QString& separator)
{
    QString report = separator;
    report += QStringLiteral("Varnex version: %1 build: %2").arg(g_VarnexVersion, GetBuildNumber());
    report += separator;
    return report;
}
