// Images through the style proxy's enabled effects: the background run with
// its one waiting request, the synchronous runs with jobs, progress and
// cancelling, the effect count and the chained processing rectangle, and
// processing on another thread while the stack changes.

#include "KLStyleProxy.h"
#include "KLTileManager.h"
#include "TestAdjustment.h"
#include "VNAdjustmentJob.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtTest/QSignalSpy>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// Two arithmetic effects are registered with the adjustment manager, put on a proxy's stack by
// UID, and judged by the red value or the call log they leave behind. The effects live in
// ProcessingRegistry, which a test creates before its proxy so that the proxy is destroyed while
// manager and effects still exist. QImage runs change pixels, so order shows in the result; tiled
// runs go through Record, directly or from inside a ProcessingJob. Semaphores and atomics on the
// effects and jobs let the test thread know where a run on another thread has got to.
const QString kProcessingAdd = QStringLiteral("{7b1e5f4c-6a43-4bd4-9c62-0ad5d0d4a011}");
const QString kProcessingDouble = QStringLiteral("{7b1e5f4c-6a43-4bd4-9c62-0ad5d0d4a012}");

// A job that reports a fixed range and value, and, when told to block,
// waits in Run until it is cancelled.
class ProcessingJob : public VNAdjustmentJob
{
public:
    ProcessingJob(QPoint range, int value, bool block, std::function<void()> work)
        : VNAdjustmentJob(nullptr)
        , range(range)
        , value(value)
        , block(block)
        , work(std::move(work))
    {
    }
    QRect GetProcessingRect() override { return {}; }
    bool Run() override
    {
        // Range and value are reported before any blocking or work, so progress can be seen for a
        // job that later does its work.
        SetRange(range.x(), range.y());
        SetProgressValue(value);
        if (block)
        {
            // Tells the test that Run has reached its wait. A semaphore keeps its count, so a
            // Cancel arriving before the next acquire is not lost and the wait ends at once.
            running.release();
            cancelled.acquire();
            // Returning false without calling work leaves the image untouched and the log empty
            // for a cancelled job.
            return false;
        }
        work();
        return true;
    }
    bool Stop() override { return Cancel(); }
    bool Cancel() override
    {
        cancelled.release();
        return true;
    }

    // x is the minimum and y the maximum of the reported progress range.
    QPoint range;
    int value;
    bool block;
    std::function<void()> work;
    QSemaphore running;
    QSemaphore cancelled;
};

// Red of every pixel becomes red x factor + add; a tiled image only records
// the rectangle it was given. The processing rectangle moves right by shift.
class ProcessingEffect : public TestAdjustment
{
public:
    ProcessingEffect(const QString& uid, int factor, int add)
        : TestAdjustment(7)
        , uid(uid)
        , factor(factor)
        , add(add)
    {
    }
    QString GetUID() override { return uid; }
    QString GetAdjustmentUID() override { return uid; }
    QString CreateSession() override
    {
        // The counter gives each session its own key, so one effect can stand in the stack twice,
        // as in processingRectangle, without its sessions colliding.
        const QString id = QStringLiteral("%1-%2").arg(uid).arg(++lastSession);
        sessions.insert(id, Session());
        return id;
    }

    bool Apply(const QString&, QImage* image, const QRect&, const QSize&) override
    {
        // The hook runs on the thread that applies the effect and before a pixel changes, so a
        // test can hold a run at this point.
        if (onApply)
            onApply();
        for (int y = 0; y < image->height(); ++y)
        {
            for (int x = 0; x < image->width(); ++x)
            {
                const QColor colour = image->pixelColor(x, y);
                // Clamping keeps the colour valid when effects pile up: 200 doubled would be 400
                // and is stored as 255. The rectangle is ignored, so the whole image changes.
                image->setPixelColor(x, y, QColor(qBound(0, colour.red() * factor + add, 255), colour.green(),
                                                  colour.blue()));
            }
        }
        ++applied;
        return true;
    }
    bool Apply(const QString& session, Image* image, const QRect& rect, const QSize& size) override
    {
        // Characters 35 and 36 of the UID are its last two digits before the brace, giving "11"
        // for add and "12" for double as the prefix of a log entry.
        Record(QStringLiteral("%1 %2,%3 %4x%5").arg(uid.mid(35, 2)).arg(rect.x()).arg(rect.y()).arg(rect.width())
                   .arg(rect.height()));
        return TestAdjustment::Apply(session, image, rect, size);
    }
    QRect GetProcessingRectangle(const QString&, const QRect& rect) override
    {
        // The x that was asked for is logged, not the shifted one returned, so the log shows what
        // the previous effect handed on.
        Record(QStringLiteral("%1 asked %2").arg(uid.mid(35, 2)).arg(rect.x()));
        return rect.translated(shift, 0);
    }

