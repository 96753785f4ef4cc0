#pragma once
// Tells the web service that an installation has taken place and opens the
// welcome page that its answer names in the user's web browser. One request at
// a time; Finished follows every send, whether it was answered, failed, timed
// out or could not be sent at all.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

class VNWelcomeRequestPrivate;

class VNWelcomeRequest : public QObject
{
    Q_OBJECT
public:
    VNWelcomeRequest();
    ~VNWelcomeRequest() override;

    // The texts go under "ch", "lang" and "lic", the time under "ts_inst"; the
    // last argument is the request's user agent.
    void Send(const QString& channel, const QString& language, const QString& licence, const QDateTime& installTime,
              const QByteArray& userAgent);

signals:
    void Finished();

private slots:
    void OnReady();
    void OnRequestTimeout();

private:
    // Reads the answer buffer into the link.
    void ParseAnswer();
    void ClearLink();
    // Withdraws the running request and forgets its answer.
    void EndRequest();

    VNWelcomeRequestPrivate* d;
};
