// The previews of the tone widgets: each equals its transformation applied
// by hand to every pixel, over the whole image and through a soft selection
// (the pixels outside untouched, those inside moved by the selection's
// weight); colour balance previews its record, the others their controls.
#include "KLColorBalanceWidget.h"
#include "KLColorModelTransformations.h"
#include "KLExposureWidget.h"
#include "KLGammaCorrectionWidget.h"
#include "KLHueSaturationWidget.h"
#include "KLPosterizeWidget.h"
#include "KLToneTransformations.h"
#include "ToneWidgetSupport.h"

#include <QtTest/QtTest>

#include <memory>

using namespace ToneWidgetTest;

namespace
{
// Pairs a widget factory with the per-pixel function its preview must match. Both sides are built
// from the same figures in PreviewCaseOf(), so a changed setting must be changed in both.
struct PreviewCase
{
    // Builds a fresh widget on each call and hands its ownership to the caller.
    std::function<std::unique_ptr<KLAdjustmentWidget>()> make;
    PixelTransform byHand;
};

// Turns a transformation into a function from one pixel word to another. The lambda holds its own
// copy, because the argument is a temporary that is gone before preview() calls the function; that
// copy is const, so T needs a const call operator.
template <class T>
PixelTransform PreviewByHand(const T& transformation)
{
    return [transformation](quint32 word) {
        KLRGBA32i pixel(word);
        transformation(pixel);
        return pixel.argb;
    };
}

// Picks the case by its row name, which must match the list in preview_data() letter for letter. A
// name that matches no branch falls through to the last return, posterize with 3 levels, so a new
// row needs its own branch above that.
PreviewCase PreviewCaseOf(const QString& name)
{
    if (name == QLatin1String("hue and saturation"))
        return {[] {
                    // The pointer keeps its concrete type until the settings are in, and only then
                    // becomes a pointer to the base class.
                    auto widget = std::make_unique<KLHueSaturationWidget>(true);
                    KLHueSaturationWidget::Params params;
                    params.hue = 100;
                    params.saturation = 40;
                    params.lightness = -20;
                    widget->SetValue(params);
                    return std::unique_ptr<KLAdjustmentWidget>(std::move(widget));
                },
                PreviewByHand(KLHueSaturationTransformation(100, 40, -20, false))};
    if (name == QLatin1String("colorize, hue 400 as the controls show it"))
        return {[] {
                    auto widget = std::make_unique<KLHueSaturationWidget>(true);
                    KLHueSaturationWidget::Params params;
                    // Above what the control can show: the expected side below uses 359, so 400 is
                    // held at the upper end and not wrapped round to 40.
                    params.hue = 400;
                    params.saturation = -30;
                    params.lightness = 10;
                    params.colorize = true;
                    widget->SetValue(params);
                    return std::unique_ptr<KLAdjustmentWidget>(std::move(widget));
                },
                PreviewByHand(KLHueSaturationTransformation(359, -30, 10, true))};
    if (name == QLatin1String("colour balance from the record"))
    {
        // Static, so the lambda can use the arrays without capturing them and they still exist
        // when make runs, after this function has returned.
        static const int red[3] = {-40, 100, 20};
        static const int green[3] = {10, -70, 0};
        // The 300 goes unchanged into both the record and the expected transformation, unlike
        // gamma 7 below, which is expected as 5.
        static const int blue[3] = {300, 5, -100};
        return {[] {
                    auto widget = std::make_unique<KLColorBalanceWidget>(true);
                    KLColorBalanceWidget::Params params;
                    std::copy(red, red + 3, params.cyanRed);
                    std::copy(green, green + 3, params.magentaGreen);
                    std::copy(blue, blue + 3, params.yellowBlue);
                    widget->SetValue(params);
                    return std::unique_ptr<KLAdjustmentWidget>(std::move(widget));
                },
                PreviewByHand(KLColorBalanceTransformation(red, green, blue))};
    }
    if (name == QLatin1String("gamma 7 as 5"))
        return {[] {
                    auto widget = std::make_unique<KLGammaCorrectionWidget>(true);
                    // The control stops at 5, so the expected transformation is built with 5.0.
                    widget->SetGamma(7.0);
                    return std::unique_ptr<KLAdjustmentWidget>(std::move(widget));
                },
                PreviewByHand(KLGammaCorrectionTransformation(5.0))};
    if (name == QLatin1String("gamma 0.37"))
        return {[] {
                    auto widget = std::make_unique<KLGammaCorrectionWidget>(true);
                    // Inside the control's range and expected exactly: a control that rounded it
                    // to 0.4 would give other pixels.
                    widget->SetGamma(0.37);
                    return std::unique_ptr<KLAdjustmentWidget>(std::move(widget));
                },
                PreviewByHand(KLGammaCorrectionTransformation(0.37))};
    if (name == QLatin1String("exposure and offset"))
        return {[] {
                    auto widget = std::make_unique<KLExposureWidget>(true);
                    widget->SetExposure(3.5);
                    widget->SetOffset(0.1);
                    return std::unique_ptr<KLAdjustmentWidget>(std::move(widget));
                },
                PreviewByHand(KLExposureTransformation(3.5, 0.1))};
    if (name == QLatin1String("posterize 300 as 255"))
        return {[] {
                    auto widget = std::make_unique<KLPosterizeWidget>(true);
                    // Limited to 255 levels on its way through the control, as the expected side
                    // shows.
                    widget->SetPosterize(300);
                    return std::unique_ptr<KLAdjustmentWidget>(std::move(widget));
                },
                PreviewByHand(KLPosterizeTransformation(255))};
    return {[] {
                auto widget = std::make_unique<KLPosterizeWidget>(true);
                widget->SetPosterize(3);
                return std::unique_ptr<KLAdjustmentWidget>(std::move(widget));
            },
            PreviewByHand(KLPosterizeTransformation(3))};
}
} // namespace