    VNAdjustmentJob* CreateJob(const QString& session, Image* image, const QRect& rect, const QSize& size) override
    {
        // With no job on offer the effect is still expected to run: tiledImage leaves withJobs off
        // and finds the Apply calls in the log.
        if (!withJobs)
            return nullptr;
        // The lambda copies session, rectangle and size, so they outlast this call, but copies
        // only the pointers to the effect and the image, which must both outlive the job.
        auto* job = new ProcessingJob(jobRange, jobValue, blockJobs, [=] { Apply(session, image, rect, size); });
        lastJob = job;
        return job;
    }
    bool ReleaseJob(VNAdjustmentJob* job) override
    {
        // Counting releases lets tests check that a job comes back exactly once. lastJob is not
        // reset here, so it may be dereferenced only while the job is known not to have been
        // released.
        ++released;
        delete job;
        return true;
    }

    void Record(const QString& call)
    {
        // Effects may be called on a processing thread, so appends are locked. Tests read log
        // without the lock, after the calls that write to it have finished.
        QMutexLocker locker(&logLock);
        log << call;
    }

    QString uid;
    int factor;
    int add;
    int shift = 0;
    bool withJobs = false;
    bool blockJobs = false;
    QPoint jobRange;
    int jobValue = 0;
    std::atomic<int> released{0};
    std::atomic<ProcessingJob*> lastJob{nullptr};
    QMutex logLock;
    QStringList log;
};

struct ProcessingRegistry
{
    ProcessingRegistry()
    {
        // QSignalSpy stores signal arguments as QVariant, which needs the shared image pointer
        // known to the meta-type system.
        qRegisterMetaType<QSharedPointer<QImage>>();
        KLTileManager::InitInstance(true);
        VNAdjustmentManager::InitInstance();
        // The manager is handed addresses of members, which are already constructed when this body
        // runs.
        VNAdjustmentManager::GetInstance()->Register(&add);
        VNAdjustmentManager::GetInstance()->Register(&twice);
    }
    ~ProcessingRegistry()
    {
        // The destructor body runs before the members are destroyed, so the manager is gone before
        // the effects it points to.
        VNAdjustmentManager::ReleaseInstance();
        KLTileManager::ReleaseInstance();
    }

    ProcessingEffect add{kProcessingAdd, 1, 10};
    ProcessingEffect twice{kProcessingDouble, 2, 0};
};

QSharedPointer<QImage> ProcessingPicture(int red)
{
    auto image = QSharedPointer<QImage>::create(4, 3, QImage::Format_ARGB32);
    image->fill(QColor(red, 1, 2));
    return image;
}

int ProcessingRed(const QImage& image)
{
    // Reads the last pixel of the 4 x 3 picture, so an effect that stopped short of the bottom
    // right corner would show.
    return image.pixelColor(3, 2).red();
}
} // namespace

