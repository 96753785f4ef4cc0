// The server batch session as message scripts: what it reports, in order,
// for pause, resume, cancel, questions and their answers.

#include "BatchServerTestSupport.h"
#include "BatchTransformationFixture.h"
#include "KLServerBatchSession.h"

#include <QtCore/QDataStream>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
// SessionData writes this id in front of each message's fields, so a message without fields, such
// as pause, still carries it.
const QString sessionId = QStringLiteral("session-1");

// Writes the fields after the id in argument order, each in the stream form of its own C++ type,
// without names or tags. The reader has to take the same types in the same order, which is why
// callers spell out qint32. An answer such as (qint32(0), false) adds 4 bytes and 1 byte after the
// id.
template <class... Fields>
QByteArray SessionData(const Fields&... fields)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << sessionId;
    // With no fields the fold would shrink to the bare stream, a statement that does nothing.
    if constexpr (sizeof...(fields) > 0)
        (stream << ... << fields);
    return data;
}

// Everything a session reports, one line per signal.
class SessionRecorder
{
public:
    // The lambdas hold this recorder's address, so it must stay in place while the session can
    // emit. With the session as context object they run in the session's thread, and lines is not
    // written from two threads.
    explicit SessionRecorder(KLServerBatchSession& session)
    {
        // Progress is overloaded: the int form counts files, the two-string form reports a
        // finished file. QOverload names the one to connect.
        QObject::connect(&session, QOverload<int>::of(&KLServerBatchSession::Progress), &session,
                         [this](int done) { lines << QStringLiteral("progress %1").arg(done); });
        // Paths are cut to the file name because the temporary folder differs from run to run, and
        // the expected lines are fixed text.
        QObject::connect(&session, &KLServerBatchSession::FileInProgress, &session,
                         [this](QString input, QString) { lines << QStringLiteral("file ") + QFileInfo(input).fileName(); });
        QObject::connect(&session, QOverload<QString, QString>::of(&KLServerBatchSession::Progress), &session,
                         [this](QString input, QString output) {
                             lines << QStringLiteral("done %1 %2").arg(QFileInfo(input).fileName(), QFileInfo(output).fileName());
                         });
        // The signal passes action before code, the line shows code first: action 2 with code 11
        // for b.png reads "error b.png code 11 action 2". An error without an input file leaves
        // its place empty, hence two spaces after "error".
        QObject::connect(&session, &KLServerBatchSession::ProgressError, &session,
                         [this](QString input, QString, int action, int code) {
                             lines << QStringLiteral("error %1 code %2 action %3").arg(QFileInfo(input).fileName()).arg(code).arg(action);
                         });
        QObject::connect(&session, &KLServerBatchSession::LogMessage, &session,
                         [this](QString text) { lines << QStringLiteral("log ") + text; });
        QObject::connect(&session, &KLServerBatchSession::ProgressRangeChanged, &session,
                         [this](int minimum, int maximum) { lines << QStringLiteral("range %1 %2").arg(minimum).arg(maximum); });
        QObject::connect(&session, &KLServerBatchSession::Respond, &session,
                         [this](KLBatchMessage::Message message, QByteArray data) {
                             // The word "data" is added when the reply carries bytes, so an
                             // expected plain "reply 6" also checks that the reply is empty.
                             lines << QStringLiteral("reply %1").arg(int(message)) + (data.isEmpty() ? QString() : QStringLiteral(" data"));
                         });
    }

    // The lines since the last call.
    QStringList Take()
    {
        // Taken lines stay in the list and just the mark moves. After the 12 lines of a two-file
        // run m_taken is 12, and the next call returns from index 12 on.
        const QStringList taken = lines.mid(m_taken);
        m_taken = lines.size();
        return taken;
    }
    // Looks at the lines not yet taken and leaves them there. A test that runs a session twice
    // waits with this, since the first run's "reply 6" is still in lines.
    bool Has(const QString& line) const { return lines.mid(m_taken).contains(line); }

