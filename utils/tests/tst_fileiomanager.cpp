/*
 * Tests the input/output thread behind KLFileIOManager by watching the order in which it moves
 * chunks. RecordingFile overrides seek, which that thread calls at the end of each chunk, and
 * writes the position into a ChunkLog shared by the files of one test. ReadHeldPair uses the same
 * hook to stop the thread inside a chunk, so that two reads overlap in a known order. The test
 * functions share one manager instance and depend on their order of declaration: the first expects
 * no instance yet, and the last destroys it.
 */
#include "KLFileIOManager.h"
#include "KLManagedFile.h"
#include "TestFiles.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <atomic>
#include <functional>
#include <future>
#include <utility>

// Named, not anonymous: the test class's members and lambdas hold these types.
namespace FileIOManagerTest
{
// The expected chunk ends and the ratio test's counts are built from this size, so it has to match
// the chunk size the manager uses.
constexpr qint64 kChunk = 65536;

// Linux lists one directory per thread of the process here, so the number of entries is the number
// of live threads.
int ThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// The chunks the input/output thread ran, in the order in which it ran them.
class ChunkLog
{
public:
    struct Chunk
    {
        // Serves only as an identity to compare; the log does not read through it.
        const KLManagedFile* file;
        qint64 end;
    };

    void Add(const KLManagedFile* file, qint64 end)
    {
        QMutexLocker locker(&m_mutex);
        m_chunks.append(Chunk{file, end});
    }

    // Returns a copy taken under the lock, so callers can walk it while the input/output thread
    // goes on appending.
    QVector<Chunk> Chunks() const
    {
        QMutexLocker locker(&m_mutex);
        return m_chunks;
    }

    QVector<qint64> EndsOf(const KLManagedFile* file) const
    {
        QVector<qint64> ends;
        for (const Chunk& chunk : Chunks())
            if (chunk.file == file)
                ends.append(chunk.end);
        return ends;
    }

    // Positions in the log of the chunks of one file.
    QVector<int> IndicesOf(const KLManagedFile* file) const
    {
        // Indices count the chunks of all files in the log, which is what lets a test compare the
        // order of two files; EndsOf loses that order.
        QVector<int> indices;
        const QVector<Chunk> chunks = Chunks();
        for (int i = 0; i < chunks.size(); ++i)
            if (chunks[i].file == file)
                indices.append(i);
        return indices;
    }

private:
    mutable QMutex m_mutex;
    QVector<Chunk> m_chunks;
};

// The input/output thread ends every chunk with a seek to the end of the bytes
// it moved; this file writes each of those ends into a log, counts them, and
// runs `onChunk` there (on the input/output thread).
class RecordingFile : public KLManagedFile
{
public:
    RecordingFile(const QString& name, Priority priority, ChunkLog& log)
        : KLManagedFile(name, priority)
        , m_log(log)
    {
    }

    // Built with the default priority.
    RecordingFile(const QString& name, ChunkLog& log)
        : m_log(log)
    {
        // The base class is default-constructed here, so the name has to be set separately and the
        // priority stays whatever that constructor chose.
        setFileName(name);
    }

    bool seek(qint64 pos) override
    {
        // The chunk is logged and counted before the hook runs, so a hook that blocks or looks at
        // the counts already sees its own chunk.
        m_log.Add(this, pos);
        ++m_chunks;
        if (onChunk)
            onChunk();
        return KLManagedFile::seek(pos);
    }

    int ChunkCount() const
    {
        return m_chunks;
    }

