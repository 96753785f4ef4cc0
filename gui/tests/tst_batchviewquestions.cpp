// The batch view's questions against the batch engine's stand-in server: each
// answer of each question with the policy value and "remember" the server
// receives and the counts in the last line of the run's log; a closed
// dialog; the text for an image too large; a question that comes after Pause
// was clicked; the run ending while a question is open; and the three kinds
// of reported errors in the console and the log.

#include "BatchViewRunSupport.h"

#include "KLBatchMessage.h"

namespace
{
using BatchViewRun::Session;

// A run against the class's server, paused once the server's short run is
// through: one file done and one read error of "/in/a.png" written as
// "/out/out.png" pending; the server's own question came while the pause was
// asked for and was dropped.
class PausedRun
{
public:
    // The Qt Test macros return from the constructor when a check fails, and that return does not
    // stop the calling test. The caller has to check ready before it touches the session.
    PausedRun()
    {
        // The server's pipe has to be up before the run starts, hence the wait ahead of StartRun.
        QTRY_VERIFY(BatchViewRun::FakeServer::PipeUp());
        BatchViewRun::StartRun(&view, QStringLiteral("Questions"), QStringLiteral("/out"));
        session = BatchViewRun::RunningSession();
        QVERIFY(BatchViewRun::PauseAfterServerRun(&view));
        ready = true;
    }

    KLBatchView view;
    // Null until the run has started. The destructor does not delete it, so the pointer is just a
    // way to emit reports and call questions by name.
    Session* session = nullptr;
    // Set as the last step, so it stays false if the pipe, the session or the pause failed.
    bool ready = false;
};
} // namespace

