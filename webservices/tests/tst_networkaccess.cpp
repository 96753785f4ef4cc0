/*
 * Tests how the network manager finds a working proxy configuration by probing before it carries
 * out a request. The tests build a local HTTP stub, then a ManagerScope on it with a proxy list
 * and an offline network, and turn the network online afterwards, so that the first request sent
 * sets off the probe. The outcome is read from the request's status, the targets the stub received
 * and counts of log lines. Signals emitted on the scope's source play network changes during or
 * after a probe.
 */
#include "VNNetworkManager.h"
#include "VNNetworkRequest.h"
#include "WebTestSupport.h"

#include <QtTest/QtTest>

namespace
{
// A port on 127.0.0.1 on which nothing listens.
quint16 AccessDeadPort()
{
    // Port 0 lets the system pick a free port. The number is read while the server still listens;
    // its destructor then closes the port, which makes it dead for the caller.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Sends one request and waits for its end; returns its status.
int AccessRunRequest(const QString& url)
{
    VNNetworkManager* manager = VNNetworkManager::GetManager();
    VNNetworkRequest* request = manager->CreateRequest(url);
    QObject receiver;
    int finished = 0;
    // The queued connection runs the lambda on the receiver's thread, here the test thread, while
    // qWaitFor handles events, so the plain int needs no lock. When the function returns, the
    // receiver's destruction ends the connection and with it the use of the local counter.
    QObject::connect(request, &VNNetworkRequest::Finished, &receiver, [&finished]() { ++finished; }, Qt::QueuedConnection);
    manager->SendRequest(request);
    if (!QTest::qWaitFor([&finished]() { return finished > 0; }, VARNEX_TRY_TIMEOUT_MS))
        return -1;
    // Read before the release, after which the request may be deleted.
    const int status = request->GetStatus();
    manager->ReleaseRequest(request);
    return status;
}

const char* const AccessPassword = "s3cret-Pass";
} // namespace

class tst_networkaccess : public QObject
{
    Q_OBJECT
private slots:
    void probing_data();
    void probing();
    void probedConfigurationChanged();
    void probedConfigurationRemoved();
};

void tst_networkaccess::probing_data()
{
    // Each row fixes the proxy list and the outcome. For {1, 2} the dead port adds one unavailable
    // line and the stub then answers, so the request succeeds after two tries; {1, 1} gives two
    // such lines and fails. A probe that times out fails too, but adds no unavailable line.
    QTest::addColumn<QList<int>>("proxyPorts"); // 0: no proxy, 1: a dead port, 2: the stub as proxy
    QTest::addColumn<bool>("probeSilent");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("unavailable");

    QTest::newRow("direct") << QList<int>{0} << false << int(VNNetworkRequest::Succeeded) << 0;
    QTest::newRow("dead proxy, then the stub as proxy") << QList<int>{1, 2} << false << int(VNNetworkRequest::Succeeded) << 1;
    QTest::newRow("every proxy dead") << QList<int>{1, 1} << false << int(VNNetworkRequest::Failed) << 2;
    QTest::newRow("last probe times out") << QList<int>{0} << true << int(VNNetworkRequest::Failed) << 0;
}

void tst_networkaccess::probing()
{
    QFETCH(QList<int>, proxyPorts);
    QFETCH(bool, probeSilent);
    QFETCH(int, status);
    QFETCH(int, unavailable);

    WebTest::HttpStub stub;
    stub.SetAnswer(QStringLiteral("/data"), WebTest::StubAnswer{200, "data", WebTest::StubAnswer::Complete});
    const quint16 deadPort = AccessDeadPort();
    QList<QNetworkProxy> proxies;
    for (int kind : proxyPorts)
    {
        if (kind == 0)
            proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
        else
            proxies.append(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), kind == 1 ? deadPort : stub.serverPort(),
                                         QStringLiteral("proxyuser"), QString::fromLatin1(AccessPassword)));
    }
    WebTest::LogCapture log;
    // A probe that is answered must never run into the timeout, however loaded
    // the machine; only the silent row waits for it to pass.
    VNNetworkSeams::SetProbeTimeout(probeSilent ? 300 : 120000);
    // Offline at creation, so that the first request finds a check due and waits for the probe.
    WebTest::ManagerScope scope(stub, proxies, false);
    if (probeSilent)
        stub.SetAnswer(QStringLiteral("/"), WebTest::StubAnswer{200, QByteArray(), WebTest::StubAnswer::Silent});
    // Names under .invalid do not resolve, so this target can be reached only through the stub
    // acting as proxy. An HTTP proxy receives the full address in the request line, which the
    // Targets check below relies on.
    if (proxyPorts.contains(2))
        VNNetworkSeams::SetProbeTarget(QUrl(QStringLiteral("http://www.varnexlabs.invalid/")));
    // Only the shared flag changes and no signal is emitted, so the one update counted below comes
    // from the request itself.
    scope.network->online = true;

    QCOMPARE(AccessRunRequest(stub.Url(QStringLiteral("/data"))), status);
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Update network configuration.")), 1);
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("anavailable: ")), unavailable);
    // One line per proxy tried. It equals the list's length because in these rows no probe
    // succeeds before the last entry.
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Try with proxy settings: ")), proxyPorts.size());
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("successfully")), status == VNNetworkRequest::Succeeded ? 1 : 0);
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("No network.")), status == VNNetworkRequest::Succeeded ? 0 : 1);
    if (proxyPorts.contains(2))
        QVERIFY(stub.Targets().contains(QStringLiteral("http://www.varnexlabs.invalid/")));

    // An online change makes the next request probe anew, whatever the first update's end.
    stub.SetAnswer(QStringLiteral("/"), WebTest::StubAnswer{200, "site", WebTest::StubAnswer::Complete});
    emit scope.source->OnlineStateChanged(true);
    // With the root answered now, the last proxy decides: {0} and {1, 2} succeed, also in the row
    // that timed out before, while {1, 1} fails again.
    const int expectedSecond = proxyPorts.endsWith(1) ? int(VNNetworkRequest::Failed) : int(VNNetworkRequest::Succeeded);
    QCOMPARE(AccessRunRequest(stub.Url(QStringLiteral("/data"))), expectedSecond);
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Update network configuration.")), 2);

    // The proxies carry this password, so a log line that printed their full settings would be
    // caught here.
    for (const QString& line : WebTest::LogCapture::Taken())
        QVERIFY2(!line.contains(QLatin1String(AccessPassword)), qPrintable(line));
}

