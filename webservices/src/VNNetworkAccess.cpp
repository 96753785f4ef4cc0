/*
 * Sends web requests through one shared access manager, after probing for a network configuration
 * and proxy that work. A request is sent directly when no check is due, handed a null access
 * object when offline, or queued while an update runs. The update tries candidate configurations
 * in turn and the proxies of each, one probe at a time; a reply, a timeout or a configuration
 * change moves it on. Its end releases the queue, with this object on success and null on failure.
 * The registry of live requests is shared between threads and guarded by a lock.
 */
#include "private/VNNetworkAccess.h"

#include "KLLog.h"
#include "VNNetworkManager.h"
#include "VNNetworkRequest.h"
#include "private/VNNetworkSeams.h"

#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtNetwork/QNetworkReply>

// Qt marks its network configuration classes as deprecated; the matching pop is at the end.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace
{
const char* const AccessLogPath = "src\\VNNetworkAccess";
}

VNNetworkAccess::VNNetworkAccess(VNNetworkManager* manager)
    : m_pManager(manager)
    , m_pProbeTimer(new QTimer(this))
{
    // Applies to the whole application, not just to this object's requests.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_pConfigurationSource = VNNetworkSeams::CreateConfigurationSource(this);
    connect(m_pConfigurationSource, &VNNetworkConfigurationSource::ConfigurationAdded, this, &VNNetworkAccess::OnConfigurationAdded);
    connect(m_pConfigurationSource, &VNNetworkConfigurationSource::ConfigurationChanged, this, &VNNetworkAccess::OnConfigurationChanged);
    connect(m_pConfigurationSource, &VNNetworkConfigurationSource::ConfigurationRemoved, this, &VNNetworkAccess::OnConfigurationRemoved);
    connect(m_pConfigurationSource, &VNNetworkConfigurationSource::OnlineStateChanged, this, &VNNetworkAccess::OnOnlineStatusChanged);
    m_pProbeTimer->setSingleShot(true);
    // The probe runs on the manager's thread: the update is posted so that it
    // starts there, before any request handed over later.
    if (CheckOnline())
        QMetaObject::invokeMethod(this, [this]() { UpdateNetworkConfiguration(); }, Qt::QueuedConnection);
    connect(m_pProbeTimer, &QTimer::timeout, this, &VNNetworkAccess::OnRequestTimeout);
}

VNNetworkAccess::~VNNetworkAccess()
{
    {
        QReadLocker locker(&m_registryLock);
        KL_LOG_ERROR(AccessLogPath, QStringLiteral("Current requests number = %1").arg(m_registry.size()));
    }
    delete m_pAccessManager;
}

VNNetworkRequest* VNNetworkAccess::CreateRequest(const QString& url)
{
    auto* request = new VNNetworkRequest(url);
    // An object can only be pushed away from its current thread, so the move happens here, before
    // the request is registered.
    request->moveToThread(m_pManager);
    QWriteLocker locker(&m_registryLock);
    m_registry.insert(request);
    return request;
}

QNetworkAccessManager* VNNetworkAccess::GetAccessManager() const
{
    return m_pAccessManager;
}

// May be given a pointer that is already released: it is only looked up until the registry
// confirms it. The read lock is held while the handler is cleared, so OnDeleteRequest, which needs
// the write lock first, cannot free the request meanwhile.
void VNNetworkAccess::DetachRequest(VNNetworkRequest* request)
{
    QReadLocker locker(&m_registryLock);
    if (m_registry.count(request))
        request->SetDataHandler(nullptr, nullptr);
}

bool VNNetworkAccess::CheckOnline()
{
    const bool online = m_pConfigurationSource->IsOnline();
    // Being offline leaves the check due, so the next request asks again.
    m_networkCheckDue = online ? 0 : 1;
    return online;
}

bool VNNetworkAccess::IsNetworkCheckDue() const
{
    return m_networkCheckDue != 0;
}

void VNNetworkAccess::SendQueuedRequests(VNNetworkAccess* access)
{
    // The queue is emptied before sending, so a request queued during the loop cannot disturb the
    // iteration. The set is ordered by address, not by arrival.
    const std::set<VNNetworkRequest*> queue = std::move(m_queue);
    m_queue.clear();
    for (VNNetworkRequest* request : queue)
        request->SendRequest(access);
}

