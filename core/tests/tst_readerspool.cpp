// The reader pools lent to background tasks, and the one open and one save
// callback through which the registry routes every request.

#include "FakeImageFilePlugin.h"
#include "VNImageFileManager.h"

#include <QtCore/QFutureSynchronizer>
#include <QtCore/QThread>

namespace
{
// Three formats but a single reader UID, so all of them are served by one kind of reader and share
// one pool.
FakeImageFileSetup PoolSpec()
{
    FakeImageFileSetup setup;
    setup.formats = {{QStringLiteral("jpg"), 3}, {QStringLiteral("jpeg"), 1}, {QStringLiteral("gif"), 2}};
    setup.readerUIDs = QStringList{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000e1}")};
    return setup;
}

// What the callbacks saw, reached through their context.
struct CallbackLog
{
    QStringList paths;
    // The number of seen paths is never negative, so with -1 LoggingOpen leaves the flag alone.
    int stopAfter = -1;
    int saves = 0;
    bool result = true;
};

// Records the path before comparing the count, so stopAfter = 1 clears the flag on the first path.
// The flag may be null, and the return value is set apart from it through the log.
bool LoggingOpen(const QString& path, bool* goOn, void* context)
{
    auto* log = static_cast<CallbackLog*>(context);
    log->paths << path;
    if (goOn && log->paths.size() == log->stopAfter)
        *goOn = false;
    return log->result;
}

// Marks its paths with a prefix, so a test can tell which of two callbacks a request reached. It
// leaves the flag as it found it.
bool OtherOpen(const QString& path, bool*, void* context)
{
    static_cast<CallbackLog*>(context)->paths << QStringLiteral("other:") + path;
    return false;
}

// Counts calls and does not touch the document, which is why the tests can pass null.
bool LoggingSave(KLDocumentInterface*, void* context)
{
    ++static_cast<CallbackLog*>(context)->saves;
    return true;
}
} // namespace

