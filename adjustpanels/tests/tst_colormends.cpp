// The threshold widget destroyed while its histogram counts a large source;
// the colour enhancer's ranges: counted once per source and reused by changes
// of amount or affected, never carried from a count that was still running
// when the source changed to the next source's preview, and counted tile by
// tile exactly as one calculator counts every pixel.
#include "ColorWidgetHandles.h"
#include "KLHistogrammCalculator.h"
#include "private/KLColorEnhancerRanges.h"

#include <QtTest/QtTest>
#include <QtWidgets/QSpinBox>

#include <atomic>

namespace
{
using namespace ColorAdjustmentTest;
using Image = KLAdjustmentWidget::Image;

quint32 MendRgb(int r, int g, int b)
{
    return 0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// The seam: counts the finished counts; the first one may wait until the test
// lets it go.
std::atomic<int> MendCounts{0};
std::atomic<bool> MendHoldFirst{false};
QSemaphore MendEntered;
QSemaphore MendRelease;

void MendCounted()
{
    if (MendCounts.fetch_add(1) == 0 && MendHoldFirst.load())
    {
        MendEntered.release();
        MendRelease.acquire();
    }
}

class MendHook
{
public:
    explicit MendHook(bool holdFirst)
    {
        MendCounts = 0;
        MendHoldFirst = holdFirst;
        KLColorEnhancerRanges::SetCountedHook(&MendCounted);
    }
    ~MendHook()
    {
        MendRelease.release(10);
        KLColorEnhancerRanges::SetCountedHook(nullptr);
        MendEntered.tryAcquire(MendEntered.available());
        MendRelease.tryAcquire(MendRelease.available());
    }
};

bool MendAllPixels(const Image& image, quint32 rgb)
{
    for (int y = 0; y < int(image.GetHeight()); ++y)
        for (int x = 0; x < int(image.GetWidth()); ++x)
            if ((AdjustmentWidgetFixture::PixelAt(image, x, y) & 0xFFFFFFu) != (rgb & 0xFFFFFFu))
                return false;
    return true;
}
} // namespace

class TestColorMends : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_fixture.reset(new AdjustmentWidgetFixture); }
    void cleanup() { m_fixture.reset(); }

    // The histogram reads the widget's cached source on a pool thread; the
    // widget lets it go before the cache does.
    void thresholdDestroyedWhileCounting()
    {
        const Image large = AdjustmentWidgetFixture::Filled(2500, 2000, MendRgb(30, 140, 220));
        for (int i = 0; i < 6; ++i)
        {
            auto widget = std::make_unique<KLThresholdWidget>(true);
            widget->resize(400, 300);
            widget->show();
            widget->SetImage(large, Image(), QPoint(), QRect());
            if (i % 2)
                QCoreApplication::processEvents();
            widget.reset();
        }
    }

    // A count still running when the source changes keeps nothing: the next
    // preview stretches the new picture by its own ranges.
    void enhancerSourceSwitchedDuringCount()
    {
        MendHook hook(true);
        WidgetHandle handle = HandleOf("colour enhancer");
        QSignalSpy ready(handle.widget.get(), &KLAdjustmentWidget::ImageReady);
        const Image first = AdjustmentWidgetFixture::Filled(130, 129, MendRgb(200, 30, 90));
        const Image second = AdjustmentWidgetFixture::Filled(130, 129, MendRgb(128, 64, 32));
        handle.widget->SetImage(first, Image(), QPoint(), QRect());
        QVERIFY(MendEntered.tryAcquire(1, 20000));
        handle.widget->SetImage(second, Image(), QPoint(), QRect());
        MendRelease.release();
        QVERIFY(ready.wait(20000));
        QCOMPARE(ready.count(), 1);
        QVERIFY(MendAllPixels(handle.widget->AdjustedImage(), MendRgb(127, 127, 127)));
        QCOMPARE(MendCounts.load(), 2);
    }

    // Amount and affected reuse the ranges; a new source counts again.
    void enhancerReusesRanges()
    {
        MendHook hook(false);
        WidgetHandle handle = HandleOf("colour enhancer");
        QSignalSpy ready(handle.widget.get(), &KLAdjustmentWidget::ImageReady);
        const Image source = AdjustmentWidgetFixture::Filled(130, 129, MendRgb(128, 64, 32));
        handle.widget->SetImage(source, Image(), QPoint(), QRect());
        QVERIFY(ready.wait(20000));
        QCOMPARE(MendCounts.load(), 1);
        Control<QSpinBox>(handle.widget.get(), "m_pAmount")->setValue(0);
        QVERIFY(ready.wait(20000));
        QVERIFY(MendAllPixels(handle.widget->AdjustedImage(), MendRgb(128, 64, 32)));
        Control<QSpinBox>(handle.widget.get(), "m_pAffected")->setValue(0);
        Control<QSpinBox>(handle.widget.get(), "m_pAmount")->setValue(100);
        QVERIFY(ready.wait(20000));
        QCOMPARE(MendCounts.load(), 1);
        handle.widget->SetImage(AdjustmentWidgetFixture::Filled(40, 40, MendRgb(10, 20, 30)), Image(), QPoint(),
                                QRect());
        QVERIFY(ready.wait(20000));
        QCOMPARE(MendCounts.load(), 2);
    }

    void enhancerCountsLikeOneCalculator_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("one partial tile") << 37 << 5;
        QTest::newRow("partial tiles at the edges") << 300 << 200;
        QTest::newRow("whole tiles") << 256 << 128;
        QTest::newRow("empty") << 0 << 0;
    }

    void enhancerCountsLikeOneCalculator()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        Image image{unsigned(width), unsigned(height)};
        QVector<quint32> row(width);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
                row[x] = quint32(x * 31 + y) % 256 << 24 | quint32(x * 7 % 256) << 16 | quint32(y * 5 % 256) << 8 |
                         quint32((x + 2 * y) % 256);
            image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), size_t(width) * 4);
        }
        std::vector<int> red(256), green(256), blue(256), all(256);
        KLHistogrammCalculator calculator;
        calculator.SetOutput(red.data(), green.data(), blue.data(), all.data());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                calculator(KLRGBA32i(AdjustmentWidgetFixture::PixelAt(image, x, y)));
        const KLColorEnhancerRanges::Histograms counted = KLColorEnhancerRanges::Count(image);
        QCOMPARE(counted.red, red);
        QCOMPARE(counted.green, green);
        QCOMPARE(counted.blue, blue);
        QCOMPARE(counted.common, all);
    }

private:
    std::unique_ptr<AdjustmentWidgetFixture> m_fixture;
};

VARNEX_TEST_MAIN(TestColorMends)
#include "tst_colormends.moc"
