/*
 * Keeps the replaceable surroundings of the network code in one set of values behind one mutex.
 * Setters store a value and getters return a copy, while CreateConfigurationSource and
 * QueryProxies call the stored function, or use the system's when it is empty. A change reaches
 * only later reads, so it must be made before the code that depends on it asks.
 */
#include "private/VNNetworkSeams.h"

#include "private/VNSystemConfigurationSource.h"
#include "private/VNWebServiceSite.h"

#include <QtCore/QMutex>
#include <QtNetwork/QNetworkProxyFactory>

namespace
{
// The initialisers are the built-in values; Reset restores them by assigning a fresh object.
struct SeamValues
{
    VNNetworkSeams::SourceFactory factory;
    VNNetworkSeams::ProxyQuery proxyQuery;
    QUrl probeTarget = QUrl(VNWebServiceSite::SiteAddress() + QLatin1Char('/'));
    int probeTimeout = 5000;
    int tickInterval = 1000;
};

QMutex& SeamMutex()
{
    static QMutex mutex;
    return mutex;
}

// Returns a bare reference, so callers hold SeamMutex for as long as they use it.
SeamValues& Seams()
{
    static SeamValues values;
    return values;
}
} // namespace

void VNNetworkSeams::SetConfigurationSourceFactory(const SourceFactory& factory)
{
    QMutexLocker locker(&SeamMutex());
    Seams().factory = factory;
}

VNNetworkConfigurationSource* VNNetworkSeams::CreateConfigurationSource(QObject* parent)
{
    // Copied under the lock but called outside it, so a factory may use these functions itself
    // without a deadlock.
    SourceFactory factory;
    {
        QMutexLocker locker(&SeamMutex());
        factory = Seams().factory;
    }
    if (factory)
        return factory(parent);
    return new VNSystemConfigurationSource(parent);
}

void VNNetworkSeams::SetProxyQuery(const ProxyQuery& query)
{
    QMutexLocker locker(&SeamMutex());
    Seams().proxyQuery = query;
}

QList<QNetworkProxy> VNNetworkSeams::QueryProxies(const QNetworkProxyQuery& query)
{
    // The lock covers only the copy, so a slow proxy lookup doesn't hold up the other settings.
    ProxyQuery proxyQuery;
    {
        QMutexLocker locker(&SeamMutex());
        proxyQuery = Seams().proxyQuery;
    }
    if (proxyQuery)
        return proxyQuery(query);
    return QNetworkProxyFactory::systemProxyForQuery(query);
}

void VNNetworkSeams::SetProbeTarget(const QUrl& url)
{
    QMutexLocker locker(&SeamMutex());
    Seams().probeTarget = url;
}

QUrl VNNetworkSeams::ProbeTarget()
{
    QMutexLocker locker(&SeamMutex());
    return Seams().probeTarget;
}

void VNNetworkSeams::SetProbeTimeout(int milliseconds)
{
    QMutexLocker locker(&SeamMutex());
    Seams().probeTimeout = milliseconds;
}

int VNNetworkSeams::ProbeTimeout()
{
    QMutexLocker locker(&SeamMutex());
    return Seams().probeTimeout;
}

void VNNetworkSeams::SetUpdateTickInterval(int milliseconds)
{
    QMutexLocker locker(&SeamMutex());
    Seams().tickInterval = milliseconds;
}

int VNNetworkSeams::UpdateTickInterval()
{
    QMutexLocker locker(&SeamMutex());
    return Seams().tickInterval;
}

void VNNetworkSeams::Reset()
{
    QMutexLocker locker(&SeamMutex());
    Seams() = SeamValues();
}