    // The whole history, whatever Take has returned.
    QStringList lines;

private:
    // Index of the first line that Take has not returned yet.
    int m_taken = 0;
};

// A batch of the named pictures in one folder, written as originals.
class SessionBatch
{
public:
    // The output folder is a path inside the temporary folder, so inputs and results disappear
    // together with the batch.
    SessionBatch()
        : out(dir.filePath(QStringLiteral("out")))
    {
        BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    }
    // Appends a top-level row; the session works through the rows in the order of these calls.
    // With picture false the file exists but holds no image, which the session reports as code 2.
    // Good pictures are 4 x 3, so a test can tell a fresh output from a 1 x 1 file placed there
    // beforehand.
    void Add(const QString& name, bool picture = true)
    {
        const QString path = dir.filePath(QStringLiteral("in/") + name);
        if (picture)
            BatchServerTest::WritePicture(path, 4, 3, qRgba(9, 8, 7, 255));
        else
            BatchServerTest::WriteBytes(path, "broken");
        document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(path), QModelIndex());
    }
    // The fields of message 5: the batch text, then one policy number per kind of problem. With
    // the defaults, an unreadable input, an existing output and the BMP case each end in a
    // question: replies 16, 19 and 20. Naming 1 skips an existing output without asking.
    QByteArray Process(int input = 2, int output = 2, int processing = 2, int naming = 3, int writeToFormat = 2) const
    {
        // The document is turned into text at this moment. Later changes to it reach a session
        // through another call.
        return SessionData(document.Serialize(), qint32(input), qint32(output), qint32(processing), qint32(naming),
                           qint32(writeToFormat));
    }

    // Must stay declared before out: members are initialised in declaration order, and out is
    // built from this folder's path.
    QTemporaryDir dir;
    QString out;
    KLBatchDocument document{nullptr};
};

// A run whose batch can be read logs these three lines first, also when it is paused or cancelled
// while the output structure is being built. An unreadable batch gets its own log line instead.
const QStringList sessionStart{QStringLiteral("log Start building output structure..."),
                               QStringLiteral("log Output structure built OK."),
                               QStringLiteral("log Start image processing...")};
} // namespace

class TestServerSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void emptyBatchFinishesAtOnce_data();
    void emptyBatchFinishesAtOnce();
    void wholeRun();
    void runSharesItsBackground();
    void unreadableBatchIsAnError_data();
    void unreadableBatchIsAnError();
    void pauseWhileBuilding();
    void cancelWhileBuilding();
    void inputQuestion_data();
    void inputQuestion();
    void rememberedAnswerAsksNoMore();
    void strayAnswersDoNothing();
    void namingQuestionOverwritesOnce();
    void writeToFormatQuestionGoesOn();
    void cancelMidFile();
    void pauseOnTheLastFile();
    void secondProcessWhileRunning();

private:
    // Made in initTestCase and deleted in cleanupTestCase, which Qt Test runs once before the
    // first and once after the last test, so all sessions here share one set.
    BatchServerTest::Registries* m_registries = nullptr;
};

void TestServerSession::initTestCase()
{
    m_registries = new BatchServerTest::Registries;
}

void TestServerSession::cleanupTestCase()
{
    delete m_registries;
}

// Two ways to have nothing to do: an input without an output folder, and an output folder without
// inputs. Both must give the same lines.
void TestServerSession::emptyBatchFinishesAtOnce_data()
{
    QTest::addColumn<bool>("emptyPath");
    QTest::newRow("empty output folder") << true;
    QTest::newRow("no input rows") << false;
}

