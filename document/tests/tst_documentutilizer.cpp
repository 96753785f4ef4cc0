// Disposal of closed documents in the background.

#include "DocumentFixture.h"
#include "HeldCompositions.h"
#include "KLDocumentUtilizer.h"

#include <QtCore/QPointer>

namespace
{
// The debug lines written while it lives.
class LogCapture
{
public:
    // The list is static because a Qt message handler is a plain function without an object, so
    // lines left by an earlier capture must be cleared here. The handler it replaces is kept for
    // the destructor to put back, which means captures must not overlap.
    LogCapture() { s_lines.clear(); s_previous = qInstallMessageHandler(&LogCapture::Handle); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }

    // Compares only the end of each line, so a prefix in front of the text does not matter.
    static int Count(const QString& text)
    {
        int count = 0;
        for (const QString& line : s_lines)
            count += line.endsWith(text) ? 1 : 0;
        return count;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines << message; }

    static QStringList s_lines;
    static QtMessageHandler s_previous;
};
QStringList LogCapture::s_lines;
QtMessageHandler LogCapture::s_previous = nullptr;
} // namespace

// The utilizer is a process-wide singleton, so each test that creates it must also release it, or
// the next one would start with a leftover instance.
class TestDocumentUtilizer : public QObject
{
    Q_OBJECT

private slots:
    void instance()
    {
        QVERIFY(KLDocumentUtilizer::Instance() == nullptr);
        KLDocumentUtilizer::InitInstance();
        KLDocumentUtilizer* utilizer = KLDocumentUtilizer::Instance();
        // A second initialisation must keep the existing object, which the pointer comparison
        // shows.
        KLDocumentUtilizer::InitInstance();
        QCOMPARE(KLDocumentUtilizer::Instance(), utilizer);
        KLDocumentUtilizer::ReleaseInstance();
        QVERIFY(KLDocumentUtilizer::Instance() == nullptr);
    }

    void pushedDocumentsAreReleasedOnce()
    {
        DocumentFixture fixture;
        LogCapture log;
        KLDocumentUtilizer::InitInstance();
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(300, 300), {0xFF123456u, 0x80FFFFFFu});
        // QPointer turns null when the document is destroyed, so deletion can be observed without
        // touching freed memory.
        QPointer<KLDocumentInterface> watch(document);
        KLDocumentUtilizer::Instance()->Push(nullptr);
        QCOMPARE(log.Count(QStringLiteral("Document start utilizing")), 0);
        KLDocumentUtilizer::Instance()->Push(document);
        // Pushing a document that is already being disposed of is ignored: the start line is still
        // counted once, and later so is the release line.
        KLDocumentUtilizer::Instance()->Push(document);
        QCOMPARE(log.Count(QStringLiteral("Document start utilizing")), 1);
        // Runs the event loop while waiting, because the document is only deleted after a
        // hand-back queued to this thread.
        QTRY_VERIFY(watch.isNull());
        QVERIFY(KLDocumentFactory::Instance()->CreatedDocuments().isEmpty());
        QCOMPARE(log.Count(QStringLiteral("Document released")), 1);
        KLDocumentUtilizer::ReleaseInstance();
        // The number logged is how many documents were still pending: 0 here, 2 when two are
        // pushed and the utilizer is released at once.
        QCOMPARE(log.Count(QStringLiteral("Utilizer Destroyed: 0")), 1);
    }

    void closingDoesNotWaitForARunningComposition()
    {
        // Declared first so that it is destroyed last, after the fixture and the held compositions
        // that use it.
        TestAdjustment adjustment;
        HeldCompositions held(adjustment);
        DocumentFixture fixture;
        KLDocumentUtilizer::InitInstance();
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(64, 64), {1});
        document->CreateAdjustmentLayer(QStringLiteral("Slow"), 1, &adjustment);
        held.Settle(document);
        QPointer<KLDocumentInterface> watch(document);
        // Returns while the composition is still held.
        KLDocumentUtilizer::Instance()->Push(document);
        QVERIFY(!watch.isNull());
        held.Release();
        QTRY_VERIFY(watch.isNull());
        KLDocumentUtilizer::ReleaseInstance();
        adjustment.onApply = nullptr;
    }

    void pendingDocumentsGoWithTheUtilizer()
    {
        DocumentFixture fixture;
        LogCapture log;
        KLDocumentUtilizer::InitInstance();
        QPointer<KLDocumentInterface> first(fixture.CreateWithLayers(QSize(50, 50), {1}));
        QPointer<KLDocumentInterface> second(fixture.Create());
        KLDocumentUtilizer::Instance()->Push(first);
        KLDocumentUtilizer::Instance()->Push(second);
        // Released before the queued hand-backs arrive.
        KLDocumentUtilizer::ReleaseInstance();
        // No events have been processed since the pushes, so the release itself must have deleted
        // both documents.
        QVERIFY(first.isNull());
        QVERIFY(second.isNull());
        QCOMPARE(log.Count(QStringLiteral("Utilizer Destroyed: 2")), 1);
        // Lets anything still queued run now that documents and utilizer are gone, so a late
        // hand-back would show up inside this test.
        QCoreApplication::processEvents();
    }

    void withoutAFactoryStoppedDocumentsAreKept()
    {
        KLTileManager::InitInstance(true);
        KLDocumentFactory::InitInstance();
        KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        // The document survives its factory, and from here on the test owns it and has to delete
        // it, before the tile manager goes.
        KLDocumentFactory::ReleaseInstance();
        KLDocumentUtilizer::InitInstance();
        QSignalSpy closing(document, &KLDocumentInterface::AboutToClose);
        KLDocumentUtilizer::Instance()->Push(document);
        KLDocumentUtilizer::ReleaseInstance();
        // Without a factory the utilizer neither announces closing nor deletes the document, so
        // the pointer is still valid for the delete below.
        QCOMPARE(closing.count(), 0);
        delete document;
        KLTileManager::ReleaseInstance();
    }
};

VARNEX_TEST_MAIN(TestDocumentUtilizer)
#include "tst_documentutilizer.moc"
