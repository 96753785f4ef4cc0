/*
 * Runs an update check end to end against a local HTTP stub: the address it asks for, the XML
 * answer it reads, the versions it compares and the state it signals. The usual path is stub
 * answer, ManagerScope, installed version, then UpdateRunCheck, which starts the check and
 * collects the states from UpdateRequestFinished. The installed version is static and shared by
 * all VNUpdate objects, so init clears it before each run. The last tests cover silence, a second
 * check during the first, and a check with no manager.
 */
#include "VNNetworkManager.h"
#include "VNUpdate.h"
#include "WebTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

namespace
{
const QString UpdatePath = QStringLiteral("/api/v1/getcurrentversions.php");

// A null argument leaves its element out, while an empty one writes an empty element. A call with
// "2.4.0", a link and QByteArray() thus yields a core with version and download_link only. The
// other element before core makes the reader search past a sibling.
QByteArray UpdateAnswer(const QByteArray& version, const QByteArray& download, const QByteArray& notes)
{
    QByteArray core = "<core>";
    if (!version.isNull())
        core += "<version>" + version + "</version>";
    if (!notes.isNull())
        core += "<release_notes_link>" + notes + "</release_notes_link>";
    if (!download.isNull())
        core += "<download_link>" + download + "</download_link>";
    return "<?xml version=\"1.0\"?><answer><other/>" + core + "</core></answer>";
}

// Runs one check against the stub and returns the states signalled.
QList<int> UpdateRunCheck(VNUpdate& update)
{
    // The spy is attached before the check starts so that no signal is lost. A check that is
    // refused gives {-1}, silence for 20 seconds an empty list, otherwise the list of states;
    // comparing with a one-element list also catches a double signal within the wait.
    QSignalSpy finished(&update, &VNUpdate::UpdateRequestFinished);
    if (!update.CheckForUpdate(QStringLiteral("release"), QStringLiteral("en"), QStringLiteral("0"),
                               QDateTime::fromSecsSinceEpoch(1700000000), QByteArray("Varnex test agent")))
        return {-1};
    if (!finished.wait(20000))
        return {};
    QList<int> states;
    for (const QList<QVariant>& arguments : qAsConst(finished))
        states.append(arguments.at(0).toInt());
    return states;
}
} // namespace

class tst_update : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void versionComparison_data();
    void versionComparison();
    void answers_data();
    void answers();
    void malformedAfterGoodAnswer();
    void exactAddress_data();
    void exactAddress();
    void silenceTimesOut();
    void secondCheckWhileFirstAnswerQueued();
    void noManager();
};

// Qt Test calls this before each test function and data row, which keeps a version set by one row
// out of the next.
void tst_update::init()
{
    VNUpdate::SetSoftwareVersion(QString());
}

void tst_update::versionComparison_data()
{
    QTest::addColumn<QString>("newVersion");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<int>("state");

    const int newer = VNUpdate::NewVersionAvailable;
    const int same = VNUpdate::NoNewVersion;
    QTest::newRow("2.4.1 over 2.4.0") << "2.4.1" << "2.4.0" << newer;
    QTest::newRow("2.4 over 2.4.0") << "2.4" << "2.4.0" << same;
    QTest::newRow("2.5 beta over 2.4.1") << "2.5 beta" << "2.4.1" << newer;
    // With equal numbers the word decides: no word ranks above beta and beta above alpha, also in
    // mixed case. An rc is not taken as newer than a beta.
    QTest::newRow("release over beta") << "2.4.1" << "2.4.1 beta" << newer;
    QTest::newRow("beta over release") << "2.4.1 beta" << "2.4.1" << same;
    QTest::newRow("Beta over ALPHA") << "2.4.1 Beta" << "2.4.1 ALPHA" << newer;
    QTest::newRow("rc over beta") << "2.4.1 rc" << "2.4.1 beta" << same;
    // A second space changes the reading: 2.4.1 beta 2 is not split into number and word, so it is
    // not newer than 2.4.0, although 2.4.1 alone would be.
    QTest::newRow("three parts taken whole") << "2.4.1 beta 2" << "2.4.0" << same;
    QTest::newRow("older") << "2.3.9" << "2.4" << same;
    QTest::newRow("no installed version") << "0.1" << "" << newer;
}

void tst_update::versionComparison()
{
    QFETCH(QString, newVersion);
    QFETCH(QString, installed);
    QFETCH(int, state);

    WebTest::HttpStub stub;
    // The download link is needed even though only versions matter here, since an answer without
    // one ends as CheckFailed.
    stub.SetAnswer(UpdatePath, WebTest::StubAnswer{200, UpdateAnswer(newVersion.toUtf8(), "http://dl.invalid/x", QByteArray()), WebTest::StubAnswer::Complete});
    WebTest::ManagerScope scope(stub);
    VNUpdate::SetSoftwareVersion(installed);
    VNUpdate update;
    QCOMPARE(UpdateRunCheck(update), QList<int>{state});
    QCOMPARE(update.LastUpdateState(), state);
}

