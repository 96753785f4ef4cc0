// The batch log of a run from the batch view: the records and the summary to
// the byte (times by pattern), file names made from the batch's name, three
// runs within one minute, a Cyrillic name in the Windows-1251 code page, and
// a log folder that cannot be made.

#include "BatchViewRunSupport.h"

#include "KLBatchMessage.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextCodec>

namespace
{
using BatchViewRun::Session;

const char* const LogTimePattern = "\\d\\d\\.\\d\\d\\.\\d{4},? \\d\\d:\\d\\d:\\d\\d\\.\\d{3}";

// Runs a batch of that name from a shown view against the class's server;
// the test emits the session's reports.
class LogRun
{
public:
    explicit LogRun(const QString& name)
    {
        // The session of an earlier run is gone, as the event loop would have it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(BatchViewRun::FakeServer::PipeUp());
        BatchViewRun::StartRun(&view, name, QStringLiteral("/out"));
        session = BatchViewRun::RunningSession();
        QVERIFY(session);
    }
    // Once more after the processing page's Close, once the ended session
    // is gone as the event loop would have it.
    void Again()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BatchViewRun::Processing<QPushButton>(&view, "m_pClose")->click();
        BatchViewRun::ClickRun(&view, {KLMessageBox::Yes});
        session = BatchViewRun::RunningSession();
    }

    KLBatchView view;
    Session* session = nullptr;
};

QStringList LogNames()
{
    return QDir(VNApplication::GetUserDataFolder() + QStringLiteral("/BatchProcessingLogs"))
        .entryList(QDir::Files, QDir::Name);
}
} // namespace

