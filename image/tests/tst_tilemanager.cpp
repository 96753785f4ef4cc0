#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"
#include "KLTileManagerTestAccess.h"
#include "TilePatternSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLockFile>
#include <QtCore/QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest/QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <vector>

namespace
{
constexpr int kTileBytes = 65536;
using TilePattern::FillPattern;
using TilePattern::HasPattern;

QString SwapFolder()
{
    return QDir::tempPath() + QStringLiteral("/VarnexLabs-%1/Varnex/tmp").arg(::getuid());
}

// The swap file that this process has open, found through its descriptors.
QString OpenSwapFile()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.endsWith(QLatin1String(".swap")))
            return target;
    }
    return QString();
}

QByteArray ReadSlot(const QString& swapFile, int slot)
{
    QFile file(swapFile);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(slot) * kTileBytes))
        return QByteArray();
    return file.read(kTileBytes);
}

mode_t ModeOf(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

uid_t OwnerOf(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

// Puts pattern number into a slot of the swap file behind the store.
bool WriteSlot(const QString& swapFile, int slot, quint32 number)
{
    QByteArray bytes(kTileBytes, 0);
    FillPattern(bytes.data(), number);
    QFile file(swapFile);
    return file.open(QIODevice::ReadWrite) && file.seek(qint64(slot) * kTileBytes) && file.write(bytes) == kTileBytes;
}

// Writes every tile once with its own pattern, in list order.
void WriteEach(KLTileManager* store, const QList<void*>& tiles, quint32 firstPattern = 0)
{
    for (int i = 0; i < tiles.size(); ++i)
    {
        FillPattern(store->GetMemory(tiles[i], true), firstPattern + quint32(i));
        store->FreeMemory(tiles[i]);
    }
}

// The scheduler's state letter of a thread of this process ('S' while it
// sleeps, waiting), 0 when it cannot be read.
char ThreadState(long thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The name in parentheses may hold spaces; the state follows it.
    const QByteArray text = stat.readAll();
    const int end = text.lastIndexOf(')');
    return end >= 0 && end + 2 < text.size() ? text.at(end + 2) : 0;
}

const QRegularExpression kAlreadyFreeLine(QStringLiteral("Resource is already free\\. Programm will be aborted\\.$"));
} // namespace

class TestTileManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void evictsOldestAndRestoresExactBytes();
    void fullPoolThrowsAndTileStaysUsable();
    void descriptorsRunOut();
    void releasedDescriptorComesBackFirst();
    void laterDescriptorsKeepTheirSlots();
    void readMemoryOfSwappedTileKeepsResidency();
    void evictionWritesOnlyWrittenTiles();
    void unmatchedFreeMemoryTouchesNoLock();
    void failedReadBackLeavesTileSwappedAndUsable();
    void failedSwapOutLeavesVictimResident();
    void concurrentReadBackAndEvictionKeepContents();
    void memInfo();
    void memInfoWhileSwapMutexBusy();
    void swapFolderAndFileArePrivate();
    void swapFileChoice_data();
    void swapFileChoice();
    void unsafeSwapFolderIsRefused_data();
    void unsafeSwapFolderIsRefused();
    void releaseOutlivesPoolTasksHoldingTiles();
};

void TestTileManager::init()
{
    QVERIFY(!KLTileManager::Instance());
}

void TestTileManager::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestTileManager::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestTileManager::evictsOldestAndRestoresExactBytes()
{
    KLTileManager::InitInstance(true);
    KLTileManager* store = KLTileManager::Instance();
    QList<void*> tiles = store->MakeTiles(5001);
    WriteEach(store, tiles);

    // The 5001st tile took the block of the first.
    KLTileManager::MemoryInfo info = KLTileManager::GetMemInfo();
    QCOMPARE(info.swappedBytes, qint64(kTileBytes));
    QCOMPARE(info.ramUsedBytes, info.ramPoolBytes);
    const QString swapFile = OpenSwapFile();
    QCOMPARE(QFileInfo(swapFile).size(), qint64(kTileBytes));
    QVERIFY(HasPattern(ReadSlot(swapFile, 0).constData(), 0));

    QVERIFY(HasPattern(store->GetMemory(tiles[0], false), 0));
    store->FreeMemory(tiles[0]);

    // Reading the first back evicted the second into slot 1.
    info = KLTileManager::GetMemInfo();
    QCOMPARE(info.swappedBytes, qint64(2 * kTileBytes));
    QCOMPARE(QFileInfo(swapFile).size(), qint64(2 * kTileBytes));
    QVERIFY(HasPattern(ReadSlot(swapFile, 1).constData(), 1));
    QVERIFY(HasPattern(store->GetMemory(tiles[1], false), 1));
    store->FreeMemory(tiles[1]);

    store->CleanUpTiles(tiles);
    QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, qint64(0));
}