void tst_update::answers_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("logged");

    QTest::newRow("full") << 200 << UpdateAnswer("2.5", "http://dl.invalid/a", "http://notes.invalid/a") << int(VNUpdate::NewVersionAvailable)
                          << "2.5" << "http://dl.invalid/a" << "http://notes.invalid/a" << QString();
    QTest::newRow("no notes") << 200 << UpdateAnswer("2.4.0", "http://dl.invalid/a", QByteArray()) << int(VNUpdate::NoNewVersion)
                              << "2.4.0" << "http://dl.invalid/a" << "" << QString();
    // Inside the first core the last version wins, so 3.0 gives way to 3.1, and the second core
    // with 9.9 and d2 is ignored.
    QTest::newRow("nested and second core")
        << 200 << QByteArray("<a><b><core><version>3.0</version><download_link>d1</download_link><version>3.1</version></core></b>"
                             "<core><version>9.9</version><download_link>d2</download_link></core></a>")
        << int(VNUpdate::NewVersionAvailable) << "3.1" << "d1" << "" << QString();
    // What was read is kept even though the check fails: the version and the notes stay readable
    // without a download link.
    QTest::newRow("no download link") << 200 << UpdateAnswer("2.5", QByteArray(), "n") << int(VNUpdate::CheckFailed) << "2.5" << "" << "n" << QString();
    QTest::newRow("no core") << 200 << QByteArray("<answer><version>2.5</version></answer>") << int(VNUpdate::CheckFailed) << "" << "" << ""
                             << QStringLiteral("Core element not found.");
    // Unlike the row without a link, a broken document leaves no text at all, not even the 2.5
    // that stands before the error.
    QTest::newRow("malformed") << 200 << QByteArray("<core><version>2.5</core>") << int(VNUpdate::CheckFailed) << "" << "" << ""
                               << QStringLiteral("Respond xml error:\"");
    QTest::newRow("server error") << 500 << UpdateAnswer("2.5", "d", "n") << int(VNUpdate::CheckFailed) << "" << "" << ""
                                  << QStringLiteral("Update request failed.");
}

void tst_update::answers()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(int, state);
    QFETCH(QString, version);
    QFETCH(QString, download);
    QFETCH(QString, notes);
    QFETCH(QString, logged);

    WebTest::HttpStub stub;
    stub.SetAnswer(UpdatePath, WebTest::StubAnswer{httpStatus, body, WebTest::StubAnswer::Complete});
    WebTest::LogCapture log;
    WebTest::ManagerScope scope(stub);
    VNUpdate::SetSoftwareVersion(QStringLiteral("2.4"));
    VNUpdate update;
    QCOMPARE(update.LastUpdateState(), int(VNUpdate::NoNewVersion));
    QSignalSpy range(&update, &VNUpdate::UpdateProgressRangeChanged);
    QCOMPARE(UpdateRunCheck(update), QList<int>{state});
    QCOMPARE(range.size(), 1);
    // The range 0 to 10 is announced once and is the scale for the progress values.
    QCOMPARE(range.at(0), (QList<QVariant>{0, 10}));
    QCOMPARE(update.LastUpdateState(), state);
    QCOMPARE(update.GetNewVersion(), version);
    QCOMPARE(update.GetDownloadLink(), download);
    QCOMPARE(update.GetReleaseNotesLink(), notes);
    if (!logged.isEmpty())
        QCOMPARE(WebTest::LogCapture::Count(logged), 1);
    QVERIFY(stub.Requests().constLast().contains("User-Agent: Varnex test agent"));
}

void tst_update::malformedAfterGoodAnswer()
{
    WebTest::HttpStub stub;
    stub.SetAnswer(UpdatePath, WebTest::StubAnswer{200, UpdateAnswer("2.5", "d", "n"), WebTest::StubAnswer::Complete});
    WebTest::ManagerScope scope(stub);
    VNUpdate::SetSoftwareVersion(QStringLiteral("2.4"));
    VNUpdate update;
    QCOMPARE(UpdateRunCheck(update), QList<int>{VNUpdate::NewVersionAvailable});
    stub.SetAnswer(UpdatePath, WebTest::StubAnswer{200, "<core><version>", WebTest::StubAnswer::Complete});
    // A broken answer does not leave the earlier answer's texts to decide.
    QCOMPARE(UpdateRunCheck(update), QList<int>{VNUpdate::CheckFailed});
    QVERIFY(update.GetNewVersion().isEmpty());
    QVERIFY(update.GetDownloadLink().isEmpty());
    QVERIFY(update.GetReleaseNotesLink().isEmpty());
}

void tst_update::exactAddress_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("target");

    QTest::newRow("plain") << "release" << "en"
                           << "/api/v1/getcurrentversions.php?ch=release&os=win&lang=en&lic=0&ts_inst=1700000000";
    // Values are percent-encoded as UTF-8: & becomes %26 and # becomes %23, which would otherwise
    // start a new parameter or a fragment, and the accented e is two bytes, C3 A9, hence %C3%A9.
    QTest::newRow("reserved characters") << "a&b#c" << QStringLiteral("\u00e9")
                                         << "/api/v1/getcurrentversions.php?ch=a%26b%23c&os=win&lang=%C3%A9&lic=0&ts_inst=1700000000";
}

