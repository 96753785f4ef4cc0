// The server's log file: made in "batchlog" once that folder can be made,
// earlier logs deleted; what clients sent, cut short in its lines; the lines
// of clients, of the editor and of the whole run each within their bound.

#include "KLBatchServerLog.h"
#include "KLClientFaultLog.h"
#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QtTest>

#include <algorithm>

class TestBatchLog : public QObject
{
    Q_OBJECT
private slots:
    void opensOnceTheFolderCanBeMade();
    void clientTextIsCutShort_data();
    void clientTextIsCutShort();
    void linesOfClientsAreCutAndBounded();
};

void TestBatchLog::opensOnceTheFolderCanBeMade()
{
    const QString data = VNApplication::GetUserDataFolder();
    QVERIFY(QDir().mkpath(data));
    // A file where the folder should be: no log, and Qt's output stays.
    const QString blocker = data + QStringLiteral("/batchlog");
    QDir(blocker).removeRecursively();
    QFile::remove(blocker);
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(!KLBatchServerLog::OpenLogFile());
    QVERIFY(KLBatchServerLog::LogFileName().isEmpty());

    // A second call tries again from the start; earlier logs go.
    QVERIFY(QFile::remove(blocker));
    QVERIFY(QDir().mkpath(blocker));
    {
        QFile old(blocker + QStringLiteral("/01-01-2020_00-00-00.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        QFile keep(blocker + QStringLiteral("/notes.log"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
    }
    const bool opened = KLBatchServerLog::OpenLogFile();
    // Qt's output back to the default for the rest of the run.
    qInstallMessageHandler(nullptr);
    QVERIFY(opened);
    const QString name = KLBatchServerLog::LogFileName();
    QVERIFY(name.startsWith(blocker + QLatin1Char('/')));
    QVERIFY(QRegularExpression(QStringLiteral("/\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d\\.txt$")).match(name).hasMatch());
    QStringList left = QDir(blocker).entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, QStringList({QFileInfo(name).fileName(), QStringLiteral("notes.log")}));
}

void TestBatchLog::clientTextIsCutShort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const int most = KLClientFaultLog::MaxClientText;
    const QString full(most, QLatin1Char('a'));
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("as long as shown") << full << full;
    QTest::newRow("one more") << full + QLatin1Char('b') << full + QStringLiteral("... (%1 characters)").arg(most + 1);
    QTest::newRow("30,000 characters") << QString(30000, QLatin1Char('x'))
                                        << QString(most, QLatin1Char('x')) + QStringLiteral("... (30000 characters)");
    // A character of two code units across the cut goes whole.
    QTest::newRow("a pair across the cut") << full.left(most - 1) + pair
                                           << full.left(most - 1) + QStringLiteral("... (%1 characters)").arg(most + 1);
    QTest::newRow("a pair before the cut") << full.left(most - 2) + pair + QLatin1Char('c')
                                           << full.left(most - 2) + pair
                                                  + QStringLiteral("... (%1 characters)").arg(most + 1);
    // Place markers of the text stay as they are.
    QTest::newRow("place markers") << QStringLiteral("%1%2") + full << QStringLiteral("%1%2") + full.left(most - 4)
                                                                        + QStringLiteral("... (%1 characters)").arg(most + 4);
}

void TestBatchLog::clientTextIsCutShort()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(KLClientFaultLog::ClientText(text), shown);
}

// Lines written as the server's work for each cause writes them: the clients'
// and the editor's are cut short and each stop at their own bound, the
// server's own go on until the whole log's.
void TestBatchLog::linesOfClientsAreCutAndBounded()
{
    using KLBatchServerLog::Cause;
    QVERIFY(KLBatchServerLog::OpenLogFile());
    qInstallMessageHandler(nullptr);
    const QString name = KLBatchServerLog::LogFileName();
    const QMessageLogContext context;
    const auto write = [&context](Cause cause, const QString& text) {
        const KLBatchServerLog::CauseScope scope(cause);
        KLBatchServerLog::LogFileMessageHandler(QtDebugMsg, context, text);
    };
    // A line of 1,000 bytes with its line feed.
    const QString filler(999, QLatin1Char('f'));
    const auto fill = [&write, &filler](Cause cause, qint64 bytes) {
        for (qint64 written = 0; written <= bytes; written += filler.size() + 1)
            write(cause, filler);
    };
    write(Cause::Client, QStringLiteral("client ") + QString(5000, QLatin1Char('c')));
    write(Cause::Editor, QStringLiteral("editor ") + QString(5000, QLatin1Char('e')));
    write(Cause::Server, QStringLiteral("server ") + QString(5000, QLatin1Char('s')));
    fill(Cause::Client, KLBatchServerLog::MaxClientLogBytes);
    write(Cause::Client, QStringLiteral("client past its room"));
    write(Cause::Editor, QStringLiteral("editor past the clients' room"));
    fill(Cause::Editor, KLBatchServerLog::MaxClientLogBytes);
    write(Cause::Editor, QStringLiteral("editor past its room"));
    write(Cause::Server, QStringLiteral("server past the editor's room"));
    fill(Cause::Server, KLBatchServerLog::MaxLogBytes);
    write(Cause::Server, QStringLiteral("server past the log's room"));

    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 size = file.size();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const auto count = [&lines](const QString& text) {
        return std::count_if(lines.cbegin(), lines.cend(),
                             [&text](const QString& line) { return line.contains(text); });
    };
    const int kept = KLBatchServerLog::MaxClientLineCharacters - 7;
    QVERIFY(lines.contains(QStringLiteral("client ") + QString(kept, QLatin1Char('c'))
                           + QStringLiteral("... (5007 characters)")));
    QVERIFY(lines.contains(QStringLiteral("editor ") + QString(kept, QLatin1Char('e'))
                           + QStringLiteral("... (5007 characters)")));
    QVERIFY(lines.contains(QStringLiteral("server ") + QString(5000, QLatin1Char('s'))));
    QCOMPARE(count(QStringLiteral("The lines that clients caused have reached %1 bytes")
                       .arg(KLBatchServerLog::MaxClientLogBytes)),
             1);
    QCOMPARE(count(QStringLiteral("The lines that the editor caused have reached %1 bytes")
                       .arg(KLBatchServerLog::MaxClientLogBytes)),
             1);
    QCOMPARE(count(QStringLiteral("The log has reached %1 bytes").arg(KLBatchServerLog::MaxLogBytes)), 1);
    QCOMPARE(count(QStringLiteral("client past its room")), 0);
    QCOMPARE(count(QStringLiteral("editor past the clients' room")), 1);
    QCOMPARE(count(QStringLiteral("editor past its room")), 0);
    QCOMPARE(count(QStringLiteral("server past the editor's room")), 1);
    QCOMPARE(count(QStringLiteral("server past the log's room")), 0);
    QVERIFY(size <= KLBatchServerLog::MaxLogBytes + 4096);
}

VARNEX_TEST_MAIN(TestBatchLog)
#include "tst_batchlog.moc"
