#pragma once
// What the network access object takes from its surroundings: the source of
// network configurations and online state, the proxy query, the probe target
// and the timer intervals. The program uses the system's; tests put fakes here
// before the manager is created.

#include "webservices_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkConfiguration>
#include <QtNetwork/QNetworkProxy>

#include <functional>

// The bearer configuration classes are deprecated in this Qt but still carry the online state.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

class WEBSERVICES_EXPORT VNNetworkConfigurationSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool IsOnline() const = 0;
    virtual QList<QNetworkConfiguration> DiscoveredConfigurations() const = 0;

signals:
    void ConfigurationAdded(const QNetworkConfiguration& configuration);
    void ConfigurationChanged(const QNetworkConfiguration& configuration);
    void ConfigurationRemoved(const QNetworkConfiguration& configuration);
    void OnlineStateChanged(bool online);
};

namespace VNNetworkSeams
{
using SourceFactory = std::function<VNNetworkConfigurationSource*(QObject* parent)>;
using ProxyQuery = std::function<QList<QNetworkProxy>(const QNetworkProxyQuery& query)>;

// Empty factory / query: the system's.
WEBSERVICES_EXPORT void SetConfigurationSourceFactory(const SourceFactory& factory);
WEBSERVICES_EXPORT VNNetworkConfigurationSource* CreateConfigurationSource(QObject* parent);
WEBSERVICES_EXPORT void SetProxyQuery(const ProxyQuery& query);
WEBSERVICES_EXPORT QList<QNetworkProxy> QueryProxies(const QNetworkProxyQuery& query);
WEBSERVICES_EXPORT void SetProbeTarget(const QUrl& url);
WEBSERVICES_EXPORT QUrl ProbeTarget();
WEBSERVICES_EXPORT void SetProbeTimeout(int milliseconds);
WEBSERVICES_EXPORT int ProbeTimeout();
WEBSERVICES_EXPORT void SetUpdateTickInterval(int milliseconds);
WEBSERVICES_EXPORT int UpdateTickInterval();
// Back to the system's sources and the built-in values.
WEBSERVICES_EXPORT void Reset();
} // namespace VNNetworkSeams

QT_WARNING_POP
