// A server whose editor has gone ends within seconds, whoever else is
// connected: the sessions of its other clients end and they are told so, and
// the editor started next gets a server of its own, which serves it.

#include "BatchPipeTestSupport.h"
#include "KLBatchManager.h"

#include <sys/prctl.h>
#include <sys/wait.h>

using namespace BatchPipeTest;

class TestBatchPipeOrphan : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void editorGoneFreesTheName();
};

namespace
{
// The editor of a server: a shell that starts the server and waits for it,
// so that killing the shell leaves the server without its editor. This
// process is made the one that takes in its orphaned descendants, so that
// the server, once ended, is not left unreaped by a system's first process
// that reaps nothing.
class OrphanEditor
{
public:
    bool Start(const QString& program, const QString& pipeName)
    {
        if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
            return false;
        m_shell.setProgram(QStringLiteral("/bin/sh"));
        m_shell.setArguments(
            {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\" & echo $!; wait"), program, pipeName});
        m_shell.start();
        if (!m_shell.waitForStarted(30000))
            return false;
        while (!m_shell.canReadLine())
        {
            if (!m_shell.waitForReadyRead(30000))
                return false;
        }
        m_server = pid_t(m_shell.readLine().trimmed().toLongLong());
        return m_server > 0;
    }
    // Kills the editor as a crash ends it.
    bool Kill()
    {
        m_shell.kill();
        return m_shell.waitForFinished(30000) && m_shell.exitStatus() == QProcess::CrashExit;
    }
    // True once the server has ended, whichever process has taken it in.
    bool ServerEnded() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_server));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
    }
    // How the ended server ended, for a failure's message; it is reaped.
    QString HowEnded()
    {
        int status = 0;
        if (::waitpid(m_server, &status, WNOHANG) != m_server)
            return QStringLiteral("in a way not known");
        m_server = -1;
        return WIFSIGNALED(status) ? QStringLiteral("by signal %1").arg(WTERMSIG(status))
                                   : QStringLiteral("with exit code %1").arg(WEXITSTATUS(status));
    }
    ~OrphanEditor()
    {
        if (m_server > 0 && !ServerEnded())
        {
            ::kill(m_server, SIGKILL);
            ::waitpid(m_server, nullptr, 0);
        }
        if (m_shell.state() != QProcess::NotRunning)
        {
            m_shell.kill();
            m_shell.waitForFinished(30000);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

private:
    QProcess m_shell;
    pid_t m_server = -1;
};

// Connects the client once the socket is there; each attempt is heard out
// before the next, as a new one would drop a connection being made.
bool OrphanConnect(KLPipeSession& client)
{
    return QTest::qWaitFor(
        [&client] {
            if (client.WaitForConnected(10000) || client.IsConnected())
                return true;
            if (!QFileInfo::exists(KLPipeSession::SocketPath(pipeTestName)))
                return false;
            client.Reconnect(pipeTestName);
            return client.WaitForConnected(10000);
        },
        VARNEX_TRY_TIMEOUT_MS);
}
} // namespace

void TestBatchPipeOrphan::cleanup()
{
    KLBatchManager::ReleaseInstance();
    KLBatchManager::SetServerProgramForTesting(QString(), 0);
}

// A server's editor is killed while this process and another hold sessions
// on it, and a new editor starts at once. The old server ends by itself
// within seconds: this process's session is told that it has ended and then
// cancelled, and both connections are closed. The new editor's own server
// takes the name and runs its batch.
void TestBatchPipeOrphan::editorGoneFreesTheName()
{
    BatchServerTest::Tree tree;
    QTemporaryDir work;
    QVERIFY(tree.Make());
    OrphanEditor oldEditor;
    QVERIFY(oldEditor.Start(tree.Program(), pipeTestName));
    KLPipeSession client(pipeTestName, nullptr);
    QVERIFY(OrphanConnect(client));
    client.Send(QStringLiteral("0"), PipeData(QStringLiteral("k")));
    QVERIFY(PipePing(&client, QStringLiteral("k")) >= 0);
    PipeOtherProcess other;
    PipeOtherProcess::Connection connection;
    connection.opening = PipeFrame(QStringLiteral("0"), PipeData(QStringLiteral("o")));
    QVERIFY(other.Start(KLPipeSession::SocketPath(pipeTestName), {connection}));
    QTRY_VERIFY(PipeLogHas(PipeLogLines(), QStringLiteral("Start session: o")));
    // A server removes the logs of ended runs as it starts: the old server's
    // log is held open here, to be read once that server has ended.
    QFile oldLog(PipeLogFolder() + QLatin1Char('/') + PipeLogFiles().value(0));
    QVERIFY(oldLog.open(QIODevice::ReadOnly));
    QSignalSpy told(&client, &KLPipeSession::IncomingMessage);
    QSignalSpy down(&client, &KLPipeSession::SessionDown);

    QElapsedTimer sinceKill;
    QVERIFY(oldEditor.Kill());
    sinceKill.start();
    KLBatchManager::SetServerProgramForTesting(tree.Program(), 100);
    KLBatchManager::InitInstance(work.filePath(QStringLiteral("manager")));
    QTRY_VERIFY(oldEditor.ServerEnded());
    const qint64 ended = sinceKill.elapsed();
    const QString oldLines = QString::fromUtf8(oldLog.readAll());
    QVERIFY2(PipeLogHas(oldLines.split(QLatin1Char('\n')), QStringLiteral("has ended; the server ends.")),
             qPrintable(QStringLiteral("The server ended %1 without saying that its editor had gone. Its log:\n%2")
                            .arg(oldEditor.HowEnded(), oldLines)));
    QTRY_VERIFY(!down.isEmpty());
    QCOMPARE(told.size(), 2);
    QString text;
    QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("10"));
    QCOMPARE(PipeReplyId(told.at(0), &text), QStringLiteral("k"));
    QVERIFY2(text.contains(QLatin1String("editor")), qPrintable(text));
    QCOMPARE(told.at(1).at(0).toString(), QStringLiteral("14"));
    QCOMPARE(PipeReplyId(told.at(1)), QStringLiteral("k"));
    QTRY_VERIFY(other.Reported(0, PipeOtherProcess::Answered) && other.Reported(0, PipeOtherProcess::Closed));

    KLBatchManager::KLBatchSession* session = nullptr;
    QTRY_VERIFY((session = KLBatchManager::Instance()->CreateBatchSession()) != nullptr);
    const qint64 served = sinceKill.elapsed();
    QSignalSpy finished(session, &KLBatchManager::KLBatchSession::Finished);
    QSignalSpy aborted(session, &KLBatchManager::KLBatchSession::Aborted);
    session->Process(KLBatchDocument(nullptr).Serialize());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(aborted.size(), 0);
    qInfo("After the editor was killed: its server ended in %lld ms; the new editor had a session on its own server "
          "in %lld ms",
          ended, served);
}

VARNEX_TEST_MAIN_WITH_SETUP(TestBatchPipeOrphan, PipeChildSanitizer)
#include "tst_batchpipeorphan.moc"
