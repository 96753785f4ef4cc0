#pragma once
// The engine behind the network manager, living on the manager's thread. It
// owns the access manager, keeps the registry of live requests and settles how
// to reach the network by probing the discovered configurations and their
// proxies before queued requests go out.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSet>
#include <QtNetwork/QNetworkConfiguration>
#include <QtNetwork/QNetworkProxy>

#include <set>

// The bearer configuration classes are deprecated in this Qt but still carry the online state.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class VNNetworkConfigurationSource;
class VNNetworkManager;
class VNNetworkRequest;

class VNNetworkAccess : public QObject
{
    Q_OBJECT
public:
    explicit VNNetworkAccess(VNNetworkManager* manager);
    ~VNNetworkAccess() override;

    // On the caller's thread: constructs, moves and registers a request.
    VNNetworkRequest* CreateRequest(const QString& url);
    QNetworkAccessManager* GetAccessManager() const;
    // On the caller's thread: clears the request's data handler while it is
    // registered, so no handler call follows the caller's release.
    void DetachRequest(VNNetworkRequest* request);

signals:
    void DeleteRequest();

public slots:
    void OnSendRequest(VNNetworkRequest* pRequest);
    void OnDeleteRequest(VNNetworkRequest* pRequest);

private slots:
    void OnConfigurationAdded(const QNetworkConfiguration& configuration);
    void OnConfigurationChanged(const QNetworkConfiguration& configuration);
    void OnConfigurationRemoved(const QNetworkConfiguration& configuration);
    void OnOnlineStatusChanged(bool online);
    void OnConfigurationRequestFinished();
    void OnRequestTimeout();

private:
    struct Entry
    {
        QNetworkConfiguration configuration;
        QList<QNetworkProxy> proxies;
    };

    bool CheckOnline();
    bool IsNetworkCheckDue() const;
    void SendQueuedRequests(VNNetworkAccess* access);
    void UpdateNetworkConfiguration();
    void TryNextConfiguration();
    void TryNextProxy();
    void AbandonProbe();
    void EndUpdateFailed();
    bool IsActiveConfiguration(const QNetworkConfiguration& configuration) const;

    VNNetworkManager* m_pManager;
    VNNetworkConfigurationSource* m_pConfigurationSource;
    QNetworkAccessManager* m_pAccessManager = nullptr;
    int m_networkCheckDue = 1;
    std::set<VNNetworkRequest*> m_registry;
    std::set<VNNetworkRequest*> m_queue;
    QList<Entry> m_candidates;
    Entry m_current;
    QNetworkReply* m_pProbeReply = nullptr;
    QTimer* m_pProbeTimer;
    bool m_updateRunning = false;
    mutable QReadWriteLock m_registryLock{QReadWriteLock::Recursive};
};

QT_WARNING_POP