void TestServerSession::emptyBatchFinishesAtOnce()
{
    QFETCH(bool, emptyPath);
    SessionBatch batch;
    if (emptyPath)
    {
        batch.Add(QStringLiteral("a.png"));
        batch.document.GetOutputSettings()->SetPath(QString());
    }
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    // HandleMessage may return before the run is over. The macro keeps the event loop turning
    // until the reply arrives or its time limit passes.
    QTRY_VERIFY(recorder.lines.contains(QStringLiteral("reply 6")));
    // The single input of the first row is not counted either: the range is 0 0 in both cases.
    QCOMPARE(recorder.Take(), (sessionStart + QStringList{"range 0 0", "log Processing finished.", "reply 6"}));
}

void TestServerSession::wholeRun()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a.png"));
    batch.Add(QStringLiteral("b.png"));
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    QTRY_VERIFY(recorder.lines.contains(QStringLiteral("reply 6")));
    // The count moves before the outcome is known: "progress 1" comes ahead of "done a.png", and
    // in the same way ahead of an error.
    QCOMPARE(recorder.Take(), (sessionStart + QStringList{"range 0 2", "file a.png", "progress 1", "done a.png a.png",
                                                         "file b.png", "progress 2", "done b.png b.png",
                                                         "log Processing finished.", "reply 6"}));
    // Under the naming policy 3 used here this second check matters for what follows: both outputs
    // now exist, so the next run collides with them.
    QCOMPARE(QDir(batch.out).entryList(QDir::Files), QStringList({"a.png", "b.png"}));
    // A second run of the same session: the existing outputs meet the naming
    // policy now.
    session.HandleMessage(5, batch.Process(2, 2, 2, 1, 2));
    // Has and not lines.contains, which would be true at once because of the first run's reply.
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 6")));
    // Naming policy 1 reports code 11 with action 1 for each existing output and goes on without a
    // question. Skipped files still count, so progress reaches 2.
    QCOMPARE(recorder.Take(), (sessionStart + QStringList{"range 0 2", "file a.png", "progress 1",
                                                         "error a.png code 11 action 1", "file b.png", "progress 2",
                                                         "error b.png code 11 action 1", "log Processing finished.",
                                                         "reply 6"}));
}

// The files of one run share the background picture, read once, and the
// stretches of it; each output is the one a file task of its own makes, also
// when the canvas size changes from file to file and back.
void TestServerSession::runSharesItsBackground()
{
    SessionBatch batch;
    // Two different pixels, one of them half transparent, make a wrong stretch or a wrong blend
    // show up in the output.
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 255, 255));
    picture.setPixel(1, 0, qRgba(0, 255, 0, 128));
    const QString background = batch.dir.filePath(QStringLiteral("background.png"));
    QVERIFY(picture.save(background, "PNG"));
    KLBatchOutputSettings::Transformation t;
    t.state = true;
    // Left, top, right, bottom. Pixel (0, 0) of the output lies in this margin, which is where the
    // background is checked at the end.
    t.margins = QMargins(3, 2, 3, 2);
    t.shadowEnabled = false;
    t.backgroundType = 2;
    t.backgroundImage = background;
    t.backgroundOpacity = 0.75;
    batch.document.GetOutputSettings()->SetTransformationSettings(t);
    struct Input
    {
        const char* name;
        QSize size;
        QRgb color;
    };
    // The order of sizes matters: a and b have the same size and can share one stretch, c needs
    // another, and d returns to the first size after the change.
    const Input inputs[] = {{"a.png", QSize(20, 10), qRgba(255, 0, 0, 255)},
                            {"b.png", QSize(20, 10), qRgba(0, 90, 200, 160)},
                            {"c.png", QSize(12, 16), qRgba(30, 200, 10, 255)},
                            {"d.png", QSize(20, 10), qRgba(250, 250, 0, 255)}};
    QStringList expectedLines = sessionStart + QStringList{"range 0 4"};
    int done = 0;
    for (const Input& input : inputs)
    {
        const QString path = batch.dir.filePath(QStringLiteral("in/") + input.name);
        QVERIFY(BatchServerTest::WritePicture(path, input.size.width(), input.size.height(), input.color));
        batch.document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(path), QModelIndex());
        // Both %1 marks in the last text are replaced by the one argument, since the output keeps
        // the input's file name.
        expectedLines << QStringLiteral("file %1").arg(input.name) << QStringLiteral("progress %1").arg(++done)
                      << QStringLiteral("done %1 %1").arg(input.name);
    }
    expectedLines << "log Processing finished." << "reply 6";

    // The count is a running total, so the difference is what tells the reads of this run.
    const int readsBefore = FixtureReadCount(background);
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    QTRY_VERIFY(recorder.lines.contains(QStringLiteral("reply 6")));
    QCOMPARE(recorder.Take(), expectedLines);
    // One read for four files. This has to be checked before the single-file runs below, which use
    // the same background.
    QCOMPARE(FixtureReadCount(background) - readsBefore, 1);

    const QString alone = batch.dir.filePath(QStringLiteral("alone"));
    QVERIFY(QDir().mkpath(alone));
    // Another folder keeps the session's outputs for the comparison. The session already has its
    // own text of the document, so the change does not touch it.
    batch.document.GetOutputSettings()->SetPath(alone);
    for (const Input& input : inputs)
    {
        const QString path = batch.dir.filePath(QStringLiteral("in/") + input.name);
        const SaveResult result = BatchServerTest::ProcessFileRun(&batch.document, path, alone);
        QCOMPARE(result.errorCode, 0);
        // QImage compares the format as well as the pixels. Bringing both sides to ARGB32 leaves
        // the pixels to decide.
        const QImage own = QImage(result.output).convertToFormat(QImage::Format_ARGB32);
        const QImage shared =
            QImage(QDir(batch.out).filePath(input.name)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shared.size(), input.size);
        QCOMPARE(shared, own);
        // The background shows around the picture.
        QVERIFY(qAlpha(shared.pixel(0, 0)) > 0);
    }
}