void VNNetworkAccess::OnSendRequest(VNNetworkRequest* pRequest)
{
    {
        QReadLocker locker(&m_registryLock);
        // The request may have been released before this slot ran, so its pointer must not be used
        // until it is found here.
        if (!m_registry.count(pRequest))
            return;
    }
    if (!IsNetworkCheckDue())
    {
        pRequest->SendRequest(this);
        return;
    }
    if (!CheckOnline())
    {
        pRequest->SendRequest(nullptr);
        return;
    }
    // Has to come before the update, which empties the queue at once when there are no
    // configurations. If an update is already running, the call below returns and the request
    // waits for that one's end.
    m_queue.insert(pRequest);
    UpdateNetworkConfiguration();
}

void VNNetworkAccess::OnDeleteRequest(VNNetworkRequest* pRequest)
{
    {
        QWriteLocker locker(&m_registryLock);
        // A second release of the same pointer stops here, before touching the object.
        if (!m_registry.erase(pRequest))
            return;
        // Otherwise the end of a running update would send a request that is already gone.
        m_queue.erase(pRequest);
    }
    pRequest->SetDataHandler(nullptr, nullptr);
    disconnect(pRequest, &VNNetworkRequest::Finished, nullptr, nullptr);
    // Deferred to the event loop, so a call of the request still in progress can finish first.
    pRequest->deleteLater();
}

void VNNetworkAccess::UpdateNetworkConfiguration()
{
    // The current entry, the probe reply and the timer exist once, so two updates cannot overlap.
    if (m_updateRunning)
        return;
    KL_LOG_ERROR(AccessLogPath, QStringLiteral("Update network configuration."));
    // Created on the first update rather than in the constructor, so that it belongs to the thread
    // the updates run on.
    if (!m_pAccessManager)
        m_pAccessManager = new QNetworkAccessManager(this);
    const QList<QNetworkConfiguration> configurations = m_pConfigurationSource->DiscoveredConfigurations();
    if (configurations.isEmpty())
    {
        SendQueuedRequests(nullptr);
        return;
    }
    // The proxy lists start empty and are filled only when a configuration's turn comes.
    for (const QNetworkConfiguration& configuration : configurations)
        m_candidates.append(Entry{configuration, {}});
    TryNextConfiguration();
}

// Needs at least one candidate, since takeFirst must not be called on an empty list; the callers
// check or add one first.
void VNNetworkAccess::TryNextConfiguration()
{
    m_updateRunning = true;
    m_current = m_candidates.takeFirst();
    m_current.proxies = VNNetworkSeams::QueryProxies(QNetworkProxyQuery(m_current.configuration, VNNetworkSeams::ProbeTarget()));
    // Without an answer one default proxy stands in, so the configuration still gets one probe.
    if (m_current.proxies.isEmpty())
        m_current.proxies.append(QNetworkProxy());
    // Setting a configuration makes the access manager open a session of its
    // own, which Qt leaks at exit: only a change of configuration is set.
    if (m_current.configuration.isValid() && m_current.configuration != m_pAccessManager->configuration())
        m_pAccessManager->setConfiguration(m_current.configuration);
    TryNextProxy();
}

// Needs at least one proxy left in the current entry. With proxies p and q for a first
// configuration and r for a second, the probes run p, q, r until one succeeds.
void VNNetworkAccess::TryNextProxy()
{
    const QNetworkProxy proxy = m_current.proxies.takeFirst();
    // The password stays out of the log.
    KL_LOG_ERROR(AccessLogPath, QStringLiteral("Try with proxy settings: type = %1, host name = %2, port = %3, user = %4, pass = %5")
                                    .arg(int(proxy.type()))
                                    .arg(proxy.hostName())
                                    .arg(proxy.port())
                                    .arg(proxy.user(), QStringLiteral("***")));
    m_pAccessManager->setProxy(proxy);
    m_pProbeReply = m_pAccessManager->get(QNetworkRequest(VNNetworkSeams::ProbeTarget()));
    connect(m_pProbeReply, &QNetworkReply::finished, this, &VNNetworkAccess::OnConfigurationRequestFinished);
    // Starting a running timer restarts it, so each probe gets the full time.
    m_pProbeTimer->start(VNNetworkSeams::ProbeTimeout());
}

