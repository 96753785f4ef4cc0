// Fatal signals, the terminate path and the termination signals, in child
// processes with the sanitizer's own handlers off.

#include "ChildWait.h"
#include "VarnexTree.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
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
    // waitForFinished is false on a timeout and also when the program did not start. Either way
    // *output stays as the caller passed it, and -1 is no signal number, so the caller's
    // comparison fails.
    if (!process.waitForFinished(90000))
    {
        process.kill();
        return -1;
    }
    *output = process.readAllStandardOutput() + process.readAllStandardError();
    // On Unix QProcess gives the signal's number as the exit code of a crashed process: a child
    // ended by SIGSEGV returns 11 on Linux. An editor that exits by itself returns -2, so a plain
    // exit code of 11 can't pass for that signal.
    return process.exitStatus() == QProcess::CrashExit ? process.exitCode() : -2;
}

// Reads the running editor's output until it holds what, within a bound of
// time rather than of rounds (which stretch under load). An editor that never
// prints it leaves every thread's stack, its output and its log in *report.
bool CrashOutputShows(QProcess& process, QByteArray& output, const QByteArray& what,
                      const VarnexTestTree::Tree& tree, QString* report)
{
    constexpr int Bound = 90000;
    // Each round appends what has arrived, so a text split between two reads, "SHO" and then "WN",
    // is still found. Just the output is tested: an editor that ends early is waited for until the
    // bound.
    if (QTest::qWaitFor([&] { return (output += process.readAllStandardOutput()).contains(what); }, Bound))
        return true;
    // The editor is not killed before the dump, as its threads can be inspected only while it
    // runs. The caller's QProcess ends it on destruction.
    const qint64 pid = process.processId();
    *report = QStringLiteral("No \"%1\" within %2 ms; %3\nOutput:\n%4\nLog:\n%5")
                  .arg(QString::fromLatin1(what))
                  .arg(Bound)
                  .arg(ChildWait::KeepDump(pid, ChildWait::ThreadDump(pid)))
                  .arg(QString::fromLocal8Bit(output))
                  .arg(tree.Log());
    return false;
}
} // namespace