class TestStyleProxyProcessing : public QObject
{
    Q_OBJECT

private slots:
    // Effects run in stack order; disabled effects and released sessions do
    // not take part, yet a released session still counts as effective.
    void order_data()
    {
        QTest::addColumn<QStringList>("uids");
        QTest::addColumn<int>("disabledRow");
        QTest::addColumn<int>("releasedRow");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("effective");
        // From red 20, adding first gives (20 + 10) x 2 = 60, while the next row's order gives 20
        // x 2 + 10 = 50.
        QTest::newRow("add then double") << QStringList{kProcessingAdd, kProcessingDouble} << -1 << -1 << 60 << 2;
        QTest::newRow("double then add") << QStringList{kProcessingDouble, kProcessingAdd} << -1 << -1 << 50 << 2;
        QTest::newRow("add disabled") << QStringList{kProcessingAdd, kProcessingDouble} << 0 << -1 << 40 << 1;
        QTest::newRow("double released") << QStringList{kProcessingAdd, kProcessingDouble} << -1 << 1 << 30 << 2;
        QTest::newRow("no effects") << QStringList{} << -1 << -1 << 20 << 0;
    }

    void order()
    {
        QFETCH(QStringList, uids);
        QFETCH(int, disabledRow);
        QFETCH(int, releasedRow);
        QFETCH(int, red);
        QFETCH(int, effective);
        ProcessingRegistry registry;
        KLStyleProxy proxy(nullptr, nullptr);
        for (const QString& uid : uids)
            QVERIFY(proxy.AddEffect(uid, QByteArray(), true));
        // A row of -1 yields an invalid index, for which this call and the next must leave the
        // stack as it is.
        proxy.SetEnabled(proxy.index(disabledRow, 0), false);
        proxy.ReleaseSession(proxy.index(releasedRow, 0));
        QCOMPARE(proxy.GetEffectiveEffectCount(), effective);

        QImage synchronous = *ProcessingPicture(20);
        // This overload changes the image in place before returning. The negative width makes the
        // rectangle invalid, and the effects must run all the same.
        QVERIFY(proxy.ProcessImage(synchronous, QSize(4, 3), QRect(1, 1, -5, 1)));
        QCOMPARE(ProcessingRed(synchronous), red);

        const QSharedPointer<QImage> source = ProcessingPicture(20);
        QSignalSpy ready(&proxy, &KLStyleProxy::ImageReady);
        // The shared pointer overload answers later through ImageReady, with a new image: the
        // source must still hold 20 afterwards.
        proxy.ProcessImage(source, QSize(4, 3));
        QVERIFY(ready.wait());
        const auto result = ready.at(0).at(0).value<QSharedPointer<QImage>>();
        QCOMPARE(ProcessingRed(*result), red);
        QCOMPARE(ProcessingRed(*source), 20);
    }

    // The first request runs, the second waits and is replaced by the third.
    void backgroundRequests()
    {
        ProcessingRegistry registry;
        KLStyleProxy proxy(nullptr, nullptr);
        QVERIFY(proxy.AddEffect(kProcessingAdd, QByteArray(), true));
        QSemaphore started;
        QSemaphore go;
        registry.add.onApply = [&] {
            started.release();
            go.acquire();
        };
        QSignalSpy ready(&proxy, &KLStyleProxy::ImageReady);
        // A null image must not produce a result, since exactly two signals are expected below.
        proxy.ProcessImage(QSharedPointer<QImage>(), QSize());
        proxy.ProcessImage(ProcessingPicture(1), QSize(4, 3));
        // Waits until the first request is inside Apply. Without this the second request could
        // replace the first before it had begun.
        started.acquire();
        proxy.ProcessImage(ProcessingPicture(2), QSize(4, 3));
        proxy.ProcessImage(ProcessingPicture(3), QSize(4, 3));
        // Two permits cover the first and third requests only, giving 1 + 10 = 11 and 3 + 10 = 13.
        go.release(2);
        QTRY_COMPARE(ready.count(), 2);
        QCOMPARE(ProcessingRed(*ready.at(0).at(0).value<QSharedPointer<QImage>>()), 11);
        QCOMPARE(ProcessingRed(*ready.at(1).at(0).value<QSharedPointer<QImage>>()), 13);
        // The replaced request never ran (a run of it would still wait).
        QCOMPARE(registry.add.applied.load(), 2);
    }

