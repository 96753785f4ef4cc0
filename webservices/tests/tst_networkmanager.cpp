/*
 * Checks a manager that is itself a thread running requests: its creation and release, and the
 * life of a request from CreateRequest through SendRequest and Finished to ReleaseRequest. A local
 * stub serves the answers, a plain function receives the body away from the test thread, and
 * Finished is counted back on the test thread through a queued connection. Apart from the creation
 * test, a ManagerScope is set up before GetManager is used. Statuses, captured log lines and the
 * requests the stub received decide the result.
 */
#include "VNNetworkManager.h"
#include "VNNetworkRequest.h"
#include "WebTestSupport.h"

#include <QtCore/QIODevice>
#include <QtCore/QThread>
#include <QtTest/QtTest>

namespace
{
// Shared by the handler and the test thread. The mutex guards body; the two atomics can be polled
// without it. offGuiThread starts true and is only ever cleared, so one call on guiThread is
// remembered; with guiThread left null no call can clear it.
struct ManagerTestSink
{
    QMutex mutex;
    QByteArray body;
    std::atomic<int> calls{0};
    std::atomic<bool> offGuiThread{true};
    QThread* guiThread = nullptr;
};

// Expects a ManagerTestSink as context. It drains the device and counts the call only after the
// bytes are in body, so whoever sees calls at 1 also finds that call's data appended.
void ManagerTestHandler(QIODevice* device, void* context)
{
    auto* sink = static_cast<ManagerTestSink*>(context);
    if (QThread::currentThread() == sink->guiThread)
        sink->offGuiThread = false;
    QMutexLocker locker(&sink->mutex);
    sink->body.append(device->readAll());
    ++sink->calls;
}

// Counts the request's Finished signals on the test thread.
struct ManagerTestFinished
{
    // The lambda captures this, so the object must stay where it is; its QObject member rules out
    // copies, and destroying receiver ends the connection.
    explicit ManagerTestFinished(VNNetworkRequest* request)
    {
        QObject::connect(request, &VNNetworkRequest::Finished, &receiver, [this]() { ++count; }, Qt::QueuedConnection);
    }
    QObject receiver;
    int count = 0;
};
} // namespace

class tst_networkmanager : public QObject
{
    Q_OBJECT
private slots:
    void createAndRelease();
    void requests_data();
    void requests();
    void offlineRequestFailsAtOnce();
    void nullRequestsAndDoubleRelease();
    void sendAgainWhileRunning();
    void releaseMidTrickle();
};

void tst_networkmanager::createAndRelease()
{
    WebTest::LogCapture log;
    VNNetworkSeams::SetConfigurationSourceFactory([](QObject* parent) {
        auto network = std::make_shared<WebTest::FakeNetwork>();
        network->online = false;
        return new WebTest::FakeConfigurationSource(parent, network);
    });
    VNNetworkManager::CreateManager(QString());
    QVERIFY(VNNetworkManager::GetManager());
    QCOMPARE(VNNetworkManager::GetWebAPIBaseUrl(), QStringLiteral("https://www.varnexlabs.invalid/api/v1"));
    // A second creation is refused with a log line and leaves the first address in force.
    VNNetworkManager::CreateManager(QStringLiteral("http://other.invalid/api"));
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Multiply creation.")), 1);
    QCOMPARE(VNNetworkManager::GetWebAPIBaseUrl(), QStringLiteral("https://www.varnexlabs.invalid/api/v1"));
    VNNetworkManager::ReleaseManager();
    QVERIFY(!VNNetworkManager::GetManager());
    QCOMPARE(VNNetworkManager::GetWebAPIBaseUrl(), QStringLiteral("https://www.varnexlabs.invalid/api/v1"));
    VNNetworkManager::ReleaseManager();
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Multiply release.")), 1);

    VNNetworkManager::CreateManager(QStringLiteral("http://other.invalid/api"));
    QCOMPARE(VNNetworkManager::GetWebAPIBaseUrl(), QStringLiteral("http://other.invalid/api"));
    VNNetworkManager::ReleaseManager();
    // The factory is set through a static function and would otherwise stay in force for the later
    // tests.
    VNNetworkSeams::Reset();
}