// The rows fail at different stages: text that does not parse, well-formed text that is nested too
// deep, and well-formed text with a foreign root element.
void TestServerSession::unreadableBatchIsAnError_data()
{
    QTest::addColumn<QString>("text"); // "half" for the first half of a whole batch
    QTest::addColumn<QString>("reason"); // how the client is told why, to its end
    // A prefix: the line number that follows it depends on the text, so the test compares with
    // startsWith.
    const QString malformed = QStringLiteral("its text is not well-formed XML at line ");
    QTest::newRow("garbage") << QStringLiteral("\x01\x02 no markup at all <<<") << malformed;
    QTest::newRow("cut in half") << QStringLiteral("half") << malformed;
    // The tags are balanced, so it is the depth that gets refused: 10000 elements inside the root
    // are far beyond 1024.
    QTest::newRow("nested 10000 deep") << QStringLiteral("<!DOCTYPE batch><batch>") + QStringLiteral("<a>").repeated(10000)
            + QStringLiteral("</a>").repeated(10000) + QStringLiteral("</batch>")
                                       << "its elements nest deeper than 1024 levels.";
    QTest::newRow("not a batch") << QStringLiteral("<!DOCTYPE other><other/>") << "its text is not a batch document.";
    QTest::newRow("empty text") << QString() << malformed;
}

