#pragma once
// The update check: one GET to the web service, answered by a small XML
// document naming the newest version and its links; it ends after at most ten
// ticks of its timer.

#include "webservices_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

class VNUpdatePrivate;

class WEBSERVICES_EXPORT VNUpdate : public QObject
{
    Q_OBJECT
public:
    enum UpdateState
    {
        NoNewVersion = 1,
        NewVersionAvailable = 2,
        CheckFailed = 3,
        CheckTimedOut = 4
    };

    VNUpdate();
    explicit VNUpdate(QObject* parent);
    ~VNUpdate() override;

    static void SetSoftwareVersion(const QString& version);

    // Starts a check; false only when no request could be created. The
    // arguments go under "ch", "lang", "lic" and "ts_inst"; the last is the
    // request's user agent.
    bool CheckForUpdate(const QString& channel, const QString& language, const QString& licence,
                        const QDateTime& installTime, const QByteArray& userAgent);

    QString GetNewVersion() const;
    QString GetDownloadLink() const;
    QString GetReleaseNotesLink() const;
    int LastUpdateState() const;
    // How many checks were asked for in this object's life.
    int GetRequestCount() const;

signals:
    void UpdateRequestFinished(int state);
    void UpdateProgressRangeChanged(int minimum, int maximum);
    void UpdateProgressValueChanged(int value);

private slots:
    void OnUpdateReady();
    void OnUpdateTimeout();

private:
    VNUpdatePrivate* d;
};