void tst_networkmanager::requests_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("agent");
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("logged");

    QTest::newRow("answer with agent") << int(WebTest::StubAnswer::Complete) << 200 << QByteArray("Varnex/2.4 (test)") << true
                                       << int(VNNetworkRequest::Succeeded) << QString();
    QTest::newRow("answer without agent") << int(WebTest::StubAnswer::Complete) << 200 << QByteArray() << true
                                          << int(VNNetworkRequest::Succeeded) << QString();
    QTest::newRow("no handler") << int(WebTest::StubAnswer::Complete) << 200 << QByteArray("a") << false
                                << int(VNNetworkRequest::Succeeded) << QString();
    // The logged numbers are Qt's QNetworkReply errors: 203 for content not found, 2 for a
    // connection closed by the remote host. The space at the end matters, since without it the
    // text for 2 would also match 203.
    QTest::newRow("not found") << int(WebTest::StubAnswer::Complete) << 404 << QByteArray("a") << true
                               << int(VNNetworkRequest::Failed) << QStringLiteral("Network error = 203 ");
    QTest::newRow("cut connection") << int(WebTest::StubAnswer::Cut) << 200 << QByteArray("a") << true
                                    << int(VNNetworkRequest::Failed) << QStringLiteral("Network error = 2 ");
}

void tst_networkmanager::requests()
{
    QFETCH(int, mode);
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, agent);
    QFETCH(bool, withHandler);
    QFETCH(int, status);
    QFETCH(QString, logged);

    WebTest::HttpStub stub;
    const QByteArray body("<core>answer body</core>");
    // Registered without the query: the stub finds the answer by path, although the request asks
    // for /api/v1/thing?x=1.
    stub.SetAnswer(QStringLiteral("/api/v1/thing"), WebTest::StubAnswer{httpStatus, body, WebTest::StubAnswer::Mode(mode)});
    WebTest::LogCapture log;
    WebTest::ManagerScope scope(stub);
    VNNetworkManager* manager = VNNetworkManager::GetManager();

    ManagerTestSink sink;
    sink.guiThread = QThread::currentThread();
    const QString url = stub.Url(QStringLiteral("/api/v1/thing?x=1"));
    VNNetworkRequest* request = manager->CreateRequest(url);
    QCOMPARE(int(request->GetStatus()), int(VNNetworkRequest::NotStarted));
    // The request belongs to the manager's thread, so its signals reach this test as queued
    // events.
    QCOMPARE(request->thread(), static_cast<QThread*>(manager));
    if (withHandler)
        request->SetDataHandler(&ManagerTestHandler, &sink);
    request->SetUserAgent(agent);
    ManagerTestFinished finished(request);
    manager->SendRequest(request);
    QTRY_COMPARE(finished.count, 1);
    QCOMPARE(int(request->GetStatus()), status);
    manager->ReleaseRequest(request);

    // The request is released, so no handler call can still be writing and body is read without
    // the lock.
    if (status == VNNetworkRequest::Succeeded && withHandler)
    {
        QCOMPARE(sink.body, body);
        QVERIFY(sink.offGuiThread);
    }
    if (!logged.isEmpty())
    {
        QCOMPARE(WebTest::LogCapture::Count(logged), 1);
        QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("\"%1\"").arg(url)), 1);
    }
    const QByteArray head = stub.Requests().constLast();
    QVERIFY(head.startsWith("GET /api/v1/thing?x=1 HTTP/1.1"));
    // Without an agent of its own the request carries only the access manager's default one.
    if (!agent.isEmpty())
        QVERIFY(head.contains("User-Agent: " + agent));
    else
        QVERIFY(!head.contains("Varnex"));
    // The no-cache header is tied to the agent: the row with agent "a" expects it, the row with an
    // empty agent expects none.
    QCOMPARE(head.contains("Cache-Control: no-cache"), !agent.isEmpty());
}

void tst_networkmanager::offlineRequestFailsAtOnce()
{
    WebTest::HttpStub stub;
    WebTest::LogCapture log;
    WebTest::ManagerScope scope(stub, {QNetworkProxy(QNetworkProxy::NoProxy)}, false);
    VNNetworkManager* manager = VNNetworkManager::GetManager();
    VNNetworkRequest* request = manager->CreateRequest(stub.Url(QStringLiteral("/")));
    ManagerTestFinished finished(request);
    manager->SendRequest(request);
    QTRY_COMPARE(finished.count, 1);
    QCOMPARE(int(request->GetStatus()), int(VNNetworkRequest::Failed));
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("No network.")), 1);
    QVERIFY(stub.Requests().isEmpty());
    manager->ReleaseRequest(request);
}

