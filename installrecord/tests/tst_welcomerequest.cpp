/*
 * Drives a VNWelcomeRequest against a local HTTP stub and checks its outcome from outside. In the
 * usual path a test prepares the stub's answer, puts a manager scope over the stub, sends the
 * request and waits for Finished. It then compares the opened links, the log lines or the
 * addresses the stub received. The outcomes covered are good and bad answers, time-outs, a
 * repeated send, a missing manager, no network and destruction in mid-answer. The time-out length
 * is static and shared by all tests, so it is put back after each one.
 */
#include "InstallRecordTestSupport.h"
#include "VNNetworkManager.h"
#include "VNWelcomeRequest.h"
#include "VNWelcomeRequestPrivate.h"
#include "WebTestSupport.h"

namespace
{
const QString WelcomePath = QStringLiteral("/api/v1/thankyou.php");
// A fixed moment keeps the address predictable: it shows up as ts_inst=1700000000 in the expected
// targets.
const QDateTime WelcomeTime = QDateTime::fromSecsSinceEpoch(1700000000);

void WelcomeSend(VNWelcomeRequest& welcome, const QString& channel = QStringLiteral("ch1"),
                 const QString& language = QStringLiteral("en"))
{
    // The "0" is what the expected addresses carry as lic=0; only channel and language vary
    // between tests.
    welcome.Send(channel, language, QStringLiteral("0"), WelcomeTime, QByteArray("VarnexInstaller test agent"));
}

// Lets queued signals arrive, so that a second Finished would show.
void WelcomeSettle()
{
    // Several passes are made because handling one queued event can post another.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name without that ending.
class tst_welcomerequest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test and every data row, even a failed one. Without it the 300 ms set by
    // the time-out tests would carry over into the tests that follow.
    void cleanup() { VNWelcomeRequestPrivate::timeoutMilliseconds = 5000; }

    void answers_data()
    {
        // The column names and types must match the QFETCH lines in answers(), since the values
        // are looked up by name and type.
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("logged");

        // The XML escape has to be undone before the link is opened: a=1&amp;b=2 in the body
        // becomes a=1&b=2.
        QTest::newRow("link") << 200 << QByteArray("<?xml version=\"1.0\"?><answer><welcome><link>https://www.varnexlabs.invalid/welcome?a=1&amp;b=2</link></welcome></answer>")
                              << "https://www.varnexlabs.invalid/welcome?a=1&b=2" << QString();
        QTest::newRow("http link, second welcome ignored") << 200 << QByteArray("<a><welcome><link>http://example.invalid/w</link></welcome><welcome><link>http://example.invalid/2</link></welcome></a>")
                                                           << "http://example.invalid/w" << QString();
        QTest::newRow("no link") << 200 << QByteArray("<answer><welcome><other/></welcome></answer>") << QString()
                                 << "Welcome link does not exist";
        // The link must be a direct child of the welcome element; one inside another element
        // counts as absent.
        QTest::newRow("nested link") << 200 << QByteArray("<answer><welcome><box><link>https://example.invalid/</link></box></welcome></answer>")
                                     << QString() << "Welcome link does not exist";
        QTest::newRow("no welcome") << 200 << QByteArray("<answer><link>https://example.invalid/</link></answer>") << QString()
                                    << "Welcome tag does not exist";
        QTest::newRow("malformed") << 200 << QByteArray("<answer><welcome>") << QString() << "Respond xml error:\"";
        // The 1 is not the HTTP code: a 500 answer and a missing network both end in this same
        // status.
        QTest::newRow("server error") << 500 << QByteArray("<answer/>") << QString() << "Welcome request is failed with status 1.";
        // Well-formed XML is not enough, because a link whose scheme is not for the web must be
        // logged and never opened.
        QTest::newRow("file link") << 200 << QByteArray("<welcome><link>file:///etc/passwd</link></welcome>") << QString()
                                   << "Welcome link is not a web page.";
        QTest::newRow("script link") << 200 << QByteArray("<welcome><link>javascript:alert(1)</link></welcome>") << QString()
                                     << "Welcome link is not a web page.";
        // An empty link element differs from a missing one: nothing is opened, and this row
        // expects no particular message.
        QTest::newRow("empty link") << 200 << QByteArray("<welcome><link></link></welcome>") << QString() << QString();
    }

    void answers()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(QString, opened);
        QFETCH(QString, logged);

        // Locals are destroyed in reverse order, so the request goes before the manager scope, and
        // the scope before the stub it was given.
        WebTest::HttpStub stub;
        stub.SetAnswer(WelcomePath, WebTest::StubAnswer{httpStatus, body, WebTest::StubAnswer::Complete});
        InstallRecordTest::LinkRecorder browser;
        WebTest::LogCapture log;
        WebTest::ManagerScope scope(stub);
        VNWelcomeRequest welcome;
        QSignalSpy finished(&welcome, &VNWelcomeRequest::Finished);
        WelcomeSend(welcome);
        QVERIFY(finished.wait(20000));
        WelcomeSettle();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(browser.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        // Rows with an empty text skip this check, so they do not prove that the log stayed
        // silent.
        if (!logged.isEmpty())
            QCOMPARE(WebTest::LogCapture::Count(logged), 1);
        QVERIFY(stub.Requests().constLast().contains("User-Agent: VarnexInstaller test agent"));
    }

    void exactAddress_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("target");

        QTest::newRow("plain") << "ch1" << "en" << "/api/v1/thankyou.php?ch=ch1&os=win&lang=en&lic=0&ts_inst=1700000000";
        // Reserved characters must be escaped or they would split the query: & becomes %26 and #
        // becomes %23. The letter é is sent as its UTF-8 bytes, %C3%A9.
        QTest::newRow("reserved characters") << "a&b#c" << QStringLiteral("\u00e9")
                                             << "/api/v1/thankyou.php?ch=a%26b%23c&os=win&lang=%C3%A9&lic=0&ts_inst=1700000000";
    }