    // Each effect is asked with the area the one above it returned.
    void processingRectangle()
    {
        ProcessingRegistry registry;
        registry.add.shift = 3;
        registry.twice.shift = 5;
        KLStyleProxy proxy(nullptr, nullptr);
        QVERIFY(proxy.AddEffect(kProcessingAdd, QByteArray(), true));
        QVERIFY(proxy.AddEffect(kProcessingDouble, QByteArray(), false));
        QVERIFY(proxy.AddEffect(kProcessingDouble, QByteArray(), true));
        // x goes 1 + 3 = 4 through add, then 4 + 5 = 9 through double. The disabled double in
        // between is neither asked nor counted, or x would end at 14.
        QCOMPARE(proxy.GetProcessingRectangle(QRect(1, 2, 10, 10)), QRect(9, 2, 10, 10));
        QCOMPARE(registry.add.log, QStringList{"11 asked 1"});
        QCOMPARE(registry.twice.log, QStringList{"12 asked 4"});
    }

    void tiledImage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("rectangle") << QSize(8, 6) << QRect(1, 2, 3, 4) << QStringList{"11 1,2 3x4", "12 1,2 3x4"};
        // An invalid rectangle stands for the whole tiled image, 8 x 6, and not for the 80 x 60
        // size passed beside it.
        QTest::newRow("invalid rectangle") << QSize(8, 6) << QRect(5, 5, -3, 1)
                                           << QStringList{"11 0,0 8x6", "12 0,0 8x6"};
        // An image without width succeeds without reaching an effect, even though the rectangle
        // itself is valid.
        QTest::newRow("no width") << QSize(0, 6) << QRect(1, 2, 3, 4) << QStringList{};
    }

    void tiledImage()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, rect);
        QFETCH(QStringList, calls);
        ProcessingRegistry registry;
        KLStyleProxy proxy(nullptr, nullptr);
        QVERIFY(proxy.AddEffect(kProcessingAdd, QByteArray(), true));
        QVERIFY(proxy.AddEffect(kProcessingDouble, QByteArray(), true));
        KLStyleProxy::Image image(size.width(), size.height());
        QVERIFY(proxy.ProcessImage(image, QSize(80, 60), rect));
        QCOMPARE(registry.add.log + registry.twice.log, calls);

        KLStyleProxy::CMYKImage cmyk(4, 4);
        QVERIFY(proxy.ProcessImage(cmyk, QSize(4, 4), QRect()));
        // The CMYK run reports success but adds nothing to the logs, so they still equal the calls
        // of the first run.
        QCOMPARE(registry.add.log + registry.twice.log, calls);
    }

    // The range is 100 per enabled effect; a job's value is placed within
    // its effect's hundred.
    void progress_data()
    {
        QTest::addColumn<QPoint>("jobRange");
        QTest::addColumn<int>("jobValue");
        QTest::addColumn<QList<int>>("values");
        // 25 in a range of 0 to 50 is half, so the first effect reports 50 and the second 100 + 50
        // = 150.
        QTest::newRow("half way") << QPoint(0, 50) << 25 << QList<int>{50, 150};
        // A range of no length has no fraction to compute, so the value stays at the start of each
        // effect's hundred.
        QTest::newRow("empty range") << QPoint(5, 5) << 9 << QList<int>{0, 100};
    }

    void progress()
    {
        QFETCH(QPoint, jobRange);
        QFETCH(int, jobValue);
        QFETCH(QList<int>, values);
        ProcessingRegistry registry;
        for (ProcessingEffect* effect : {&registry.add, &registry.twice})
        {
            effect->withJobs = true;
            effect->jobRange = jobRange;
            effect->jobValue = jobValue;
        }
        KLStyleProxy proxy(nullptr, nullptr);
        QVERIFY(proxy.AddEffect(kProcessingAdd, QByteArray(), true));
        QVERIFY(proxy.AddEffect(kProcessingDouble, QByteArray(), true));
        QSignalSpy range(&proxy, &KLStyleProxy::JobRangeChanged);
        QSignalSpy value(&proxy, &KLStyleProxy::JobValueChanged);
        KLStyleProxy::Image image(8, 8);
        QVERIFY(proxy.ProcessImage(image, QSize(8, 8), QRect(0, 0, 8, 8)));
        QTRY_COMPARE(value.count(), 2);
        QCOMPARE(range.count(), 1);
        QCOMPARE(range.at(0), (QVariantList{0, 200}));
        QCOMPARE((QList<int>{value.at(0).at(0).toInt(), value.at(1).at(0).toInt()}), values);
        // One entry per effect shows that the job's work did the applying and that the proxy did
        // not apply the effect again itself.
        QCOMPARE(registry.add.log + registry.twice.log, (QStringList{"11 0,0 8x8", "12 0,0 8x8"}));
        QCOMPARE(registry.add.released.load() + registry.twice.released.load(), 2);
    }

    // A cancel from another thread stops the blocked job; the later effect
    // is not applied and the job is given back once.
    void cancel()
    {
        ProcessingRegistry registry;
        registry.add.withJobs = true;
        registry.add.blockJobs = true;
        KLStyleProxy proxy(nullptr, nullptr);
        QVERIFY(proxy.AddEffect(kProcessingAdd, QByteArray(), true));
        QVERIFY(proxy.AddEffect(kProcessingDouble, QByteArray(), true));
        // Cancelling while idle succeeds and must not carry over: the run started below still has
        // to create and enter its job.
        QVERIFY(proxy.CancelProcessing());

        // Starts as true so that the false checked at the end can only come from ProcessImage.
        std::atomic<bool> result{true};
        KLStyleProxy::Image image(8, 8);
        std::thread processing([&] { result = proxy.ProcessImage(image, QSize(8, 8), QRect()); });
        // The job is given back only after a cancel, so it stays alive here.
        QTRY_VERIFY(registry.add.lastJob.load() != nullptr);
        // Waits until the job is blocked inside Run, so the cancel hits a running job and not one
        // about to start.
        registry.add.lastJob.load()->running.acquire();
        std::thread canceller([&] { proxy.CancelProcessing(); });
        canceller.join();
        processing.join();
        QVERIFY(!result);
        QCOMPARE(registry.add.released.load(), 1);
        QVERIFY(registry.twice.log.isEmpty());
    }

    // Processing on one thread while the GUI thread changes the stack.
    void processingWhileEditing()
    {
        ProcessingRegistry registry;
        KLStyleProxy proxy(nullptr, nullptr);
        std::atomic<bool> done{false};
        std::thread processing([&] {
            QImage image(2, 2, QImage::Format_ARGB32);
            while (!done)
            {
                // Refilled on each pass, since the image is changed in place and red would
                // otherwise build up from pass to pass.
                image.fill(Qt::black);
                proxy.ProcessImage(image, QSize(2, 2), QRect());
                proxy.GetProcessingRectangle(QRect(0, 0, 2, 2));
                proxy.GetEffectiveEffectCount();
            }
        });
        for (int round = 0; round < 1000; ++round)
        {
            // The row is never past the end: the stack holds 0, 1 and 2 rows in the first three
            // rounds, and each four rounds add four rows and remove three.
            QVERIFY(proxy.InsertEffect(round % 3, round % 2 ? kProcessingAdd : kProcessingDouble, QByteArray(),
                                       round % 5 != 0));
            if (round % 4 == 3)
                proxy.removeRows(0, 3);
            // Row 0 exists here in each round, because even after the first removal one row is
            // left.
            proxy.SetEnabled(proxy.index(0, 0), round % 2 == 0);
        }
        // The 250 rows left over are removed while the other thread is still processing, so
        // clearing the stack is part of the contest too.
        proxy.removeRows(0, proxy.rowCount());
        done = true;
        processing.join();
        QCOMPARE(proxy.GetEffectiveEffectCount(), 0);
    }
};

VARNEX_TEST_MAIN(TestStyleProxyProcessing)
#include "tst_styleproxyprocessing.moc"
