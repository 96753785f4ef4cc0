// The run's log file and the console handler.

#include "VNApplication.h"
#include "VNExceptionHandling.h"
#include "VarnexTree.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest/QtTest>

#include <signal.h>

namespace
{
// The probe in a log mode on the tree, run to its end; a crashing mode is
// told so that the sanitizer lets it.
bool LogProbeRun(const VarnexTestTree::Tree& tree, const QByteArray& mode, QProcess& process, bool crashes = false)
{
    tree.Prepare(process, mode, crashes);
    process.start();
    // True after a crash as well; false when the probe did not start or was still running after 60
    // seconds. The callers therefore check the exit code or status themselves.
    return process.waitForFinished(60000);
}

// Whether text holds each of lines as a whole line, in that order; the lines
// of other threads (the network probe's, say) may come in between.
bool LogLinesInOrder(const QByteArray& text, const QList<QByteArray>& lines)
{
    const QList<QByteArray> all = text.split('\n');
    int from = 0;
    for (const QByteArray& line : lines)
    {
        // The search compares whole list elements, so a line that merely contains the wanted text
        // does not match.
        from = all.indexOf(line, from);
        if (from < 0)
            return false;
        // Steps past the match, so the next line must stand further down and a line listed twice
        // has to occur twice.
        ++from;
    }
    return true;
}
} // namespace