void tst_update::exactAddress()
{
    QFETCH(QString, channel);
    QFETCH(QString, language);
    QFETCH(QString, target);

    WebTest::HttpStub stub;
    stub.SetAnswer(UpdatePath, WebTest::StubAnswer{200, UpdateAnswer("1", "d", "n"), WebTest::StubAnswer::Complete});
    WebTest::ManagerScope scope(stub);
    VNUpdate update;
    QSignalSpy finished(&update, &VNUpdate::UpdateRequestFinished);
    QVERIFY(update.CheckForUpdate(channel, language, QStringLiteral("0"), QDateTime::fromSecsSinceEpoch(1700000000), QByteArray("agent")));
    QVERIFY(finished.wait(20000));
    QCOMPARE(stub.Targets().constLast(), target);
}

void tst_update::silenceTimesOut()
{
    WebTest::HttpStub stub;
    stub.SetAnswer(UpdatePath, WebTest::StubAnswer{200, QByteArray(), WebTest::StubAnswer::Silent});
    WebTest::ManagerScope scope(stub);
    VNNetworkSeams::SetUpdateTickInterval(30);
    VNUpdate update;
    QSignalSpy values(&update, &VNUpdate::UpdateProgressValueChanged);
    QCOMPARE(UpdateRunCheck(update), QList<int>{VNUpdate::CheckTimedOut});
    QList<int> signalled;
    for (const QList<QVariant>& arguments : qAsConst(values))
        signalled.append(arguments.at(0).toInt());
    // Values 0 to 9 are signalled; where 10, the end of the range, would follow, the check ends
    // with CheckTimedOut instead.
    QCOMPARE(signalled, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(update.LastUpdateState(), int(VNUpdate::CheckTimedOut));
}

void tst_update::secondCheckWhileFirstAnswerQueued()
{
    // The stub answers from its own thread, so the first answer arrives while
    // this thread runs no events: its Finished is queued when the second check starts.
    auto* stub = new WebTest::HttpStub;
    stub->SetAnswer(UpdatePath, WebTest::StubAnswer{500, "no", WebTest::StubAnswer::Complete});
    WebTest::LogCapture log;
    WebTest::ManagerScope scope(*stub);
    QThread stubThread;
    // Moved from the thread it still belongs to, as Qt requires; it was created without a parent,
    // which would forbid the move.
    stub->moveToThread(&stubThread);
    stubThread.start();

    VNUpdate update;
    QSignalSpy finished(&update, &VNUpdate::UpdateRequestFinished);
    QVERIFY(update.CheckForUpdate(QStringLiteral("release"), QStringLiteral("en"), QStringLiteral("0"), QDateTime::fromSecsSinceEpoch(1), "agent"));
    QElapsedTimer clock;
    clock.start();
    // Polls the log without running events. A QTRY macro or qWait here would deliver the first
    // Finished and spoil the case under test.
    while (WebTest::LogCapture::Count(QStringLiteral("Network error = ")) == 0 && clock.elapsed() < 20000)
        QThread::yieldCurrentThread();
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Network error = ")), 1);
    QVERIFY(update.CheckForUpdate(QStringLiteral("release"), QStringLiteral("en"), QStringLiteral("0"), QDateTime::fromSecsSinceEpoch(1), "agent"));
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Duplicate an update request.")), 1);
    // The first check's Finished was queued before the second request existed,
    // so it is delivered before the second one's.
    QVERIFY(finished.wait(20000));
    // Both requests fail on the network, hence two error lines below, but only the second check's
    // failure is signalled and logged: the queued Finished of the first is dropped.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(VNUpdate::CheckFailed));
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Network error = ")), 2);
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("Update request failed.")), 1);

    // The stub is deleted in its own thread, and the call blocks until that is done. The thread's
    // event loop must still run for this, so quit comes after; the wait is needed because a
    // QThread must not be destroyed while running.
    QMetaObject::invokeMethod(stub, [stub]() { delete stub; }, Qt::BlockingQueuedConnection);
    stubThread.quit();
    stubThread.wait();
}

void tst_update::noManager()
{
    WebTest::LogCapture log;
    VNUpdate update;
    QSignalSpy finished(&update, &VNUpdate::UpdateRequestFinished);
    // No ManagerScope exists here, so the check is refused: it returns false, signals nothing and
    // leaves the initial state.
    QVERIFY(!update.CheckForUpdate(QStringLiteral("release"), QStringLiteral("en"), QStringLiteral("0"), QDateTime::fromSecsSinceEpoch(1), "a"));
    QCOMPARE(finished.size(), 0);
    QCOMPARE(update.LastUpdateState(), int(VNUpdate::NoNewVersion));
    QCOMPARE(WebTest::LogCapture::Count(QStringLiteral("No network manager for an update request.")), 1);
}

VARNEX_TEST_MAIN(tst_update)
#include "tst_update.moc"
