// Fatal signals, the terminate path and the one-shot termination signals, in
// child processes with the sanitizer's own handlers off.

#include "VarnexTree.h"

#include <QtTest/QtTest>

#include <signal.h>
#include <sys/wait.h>

namespace
{
// Runs the editor in the tree until it crashes; the signal it died of.
int CrashRun(VarnexTestTree::Tree& tree, const QByteArray& kind, QByteArray* output)
{
    QProcess process;
    tree.Prepare(process, "crash:" + kind, true);
    process.start();
    if (!process.waitForFinished(90000))
    {
        process.kill();
        return -1;
    }
    *output = process.readAllStandardOutput() + process.readAllStandardError();
    return process.exitStatus() == QProcess::CrashExit ? process.exitCode() : -2;
}
} // namespace

class TestCrash : public QObject
{
    Q_OBJECT
private slots:
    void fatal_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QStringList>("lines");
        const QString seh = QStringLiteral("Seh");
        QTest::newRow("segv on the GUI thread") << QByteArray("segv") << int(SIGSEGV) << QStringList{QStringLiteral("Unexpected segv"), seh};
        QTest::newRow("segv on a pool thread") << QByteArray("segv-pool") << int(SIGSEGV) << QStringList{QStringLiteral("Unexpected segv"), seh};
        QTest::newRow("fpe") << QByteArray("fpe") << int(SIGFPE) << QStringList{QStringLiteral("Unexpected fpe"), seh};
        QTest::newRow("ill") << QByteArray("ill") << int(SIGILL) << QStringList{QStringLiteral("Unexpected ill"), seh};
        QTest::newRow("bus") << QByteArray("bus") << int(SIGBUS) << QStringList{QStringLiteral("Unexpected segv"), seh};
        QTest::newRow("abort") << QByteArray("abort") << int(SIGABRT) << QStringList{QStringLiteral("Unexpected abort"), seh};
        QTest::newRow("uncaught exception") << QByteArray("throw") << int(SIGABRT)
                                            << QStringList{QStringLiteral("Terminate"), QStringLiteral("Unexpected abort"), seh};
    }
    void fatal()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, signalNumber);
        QFETCH(QStringList, lines);
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), true));
        // An earlier dump is deleted.
        QVERIFY(QDir().mkpath(tree.DataFolder() + QStringLiteral("/dumps")));
        QVERIFY(VarnexTestTree::Tree::Write(tree.DataFolder() + QStringLiteral("/dumps/01-01-2020_00-00-00.dmp"), "old"));

        QByteArray output;
        QCOMPARE(CrashRun(tree, kind, &output), signalNumber);

        const QStringList dumps = QDir(tree.DataFolder() + QStringLiteral("/dumps")).entryList({QStringLiteral("*.dmp")}, QDir::Files);
        QCOMPARE(dumps.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d\\.dmp$")).match(dumps.first()).hasMatch());
        const QByteArray dump = VarnexTestTree::Tree::Read(tree.DataFolder() + QStringLiteral("/dumps/") + dumps.first());
        QVERIFY2(dump.contains(QByteArray("Signal: ") + QByteArray::number(signalNumber) + '\n'), dump.constData());
        QVERIFY(dump.contains("Backtrace:\n"));

        // Crash lines in order after the start-up's lines, then the dump's line.
        const QStringList log = tree.Log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList expected = lines;
        expected << QStringLiteral("Minidump was created in file \"%1/dumps/%2\"").arg(tree.DataFolder(), dumps.first());
        QStringList crashLines;
        for (const QString& line : log)
        {
            if (line.contains(QLatin1String("file=\"src\\VNExceptionHandling\"")))
                crashLines << line.section(QStringLiteral("\". "), 1);
        }
        QCOMPARE(crashLines, expected);

        // The recorder was started with the message.
        QTRY_COMPARE(tree.Recorded(), (QStringList{QStringLiteral("-w"), QStringLiteral("Unexpected unknown exception.")}));
    }

    void dumpFolderUnwritable()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), true));
        QVERIFY(QDir().mkpath(tree.DataFolder()));
        QVERIFY(VarnexTestTree::Tree::Write(tree.DataFolder() + QStringLiteral("/dumps"), "a file"));
        QByteArray output;
        QCOMPARE(CrashRun(tree, "abort", &output), int(SIGABRT));
        QCOMPARE(QDir(tree.DataFolder()).entryList({QStringLiteral("*.dmp")}, QDir::Files).size(), 1);
    }

    void terminationOnce()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), true));
        QProcess process;
        tree.Prepare(process, "main", true);
        process.start();
        QByteArray output;
        QTRY_VERIFY((output += process.readAllStandardOutput()).contains("SHOWN"));
        ::kill(pid_t(process.processId()), SIGTERM);
        QTRY_VERIFY(tree.Log().contains(QLatin1String("Unexpected term")));
        QVERIFY(!process.waitForFinished(300));
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), int(SIGTERM));
        QVERIFY(tree.Recorded().isEmpty());
    }
};

VARNEX_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
