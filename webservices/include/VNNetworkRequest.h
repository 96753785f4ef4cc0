#pragma once
// One GET request to the web service. Made and freed only by the network access
// object; the caller sets a user agent and a data handler, sends it through the
// manager, waits for Finished (queued) and releases it.

#include "webservices_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

class QIODevice;
class VNNetworkAccess;
class VNNetworkRequestPrivate;

class WEBSERVICES_EXPORT VNNetworkRequest : public QObject
{
    Q_OBJECT
    friend class VNNetworkAccess;

public:
    enum Status
    {
        Succeeded = 0,
        Failed = 1,
        Running = 2,
        NotStarted = 3
    };

    // Called on the network thread with the reply whenever data is readable.
    void SetDataHandler(void (*handler)(QIODevice*, void*), void* context);
    void SetUserAgent(const QByteArray& userAgent);
    Status GetStatus() const;

signals:
    void Finished();

private slots:
    void OnReadyRead();
    void OnFinished();

private:
    explicit VNNetworkRequest(const QString& url);
    ~VNNetworkRequest() override;
    void SendRequest(VNNetworkAccess* access);

    VNNetworkRequestPrivate* d;
};