void TestTileManager::fullPoolThrowsAndTileStaysUsable()
{
    KLTileManager::InitInstance(true);
    KLTileManager* store = KLTileManager::Instance();
    QList<void*> tiles = store->MakeTiles(5001);
    void* const last = tiles.last();
    for (int i = 0; i < 5000; ++i)
        FillPattern(store->GetMemory(tiles[i], true), quint32(i));

    QVERIFY_EXCEPTION_THROWN(store->GetMemory(last, true), KLTMSwapError);
    QCOMPARE(KLTileManager::GetMemInfo().swappedBytes, qint64(0));

    // One block comes free: the tile that failed is served at once (its lock
    // was given back, or this would wait forever) and takes that block.
    store->FreeMemory(tiles[0]);
    FillPattern(store->GetMemory(last, true), 5000);
    store->FreeMemory(last);
    QCOMPARE(KLTileManager::GetMemInfo().swappedBytes, qint64(kTileBytes));
    QVERIFY(HasPattern(ReadSlot(OpenSwapFile(), 0).constData(), 0));

    for (int i = 1; i < 5000; ++i)
        store->FreeMemory(tiles[i]);
    store->CleanUpTiles(tiles);
}

void TestTileManager::descriptorsRunOut()
{
    KLTileManager::InitInstance(true);
    KLTileManager* store = KLTileManager::Instance();
    QList<void*> tiles = store->MakeTiles(99000);

    // MakeTiles keeps one descriptor free; MakeTile may take it.
    QVERIFY_EXCEPTION_THROWN(store->MakeTiles(1000), std::bad_alloc);
    QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, qint64(99000));
    tiles += store->MakeTiles(999);
    tiles.append(store->MakeTile());
    QVERIFY_EXCEPTION_THROWN(store->MakeTile(), std::bad_alloc);
    QVERIFY_EXCEPTION_THROWN(store->MakeTiles(0), std::bad_alloc);
    QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, qint64(100000));

    store->CleanUpTiles(tiles);
    QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, qint64(0));
}

void TestTileManager::releasedDescriptorComesBackFirst()
{
    KLTileManagerTestAccess::InitInstance(true, 4, 16);
    KLTileManager* store = KLTileManager::Instance();
    const QList<void*> tiles = store->MakeTiles(5);
    store->CleanUpTile(tiles[3]);
    store->CleanUpTile(tiles[1]);
    QCOMPARE(store->MakeTile(), tiles[1]);
    QCOMPARE(store->MakeTile(), tiles[3]);
    QVERIFY(!tiles.contains(store->MakeTile()));
}

// Descriptors far past the first ones have the swap slots of their index, a
// released one comes back before those not handed out yet, and every
// descriptor up to the last is handed out once.
void TestTileManager::laterDescriptorsKeepTheirSlots()
{
    KLTileManagerTestAccess::InitInstance(true, 1, 3000);
    KLTileManager* store = KLTileManager::Instance();
    QList<void*> tiles = store->MakeTiles(2500);
    FillPattern(store->GetMemory(tiles[2499], true), 2499);
    store->FreeMemory(tiles[2499]);
    // The pool's one block goes to the first tile: the last one goes to its slot.
    FillPattern(store->GetMemory(tiles[0], true), 0);
    store->FreeMemory(tiles[0]);
    const QString swapFile = OpenSwapFile();
    QCOMPARE(QFileInfo(swapFile).size(), qint64(2500) * kTileBytes);
    QVERIFY(HasPattern(ReadSlot(swapFile, 2499).constData(), 2499));
    QVERIFY(HasPattern(store->GetMemory(tiles[2499], false), 2499));
    store->FreeMemory(tiles[2499]);

    store->CleanUpTile(tiles[1200]);
    QCOMPARE(store->MakeTile(), tiles[1200]);
    tiles += store->MakeTiles(499);
    tiles.append(store->MakeTile());
    QVERIFY_EXCEPTION_THROWN(store->MakeTile(), std::bad_alloc);
    QCOMPARE(QSet<void*>(tiles.begin(), tiles.end()).size(), 3000);
    store->CleanUpTiles(tiles);
    QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, qint64(0));
}