// A text that is not a whole batch document is no empty batch: the client
// hears an error and the run ends cancelled, whatever the session ran before.
void TestServerSession::unreadableBatchIsAnError()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    SessionBatch batch;
    batch.Add(QStringLiteral("a.png"));
    // The row can only hold a marker, because the batch with its temporary paths does not exist
    // until the test runs. Half of the text lacks its closing tags.
    if (text == QLatin1String("half"))
        text = batch.document.Serialize().left(batch.document.Serialize().size() / 2);
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    // A good run first, so that the session has an earlier batch and state that must not leak into
    // the failed one.
    session.HandleMessage(5, batch.Process());
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 6")));
    recorder.Take();
    // Has to be registered before the message is sent. Qt Test also fails the test if no matching
    // debug message arrives.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Wrong document\\.|Error to parse")));
    session.HandleMessage(5, SessionData(text, qint32(2), qint32(2), qint32(2), qint32(0), qint32(2)));
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 14")));
    QStringList told = recorder.Take();
    QVERIFY(!told.isEmpty());
    // Checked apart from the rest because its end varies; the remaining lines are compared
    // exactly.
    QVERIFY2(told.first().startsWith("log The batch cannot be read: " + reason), qPrintable(told.first()));
    told.removeFirst();
    // No file is to blame here, so the input name is empty and two spaces follow "error".
    QCOMPARE(told, (QStringList{QStringLiteral("error  code %1 action 2").arg(int(KLBatchMessage::EmptyBatchDocument)),
                                "log Processing cancelled.", "reply 14"}));
    QCOMPARE(session.GetState(), int(KLServerBatchSession::Ended));
    // The session takes a readable batch after it.
    session.HandleMessage(5, batch.Process(2, 2, 2, 0, 2));
    // The first run left a.png in the output folder. The default naming policy 3 would ask about
    // it and pause with reply 12; policy 0 lets the run get to reply 6.
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 6")));
}

void TestServerSession::pauseWhileBuilding()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a.png"));
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    // Sent straight after the start, with no event loop turn between, so the pause is there before
    // the first file. The session finishes building, then answers 12 without having sent a range.
    session.HandleMessage(2, SessionData());
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 12")));
    QCOMPARE(recorder.Take(), (sessionStart + QStringList{"reply 12"}));
    QCOMPARE(session.GetState(), int(KLServerBatchSession::Paused));
    session.HandleMessage(3, SessionData());
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 6")));
    // Reply 13 confirms the resume after the next file has been announced, not before it. The
    // range, held back by the pause, comes first.
    QCOMPARE(recorder.Take(), QStringList({"range 0 1", "file a.png", "reply 13", "progress 1", "done a.png a.png",
                                           "log Processing finished.", "reply 6"}));
}

void TestServerSession::cancelWhileBuilding()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a.png"));
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    // As with the pause, the cancel arrives before the first file. Reply 14 follows the building
    // lines directly, without the "Processing cancelled" line that a cancel during the files logs.
    session.HandleMessage(4, SessionData());
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 14")));
    QCOMPARE(recorder.Take(), (sessionStart + QStringList{"reply 14"}));
    QVERIFY(QDir(batch.out).entryList(QDir::Files).isEmpty());
    // A new run after the cancel is not cancelled.
    session.HandleMessage(5, batch.Process());
    // The output folder is still empty, so the default naming policy has nothing to ask about.
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 6")));
    QVERIFY(recorder.lines.contains(QStringLiteral("done a.png a.png")));
}

// The last entry of each list is the line the test waits for, so it must be the one that ends the
// reaction to the answer.
void TestServerSession::inputQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("after");
    // The skipped file keeps its place in the count: b.png is progress 2, not 1.
    QTest::newRow("skip") << 0 << QStringList{"file b.png", "reply 13", "progress 2", "done b.png b.png",
                                              "log Processing finished.", "reply 6"};
    QTest::newRow("stop") << 1 << QStringList{"log Processing cancelled.", "reply 14"};
    // The failed file back at the head fills the queue again: the range is sent
    // again, as for a new run.
    QTest::newRow("retry") << 2 << QStringList{"range 0 2", "file a.png", "reply 13", "progress 1", "error a.png code 2 action 2",
                                               "reply 16", "reply 12"};
}

