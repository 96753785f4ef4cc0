// The "Open file" hand-over: the pipe server of the application object fed
// with raw frames, and real second instances against it.

#include "KLApplication.h"
#include "KLFileNames.h"
#include "KLPipeSession.h"
#include "KLSingleInstance.h"
#include "VarnexTree.h"

#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>

#include <signal.h>

namespace
{
// The slots use the result unchecked, and the cast gives null for another application class, so
// the test's main has to create a KLApplication.
KLApplication* IpcApplication()
{
    return qobject_cast<KLApplication*>(QCoreApplication::instance());
}

// Builds one frame as the pipe carries it: a big-endian 32-bit length that does not count itself,
// then the name and the data, each with its own length in front. For "open file" and the packed
// "/some/file.png" the name takes 4 + 18 bytes and the data 4 + 36, so the length says 62 and the
// frame has 66 bytes.
QByteArray IpcFrame(const QString& name, const QByteArray& data)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << name << data;
    QByteArray frame;
    QDataStream head(&frame, QIODevice::WriteOnly);
    head << qint32(payload.size());
    // The payload is appended as it is; streaming it as a QByteArray would put a second length
    // before it.
    return frame + payload;
}
} // namespace

class TestIpcServer : public QObject
{
    Q_OBJECT
private:
    // Holds the instance lock for this process, so that the programs the slots start find
    // themselves second. Only lockDiesWithItsHolder gives it up for a while, and it takes it back
    // at its end.
    KLSingleInstance m_instance;

private slots:
    void initTestCase()
    {
        QCOMPARE(m_instance.Acquire(), KLSingleInstance::First);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("IPC server has started\\.$")));
        IpcApplication()->StartIPCServer();
        // A second start does nothing.
        IpcApplication()->StartIPCServer();
    }

    void rawFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QString path = QStringLiteral("/some/file.png");
        QTest::newRow("empty name and a path")
            << IpcFrame(g_OpenFileMessage, PackFileNames({QString(), path})) << QStringList{path};
        QTest::newRow("other case ignored") << IpcFrame(QStringLiteral("open file"), PackFileNames({path})) << QStringList();
        // The real count of 1 is cut off and replaced by 0x7fffffff; the one name that follows
        // must still arrive.
        QTest::newRow("huge count") << IpcFrame(g_OpenFileMessage, QByteArray::fromHex("7fffffff") + PackFileNames({path}).mid(4))
                                    << QStringList{path};
        // The cut keeps the count (4), the length of the path (4), its 14 characters (28), the
        // length of "/second" (4) and 3 of that name's 14 bytes. The frame's own length fits the
        // shortened data, so the frame is complete and only the list inside it is broken.
        QTest::newRow("cut mid-name")
            << IpcFrame(g_OpenFileMessage, PackFileNames({path, QStringLiteral("/second")}).left(4 + 4 + 28 + 4 + 3))
            << QStringList{path};
        QTest::newRow("only empty names") << IpcFrame(g_OpenFileMessage, PackFileNames({QString(), QString()})) << QStringList();
    }
    void rawFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        // The spy is set up before the connection, so no signal of this row can be missed.
        QSignalSpy spy(IpcApplication(), &KLApplication::IncomingFileNames);
        QLocalSocket socket;
        socket.connectToServer(KLPipeSession::SocketPath(g_IPCPipeName));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(bytes);
        // A complete closing message proves the earlier frame was handled.
        socket.write(IpcFrame(g_OpenFileMessage, PackFileNames({QStringLiteral("/end")})));
        QVERIFY(socket.waitForBytesWritten(5000));
        QTRY_VERIFY(!spy.isEmpty() && spy.last().at(0).toStringList() == QStringList{QStringLiteral("/end")});
        QList<QStringList> received;
        for (const QList<QVariant>& call : spy)
            received << call.at(0).toStringList();
        // Takes off the closing "/end", leaving what the row's own frame caused.
        received.removeLast();
        // For an empty expectation there must be no signal at all, not one that carries an empty
        // list.
        QCOMPARE(received, expected.isEmpty() ? QList<QStringList>() : QList<QStringList>{expected});
    }

    void secondInstances()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false));
        QTemporaryDir files;
        QVERIFY(files.isValid());
        const QString first = files.path() + QStringLiteral("/one.png");
        const QString second = files.path() + QStringLiteral("/sub/two.png");
        QDir(files.path()).mkpath(QStringLiteral("sub"));
        QVERIFY(VarnexTestTree::Tree::Write(first, "1"));
        QVERIFY(VarnexTestTree::Tree::Write(second, "2"));

        QSignalSpy spy(IpcApplication(), &KLApplication::IncomingFileNames);
        // One relative name from another directory, one absolute, one missing.
        QProcess process;
        tree.Prepare(process, "main");
        // The relative "two.png" exists only in this directory, so it arrives as the full path of
        // the second file only if the started program resolves it against its own working
        // directory.
        process.setWorkingDirectory(files.path() + QStringLiteral("/sub"));
        process.setArguments({first, QStringLiteral("two.png"), files.path() + QStringLiteral("/missing.png")});
        process.start();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // The program may be gone before its message is handled here: waitForFinished does not run
        // this thread's event loop, while this wait does.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(), (QStringList{first, second}));

        // Two in a row: two signals, in order.
        for (const QString& name : {first, second})
        {
            QProcess again;
            tree.Prepare(again, "main");
            again.setArguments({name});
            again.start();
            QVERIFY(again.waitForFinished(60000));
            QCOMPARE(again.exitCode(), 0);
            // The first part left one signal in the spy, so the counts to reach are 2 and then 3.
            // Waiting for each before the next start fixes the order checked below.
            QTRY_COMPARE(spy.count(), name == first ? 2 : 3);
        }
        QCOMPARE(spy.at(1).at(0).toStringList(), QStringList{first});
        QCOMPARE(spy.at(2).at(0).toStringList(), QStringList{second});

        // None: the box, and the running instance hears nothing.
        QProcess none;
        tree.Prepare(none, "main");
        none.start();
        QVERIFY(none.waitForFinished(60000));
        QCOMPARE(none.exitCode(), 0);
        QVERIFY2(none.readAllStandardOutput().contains("BOX Varnex|Cannot start more than one applications."), "no box");
        // Runs the event loop for a moment, so that a signal sent by mistake would be counted.
        QTest::qWait(100);
        QCOMPARE(spy.count(), 3);
    }

    void noServer()
    {
        // Another process holds the lock but nobody listens: the files are
        // opened nowhere, and the second start says so and fails.
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false));
        QProcess process;
        tree.Prepare(process, "main");
        // The program's own path is at hand as a file that exists; a missing one would be left out
        // of the hand-over, as secondInstances shows.
        process.setArguments({tree.Program()});
        // Take this test's server off the pipe's name, so the child cannot connect.
        const QString socketPath = KLPipeSession::SocketPath(g_IPCPipeName);
        // Renaming the socket file does not stop the server listening on it; it can be reached
        // again once the name is back.
        QVERIFY(QFile::rename(socketPath, socketPath + QStringLiteral(".away")));
        process.start();
        const bool finished = process.waitForFinished(60000);
        // The name is put back before any check, because a failing QVERIFY leaves the slot at once
        // and the later slots need the server.
        QFile::rename(socketPath + QStringLiteral(".away"), socketPath);
        QVERIFY(finished);
        QCOMPARE(process.exitCode(), 1);
        const QByteArray output = process.readAllStandardOutput();
        const QString words = QStringLiteral("BOX Varnex|The files could not be handed over to the Varnex that runs "
                                             "already: nothing answers on its pipe %1.")
                                  .arg(socketPath);
        QVERIFY2(output.contains(words.toLocal8Bit()), output.constData());
    }

    void droppedConnection()
    {
        // A server that accepts and drops the connection at once.
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false));
        const QString socketPath = KLPipeSession::SocketPath(g_IPCPipeName);
        QVERIFY(QFile::rename(socketPath, socketPath + QStringLiteral(".away")));
        QLocalServer dropper;
        // The dropper listens on the path just vacated, so the started program meets it instead of
        // this test's server.
        QVERIFY(dropper.listen(socketPath));
        connect(&dropper, &QLocalServer::newConnection, &dropper, [&dropper] {
            QLocalSocket* socket = dropper.nextPendingConnection();
            socket->abort();
            socket->deleteLater();
        });
        QProcess process;
        tree.Prepare(process, "main");
        process.setArguments({tree.Program()});
        process.start();
        // This wait keeps the event loop running, which the dropper needs to accept and abort the
        // connection; waitForFinished would block it.
        QTRY_VERIFY(process.state() == QProcess::NotRunning);
        dropper.close();
        // QFile::rename does not overwrite, so whatever still lies at the path has to go before
        // the real socket gets its name back.
        QFile::remove(socketPath);
        QFile::rename(socketPath + QStringLiteral(".away"), socketPath);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The message may have been written before the drop was seen; a
        // start that knows it was not ends with a failure and says so.
        const bool told = process.readAllStandardOutput().contains(
            "BOX Varnex|The files could not be handed over to the Varnex that runs already: ");
        // Both endings are allowed, but the exit code and the message must agree.
        QCOMPARE(process.exitCode(), told ? 1 : 0);
    }

    void lockDiesWithItsHolder()
    {
        // A first instance killed outright leaves nothing that blocks the next start.
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false));
        // The lock must be free here, or the program started next would be a second instance and
        // never show its window.
        m_instance.Release();
        QProcess first;
        tree.Prepare(first, "main");
        first.start();
        QVERIFY(first.waitForStarted());
        QByteArray output;
        // Each read empties the process's buffer, so the output is gathered over the rounds. The
        // wait also ends when the program does, and the next check then prints what it said.
        QTRY_VERIFY((output += first.readAllStandardOutput()).contains("SHOWN") || first.state() != QProcess::Running);
        QVERIFY2(output.contains("SHOWN"), output.constData());
        // Shows that the program really holds the lock before it is killed; without this the last
        // check would prove nothing.
        QCOMPARE(m_instance.Acquire(), KLSingleInstance::Second);
        ::kill(pid_t(first.processId()), SIGKILL);
        // SIGKILL cannot be caught, so the program gets no chance to release the lock itself.
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(m_instance.Acquire(), KLSingleInstance::First);
    }
};

VARNEX_TEST_MAIN(TestIpcServer)
#include "tst_ipcserver.moc"
