// What a batch takes of the server's memory once read, counted before it is
// read, against what the heap hands out for it; and pool work that runs out
// of memory, which ends without a result and leaves the process running.

#include "BatchServerTestSupport.h"
#include "KLBatchFootprint.h"
#include "KLPoolTask.h"
#include "KLServerBatchSession.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime, whose header the compiler may not ship.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

class TestBatchMemory : public QObject
{
    Q_OBJECT
private slots:
    void footprintCoversWhatABatchHolds_data();
    void footprintCoversWhatABatchHolds();
    void poolWorkOutOfMemoryEndsWithoutResult();
    void poolWorkLetsGoBeforeItsFutureFinishes();
};

namespace
{
// The bytes that the heap has handed out and not taken back: the
// sanitizer's count of them where it stands in for the heap.
qint64 MemoryAllocated()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

// Entries of the given form in the input of an empty batch of the output
// folder.
QString MemoryBatch(const QString& out, const QString& entries)
{
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    QString text = document.Serialize();
    const int input = text.indexOf(QLatin1String("<input/>"));
    if (input < 0)
        return QString();
    text.replace(input, 8, QStringLiteral("<input>") + entries + QStringLiteral("</input>"));
    return text;
}
} // namespace

void TestBatchMemory::footprintCoversWhatABatchHolds_data()
{
    QTest::addColumn<QString>("entries");
    const int count = 20000;
    QString bare;
    QString files;
    QString named;
    QString folders;
    for (int i = 0; i < count; ++i)
    {
        bare += QStringLiteral("<inputElement/>");
        files += QStringLiteral("<inputElement type=\"1\"/>\n");
        named += QStringLiteral("<inputElement inputText=\"p%1.png\" inputInfo=\"\" fileName=\"/in/photos/p%1.png\" "
                                "type=\"1\" lastModification=\"\"/>\n")
                     .arg(i);
        if (i % 10 == 0)
            folders += QStringLiteral("<inputElement fileName=\"/in/f%1\" type=\"0\">").arg(i);
        folders += QStringLiteral("<inputElement fileName=\"/in/f%1/p%2.png\" type=\"1\"/>").arg(i / 10 * 10).arg(i);
        if (i % 10 == 9)
            folders += QStringLiteral("</inputElement>");
    }
    QTest::newRow("bare entries") << bare;
    QTest::newRow("file entries") << files;
    QTest::newRow("named file entries") << named;
    QTest::newRow("folders of files") << folders;
    QString attributes;
    for (int i = 0; i < count / 100; ++i)
    {
        attributes += QStringLiteral("<inputElement type=\"1\"");
        for (int a = 0; a < 100; ++a)
            attributes += QStringLiteral(" a%1=\"\"").arg(a);
        attributes += QStringLiteral("/>");
    }
    QTest::newRow("entries of many empty attributes") << attributes;
}

// A batch is read as the server reads a run's batch, its input lists built
// and the list of the files still to come taken apart from them: the heap
// holds no more for it than counted from its text. (The count also covers
// the parsed document that the read frees again; how close it comes to
// what the server holds is measured in the server's memory.)
void TestBatchMemory::footprintCoversWhatABatchHolds()
{
    QFETCH(QString, entries);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString text = MemoryBatch(work.filePath(QStringLiteral("out")), entries);
    QVERIFY(!text.isEmpty());
    const qint64 counted = KLBatchFootprint::HeldBytes(text);
    const qint64 before = MemoryAllocated();
    qint64 held = 0;
    int inputs = 0;
    {
        KLBatchDocument document(nullptr);
        QVERIFY(document.Deserialize(text));
        const QList<InputData> all = KLServerBatchSession::BuildOutputStructure(&document);
        QList<InputData> queue = all;
        if (!queue.isEmpty())
            queue.removeFirst();
        inputs = document.GetInputModel()->rowCount();
        held = MemoryAllocated() - before;
    }
    qInfo("%d entries at the top, %lld bytes of text: %lld bytes held, %lld counted", inputs,
          2 * qint64(text.size()), held, counted);
    QVERIFY(inputs > 0);
    QVERIFY2(held <= counted, qPrintable(QStringLiteral("%1 > %2").arg(held).arg(counted)));
}

// Pool work that runs out of memory ends without a result; the pool and the
// process go on, and the next work gives its result.
void TestBatchMemory::poolWorkOutOfMemoryEndsWithoutResult()
{
    QThreadPool pool;
    QFuture<int> failed = KLRunInPool(&pool, 0, []() -> int { throw std::bad_alloc(); });
    QVERIFY(QTest::qWaitFor([&failed] { return failed.isFinished(); }));
    QCOMPARE(failed.resultCount(), 0);
    QFuture<int> next = KLRunInPool(&pool, 0, [] { return 7; });
    next.waitForFinished();
    QCOMPARE(next.resultCount(), 1);
    QCOMPARE(next.result(), 7);
}

// What pool work holds is released before its future finishes: once a
// waiter is answered, nothing of the work is left to release, whatever the
// process may lack by then. Whether the future had finished is recorded as
// the held object goes.
void TestBatchMemory::poolWorkLetsGoBeforeItsFutureFinishes()
{
    struct Held
    {
        ~Held() { *finishedAtRelease = future.isFinished() ? 1 : 0; }
        QFuture<int> future;
        std::shared_ptr<std::atomic<int>> finishedAtRelease;
    };
    QThreadPool pool;
    const auto finishedAtRelease = std::make_shared<std::atomic<int>>(-1);
    auto held = std::make_shared<Held>();
    held->finishedAtRelease = finishedAtRelease;
    // The work waits until the future is in the held object.
    QSemaphore handedOver;
    std::shared_ptr<Held> kept = held;
    QFuture<int> future = KLRunInPool(&pool, 0, [held = std::move(held), &handedOver] {
        handedOver.acquire();
        return 7;
    });
    kept->future = future;
    kept.reset();
    handedOver.release();
    future.waitForFinished();
    QCOMPARE(future.result(), 7);
    QCOMPARE(finishedAtRelease->load(), 0);
}

VARNEX_TEST_MAIN(TestBatchMemory)
#include "tst_batchmemory.moc"