// One server serves the whole class, while every data row starts its own view and run. A test
// raises a question or an error on the session, lets the run end, then compares the newest log and
// the server's message list with the expected text.
class tst_BatchViewQuestions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_server = std::make_unique<BatchViewRun::FakeServer>(true); }
    void cleanupTestCase() { m_server.reset(); }
    // Qt Test calls this before each data row too, so NewestLog cannot pick up the log of an
    // earlier row.
    void init() { BatchViewRun::RemoveLogs(); }

    // The answer column holds three numbers: the message, the policy value and the remember flag.
    // "16 2 1" is message 16 with policy 2, remembered. Policy values differ by question: Retry is
    // 2 for input and output but 3 for naming, where 0 is Overwrite. The paused run starts with
    // one file done and one error pending, so Retry and Overwrite lead to "OK: 1, error: 0", while
    // Skip and Stop keep the error.
    void answers_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("lastLine");

        const QStringList three = {QStringLiteral("Retry"), QStringLiteral("Skip"), QStringLiteral("Stop")};
        const QStringList four = {QStringLiteral("Retry"), QStringLiteral("Overwrite"), QStringLiteral("Skip"),
                                  QStringLiteral("Stop")};
        const QStringList two = {QStringLiteral("Skip"), QStringLiteral("Stop")};
        // The paths in these texts are those of the pending read error, "/in/a.png" and
        // "/out/out.png". The effect text below instead takes "Blur" and "/in/b.png" from the
        // error that answers() emits itself.
        const QString read = QStringLiteral("System can't read \"/in/a.png\"");
        const QString save = QStringLiteral("System can't save \"/out/out.png\"");
        const QString exists = QStringLiteral("\"/out/out.png\" is already exists.");
        const QString effect = QStringLiteral("Effect \"Blur\" cannot be applied to \"/in/b.png\"");
        const QString large = QStringLiteral("Output image is too large. Do you want to proceed?");
        const QString format = QStringLiteral("System cannot save \"/out/out.png\" to the original format.");
        // An empty answer marks a row in which the server receives nothing; answers() then has to
        // end the run itself.
        const QString none;
        // Held as int because QTest checks that the streamed type matches the column's type, and
        // the error column is int.
        const int apply = KLBatchMessage::ApplyAdjustmentError;
        const int tooLarge = KLBatchMessage::ImageTooLarge;

        QTest::newRow("input retry") << "InputQuestion" << -1 << "Retry" << false << "Input error" << read << three
                                     << "16 2 0" << "OK: 1, error: 0";
        QTest::newRow("input skip") << "InputQuestion" << -1 << "Skip" << true << "Input error" << read << three
                                    << "16 0 1" << "OK: 1, error: 1";
        QTest::newRow("input stop") << "InputQuestion" << -1 << "Stop" << false << "Input error" << read << three
                                    << "16 1 0" << "OK: 1, error: 1";
        QTest::newRow("output retry") << "OutputQuestion" << -1 << "Retry" << true << "Output error" << save << three
                                      << "17 2 1" << "OK: 1, error: 0";
        QTest::newRow("output skip") << "OutputQuestion" << -1 << "Skip" << false << "Output error" << save << three
                                     << "17 0 0" << "OK: 1, error: 1";
        QTest::newRow("output stop") << "OutputQuestion" << -1 << "Stop" << true << "Output error" << save << three
                                     << "17 1 1" << "OK: 1, error: 1";
        QTest::newRow("naming retry") << "NamingQuestion" << -1 << "Retry" << false << "Naming error" << exists << four
                                      << "19 3 0" << "OK: 1, error: 0";
        QTest::newRow("naming overwrite") << "NamingQuestion" << -1 << "Overwrite" << true << "Naming error" << exists
                                          << four << "19 0 1" << "OK: 1, error: 0";
        QTest::newRow("naming skip") << "NamingQuestion" << -1 << "Skip" << false << "Naming error" << exists << four
                                     << "19 1 0" << "OK: 1, error: 1";
        QTest::newRow("naming stop") << "NamingQuestion" << -1 << "Stop" << true << "Naming error" << exists << four
                                     << "19 2 1" << "OK: 1, error: 1";
        // Processing rows expect two errors: the pending read error of the paused run and the one
        // answers() emits before the question.
        QTest::newRow("processing skip") << "ProcessingQuestion" << apply << "Skip" << false << "Processing error"
                                         << effect << two << "18 0 0" << "OK: 1, error: 2";
        QTest::newRow("processing stop") << "ProcessingQuestion" << apply << "Stop" << true << "Processing error"
                                         << effect << two << "18 1 1" << "OK: 1, error: 2";
        QTest::newRow("write to format skip") << "WriteToFormatQuestion" << -1 << "Skip" << false
                                              << "Output format error" << format << two << "20 0 0" << "OK: 1, error: 1";
        QTest::newRow("write to format stop") << "WriteToFormatQuestion" << -1 << "Stop" << true
                                              << "Output format error" << format << two << "20 1 1" << "OK: 1, error: 1";
        // Closed without a button: a retry where the question offers one,
        // else no answer at all.
        QTest::newRow("input closed") << "InputQuestion" << -1 << "" << true << "Input error" << read << three
                                      << "16 2 1" << "OK: 1, error: 0";
        QTest::newRow("naming closed") << "NamingQuestion" << -1 << "" << false << "Naming error" << exists << four
                                       << "19 3 0" << "OK: 1, error: 0";
        // The too large text names neither file nor effect, although the emitted error carries
        // both.
        QTest::newRow("processing too large closed") << "ProcessingQuestion" << tooLarge << "" << false
                                                     << "Processing error" << large << two << none << "OK: 1, error: 2";
        QTest::newRow("write to format closed") << "WriteToFormatQuestion" << -1 << "" << true << "Output format error"
                                                << format << two << none << "OK: 1, error: 1";
    }

    // Raises one question on a paused run, has it answered, then checks the dialog, the log and
    // the messages the server received.
    void answers()
    {
        QFETCH(QString, question);
        QFETCH(int, error);
        QFETCH(QString, button);
        QFETCH(bool, remember);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, captions);
        QFETCH(QString, answer);
        QFETCH(QString, lastLine);

        PausedRun run;
        QVERIFY(run.ready);
        // -1 means no further error. Otherwise an error with action 0 is left pending, which gives
        // the processing question its file and effect and raises the final error count by one.
        if (error != -1)
            emit run.session->ProcessError(QStringLiteral("/in/b.png"), QStringLiteral("Blur"), 0, error);
        // wait() below counts just those emissions that come while it waits, so the row relies on
        // Finished arriving through the event loop after the question has returned.
        QSignalSpy finished(run.session, &Session::Finished);
        // Has to exist before the question is raised, since the checks follow directly and expect
        // the dialog to be over by then.
        BatchViewRun::QuestionAnswer answerer(button, remember);
        // The signal is named by the data row; invokeMethod returns false for a name the session
        // does not have.
        QVERIFY(QMetaObject::invokeMethod(run.session, question.toLatin1().constData()));
        QCOMPARE(answerer.Answered(), 1);
        QCOMPARE(answerer.title, title);
        QCOMPARE(answerer.text, text);
        QCOMPARE(answerer.captions, captions);
        // Without an answer the run is not carried on, so the test emits the end. An answered row
        // waits up to ten seconds for it.
        if (answer.isEmpty())
            emit run.session->Finished();
        else
            QVERIFY(finished.wait(10000));

        // Read after the end of the run, because the summary with the counts is written then.
        const QByteArray log = BatchViewRun::NewestLog();
        QCOMPARE(log.contains(", Answer "), !answer.isEmpty());
        if (!answer.isEmpty())
            QVERIFY2(log.contains(", Answer " + answer.toLatin1() + "\r\n"), log.constData());
        QCOMPARE(BatchViewRun::LastLine(log), lastLine);
        // For "16 2 0" this is "16", so the server's list must read "0 5 2 16 1". A row without an
        // answer expects "0 5 2 1".
        const QString number = answer.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(m_server->Messages(1),
                 answer.isEmpty() ? QStringLiteral("0 5 2 1") : QStringLiteral("0 5 2 %1 1").arg(number));
    }

    // The run ends while a question is open: the answer goes nowhere and the
    // counts stay as the end found them.
    void finishedWhileOpen()
    {
        PausedRun run;
        QVERIFY(run.ready);
        Session* session = run.session;
        // The callback ends the run from inside the open question, and Skip is given to a run that
        // is already over.
        BatchViewRun::QuestionAnswer answerer(QStringLiteral("Skip"), true, [session]() { emit session->Finished(); });
        emit session->NamingQuestion();
        QCOMPARE(answerer.Answered(), 1);
        QCOMPARE(BatchViewRun::LastLine(BatchViewRun::NewestLog()), QStringLiteral("OK: 1, error: 1"));
        QCOMPARE(run.view.GetCurrentState(), KLBatchView::Idle);
        // An answer that had gone out would show as 19 before the last 1, as in the naming rows of
        // answers().
        QCOMPARE(m_server->Messages(1), QStringLiteral("0 5 2 1"));
    }

    // An error with action 1 is final, any other waits for its question; both
    // count as errors at the end; code 8 with another action names no output.
    void processErrors_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("console");
        QTest::addColumn<QString>("output");

        // The first two rows share the code and differ in the action, which alone decides whether
        // the output is named. The third row is pending as well but keeps its output because its
        // code is another one.
        QTest::newRow("final") << 1 << int(KLBatchMessage::NoAdjustment) << "\"/in/c.png\" -> \"/out/c.png\"...Error"
                               << "/out/c.png";
        QTest::newRow("no effect, pending") << 0 << int(KLBatchMessage::NoAdjustment) << "\"/in/c.png\"...Error" << "";
        QTest::newRow("pending") << 7 << int(KLBatchMessage::WriteOutputFormatError)
                                 << "\"/in/c.png\" -> \"/out/c.png\"...Error" << "/out/c.png";
    }

    // Reports one error on a run that is not paused and ends it at once, so the error is the sole
    // entry in the counts.
    void processErrors()
    {
        QFETCH(int, action);
        QFETCH(int, code);
        QFETCH(QString, console);
        QFETCH(QString, output);

        QTRY_VERIFY(BatchViewRun::FakeServer::PipeUp());
        KLBatchView view;
        BatchViewRun::StartRun(&view, QStringLiteral("Errors"), QStringLiteral("/out"));
        Session* session = BatchViewRun::RunningSession();
        QVERIFY(session);
        // Emitted before the server's own reports can come in.
        emit session->ProcessError(QStringLiteral("/in/c.png"), QStringLiteral("/out/c.png"), action, code);
        // Compared without a wait: the console line has to be there when the emit returns.
        QCOMPARE(BatchViewRun::Console(&view), console);
        emit session->Finished();

        const QByteArray log = BatchViewRun::NewestLog();
        const QString description = KLBatchMessage::ErrorDescription(KLBatchMessage::Error(code));
        // With an empty output the field stays in the record, giving ", /in/c.png, , Error, " and
        // the description. The text starts at the comma after the time, which changes from run to
        // run.
        const QString record = QStringLiteral(", /in/c.png, %1, Error, %2\r\n").arg(output, description);
        QVERIFY2(log.startsWith("1, ") && log.contains(record.toLatin1()), log.constData());
        // No file is done yet, unlike in the paused runs, so OK is 0 here.
        QCOMPARE(BatchViewRun::LastLine(log), QStringLiteral("OK: 0, error: 1"));
        // Neither the 2 seen in the paused runs nor an answer's number appears, since this run is
        // not paused and asks nothing.
        QCOMPARE(m_server->Messages(1), QStringLiteral("0 5 1"));
    }

private:
    std::unique_ptr<BatchViewRun::FakeServer> m_server;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_BatchViewQuestions, BatchDialogTest::UseEditorApplication)
#include "tst_batchviewquestions.moc"
