// The multi-handle slider: value positions, clamping of new handles and of
// bounds, signals only on real changes, hit-testing and drags, and the
// dragged handle drawn on top.
#include "KeloCustomSlider.h"

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace CustomSliderTest
{
// 0 .. 255 on 264 pixels: value v lies at x = v + 4.
void Prepare(KeloCustomSlider& slider)
{
    // The range and width are set before the window is shown, since painting and pointer positions
    // depend on both. The 264 columns leave 4 free on either side of the 256 values: 0 lies at x =
    // 4, 255 at x = 259, and columns 260 to 263 remain on the right.
    slider.SetRange(0, 255);
    slider.resize(264, 10);
    slider.show();
    // QVERIFY leaves only this helper when it fails. The failure is recorded, but the calling test
    // carries on with its next statement.
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
}

// Empty render flags leave out the window background, so pixels the slider does not paint stay
// transparent. PaintedCentre relies on this to tell the handle from its surroundings.
QImage Rendered(KeloCustomSlider& slider)
{
    QImage image(slider.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and leftover alpha values would count as painted
    // columns.
    image.fill(Qt::transparent);
    slider.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The middle of the painted columns.
double PaintedCentre(const QImage& image)
{
    // A value of -1 means that no painted column has been found yet.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                if (first < 0)
                    first = x;
                last = x;
                // One visible pixel is enough to count a column, so the scan goes on with the next
                // x.
                break;
            }
        }
    }
    // Columns 100 to 108 give 104.0, while an even number of columns gives a half, such as 103.5
    // for 100 to 107. An empty picture gives -1.0, which is more than the allowed 0.5 away from
    // the positions tested.
    return first < 0 ? -1.0 : (first + last) / 2.0;
}

