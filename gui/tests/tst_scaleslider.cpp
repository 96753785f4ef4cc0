// The ruler: spacing for a zoom factor, tick positions and heights, labels,
// the background job with its coalesced follow-up, and the refused inputs.
#include "GuiTestFonts.h"
#include "RulerFixture.h"
#include "ScaleSlider.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>

#include <cmath>
#include <limits>

namespace ScaleSliderTest
{
using RulerFixture::ExpectedRuler;
using RulerFixture::Grabbed;
using RulerFixture::RulerData;

// A shown ruler: grabbing a hidden widget resizes it again, which renders again.
void Show(ScaleSlider& slider)
{
    slider.show();
    // A failing QVERIFY returns from this helper only; the calling test goes on with the failure
    // already recorded.
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
}

// Looks the watcher up among the slider's child objects by its base class, so callers need not
// name the result type. The base already has isFinished() and the started and finished signals the
// tests use. The result is null if the slider has no such child.
QFutureWatcherBase* RulerWatcher(ScaleSlider& slider)
{
    return slider.findChild<QFutureWatcherBase*>();
}

// Keeps every thread of the global pool busy until released.
class HeldPool
{
public:
    // Puts one blocking task on each pool thread. The tasks capture this and use both semaphores,
    // so the object must outlive them; the destructor sees to that by waiting for them.
    HeldPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            m_tasks.append(QtConcurrent::run([this] {
                // Reports that the task has reached its thread, then blocks until Release() hands
                // out a permit.
                m_started.release();
                m_gate.acquire();
            }));
        // Returns only when all the tasks are running. Without this wait a job queued right
        // afterwards could still get a free thread ahead of one of them.
        m_started.acquire(pool->maxThreadCount());
    }
    ~HeldPool() { Release(); }
    void Release()
    {
        // Hands out only the permits not given yet. With four tasks the first call releases 4 and
        // a later one 4 - 4 = 0, so an explicit Release() followed by the destructor does no harm.
        m_gate.release(m_tasks.size() - m_released);
        m_released = m_tasks.size();
        for (QFuture<void>& task : m_tasks)
            task.waitForFinished();
    }

private:
    QSemaphore m_started;
    QSemaphore m_gate;
    QList<QFuture<void>> m_tasks;
    int m_released = 0;
};
} // namespace ScaleSliderTest

