// The style proxy's effect list read on pool threads, as a document's
// blending threads read it for the style's processing rectangle and effect
// count, while the owning thread changes the style: every read sees the
// stack as it stood before a change or after it, never one half made.

#include "KLStyle.h"
#include "KLStyleProxy.h"
#include "TestAdjustment.h"
#include "VNAdjustmentManager.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

#include <atomic>

namespace
{
const QString kReadersNear = QStringLiteral("{8d3f2a61-5c1e-4f0b-a7d2-3e9b6c4f1a01}");
const QString kReadersFar = QStringLiteral("{8d3f2a61-5c1e-4f0b-a7d2-3e9b6c4f1a02}");
const QRect kReadersArea(0, 0, 16, 16);
constexpr int kReadersThreads = 3;
constexpr int kReadersChanges = 400;

// An effect whose processing rectangle lies shift pixels to the right of
// the one it is asked for, whatever state its session is in.
class ReadersEffect : public TestAdjustment
{
public:
    ReadersEffect(const QString& uid, int shift)
        : uid(uid)
        , shift(shift)
    {
    }
    QString GetUID() override { return uid; }
    QString GetAdjustmentUID() override { return uid; }
    QRect GetProcessingRectangle(const QString&, const QRect& rect) override { return rect.translated(shift, 0); }

    const QString uid;
    const int shift;
};

struct ReadersRegistry
{
    ReadersRegistry()
    {
        VNAdjustmentManager::InitInstance();
        VNAdjustmentManager::GetInstance()->Register(&nearEffect);
        VNAdjustmentManager::GetInstance()->Register(&farEffect);
    }
    ~ReadersRegistry() { VNAdjustmentManager::ReleaseInstance(); }

    ReadersEffect nearEffect{kReadersNear, 1};
    ReadersEffect farEffect{kReadersFar, 10};
};

enum ReadersChange
{
    ReadersLoad,
    ReadersLoadNothing,
    ReadersInsert,
    ReadersRemove,
    ReadersEnable
};

// One change of kind to the stack, forth from the starting stack or back to it.
void ReadersStep(KLStyleProxy& proxy, int kind, bool forth)
{
    KLStyle loaded(QStringLiteral("Both"), QStringLiteral("{both}"), nullptr, nullptr);
    loaded.AppendEffect(kReadersNear, QByteArray(), true);
    loaded.AppendEffect(kReadersFar, QByteArray(), true);
    const KLStyle empty(QString(), QString(), nullptr, nullptr);
    switch (kind)
    {
    case ReadersLoad:
        proxy.LoadFromStyle(forth ? &loaded : &empty);
        break;
    case ReadersLoadNothing:
        proxy.LoadFromStyle(forth ? &loaded : nullptr);
        break;
    case ReadersInsert:
        if (forth)
            proxy.InsertEffect(0, kReadersFar, QByteArray(), true);
        else
            proxy.removeRows(0, 1);
        break;
    case ReadersRemove:
        if (forth)
        {
            proxy.removeRows(0, 2);
        }
        else
        {
            proxy.AddEffect(kReadersNear, QByteArray(), true);
            proxy.AddEffect(kReadersFar, QByteArray(), true);
        }
        break;
    default:
        proxy.SetEnabled(proxy.index(0, 0), !forth);
        break;
    }
}
} // namespace

class TestStyleProxyReaders : public QObject
{
    Q_OBJECT

private slots:
    // shifts and counts: the processing rectangle's offset and the effective
    // effect count of each stack the changes pass through, the starting
    // stack's first.
    void readersSeeWholeStacks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QList<int>>("shifts");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("load") << int(ReadersLoad) << QStringList{} << QList<int>{0, 11} << QList<int>{0, 2};
        QTest::newRow("load nothing") << int(ReadersLoadNothing) << QStringList{} << QList<int>{0, 11}
                                      << QList<int>{0, 2};
        QTest::newRow("insert") << int(ReadersInsert) << QStringList{kReadersNear} << QList<int>{1, 11}
                                << QList<int>{1, 2};
        // Added back one by one: near alone is a stack passed through.
        QTest::newRow("remove") << int(ReadersRemove) << QStringList{kReadersNear, kReadersFar}
                                << QList<int>{11, 0, 1} << QList<int>{2, 0, 1};
        QTest::newRow("enable") << int(ReadersEnable) << QStringList{kReadersNear, kReadersFar}
                                << QList<int>{11, 10} << QList<int>{2, 1};
    }

    void readersSeeWholeStacks()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, start);
        QFETCH(QList<int>, shifts);
        QFETCH(QList<int>, counts);
        ReadersRegistry registry;
        KLStyleProxy proxy(nullptr, nullptr);
        for (const QString& uid : start)
            QVERIFY(proxy.AddEffect(uid, QByteArray(), true));

        std::atomic<bool> stop{false};
        QSemaphore reads;
        QMutex seenLock;
        QStringList seen;
        QThreadPool pool;
        pool.setMaxThreadCount(kReadersThreads);
        QList<QFuture<void>> readers;
        for (int i = 0; i < kReadersThreads; ++i)
        {
            readers << QtConcurrent::run(&pool, [&] {
                while (!stop)
                {
                    const QRect area = proxy.GetProcessingRectangle(kReadersArea);
                    const int count = proxy.GetEffectiveEffectCount();
                    const int shift = area.x() - kReadersArea.x();
                    if (!shifts.contains(shift) || area.size() != kReadersArea.size() || !counts.contains(count))
                    {
                        const QString read = QStringLiteral("shift %1 count %2").arg(shift).arg(count);
                        QMutexLocker locker(&seenLock);
                        if (!seen.contains(read))
                            seen << read;
                    }
                    reads.release();
                }
            });
        }
        // After each change the next one waits until a read has ended since.
        for (int change = 0; change < kReadersChanges; ++change)
        {
            ReadersStep(proxy, kind, change % 2 == 0);
            reads.tryAcquire(reads.available());
            reads.acquire();
        }
        stop = true;
        for (QFuture<void>& reader : readers)
            reader.waitForFinished();
        QCOMPARE(seen, QStringList());
        QCOMPARE(proxy.GetProcessingRectangle(kReadersArea).x(), shifts.first());
        QCOMPARE(proxy.GetEffectiveEffectCount(), counts.first());
    }
};

VARNEX_TEST_MAIN(TestStyleProxyReaders)
#include "tst_styleproxyreaders.moc"