void tst_networkaccess::probedConfigurationChanged()
{
    WebTest::HttpStub stub;
    stub.SetAnswer(QStringLiteral("/data"), WebTest::StubAnswer{200, "data", WebTest::StubAnswer::Complete});
    WebTest::LogCapture log;
    WebTest::ManagerScope scope(stub, {QNetworkProxy(QNetworkProxy::NoProxy)}, false);
    stub.SetAnswer(QStringLiteral("/"), WebTest::StubAnswer{200, QByteArray(), WebTest::StubAnswer::Silent});
    scope.network->online = true;

    VNNetworkManager* manager = VNNetworkManager::GetManager();
    VNNetworkRequest* request = manager->CreateRequest(stub.Url(QStringLiteral("/data")));
    QObject receiver;
    int finished = 0;
    connect(request, &VNNetworkRequest::Finished, &receiver, [&finished]() { ++finished; }, Qt::QueuedConnection);
    manager->SendRequest(request);
    // One target means the probe has reached the stub and the request for /data is still held
    // back, so the change below falls within the probe.
    QTRY_COMPARE(stub.Targets().size(), 1);
    // The configuration under probe changes: it is probed again, now answered.
    stub.SetAnswer(QStringLiteral("/"), WebTest::StubAnswer{200, "site", WebTest::StubAnswer::Complete});
    emit scope.source->ConfigurationChanged(QNetworkConfiguration());
    QTRY_COMPARE(finished, 1);
    QCOMPARE(int(request->GetStatus()), int(VNNetworkRequest::Succeeded));
    // One line for the probe given up and one for its repeat.
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Try with proxy settings: ")), 2);
    manager->ReleaseRequest(request);
}

void tst_networkaccess::probedConfigurationRemoved()
{
    WebTest::HttpStub stub;
    WebTest::LogCapture log;
    WebTest::ManagerScope scope(stub, {QNetworkProxy(QNetworkProxy::NoProxy)}, false);
    stub.SetAnswer(QStringLiteral("/"), WebTest::StubAnswer{200, QByteArray(), WebTest::StubAnswer::Silent});
    scope.network->online = true;

    VNNetworkManager* manager = VNNetworkManager::GetManager();
    VNNetworkRequest* request = manager->CreateRequest(stub.Url(QStringLiteral("/data")));
    QObject receiver;
    int finished = 0;
    connect(request, &VNNetworkRequest::Finished, &receiver, [&finished]() { ++finished; }, Qt::QueuedConnection);
    manager->SendRequest(request);
    QTRY_COMPARE(stub.Targets().size(), 1);
    // The only configuration goes away mid-probe: the queue fails without waiting for the time-out.
    emit scope.source->ConfigurationRemoved(QNetworkConfiguration());
    QTRY_COMPARE(finished, 1);
    QCOMPARE(int(request->GetStatus()), int(VNNetworkRequest::Failed));
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("No network.")), 1);
    manager->ReleaseRequest(request);

    // The update ended: an online change lets the next request probe again.
    stub.SetAnswer(QStringLiteral("/"), WebTest::StubAnswer{200, "site", WebTest::StubAnswer::Complete});
    stub.SetAnswer(QStringLiteral("/data"), WebTest::StubAnswer{200, "data", WebTest::StubAnswer::Complete});
    emit scope.source->OnlineStateChanged(true);
    QCOMPARE(AccessRunRequest(stub.Url(QStringLiteral("/data"))), int(VNNetworkRequest::Succeeded));
    // One update for the removed configuration and one after the online change.
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Update network configuration.")), 2);
}

VARNEX_TEST_MAIN(tst_networkaccess)
#include "tst_networkaccess.moc"
