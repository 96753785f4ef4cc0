// The gaussian blur settings widget: its form, stored radii shown within the
// spin box while the record keeps them, the change signals in order for edits
// and the reset, previews equal to the gaussian blur processing of the
// record's radius, and the view's part of the layer announced first.
#include "FilterWidgetFixture.h"
#include "KLGaussianBlurWidget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <cmath>
#include <limits>

namespace
{
using GaussianImage = KLFilterWidget::Image;

// Fills the test input a row at a time. On division by 3, 37 leaves 1 and 11 leaves 2, so the
// opaque colour falls where x and y have the same remainder by 3, as at (0, 0) and (1, 1). The
// other pixels have alpha 0x40, with green following x and blue following y. Neighbours that
// differ in alpha and colour make a wrong radius show in an exact pixel comparison.
GaussianImage GaussianPattern(int width, int height)
{
    GaussianImage image{unsigned(width), unsigned(height)};
    QVector<quint32> row(width);
    for (int y = 0; y < height; ++y)
    {
        // At (1, 0) the sum 37 leaves 1, so the word is 0x40000000 | 9 << 8 | 0 = 0x40000900. The
        // remainder by 256 keeps the green term inside its byte once x passes 28: x = 29 gives
        // 261, stored as 5.
        for (int x = 0; x < width; ++x)
            row[x] = (x * 37 + y * 11) % 3 == 0 ? 0xFFF0E0D0u : quint32(0x40000000u | (x * 9 % 256) << 8 | y % 256);
        // The length is in bytes, four for each 32-bit pixel, so a width of 150 passes 600.
        image.SetRow(quint32(y), 0, row.constData(), unsigned(width) * 4);
    }
    return image;
}

// Packs the image without gaps between rows, so pixel (x, y) is word y * width + x. The tests that
// look at single pixels index by this formula, and the others compare two whole vectors at once.
QVector<quint32> GaussianPixels(const GaussianImage& image)
{
    QVector<quint32> words(image.GetWidth() * image.GetHeight());
    // The pointer moves in words while the last argument counts bytes: row 2 of an image 300 wide
    // starts at word 600 and takes 1200 bytes.
    for (int y = 0; y < image.GetHeight(); ++y)
        image.GetRow(quint32(y), 0, words.data() + y * image.GetWidth(), unsigned(image.GetWidth()) * 4);
    return words;
}

// The processing run by hand on the same input.
GaussianImage GaussianByProcessing(const GaussianImage& source, double radius)
{
    // The lock and the flag are declared before the processing that is built with them, so they
    // outlive it. The flag stays false, so nothing here asks the run to stop early.
    QReadWriteLock guard;
    bool stop = false;
    KLGaussianBlurProcessing processing(guard, stop);
    KLGaussianBlurProcessing::BlurData data;
    data.source = source;
    data.radius = radius;
    return processing.run(data);
}

// The order in which the three change signals came.
QStringList GaussianSignalOrder(KLGaussianBlurWidget& widget, const std::function<void()>& edit)
{
    // The slots run directly inside the emission, so the list holds the signals in the order they
    // were sent, and a signal sent twice appears twice. Comparing the list with three entries
    // therefore checks the counts as well as the order.
    QStringList order;
    QMetaObject::Connection a = QObject::connect(&widget, &VNAdjustmentWidget::AboutUserParamsChanged,
                                                 [&order] { order << QStringLiteral("about"); });
    QMetaObject::Connection v =
        QObject::connect(&widget, &KLGaussianBlurWidget::ValueChanged, [&order] { order << QStringLiteral("value"); });
    QMetaObject::Connection d =
        QObject::connect(&widget, &KLFilterWidgetBase::DataChanged, [&order] { order << QStringLiteral("data"); });
    edit();
    // The lambdas hold a reference to the local list. Left connected, they would write to a
    // destroyed list at the widget's next signal, and the tests do call this helper again on the
    // same widget.
    QObject::disconnect(a);
    QObject::disconnect(v);
    QObject::disconnect(d);
    return order;
}
} // namespace