void Move(KeloCustomSlider& slider, const QPointF& position)
{
    // A move is not caused by a button, so the button is NoButton. The held left button goes into
    // the button state, which marks the move as part of a drag.
    QMouseEvent move(QEvent::MouseMove, position, slider.mapToGlobal(position.toPoint()), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // The event is delivered before sendEvent returns, so a signal spy can be read straight
    // afterwards. The event stays on the stack and is not handed over.
    QApplication::sendEvent(&slider, &move);
}
} // namespace CustomSliderTest

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. Each test makes its own slider, so no ids, values or drags carry over.
class tst_CustomSlider : public QObject
{
    Q_OBJECT
private slots:
    void valuePositions_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("x");
        QTest::newRow("0 at 4") << 0 << 4.0;
        QTest::newRow("255 at 259") << 255 << 259.0;
        QTest::newRow("100 at 104") << 100 << 104.0;
    }

    void valuePositions()
    {
        QFETCH(int, value);
        QFETCH(double, x);
        KeloCustomSlider slider(nullptr);
        CustomSliderTest::Prepare(slider);
        // With a single handle the painted columns are its own, so their middle is the handle's
        // position.
        slider.AddControl(0, 255, value);
        QVERIFY(qAbs(CustomSliderTest::PaintedCentre(CustomSliderTest::Rendered(slider)) - x) <= 0.5);
    }

    void newHandleClamped()
    {
        KeloCustomSlider slider(nullptr);
        CustomSliderTest::Prepare(slider);
        QSignalSpy changed(&slider, &KeloCustomSlider::ValueChanged);
        QCOMPARE(slider.AddControl(0, 10, 5), 0);
        // Both bounds and the value lie outside the slider's range of 0 to 255. The handle is
        // expected to get bounds 0 to 255 and value 255, and adding it emits nothing.
        const int id = slider.AddControl(-10, 300, 400);
        QCOMPARE(id, 1);
        QCOMPARE(changed.count(), 0);
        // Value 255 already: the top bound 255 changes nothing.
        slider.ChangeValue(uint(id), 1000);
        QCOMPARE(changed.count(), 0);
        // The result 0 proves that the lower bound was cut to the range: had -10 been kept as the
        // bound, the value would now be -5.
        slider.ChangeValue(uint(id), -5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toUInt(), uint(id));
        QCOMPARE(changed.last().at(1).toInt(), 0);
        // In the same way the upper bound must have become 255, as a kept bound of 300 would let
        // the value reach 300.
        slider.ChangeValue(uint(id), 1000);
        QCOMPARE(changed.last().at(1).toInt(), 255);
    }

    void changesAndSignals_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("argument");
        QTest::addColumn<bool>("knownId");
        // No row expects a negative value, so -1 is free to mean silence.
        QTest::addColumn<int>("emitted"); // -1: nothing
        // The handle: bounds 0 .. 200, value 100.
        QTest::newRow("value unknown id") << "value" << 50 << false << -1;
        QTest::newRow("value current") << "value" << 100 << true << -1;
        QTest::newRow("value new") << "value" << 50 << true << 50;
        QTest::newRow("value above bound") << "value" << 250 << true << 200;
        // A bound that passes the value takes the value along: a maximum of 60 moves 100 down to
        // 60 and reports it. A maximum of 150 leaves 100 valid and stays silent.
        QTest::newRow("max below value") << "max" << 60 << true << 60;
        QTest::newRow("max above value") << "max" << 150 << true << -1;
        QTest::newRow("max unknown id") << "max" << 60 << false << -1;
        QTest::newRow("min above value") << "min" << 120 << true << 120;
        QTest::newRow("min below value") << "min" << 20 << true << -1;
        QTest::newRow("min unknown id") << "min" << 120 << false << -1;
    }

    void changesAndSignals()
    {
        QFETCH(QString, call);
        QFETCH(int, argument);
        QFETCH(bool, knownId);
        QFETCH(int, emitted);
        KeloCustomSlider slider(nullptr);
        CustomSliderTest::Prepare(slider);
        const uint id = uint(slider.AddControl(0, 200, 100));
        // The slider has one handle, so id + 7 belongs to none.
        const uint target = knownId ? id : id + 7;
        // The spy is attached after AddControl and therefore counts only signals from the one call
        // under test.
        QSignalSpy changed(&slider, &KeloCustomSlider::ValueChanged);
        if (call == QLatin1String("value"))
            slider.ChangeValue(target, argument);
        else if (call == QLatin1String("max"))
            slider.SetControlMax(target, argument);
        else
            slider.SetControlMin(target, argument);
        if (emitted < 0) {
            QCOMPARE(changed.count(), 0);
        } else {
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.first().at(0).toUInt(), id);
            QCOMPARE(changed.first().at(1).toInt(), emitted);
        }
    }

    void drags_data()
    {
        QTest::addColumn<double>("pressX");
        QTest::addColumn<double>("moveX");
        QTest::addColumn<int>("expected"); // -1: no drag
        // The handle: bounds 10 .. 200, value 100 at x = 104.
        QTest::newRow("press outside") << 120.0 << 20.0 << -1;
        QTest::newRow("press below the handle") << 104.0 << 20.0 << -1;
        // The press is 3 pixels left of the handle's centre. The expected 48 agrees with the
        // pointer's share of the full width, 50 * 255 / 264 = 48.3, and not with the painting rule
        // x - 4, which gives 46.
        QTest::newRow("to a value") << 101.0 << 50.0 << 48;
        QTest::newRow("past the maximum") << 107.0 << 250.0 << 200;
        // The drag stops at the handle's own minimum of 10, not at the slider's 0.
        QTest::newRow("past the minimum") << 104.0 << 3.0 << 10;
    }

    void drags()
    {
        QFETCH(double, pressX);
        QFETCH(double, moveX);
        QFETCH(int, expected);
        KeloCustomSlider slider(nullptr);
        CustomSliderTest::Prepare(slider);
        const uint id = uint(slider.AddControl(10, 200, 100));
        QSignalSpy changed(&slider, &KeloCustomSlider::ValueChanged);
        QSignalSpy released(&slider, &KeloCustomSlider::NodeReleased);
        // The height of the press is chosen by the row's name. If the row is renamed, this text
        // must follow, or the press lands on the handle at y = 4 and starts a drag.
        const double pressY = QByteArray(QTest::currentDataTag()) == "press below the handle" ? 8.0 : 4.0;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pressX, pressY), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&slider, &press);
        // Pressing a handle takes hold of it without changing its value.
        QCOMPARE(changed.count(), 0);
        CustomSliderTest::Move(slider, QPointF(moveX, 4.0));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(moveX, 4.0), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&slider, &release);
        // A press that misses the handle starts no drag, so the release is not reported either.
        if (expected < 0) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(released.count(), 0);
        } else {
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.first().at(0).toUInt(), id);
            QCOMPARE(changed.first().at(1).toInt(), expected);
            QCOMPARE(released.count(), 1);
        }
    }

    void overlappingHandles()
    {
        KeloCustomSlider slider(nullptr);
        CustomSliderTest::Prepare(slider);
        // The centres lie at x = 104 and x = 107, close enough for the two triangles to overlap.
        const uint first = uint(slider.AddControl(0, 255, 100));
        const uint second = uint(slider.AddControl(0, 255, 103));
        slider.SetBrush(first, QBrush(Qt::red));
        slider.SetBrush(second, QBrush(Qt::blue));
        // This id belongs to no handle. The colour checks below would fail if yellow reached
        // either one.
        slider.SetBrush(first + 9, QBrush(Qt::yellow));
        // The later handle lies on top at first.
        QRgb shared = CustomSliderTest::Rendered(slider).pixel(106, 4);
        QVERIFY(qBlue(shared) > 128 && qRed(shared) < 64);

        // Both contain (105, 4): the first in creation order is taken.
        QSignalSpy changed(&slider, &KeloCustomSlider::ValueChanged);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(105.0, 4.0), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&slider, &press);
        // The pointer has not moved since the press, yet the value goes from 100 to 101: it
        // follows from where the pointer is, not from the distance dragged.
        CustomSliderTest::Move(slider, QPointF(105.0, 4.0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toUInt(), first);
        QCOMPARE(changed.first().at(1).toInt(), 101);
        // The dragged handle is drawn above the other.
        shared = CustomSliderTest::Rendered(slider).pixel(106, 4);
        // No release has been sent, so the drag is still running here. The first handle is now at
        // x = 105 and still covers column 106 together with the second.
        QVERIFY(qRed(shared) > 128 && qBlue(shared) < 64);
    }

    void outlineInTextColour()
    {
        KeloCustomSlider slider(nullptr);
        QPalette palette = slider.palette();
        palette.setColor(QPalette::Text, Qt::red);
        slider.setPalette(palette);
        CustomSliderTest::Prepare(slider);
        slider.AddControl(0, 255, 100);
        // The base line of the triangle lies at y = 6; the inside is green.
        const QImage image = CustomSliderTest::Rendered(slider);
        bool outlined = false;
        // One row of tolerance on either side of y = 6 allows for how the line is rasterised.
        for (int y = 5; y <= 7; ++y) {
            const QRgb pixel = image.pixel(104, y);
            // Low green is required as well as high red, so neither the green inside nor a pale
            // mixture passes as the outline.
            outlined = outlined || (qRed(pixel) > 128 && qGreen(pixel) < 100);
        }
        QVERIFY(outlined);
        QVERIFY(qGreen(image.pixel(104, 3)) > 128 && qRed(image.pixel(104, 3)) < 64);
    }
};

VARNEX_TEST_MAIN(tst_CustomSlider)
#include "tst_customslider.moc"