    void exactAddress()
    {
        QFETCH(QString, channel);
        QFETCH(QString, language);
        QFETCH(QString, target);

        WebTest::HttpStub stub;
        stub.SetAnswer(WelcomePath, WebTest::StubAnswer{200, "<welcome/>", WebTest::StubAnswer::Complete});
        WebTest::ManagerScope scope(stub);
        VNWelcomeRequest welcome;
        QSignalSpy finished(&welcome, &VNWelcomeRequest::Finished);
        WelcomeSend(welcome, channel, language);
        QVERIFY(finished.wait(20000));
        // The whole target is compared, so the order of the parameters matters as well as their
        // values.
        QCOMPARE(stub.Targets().constLast(), target);
    }

    void silenceTimesOut()
    {
        // Must be set before the send; it keeps the test short, while the 20000 ms wait below is
        // only an upper limit.
        VNWelcomeRequestPrivate::timeoutMilliseconds = 300;
        WebTest::HttpStub stub;
        stub.SetAnswer(WelcomePath, WebTest::StubAnswer{200, QByteArray(), WebTest::StubAnswer::Silent});
        InstallRecordTest::LinkRecorder browser;
        WebTest::LogCapture log;
        WebTest::ManagerScope scope(stub);
        VNWelcomeRequest welcome;
        QSignalSpy finished(&welcome, &VNWelcomeRequest::Finished);
        WelcomeSend(welcome);
        QVERIFY(finished.wait(20000));
        WelcomeSettle();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Welcome request timeout error.")), 1);
        QVERIFY(browser.urls.isEmpty());
    }

    void timeOutWhileAnswerTrickles()
    {
        // The answer is still arriving on the network thread when the time-out
        // releases the request; nothing of it is read afterwards.
        VNWelcomeRequestPrivate::timeoutMilliseconds = 300;
        WebTest::HttpStub stub;
        stub.SetAnswer(WelcomePath, WebTest::StubAnswer{200, QByteArray(4000, 'x'), WebTest::StubAnswer::Partial});
        InstallRecordTest::LinkRecorder browser;
        WebTest::ManagerScope scope(stub);
        VNWelcomeRequest welcome;
        QSignalSpy finished(&welcome, &VNWelcomeRequest::Finished);
        WelcomeSend(welcome);
        // Waits until the stub holds a half-answered connection, as PushMore is meant to add to an
        // answer already begun.
        QTRY_VERIFY(!stub.PartialSockets().isEmpty());
        // Fifty waits of 10 ms last about 500 ms, longer than the 300 ms time-out, so Finished
        // normally arrives while data is still being pushed.
        for (int i = 0; i < 50 && finished.isEmpty(); ++i)
        {
            stub.PushMore(QByteArray(1000, 'y'));
            QTest::qWait(10);
        }
        // QSignalSpy::wait only notices a new emission, so waiting after Finished had already come
        // would run out and fail.
        if (finished.isEmpty())
            QVERIFY(finished.wait(20000));
        stub.PushMore(QByteArray(1000, 'z'));
        WelcomeSettle();
        QCOMPARE(finished.size(), 1);
        QVERIFY(browser.urls.isEmpty());
    }

