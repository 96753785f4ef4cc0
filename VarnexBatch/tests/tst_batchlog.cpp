// The server's log file: made in "batchlog" once that folder can be made,
// earlier logs deleted; what clients sent, cut short in its lines.

#include "KLBatchServerLog.h"
#include "KLClientFaultLog.h"
#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QtTest>

class TestBatchLog : public QObject
{
    Q_OBJECT
private slots:
    void opensOnceTheFolderCanBeMade();
    void clientTextIsCutShort_data();
    void clientTextIsCutShort();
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

VARNEX_TEST_MAIN(TestBatchLog)
#include "tst_batchlog.moc"