void TestServerSession::inputQuestion()
{
    QFETCH(int, answer);
    QFETCH(QStringList, after);
    SessionBatch batch;
    batch.Add(QStringLiteral("a.png"), false);
    batch.Add(QStringLiteral("b.png"));
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    // A question is two replies: its own number, here 16, and then 12 for the pause that lasts
    // until the answer.
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 12")));
    QCOMPARE(recorder.Take(), (sessionStart + QStringList{"range 0 2", "file a.png", "progress 1",
                                                         "error a.png code 2 action 2", "reply 16", "reply 12"}));
    // An answer uses the number of its question and carries the choice and whether to remember it.
    session.HandleMessage(16, SessionData(qint32(answer), false));
    QTRY_VERIFY(recorder.Has(after.last()));
    QCOMPARE(recorder.Take(), after);
}

// With the answer remembered, b.png fails with action 1 instead of 2 and neither reply 16 nor a
// pause follows.
void TestServerSession::rememberedAnswerAsksNoMore()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a.png"), false);
    batch.Add(QStringLiteral("b.png"), false);
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 12")));
    recorder.Take();
    session.HandleMessage(16, SessionData(qint32(0), true));
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 6")));
    QCOMPARE(recorder.Take(), QStringList({"file b.png", "reply 13", "progress 2", "error b.png code 2 action 1",
                                           "log Processing finished.", "reply 6"}));
}

void TestServerSession::strayAnswersDoNothing()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a.png"), false);
    batch.Add(QStringLiteral("b.png"));
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    // An answer before any question.
    session.HandleMessage(16, SessionData(qint32(0), true));
    session.HandleMessage(5, batch.Process());
    // The early answer asked to be remembered. Had it been kept, a.png would be skipped silently
    // and this reply would not come.
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 12")));
    recorder.Take();
    // Answers to questions that were not asked.
    for (int other : {17, 18, 19, 20})
        session.HandleMessage(other, SessionData(qint32(1), true));
    // None of the four may resume or stop the run: the state stays as it was and nothing is
    // reported.
    QCOMPARE(session.GetState(), int(KLServerBatchSession::Paused));
    QVERIFY(recorder.Take().isEmpty());
    // The open question's answer still acts, and once only.
    session.HandleMessage(16, SessionData(qint32(0), false));
    // Answer 1 means stop. If this second one still counted, the run would end with reply 14,
    // which is what the check below rules out.
    session.HandleMessage(16, SessionData(qint32(1), false));
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 6")));
    const QStringList lines = recorder.Take();
    QVERIFY(!lines.contains(QStringLiteral("reply 14")));
    QVERIFY(lines.contains(QStringLiteral("done b.png b.png")));
}

void TestServerSession::namingQuestionOverwritesOnce()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a.png"));
    batch.Add(QStringLiteral("b.png"));
    // Size 1 x 1 against the 4 x 3 of the inputs shows later which of the outputs was replaced.
    QVERIFY(BatchServerTest::WritePicture(batch.out + QStringLiteral("/a.png"), 1, 1, qRgba(1, 1, 1, 255)));
    QVERIFY(BatchServerTest::WritePicture(batch.out + QStringLiteral("/b.png"), 1, 1, qRgba(1, 1, 1, 255)));
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 12")));
    QVERIFY(recorder.Take().contains(QStringLiteral("reply 19")));
    // Overwrite, not remembered: a.png goes back to the head of the queue, so the range is sent
    // again, and b.png raises the same question anew.
    session.HandleMessage(19, SessionData(qint32(0), false));
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 12")));
    QCOMPARE(recorder.Take(), QStringList({"range 0 2", "file a.png", "reply 13", "progress 1", "done a.png a.png", "file b.png",
                                           "progress 2", "error b.png code 11 action 2", "reply 19", "reply 12"}));
    QCOMPARE(QImage(batch.out + QStringLiteral("/a.png")).size(), QSize(4, 3));
    QCOMPARE(QImage(batch.out + QStringLiteral("/b.png")).size(), QSize(1, 1));
    // Here 2 stops the run. The numbers differ from the input question, where 1 stops and 2 tries
    // again.
    session.HandleMessage(19, SessionData(qint32(2), false));
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 14")));
}