    // Runs on the input/output thread, so set or replace it only while no transfer on this file is
    // under way.
    std::function<void()> onChunk;

private:
    // Held by reference, so the log must be declared before the file and outlive it.
    ChunkLog& m_log;
    // Atomic, because the count may be read from a thread other than the one that runs the chunks.
    std::atomic<int> m_chunks{0};
};

// Asks for exactly the buffer's size from offset 0, so the caller chooses the number of chunks by
// sizing the buffer.
qint64 ReadAll(KLManagedFile& file, QByteArray& buffer)
{
    return file.read(buffer.data(), buffer.size(), 0);
}

// Starts a read of `first` and holds the input/output thread inside its first
// chunk (so that it is surely at the head of its queue) until a second thread
// is about to queue the read of `second`. Returns both counts.
std::pair<qint64, qint64> ReadHeldPair(RecordingFile& first, QByteArray& firstBuffer, KLManagedFile& second,
                                       QByteArray& secondBuffer)
{
    QSemaphore held;
    QSemaphore release;
    QSemaphore secondStarting;
    // The caller's hook is kept aside and called from the second chunk on; the first chunk is used
    // up by the hold.
    const std::function<void()> afterFirstChunk = first.onChunk;
    bool firstChunk = true;
    first.onChunk = [&] {
        // Exchange gives true once and false from then on, so only the first chunk blocks. The
        // flag needs no lock, as it is touched only by the hook.
        if (std::exchange(firstChunk, false))
        {
            held.release();
            release.acquire();
        }
        else if (afterFirstChunk)
        {
            afterFirstChunk();
        }
    };
    // The async policy forces a real thread. A deferred call would not start until get, and the
    // wait on held below would then last forever.
    auto firstResult = std::async(std::launch::async, [&] { return ReadAll(first, firstBuffer); });
    held.acquire();
    auto secondResult = std::async(std::launch::async, [&] {
        // Signals just before the read is queued, not after, because the read itself blocks until
        // its transfer is done. The second task may therefore arrive a little after the hold ends.
        secondStarting.release();
        return ReadAll(second, secondBuffer);
    });
    secondStarting.acquire();
    release.release();
    // Both results must be in before this function returns, since the hook and the two threads
    // refer to its local variables. Only then is the old hook put back.
    const std::pair<qint64, qint64> counts{firstResult.get(), secondResult.get()};
    first.onChunk = afterFirstChunk;
    return counts;
}
} // namespace FileIOManagerTest
using namespace FileIOManagerTest;

