// Newer versions: the start-up reminder and its silence, the manual check
// from the Help menu with its messages, and the links of the new-version
// dialog. The update checker is the scripted one of this test program.

#include "MainWindowFixture.h"
#include "LinkRecorder.h"
#include "QuestionAnswerer.h"
#include "UpdateStandIn.h"

#include "KLNewVersionInfo.h"
#include "KLProgressMonitoringDlg.h"
#include "VNApplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

namespace
{
// What the new-version dialog showed and how it was answered: "remind"
// presses "Remind me later", "close" closes it, a link text clicks that link.
struct UpdateDialogSeen
{
    // Counts new-version dialogs only, since the handler returns early for other modal widgets. A
    // test can thus tell a silent start (0) from a reminder (1) or a repeated one (2).
    int count = 0;
    bool remindShown = false;
    QString note;
};

// Replaces the answerer's onModal handler. The handler holds a reference to seen and a copy of
// answer, so seen must still exist whenever a dialog comes up, while the answer string may be a
// temporary.
void UpdateAnswerDialogs(QuestionAnswerer& answerer, UpdateDialogSeen& seen, const QString& answer)
{
    answerer.onModal = [&seen, answer](QWidget* modal) {
        auto* info = qobject_cast<KLNewVersionInfo*>(modal);
        if (!info)
            return;
        ++seen.count;
        const QList<QPushButton*> buttons = info->findChildren<QPushButton*>();
        // isVisibleTo asks whether the button would show along with the dialog, so a button hidden
        // on purpose is told apart even if the dialog itself is not on screen yet.
        for (QPushButton* button : buttons)
            if (button->text() == QLatin1String("Remind me later"))
                seen.remindShown = button->isVisibleTo(info);
        // Everything is read before the answer is given, as answering may close the dialog.
        seen.note = info->findChild<QTextBrowser*>()->toPlainText();
        if (answer == QLatin1String("remind"))
        {
            for (QPushButton* button : buttons)
                if (button->text() == QLatin1String("Remind me later"))
                    button->click();
        }
        else if (answer == QLatin1String("close"))
        {
            info->Done(0);
        }
        else
        {
            // Emits the browser's signal by name, as a click on the link would. The answer is used
            // as the URL itself, so the link need not be found in the shown text.
            QMetaObject::invokeMethod(info->findChild<QTextBrowser*>(), "anchorClicked", Q_ARG(QUrl, QUrl(answer)));
        }
    };
}

// A key that is missing gives an invalid QVariant, whose toBool() is false. Tests that must tell
// "not written" from "written as false" have to look at isValid().
QVariant UpdateUserValue(const QString& key)
{
    return QSettings(MainWindowFixture::UserIni(), QSettings::IniFormat).value(key);
}

// The settings object goes out of scope at once, which writes the value out before the window
// under test is built.
void UpdateWrite(const QString& key, const QVariant& value)
{
    QSettings settings(MainWindowFixture::UserIni(), QSettings::IniFormat);
    settings.setValue(key, value);
}
} // namespace

