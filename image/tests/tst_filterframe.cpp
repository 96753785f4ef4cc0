/*
 * Checks what a caller may rely on while a filter runs: one announced range, one progress value
 * per step, a stop soon after the cancel flag is set, an unchanged source and free locks
 * afterwards. FrameRecorder collects the signals, and the tests that watch them in detail run the
 * filter in a second thread and read the record after waiting for it. A 300 x 200 image takes 500
 * steps, 200 for its rows and then 300 for its columns, and many numbers below follow from that.
 */
#include "FilterTestSupport.h"
#include "KLFilterProcessing.h"
#include "TestTileStore.h"

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <memory>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;

// What a run reported through its signals, and in which threads.
struct FrameRecorder
{
    // One entry per signal and not just the latest, so a range announced twice shows up.
    QVector<QPair<int, int>> ranges;
    QVector<int> values;
    QSet<QThread*> threads;

    // The slots capture this recorder's address, so it must stay where it is for as long as the
    // filter can signal. Being connected without a receiver object they run in the emitting
    // thread, which is why currentThread tells where the filter worked. The lists have no lock:
    // they are read once the run is over.
    void Attach(KLAdjustmentProcessing& processing)
    {
        QObject::connect(&processing, &KLAdjustmentProcessing::RangeChanged, [this](int minimum, int maximum) {
            ranges.append({minimum, maximum});
            threads.insert(QThread::currentThread());
        });
        QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged, [this](int value) {
            values.append(value);
            threads.insert(QThread::currentThread());
        });
    }
};

KLBoxBlurProcessing::BlurData FrameBoxData(const Image& source, int radius)
{
    KLBoxBlurProcessing::BlurData data;
    data.source = source;
    data.radius = radius;
    return data;
}

// Swallows the debug lines of the tile store's failures while it lives.
struct QuietLog
{
    // The message handler belongs to the whole process, so the old one is kept and put back by the
    // destructor, also when an exception ends the scope. The lambda captures nothing because it
    // has to convert to a plain function pointer.
    QuietLog() : previous(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
    ~QuietLog() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};
} // namespace

class TestFilterFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void progressOfOneRun();
    void cancelBeforeRun();
    void cancelFromProgressSlot_data();
    void cancelFromProgressSlot();
    void twoRunsEqualAndSourceKept();
    void emptySource();
    void failingStepThrowsWithGuardFree();
};

void TestFilterFrame::init()
{
    KLTileManager::InitInstance(true);
}

void TestFilterFrame::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestFilterFrame::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

// One range, then +1 per step up to it, all in the thread that runs.
void TestFilterFrame::progressOfOneRun()
{
    const Image source = FilterTest::ToImage(FilterTest::MakeGrid(300, 200, 1));
    QReadWriteLock guard;
    bool cancel = false;
    KLBoxBlurProcessing processing(guard, cancel);
    FrameRecorder recorder;
    recorder.Attach(processing);
    Image result;
    const std::unique_ptr<QThread> runner(
        QThread::create([&] { result = processing.run(FrameBoxData(source, 3)); }));
    runner->start();
    // The wait also makes the recorder and the result readable here, since the runner has finished
    // writing them. On a timeout it returns false and the test fails.
    QVERIFY(runner->wait(120000));
    QCOMPARE(recorder.ranges, (QVector<QPair<int, int>>{{0, 500}}));
    QCOMPARE(recorder.values.size(), 500);
    for (int i = 0; i < 500; ++i)
        QCOMPARE(recorder.values[i], i + 1);
    // The set holds a single thread, the runner, so no signal came from a helper thread or from
    // the test's own.
    QCOMPARE(recorder.threads, QSet<QThread*>{runner.get()});
    QCOMPARE(processing.GetRangeValue(), 500);
    QCOMPARE(result.GetSize(), QSize(300, 200));
}

void TestFilterFrame::cancelBeforeRun()
{
    const Grid grid = FilterTest::MakeGrid(300, 200, 2);
    const Image source = FilterTest::ToImage(grid);
    QReadWriteLock guard;
    // Set before any run exists, so no lock is needed.
    bool cancel = true;
    KLSharpenProcessing processing(guard, cancel);
    FrameRecorder recorder;
    recorder.Attach(processing);
    KLSharpenProcessing::SharpenData data;
    data.source = source;
    const Image result = processing.run(data);
    QCOMPARE(recorder.ranges, (QVector<QPair<int, int>>{{0, 500}}));
    QVERIFY(recorder.values.isEmpty());
    // A run that was cancelled before its first step hands back the source pixels, not an empty
    // image.
    QVERIFY(FilterTest::FromImage(result) == grid);
    // Trying without a deadline fails at once if the run returned with the guard still locked.
    QVERIFY(guard.tryLockForWrite());
    guard.unlock();
}