// Each test starts with a new manager and one registered plug-in but no pools; a test that needs
// them calls InitReadersPool itself. AcquireReader waits when a pool is empty, and releasing the
// pools waits for lent readers, so a borrowed reader that is not given back would hang the test.
class TestReadersPool : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        VNImageFileManager::InitInstance();
        plugin.reset(new FakeImageFilePlugin(PoolSpec()));
        VNImageFileManager::GetInstance()->Register(plugin.get());
    }

    // The order matters: the pools give up their readers while the plug-in that made them still
    // lives, and the manager goes before the plug-in it points to. Tests that released the pools
    // themselves pass through here again, so a second release has to do nothing.
    void cleanup()
    {
        VNImageFileManager::ReleaseReadersPool();
        VNImageFileManager::ReleaseInstance();
        plugin.reset();
    }

    void noPoolNoReader()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        // A plug-in that reads png but makes no reader gets no pool.
        FakeImageFileSetup readerless;
        // Formats are set but no reader UID, so the plug-in is known for png and yet has nothing
        // to put into a pool.
        readerless.formats = {{QStringLiteral("png"), 1}};
        FakeImageFilePlugin noReaders(readerless);
        manager->Register(&noReaders);
        // Without pools a request gives null at once instead of waiting for a reader that nobody
        // could return.
        QVERIFY(!manager->AcquireReader(QStringLiteral("jpg")));
        VNImageFileManager::InitReadersPool();
        QVERIFY(!manager->AcquireReader(QStringLiteral("gif")));
        QVERIFY(!manager->AcquireReader(QStringLiteral("png")));
        QVERIFY(!manager->AcquireReader(QStringLiteral("bmp")));
        VNImageFileManager::ReleaseReadersPool();
        QVERIFY(!manager->AcquireReader(QStringLiteral("jpg")));
        QCOMPARE(plugin->LiveReaders(), 0);
    }

    // The pool holds as many readers as the ideal thread count, whatever the number of formats:
    // with 8 threads the three formats have 8 readers together, not 24.
    void oneKindSharesOnePool()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        const int size = QThread::idealThreadCount();
        VNImageFileManager::InitReadersPool();
        // The second call must not add readers; the count below would otherwise be too high.
        VNImageFileManager::InitReadersPool();
        QCOMPARE(plugin->LiveReaders(), size);

        QSet<VNImageFileReader*> lent;
        // Takes exactly as many readers as the pool has, since one more request would wait forever
        // here. Both spellings draw on the same pool, whatever the case of the letters.
        for (int i = 0; i < size; ++i)
            lent.insert(manager->AcquireReader(i % 2 ? QStringLiteral("JPG") : QStringLiteral("jpeg")));
        // The set is full only if no reader was lent twice. Null is checked separately, because a
        // single null would also count as one element.
        QCOMPARE(lent.size(), size);
        QVERIFY(!lent.contains(nullptr));
        for (VNImageFileReader* reader : lent)
            manager->ReleaseAcquiredReader(reader);
        // A reader outside every pool is ignored.
        FakeReader foreign(QString(), {});
        manager->ReleaseAcquiredReader(&foreign);

        VNImageFileManager::ReleaseReadersPool();
        QCOMPARE(plugin->LiveReaders(), 0);
    }

    // With all readers lent, a further borrower has to wait and then gets the very reader that was
    // returned.
    void borrowerWaitsForTheReaderGivenBackLast()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        const int size = QThread::idealThreadCount();
        VNImageFileManager::InitReadersPool();
        QList<VNImageFileReader*> lent;
        for (int i = 0; i < size; ++i)
            lent << manager->AcquireReader(QStringLiteral("jpg"));

        QSemaphore started;
        QFuture<VNImageFileReader*> waiting = QtConcurrent::run([&] {
            started.release();
            return manager->AcquireReader(QStringLiteral("jpg"));
        });
        // This only shows that the task is running, perhaps not yet inside AcquireReader. The next
        // check holds either way, because an empty pool cannot let the task finish.
        started.acquire();
        QVERIFY(!waiting.isFinished());
        manager->ReleaseAcquiredReader(lent.at(1));
        // Asking for the result blocks until the borrower has its reader; no other reader is free,
        // so it must be this one.
        QCOMPARE(waiting.result(), lent.at(1));
        manager->ReleaseAcquiredReader(waiting.result());
        for (int i = 0; i < size; ++i)
        {
            // Reader 1 was already given back for the second time above. The others must return as
            // well, or cleanup would wait for them.
            if (i != 1)
                manager->ReleaseAcquiredReader(lent.at(i));
        }
    }

    // Three tasks per reader borrow and return 200 times each: with 8 threads that is 24 tasks and
    // 4800 loans. The test keeps its own set of readers in use to notice one that is lent twice.
    void lendsUnderSeveralThreads()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        VNImageFileManager::InitReadersPool();
        const int size = QThread::idealThreadCount();
        QMutex mutex;
        QSet<VNImageFileReader*> inUse;
        int overlaps = 0;
        QFutureSynchronizer<void> tasks;
        for (int t = 0; t < 3 * size; ++t)
        {
            tasks.addFuture(QtConcurrent::run([&] {
                for (int i = 0; i < 200; ++i)
                {
                    VNImageFileReader* reader = manager->AcquireReader(QStringLiteral("jpg"));
                    {
                        // The lock covers the set and the counter only. Held across AcquireReader
                        // it would make the tasks take turns and hide the overlaps being looked
                        // for.
                        QMutexLocker lock(&mutex);
                        if (inUse.contains(reader))
                            ++overlaps;
                        inUse.insert(reader);
                    }
                    {
                        // The reader leaves the set before it is given back. The other way round,
                        // another task could borrow it in between and be counted as a false
                        // overlap.
                        QMutexLocker lock(&mutex);
                        inUse.remove(reader);
                    }
                    manager->ReleaseAcquiredReader(reader);
                }
            }));
        }
        // All tasks must end before the counter is read without the lock, and before the locals
        // they hold by reference go away.
        tasks.waitForFinished();
        QCOMPARE(overlaps, 0);
        VNImageFileManager::ReleaseReadersPool();
        QCOMPARE(plugin->LiveReaders(), 0);
    }

    // ReleaseReadersPool must not delete a reader that is still in use, so it blocks until the
    // last one is back. It runs in a task here, as this thread has to return the reader.
    void releaseWaitsForLentReaders()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        VNImageFileManager::InitReadersPool();
        VNImageFileReader* reader = manager->AcquireReader(QStringLiteral("jpg"));
        QSemaphore releasing;
        QFuture<void> release = QtConcurrent::run([&] {
            releasing.release();
            VNImageFileManager::ReleaseReadersPool();
        });
        releasing.acquire();
        // True wherever the task has got to, since the release cannot end while a reader is lent.
        QVERIFY(!release.isFinished());
        manager->ReleaseAcquiredReader(reader);
        release.waitForFinished();
        QCOMPARE(plugin->LiveReaders(), 0);
    }

    void destroyedPluginIsNotWaitedFor()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        VNImageFileManager::InitReadersPool();
        // A lent reader that dies with its plug-in can never come back.
        QVERIFY(manager->AcquireReader(QStringLiteral("jpg")));
        // Destroying the plug-in also takes its pool away, so the next request gives null instead
        // of waiting and the release returns although a reader was never given back.
        plugin.reset();
        QVERIFY(!manager->AcquireReader(QStringLiteral("jpg")));
        VNImageFileManager::ReleaseReadersPool();
    }

    void openRoutesToTheRegisteredCallback()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        const QStringList paths{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
        // Without a callback nothing opens and the flag says stop.
        manager->Open(paths);
        // Starts as true, so that false afterwards proves that Open wrote the flag.
        bool goOn = true;
        QVERIFY(!manager->Open(QStringLiteral("a.jpg"), &goOn));
        QVERIFY(!goOn);
        QVERIFY(!manager->Open(QStringLiteral("a.jpg"), nullptr));

        CallbackLog log;
        manager->Register(&LoggingOpen, &log);
        manager->Open(paths);
        QCOMPARE(log.paths, paths);
        log.paths.clear();
        // The callback clears the flag on a.jpg, and the list form of Open then passes on neither
        // b.jpg nor c.jpg.
        log.stopAfter = 1;
        manager->Open(paths);
        QCOMPARE(log.paths, QStringList{QStringLiteral("a.jpg")});

        log.paths.clear();
        log.result = false;
        // stopAfter is still 1 and the list is empty again, so d.jpg is the first path and clears
        // the flag. The false return comes separately, from log.result.
        goOn = true;
        QVERIFY(!manager->Open(QStringLiteral("d.jpg"), &goOn));
        QVERIFY(!goOn);
        log.result = true;
        QVERIFY(manager->Open(QStringLiteral("e.jpg"), nullptr));

        CallbackLog other;
        // There is room for one open callback: the new one replaces the old, so f.jpg does not
        // appear in the first log.
        manager->Register(&OtherOpen, &other);
        manager->Open(QStringList{QStringLiteral("f.jpg")});
        QCOMPARE(log.paths, (QStringList{QStringLiteral("d.jpg"), QStringLiteral("e.jpg")}));
        QCOMPARE(other.paths, QStringList{QStringLiteral("other:f.jpg")});
    }

    void saveRoutesToTheRegisteredCallback()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        QVERIFY(!manager->Save(nullptr));
        CallbackLog log;
        manager->Register(&LoggingSave, &log);
        QVERIFY(manager->Save(nullptr));
        QCOMPARE(log.saves, 1);
        // The cast picks the save overload of Register, since a bare nullptr would fit the open
        // callback too. Registering null takes the callback away, and Save fails again as it did
        // at the start.
        manager->Register(VNImageFileManager::SaveCallback(nullptr), nullptr);
        QVERIFY(!manager->Save(nullptr));
        QCOMPARE(log.saves, 1);
    }

private:
    // Owned by the test, while the manager gets a plain pointer. A test may reset it early to act
    // out a plug-in that goes away.
    std::unique_ptr<FakeImageFilePlugin> plugin;
};

VARNEX_TEST_MAIN(TestReadersPool)
#include "tst_readerspool.moc"
