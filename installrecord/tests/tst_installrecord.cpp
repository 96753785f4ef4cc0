/*
 * Runs the whole utility in two ways: inside the test process against a local HTTP stub, and as a
 * separate program that cannot reach the web service. Both runs begin with an earlier version's
 * files in the old folder and check that these arrive in the new one and that the result is 0. The
 * first also follows the welcome request from its address and user agent to the page handed to the
 * desktop.
 */
#include "InstallRecordMain.h"
#include "InstallRecordTestSupport.h"
#include "VNNetworkManager.h"
#include "WebTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

namespace
{
const QString InstallRecordWelcomePath = QStringLiteral("/api/v1/thankyou.php");
} // namespace

class tst_installrecord : public QObject
{
    Q_OBJECT
private slots:
    void init() { InstallRecordTest::ClearFolders(); }
    void cleanupTestCase() { InstallRecordTest::ClearFolders(); }

    void runMigratesAndOpensTheWelcomePage()
    {
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/gradient.dat"), "gradients");
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/varnex.ini"), "[Language]\nIndex=de_DE\n");
        WebTest::HttpStub stub;
        stub.SetAnswer(InstallRecordWelcomePath,
                       WebTest::StubAnswer{200, "<answer><welcome><link>https://www.varnexlabs.invalid/thanks</link></welcome></answer>",
                                           WebTest::StubAnswer::Complete});
        // Takes over the web schemes before the run, so no real browser starts.
        InstallRecordTest::LinkRecorder browser;
        // The manager's own probe and configuration source are the fixture's;
        // the run creates and releases the manager itself.
        WebTest::ManagerScope scope(stub);
        VNNetworkManager::ReleaseManager();

        char program[] = "installrecord";
        char channel[] = "partner";
        char language[] = "de";
        // Laid out like main's arguments: the closing null is not counted in the 3 passed below.
        char* argv[] = {program, channel, language, nullptr};
        QCOMPARE(RunInstallRecord(3, argv, stub.Url(QStringLiteral("/api/v1"))), 0);
        VNNetworkManager::CreateManager(QString()); // released again by the scope

        QCOMPARE(browser.urls, QList<QUrl>{QUrl(QStringLiteral("https://www.varnexlabs.invalid/thanks"))});
        // value(0) yields an empty string when no such request came, so the next check fails with
        // a message instead of reading past the list.
        const QString target = stub.Targets().filter(QStringLiteral("thankyou")).value(0);
        QVERIFY2(target.startsWith(QStringLiteral("/api/v1/thankyou.php?ch=partner&os=win&lang=de&lic=0&ts_inst=")), qPrintable(target));
        bool numeric = false;
        // The install time differs from run to run, so the text after the last equals sign need
        // only be a number.
        target.section(QLatin1Char('='), -1).toULongLong(&numeric);
        QVERIFY(numeric);
        const QByteArray request = stub.Requests().constLast();
        QVERIFY2(request.contains("User-Agent: VarnexInstaller/2.4.0 (VarnexInstaller; Unknown; 0; de; partner)"), request.constData());
        QCOMPARE(InstallRecordTest::ReadFile(InstallRecordTest::CurrentFolder() + QStringLiteral("/gradient.dat")), QByteArray("gradients"));
        // The old de_DE arrives without its region.
        QCOMPARE(QSettings(InstallRecordTest::CurrentFolder() + QStringLiteral("/user.ini"), QSettings::IniFormat)
                     .value(QStringLiteral("Language/Index"))
                     .toString(),
                 QStringLiteral("de"));
    }

    void programOfflineExitsWithZero()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString home = folder.filePath(QStringLiteral("home"));
        const QString data = folder.filePath(QStringLiteral("data"));
        InstallRecordTest::WriteFile(home + QStringLiteral("/AppData/Local/Varnex/styles/warm.xml"), "style");

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME leads the child to the old folder, XDG_DATA_HOME to the new one; both lie in a
        // temporary folder, apart from this process's own.
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        // No proxy and no name service: the web service cannot be reached.
        environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:1"));
        environment.insert(QStringLiteral("https_proxy"), QStringLiteral("http://127.0.0.1:1"));
        // Either spelling could exempt hosts from the proxy and let a request through.
        environment.remove(QStringLiteral("no_proxy"));
        environment.remove(QStringLiteral("NO_PROXY"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(INSTALLRECORD_PROGRAM), {QStringLiteral("partner"), QStringLiteral("en")});
        QVERIFY(process.waitForFinished(60000));
        // Checked first, as the exit code means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(InstallRecordTest::ReadFile(data + QStringLiteral("/VarnexLabs/Varnex/styles/warm.xml")), QByteArray("style"));
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_installrecord, InstallRecordTest::UseTemporaryHome)
#include "tst_installrecord.moc"