class tst_BatchViewLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QTextCodec::codecForName("Windows-1251"));
        m_server = std::make_unique<BatchViewRun::FakeServer>(true);
    }
    void cleanupTestCase() { m_server.reset(); }
    void init() { BatchViewRun::RemoveLogs(); }

    // Records numbered from 1 with fields as they are (a comma inside one is
    // not quoted), an error record, then the summary without a final line end.
    void recordsAndSummary_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("finished") << "Finished" << "Image processing finished OK.";
        QTest::newRow("cancelled") << "Cancelled" << "Image processing terminated.";
    }

    void recordsAndSummary()
    {
        QFETCH(QString, end);
        QFETCH(QString, outcome);
        LogRun run(QStringLiteral("Logged"));
        KLBatchDocument* batch = run.view.GetDocument();
        emit run.session->FileProcessed(QStringLiteral("C:/in/a.jpg"), QStringLiteral("C:/out/a.jpg"));
        emit run.session->LogMessage(QStringLiteral("one, two"));
        emit run.session->ProcessError(QStringLiteral("C:/in/b.jpg"), QStringLiteral("C:/out/b.jpg"), 1,
                                       KLBatchMessage::ReadFileError);
        QVERIFY(QMetaObject::invokeMethod(run.session, end.toLatin1().constData()));

        QString name;
        const QByteArray log = BatchViewRun::NewestLog(&name);
        const QString time = QLatin1String(LogTimePattern);
        const QString pattern =
            QStringLiteral("1, %1, C:/in/a\\.jpg, C:/out/a\\.jpg, OK\r\n"
                           "2, %1, one, two\r\n"
                           "3, %1, C:/in/b\\.jpg, C:/out/b\\.jpg, Error, %2\r\n"
                           "\r\n"
                           "%3\r\n%4\r\n"
                           "Started at: (%1)\r\n"
                           "Finished at: %1\r\n"
                           "%5\r\n"
                           "File count: 2\r\n"
                           "OK: 1, error: 1")
                .arg(time,
                     QRegularExpression::escape(KLBatchMessage::ErrorDescription(KLBatchMessage::ReadFileError)),
                     QRegularExpression::escape(batch->GetDocumentName()),
                     QRegularExpression::escape(batch->GetFileName()), QRegularExpression::escape(outcome));
        const QRegularExpressionMatch match =
            QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$')).match(QString::fromLatin1(log));
        QVERIFY2(match.hasMatch(), log.constData());
        // The file is named after the start of the run.
        const QDateTime started = QDateTime::fromString(match.captured(1), QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
        QCOMPARE(name, QStringLiteral("Logged") + started.toString(QStringLiteral("yyyy-MM-dd_hh-mm")) + ".txt");
    }

    // Characters a file name cannot hold and white space are left out; no
    // name leaves the stamp alone.
    void fileNames_data()
    {
        QTest::addColumn<QString>("batchName");
        QTest::addColumn<QString>("base");
        QTest::newRow("marks and spaces") << "My batch: 1/2" << "Mybatch12";
        QTest::newRow("every mark") << "a<b>c:d\"e/f\\g|h?i*j'k\tl" << "abcdefghijkl";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("cyrillic") << QString::fromUtf8("Пакет фото") << QString::fromUtf8("Пакетфото");
    }

    void fileNames()
    {
        QFETCH(QString, batchName);
        QFETCH(QString, base);
        LogRun run(batchName);
        emit run.session->Finished();
        const QStringList names = LogNames();
        QCOMPARE(names.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^%1\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d\\.txt$")
                                        .arg(QRegularExpression::escape(base)))
                     .match(names.first())
                     .hasMatch(),
                 qPrintable(names.first()));
    }

    // Runs within one minute number their logs (1), (2); a run that crossed
    // into the next minute is tried once more.
    void threeRunsInOneMinute()
    {
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            BatchViewRun::RemoveLogs();
            LogRun run(QStringLiteral("Often"));
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm"));
            emit run.session->Finished();
            run.Again();
            emit run.session->Finished();
            run.Again();
            emit run.session->Finished();
            if (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm")) != stamp)
                continue;
            const QString stem = QStringLiteral("Often") + stamp;
            QCOMPARE(LogNames(), QStringList({stem + "(1).txt", stem + "(2).txt", stem + ".txt"}));
            return;
        }
        QFAIL("three runs did not fit in one minute twice");
    }

    // Names and messages go out in the Windows-1251 code page.
    void cyrillicInWindows1251()
    {
        const QString name = QString::fromUtf8("Пакет");
        LogRun run(name);
        emit run.session->LogMessage(QString::fromUtf8("Готово"));
        emit run.session->Finished();
        const QByteArray log = BatchViewRun::NewestLog();
        QVERIFY(log.contains("\xc3\xee\xf2\xee\xe2\xee\r\n"));
        QVERIFY(log.contains("\r\n\r\n\xcf\xe0\xea\xe5\xf2\r\n"));
        QVERIFY(!log.contains(name.toUtf8()));
    }

    // A log that cannot be opened is reported; the run goes on without one,
    // each record and the summary report the missing log instead.
    void unopenableFolder()
    {
        QDir data(VNApplication::GetUserDataFolder());
        QFile blocker(data.filePath(QStringLiteral("BatchProcessingLogs")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QRegularExpression notOpen(QStringLiteral("Error to open batch log file \".*BatchProcessingLogs.*\\.txt\""));
        const QRegularExpression noRecord(QStringLiteral("Error to add log record\\. Log file is not open\\."));
        QTest::ignoreMessage(QtDebugMsg, notOpen);
        LogRun run(QStringLiteral("Blocked"));
        QCOMPARE(run.view.GetCurrentState(), KLBatchView::Processing);
        QTest::ignoreMessage(QtDebugMsg, noRecord);
        emit run.session->FileProcessed(QStringLiteral("/in/a.png"), QStringLiteral("/out/a.png"));
        QCOMPARE(BatchViewRun::Console(&run.view), QStringLiteral("\"/in/a.png\" -> \"/out/a.png\"...OK"));
        // Without an open log the end makes no summary and shows no pop-up.
        emit run.session->Aborted();
        QCOMPARE(run.view.GetCurrentState(), KLBatchView::Idle);
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!widget->inherits("KLPopupInfo") || !widget->isVisible());
        QVERIFY(blocker.remove());
    }

private:
    std::unique_ptr<BatchViewRun::FakeServer> m_server;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_BatchViewLog, BatchDialogTest::UseEditorApplication)
#include "tst_batchviewlog.moc"