class TestFileIOManager : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the other functions; if it fails, none of them runs, so they can
    // use the directory without checking it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    // Runs first, while no instance exists.
    void firstReadStartsThread()
    {
        const QString path = MakeFile(QStringLiteral("first.bin"), 100);
        // Counted before the first Read, so that the one extra thread seen afterwards is the one
        // that Read started.
        const int before = ThreadCount();
        KLManagedFile file(path, KLManagedFile::Normal);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        char buffer[100];
        QCOMPARE(KLFileIOManager::Read(&file, 0, buffer, 100, KLFileIOManager::Normal), qint64(100));
        QCOMPARE(QByteArray(buffer, 100), Pattern(0, 100));
        QCOMPARE(ThreadCount(), before + 1);

        // The instance already exists by now, so neither call may add a thread.
        KLFileIOManager::InitInstance();
        KLFileIOManager::InitInstance();
        QCOMPARE(ThreadCount(), before + 1);
    }

    void temporaryPath()
    {
        QCOMPARE(KLFileIOManager::GetTemporaryPath(), QDir::tempPath());
    }

    void chunks_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("priority");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("size");
        // The position after each chunk, in order. The last one minus the offset is also the byte
        // count the call has to return.
        QTest::addColumn<QVector<qint64>>("ends");

        const int above = KLFileIOManager::AboveNormal;
        const int normal = KLFileIOManager::Normal;
        // 65536 + 65536 leaves 18928 of the 150000 bytes for the third chunk.
        QTest::newRow("normal read") << false << normal << 3 * kChunk << qint64(0) << qint64(150000)
                                     << QVector<qint64>{65536, 131072, 150000};
        QTest::newRow("above-normal read") << false << above << 3 * kChunk << qint64(1000) << qint64(150000)
                                           << QVector<qint64>{66536, 132072, 151000};
        // A request of exactly one chunk must finish with it; no empty chunk follows to find the
        // end.
        QTest::newRow("one tile") << false << above << 3 * kChunk << kChunk << kChunk << QVector<qint64>{131072};
        // The second chunk gets 34464 of the 65536 bytes it asked for, and this short count ends
        // the transfer although 50000 requested bytes are still missing.
        QTest::newRow("short at end") << false << normal << qint64(100000) << qint64(0) << qint64(150000)
                                      << QVector<qint64>{65536, 100000};
        // One chunk runs, moves nothing and seeks to where it began, so the count is 0 and not an
        // error.
        QTest::newRow("past end") << false << normal << qint64(1000) << qint64(5000) << qint64(150000)
                                  << QVector<qint64>{5000};
        // Even an empty request passes through the thread as one chunk and ends with its seek.
        QTest::newRow("nothing") << false << above << qint64(1000) << qint64(10) << qint64(0) << QVector<qint64>{10};
        QTest::newRow("normal write") << true << normal << qint64(0) << qint64(0) << qint64(150000)
                                      << QVector<qint64>{65536, 131072, 150000};
        // Starts inside the ten existing bytes and grows the file: 5 + 65536 = 65541, then 131077.
        QTest::newRow("above-normal write") << true << above << qint64(10) << qint64(5) << 2 * kChunk
                                            << QVector<qint64>{65541, 131077};
    }
    // A transfer runs as chunks of at most 64 KB; a short chunk ends it.
    void chunks()
    {
        QFETCH(bool, write);
        QFETCH(int, priority);
        QFETCH(qint64, fileSize);
        QFETCH(qint64, offset);
        QFETCH(qint64, size);
        QFETCH(QVector<qint64>, ends);
        const QString path = MakeFile(QStringLiteral("chunks.bin"), fileSize);
        // The same number is cast to the manager's and to the file's priority type, so the two
        // enumerations have to agree on their values.
        const auto managerPriority = KLFileIOManager::Priority(priority);
        const qint64 count = ends.last() - offset;

        ChunkLog log;
        RecordingFile file(path, KLManagedFile::Priority(priority), log);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        if (write)
        {
            const QByteArray data = Pattern(offset, size);
            QCOMPARE(KLFileIOManager::Write(&file, offset, data.constData(), size, managerPriority), count);
            file.close();
            // Read back through a plain QFile, so that the check does not pass through the manager
            // being tested.
            QFile check(path);
            QVERIFY(check.open(QIODevice::ReadOnly));
            QVERIFY(check.seek(offset));
            QCOMPARE(check.read(size), data);
        }
        else
        {
            QByteArray buffer(int(size), '\0');
            QCOMPARE(KLFileIOManager::Read(&file, offset, buffer.data(), size, managerPriority), count);
            // Only the bytes counted are compared. Pattern depends on the absolute offset, so data
            // fetched from a wrong place does not match.
            QCOMPARE(buffer.left(int(count)), Pattern(offset, count));
        }
        QCOMPARE(log.EndsOf(&file), ends);
    }

    // A failing first chunk ends the task with -1.
    void deviceFailure()
    {
        const QString path = MakeFile(QStringLiteral("failure.bin"), 3 * kChunk);
        ChunkLog log;
        // Two chunks long, so a task that went on after its failing chunk would leave a second
        // entry in the log.
        QByteArray buffer(int(2 * kChunk), '\0');

        RecordingFile readOnly(path, KLManagedFile::AboveNormal, log);
        QVERIFY(readOnly.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        // The file is open for reading only, so the device refuses the write.
        QCOMPARE(KLFileIOManager::Write(&readOnly, 0, buffer.constData(), buffer.size(), KLFileIOManager::AboveNormal),
                 qint64(-1));

        RecordingFile writeOnly(path, KLManagedFile::Normal, log);
        QVERIFY(writeOnly.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(KLFileIOManager::Read(&writeOnly, 0, buffer.data(), buffer.size(), KLFileIOManager::Normal), qint64(-1));

        // The failing chunk still ends with a seek, so one entry means that it ran and nothing
        // came after it.
        QCOMPARE(log.EndsOf(&writeOnly).size(), 1);
        QCOMPARE(log.EndsOf(&readOnly).size(), 1);
    }

    void serviceRatio_data()
    {
        QTest::addColumn<bool>("defaultPriority");
        QTest::newRow("normal file") << false;
        QTest::newRow("default-priority file") << true;
    }
    // While both queues hold work, the normal task gets one chunk for every 99
    // above-normal chunks, and the above-normal task completes first. A managed
    // file built without a priority is served as a normal one.
    void serviceRatio()
    {
        QFETCH(bool, defaultPriority);
        // 1000 above-normal chunks leave room for about ten normal ones at 99 to 1. With 30 to do,
        // the normal task still has work left when the other ends, as the check on the order of
        // completion needs.
        const qint64 aboveChunks = 1000;
        const qint64 normalChunks = 30;
        // A sparse file gives 65,536,000 readable bytes without filling the disk; the contents do
        // not matter here, only the order.
        const QString path = MakeSparseFile(QStringLiteral("ratio.bin"), aboveChunks * kChunk);

        ChunkLog log;
        RecordingFile above(path, KLManagedFile::AboveNormal, log);
        // Held by pointer because the constructor depends on the row and a file object cannot be
        // copied.
        std::unique_ptr<RecordingFile> normal = defaultPriority
                                                    ? std::make_unique<RecordingFile>(path, log)
                                                    : std::make_unique<RecordingFile>(path, KLManagedFile::Normal, log);
        QVERIFY(above.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QVERIFY(normal->open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QByteArray aboveBuffer(int(aboveChunks * kChunk), Qt::Uninitialized);
        QByteArray normalBuffer(int(normalChunks * kChunk), Qt::Uninitialized);
        // On a busy machine the normal caller may be slow to queue its task;
        // until it has, the above-normal chunks give their processor away.
        above.onChunk = [&] {
            if (normal->ChunkCount() == 0)
                QThread::yieldCurrentThread();
        };

        const auto counts = ReadHeldPair(above, aboveBuffer, *normal, normalBuffer);
        QCOMPARE(counts.first, aboveChunks * kChunk);
        QCOMPARE(counts.second, normalChunks * kChunk);

        const QVector<int> aboveAt = log.IndicesOf(&above);
        const QVector<int> normalAt = log.IndicesOf(normal.get());
        QCOMPARE(aboveAt.size(), int(aboveChunks));
        QCOMPARE(normalAt.size(), int(normalChunks));
        QVERIFY2(normalAt.first() < aboveAt.last(), "the normal task waited for the above-normal one to end");
        QVERIFY2(aboveAt.last() < normalAt.last(), "the above-normal task did not complete first");

        // Every interval between two normal chunks that lies wholly inside the
        // above-normal task holds exactly 99 above-normal chunks.
        int fullIntervals = 0;
        // Stops at the first normal chunk after the above-normal task's end, because the gap
        // before it is cut short and may hold fewer than 99.
        for (int i = 1; i < normalAt.size() && normalAt[i] < aboveAt.last(); ++i)
        {
            // Neighbouring log positions differ by 1, so normal chunks at 150 and 250 have 250 -
            // 150 - 1 = 99 others between them.
            QCOMPARE(normalAt[i] - normalAt[i - 1] - 1, 99);
            ++fullIntervals;
        }
        // Without this the test would pass unproven if the normal task came so late that the loop
        // compared nothing.
        QVERIFY(fullIntervals >= 1);
    }

    // Two normal tasks complete in the order in which they were queued.
    void normalTasksInOrder()
    {
        const QString path = MakeSparseFile(QStringLiteral("order.bin"), 10 * kChunk);
        ChunkLog log;
        RecordingFile first(path, KLManagedFile::Normal, log);
        RecordingFile second(path, KLManagedFile::Normal, log);
        QVERIFY(first.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QVERIFY(second.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        // Ten chunks against two: if the tasks took turns, the short second one would show up
        // among the chunks of the first.
        QByteArray firstBuffer(int(10 * kChunk), Qt::Uninitialized);
        QByteArray secondBuffer(int(2 * kChunk), Qt::Uninitialized);

        const auto counts = ReadHeldPair(first, firstBuffer, second, secondBuffer);
        QCOMPARE(counts.first, 10 * kChunk);
        QCOMPARE(counts.second, 2 * kChunk);
        const QVector<int> firstAt = log.IndicesOf(&first);
        const QVector<int> secondAt = log.IndicesOf(&second);
        QCOMPARE(firstAt.size(), 10);
        QCOMPARE(secondAt.size(), 2);
        // The first task's last chunk comes before the second's first, so there was no
        // interleaving at all.
        QVERIFY(firstAt.last() < secondAt.first());
    }

    // Many threads at once, each on its own slots of one file at both
    // priorities; every transfer lands where it was addressed.
    void concurrentCallers()
    {
        const int threads = 8;
        const int slotsPerThread = 6;
        const QString path = MakeSparseFile(QStringLiteral("concurrent.bin"), 0);
        KLManagedFile above(path, KLManagedFile::AboveNormal);
        KLManagedFile normal(path, KLManagedFile::Normal);
        QVERIFY(above.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        QVERIFY(normal.open(QIODevice::ReadWrite | QIODevice::Unbuffered));

        // Declared after the files on purpose of lifetime: futures from std::async wait in their
        // destructor, so on an early return the threads end before the files are destroyed.
        std::vector<std::future<bool>> results;
        for (int t = 0; t < threads; ++t)
        {
            results.push_back(std::async(std::launch::async, [&, t] {
                // Odd threads share one file object and even threads the other, so each object
                // serves four callers at once.
                KLManagedFile& file = t % 2 ? above : normal;
                bool ok = true;
                for (int s = 0; s < slotsPerThread; ++s)
                {
                    // Adding t shifts each thread off the chunk boundary. Thread 1 with s = 5
                    // starts at 11 * 65536 + 1 = 720897.
                    const qint64 offset = (qint64(t) * slotsPerThread + s) * kChunk + t;
                    // Larger sizes run into the following slot, at s = 5 even into the next
                    // thread's. The comparison still holds, because Pattern depends only on the
                    // absolute offset and both writers put the same bytes there.
                    const qint64 size = kChunk + s * 1000;
                    const QByteArray data = Pattern(offset, size);
                    // Once something has failed, the short circuit skips the remaining transfers
                    // of this thread. The outcome goes back as a value, since QVERIFY returns
                    // without one and cannot be used in this lambda.
                    ok = ok && file.write(data.constData(), size, offset) == size;
                    QByteArray back(int(size), '\0');
                    ok = ok && file.read(back.data(), size, offset) == size && back == data;
                }
                return ok;
            }));
        }
        for (auto& result : results)
            QVERIFY(result.get());
    }

    // Stop destroys the instance and forgets it: a second Stop does nothing,
    // and a read after it starts a new instance.
    void stopDestroysInstance()
    {
        // An announced message that does not arrive fails the test, so each call demands one full
        // destruction, with both its start and its end logged.
        const auto expectDestroyed = [] {
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                                 "^Build date=.*, time=.*\\. Line=\\d+, file=\"src\\\\KLFileIOManager\"\\. Destroy$")));
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                                 "^Build date=.*, time=.*\\. Line=\\d+, file=\"src\\\\KLFileIOManager\"\\. Destroyed$")));
        };
        // The instance stopped here is the one the earlier functions used, so this function relies
        // on running after them.
        expectDestroyed();
        KLFileIOManager::Stop();
        KLFileIOManager::Stop();

        const QString path = MakeFile(QStringLiteral("after-stop.bin"), 64);
        KLManagedFile file(path, KLManagedFile::Normal);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        char buffer[64];
        // A full count after Stop shows that the read built a new instance, which the last Stop
        // then has to destroy with the same two messages.
        QCOMPARE(KLFileIOManager::Read(&file, 0, buffer, 64, KLFileIOManager::Normal), qint64(64));
        QCOMPARE(QByteArray(buffer, 64), Pattern(0, 64));
        expectDestroyed();
        KLFileIOManager::Stop();
    }

private:
    // Aborts through qFatal on failure, because QVERIFY cannot be used in a function that returns
    // a value. The local QFile closes on return, so the bytes are flushed before the caller opens
    // the path.
    QString MakeFile(const QString& name, qint64 size)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Pattern(0, size)) != size)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Of zeros, without taking disk space.
    QString MakeSparseFile(const QString& name, qint64 size)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size))
            qFatal("cannot make %s", qPrintable(path));
        return path;
    }

    // Deleted with its contents when the test object goes. Names are reused by data rows, and each
    // Make call truncates what was there.
    QTemporaryDir m_dir;
};

VARNEX_TEST_MAIN(TestFileIOManager)
#include "tst_fileiomanager.moc"
