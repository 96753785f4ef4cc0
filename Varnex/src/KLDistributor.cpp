/*
 * Keeps two sets of process-wide values: the distributor's strings and the description of the
 * system. LoadDistributorStrings lays the default folder and then the language's folder over
 * built-in values, and GetDistributorValue reads the result by number. The system values are
 * worked out when first asked for and then kept until SetSystemVersionSource clears them.
 * GetUserAgent joins both sets, so it needs the strings loaded before its first call.
 */
#include "KLDistributor.h"

#include "KLApplication.h"
#include "KLLog.h"
#include "KLVersion.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>

namespace
{
constexpr const char* DistributorLogPath = "src\\KLDistributor";
const QString DistributorDefaultLogo = QStringLiteral("theme:varnex.PNG");

// Made at first use, so it does not depend on the order in which the files' static objects are
// built.
QMap<int, QVariant>& DistributorTable()
{
    static QMap<int, QVariant> table;
    return table;
}

struct DistributorValues
{
    QString site = QStringLiteral("https://www.varnexlabs.invalid");
    QString logo = DistributorDefaultLogo;
    QString support = QStringLiteral("support@varnexlabs.invalid");
    QString id = QStringLiteral("Varnex");
    int notifyOnStart = 1;
};

// Reads "strings.ini" of the folder over the values when the file exists; a
// garbled file leaves what it cannot give at the values passed in.
void ReadDistributorFolder(const QDir& folder, DistributorValues* values)
{
    if (!folder.exists(QStringLiteral("strings.ini")))
        return;
    const QSettings settings(folder.absoluteFilePath(QStringLiteral("strings.ini")), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return;
    // The fallback for each key is the value so far, so a key missing in the language's folder
    // keeps what the default folder gave.
    values->site = settings.value(QStringLiteral("site"), values->site).toString();
    const QString logo = settings.value(QStringLiteral("logo"), values->logo).toString();
    values->support = settings.value(QStringLiteral("support"), values->support).toString();
    values->id = settings.value(QStringLiteral("id"), values->id).toString();
    bool ok = false;
    const int notify = settings.value(QStringLiteral("notifyonstart"), values->notifyOnStart).toInt(&ok);
    // Text that is no number, such as "yes", leaves the earlier setting.
    if (ok)
        values->notifyOnStart = notify;
    values->logo = logo;
    if (logo != DistributorDefaultLogo)
    {
        // A relative name is taken from this folder, while an absolute path carried over from the
        // default folder stays as it is. If the file does not exist, the built-in logo is used,
        // not the one of the folder read before.
        values->logo = folder.absoluteFilePath(logo);
        if (!QFileInfo::exists(values->logo))
            values->logo = DistributorDefaultLogo;
    }
}

// Stands in until a source is set, so GetWindowsVersion gives 0 and the name becomes "Unknown".
bool NoSystemVersion(int*, int*, int*)
{
    return false;
}

bool NoServerEdition()
{
    return false;
}

struct SystemValues
{
    KLSystemVersionSource source{NoSystemVersion, NoServerEdition};
    // Zero in versionCode and productType means not yet determined.
    int versionCode = 0;
    int productType = 0;
    QString osName;
    bool agentKept = false;
    QString agentId;
    QString agentOs;
    QString agentLanguage;
};

SystemValues& System()
{
    static SystemValues values;
    return values;
}

QString LanguageWithoutRegion(QString language)
{
    return language.replace(QRegularExpression(QStringLiteral("(_.*)$")), QString());
}
} // namespace

void LoadDistributorStrings()
{
    DistributorValues values;
    QDir distributor(VNApplication::GetResourcePath());
    if (distributor.cd(QStringLiteral("Distributor")))
    {
        QDir folder = distributor;
        if (folder.cd(QStringLiteral("default")))
            ReadDistributorFolder(folder, &values);
        const VNApplication* application = VNApplication::GetInstance();
        const QString language = application ? application->GetLanguage() : QString();
        // Back to the parent folder, since the first step may have moved into "default".
        folder = distributor;
        if (!language.isEmpty() && folder.cd(language))
            ReadDistributorFolder(folder, &values);
    }
    QMap<int, QVariant>& table = DistributorTable();
    table[0] = values.site;
    table[1] = values.logo;
    table[2] = values.support;
    table[3] = values.id;
    table[4] = values.notifyOnStart;
}

// An unknown index, or a call before loading, gives an invalid QVariant, whose toString is empty.
QVariant GetDistributorValue(int index)
{
    return DistributorTable().value(index);
}

int GetWindowsVersion()
{
    SystemValues& system = System();
    if (system.versionCode != 0)
        return system.versionCode;
    int major = 0;
    int minor = 0;
    int build = 0;
    if (!system.source.version(&major, &minor, &build))
        return 0;
    KL_LOG_ERROR(DistributorLogPath, QStringLiteral("Version %1.%2 build %3").arg(major).arg(minor).arg(build));
    // The code is an index into the names of GetOSName: 6.1 takes entry 1 of the list, 8, which is
    // "Windows7". The bounds on minor keep at() inside its four entries. Any other version stays
    // 0, which is not kept, so the next call asks the source again.
    int code = 0;
    if (major == 10)
        code = 12;
    else if (major == 6 && minor >= 0 && minor <= 3)
        code = QList<int>{5, 8, 10, 11}.at(minor);
    else if (major == 5 && minor == 2)
        code = 4;
    system.versionCode = code;
    return code;
}

bool IsServerEdition()
{
    return System().source.server();
}

int GetWindowsProductType()
{
    SystemValues& system = System();
    if (system.productType == 0)
        system.productType = IsServerEdition() ? 2 : 1;
    return system.productType;
}

// The first name that is not empty is kept, and later arguments are ignored: after (8, 2) gave
// "Windows7Server", a call with (12, 1) returns the same.
QString GetOSName(int versionCode, int productType)
{
    static const char* const names[] = {"Unknown", "WindowsXP", "WindowsXPSP1", "WindowsXPSP2", "WindowsXPSP3",
                                        "WindowsVista", "WindowsVistaSP1", "WindowsVistaSP2", "Windows7",
                                        "Windows7SP1", "Windows8", "Windows8Point1", "Windows10"};
    SystemValues& system = System();
    if (system.osName.isEmpty())
    {
        QString name;
        if (versionCode >= 0 && versionCode <= 12)
            name = QLatin1String(names[versionCode]);
        if (productType == 2)
            name += QStringLiteral("Server");
        system.osName = name;
    }
    return system.osName;
}

QByteArray GetUserAgent()
{
    KLApplication* application = qobject_cast<KLApplication*>(QCoreApplication::instance());
    if (!application)
        return QByteArray();
    SystemValues& system = System();
    // Fixed at the first call, so a later change of language does not alter the agent. Without a
    // KLApplication nothing is kept and the result is empty.
    if (!system.agentKept)
    {
        system.agentId = GetDistributorValue(3).toString();
        system.agentOs = GetOSName(GetWindowsVersion(), GetWindowsProductType());
        system.agentLanguage = LanguageWithoutRegion(application->GetLanguage());
        system.agentKept = true;
    }
    // All texts go in with one arg call, so a "%1" inside the distributor id is not replaced in
    // turn.
    return QStringLiteral("Varnex/%1 (Varnex; %2; %3; %4; %5)")
        .arg(g_VarnexVersion, system.agentOs, QStringLiteral("0"), system.agentLanguage, system.agentId)
        .toLatin1();
}

void SetSystemVersionSource(const KLSystemVersionSource& source)
{
    // Everything kept came from the old source, so it is dropped as a whole. Both functions of the
    // new source must be set, as they are called without a check.
    System() = SystemValues();
    System().source = source;
}
