// Running a batch from the batch view against the batch engine's stand-in
// server: each state of the run with each event that leaves it, giving the
// page shown, the processing buttons, the view's state and the messages the
// server received; the wait for a server that does not listen, with one
// attempt line per tick until Close, and the words why when the pipe has no
// place for its socket; a start tick that finds the server; and a view
// destroyed while its batch runs.

#include "BatchViewRunSupport.h"

#include "KLPopupInfo.h"
#include "PipeFolderSupport.h"

#include <QtCore/QTemporaryDir>

namespace
{
using BatchViewRun::Session;

// A button of the processing page: "on" shown and enabled, "off" shown and
// disabled, "-" hidden.
QString RunButtonState(KLBatchView* view, const char* name)
{
    // The button is looked up by its object name on the processing page, so the strings in
    // RunButtons have to match the names the form gives its buttons.
    QPushButton* button = BatchViewRun::Processing<QPushButton>(view, name);
    // isHidden() reads the button's own hide flag. isVisible() would also be false while a parent
    // is not on screen, and a button on a page that is not shown would then read as "-".
    if (button->isHidden())
        return QStringLiteral("-");
    return button->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
}

// Gives the four states in the fixed order Pause, Resume, Stop, Close, which the expected strings
// in the table rely on. "on - on -" is a run in progress: Pause and Stop can be clicked, Resume
// and Close are hidden.
QString RunButtons(KLBatchView* view)
{
    return QStringList{RunButtonState(view, "m_pPause"), RunButtonState(view, "m_pResume"),
                       RunButtonState(view, "m_pStop"), RunButtonState(view, "m_pClose")}
        .join(QLatin1Char(' '));
}

// Collects the non-empty label texts of every KLPopupInfo among the top-level widgets. The list
// counts texts and not popups, so a size of 1 in stateTable means one popup with one line of text.
QStringList RunPopups()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<KLPopupInfo*>(widget))
            for (QLabel* label : widget->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
    return texts;
}
} // namespace