class tst_ScaleSlider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
        QLocale::setDefault(QLocale::c());
    }

    // Each row pairs a zoom with the pixel distance between ticks. The units per pixel are 1 /
    // zoom, so the spacing is the tick step in units divided by that: zoom 8 gives 0.125 units per
    // pixel, and a step of 1 unit covers 8 pixels.
    void spacingForZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("spacing");

        QTest::newRow("1: ten-pixel ticks") << 1.0 << 10.0;
        QTest::newRow("8: one unit every 8 pixels") << 8.0 << 8.0;
        // About 30 pixels: 10 units at a third of a unit per pixel. The reciprocal is taken in
        // float, as the slider's own value is expected to be, so the rounding error is the same on
        // both sides.
        QTest::newRow("3: ten units") << 3.0 << 10.0 / double(1.0f / 3.0f);
        QTest::newRow("0.25: fifty units") << 0.25 << 12.5;
        // 20 units per pixel, so a step of 100 units covers 5 pixels: 10 * 100 / 20 / 10.
        QTest::newRow("0.05: a hundred units") << 0.05 << 10 * 100 / double(1.0f / 0.05f) / 10;
    }

    void spacingForZoom()
    {
        QFETCH(double, zoom);
        QFETCH(double, spacing);

        ScaleSlider slider;
        // The tests that compare a whole grab with ExpectedRuler make this call first; the one
        // that looks for the marker's colour does not.
        slider.showRuler(false);
        slider.resize(400, 20);
        ScaleSliderTest::Show(slider);
        slider.scale(zoom);
        // The float rounding is part of the expected result: for zoom 3 a reciprocal taken in
        // double would differ by about 1e-8 and fail the comparison.
        QCOMPARE(slider.valuePerPixel(), double(1.0f / float(zoom)));
        const QImage expected = ScaleSliderTest::ExpectedRuler(
            slider, ScaleSliderTest::RulerData(slider, spacing, 0, slider.valuePerPixel()));
        // The picture comes from a background job, so the grab is repeated, with events processed
        // in between, until it matches or the time runs out.
        QTRY_COMPARE(ScaleSliderTest::Grabbed(slider), expected);
    }

    void unusableZoomChangesNothing_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -2.0;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        // 1e300 still fits a double but not a float, so this row tests the range of the narrower
        // type.
        QTest::newRow("reciprocal overflows") << 1e-300;
    }

    void unusableZoomChangesNothing()
    {
        QFETCH(double, zoom);
        ScaleSlider slider;
        slider.resize(300, 20);
        ScaleSliderTest::Show(slider);
        // Sets a known state of 1 / 2 = 0.5 units per pixel, which the refused zoom must leave
        // alone.
        slider.scale(2.0);
        ScaleSliderTest::Grabbed(slider);
        QTRY_VERIFY(ScaleSliderTest::RulerWatcher(slider)->isFinished());
        // Created only after the jobs from showing, resizing and the first zoom are done, so that
        // their starts are not counted.
        QSignalSpy started(ScaleSliderTest::RulerWatcher(slider), &QFutureWatcherBase::started);
        slider.scale(zoom);
        QCOMPARE(slider.valuePerPixel(), 0.5);
        QCOMPARE(started.count(), 0);
    }

    // The expected first tick lies in the period of 100 that ends at 0, and ticks follow every 10
    // up to and including the length. Offset 25 starts at 25 - 100 = -75 and reaches 95, since 105
    // is past 100: 18 ticks. Offset -130 is brought up by one period to -30.
    void tickPositions_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<int>("count");

        QTest::newRow("a tick at the length") << 0.0 << 100.0 << 0.0 << 100.0 << 11;
        QTest::newRow("positive offset starts a step left") << 25.0 << 100.0 << -75.0 << 95.0 << 18;
        QTest::newRow("negative offset") << -130.0 << 50.0 << -30.0 << 50.0 << 9;
    }

    void tickPositions()
    {
        QFETCH(double, offset);
        QFETCH(double, length);
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(int, count);

        ScaleSlider::DashScale scale;
        scale.SetOffset(offset);
        scale.SetLength(length);
        const QVector<double> positions = scale.Positions();
        // Must come before first() and last(), which need a non-empty list; a mismatch here leaves
        // the test.
        QCOMPARE(positions.size(), count);
        QCOMPARE(positions.first(), first);
        QCOMPARE(positions.last(), last);
        for (int i = 1; i < positions.size(); ++i)
            QCOMPARE(positions.at(i) - positions.at(i - 1), 10.0);
    }

    // Heights depend on the distance from the offset: 10 at whole periods of 100, 5 at half
    // periods, a third of 10 elsewhere. In the last row the distance is 37 - (-63) = 100, a whole
    // period, although the position itself is no multiple of 100.
    void tickHeights_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("height");

        QTest::newRow("at the offset") << 0.0 << 0.0 << 10.0;
        QTest::newRow("one period") << 100.0 << 0.0 << 10.0;
        QTest::newRow("three periods left") << -300.0 << 0.0 << 10.0;
        QTest::newRow("half period") << 50.0 << 0.0 << 5.0;
        QTest::newRow("one and a half periods") << 150.0 << 0.0 << 5.0;
        QTest::newRow("half period left") << -50.0 << 0.0 << 5.0;
        QTest::newRow("minor") << 10.0 << 0.0 << 10.0 / 3;
        QTest::newRow("minor past a period") << 130.0 << 0.0 << 10.0 / 3;
        QTest::newRow("shifted offset") << 37.0 << -63.0 << 10.0;
    }

    void tickHeights()
    {
        QFETCH(double, position);
        QFETCH(double, offset);
        QFETCH(double, height);
        ScaleSlider::TickParams ticks;
        QCOMPARE(ticks.TickHeight(position, offset), height);
    }

    // Halves round away from zero on both sides, and a small negative value must give "0" without
    // a minus sign.
    void labels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5 away from zero") << 2.5 << QStringLiteral("3");
        QTest::newRow("-2.5 away from zero") << -2.5 << QStringLiteral("-3");
        QTest::newRow("-0.4") << -0.4 << QStringLiteral("0");
        QTest::newRow("200") << 200.0 << QStringLiteral("200");
        QTest::newRow("-100") << -100.0 << QStringLiteral("-100");
    }

    void labels()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ScaleSlider::LabelText(value), text);
    }

    void labelsDrawnOnMajorTicks()
    {
        // Labels sit right of the major ticks only: with the labels painted
        // over a tickless picture, the columns left of the first label's
        // start stay empty.
        ScaleSlider slider;
        slider.resize(300, 20);
        ScaleSliderTest::Show(slider);
        // The arguments after the slider are the tick spacing, the offset and the units per pixel:
        // ticks every 10 pixels from x = 0, so the second major tick is at 100.
        ScaleSlider::TaskData data = ScaleSliderTest::RulerData(slider, 10, 0, 1);
        const QImage withLabels = ScaleSlider::CreateContent(data)->convertToFormat(QImage::Format_ARGB32);
        bool labelInk = false;
        bool minorInk = false;
        // Label text lies above the tick baseline between x = 3 and the next ticks.
        for (int y = 0; y < 8; ++y)
        {
            // Ticks are at most 10 pixels high and stand on the bottom edge of a 20-pixel picture,
            // so ink in rows 0 to 7 can only be label text. Columns 105 and 106 lie just right of
            // the major tick at 100; column 25 lies between two minor ticks.
            labelInk |= qAlpha(withLabels.pixel(105, y)) != 0 || qAlpha(withLabels.pixel(106, y)) != 0;
            minorInk |= qAlpha(withLabels.pixel(25, y)) != 0;
        }
        QVERIFY(labelInk);
        QVERIFY(!minorInk);
        // Base line along the whole length.
        for (int x = 0; x < 300; x += 37)
            QVERIFY(qAlpha(withLabels.pixel(x, 19)) != 0);
    }

    void verticalRulerIsTheSwappedPicture()
    {
        ScaleSlider::TaskData data;
        data.width = 20;
        data.height = 200;
        data.orientation = Qt::Vertical;
        // For a vertical ruler the length runs along the height, so it is 200 here and not the
        // width of 20.
        data.scale.SetLength(200);
        const QImage image = ScaleSlider::CreateContent(data)->convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(20, 200));
        // Base line on the inner (right) edge; a major tick's line at y = 101.
        QVERIFY(qAlpha(image.pixel(19, 150)) != 0);
        // Columns 17 and 9 are near the two ends of the major tick, which shows that it reaches
        // its full height of 10 from the right edge.
        QVERIFY(qAlpha(image.pixel(17, 101)) != 0);
        QVERIFY(qAlpha(image.pixel(9, 101)) != 0);
        // The label of 100 lies below its tick, from y = 103 on, left of the ticks' tops.
        bool ink = false;
        for (int y = 103; y < 125; ++y)
            for (int x = 0; x < 12; ++x)
                ink |= qAlpha(image.pixel(x, y)) != 0;
        QVERIFY(ink);
    }

    void emptySizesRenderNothing()
    {
        ScaleSlider::TaskData data;
        data.width = 0;
        data.height = 20;
        // One dimension is zero at a time, so that each is shown to be enough for a null result.
        QVERIFY(!ScaleSlider::CreateContent(data));
        data.width = 20;
        data.height = 0;
        QVERIFY(!ScaleSlider::CreateContent(data));
    }

    void refusedDashPatterns_data()
    {
        QTest::addColumn<QVector<double>>("pattern");
        QTest::newRow("empty") << QVector<double>{};
        // The valid 10 comes first, so looking at the first entry alone would not be enough to
        // refuse this pattern.
        QTest::newRow("zero entry") << QVector<double>{10, 0};
        QTest::newRow("negative entry") << QVector<double>{-5};
        QTest::newRow("NaN entry") << QVector<double>{std::numeric_limits<double>::quiet_NaN()};
        QTest::newRow("infinite entry") << QVector<double>{std::numeric_limits<double>::infinity()};
    }

    void refusedDashPatterns()
    {
        QFETCH(QVector<double>, pattern);
        ScaleSlider slider;
        slider.resize(200, 20);
        ScaleSliderTest::Show(slider);
        ScaleSliderTest::Grabbed(slider);
        QTRY_VERIFY(ScaleSliderTest::RulerWatcher(slider)->isFinished());
        QSignalSpy started(ScaleSliderTest::RulerWatcher(slider), &QFutureWatcherBase::started);
        slider.setDashPattern(pattern);
        QCOMPARE(started.count(), 0);
    }

    void baseAndValuePerPixelWaitForTheNextJob()
    {
        ScaleSlider slider;
        slider.showRuler(false);
        slider.resize(300, 20);
        ScaleSliderTest::Show(slider);
        QFutureWatcherBase* watcher = ScaleSliderTest::RulerWatcher(slider);
        ScaleSliderTest::Grabbed(slider);
        QTRY_VERIFY(watcher->isFinished());
        QTRY_COMPARE(ScaleSliderTest::Grabbed(slider),
                     ScaleSliderTest::ExpectedRuler(slider, ScaleSliderTest::RulerData(slider, 10, 0, 1)));
        // Neither setter may start a job: the values are stored, base() returns the new one at
        // once, and the picture stays as it was.
        slider.setBase(1000);
        slider.setValuePerPixel(2);
        QCOMPARE(slider.base(), 1000.0);
        QVERIFY(watcher->isFinished());
        // A plain QCOMPARE, not a retrying one: the old picture must still be there on the first
        // grab.
        QCOMPARE(ScaleSliderTest::Grabbed(slider),
                 ScaleSliderTest::ExpectedRuler(slider, ScaleSliderTest::RulerData(slider, 10, 0, 1)));
        slider.setOffset(5);
        // The new offset starts a job that must pick up all three values. The drawing offset is
        // the negated slider offset, so 5 becomes -5, and the base is set by hand because
        // RulerData takes no argument for it.
        ScaleSlider::TaskData moved = ScaleSliderTest::RulerData(slider, 10, -5, 2);
        moved.base = 1000;
        QTRY_COMPARE(ScaleSliderTest::Grabbed(slider), ScaleSliderTest::ExpectedRuler(slider, moved));
    }

    void offsetsDuringAJobGiveOneFollowUp()
    {
        ScaleSlider slider;
        slider.showRuler(false);
        slider.resize(300, 20);
        ScaleSliderTest::Show(slider);
        QFutureWatcherBase* watcher = ScaleSliderTest::RulerWatcher(slider);
        // The hidden widget's resize arrives with the first grab.
        ScaleSliderTest::Grabbed(slider);
        QTRY_VERIFY(watcher->isFinished());
        // Created after the first jobs are done, so the count starts with the offsets below.
        QSignalSpy finished(watcher, &QFutureWatcherBase::finished);
        {
            // While the pool is held, the job for offset 1 cannot finish, and the other 99 offsets
            // arrive while it is pending. The end of the scope releases the threads.
            ScaleSliderTest::HeldPool held;
            for (int i = 1; i <= 100; ++i)
                slider.setOffset(i);
        }
        // One finish for the job that was waiting and one for the single follow-up.
        QTRY_COMPARE(finished.count(), 2);
        // No third job: the follow-up was built from the last offset.
        QVERIFY(watcher->isFinished());
        QTRY_COMPARE(ScaleSliderTest::Grabbed(slider),
                     ScaleSliderTest::ExpectedRuler(slider, ScaleSliderTest::RulerData(slider, 10, -100, 1)));
        // Checked again after the grabs, which process events and would have let another job
        // report.
        QCOMPARE(finished.count(), 2);
    }

    void moveShiftsTheOffset()
    {
        ScaleSlider slider;
        slider.showRuler(false);
        slider.resize(300, 20);
        ScaleSliderTest::Show(slider);
        slider.setOffset(10.0);
        slider.move(15.0);
        slider.move(5);
        // The moves add to the offset: 10 + 15 + 5 = 30, drawn at -30.
        QTRY_COMPARE(ScaleSliderTest::Grabbed(slider),
                     ScaleSliderTest::ExpectedRuler(slider, ScaleSliderTest::RulerData(slider, 10, -30, 1)));
    }

    void markerFollowsWithoutRendering()
    {
        ScaleSlider slider;
        slider.resize(300, 20);
        ScaleSliderTest::Show(slider);
        QFutureWatcherBase* watcher = ScaleSliderTest::RulerWatcher(slider);
        ScaleSliderTest::Grabbed(slider);
        QTRY_VERIFY(watcher->isFinished());
        QSignalSpy started(watcher, &QFutureWatcherBase::started);
        slider.setRulerPos(42.0);
        const QColor marker = slider.palette().color(QPalette::Window);
        // Column 42 lies between the ticks at 40 and 50, and row 3 is above the tops of all ticks,
        // so the marker's colour is not mixed with theirs.
        QTRY_COMPARE(QColor(ScaleSliderTest::Grabbed(slider).pixel(42, 3)), marker);
        // Repeating the orientation the ruler already has must not start a job either.
        slider.setOrientation(Qt::Horizontal);
        QCOMPARE(started.count(), 0);
    }

    void destroyedWhileItsJobWaits()
    {
        // Lives until the end of the function, so the pool threads are still blocked during the
        // delete; the destructor's wait must be able to end without one of them becoming free.
        ScaleSliderTest::HeldPool held;
        auto* slider = new ScaleSlider;
        slider->resize(300, 20);
        slider->scale(4);
        // The destructor waits for the queued job; nothing is delivered later.
        delete slider;
    }
};

VARNEX_TEST_MAIN(tst_ScaleSlider)
#include "tst_scaleslider.moc"