// Each test builds its own tree and runs the editor there as a child, since a fatal signal would
// end the test program too. The crash tests let the child bring itself down in CrashRun; the
// termination tests wait for a marker with CrashOutputShows, then send the signal from outside.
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
        // A bus error is logged with the segv text, yet the process must still die of SIGBUS; the
        // signal and the lines are therefore separate columns.
        QTest::newRow("bus") << QByteArray("bus") << int(SIGBUS) << QStringList{QStringLiteral("Unexpected segv"), seh};
        QTest::newRow("abort") << QByteArray("abort") << int(SIGABRT) << QStringList{QStringLiteral("Unexpected abort"), seh};
        // An uncaught exception goes through std::terminate, which ends in an abort: its own line
        // comes first, then the same lines as for a plain abort, and the signal is SIGABRT.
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
        // The planted name fits the pattern checked below, so the name alone can't tell it from a
        // new dump. The count of one and the contents do: "old" has no signal line.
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
            // Picks the lines by their source tag; section then drops everything up to the first
            // quote, full stop and space. A line ending in VNExceptionHandling". Seh gives Seh.
            if (line.contains(QLatin1String("file=\"src\\VNExceptionHandling\"")))
                crashLines << line.section(QStringLiteral("\". "), 1);
        }
        // Comparing whole lists makes an extra, absent or misplaced line fail. The uncaught
        // exception needs four: Terminate, Unexpected abort, Seh and the dump's line.
        QCOMPARE(crashLines, expected);

        // The recorder was started with the message.
        QTRY_COMPARE(tree.Recorded(), (QStringList{QStringLiteral("-w"), QStringLiteral("Unexpected unknown exception.")}));
    }

    void dumpFolderUnwritable()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), true));
        QVERIFY(QDir().mkpath(tree.DataFolder()));
        // A plain file in the folder's place stops both creating the folder and writing in it,
        // even for root, whom permission bits would not stop. The dump is then expected in the
        // data folder itself.
        QVERIFY(VarnexTestTree::Tree::Write(tree.DataFolder() + QStringLiteral("/dumps"), "a file"));
        QByteArray output;
        QCOMPARE(CrashRun(tree, "abort", &output), int(SIGABRT));
        QCOMPARE(QDir(tree.DataFolder()).entryList({QStringLiteral("*.dmp")}, QDir::Files).size(), 1);
    }

    // One SIGTERM or SIGINT logs its line and ends the editor as a close
    // does: an unsaved document is not asked about, the main loop is left
    // and the program ends normally, without a restart.
    void terminationEndsAsCloseDoes_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("line");
        QTest::newRow("SIGTERM") << QByteArray("main") << int(SIGTERM) << QStringLiteral("Unexpected term");
        QTest::newRow("SIGINT") << QByteArray("main") << int(SIGINT) << QStringLiteral("Unexpected int");
        QTest::newRow("SIGTERM, unsaved document") << QByteArray("unsaved") << int(SIGTERM) << QStringLiteral("Unexpected term");
    }
    void terminationEndsAsCloseDoes()
    {
        QFETCH(QByteArray, mode);
        QFETCH(int, signalNumber);
        QFETCH(QString, line);
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), true));
        QProcess process;
        tree.Prepare(process, mode, true);
        process.start();
        QByteArray output;
        // Sent before this marker, the signal could hit the editor while it starts, before the
        // state under test is reached.
        const QByteArray ready = mode == "unsaved" ? QByteArray("UNSAVED 1") : QByteArray("SHOWN");
        QString report;
        QVERIFY2(CrashOutputShows(process, output, ready, tree, &report), qPrintable(report));
        // Marks where the output stood before the signal, so that a BOX line printed earlier does
        // not count below.
        const int before = output.size();
        QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
        QVERIFY(process.waitForFinished(90000));
        output += process.readAllStandardOutput();
        // A SIGTERM left to its default action would give CrashExit with code 15; NormalExit with
        // 0 shows that the editor handled the signal and left by itself.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(!output.mid(before).contains("BOX "), output.constData());
        const QString log = tree.Log();
        const int logged = log.indexOf(line);
        QVERIFY2(logged >= 0, qPrintable(log));
        // The search starts at the signal's line, so an earlier "end application" does not count,
        // and the -1 for none fails the comparison too.
        QVERIFY2(log.indexOf(QLatin1String("end application"), logged) > logged, qPrintable(log));
        QVERIFY(tree.Recorded().isEmpty());
    }

    // A termination request while a save's question is up (the JPEG
    // settings of the file being saved) closes the question and ends the
    // editor as a close does; the file is left as it was.
    void terminationWithSaveQuestionUp()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), true,
                          VarnexTestTree::Tree::Everything & ~VarnexTestTree::Tree::Plugins));
        QVERIFY(tree.CopyPlugins({QStringLiteral(VARNEX_PLUGIN_IMAGEFILES), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS)}));
        const QString file = tree.Path(QStringLiteral("picture.jpg"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        QVERIFY(picture.save(file, "JPG"));
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The reference is the file's bytes, not the QImage: JPEG is lossy, and a second save
        // could change the bytes without a visible difference.
        const QByteArray bytes = stored.readAll();
        stored.close();

        QProcess process;
        tree.Prepare(process, "save", true);
        process.setArguments({file});
        process.start();
        QByteArray output;
        QString report;
        QVERIFY2(CrashOutputShows(process, output, "MODAL ", tree, &report), qPrintable(report));
        // The wait above ends at the first modal dialog, whichever it is; this makes sure that it
        // is the JPEG question before the signal is sent.
        QVERIFY2(output.contains("MODAL VNJPEGCompressionDialog"), output.constData());
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY2(process.waitForFinished(90000), "the editor still runs after SIGTERM");
        output += process.readAllStandardOutput();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString log = tree.Log();
        const int logged = log.indexOf(QLatin1String("Unexpected term"));
        QVERIFY2(logged >= 0, qPrintable(log));
        QVERIFY2(log.indexOf(QLatin1String("end application"), logged) > logged, qPrintable(log));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), bytes);
    }
};

VARNEX_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
