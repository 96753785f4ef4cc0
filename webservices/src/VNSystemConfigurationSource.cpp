/*
 * Adapts Qt's network configuration manager to the source interface: questions go straight to it,
 * and its signals are passed on as the interface's own.
 */
#include "private/VNSystemConfigurationSource.h"

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

VNSystemConfigurationSource::VNSystemConfigurationSource(QObject* parent)
    : VNNetworkConfigurationSource(parent)
    , m_pManager(new QNetworkConfigurationManager(this))
{
    // Signals are linked to signals, so no slot is needed; the manager is a child of this object
    // and goes with it.
    connect(m_pManager, &QNetworkConfigurationManager::configurationAdded, this, &VNNetworkConfigurationSource::ConfigurationAdded);
    connect(m_pManager, &QNetworkConfigurationManager::configurationChanged, this, &VNNetworkConfigurationSource::ConfigurationChanged);
    connect(m_pManager, &QNetworkConfigurationManager::configurationRemoved, this, &VNNetworkConfigurationSource::ConfigurationRemoved);
    connect(m_pManager, &QNetworkConfigurationManager::onlineStateChanged, this, &VNNetworkConfigurationSource::OnlineStateChanged);
}

bool VNSystemConfigurationSource::IsOnline() const
{
    return m_pManager->isOnline();
}

QList<QNetworkConfiguration> VNSystemConfigurationSource::DiscoveredConfigurations() const
{
    // Configurations the system knows but can't reach at present are left out.
    return m_pManager->allConfigurations(QNetworkConfiguration::Discovered);
}

QT_WARNING_POP
