// The server's log file: made in "batchlog" once that folder can be made,
// earlier logs deleted.

#include "KLBatchServerLog.h"
#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QtTest>

class TestBatchLog : public QObject
{
    Q_OBJECT
private slots:
    void opensOnceTheFolderCanBeMade();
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

VARNEX_TEST_MAIN(TestBatchLog)
#include "tst_batchlog.moc"