void TestServerSession::writeToFormatQuestionGoesOn()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a.png"));
    batch.Add(QStringLiteral("b.png"));
    batch.document.GetOutputSettings()->SetFormat(QStringLiteral("BMP"), QByteArray());
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 12")));
    QVERIFY(recorder.Take().contains(QStringLiteral("reply 20")));
    session.HandleMessage(20, SessionData(qint32(0), false));
    // No second answer is sent. b.png is the last file and is not tried again, so after its
    // question the run finishes by itself, and those lines are in the list too.
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 12")));
    // The failed file is not tried again: the next one is.
    QCOMPARE(recorder.Take(), QStringList({"file b.png", "reply 13", "progress 2", "error b.png code 3 action 2",
                                           "reply 20", "reply 12", "log Processing finished.", "reply 6"}));
}

void TestServerSession::cancelMidFile()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a-block-here.png"));
    batch.Add(QStringLiteral("b.png"));
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    // The file with this name is held until the gate is released. Waiting for its announcement
    // makes sure the next message arrives in the middle of it.
    QTRY_VERIFY(recorder.lines.contains(QStringLiteral("file a-block-here.png")));
    session.HandleMessage(4, SessionData());
    // Released after the cancel is sent; the other way round, the file could be finished first.
    BlockGate().release();
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 14")));
    // The held file still counts as progress 1 but gets no "done" line, and b.png is never
    // announced.
    QCOMPARE(recorder.Take(), (sessionStart + QStringList{"range 0 2", "file a-block-here.png", "progress 1",
                                                         "log Processing cancelled.", "reply 14"}));
    QVERIFY(QDir(batch.out).entryList(QDir::Files).isEmpty());
}

void TestServerSession::pauseOnTheLastFile()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a-block-here.png"));
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process());
    QTRY_VERIFY(recorder.lines.contains(QStringLiteral("file a-block-here.png")));
    session.HandleMessage(2, SessionData());
    BlockGate().release();
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 6")));
    // The pause is confirmed after the file is done. With no file left there is nothing to hold
    // back, so the run finishes without a resume.
    QCOMPARE(recorder.Take(), (sessionStart + QStringList{"range 0 1", "file a-block-here.png", "progress 1",
                                                         "done a-block-here.png a-block-here.png", "reply 12",
                                                         "log Processing finished.", "reply 6"}));
}

void TestServerSession::secondProcessWhileRunning()
{
    SessionBatch batch;
    batch.Add(QStringLiteral("a-block-here.png"));
    batch.Add(QStringLiteral("b.png"));
    // b.png would raise a question under the first message's naming policy 3, so its outcome shows
    // which policy was in force.
    QVERIFY(BatchServerTest::WritePicture(batch.out + QStringLiteral("/b.png"), 1, 1, qRgba(1, 1, 1, 255)));
    KLServerBatchSession session(nullptr);
    SessionRecorder recorder(session);
    session.HandleMessage(5, batch.Process(2, 2, 2, 3, 2));
    QTRY_VERIFY(recorder.lines.contains(QStringLiteral("file a-block-here.png")));
    // Not restarted, but its naming policy is now skip.
    session.HandleMessage(5, batch.Process(2, 2, 2, 1, 2));
    BlockGate().release();
    QTRY_VERIFY(recorder.Has(QStringLiteral("reply 6")));
    // The start lines and the range appear once, so the run went on. b.png fails with action 1 and
    // no reply 19: the second message's policy was used for the file not yet begun.
    QCOMPARE(recorder.Take(), (sessionStart + QStringList{"range 0 2", "file a-block-here.png", "progress 1",
                                                         "done a-block-here.png a-block-here.png", "file b.png",
                                                         "progress 2", "error b.png code 11 action 1",
                                                         "log Processing finished.", "reply 6"}));
}

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
VARNEX_TEST_MAIN(TestServerSession)
#include "tst_serversession.moc"
