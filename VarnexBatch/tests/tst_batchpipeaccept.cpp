// The server's accepting of connections when its descriptors run out: a
// connection it cannot accept, or cannot count its descriptors for, is
// closed, and the server goes on listening and serving once descriptors are
// free again.

#include "BatchPipeTestSupport.h"

#include <QtCore/QScopeGuard>

#include <algorithm>

#include <sys/resource.h>

using namespace BatchPipeTest;

class TestBatchPipeAccept : public QObject
{
    Q_OBJECT
private slots:
    void outOfDescriptorsKeepsListening_data();
    void outOfDescriptorsKeepsListening();
};

void TestBatchPipeAccept::outOfDescriptorsKeepsListening_data()
{
    // The descriptors left to the server: with none the accepting itself
    // fails; with one it takes the connection and has none left to count its
    // descriptors with.
    QTest::addColumn<int>("left");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("none to accept with")
        << 0
        << QStringList{QStringLiteral("Accepting a connection failed ("),
                       QStringLiteral("Connections are accepted again.")};
    QTest::newRow("none to count with")
        << 1 << QStringList{QStringLiteral("Connections refused: the descriptors left to the server cannot be counted.")};
}

// The server's descriptors are cut to those it holds and as many as are left,
// a connection comes and is closed; the server runs on, and once its
// descriptors are given back, its client is answered and a new client served.
void TestBatchPipeAccept::outOfDescriptorsKeepsListening()
{
    QFETCH(int, left);
    QFETCH(QStringList, logged);
    BatchServerTest::Tree tree;
    PipeServer server;
    // A server that ends here ends by a report of its own (the sanitizer's,
    // Qt's): it is kept, and shown when the test fails.
    const QString errors = tree.Path(QStringLiteral("server-errors.txt"));
    server.process.setStandardErrorFile(errors);
    const auto showErrors = qScopeGuard([&errors] {
        QFile file(errors);
        if (QTest::currentTestFailed() && file.open(QIODevice::ReadOnly))
            qWarning("The server's standard error output:\n%s", file.readAll().constData());
    });
    QVERIFY(server.StartServing(tree, QStringLiteral("s")));
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    const pid_t pid = pid_t(server.process.processId());
    struct rlimit given;
    QCOMPARE(::prlimit(pid, RLIMIT_NOFILE, nullptr, &given), 0);
    // A new descriptor takes the lowest free number, and none at or past the
    // bound: the bound is set until the lowest free number stays where it was.
    int lowest = -1;
    const QDeadlineTimer deadline(VARNEX_TRY_TIMEOUT_MS);
    while (lowest != PipeLowestFreeDescriptor(pid))
    {
        QVERIFY(!deadline.hasExpired());
        lowest = PipeLowestFreeDescriptor(pid);
        QVERIFY(lowest >= 0);
        const struct rlimit cut = {rlim_t(lowest + left), given.rlim_max};
        QCOMPARE(::prlimit(pid, RLIMIT_NOFILE, &cut, nullptr), 0);
    }
    const int fd = PipeRawConnection(server.name);
    QVERIFY(fd >= 0);
    QTRY_VERIFY(PipeRawClosed(fd));
    ::close(fd);
    QCOMPARE(server.process.state(), QProcess::Running);

    QCOMPARE(::prlimit(pid, RLIMIT_NOFILE, &given, nullptr), 0);
    const std::unique_ptr<KLPipeSession> later = PipeServedAnew(server.name, QStringLiteral("t"));
    QVERIFY(later);
    QVERIFY(PipePing(server.client, QStringLiteral("s")) >= 0);
    QVERIFY(QFileInfo::exists(KLPipeSession::SocketPath(server.name)));
    server.client->Send(QStringLiteral("21"), QByteArray());
    QVERIFY(server.process.waitForFinished(60000));
    QCOMPARE(server.process.exitCode(), 0);
    const QStringList lines = PipeLogLines();
    for (const QString& text : logged)
    {
        const int count = int(std::count_if(lines.cbegin(), lines.cend(),
                                            [&text](const QString& line) { return line.contains(text); }));
        QVERIFY2(count == 1, qPrintable(QStringLiteral("%1 lines with \"%2\"").arg(count).arg(text)));
    }
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeAccept, PipeChildSanitizer)
#include "tst_batchpipeaccept.moc"
