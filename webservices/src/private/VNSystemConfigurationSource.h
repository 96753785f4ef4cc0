#pragma once
// The system's network configurations and online state.

#include "VNNetworkSeams.h"

#include <QtNetwork/QNetworkConfigurationManager>

// The bearer configuration classes are deprecated in this Qt but still carry the online state.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

class VNSystemConfigurationSource : public VNNetworkConfigurationSource
{
    Q_OBJECT
public:
    explicit VNSystemConfigurationSource(QObject* parent);
    bool IsOnline() const override;
    QList<QNetworkConfiguration> DiscoveredConfigurations() const override;

private:
    QNetworkConfigurationManager* m_pManager;
};

QT_WARNING_POP
