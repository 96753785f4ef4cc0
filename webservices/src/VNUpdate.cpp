#include "VNUpdate.h"

namespace
{
QString& UpdateSoftwareVersion()
{
    static QString version;
    return version;
}
} // namespace

VNUpdate::VNUpdate(QObject* parent)
    : QObject(parent)
{
}

VNUpdate::~VNUpdate() = default;

void VNUpdate::SetSoftwareVersion(const QString& version)
{
    UpdateSoftwareVersion() = version;
}

QString VNUpdate::GetSoftwareVersion()
{
    return UpdateSoftwareVersion();
}

bool VNUpdate::CheckForUpdate(const QString& channel, const QString& language, const QString& third,
                              const QDateTime& installTime, const QByteArray& userAgent)
{
    ++m_requestCount;
    m_channel = channel;
    m_language = language;
    m_third = third;
    m_installTime = installTime;
    m_userAgent = userAgent;
    return true;
}

QString VNUpdate::GetNewVersion() const { return m_newVersion; }
QString VNUpdate::GetDownloadLink() const { return m_downloadLink; }
QString VNUpdate::GetReleaseNotesLink() const { return m_releaseNotesLink; }
int VNUpdate::LastUpdateState() const { return m_lastState; }
int VNUpdate::GetRequestCount() const { return m_requestCount; }
QString VNUpdate::GetChannel() const { return m_channel; }
QString VNUpdate::GetLanguage() const { return m_language; }
QString VNUpdate::GetThird() const { return m_third; }
QDateTime VNUpdate::GetInstallTime() const { return m_installTime; }
QByteArray VNUpdate::GetUserAgent() const { return m_userAgent; }
