#pragma once
// The one process-wide network manager. It is a thread of its own: the network
// access object, every request and every reply live on it, so the caller's
// thread never waits for the network.

#include "webservices_export.h"

#include <QtCore/QString>
#include <QtCore/QThread>

class VNNetworkRequest;
class VNNetworkManagerPrivate;

class WEBSERVICES_EXPORT VNNetworkManager : public QThread
{
    Q_OBJECT
public:
    // Creates the manager; an empty address selects the built-in default.
    static void CreateManager(const QString& url);
    static void ReleaseManager();
    static VNNetworkManager* GetManager();
    // The base address; kept after the manager is released.
    static QString GetWebAPIBaseUrl();

    // A new request for the full address, registered and living on the manager's thread.
    VNNetworkRequest* CreateRequest(const QString& url);
    void SendRequest(VNNetworkRequest* request);
    // Withdraws the request; once this returns its data handler is never called again.
    void ReleaseRequest(VNNetworkRequest* request);

signals:
    void SendRequestPrivate(VNNetworkRequest* request);
    void DeleteRequestPrivate(VNNetworkRequest* request);

private:
    VNNetworkManager();
    ~VNNetworkManager() override;

    VNNetworkManagerPrivate* d;
};