void tst_networkmanager::nullRequestsAndDoubleRelease()
{
    WebTest::HttpStub stub;
    WebTest::ManagerScope scope(stub);
    VNNetworkManager* manager = VNNetworkManager::GetManager();
    manager->SendRequest(nullptr);
    manager->ReleaseRequest(nullptr);
    VNNetworkRequest* request = manager->CreateRequest(stub.Url(QStringLiteral("/")));
    QPointer<VNNetworkRequest> watch(request);
    manager->ReleaseRequest(request);
    QTRY_VERIFY(watch.isNull());
    // The pointer is dangling now; the manager has to recognise that without dereferencing it.
    manager->ReleaseRequest(request);
    // A request released before its hand-over is never started.
    VNNetworkRequest* second = manager->CreateRequest(stub.Url(QStringLiteral("/released")));
    QPointer<VNNetworkRequest> secondWatch(second);
    manager->ReleaseRequest(second);
    manager->SendRequest(second);
    QTRY_VERIFY(secondWatch.isNull());
    // A third request run to its end gives a wrongly started second one time to reach the stub;
    // without it the last check would prove little.
    VNNetworkRequest* third = manager->CreateRequest(stub.Url(QStringLiteral("/")));
    ManagerTestFinished finished(third);
    manager->SendRequest(third);
    QTRY_COMPARE(finished.count, 1);
    manager->ReleaseRequest(third);
    QVERIFY(!stub.Targets().contains(QStringLiteral("/released")));
}

void tst_networkmanager::sendAgainWhileRunning()
{
    WebTest::HttpStub stub;
    stub.SetAnswer(QStringLiteral("/slow"), WebTest::StubAnswer{200, QByteArray(), WebTest::StubAnswer::Silent});
    WebTest::ManagerScope scope(stub);
    VNNetworkManager* manager = VNNetworkManager::GetManager();
    VNNetworkRequest* request = manager->CreateRequest(stub.Url(QStringLiteral("/slow")));
    ManagerTestFinished finished(request);
    manager->SendRequest(request);
    QTRY_COMPARE(stub.Requests().size(), 2); // the probe, then the request
    stub.SetAnswer(QStringLiteral("/slow"), WebTest::StubAnswer{200, "late", WebTest::StubAnswer::Complete});
    // Sending again while the first run waits in silence must lead to one Finished with Succeeded.
    // The answer is replaced first, so that a new run finds data.
    manager->SendRequest(request);
    QTRY_COMPARE(finished.count, 1);
    QCOMPARE(int(request->GetStatus()), int(VNNetworkRequest::Succeeded));
    manager->ReleaseRequest(request);
    // Lets events already queued be delivered, so that a stray second Finished would show in the
    // count.
    QTest::qWait(0);
    QCOMPARE(finished.count, 1);
}

void tst_networkmanager::releaseMidTrickle()
{
    WebTest::HttpStub stub;
    stub.SetAnswer(QStringLiteral("/trickle"), WebTest::StubAnswer{200, "first", WebTest::StubAnswer::Partial});
    WebTest::ManagerScope scope(stub);
    VNNetworkManager* manager = VNNetworkManager::GetManager();
    auto* sink = new ManagerTestSink;
    VNNetworkRequest* request = manager->CreateRequest(stub.Url(QStringLiteral("/trickle")));
    request->SetDataHandler(&ManagerTestHandler, sink);
    manager->SendRequest(request);
    // Waits until the handler has run once and the stub holds the open connection, so that the
    // release falls in the middle of an answer.
    QTRY_VERIFY(sink->calls >= 1);
    QTRY_COMPARE(stub.PartialSockets().size(), 1);
    QPointer<QTcpSocket> socket = stub.PartialSockets().constFirst();
    manager->ReleaseRequest(request);
    // The context may go at once: no handler call follows the release.
    delete sink;
    // More data comes after the sink is gone: a late handler call would touch freed memory.
    stub.PushMore(QByteArray(4096, 'x'));
    // The dropped reply closes the connection.
    QTRY_VERIFY(socket.isNull());
}

VARNEX_TEST_MAIN(tst_networkmanager)
#include "tst_networkmanager.moc"
