// Every test class of the editor runs under its application object, which
// never reaches the network here: its manager sees no network at all, so no
// probe of the web service writes to the log while a test reads it.
#include "KLApplication.h"
#include "VNNetworkSeams.h"

namespace
{
class VarnexTestOfflineSource : public VNNetworkConfigurationSource
{
public:
    using VNNetworkConfigurationSource::VNNetworkConfigurationSource;
    bool IsOnline() const override { return false; }
    QList<QNetworkConfiguration> DiscoveredConfigurations() const override { return {}; }
};

const bool varnexTestApplication =
    VarnexTest::SetApplicationFactory([](int& argc, char** argv) -> QApplication* {
        VNNetworkSeams::SetConfigurationSourceFactory(
            [](QObject* parent) -> VNNetworkConfigurationSource* { return new VarnexTestOfflineSource(parent); });
        return new KLApplication(argc, argv);
    });
} // namespace