// The tests prepare the user settings and the scripted checker's answer first and build the window
// afterwards, so that whatever the window reads while starting is already in place.
class TestMainWindowUpdate : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, not just once per test. Without it a silence or a scripted state
    // left by one row would decide the outcome of the next.
    void init()
    {
        MainWindowFixture::ClearUserSettings();
        UpdateStandIn::Reset();
    }

    void reminder_data()
    {
        // In the check, remind and remindDays columns an invalid QVariant means that the key is
        // left out of the settings, which tests the default. daysAgo counts only in rows that set
        // remind.
        QTest::addColumn<QVariant>("check");
        QTest::addColumn<QVariant>("remind");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QVariant>("remindDays");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("shown");
        const QString v = QStringLiteral("2.5.0");
        const QString l = QStringLiteral("https://example.invalid/get");
        const QVariant none;
        QTest::newRow("defaults") << none << none << 0 << none << 2 << v << l << true;
        QTest::newRow("checking off") << QVariant(false) << none << 0 << none << 2 << v << l << false;
        // With no number of days set the silence lasts seven: six days after the reminder nothing
        // is shown, on the seventh day it is. The two rows with 3 as the setting test the same
        // edge at 3 and 2 days.
        QTest::newRow("remind, 6 days") << none << QVariant(true) << 6 << none << 2 << v << l << false;
        QTest::newRow("remind, 7 days") << none << QVariant(true) << 7 << none << 2 << v << l << true;
        QTest::newRow("remind days 3, 3 days") << none << QVariant(true) << 3 << QVariant(3) << 2 << v << l << true;
        QTest::newRow("remind days 3, 2 days") << none << QVariant(true) << 2 << QVariant(3) << 2 << v << l << false;
        // An unreadable number must not count as 0: six days would then be past the limit and the
        // dialog would show. The row expects silence, as with the default of seven days.
        QTest::newRow("remind days not a number") << none << QVariant(true) << 6 << QVariant("soon") << 2 << v << l << false;
        // Text that is no boolean leaves checking on, so only a clear "false" switches the
        // reminder off.
        QTest::newRow("check not a boolean") << QVariant("maybe") << none << 0 << none << 2 << v << l << true;
        // Only state 2 brings the reminder up. The version and link are filled in here, so the
        // state alone is what keeps the dialog away.
        QTest::newRow("state 1") << none << none << 0 << none << 1 << v << l << false;
        QTest::newRow("state 3") << none << none << 0 << none << 3 << v << l << false;
        QTest::newRow("state 4") << none << none << 0 << none << 4 << v << l << false;
        // State 2 is not enough by itself: without a version or without a link there is nothing to
        // offer, and the dialog stays away.
        QTest::newRow("no version") << none << none << 0 << none << 2 << QString() << l << false;
        QTest::newRow("no link") << none << none << 0 << none << 2 << v << QString() << false;
    }

    void reminder()
    {
        QFETCH(QVariant, check);
        QFETCH(QVariant, remind);
        QFETCH(int, daysAgo);
        QFETCH(QVariant, remindDays);
        QFETCH(int, state);
        QFETCH(QString, version);
        QFETCH(QString, link);
        QFETCH(bool, shown);
        if (check.isValid())
            UpdateWrite(QStringLiteral("Miscellaneous/CheckForUpdate"), check);
        if (remind.isValid())
        {
            UpdateWrite(QStringLiteral("Update/Remind"), remind);
            // The time that passes before the check only adds to the age, so the row with 7 days
            // is at least seven full days old when the reminder looks at it.
            UpdateWrite(QStringLiteral("Update/RemindDate"), QDateTime::currentDateTimeUtc().addDays(-daysAgo));
        }
        if (remindDays.isValid())
            UpdateWrite(QStringLiteral("UpdateRemindDays"), remindDays);
        UpdateStandIn::Script& script = UpdateStandIn::Get();
        script.state = state;
        script.version = version;
        script.link = link;
        MainWindowFixture::Window window;
        QuestionAnswerer answerer;
        UpdateDialogSeen seen;
        UpdateAnswerDialogs(answerer, seen, QStringLiteral("close"));
        // The dialog is answered from inside this call, so its count can be compared right after
        // it without waiting.
        window.Main()->RemindAboutUpdate();
        QCOMPARE(seen.count, shown ? 1 : 0);
        QVERIFY(answerer.Questions().isEmpty());
        // The reminder goes by the state the checker already has. It must neither send a request
        // of its own nor show a message box when there is nothing to report.
        QVERIFY(UpdateStandIn::Get().calls.isEmpty());
        if (shown)
        {
            QVERIFY(seen.remindShown);
            QVERIFY(seen.note.contains(QStringLiteral("New version is available (2.5.0).")));
            // Closed otherwise than "Remind me later": the silence ends.
            QCOMPARE(UpdateUserValue(QStringLiteral("Update/Remind")).toBool(), false);
        }
        // The number of days used by default must not be written back into the settings. The key
        // may be there only in the rows that put it there themselves.
        QVERIFY(!QSettings(MainWindowFixture::UserIni(), QSettings::IniFormat).contains(QStringLiteral("UpdateRemindDays"))
                || remindDays.isValid());
    }

    void reminderAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("remind");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("remind me later") << "remind" << true << QList<QUrl>();
        QTest::newRow("close") << "close" << false << QList<QUrl>();
        // Following the link counts as an answer too: it opens the one URL and ends the silence
        // just as closing does.
        QTest::newRow("download") << "https://example.invalid/get" << false << QList<QUrl>{QUrl("https://example.invalid/get")};
    }

    void reminderAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, remind);
        QFETCH(QList<QUrl>, opened);
        UpdateStandIn::Script& script = UpdateStandIn::Get();
        script.state = 2;
        script.version = QStringLiteral("2.5.0");
        script.link = QStringLiteral("https://example.invalid/get");
        script.notes = QStringLiteral("https://example.invalid/notes");
        LinkRecorder links;
        MainWindowFixture::Window window;
        QuestionAnswerer answerer;
        UpdateDialogSeen seen;
        UpdateAnswerDialogs(answerer, seen, answer);
        // The second of slack here and at the upper limit keeps a date stored without its fraction
        // of a second inside the range.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        window.Main()->RemindAboutUpdate();
        QCOMPARE(seen.count, 1);
        QCOMPARE(links.links, opened);
        QCOMPARE(UpdateUserValue(QStringLiteral("Update/Remind")).toBool(), remind);
        if (remind)
        {
            const QDateTime date = UpdateUserValue(QStringLiteral("Update/RemindDate")).toDateTime();
            QVERIFY(date >= before && date <= QDateTime::currentDateTimeUtc().addSecs(1));
            // Silenced on the next start.
            window.Main()->RemindAboutUpdate();
            // The date just written is zero days old, below the default of seven, so the second
            // call adds no dialog and the count stays at 1.
            QCOMPARE(seen.count, 1);
        }
    }

    void manualCheck_data()
    {
        // finish is the state the scripted check ends with, and -1 means that it does not end by
        // itself. questions holds the expected message boxes as "title|text", and dialogs the
        // expected number of new-version dialogs.
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("finish");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<int>("dialogs");
        const QString sorry = QStringLiteral("Check for update|Sorry, the service is currently not available. Please try again later");
        QTest::newRow("latest") << true << 1 << QStringList{"Check for update|You already have the latest version of Varnex installed."} << 0;
        QTest::newRow("newer") << true << 2 << QStringList() << 1;
        QTest::newRow("failed") << true << 3 << QStringList{sorry} << 0;
        QTest::newRow("timed out") << true << 4 << QStringList{sorry} << 0;
        // A refused check gives the same message as a failed one but no progress dialog, while a
        // check the user cancels ends without any message.
        QTest::newRow("refused") << false << -1 << QStringList{sorry} << 0;
        QTest::newRow("cancelled") << true << -1 << QStringList() << 0;
    }

    void manualCheck()
    {
        QFETCH(bool, accept);
        QFETCH(int, finish);
        QFETCH(QStringList, questions);
        QFETCH(int, dialogs);
        // Checking switched off and a silenced reminder do not stop it.
        UpdateWrite(QStringLiteral("Miscellaneous/CheckForUpdate"), false);
        UpdateWrite(QStringLiteral("Update/Remind"), true);
        // One day lies within the seven days of silence, so the start-up reminder would stay
        // hidden with these values and only the manual check can bring the dialog up.
        const QDateTime remindDate = QDateTime::currentDateTimeUtc().addDays(-1);
        UpdateWrite(QStringLiteral("Update/RemindDate"), remindDate);
        UpdateStandIn::Script& script = UpdateStandIn::Get();
        script.accept = accept;
        script.finishWith = finish;
        script.version = QStringLiteral("2.5.0");
        script.link = QStringLiteral("https://example.invalid/get");
        MainWindowFixture::Window window;
        QuestionAnswerer answerer({QStringLiteral("OK")});
        UpdateDialogSeen seen;
        UpdateAnswerDialogs(answerer, seen, QStringLiteral("close"));
        int progressShown = 0;
        // The handler is copied before it is replaced, and the new one holds that copy. Calling
        // answerer.onModal from inside the new handler would call itself without end.
        auto answerDialog = answerer.onModal;
        answerer.onModal = [&, answerDialog](QWidget* modal) {
            if (auto* progress = qobject_cast<KLProgressMonitoringDlg*>(modal))
            {
                ++progressShown;
                // With no scripted end the progress dialog would stay open, so it is closed here
                // as a user cancelling would. In the other rows it is left for the check's result
                // to end.
                if (finish < 0)
                    progress->Done(0);
                return;
            }
            answerDialog(modal);
        };
        window.Entry(QStringLiteral("&Help"), QStringLiteral("Check for update"))->trigger();
        QCOMPARE(answerer.Questions(), questions);
        QCOMPARE(seen.count, dialogs);
        // The dialog of a manual check comes without "Remind me later", unlike that of the
        // start-up reminder.
        if (dialogs)
            QVERIFY(!seen.remindShown);
        if (!accept)
            QCOMPARE(progressShown, 0);
        // The request: the distributor id, the language's letters, "0" and
        // the program file's time, as the start-up check sends them.
        QCOMPARE(script.calls.size(), 1);
        // The fields are read with value(), which gives an empty string for a missing one, so a
        // request that is too short fails a comparison instead of reading past the list's end.
        const QStringList arguments = script.calls.first().split(QLatin1Char('|'));
        QString language = VNApplication::GetInstance()->GetLanguage();
        // Cuts from the first underscore on: "pt_BR" becomes "pt", while "de" stays as it is.
        language.remove(QRegularExpression(QStringLiteral("(_.*)$")));
        QCOMPARE(arguments.value(1), language);
        QCOMPARE(arguments.value(2), QStringLiteral("0"));
        QCOMPARE(arguments.value(3),
                 QString::number(QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toSecsSinceEpoch()));
        QVERIFY(arguments.value(4).startsWith(QLatin1String("Varnex/")));
        // A manual check never changes the reminder's values.
        QCOMPARE(UpdateUserValue(QStringLiteral("Update/Remind")).toBool(), true);
        QCOMPARE(UpdateUserValue(QStringLiteral("Update/RemindDate")).toDateTime(), remindDate);
    }

    void linksOpenOnlyForTheWeb_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.invalid/get" << true;
        // The scheme has to be recognised whatever its case. QUrl turns it into lower case, which
        // is why the test compares both links in lower case.
        QTest::newRow("HTTP") << "HTTP://example.invalid/get" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }

    void linksOpenOnlyForTheWeb()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        LinkRecorder links;
        MainWindowFixture::Window window;
        QuestionAnswerer answerer;
        UpdateDialogSeen seen;
        UpdateAnswerDialogs(answerer, seen, link);
        // The dialog is opened directly, without the checker, and false leaves out the reminder
        // button.
        window.Main()->ShowNewVersionInfo(QStringLiteral("2.5.0"), link, QString(), false);
        QCOMPARE(seen.count, 1);
        // A refused link must leave the recorder empty, although the dialog was shown and its link
        // clicked.
        QCOMPARE(links.links.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(links.links.first().toString().toLower(), link.toLower());
        // Without its button, the dialog writes no reminder values.
        QVERIFY(!UpdateUserValue(QStringLiteral("Update/Remind")).isValid());
    }
};

VARNEX_TEST_MAIN(TestMainWindowUpdate)
#include "tst_mainwindowupdate.moc"