void VNNetworkAccess::AbandonProbe()
{
    m_pProbeTimer->stop();
    if (!m_pProbeReply)
        return;
    // Cut off first, so that the dropped reply cannot end the next probe in its place.
    disconnect(m_pProbeReply, &QNetworkReply::finished, this, &VNNetworkAccess::OnConfigurationRequestFinished);
    m_pProbeReply->deleteLater();
    m_pProbeReply = nullptr;
}

// The probing ended without reaching the network: the queue fails and the next
// request that finds a check due starts a new update.
void VNNetworkAccess::EndUpdateFailed()
{
    m_updateRunning = false;
    SendQueuedRequests(nullptr);
}

void VNNetworkAccess::OnConfigurationRequestFinished()
{
    // Stopped first, or the timeout could move on a second time for the same probe.
    m_pProbeTimer->stop();
    QNetworkReply* reply = m_pProbeReply;
    m_pProbeReply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    // Any error counts as not reached, including an HTTP error status from the probe target.
    // Remaining proxies are tried before the next configuration.
    if (reply->error() != QNetworkReply::NoError)
    {
        KL_LOG_ERROR(AccessLogPath, QStringLiteral("anavailable: %1").arg(int(reply->error())));
        if (!m_current.proxies.isEmpty())
            TryNextProxy();
        else if (!m_candidates.isEmpty())
            TryNextConfiguration();
        else
            EndUpdateFailed();
        return;
    }
    KL_LOG_ERROR(AccessLogPath, QStringLiteral("successfully"));
    // The access manager keeps the configuration and proxy that just worked, so the untried rest
    // is dropped.
    m_current.proxies.clear();
    m_candidates.clear();
    m_updateRunning = false;
    SendQueuedRequests(this);
}

// A silent probe is given up and then handled like a failed one.
void VNNetworkAccess::OnRequestTimeout()
{
    AbandonProbe();
    if (!m_current.proxies.isEmpty())
        TryNextProxy();
    else if (!m_candidates.isEmpty())
        TryNextConfiguration();
    else
        EndUpdateFailed();
}

// Uses the access manager unchecked; both callers return early while there is none.
bool VNNetworkAccess::IsActiveConfiguration(const QNetworkConfiguration& configuration) const
{
    return configuration.identifier() == m_pAccessManager->activeConfiguration().identifier();
}

void VNNetworkAccess::OnConfigurationAdded(const QNetworkConfiguration& configuration)
{
    // Outside an update nothing is stored, because the next update asks for the full list again.
    if (m_updateRunning)
        m_candidates.append(Entry{configuration, {}});
}

void VNNetworkAccess::OnConfigurationChanged(const QNetworkConfiguration& configuration)
{
    if (!m_pAccessManager)
        return;
    if (!m_updateRunning)
    {
        // Only a change to the configuration in use matters here; it makes the next request check
        // the network first.
        if (IsActiveConfiguration(configuration))
            m_networkCheckDue = 1;
        return;
    }
    if (configuration == m_current.configuration)
    {
        AbandonProbe();
        m_current.proxies.clear();
        // Put back at the front to be tried again at once, with its proxies queried anew.
        m_candidates.prepend(Entry{configuration, {}});
        TryNextConfiguration();
        return;
    }
    for (const Entry& entry : qAsConst(m_candidates))
    {
        // Still waiting, so it keeps its place and is not entered twice.
        if (entry.configuration == configuration)
            return;
    }
    m_candidates.append(Entry{configuration, {}});
}

void VNNetworkAccess::OnConfigurationRemoved(const QNetworkConfiguration& configuration)
{
    if (!m_pAccessManager)
        return;
    if (!m_updateRunning)
    {
        if (IsActiveConfiguration(configuration))
            m_networkCheckDue = 1;
        return;
    }
    // The configuration being probed is gone, so its remaining proxies are pointless and the next
    // candidate takes over.
    if (configuration == m_current.configuration)
    {
        AbandonProbe();
        m_current.proxies.clear();
        if (!m_candidates.isEmpty())
            TryNextConfiguration();
        else
            EndUpdateFailed();
        return;
    }
    for (int i = 0; i < m_candidates.size(); ++i)
    {
        if (m_candidates.at(i).configuration == configuration)
        {
            m_candidates.removeAt(i);
            return;
        }
    }
}

void VNNetworkAccess::OnOnlineStatusChanged(bool)
{
    // Set for going online and offline alike; the actual state is asked for when the next request
    // arrives.
    m_networkCheckDue = 1;
}

QT_WARNING_POP