void TestFilterFrame::cancelFromProgressSlot_data()
{
    // Steps 1 to 200 are rows and 201 to 500 are columns, so 321 is the 121st column. Stopping at
    // 200 falls exactly between the two passes, where the second one must not begin.
    QTest::addColumn<int>("stopAt");
    QTest::newRow("first row") << 1;
    QTest::newRow("in the rows") << 77;
    QTest::newRow("last row") << 200;
    QTest::newRow("in the columns") << 321;
}

// The caller sets the flag under the guard (as a widget does) from a slot of
// ProgressChanged; the run ends after that step.
void TestFilterFrame::cancelFromProgressSlot()
{
    QFETCH(int, stopAt);
    const Image source = FilterTest::ToImage(FilterTest::MakeGrid(300, 200, 3));
    QReadWriteLock guard;
    bool cancel = false;
    KLGaussianBlurProcessing processing(guard, cancel);
    FrameRecorder recorder;
    recorder.Attach(processing);
    QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged, [&](int value) {
        if (value == stopAt)
        {
            QWriteLocker locker(&guard);
            cancel = true;
        }
    });
    KLGaussianBlurProcessing::BlurData data;
    data.source = source;
    data.radius = 1.0;
    Image result;
    const std::unique_ptr<QThread> runner(QThread::create([&] { result = processing.run(data); }));
    runner->start();
    // If the run held the guard while signalling, the slot would block for good and this wait
    // would run out.
    QVERIFY(runner->wait(120000));
    QCOMPARE(recorder.values.size(), stopAt);
    QCOMPARE(recorder.values.last(), stopAt);
    // The announced range stays at 500, so a run cut short is recognised by its last value being
    // below the maximum.
    QCOMPARE(processing.GetMaximumRange(), 500);
    QVERIFY(guard.tryLockForWrite());
    guard.unlock();
}

void TestFilterFrame::twoRunsEqualAndSourceKept()
{
    const Grid grid = FilterTest::MakeGrid(300, 200, 4);
    const Image source = FilterTest::ToImage(grid);
    QReadWriteLock guard;
    bool cancel = false;
    KLSmoothenProcessing::SmoothenData data;
    data.source = source;
    data.radius = 90;
    Image first;
    {
        // The first filter object is gone before the second is built, so equal results cannot come
        // from something kept inside one object.
        KLSmoothenProcessing processing(guard, cancel);
        first = processing.run(data);
    }
    KLSmoothenProcessing processing(guard, cancel);
    const Image second = processing.run(data);
    QVERIFY(FilterTest::FromImage(first) == FilterTest::FromImage(second));
    // Two runs that did nothing would be equal as well; this rules them out.
    QVERIFY(!(FilterTest::FromImage(first) == grid));
    QVERIFY(FilterTest::FromImage(source) == grid);
    QVERIFY(FilterTest::FromImage(data.source) == grid);
}

void TestFilterFrame::emptySource()
{
    QReadWriteLock guard;
    bool cancel = false;
    KLBoxBlurProcessing processing(guard, cancel);
    FrameRecorder recorder;
    recorder.Attach(processing);
    const Image result = processing.run(KLBoxBlurProcessing::BlurData());
    QVERIFY(result.IsEmpty());
    // No rows and no columns make no steps, so the maximum is 0 and no progress is reported.
    QCOMPARE(processing.GetMaximumRange(), 0);
    QVERIFY(recorder.values.isEmpty());
}

// A composition that the exhausted tile store cannot serve throws out of run
// with the data guard free.
void TestFilterFrame::failingStepThrowsWithGuardFree()
{
    QReadWriteLock guard;
    bool cancel = false;
    QReadWriteLock cacheLock;
    double cachedRadius = 10.0;
    {
        // The inner scope ends the store, the images and the filter before the locks are tried
        // below.
        const SingleBlockTileStore store;
        Image cached(128, 128);
        cached.Fill(KLRGBA32i(0xFF808080u));
        KLHighPassProcessing::HighPassData data;
        data.source = Image(128, 128);
        data.source.Fill(KLRGBA32i(0xFF102030u));
        KLHighPassProcessing processing(guard, cancel, cacheLock, cachedRadius, cached);
        // Starts after the images are filled, so a message from preparing them is still printed.
        const QuietLog quiet;
        QVERIFY_EXCEPTION_THROWN(processing.run(data), KLTMSwapError);
    }
    QVERIFY(guard.tryLockForWrite());
    guard.unlock();
    // This filter is also given the lock of its cache, and the exception must leave that one free
    // too.
    QVERIFY(cacheLock.tryLockForWrite());
    cacheLock.unlock();
}

VARNEX_TEST_MAIN(TestFilterFrame)
#include "tst_filterframe.moc"