// Most runs share one listening server, kept in m_server and started by Serve(). Tests that need
// no server, or one of their own, reset m_server first, and the next call of Serve() starts it
// again, so the tests do not depend on their order.
class tst_BatchViewRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }
    void cleanupTestCase() { m_server.reset(); }
    // Qt Test calls this before each data row as well as before each plain test, so the newest log
    // that an "Aborted" row looks up cannot be one left by an earlier row.
    void init() { BatchViewRun::RemoveLogs(); }

    // Each row starts a run or a wait from a shown view (for "waiting" with no
    // batch manager at all) and applies one event.
    void stateTable_data()
    {
        // "state" names the steps that lead up to the row and "event" is the last step. An event
        // is a word that stateTable knows, such as "pause", or else the name of a signal of the
        // session, such as "Paused".
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("page");
        // Left empty in rows that end on the settings page, where the buttons are not compared.
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<int>("current");
        // The numbers the server received, separated by blanks. Between the rows a 2 comes with a
        // pause, a 3 with a resume and a 4 with a stop, whether by button or by StopProcessing().
        QTest::addColumn<QString>("messages");
        // The message boxes of the last step as "title|text", in the order they came up. A box
        // answered on the way to the state is not listed.
        QTest::addColumn<QStringList>("boxes");

        const QString run = QStringLiteral("Warning|Do you want to run the batch?");
        const QString save = QStringLiteral("Warning|Batch will be saved before running. Do you want to proceed?");
        // Copied to int because Qt Test checks the type of each value against its column, and the
        // enumerator itself would not match a column of int.
        const int idle = KLBatchView::Idle;
        const int processing = KLBatchView::Processing;
        QTest::newRow("editing, run answered no")
            << "editing" << "run no" << "settings" << "" << idle << "" << QStringList{run};
        QTest::newRow("editing, run") << "editing" << "run" << "processing" << "on - on -" << processing
                                      << "0 5 1" << QStringList{run};
        // A modified batch brings up the save question in place of the run question, not both.
        QTest::newRow("modified, save and run") << "modified" << "run" << "processing" << "on - on -" << processing
                                                << "0 5 1" << QStringList{save};
        QTest::newRow("modified, return back")
            << "modified" << "run no" << "settings" << "" << idle << "" << QStringList{save};
        // The question is answered yes here, yet the view stays on the settings page and the
        // server hears nothing: a failed save keeps the run from starting.
        QTest::newRow("modified, save fails")
            << "unwritable" << "run" << "settings" << "" << idle << "" << QStringList{save};
        // All four numbers belong to the other view's run, whose pause gives the 2. The refused
        // view adds none, so there is a single 0.
        QTest::newRow("another view running")
            << "other running" << "run" << "settings" << "" << idle << "0 5 2 1"
            << QStringList{run, QStringLiteral("Warning|Cannot run several batch processes at the same time.")};
        // After a request the buttons stay where they are but are disabled until the session
        // reports back. The view still counts as processing in the meantime.
        QTest::newRow("running, pause")
            << "running" << "pause" << "processing" << "off - off -" << processing << "0 5 2 1" << QStringList();
        QTest::newRow("running, stop")
            << "running" << "stop" << "processing" << "off - off -" << processing << "0 5 4 1" << QStringList();
        QTest::newRow("running, stop processing") << "running" << "stop processing" << "processing" << "off - off -"
                                                  << processing << "0 5 4 1" << QStringList();
        // The three ways for a run to end look alike: the view is idle but stays on the processing
        // page, and Close takes the place of Stop.
        QTest::newRow("running, finished")
            << "running" << "Finished" << "processing" << "off - - on" << idle << "0 5 1" << QStringList();
        QTest::newRow("running, cancelled")
            << "running" << "Cancelled" << "processing" << "off - - on" << idle << "0 5 1" << QStringList();
        QTest::newRow("running, aborted")
            << "running" << "Aborted" << "processing" << "off - - on" << idle << "0 5 1" << QStringList();
        // The session's answer swaps Pause for Resume and enables Stop again.
        QTest::newRow("pause requested, paused")
            << "pause requested" << "Paused" << "processing" << "- on on -" << processing << "0 5 2 1" << QStringList();
        // Stop is disabled while a pause is pending, so this row goes through StopProcessing().
        // The 4 follows the 2 without waiting for the pause to be confirmed.
        QTest::newRow("pause requested, stop")
            << "pause requested" << "stop processing" << "processing" << "off - off -" << processing << "0 5 2 4 1"
            << QStringList();
        // The paused state is made by the session's signal without a click on Pause, which is why
        // no 2 comes before the 3.
        QTest::newRow("paused, resume")
            << "paused" << "resume" << "processing" << "- off off -" << processing << "0 5 3 1" << QStringList();
        QTest::newRow("paused, stop")
            << "paused" << "stop" << "processing" << "- off off -" << processing << "0 5 4 1" << QStringList();
        QTest::newRow("resume requested, resumed") << "resume requested" << "Resumed" << "processing" << "on - on -"
                                                   << processing << "0 5 3 1" << QStringList();
        QTest::newRow("stop requested, cancelled")
            << "stop requested" << "Cancelled" << "processing" << "off - - on" << idle << "0 5 4 1" << QStringList();
        QTest::newRow("ended, close") << "ended" << "close" << "settings" << "" << idle << "0 5 1" << QStringList();
        // With the run over, StopProcessing() changes no button and sends no 4.
        QTest::newRow("ended, stop processing")
            << "ended" << "stop processing" << "processing" << "off - - on" << idle << "0 5 1" << QStringList();
        // Without a batch manager the view waits.
        QTest::newRow("no manager, run") << "editing alone" << "run" << "processing" << "off - - on" << idle << ""
                                         << QStringList{run};
        QTest::newRow("waiting, close") << "waiting" << "close" << "settings" << "" << idle << "" << QStringList();
        // StopProcessing() does not end a wait: the page and its buttons stay as they were, while
        // the row above shows Close leading back to the settings.
        QTest::newRow("waiting, stop processing")
            << "waiting" << "stop processing" << "processing" << "off - - on" << idle << "" << QStringList();
    }

    void stateTable()
    {
        QFETCH(QString, state);
        QFETCH(QString, event);
        QFETCH(QString, page);
        QFETCH(QString, buttons);
        QFETCH(int, current);
        QFETCH(QString, messages);
        QFETCH(QStringList, boxes);

        // These two states need the pipe to have no server at all, so the shared one is destroyed.
        // Other rows get it back through Serve().
        if (state == QLatin1String("editing alone") || state == QLatin1String("waiting"))
            m_server.reset();
        else
            Serve();
        // Declared outside the block below so that the other view's run lasts until the messages
        // are compared.
        std::unique_ptr<KLBatchView> other;
        if (state == QLatin1String("other running"))
        {
            other = std::make_unique<KLBatchView>();
            BatchViewRun::StartRun(other.get(), QStringLiteral("Other"), QStringLiteral("/other/out"));
            // Its server run over, nothing of it comes in while this view asks.
            QVERIFY(BatchViewRun::PauseAfterServerRun(other.get()));
            QVERIFY(other->GetCurrentState() == KLBatchView::Processing);
        }

        auto view = std::make_unique<KLBatchView>();
        KLBatchDocument* batch = BatchViewFiles::Batch(QStringLiteral("Table"), QStringLiteral("/in/a.png"),
                                                     QStringLiteral("/out"));
        view->SetDocument(batch);
        view->show();
        // The file is removed first because the path is the same in each row. Its existence after
        // a "modified" run then proves that this row saved it.
        const QString path = m_folder.filePath(QStringLiteral("table.batch"));
        QFile::remove(path);
        if (state == QLatin1String("modified"))
            batch->SetFileName(path);
        if (state == QLatin1String("unwritable"))
        {
            // A plain file stands where the batch's path needs a folder, so the save fails
            // whatever rights the user has. The file stays on disk after the QFile object is gone.
            QFile blocker(m_folder.filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            batch->SetFileName(blocker.fileName() + QStringLiteral("/table.batch"));
        }
        // Set last, after the document has been shown and given its name, so that the batch is
        // sure to be modified when Run is clicked.
        if (state == QLatin1String("modified") || state == QLatin1String("unwritable"))
            batch->SetModificationState(1);

        // The state before the event.
        const QStringList prefix = QMap<QString, QStringList>{
            {QStringLiteral("waiting"), {QStringLiteral("run")}},
            {QStringLiteral("running"), {QStringLiteral("run")}},
            {QStringLiteral("pause requested"), {QStringLiteral("run"), QStringLiteral("pause")}},
            {QStringLiteral("paused"), {QStringLiteral("run"), QStringLiteral("Paused")}},
            {QStringLiteral("resume requested"),
             {QStringLiteral("run"), QStringLiteral("Paused"), QStringLiteral("resume")}},
            {QStringLiteral("stop requested"), {QStringLiteral("run"), QStringLiteral("stop")}},
            {QStringLiteral("ended"), {QStringLiteral("run"), QStringLiteral("Finished")}},
        }.value(state);
        // A state missing from the map gives an empty prefix, so "editing" or "modified" goes
        // straight to its event. "resume requested" with "Resumed" becomes run, Paused, resume,
        // Resumed.
        const QStringList steps = prefix + QStringList{event};
        QStringList asked;
        for (int i = 0; i < steps.size(); ++i)
        {
            const QString& step = steps.at(i);
            // The boxes are recorded just when the run click is the last step. For "running" with
            // "pause" the click is step 0 of 2, null is passed, and the expected list is empty.
            if (step == QLatin1String("run") || step == QLatin1String("run no"))
                BatchViewRun::ClickRun(view.get(), {step == QLatin1String("run") ? KLMessageBox::Yes : KLMessageBox::No},
                                       i + 1 == steps.size() ? &asked : nullptr);
            else if (step == QLatin1String("pause"))
                BatchViewRun::Processing<QPushButton>(view.get(), "m_pPause")->click();
            else if (step == QLatin1String("resume"))
                BatchViewRun::Processing<QPushButton>(view.get(), "m_pResume")->click();
            else if (step == QLatin1String("stop"))
                BatchViewRun::Processing<QPushButton>(view.get(), "m_pStop")->click();
            else if (step == QLatin1String("close"))
                BatchViewRun::Processing<QPushButton>(view.get(), "m_pClose")->click();
            else if (step == QLatin1String("stop processing"))
                view->StopProcessing();
            else
            {
                // The session's own signals, as the manager emits them.
                Session* session = BatchViewRun::RunningSession();
                // Any step not matched above ends here, so there must be a session running by now.
                QVERIFY(session);
                // The step's text is used as the method name. invokeMethod returns false for a
                // name the session does not have, so a misspelt event in the table fails its row.
                QVERIFY(QMetaObject::invokeMethod(session, step.toLatin1().constData()));
            }
        }
        QCOMPARE(asked, boxes);

        QCOMPARE(BatchViewRun::ProcessingShown(view.get()) ? QStringLiteral("processing") : QStringLiteral("settings"),
                 page);
        if (page == QLatin1String("processing"))
            QCOMPARE(RunButtons(view.get()), buttons);
        QCOMPARE(int(view->GetCurrentState()), current);
        // A run from a modified batch must have written the file and cleared the modified mark,
        // besides starting.
        if (state == QLatin1String("modified") && event == QLatin1String("run"))
        {
            QVERIFY(QFile::exists(path));
            QCOMPARE(batch->ModificationState(), 0);
        }
        // An aborted run is the one ending that shows a popup. Its text is compared at both ends,
        // with the newest log's path closing it in quotes, since that path differs from run to
        // run.
        if (event == QLatin1String("Aborted"))
        {
            QString log;
            BatchViewRun::NewestLog(&log);
            const QStringList popups = RunPopups();
            QCOMPARE(popups.size(), 1);
            QVERIFY2(popups.first().startsWith(QStringLiteral("Abnormal termination of batch processing.\nSee log file: \""))
                         && popups.first().endsWith(log + QLatin1Char('"')),
                     qPrintable(popups.first()));
        }
        // Popups are top-level widgets that outlive the step, and one left over would be counted
        // by RunPopups in a later row. topLevelWidgets() returns a list of its own, so deleting
        // while walking it does not disturb the loop.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<KLPopupInfo*>(widget))
                delete widget;
        // Both views go before the messages are read, because a run still in progress gets its
        // closing 1 when its view is destroyed.
        view.reset();
        other.reset();
        // The zeros in the expected text tell Messages() how many to count on: "0 5 2 1" gives 1,
        // and an empty text gives 0. Without a server the result is an empty string, which is what
        // the waiting rows expect.
        QCOMPARE(m_server ? m_server->Messages(messages.split(QLatin1Char(' ')).count(QStringLiteral("0"))) : QString(),
                 messages);
    }

    // The server goes on with a batch whose view is gone: no cancel is sent,
    // only the end of the session.
    void destructionMidRunSendsNoCancel()
    {
        Serve();
        {
            // The block ends the view's life in the middle of the run, before the messages are
            // compared.
            KLBatchView view;
            BatchViewRun::StartRun(&view, QStringLiteral("Gone"), QStringLiteral("/out"));
            QCOMPARE(view.GetCurrentState(), KLBatchView::Processing);
        }
        QCOMPARE(m_server->Messages(1), QStringLiteral("0 5 1"));
    }

    // A server that has started but does not listen yet: the run starts at
    // once with a session that waits for the connection (no attempt lines),
    // and nothing reaches the server while it does not listen.
    void serverDown()
    {
        m_server.reset();
        // The false makes a server that does not listen. The shared server has to be gone first,
        // or the view would find that one.
        BatchViewRun::FakeServer server(false);
        {
            KLBatchView view;
            view.SetDocument(
                BatchViewFiles::Batch(QStringLiteral("Down"), QStringLiteral("/in/a.png"), QStringLiteral("/out")));
            view.show();
            BatchViewRun::ClickRun(&view, {KLMessageBox::Yes});
            QVERIFY(BatchViewRun::ProcessingShown(&view));
            QCOMPARE(view.GetCurrentState(), KLBatchView::Processing);
            QCOMPARE(RunButtons(&view), QStringLiteral("on - on -"));
            QVERIFY(!BatchViewRun::Console(&view).contains(QStringLiteral("Attempt to start processing...")));
        }
        QCOMPARE(server.Messages(0), QString());
    }

    // The temporary folder is too long a path for the pipe's socket, and the
    // short folder has no place for it either: after its first failed
    // attempt the view says why, once, among its attempt lines.
    void serverWithoutSocketPlace()
    {
        m_server.reset();
        // The order of these objects matters: the folder is blocked and made the temporary one
        // before the server and the view look for a place. They are destroyed in reverse, so the
        // folder outlasts both.
        PipeFolderTest::LongTemporaryFolder temporary;
        QVERIFY(temporary.Block(QStringLiteral("\\\\.\\pipe\\VarnexBatch")));
        PipeFolderTest::TemporaryFolderSwitch folderSwitch(temporary.path);
        BatchViewRun::FakeServer server(true);
        KLBatchView view;
        view.SetDocument(BatchViewFiles::Batch(QStringLiteral("Nowhere"), QStringLiteral("/in/a.png"), QStringLiteral("/out")));
        view.show();
        BatchViewRun::ClickRun(&view, {KLMessageBox::Yes});
        QVERIFY(BatchViewRun::ProcessingShown(&view));
        const QString attempt = QStringLiteral("Attempt to start processing...");
        const QString words = QStringLiteral("The batch server cannot be reached: ") + temporary.BlockedWords();
        QTRY_VERIFY(BatchViewRun::Console(&view).contains(words));
        // The view's timer of 1000 ms drives the attempts. Counting starts after the words have
        // appeared, so two more ticks give the view the chance to repeat them.
        const int timer = BatchViewFiles::ViewTimer(&view, 1000);
        QVERIFY(timer != 0);
        BatchViewFiles::EventCounter counter(&view, QEvent::Timer, timer);
        QTRY_VERIFY(counter.count >= 2);
        const QStringList lines = BatchViewRun::Console(&view).split(QLatin1Char('\n'));
        QCOMPARE(lines.count(words), 1);
        // With the words found once, each remaining line must be an attempt: of four lines, three
        // are attempts.
        QCOMPARE(lines.count(attempt), lines.size() - 1);
        // An index above 0 means that at least one attempt line came before the words.
        QVERIFY(lines.indexOf(words) > 0);
        BatchViewRun::Processing<QPushButton>(&view, "m_pClose")->click();
        QVERIFY(!BatchViewRun::ProcessingShown(&view));
    }

    // A view that waits without a manager runs once a start tick finds the
    // server: the run's own question is asked on the running view.
    void startTickFindsServer()
    {
        m_server.reset();
        KLBatchView view;
        view.SetDocument(BatchViewFiles::Batch(QStringLiteral("Late"), QStringLiteral("/in/a.png"), QStringLiteral("/out")));
        view.show();
        BatchViewRun::ClickRun(&view, {KLMessageBox::Yes});
        QVERIFY(BatchViewFiles::ViewTimer(&view, 1000) != 0);
        // Started only after the wait has begun, so it is a tick of the view's timer that has to
        // find it.
        BatchViewRun::FakeServer server(true);
        QString buttons;
        int current = -1;
        // Put in place before the event loop runs again. The function reads the buttons and the
        // state while the question is open, which the test could not do after the run has gone on.
        BatchViewRun::QuestionAnswer answer(QStringLiteral("Stop"), false, [&]() {
            buttons = RunButtons(&view);
            current = int(view.GetCurrentState());
        });
        QTRY_COMPARE(answer.Answered(), 1);
        QCOMPARE(buttons, QStringLiteral("on - on -"));
        QCOMPARE(current, int(KLBatchView::Processing));
        // The start timer must be gone once the run has begun, or it would go on trying to start.
        QCOMPARE(BatchViewFiles::ViewTimer(&view, 1000), 0);
        // The server finishes the run on the answer.
        QTRY_COMPARE(RunButtons(&view), QStringLiteral("off - - on"));
        QCOMPARE(view.GetCurrentState(), KLBatchView::Idle);
        // The closing 1 is already there although the view still exists, because this run came to
        // its end. The 16 appears in no other list here, and no other test here answers a question
        // of the run itself.
        QCOMPARE(server.Messages(1), QStringLiteral("0 5 16 1"));
    }

private:
    // The class's listening server, started when first needed.
    void Serve()
    {
        if (!m_server)
            m_server = std::make_unique<BatchViewRun::FakeServer>(true);
        // Waits until the pipe is up, as a run clicked too early would meet a server that cannot
        // be reached yet.
        QTRY_VERIFY(BatchViewRun::FakeServer::PipeUp());
    }

    // Holds the saved batch and the blocking file, and deletes them with the test object.
    QTemporaryDir m_folder;
    // Null while no shared server runs, which stateTable reads as "no messages".
    std::unique_ptr<BatchViewRun::FakeServer> m_server;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_BatchViewRun, BatchDialogTest::UseEditorApplication)
#include "tst_batchviewrun.moc"