void TestTileManager::readMemoryOfSwappedTileKeepsResidency()
{
    KLTileManagerTestAccess::InitInstance(true, 4, 16);
    KLTileManager* store = KLTileManager::Instance();
    const QList<void*> tiles = store->MakeTiles(5);
    WriteEach(store, tiles);
    const KLTileManager::MemoryInfo before = KLTileManager::GetMemInfo();
    QCOMPARE(before.swappedBytes, qint64(kTileBytes));

    QByteArray buffer(kTileBytes, 0);
    store->ReadMemory(tiles[0], buffer.data()); // swapped out: from its slot
    QVERIFY(HasPattern(buffer.constData(), 0));
    store->ReadMemory(tiles[4], buffer.data()); // resident: from its block
    QVERIFY(HasPattern(buffer.constData(), 4));
    store->ReadMemory(nullptr, buffer.data());

    const KLTileManager::MemoryInfo after = KLTileManager::GetMemInfo();
    QCOMPARE(after.ramUsedBytes, before.ramUsedBytes);
    QCOMPARE(after.swappedBytes, before.swappedBytes);
    // Nothing moved in the eviction order: the next newcomer still evicts tile 1.
    void* fresh = store->MakeTile();
    store->GetMemory(fresh, true);
    store->FreeMemory(fresh);
    QVERIFY(HasPattern(ReadSlot(OpenSwapFile(), 1).constData(), 1));
}

void TestTileManager::evictionWritesOnlyWrittenTiles()
{
    KLTileManagerTestAccess::InitInstance(true, 1, 16);
    KLTileManager* store = KLTileManager::Instance();
    const QList<void*> tiles = store->MakeTiles(2);
    WriteEach(store, tiles); // tile 0 in slot 0, tile 1 resident
    const QString swapFile = OpenSwapFile();

    // Tile 0 read back and evicted again: its slot already holds its bytes,
    // so it is not written; a mark put into the slot in between stays.
    QVERIFY(HasPattern(store->GetMemory(tiles[0], false), 0));
    store->FreeMemory(tiles[0]);
    QVERIFY(WriteSlot(swapFile, 0, 77));
    QVERIFY(HasPattern(store->GetMemory(tiles[1], false), 1));
    store->FreeMemory(tiles[1]);
    QVERIFY(HasPattern(ReadSlot(swapFile, 0).constData(), 77));

    // Tile 1 written after it came back: the eviction writes it.
    FillPattern(store->GetMemory(tiles[1], true), 5);
    store->FreeMemory(tiles[1]);
    QVERIFY(HasPattern(store->GetMemory(tiles[0], false), 77));
    store->FreeMemory(tiles[0]);
    QVERIFY(HasPattern(ReadSlot(swapFile, 1).constData(), 5));
    QCOMPARE(KLTileManager::GetMemInfo().swappedBytes, qint64(2 * kTileBytes));
    store->CleanUpTiles(tiles);
}

void TestTileManager::unmatchedFreeMemoryTouchesNoLock()
{
    KLTileManagerTestAccess::InitInstance(true, 4, 16);
    KLTileManager* store = KLTileManager::Instance();
    void* tile = store->MakeTile();

    QTest::ignoreMessage(QtDebugMsg, kAlreadyFreeLine);
    int thrown = -1;
    try
    {
        store->FreeMemory(tile);
    }
    catch (int value)
    {
        thrown = value;
    }
    QCOMPARE(thrown, 0);

    // The count did not go below zero: the tile is made resident as usual, and a
    // second unmatched call after a matched pair is caught the same way.
    void* memory = store->GetMemory(tile, true);
    QVERIFY(memory);
    FillPattern(memory, 7);
    store->FreeMemory(tile);
    QTest::ignoreMessage(QtDebugMsg, kAlreadyFreeLine);
    QVERIFY_EXCEPTION_THROWN(store->FreeMemory(tile), int);
    QVERIFY(HasPattern(store->GetMemory(tile, false), 7));
    store->FreeMemory(tile);
    store->FreeMemory(nullptr);
    QVERIFY_EXCEPTION_THROWN(store->GetMemory(nullptr, false), KLTMInvalidBlock);
    store->CleanUpTile(tile);
}

