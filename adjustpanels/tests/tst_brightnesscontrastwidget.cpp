// The brightness and contrast widget: its form, values pushed in silently and
// shown within the controls' range, the signal order of a user change, the
// reset, previews equal to the transformation applied by hand, whole and
// inside a soft selection, the view's area shown first, the pixels a reduced
// view reads shown before that, and a step during a running preview.
#include "AdjustmentWidgetFixture.h"
#include "KLBrightnessContrastWidget.h"
#include "KLToneTransformations.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

// Named, not anonymous: the test class's members and lambdas hold these types.
namespace BrightnessContrastWidgetTest
{
// The expected value comes from the same transformation class the widget's result is held against.
// The tests thus check where and with which values it is applied, not the formula itself.
quint32 BCTestByHand(quint32 word, int brightness, int contrast)
{
    KLRGBA32i pixel(word);
    KLBrightnessContrastTransformation(brightness, contrast)(pixel);
    return pixel.argb;
}

// Records the widget's change signals in the order they came.
class BCTestOrder : public QObject
{
public:
    explicit BCTestOrder(KLBrightnessContrastWidget& widget)
    {
        // One list takes the three signals. Separate spies would count them but lose the order
        // between them.
        connect(&widget, &VNAdjustmentWidget::AboutUserParamsChanged, this, [this] { order << QStringLiteral("about"); });
        connect(&widget, &KLBrightnessContrastWidget::ValueChanged, this, [this] { order << QStringLiteral("value"); });
        connect(&widget, &KLAdjustmentWidget::DataChanged, this, [this] { order << QStringLiteral("data"); });
    }
    QStringList order;
};

// A 512 x 384 layer whose pixels differ from tile to tile and along rows.
KLAdjustmentWidget::Image BCTestPattern()
{
    // At the tile size of 128 used in the expectations below, this is 4 x 3 tiles.
    KLAdjustmentWidget::Image image(512, 384);
    QVector<quint32> row(512);
    for (int y = 0; y < 384; ++y)
    {
        for (int x = 0; x < 512; ++x)
            row[x] = 0xFF000000u | quint32(x % 256) << 16 | quint32(y % 256) << 8 | quint32((x + y) % 256);
        image.SetRow(unsigned(y), row.constData(), 512 * 4);
    }
    return image;
}

// Every image the widget announced, taken as it announced it, and the ends
// of its computations (the progress put back to 0..100), each as the number
// of images announced before it.
class BCTestDelivered : public QObject
{
public:
    explicit BCTestDelivered(KLAdjustmentWidget& widget)
    {
        // The image is fetched inside the slot, because AdjustedImage gives a later picture once
        // the next one has been announced.
        connect(&widget, &KLAdjustmentWidget::ImageReady, this,
                [this, &widget] { images << widget.AdjustedImage(); });
        // Other ranges are ignored; just the return to 0..100 marks an end. If a computation
        // announces two images and then ends, the list receives a 2.
        connect(&widget, &KLAdjustmentWidget::ProgressRangeChanged, this, [this](int minimum, int maximum) {
            if (minimum == 0 && maximum == 100)
                ends << images.size();
        });
    }
    QList<KLAdjustmentWidget::Image> images;
    QList<int> ends;
};

// The layer lines a view at scale reads: picture line i shows document line
// floor(i * document / scaled), scaled = trunc(document * scale + 0.5); those
// inside the layer of the given length at origin, ascending.
QVector<int> BCTestReadLines(int document, double scale, int origin, int length)
{
    // For a document of 512 at scale 0.27, scaled is trunc(138.74) = 138, and the lines read are
    // 0, 3, 7, 11 and so on up to 508. With a document of 700, scale 0.1 and origin -33, every
    // tenth document line is read and the first layer line is 33.
    QVector<int> lines;
    const qint64 scaled = qint64(document * scale + 0.5);
    for (qint64 i = 0; i < scaled; ++i)
    {
        const qint64 line = i * document / scaled - origin;
        if (line >= 0 && line < length)
            lines << int(line);
    }
    return lines;
}

// The read line at or before line, the first one for lines before all.
int BCTestReadBefore(const QVector<int>& lines, int line)
{
    int found = lines.first();
    for (int read : lines)
        if (read <= line)
            found = read;
    return found;
}

// Searches the whole tree of children and gives null when there is no such child, which form uses
// to show that the bare widget has no content frame.
template <class T>
T* BCTestChild(QWidget& widget, const char* name)
{
    return widget.findChild<T*>(QLatin1String(name));
}
} // namespace BrightnessContrastWidgetTest
using namespace BrightnessContrastWidgetTest;