// QtTest runs the private slots as tests and feeds a test from the slot of the same name ending in
// _data, so renaming one of a pair means renaming both. Each test builds its own fixture first and
// its widget after it; the widget is thus destroyed before the fixture, and no settings carry over
// from one row to the next.
class tst_GaussianBlurWidget : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        FilterWidgetFixture fixture;
        KLGaussianBlurWidget widget(true);
        QCOMPARE(widget.GetWidgetName(), QStringLiteral("Gaussian blur"));
        // The search is by type alone, which is enough as long as the form has a single spin box
        // and a single slider. Adding a second one of either would make these lookups ambiguous
        // here and in the tests below.
        auto* spin = widget.findChild<QSpinBox*>();
        auto* slider = widget.findChild<QSlider*>();
        QVERIFY(spin && slider);
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 100);
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 100);
        QCOMPARE(spin->value(), 5);
        QCOMPARE(slider->value(), 5);
        QStringList labels;
        for (QLabel* label : widget.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("Radius:")));
        QVERIFY(labels.contains(QStringLiteral("pixels")));
        QCOMPARE(widget.GetValue().radius, 5.0);

        // The other constructor argument still has to give the name and the spin box.
        KLGaussianBlurWidget bare(false);
        QCOMPARE(bare.GetWidgetName(), QStringLiteral("Gaussian blur"));
        QVERIFY(bare.findChild<QSpinBox*>());
    }

    void setValue_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("shown");
        QTest::newRow("whole") << 5.0 << 5;
        // The shown number is cut, not rounded: 7.9 gives 7 and not 8.
        QTest::newRow("fraction truncated") << 7.9 << 7;
        QTest::newRow("above the box") << 1000.0 << 100;
        QTest::newRow("negative") << -5.0 << 1;
        // NaN has no integer value and compares false with both bounds, so the expected result is
        // fixed here as the lower bound. Likewise 1e300 is beyond the range of int and must be
        // bounded before it is converted, to show 100.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1;
        QTest::newRow("huge") << 1e300 << 100;
    }

    void setValue()
    {
        QFETCH(double, radius);
        QFETCH(int, shown);
        FilterWidgetFixture fixture;
        KLGaussianBlurWidget widget(true);
        // The spies are attached before SetValue, as they would miss signals sent earlier.
        QSignalSpy about(&widget, &VNAdjustmentWidget::AboutUserParamsChanged);
        QSignalSpy value(&widget, &KLGaussianBlurWidget::ValueChanged);
        QSignalSpy data(&widget, &KLFilterWidgetBase::DataChanged);
        KLGaussianBlurProcessing::Params params;
        params.radius = radius;
        widget.SetValue(params);
        QCOMPARE(widget.findChild<QSpinBox*>()->value(), shown);
        QCOMPARE(widget.findChild<QSlider*>()->value(), shown);
        // The record keeps what was given until the user changes it.
        const double kept = widget.GetValue().radius;
        // NaN is not equal to itself, so that row needs isnan. The plain == asks for the exact
        // double, where QCOMPARE would accept a nearly equal one.
        QVERIFY(std::isnan(radius) ? std::isnan(kept) : kept == radius);
        // The counts are never negative, so a sum of 0 means that none of the three signals was
        // sent, even though the spin box and slider did move from 5 in most rows.
        QCOMPARE(about.count() + value.count() + data.count(), 0);
    }

    void editsAndResetSignalInOrder()
    {
        FilterWidgetFixture fixture;
        KLGaussianBlurWidget widget(true);
        const QStringList expected{QStringLiteral("about"), QStringLiteral("value"), QStringLiteral("data")};
        auto* spin = widget.findChild<QSpinBox*>();
        auto* slider = widget.findChild<QSlider*>();
        // Each edit uses a value the control does not already show, since Qt's spin box and slider
        // report only real changes. The other control follows the edit, and that follow-up must
        // not announce a second time, or the list would have more than three entries.
        QCOMPARE(GaussianSignalOrder(widget, [spin] { spin->setValue(12); }), expected);
        QCOMPARE(widget.GetValue().radius, 12.0);
        QCOMPARE(slider->value(), 12);
        QCOMPARE(GaussianSignalOrder(widget, [slider] { slider->setValue(40); }), expected);
        QCOMPARE(widget.GetValue().radius, 40.0);
        QCOMPARE(spin->value(), 40);

        KLGaussianBlurProcessing::Params stored;
        stored.radius = 7.9;
        // SetValue is silent, so it can stand outside the recorded edit. It leaves a record of 7.9
        // with 7 in the box, and the reset has to bring both back to 5.
        widget.SetValue(stored);
        QCOMPARE(GaussianSignalOrder(widget, [&widget] { widget.Reset(); }), expected);
        QCOMPARE(widget.GetValue().radius, 5.0);
        QCOMPARE(spin->value(), 5);
    }

    void preview_data()
    {
        QTest::addColumn<double>("radius");
        QTest::newRow("default") << 5.0;
        // Previewing with the number in the box would use 2 here, and 100 instead of 150 in the
        // next row; the pixel comparison tells these apart from the stored radius.
        QTest::newRow("fraction kept") << 2.5;
        // A style's value above the box previews as stored.
        QTest::newRow("above the box") << 150.0;
    }

    void preview()
    {
        QFETCH(double, radius);
        FilterWidgetFixture fixture;
        KLGaussianBlurWidget widget(true);
        KLGaussianBlurProcessing::Params params;
        params.radius = radius;
        widget.SetValue(params);
        // The spy exists before SetImage starts the preview, so the signal cannot slip by before
        // the wait. The wait runs the event loop for up to ten seconds.
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        const GaussianImage source = GaussianPattern(150, 90);
        widget.SetImage(source, GaussianImage(), QPoint(), QRect());
        QVERIFY(ready.wait(10000));
        QCOMPARE(GaussianPixels(widget.GetProcessingResult()), GaussianPixels(GaussianByProcessing(source, radius)));
        // The source keeps its pixels.
        QCOMPARE(GaussianPixels(widget.SourceImage()), GaussianPixels(source));
    }

    // With a view area the layer with that part blurred comes first, then
    // the whole blur; the last announced result is the processing's.
    void viewAreaFirst()
    {
        FilterWidgetFixture fixture;
        KLGaussianBlurWidget widget(true);
        KLGaussianBlurProcessing::Params params;
        params.radius = 4.0;
        widget.SetValue(params);
        // The rectangle covers x 130 to 189 and y 20 to 69, clear of the edges of the 300 x 200
        // source, so blurring it correctly also needs source pixels from outside it.
        const QRect area(130, 20, 60, 50);
        widget.SetViewArea(area);
        const GaussianImage source = GaussianPattern(300, 200);
        QList<GaussianImage> announced;
        // Connected before the spy below, this slot runs first at each signal. When the spy has
        // counted two, the list therefore already holds two images, each taken at the time of its
        // own signal.
        connect(&widget, &KLFilterWidgetBase::ImageReady, &widget,
                [&announced, &widget] { announced << widget.GetProcessingResult(); });
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        widget.SetImage(source, GaussianImage(), QPoint(), QRect());
        // One wait may see one signal or several, so the loop goes by the total count. The size
        // check after it then rejects a third announcement that came along.
        while (ready.count() < 2)
            QVERIFY(ready.wait(10000));
        QCOMPARE(announced.size(), 2);
        const QVector<quint32> whole = GaussianPixels(GaussianByProcessing(source, 4.0));
        QCOMPARE(GaussianPixels(announced.last()), whole);
        const QVector<quint32> first = GaussianPixels(announced.first());
        const QVector<quint32> before = GaussianPixels(source);
        // Inside the area the first image must equal the whole blur exactly, up to the area's
        // border; outside it must still be the source. Pixel (130, 20) is word 20 * 300 + 130 =
        // 6130.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                QCOMPARE(first[y * 300 + x], (area.contains(x, y) ? whole : before)[y * 300 + x]);
    }

    // A wide blur of a view fit to window comes first as a quick reduced
    // stand-in, worked out at the pixels the view reads and repeated between
    // them, which the exact blur replaces: the last announced image and
    // the result that the operation applies once the computation has ended
    // are the processing's.
    void reducedStandInReplaced()
    {
        FilterWidgetFixture fixture;
        KLGaussianBlurWidget widget(true);
        KLGaussianBlurProcessing::Params params;
        params.radius = 40.0;
        widget.SetValue(params);
        const GaussianImage source = GaussianPattern(1000, 700);
        widget.SetViewArea(source.GetRect());
        // At a scale of 0.25 the view reads one pixel in 1 / 0.25 = 4 along each axis, which is
        // the step the comparison below uses. Area and sampling are set before SetImage, so the
        // first computation already knows them.
        widget.SetViewSampling({source.GetSize(), QPoint(), 0.25});
        QList<GaussianImage> announced;
        connect(&widget, &KLFilterWidgetBase::ImageReady, &widget,
                [&announced, &widget] { announced << widget.GetProcessingResult(); });
        QSignalSpy ended(&widget, &KLFilterWidgetBase::ProgressRangeChanged);
        // The range 0 to 100 is taken as the mark of the end. The whole list is searched because
        // other ranges may be reported too, and several can arrive during one wait.
        const auto hasEnded = [&ended] {
            for (const QList<QVariant>& range : ended)
                if (range.at(0).toInt() == 0 && range.at(1).toInt() == 100)
                    return true;
            return false;
        };
        widget.SetImage(source, GaussianImage(), QPoint(), QRect());
        while (!hasEnded())
            QVERIFY(ended.wait(60000));
        QCOMPARE(announced.size(), 2);
        const QVector<quint32> exact = GaussianPixels(GaussianByProcessing(source, 40.0));
        const QVector<quint32> standIn = GaussianPixels(announced.first());
        QVERIFY(standIn != exact);
        QVERIFY(standIn != GaussianPixels(source));
        // Worked out where the view reads (every fourth line from the first)
        // and repeated between.
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 1000; ++x)
                QCOMPARE(standIn[y * 1000 + x], standIn[y / 4 * 4 * 1000 + x / 4 * 4]);
        QCOMPARE(GaussianPixels(announced.last()), exact);
        QCOMPARE(GaussianPixels(widget.GetResultImage()), exact);
    }

    void resetRecomputes()
    {
        FilterWidgetFixture fixture;
        KLGaussianBlurWidget widget(true);
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        const GaussianImage source = GaussianPattern(100, 60);
        // The radius is changed before there is an image, so the first preview is already the one
        // for 9.
        widget.findChild<QSpinBox*>()->setValue(9);
        widget.SetImage(source, GaussianImage(), QPoint(), QRect());
        QVERIFY(ready.wait(10000));
        QCOMPARE(GaussianPixels(widget.GetProcessingResult()), GaussianPixels(GaussianByProcessing(source, 9.0)));
        // The second wait needs a new ImageReady, so the reset has to start a fresh computation
        // and not just change the number shown.
        widget.OnReset();
        QVERIFY(ready.wait(10000));
        QCOMPARE(GaussianPixels(widget.GetProcessingResult()), GaussianPixels(GaussianByProcessing(source, 5.0)));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included after it; without
// that include the meta-object that QtTest finds the slots through would be undefined at link
// time.
VARNEX_TEST_MAIN(tst_GaussianBlurWidget)
#include "tst_gaussianblurwidget.moc"