void TestTileManager::failedReadBackLeavesTileSwappedAndUsable()
{
    KLTileManagerTestAccess::InitInstance(true, 2, 16);
    KLTileManager* store = KLTileManager::Instance();
    const QList<void*> tiles = store->MakeTiles(3);
    WriteEach(store, tiles); // tile 0 now lives in slot 0 only
    store->CleanUpTile(tiles[2]); // a free block: reading tile 0 back evicts nothing

    QFile swapFile(OpenSwapFile());
    QVERIFY(swapFile.resize(0));
    const KLTileManager::MemoryInfo before = KLTileManager::GetMemInfo();
    QVERIFY_EXCEPTION_THROWN(store->GetMemory(tiles[0], false), KLTMSwapError);
    const KLTileManager::MemoryInfo after = KLTileManager::GetMemInfo();
    QCOMPARE(after.ramUsedBytes, before.ramUsedBytes);
    QCOMPARE(after.swappedBytes, before.swappedBytes);

    // The slot is readable again: the tile, still swapped out and unlocked,
    // comes back from it (a write access would wait forever on a held lock).
    QByteArray slot(kTileBytes, 0);
    FillPattern(slot.data(), 42);
    QVERIFY(swapFile.open(QIODevice::WriteOnly));
    QCOMPARE(swapFile.write(slot), qint64(kTileBytes));
    swapFile.close();
    QVERIFY(HasPattern(store->GetMemory(tiles[0], true), 42));
    store->FreeMemory(tiles[0]);
}