    void duplicateSendRefused()
    {
        WebTest::HttpStub stub;
        stub.SetAnswer(WelcomePath, WebTest::StubAnswer{200, "<welcome><link>https://example.invalid/one</link></welcome>",
                                                        WebTest::StubAnswer::Complete});
        InstallRecordTest::LinkRecorder browser;
        WebTest::LogCapture log;
        WebTest::ManagerScope scope(stub);
        VNWelcomeRequest welcome;
        QSignalSpy finished(&welcome, &VNWelcomeRequest::Finished);
        WelcomeSend(welcome);
        // The different channel name marks the second send, which must be refused while the first
        // is still running.
        WelcomeSend(welcome, QStringLiteral("second"));
        // Checked before the event loop runs again, so the refusal has to be logged within the
        // Send call itself.
        QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Duplicate welcome request.")), 1);
        QVERIFY(finished.wait(20000));
        WelcomeSettle();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(browser.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/one"))});
        // One matching target shows that the refused send never reached the stub, and the first
        // request still completes normally.
        QCOMPARE(stub.Targets().filter(QStringLiteral("thankyou")).size(), 1);
    }

    void noManagerStillFinishes()
    {
        // No manager scope is created here, which is the condition under test.
        WebTest::LogCapture log;
        VNWelcomeRequest welcome;
        QSignalSpy finished(&welcome, &VNWelcomeRequest::Finished);
        WelcomeSend(welcome);
        QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Welcome is not available.")), 1);
        // Queued, so that a caller who starts its loop afterwards still sees it.
        QCOMPARE(finished.size(), 0);
        // Finished must come even though nothing was sent, or a caller waiting for it would hang.
        QVERIFY(finished.wait(20000));
        WelcomeSettle();
        QCOMPARE(finished.size(), 1);
    }

    void noNetworkFailsAtOnce()
    {
        WebTest::HttpStub stub;
        stub.SetAnswer(WelcomePath, WebTest::StubAnswer{200, "<welcome><link>https://example.invalid/</link></welcome>",
                                                        WebTest::StubAnswer::Complete});
        InstallRecordTest::LinkRecorder browser;
        WebTest::LogCapture log;
        // The final false makes this scope differ from the others: the request must fail although
        // the stub has a valid answer ready.
        WebTest::ManagerScope scope(stub, {QNetworkProxy(QNetworkProxy::NoProxy)}, false);
        VNWelcomeRequest welcome;
        QSignalSpy finished(&welcome, &VNWelcomeRequest::Finished);
        WelcomeSend(welcome);
        QVERIFY(finished.wait(20000));
        WelcomeSettle();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("No network.")), 1);
        QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Welcome request is failed with status 1.")), 1);
        QVERIFY(browser.urls.isEmpty());
        // An empty list proves that the failure came before any request went out, not from the
        // stub's answer.
        QVERIFY(stub.Targets().filter(QStringLiteral("thankyou")).isEmpty());
    }

    void destroyedWhileRunning()
    {
        WebTest::HttpStub stub;
        stub.SetAnswer(WelcomePath, WebTest::StubAnswer{200, QByteArray(4000, 'x'), WebTest::StubAnswer::Partial});
        WebTest::ManagerScope scope(stub);
        {
            // The inner block ends the request's life while its answer is still incomplete, with
            // the manager and stub still alive.
            VNWelcomeRequest welcome;
            WelcomeSend(welcome);
            QTRY_VERIFY(!stub.PartialSockets().isEmpty());
            stub.PushMore(QByteArray(1000, 'y'));
        }
        // The answer goes on arriving for a released request.
        stub.PushMore(QByteArray(1000, 'z'));
        // Nothing is compared afterwards; the test passes if late data and queued events are
        // handled without a crash.
        WelcomeSettle();
    }
};

// The Q_OBJECT class is defined in this source file, so its moc file has to be included after it.
VARNEX_TEST_MAIN(tst_welcomerequest)
#include "tst_welcomerequest.moc"