// logFile opens the log inside the test process. The other tests run a probe as a child process on
// a folder tree of its own, so a fatal message or a blocked log folder affects the child and its
// output can be read through pipes.
class TestLogFile : public QObject
{
    Q_OBJECT
private slots:
    // Opening the log must remove the earlier .txt file and leave the file with another extension
    // alone. The order matters: the log name is empty before the first OpenLog, and the message
    // handler stays installed until the writers have finished.
    void logFile()
    {
        const QString folder = VNApplication::GetUserDataFolder() + QStringLiteral("/log");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(VarnexTestTree::Tree::Write(folder + QStringLiteral("/01-01-2020_00-00-00.txt"), "old"));
        QVERIFY(VarnexTestTree::Tree::Write(folder + QStringLiteral("/keep.dat"), "other"));
        QVERIFY(GetLogFileName().isEmpty());

        QVERIFY(OpenLog());
        const QString name = GetLogFileName();
        QVERIFY2(QRegularExpression(QStringLiteral("/log/\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d\\.txt$")).match(name).hasMatch(), qPrintable(name));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files), QStringList{QFileInfo(name).fileName()});
        QVERIFY(QFile::exists(folder + QStringLiteral("/keep.dat")));

        // The text holds a backslash followed by the letter n, not a line break. The log is
        // expected to turn the pair into a real break, so this one message fills the first two
        // lines of the file.
        qDebug("a\\nb");
        qWarning("plain");
        // A second call opens no new file.
        QVERIFY(OpenLog());
        QCOMPARE(GetLogFileName(), name);

        // Eight threads: every line whole.
        QList<QFuture<void>> writers;
        for (int t = 0; t < 8; ++t)
        {
            // The thread number is captured by value, because the loop variable changes while
            // earlier writers are still running.
            writers << QtConcurrent::run([t] {
                for (int i = 0; i < 200; ++i)
                    qDebug("thread %d line %d %s", t, i, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
            });
        }
        for (QFuture<void>& writer : writers)
            writer.waitForFinished();
        // Back to Qt's default handler before the file is read, so that no later message of the
        // test is added to it.
        qInstallMessageHandler(nullptr);

        const QStringList lines = QString::fromUtf8(VarnexTestTree::Tree::Read(name)).split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("plain")}));
        int threadLines = 0;
        // Anchored at both ends, so a line cut short or mixed with the text of another thread
        // fails. The single digit is enough for threads 0 to 7.
        const QRegularExpression whole(QStringLiteral("^thread \\d line \\d+ x{56}$"));
        for (const QString& line : lines.mid(3))
        {
            // The line break at the end of the file leaves an empty last element after the split.
            if (line.isEmpty())
                continue;
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
            ++threadLines;
        }
        QCOMPARE(threadLines, 8 * 200);
    }

    // A plain file named log takes the place of the folder, so the log cannot be opened. The probe
    // must report that with OPEN 0 and still end normally with exit code 0.
    void logFolderIsAFile()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), false));
        QVERIFY(QDir().mkpath(tree.DataFolder()));
        QVERIFY(VarnexTestTree::Tree::Write(tree.DataFolder() + QStringLiteral("/log"), "a file"));
        QProcess process;
        QVERIFY(LogProbeRun(tree, "log", process));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray output = process.readAllStandardOutput();
        QVERIFY2(output.contains("OPEN 0"), output.constData());
        // The messages keep Qt's default output.
        QVERIFY(process.readAllStandardError().contains("after"));
    }

    // A second instance writes on at the end of the running editor's log (the
    // newest), deletes no log, and prints nothing on the terminal; without a
    // log to join, its messages keep Qt's default output.
    void secondInstanceJoinsRunningLog_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("running editor's log") << true;
        QTest::newRow("no log") << false;
    }
    void secondInstanceJoinsRunningLog()
    {
        QFETCH(bool, running);
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), false));
        const QString folder = tree.DataFolder() + QStringLiteral("/log");
        const QString older = folder + QStringLiteral("/01-01-2020_00-00-00.txt");
        const QString newest = folder + QStringLiteral("/02-01-2020_00-00-00.txt");
        if (running)
        {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(VarnexTestTree::Tree::Write(older, "older\n"));
            QVERIFY(VarnexTestTree::Tree::Write(newest, "running\n"));
            // Both logs were written moments apart, so the older one is set back a day to make the
            // newest clear by file time as well as by name. The file has to be open for
            // setFileTime to work.
            QFile file(older);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        QProcess process;
        QVERIFY(LogProbeRun(tree, "log-join", process));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray output = process.readAllStandardOutput();
        const QByteArray errors = process.readAllStandardError();
        QVERIFY2(output.contains(running ? "JOIN 1" : "JOIN 0"), output.constData());
        if (!running)
        {
            QVERIFY2(errors.contains("held") && errors.contains("after"), errors.constData());
            return;
        }
        QVERIFY2(!errors.contains("held") && !errors.contains("after"), errors.constData());
        QCOMPARE(VarnexTestTree::Tree::Read(older), QByteArray("older\n"));
        const QStringList lines = QString::fromUtf8(VarnexTestTree::Tree::Read(newest)).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("running"));
        // Index 0 is the line the running editor wrote, so a result above 0 means the message was
        // found and was appended behind it. A missing line would give -1.
        QVERIFY(lines.indexOf(QStringLiteral("held")) > 0);
        QVERIFY(lines.indexOf(QStringLiteral("after")) > lines.indexOf(QStringLiteral("held")));
        // Still the two logs from the setup: none deleted and no third one created.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size(), 2);
    }

    // Debug and warning messages go to standard output, critical and fatal ones to standard error,
    // each with its type in front. The fatal message aborts the probe, which is why a crash exit
    // is expected here.
    void consoleForms()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), false));
        QProcess process;
        QVERIFY(LogProbeRun(tree, "log-console", process, true));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        const QByteArray output = process.readAllStandardOutput();
        const QByteArray errors = process.readAllStandardError();
        QVERIFY2(LogLinesInOrder(output, {"Debug: d1", "Warning: w1"}), output.constData());
        QVERIFY2(LogLinesInOrder(errors, {"Critical: c1", "Fatal: f1"}), errors.constData());
        // The probe's message after the fatal one must not appear on either stream, since the
        // process has ended by then.
        QVERIFY(!output.contains("after") && !errors.contains("after"));
    }
};

VARNEX_TEST_MAIN(TestLogFile)
#include "tst_logfile.moc"