class TestTonePreviews : public QObject
{
    Q_OBJECT
private slots:
    // Eight names, each once over the whole image and once through the selection, make 16 rows.
    // The name is passed as an argument of the row's format string, never as the format itself.
    void preview_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("selected");
        for (const char* name : {"hue and saturation", "colorize, hue 400 as the controls show it",
                                 "colour balance from the record", "gamma 7 as 5", "gamma 0.37", "exposure and offset",
                                 "posterize 300 as 255", "posterize 3"})
        {
            QTest::addRow("%s, whole", name) << QString::fromLatin1(name) << false;
            QTest::addRow("%s, soft selection", name) << QString::fromLatin1(name) << true;
        }
    }

    void preview()
    {
        QFETCH(QString, name);
        QFETCH(bool, selected);
        // Declared before the widget, so it is set up first and destroyed last.
        AdjustmentWidgetFixture fixture;
        const PreviewCase preview = PreviewCaseOf(name);
        std::unique_ptr<KLAdjustmentWidget> widget = preview.make();
        const int width = 300;
        const int height = 200;
        const Image source = Pattern(width, height);
        // With the 100 by 60 area this puts the selection over x 50 to 149 and y 40 to 99, leaving
        // untouched pixels on all four sides of the 300 by 200 image.
        const QPoint offset(50, 40);
        const QRect area(0, 0, 100, 60);
        const Image selection = selected ? SoftSelection(area.width(), area.height()) : Image();
        const Image result = PreviewOf(*widget, source, selection, selected ? offset : QPoint(),
                                       selected ? area : QRect());
        // The size is checked first because the loops below read the result at every source
        // position.
        QCOMPARE(int(result.GetWidth()), width);
        QCOMPARE(int(result.GetHeight()), height);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const quint32 before = PixelAt(source, x, y);
                quint32 expected = preview.byHand(before);
                if (selected)
                {
                    // Image position to mask position: (60, 50) becomes (10, 10), while (49, 40)
                    // becomes (-1, 0) and lies outside the area.
                    const QPoint inMask = QPoint(x, y) - offset;
                    // The weight is the top byte of the mask's word, 0 to 255. The mask is read
                    // only after contains() has accepted the position, so no read falls outside
                    // it.
                    expected = area.contains(inMask)
                                   ? Mixed(before, expected, int(PixelAt(selection, inMask.x(), inMask.y()) >> 24))
                                   : before;
                }
                // Stops at the first differing pixel and names its position, with both words as
                // eight hexadecimal digits.
                if (PixelAt(result, x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(PixelAt(result, x, y), 8, 16, QLatin1Char('0'))
                                         .arg(expected, 8, 16, QLatin1Char('0'))));
            }
        }
        // The caller's picture is never written.
        QCOMPARE(PixelAt(source, 60, 50), PixelAt(Pattern(width, height), 60, 50));
    }
};

VARNEX_TEST_MAIN(TestTonePreviews)
#include "tst_tonepreviews.moc"