class tst_BrightnessContrastWidget : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        AdjustmentWidgetFixture fixture;
        KLBrightnessContrastWidget widget(true);
        QWidget* content = BCTestChild<QWidget>(widget, "m_pContent");
        QVERIFY(content);
        QCOMPARE(content->windowTitle(), QStringLiteral("Brightness and Contrast"));
        QCOMPARE(widget.GetWidgetName(), QStringLiteral("Brightness and Contrast"));
        QCOMPARE(BCTestChild<QLabel>(widget, "labelBrightness")->text(), QStringLiteral("Brightness:"));
        QCOMPARE(BCTestChild<QLabel>(widget, "labelContrast")->text(), QStringLiteral("Contrast:"));
        for (const char* name : {"m_pBrightnessSlider", "m_pContrastSlider"})
        {
            auto* slider = BCTestChild<QSlider>(widget, name);
            QVERIFY(slider);
            QCOMPARE(slider->minimum(), -127);
            QCOMPARE(slider->maximum(), 127);
            QCOMPARE(slider->value(), 0);
        }
        for (const char* name : {"m_pBrightnessSpin", "m_pContrastSpin"})
        {
            auto* spin = BCTestChild<QSpinBox>(widget, name);
            QVERIFY(spin);
            QCOMPARE(spin->minimum(), -127);
            QCOMPARE(spin->maximum(), 127);
        }
        // The pairs follow each other.
        BCTestChild<QSpinBox>(widget, "m_pContrastSpin")->setValue(-40);
        QCOMPARE(BCTestChild<QSlider>(widget, "m_pContrastSlider")->value(), -40);
        // The spin box was changed, the slider followed, and the value the widget hands out has
        // changed as well.
        QCOMPARE(widget.GetValue().contrast, -40);

        // Without the dialog frame the controls are still there, so they can be placed in another
        // window.
        KLBrightnessContrastWidget bare(false);
        QVERIFY(BCTestChild<QSlider>(bare, "m_pBrightnessSlider"));
        QVERIFY(!BCTestChild<QWidget>(bare, "m_pContent"));
    }

    void setValueIsSilentAndClamped()
    {
        AdjustmentWidgetFixture fixture;
        KLBrightnessContrastWidget widget(true);
        BCTestOrder order(widget);
        KLBrightnessContrastWidget::Params params;
        params.brightness = 200;
        params.contrast = -300;
        widget.SetValue(params);
        QVERIFY(order.order.isEmpty());
        // The widget keeps the values as given, while the controls stop at 127 and -127. The
        // stored pair and the displayed pair may therefore differ until a control is moved.
        QCOMPARE(widget.GetValue().brightness, 200);
        QCOMPARE(widget.GetValue().contrast, -300);
        QCOMPARE(BCTestChild<QSpinBox>(widget, "m_pBrightnessSpin")->value(), 127);
        QCOMPARE(BCTestChild<QSlider>(widget, "m_pBrightnessSlider")->value(), 127);
        QCOMPARE(BCTestChild<QSpinBox>(widget, "m_pContrastSpin")->value(), -127);
        QCOMPARE(BCTestChild<QSlider>(widget, "m_pContrastSlider")->value(), -127);

        // A preview started afterwards uses what the controls show.
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        const quint32 word = 0xC0805020u;
        // 130 pixels are two more than a tile of 128, so the pixel compared below, at column 129,
        // lies in the second tile.
        widget.SetImage(AdjustmentWidgetFixture::Filled(130, 5, word), KLAdjustmentWidget::Image(), QPoint(), QRect());
        QVERIFY(ready.wait());
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(widget.AdjustedImage(), 129, 4), BCTestByHand(word, 127, -127));
        // Neither SetValue nor the preview counts as a change by the user, so the recorder is
        // still empty.
        QVERIFY(order.order.isEmpty());
    }

    void userChangeSignals()
    {
        AdjustmentWidgetFixture fixture;
        KLBrightnessContrastWidget widget(true);
        BCTestOrder order(widget);
        BCTestChild<QSlider>(widget, "m_pBrightnessSlider")->setValue(12);
        // Slider and spin box follow each other, yet one move gives a single group of three
        // signals. An echo from the partner control would show here as a second group.
        QCOMPARE(order.order, QStringList({"about", "value", "data"}));
        QCOMPARE(widget.GetValue().brightness, 12);
        order.order.clear();
        BCTestChild<QSpinBox>(widget, "m_pContrastSpin")->setValue(-3);
        QCOMPARE(order.order, QStringList({"about", "value", "data"}));
        QCOMPARE(widget.GetValue().contrast, -3);
    }

    void reset()
    {
        AdjustmentWidgetFixture fixture;
        KLBrightnessContrastWidget widget(true);
        BCTestOrder order(widget);
        // The widget is still at its defaults, so this reset has nothing to announce. OnReset
        // below starts from 10 and goes through the same signals as a change by the user.
        widget.Reset();
        QVERIFY(order.order.isEmpty());
        BCTestChild<QSlider>(widget, "m_pBrightnessSlider")->setValue(10);
        order.order.clear();
        widget.OnReset();
        QCOMPARE(order.order, QStringList({"about", "value", "data"}));
        QCOMPARE(widget.GetValue().brightness, 0);
        QCOMPARE(BCTestChild<QSpinBox>(widget, "m_pBrightnessSpin")->value(), 0);
    }

    void viewAreaFirst_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("announced");
        QTest::newRow("one tile") << QRect(300, 200, 20, 20) << 2;
        // The area reaches from column -40 to 159 and from row 100 to 199, so it starts outside
        // the layer and touches four tiles.
        QTest::newRow("across tiles, partly beyond") << QRect(-40, 100, 200, 100) << 2;
        // If the area covers the whole layer, or none is set, there is no separate first image and
        // the whole preview is announced once.
        QTest::newRow("the whole layer") << QRect(0, 0, 512, 384) << 1;
        QTest::newRow("no view area") << QRect() << 1;
    }

    // The view's area comes first, exactly as the whole preview has it
    // there, and the whole follows.
    void viewAreaFirst()
    {
        QFETCH(QRect, area);
        QFETCH(int, announced);
        AdjustmentWidgetFixture fixture;
        KLBrightnessContrastWidget widget(true);
        KLBrightnessContrastWidget::Params params;
        params.brightness = 35;
        params.contrast = 20;
        widget.SetValue(params);
        // Value and view area are set ahead of SetImage, because that call starts the preview.
        widget.SetViewArea(area);
        const KLAdjustmentWidget::Image source = BCTestPattern();
        BCTestDelivered delivered(widget);
        // Connected after the recorder. Qt calls slots in the order of connection, so the image is
        // already in the list when this count rises.
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        widget.SetImage(source, KLAdjustmentWidget::Image(), QPoint(), QRect());
        // Looks at the count and not at the number of waits, since more than one image may arrive
        // during a single wait.
        while (ready.count() < announced)
            QVERIFY(ready.wait());
        QCOMPARE(delivered.images.size(), announced);
        const KLAdjustmentWidget::Image whole = delivered.images.last();
        const KLAdjustmentWidget::Image first = delivered.images.first();
        // Rounds the area outwards to whole tiles. Columns 300 to 319 give 256 to 383, and rows
        // 200 to 219 give 128 to 255. The division truncates towards zero, so the left edge of -40
        // becomes 0, the edge of the layer.
        const QRect tiles(QPoint(area.left() / 128 * 128, area.top() / 128 * 128),
                          QPoint(area.right() / 128 * 128 + 127, area.bottom() / 128 * 128 + 127));
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 512; ++x)
            {
                const quint32 word = AdjustmentWidgetFixture::PixelAt(source, x, y);
                const quint32 changed = BCTestByHand(word, 35, 20);
                if (AdjustmentWidgetFixture::PixelAt(whole, x, y) != changed)
                    QFAIL(qPrintable(QString("whole: pixel %1, %2 differs").arg(x).arg(y)));
                // Outside the tiles of the area the first image must still show the source. When
                // there is just one image, it is the whole preview and has to be changed
                // everywhere.
                const bool early = announced == 1 || tiles.contains(x, y);
                if (AdjustmentWidgetFixture::PixelAt(first, x, y) != (early ? changed : word))
                    QFAIL(qPrintable(QString("first: pixel %1, %2 differs").arg(x).arg(y)));
            }
    }

    void reducedFirst_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("document");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("announced");
        QTest::newRow("fit, the layer is the document")
            << QRect(0, 0, 512, 384) << QSize(512, 384) << QPoint() << 0.27 << 2;
        QTest::newRow("half, the layer inside a larger document")
            << QRect(0, 0, 512, 384) << QSize(901, 700) << QPoint(150, 97) << 0.5 << 2;
        QTest::newRow("a tenth, the layer partly off the document")
            << QRect(0, 0, 512, 384) << QSize(700, 300) << QPoint(-33, -41) << 0.1 << 2;
        // Three images, because two reasons for an early one meet: the view is reduced, and it
        // shows just a part of the layer. In the rows above, the area is the whole layer and the
        // reduced picture is the only early one.
        QTest::newRow("reduced, part of the layer in view")
            << QRect(140, 130, 200, 100) << QSize(512, 384) << QPoint() << 0.6 << 3;
        // At full size with the whole layer in view nothing can be shown sooner, so the whole
        // preview comes alone.
        QTest::newRow("100 %") << QRect(0, 0, 512, 384) << QSize(512, 384) << QPoint() << 1.0 << 1;
    }

    // With the view reduced, the first image holds at every pixel the view
    // reads exactly what the whole preview holds there (no difference at
    // all), every other pixel of the view's tiles the value of the read
    // pixel at or before it, and the source elsewhere; the whole preview is
    // as without it.
    void reducedFirst()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, document);
        QFETCH(QPoint, offset);
        QFETCH(double, scale);
        QFETCH(int, announced);
        AdjustmentWidgetFixture fixture;
        KLBrightnessContrastWidget widget(true);
        KLBrightnessContrastWidget::Params params;
        params.brightness = -25;
        params.contrast = 40;
        widget.SetValue(params);
        widget.SetViewArea(area);
        // Document size, position of the layer in the document, and scale: the same three values
        // from which BCTestReadLines works out the pixels the view reads.
        widget.SetViewSampling({document, offset, scale});
        const KLAdjustmentWidget::Image source = BCTestPattern();
        BCTestDelivered delivered(widget);
        QSignalSpy progress(&widget, &KLAdjustmentWidget::ProgressRangeChanged);
        widget.SetImage(source, KLAdjustmentWidget::Image(), QPoint(), QRect());
        // Waits for the end of the computation instead of a number of images. A surplus image
        // would then be in the list and fail the comparison below.
        while (delivered.ends.isEmpty())
            QVERIFY(progress.wait());
        QCOMPARE(delivered.images.size(), announced);
        const KLAdjustmentWidget::Image whole = delivered.images.last();
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 512; ++x)
                if (AdjustmentWidgetFixture::PixelAt(whole, x, y)
                    != BCTestByHand(AdjustmentWidgetFixture::PixelAt(source, x, y), -25, 40))
                    QFAIL(qPrintable(QString("whole: pixel %1, %2 differs").arg(x).arg(y)));
        if (announced == 1)
            return;
        const KLAdjustmentWidget::Image first = delivered.images.first();
        const QVector<int> columns = BCTestReadLines(document.width(), scale, offset.x(), 512);
        const QVector<int> rows = BCTestReadLines(document.height(), scale, offset.y(), 384);
        // The strict part: where the view reads inside its area, the early picture must equal the
        // final one, so nothing visible changes when the whole preview replaces it.
        for (int y : rows)
            for (int x : columns)
                if (area.contains(x, y)
                    && AdjustmentWidgetFixture::PixelAt(first, x, y) != AdjustmentWidgetFixture::PixelAt(whole, x, y))
                    QFAIL(qPrintable(QString("first: read pixel %1, %2 differs").arg(x).arg(y)));
        const QRect tiles(QPoint(area.left() / 128 * 128, area.top() / 128 * 128),
                          QPoint(area.right() / 128 * 128 + 127, area.bottom() / 128 * 128 + 127));
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 512; ++x)
            {
                // At scale 0.27 the columns read begin 0, 3, 7 and so do the rows, so pixel (5, 5)
                // must hold the value of (3, 3). The source of a value may lie in the neighbouring
                // tile: column 128 takes column 126, as the next one read is 129.
                const quint32 expected =
                    tiles.contains(x, y) ? AdjustmentWidgetFixture::PixelAt(whole, BCTestReadBefore(columns, x),
                                                                             BCTestReadBefore(rows, y))
                                         : AdjustmentWidgetFixture::PixelAt(source, x, y);
                if (AdjustmentWidgetFixture::PixelAt(first, x, y) != expected)
                    QFAIL(qPrintable(QString("first: pixel %1, %2 differs").arg(x).arg(y)));
            }
    }

    void stepDuringRun_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("reduced") << 0.3;
    }

    // A step made while the preview of the old value runs (taken at its
    // view's area, or its reduced picture) ends with the new value's whole
    // preview, never with an image of the old value after it.
    void stepDuringRun()
    {
        QFETCH(double, scale);
        AdjustmentWidgetFixture fixture;
        KLBrightnessContrastWidget widget(true);
        KLBrightnessContrastWidget::Params params;
        params.brightness = 10;
        widget.SetValue(params);
        // Smaller than the layer, so an image is announced before the whole preview is done, and
        // the step in the slot below falls into a running computation.
        widget.SetViewArea(QRect(0, 0, 100, 100));
        widget.SetViewSampling({QSize(512, 384), QPoint(), scale});
        const KLAdjustmentWidget::Image source = BCTestPattern();
        // Connected before the slot that makes the step, so the image of the old value is recorded
        // first and the new ones follow it in the list.
        BCTestDelivered delivered(widget);
        params.brightness = 60;
        params.contrast = -30;
        connect(&widget, &KLAdjustmentWidget::ImageReady, &widget, [&widget, &params] {
            // After the step the brightness is 60, so later images pass through here without
            // starting another change.
            if (widget.GetValue().brightness != 10)
                return;
            widget.SetValue(params);
            // SetValue is silent, so the change has to be announced by hand. Without this signal
            // the widget would not start a preview for the new value.
            emit widget.DataChanged();
        });
        widget.SetImage(source, KLAdjustmentWidget::Image(), QPoint(), QRect());
        const auto newWhole = [&source](const KLAdjustmentWidget::Image& image) {
            // Every 7th row and every 5th column is enough here, since this check is repeated for
            // several images.
            for (int y = 0; y < 384; y += 7)
                for (int x = 0; x < 512; x += 5)
                    if (AdjustmentWidgetFixture::PixelAt(image, x, y)
                        != BCTestByHand(AdjustmentWidgetFixture::PixelAt(source, x, y), 60, -30))
                        return false;
            return true;
        };
        // Until a computation ended with the new value's whole preview as
        // the last image announced.
        QSignalSpy progress(&widget, &KLAdjustmentWidget::ProgressRangeChanged);
        const auto done = [&delivered, &newWhole] {
            // The last end must have seen as many images as there are now, for example ends 1, 3
            // with three images. That rules out stopping at an image whose computation is still
            // running.
            return !delivered.ends.isEmpty() && delivered.ends.last() == delivered.images.size()
                   && !delivered.images.isEmpty() && newWhole(delivered.images.last());
        };
        // If the new preview does not come, the wait runs into its time limit and the test fails
        // instead of hanging.
        while (!done())
            QVERIFY(progress.wait());
        QVERIFY(newWhole(widget.AdjustedImage()));
    }

    void preview_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("whole") << false;
        QTest::newRow("soft selection") << true;
    }

    void preview()
    {
        QFETCH(bool, selected);
        AdjustmentWidgetFixture fixture;
        KLBrightnessContrastWidget widget(true);
        KLBrightnessContrastWidget::Params params;
        params.brightness = 20;
        params.contrast = -10;
        widget.SetValue(params);
        const quint32 word = 0xFF604020u;
        KLAdjustmentWidget::Image source = AdjustmentWidgetFixture::Filled(300, 200, word);
        KLAdjustmentWidget::Image selection;
        QRect bounding;
        // Puts the mask of 100 x 50 over columns 40 to 139 and rows 30 to 79 of the layer. In the
        // row without a selection it has no effect, and the whole layer is changed.
        const QPoint offset(40, 30);
        if (selected)
        {
            // Weight 255 on the left half of the mask, 128 on the right half.
            selection = AdjustmentWidgetFixture::Filled(100, 50, 0xFF000000u);
            KLAdjustmentWidget::Image half = AdjustmentWidgetFixture::Filled(50, 1, 0x80000000u);
            for (quint32 y = 0; y < 50; ++y)
            {
                KLRGBA32i row[50];
                half.GetRow(0, 0, row, sizeof(row));
                // The second argument is the column at which the row starts, so the half weight
                // covers columns 50 to 99 of the mask.
                selection.SetRow(y, 50, row, sizeof(row));
            }
            // Given in the coordinates of the mask, from its own corner and not from the offset in
            // the layer.
            bounding = QRect(0, 0, 100, 50);
        }
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        widget.SetImage(source, selection, offset, bounding);
        QVERIFY(ready.wait());
        const KLAdjustmentWidget::Image result = widget.AdjustedImage();
        const quint32 full = BCTestByHand(word, 20, -10);
        // The preview must leave the attached source as it was.
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(source, 50, 40), word);
        if (!selected)
        {
            QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 0, 0), full);
            QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 299, 199), full);
            return;
        }
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 40, 30), full);
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 89, 79), full);
        quint32 mixed = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int old = int(word >> shift & 0xFF);
            const int changed = int(full >> shift & 0xFF);
            // Each byte moves from old to changed by 128 / 255, with the division last. A byte
            // going from 96 to 116 becomes (96 * 255 + 20 * 128) / 255 = 106.
            mixed |= quint32((old * 255 + (changed - old) * 128) / 255) << shift;
        }
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 90, 30), mixed);
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 139, 79), mixed);
        // These three pixels lie directly beside the mask, to the left, to the right and below.
        // They would show an offset that is wrong by one pixel.
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 39, 30), word);
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 140, 79), word);
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 40, 80), word);
    }
};

VARNEX_TEST_MAIN(tst_BrightnessContrastWidget)
#include "tst_brightnesscontrastwidget.moc"
