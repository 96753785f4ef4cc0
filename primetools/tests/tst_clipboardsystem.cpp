// The system clipboard shared with another program on a real X server: the
// other program's picture joins the list as "Imported 1", our copy reaches it
// pixel for pixel, and its picture outlives our tool. Skipped on the
// offscreen platform, whose clipboard never leaves this process.
#include "ClipboardTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

namespace ClipboardSystemTest
{
using namespace ClipboardTest;

QString PeerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/primetools_clipboardpeer");
}

// Starts the other program serving the picture file until Stop.
class Server
{
public:
    explicit Server(const QString& picture)
    {
        m_process.start(PeerProgram(), {QStringLiteral("serve"), picture});
    }
    ~Server() { Stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool WaitReady()
    {
        while (!m_process.canReadLine())
        {
            if (!m_process.waitForReadyRead(20000))
                return false;
        }
        return m_process.readLine().trimmed() == "ready";
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        QSignalSpy finished(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        if (!finished.wait(20000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

// What the other program reads from the clipboard now, while our event loop
// answers its requests.
QImage PeerRead(const QString& file)
{
    QFile::remove(file);
    QProcess reader;
    QSignalSpy finished(&reader, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    reader.start(PeerProgram(), {QStringLiteral("read"), file});
    if (!finished.wait(20000))
        reader.kill();
    return QImage(file).convertToFormat(QImage::Format_ARGB32);
}
} // namespace ClipboardSystemTest

using namespace ClipboardSystemTest;

class tst_ClipboardSystem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("The system clipboard of another program needs an X server.");
        QVERIFY(QFileInfo(PeerProgram()).isExecutable());
    }

    void withAnotherProgram()
    {
        Panels panels;
        DocumentFixture fixture;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QImage theirs = Pattern(QSize(40, 30));
        const QString theirFile = folder.filePath(QStringLiteral("theirs.png"));
        QVERIFY(theirs.save(theirFile, "PNG"));
        QApplication::setActiveWindow(nullptr);
        auto tool = std::make_unique<ClipboardTool>();

        // Their picture joins the list.
        {
            Server server(theirFile);
            QVERIFY(server.WaitReady());
            QTRY_COMPARE(tool->GetItems().size(), 1);
            QCOMPARE(ListModel(*tool)->item(0, 1)->text(), QStringLiteral("Imported 1\n40x30 px"));
            QCOMPARE(Pixels(tool->GetItems().first().image), Pixels(PatternImage(QSize(40, 30))));
        }

        // Our copy reaches them pixel for pixel, and adds no row of its own.
        {
            Shown shown(fixture, QSize(60, 50), {0xFF102030u});
            {
                KLDocumentLayerLockerForWrite locker(shown.document, 1);
                *shown.document->GetLayerImage(1) = PatternImage(QSize(60, 50));
            }
            tool->SetDocumentView(&shown.handle);
            SelectRect(shown.document, QRect(5, 7, 20, 10));
            Invoke(*tool, "Copy");
            QCOMPARE(tool->GetItems().size(), 2);
            QCOMPARE(PeerRead(folder.filePath(QStringLiteral("ours.png"))), Pattern(QSize(60, 50)).copy(5, 7, 20, 10));
            QTest::qWait(200);
            QCOMPARE(tool->GetItems().size(), 2);
            tool->SetDocumentView(nullptr);
        }

        // Their picture outlives our tool.
        Server again(theirFile);
        QVERIFY(again.WaitReady());
        QTRY_COMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 30));
        tool.reset();
        QCOMPARE(PeerRead(folder.filePath(QStringLiteral("after.png"))), theirs);
    }
};

VARNEX_TEST_MAIN(tst_ClipboardSystem)
#include "tst_clipboardsystem.moc"