void TestTileManager::failedSwapOutLeavesVictimResident()
{
    KLTileManagerTestAccess::InitInstance(true, 1, 16);
    KLTileManager* store = KLTileManager::Instance();
    const QList<void*> tiles = store->MakeTiles(2);
    WriteEach(store, {tiles[0]});

    // No file may grow: the eviction's write fails as on a full disk.
    struct rlimit limit;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const struct rlimit saved = limit;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = 0;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool thrown = false;
    try
    {
        store->GetMemory(tiles[1], true);
    }
    catch (const KLTMSwapError&)
    {
        thrown = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(thrown);

    // The victim kept its block and contents, the newcomer's lock was given back.
    QCOMPARE(KLTileManager::GetMemInfo().swappedBytes, qint64(0));
    QVERIFY(HasPattern(store->GetMemory(tiles[0], false), 0));
    store->FreeMemory(tiles[0]);
    FillPattern(store->GetMemory(tiles[1], true), 1);
    store->FreeMemory(tiles[1]);
    QVERIFY(HasPattern(ReadSlot(OpenSwapFile(), 0).constData(), 0));
}

void TestTileManager::concurrentReadBackAndEvictionKeepContents()
{
    // Far more tiles than RAM blocks: nearly every access reads a tile back
    // and evicts another. Readers pin tiles of fixed contents or copy them
    // without pinning, while a writer rewrites tiles of its own, so that
    // evictions both write slots and drop tiles whose slot is up to date.
    // Each thread holds at most one tile and one victim at a time, so the
    // pool always keeps an unlocked tile to evict.
    constexpr int ReadTiles = 80;
    constexpr int WriteTiles = 16;
    constexpr int Readers = 4;
    constexpr int Rounds = 1500;
    KLTileManagerTestAccess::InitInstance(true, 16, 128);
    KLTileManager* store = KLTileManager::Instance();
    const QList<void*> tiles = store->MakeTiles(ReadTiles + WriteTiles);
    WriteEach(store, tiles);

    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    // A tile of the writer's holds the pattern ReadTiles + WriteTiles * generation + k.
    const auto writerPattern = [](int k, quint32 generation) {
        return quint32(ReadTiles) + quint32(WriteTiles) * generation + quint32(k);
    };
    // The next tile a thread visits, drawn from its own sequence.
    const auto draw = [](quint32& state, int count) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(count));
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (int r = 0; r < Readers; ++r)
        threads.emplace_back(QThread::create([&, r] {
            quint32 state = quint32(r) + 1;
            for (int i = 0; i < Rounds; ++i)
            {
                const int t = draw(state, ReadTiles);
                try
                {
                    if (!HasPattern(store->GetMemory(tiles[t], false), quint32(t)))
                        ++wrong;
                    store->FreeMemory(tiles[t]);
                }
                catch (...)
                {
                    ++failed;
                }
            }
        }));
    threads.emplace_back(QThread::create([&] {
        QByteArray copy(kTileBytes, 0);
        quint32 state = 99;
        for (int i = 0; i < Rounds; ++i)
        {
            const int t = draw(state, ReadTiles);
            try
            {
                store->ReadMemory(tiles[t], copy.data());
                if (!HasPattern(copy.constData(), quint32(t)))
                    ++wrong;
            }
            catch (...)
            {
                ++failed;
            }
        }
    }));
    std::vector<quint32> generations(WriteTiles, 0);
    threads.emplace_back(QThread::create([&] {
        quint32 state = 7;
        for (int i = 0; i < Rounds; ++i)
        {
            const int k = draw(state, WriteTiles);
            void* const tile = tiles[ReadTiles + k];
            try
            {
                void* memory = store->GetMemory(tile, true);
                if (!HasPattern(memory, writerPattern(k, generations[size_t(k)])))
                    ++wrong;
                FillPattern(memory, writerPattern(k, ++generations[size_t(k)]));
                store->FreeMemory(tile);
            }
            catch (...)
            {
                ++failed;
            }
        }
    }));
    for (const std::unique_ptr<QThread>& thread : threads)
        thread->start();
    for (const std::unique_ptr<QThread>& thread : threads)
        QVERIFY(thread->wait());
    QCOMPARE(failed.load(), 0);
    QCOMPARE(wrong.load(), 0);

    // Every tile still holds its last contents, in RAM or in its slot.
    for (int t = 0; t < ReadTiles + WriteTiles; ++t)
    {
        const quint32 pattern = t < ReadTiles ? quint32(t) : writerPattern(t - ReadTiles, generations[size_t(t - ReadTiles)]);
        QVERIFY2(HasPattern(store->GetMemory(tiles[t], false), pattern), qPrintable(QString::number(t)));
        store->FreeMemory(tiles[t]);
    }
    const KLTileManager::MemoryInfo info = KLTileManager::GetMemInfo();
    QCOMPARE(info.ramUsedBytes, info.ramPoolBytes);
    store->CleanUpTiles(tiles);
}

void TestTileManager::memInfo()
{
    QVERIFY_EXCEPTION_THROWN(KLTileManager::GetMemInfo(), KLTMBadInstance);
    QCOMPARE(QString::fromLatin1(KLTMBadInstance().what()), QStringLiteral("Tile manager instance doesn't exist."));

    KLTileManager::InitInstance(true);
    KLTileManager::InitInstance(false); // does nothing
    KLTileManager* store = KLTileManager::Instance();
    const QList<void*> tiles = store->MakeTiles(3);
    WriteEach(store, {tiles[0], tiles[1]});

    const KLTileManager::MemoryInfo info = KLTileManager::GetMemInfo();
    QCOMPARE(info.tileSize, qint64(65536));
    QCOMPARE(info.maxTiles, qint64(100000));
    QCOMPARE(info.totalBytes, qint64(6553600000));
    QCOMPARE(info.allocatedTiles, qint64(3));
    QCOMPARE(info.allocatedBytes, qint64(3 * kTileBytes));
    QCOMPARE(info.ramPoolBytes, qint64(327680000));
    QCOMPARE(info.ramUsedBytes, qint64(2 * kTileBytes));
    QCOMPARE(info.swappedBytes, qint64(0));
    QCOMPARE(info.swapFileSize, qint64(0));

    // The life cycle is logged; the tiles still handed out count as lost.
    store->CleanUpTile(tiles[2]);
    const QString prefix = QStringLiteral("file=\"src\\\\KLTileManager\"\\. ");
    for (const char* text : {"Destroy$", "Tile manager:lost memory blocks = 2$", "Destroyed$"})
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(prefix + QLatin1String(text)));
    KLTileManager::ReleaseInstance();
}

