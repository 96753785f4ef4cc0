#pragma once
// The update checker. It keeps what an update request would carry; no request
// is sent yet, so no answer arrives and the last state stays 0.

#include "webservices_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

class WEBSERVICES_EXPORT VNUpdate : public QObject
{
    Q_OBJECT
public:
    explicit VNUpdate(QObject* parent);
    ~VNUpdate() override;

    static void SetSoftwareVersion(const QString& version);
    static QString GetSoftwareVersion();

    // Keeps the request's values; true when they were taken.
    bool CheckForUpdate(const QString& channel, const QString& language, const QString& third,
                        const QDateTime& installTime, const QByteArray& userAgent);

    QString GetNewVersion() const;
    QString GetDownloadLink() const;
    QString GetReleaseNotesLink() const;
    int LastUpdateState() const;

    // The values of the last CheckForUpdate call and how many calls were made.
    int GetRequestCount() const;
    QString GetChannel() const;
    QString GetLanguage() const;
    QString GetThird() const;
    QDateTime GetInstallTime() const;
    QByteArray GetUserAgent() const;

signals:
    void UpdateProgressRangeChanged(int minimum, int maximum);
    void UpdateProgressValueChanged(int value);
    void UpdateRequestFinished(int state);

private:
    int m_requestCount = 0;
    QString m_channel;
    QString m_language;
    QString m_third;
    QDateTime m_installTime;
    QByteArray m_userAgent;
    QString m_newVersion;
    QString m_downloadLink;
    QString m_releaseNotesLink;
    int m_lastState = 0;
};
