// Prompted runs of the general reader: the progress signals, cancelling from
// the dialog or through Cancel, and readers that may not show dialogs.
#include "ImageFilesTestSupport.h"
#include "ImageWriteTestSupport.h"
#include "KLOperationProgress.h"
#include "ProgressGate.h"
#include "VNApplication.h"
#include "VNImageFilesReader.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace PromptsTest
{
// Collects the log lines of all threads.
QMutex logMutex;
// Touched only under logMutex, because readers also log from pool threads.
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

// The lock ends before the message is passed on, since the mutex is not recursive: a previous
// handler that logged something itself would otherwise deadlock.
void CollectLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker locker(&logMutex);
        logLines << message;
    }
    previousHandler(type, context, message);
}

// Copying and clearing happen under one lock, so a line logged meanwhile lands in this result or
// the next, never in both or neither.
QStringList TakeLog()
{
    QMutexLocker locker(&logMutex);
    const QStringList lines = logLines;
    logLines.clear();
    return lines;
}
} // namespace PromptsTest

class tst_ImageFilesPrompts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
        // No question gets in the way of the prompts here.
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        // The picture is written without a profile, so the missing policy set above is the one
        // that decides here.
        m_path = m_dir.filePath(QStringLiteral("large.png"));
        ImageFilesTest::WritePicture(ImageFilesTest::Pattern(1500, 1000, 250), m_path, "PNG");
        PromptsTest::previousHandler = qInstallMessageHandler(PromptsTest::CollectLog);
    }
    void cleanupTestCase()
    {
        // The earlier handler goes back before the environment is torn down, so messages from that
        // step are no longer collected.
        qInstallMessageHandler(PromptsTest::previousHandler);
        ImageFilesTest::ReleaseEnvironment();
    }

    void promptedReadReportsStages()
    {
        VNImageFilesReader reader;
        QSignalSpy stages(&reader, &VNImageFileReader::ProgressStageChanged);
        QSignalSpy ranges(&reader, &VNImageFileReader::ReadProgressRangeChanged);
        QSignalSpy values(&reader, &VNImageFileReader::ReadProgressChanged);
        const ImageFilesTest::Image image = reader.Read(m_path, true, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(image.GetSize(), QSize(1500, 1000));
        // Waits with the event loop running, because stage signals may still be queued when Read
        // returns. The converting stage is announced twice.
        QTRY_COMPARE(stages.size(), 3);
        QCOMPARE(stages.at(0).at(0).toString(), QStringLiteral("Reading an image:"));
        QCOMPARE(stages.at(1).at(0).toString(), QStringLiteral("Converting an image:"));
        QCOMPARE(stages.at(2).at(0).toString(), QStringLiteral("Converting an image:"));
        // Each job's proxy reports its range once.
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(ranges.at(0), (QVariantList{0, 100}));
        QVERIFY(!values.isEmpty());
        for (const QVariantList& value : values)
            QVERIFY(value.at(0).toInt() >= 0 && value.at(0).toInt() <= 100);
        // No override cursor may be left behind once the read is over; cancelling checks the same
        // after an aborted one.
        QVERIFY(!QApplication::overrideCursor());
    }

    void cancelling_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("byDialog");
        QTest::newRow("reading, Cancel") << "Reading an image:" << false;
        QTest::newRow("reading, dialog") << "Reading an image:" << true;
        QTest::newRow("converting, Cancel") << "Converting an image:" << false;
        QTest::newRow("converting, dialog") << "Converting an image:" << true;
    }
    void cancelling()
    {
        QFETCH(QString, stage);
        QFETCH(bool, byDialog);
        VNImageFilesReader reader;
        QStringList seen;
        // Records the stages in order of delivery, for the check that no conversion followed a
        // cancelled reading.
        connect(&reader, &VNImageFileReader::ProgressStageChanged, this, [&](const QString& text) { seen << text; });
        // The job waits at its first report of the stage until the cancel is given.
        bool prompted = false;
        // Has to be set up before ReadDocument and live through it, as the cancel is given while
        // that call is still running.
        const ImageFilesTest::ProgressGate gate(ImageFilesTest::ProgressGate::AtStage(stage), [&] {
            if (!byDialog)
                return reader.Cancel();
            // The progress dialog is looked up as the active modal widget and its button by object
            // name. In the Cancel rows this part is skipped and prompted stays false, which is
            // what the comparison with byDialog expects.
            auto* prompt = qobject_cast<KLOperationProgress*>(QApplication::activeModalWidget());
            prompted = prompt != nullptr;
            if (prompted)
                prompt->findChild<QPushButton*>(QStringLiteral("m_pCancel"))->click();
        });
        KLDocumentInterface* document = reader.ReadDocument(m_path, true, nullptr);
        QVERIFY(gate.Acted());
        QCOMPARE(prompted, byDialog);
        QVERIFY(!document);
        // The same status as for a rejected profile question, whichever way the cancel was given.
        QCOMPARE(reader.GetLastError(), 1);
        // Delivers stage signals still in the queue; without it the check on seen could pass
        // merely because a signal had not arrived yet.
        QCoreApplication::processEvents();
        // Cancelled while reading: the conversion never starts.
        if (stage == QLatin1String("Reading an image:"))
            QVERIFY(!seen.contains(QStringLiteral("Converting an image:")));
        QVERIFY(!QApplication::overrideCursor());
    }

    void readersThatMayNotPrompt_data()
    {
        QTest::addColumn<bool>("createdOnPool");
        QTest::newRow("reader of a worker thread") << true;
        QTest::newRow("GUI reader called from the pool") << false;
    }
    void readersThatMayNotPrompt()
    {
        QFETCH(bool, createdOnPool);
        // Set to ask, so that a reader allowed to prompt would have shown a question for this
        // file. The last line restores 1 for the other tests.
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(0));
        // Drops the lines of earlier tests, since the counts below must cover this read alone.
        PromptsTest::TakeLog();
        const QSet<QWidget*> widgetsBefore = ImageWriteTest::ExistingWidgets();
        ImageFilesTest::QuestionAnswerer answerer(QString(), -1, false, false);
        VNImageFilesReader guiReader;
        const QString path = m_path;
        // poolReader is created inside the job and so belongs to the pool thread, while guiReader
        // was created on the test's thread. Either way Read runs on the pool with prompting
        // requested.
        QFuture<QPair<int, QSize>> future = QtConcurrent::run([&guiReader, createdOnPool, path] {
            VNImageFilesReader poolReader;
            VNImageFilesReader& reader = createdOnPool ? poolReader : guiReader;
            const ImageFilesTest::Image image = reader.Read(path, true, nullptr);
            return qMakePair(reader.GetLastError(), image.GetSize());
        });
        // Keeps the event loop turning instead of blocking, so a dialog posted to the GUI thread
        // would get its chance to appear and be caught below.
        QTRY_VERIFY(future.isFinished());
        QCOMPARE(future.result().first, 0);
        QCOMPARE(future.result().second, QSize(1500, 1000));
        QVERIFY(answerer.Asked().isEmpty());
        QCOMPARE(ImageWriteTest::NewWidgets(widgetsBefore), 0);
        const QStringList log = PromptsTest::TakeLog();
        // The refusal to prompt is logged exactly once, yet the read still succeeds with status 0
        // and the full size.
        QCOMPARE(log.filter(QStringLiteral("Read an image error with prompt.")).size(), 1);
        QCOMPARE(log.filter(QStringLiteral("src\\VNImageFilesReader")).size(), 1);
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
    }

private:
    // Holds the one picture that all the tests read; none of them changes it.
    QTemporaryDir m_dir;
    QString m_path;
};

VARNEX_TEST_MAIN(tst_ImageFilesPrompts)
#include "tst_imagefilesprompts.moc"