void TestTileManager::memInfoWhileSwapMutexBusy()
{
    KLTileManagerTestAccess::InitInstance(true, 4, 16);
    KLTileManager::Instance()->MakeTile();
    QMutexLocker busy(&KLTileManagerTestAccess::SwapMutex());
    const KLTileManager::MemoryInfo info = KLTileManager::GetMemInfo();
    const KLTileManager::MemoryInfo zero;
    QVERIFY(std::memcmp(&info, &zero, sizeof info) == 0);
}

void TestTileManager::swapFolderAndFileArePrivate()
{
    KLTileManager::InitInstance(true);
    const QString folder = SwapFolder();
    for (const QString& level : {folder, QFileInfo(folder).path(), QFileInfo(QFileInfo(folder).path()).path()})
    {
        QCOMPARE(ModeOf(level), mode_t(S_IFDIR | 0700));
        QCOMPARE(OwnerOf(level), ::geteuid());
    }
    const QString swapFile = OpenSwapFile();
    QCOMPARE(QFileInfo(swapFile).path(), folder);
    QVERIFY(QFileInfo(swapFile).fileName().contains(QRegularExpression(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}\\.swap$"))));
    QCOMPARE(ModeOf(swapFile), mode_t(S_IFREG | 0600));
    QVERIFY(QFile::exists(swapFile + QStringLiteral(".lock")));

    KLTileManager::ReleaseInstance();
    QVERIFY(!QFile::exists(swapFile));
    QVERIFY(!QFile::exists(swapFile + QStringLiteral(".lock")));
}

enum class Leftover
{
    Unlocked,
    LockedByOther,
    SymbolicLink,
    ForeignOwner,
    // Left with its lock file by a run that was killed: the lock is free.
    KilledRun
};
Q_DECLARE_METATYPE(Leftover)

void TestTileManager::swapFileChoice_data()
{
    QTest::addColumn<Leftover>("leftover");
    QTest::addColumn<bool>("newSwapFile");
    QTest::addColumn<bool>("reused");
    // Whether the leftover is still there once the store is gone.
    QTest::addColumn<bool>("kept");

    QTest::newRow("earlier run's file is reused") << Leftover::Unlocked << false << true << false;
    QTest::newRow("new file asked for") << Leftover::Unlocked << true << false << true;
    QTest::newRow("file of a running process") << Leftover::LockedByOther << false << false << true;
    QTest::newRow("link is not followed") << Leftover::SymbolicLink << false << false << true;
    QTest::newRow("file of another user") << Leftover::ForeignOwner << false << false << true;
    QTest::newRow("killed run's file is reused") << Leftover::KilledRun << false << true << false;
    QTest::newRow("killed run's file goes for a new one") << Leftover::KilledRun << true << false << false;
}

void TestTileManager::swapFileChoice()
{
    QFETCH(Leftover, leftover);
    QFETCH(bool, newSwapFile);
    QFETCH(bool, reused);
    QFETCH(bool, kept);
    if (leftover == Leftover::ForeignOwner && ::geteuid() != 0)
        QSKIP("changing a file's owner needs root");

    // A first store makes the folder; its file is then left behind as by a crash.
    KLTileManagerTestAccess::InitInstance(true, 1, 4);
    const QString folder = SwapFolder();
    KLTileManager::ReleaseInstance();
    const QString path = folder + QStringLiteral("/{00000000-0000-0000-0000-000000000001}.swap");
    const QString outside = QDir::tempPath() + QStringLiteral("/outside");
    QFile::remove(path);
    QFile::remove(outside);
    if (leftover == Leftover::SymbolicLink)
    {
        QFile target(outside);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.close();
        QVERIFY(QFile::link(outside, path));
    }
    else
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (leftover == Leftover::ForeignOwner)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    QLockFile holder(path + QStringLiteral(".lock"));
    if (leftover == Leftover::LockedByOther)
        QVERIFY(holder.tryLock(0));
    // A lock file as QLockFile writes it, naming a process number that no
    // process has.
    if (leftover == Leftover::KilledRun)
    {
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QVERIFY(lock.write("2147483646\nVarnex\n\n") > 0);
    }

    KLTileManagerTestAccess::InitInstance(newSwapFile, 1, 4);
    KLTileManager* store = KLTileManager::Instance();
    QVERIFY(store);
    const QString used = OpenSwapFile();
    QCOMPARE(used == path, reused);
    if (!reused && !kept)
    {
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
    }
    QCOMPARE(ModeOf(used), mode_t(S_IFREG | 0600));

    // Whatever the choice, the store works on its file.
    const QList<void*> tiles = store->MakeTiles(2);
    WriteEach(store, tiles);
    QVERIFY(HasPattern(store->GetMemory(tiles[0], false), 0));
    store->FreeMemory(tiles[0]);
    KLTileManager::ReleaseInstance();

    QCOMPARE(QFileInfo::exists(path), kept);
    QCOMPARE(QFileInfo(outside).size(), qint64(0));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lock"));
    QFile::remove(outside);
}

void TestTileManager::unsafeSwapFolderIsRefused_data()
{
    QTest::addColumn<bool>("foreignOwner");
    QTest::newRow("folder is a link") << false;
    QTest::newRow("folder of another user") << true;
}

void TestTileManager::unsafeSwapFolderIsRefused()
{
    QFETCH(bool, foreignOwner);
    if (foreignOwner && ::geteuid() != 0)
        QSKIP("changing a folder's owner needs root");

    // The per-user level below the shared temporary folder is the one others could plant.
    const QString userLevel = QDir::tempPath() + QStringLiteral("/VarnexLabs-%1").arg(::getuid());
    const QString moved = userLevel + QStringLiteral(".moved");
    QDir(moved).removeRecursively();
    QVERIFY(!QFileInfo::exists(userLevel) || QDir().rename(userLevel, moved));
    const QString planted = QDir::tempPath() + QStringLiteral("/planted");
    QVERIFY(QDir().mkpath(planted + QStringLiteral("/Varnex/tmp")));
    if (foreignOwner)
    {
        QVERIFY(QDir().rename(planted, userLevel));
        QCOMPARE(::chown(QFile::encodeName(userLevel).constData(), 65534, 65534), 0);
    }
    else
    {
        QVERIFY(QFile::link(planted, userLevel));
    }

    QVERIFY_EXCEPTION_THROWN(KLTileManagerTestAccess::InitInstance(true, 1, 4), KLTMSwapFileError);
    QVERIFY(!KLTileManager::Instance());
    QVERIFY(QDir(planted + QStringLiteral("/Varnex/tmp")).entryList(QDir::Files).isEmpty());

    QFile::remove(userLevel);
    QDir(userLevel).removeRecursively();
    QDir(planted).removeRecursively();
    QVERIFY(!QFileInfo::exists(moved) || QDir().rename(moved, userLevel));
}

void TestTileManager::releaseOutlivesPoolTasksHoldingTiles()
{
    using Image = KLImage<KLRGBA32i, 128, 128>;
    KLTileManager::InitInstance(true);
    // The thread that asks for the release, once it asks, and whether the
    // release has returned.
    std::atomic<long> releasing{0};
    std::atomic<bool> released{false};
    QFuture<void> task;
    {
        Image image(256, 128);
        image.Fill(KLRGBA32i(0xff336699));
        // Both slots share the one tile of the fill.
        QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, qint64(1));
        // The task's stored copy is the image's last holder: its tiles go back
        // to the store when the task is destroyed, after its function has
        // returned. The function returns once the release has been asked for
        // and either waits or is over.
        task = QtConcurrent::run(
            [&releasing, &released](const Image&) {
                for (;;)
                {
                    const long thread = releasing.load();
                    if (thread != 0 && (released.load() || ThreadState(thread) == 'S'))
                        return;
                    QThread::yieldCurrentThread();
                }
            },
            image);
    }
    std::unique_ptr<QThread> releaser(QThread::create([&releasing, &released] {
        releasing = long(::syscall(SYS_gettid));
        KLTileManager::ReleaseInstance();
        released = true;
    }));
    releaser->start();
    QVERIFY(releaser->wait());
    QVERIFY(task.isFinished());
    QVERIFY(!KLTileManager::Instance());
}

VARNEX_TEST_MAIN(TestTileManager)
#include "tst_tilemanager.moc"
