// The mappings of raw development: settings to LibRaw output parameters,
// grey card rectangles to LibRaw's box, the camera's tables to presets.

#include "DngTestWriter.h"
#include "ImageFilesTestSupport.h"
#include "VNImageFilesRAWMappings.h"
#include "VNImageFilesRAWReadProcessor.h"
#include "VNImageFilesRAWReader.h"
#include "VNRAWSettingsRecord.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

// Most tests call the mapping functions on LibRaw structures filled by hand and need no file. The
// grey card test goes the whole way, from a written DNG through a processor to the multipliers
// applied.
class TestRawMappings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DngTest::Folder m_files;
    // Used by the grey card test alone, whose processor would not run without an owner.
    VNImageFilesRAWReader m_owner;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_files.IsValid());
        ImageFilesTest::InitEnvironment();
    }

    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    // Each white balance mode and the plain parameters.
    void outputParameters_data()
    {
        QTest::addColumn<int>("whiteBalance");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("switches");
        // The rows also mix both sizes with the noise and aberration switches on and off. Mode 9
        // stands for any number outside 0 to 3.
        QTest::newRow("as shot, full size") << 0 << 3 << false;
        QTest::newRow("automatic, half size") << 1 << 7 << true;
        QTest::newRow("grey card") << 2 << 3 << true;
        QTest::newRow("custom") << 3 << 7 << false;
        QTest::newRow("unknown mode") << 9 << 3 << false;
    }

    void outputParameters()
    {
        QFETCH(int, whiteBalance);
        QFETCH(int, mode);
        QFETCH(bool, switches);
        VNRAWSettingsRecord settings;
        settings.m_whiteBalanceMode = whiteBalance;
        settings.m_brightness = 1.75;
        settings.m_gammaPower = 2.5;
        settings.m_gammaSlope = 3.0;
        settings.m_noiseReduction = switches;
        settings.m_noiseThreshold = 250.0;
        settings.m_aberrations = switches;
        settings.m_aberrationRed = 1.001;
        settings.m_aberrationBlue = 0.999;
        settings.m_customRed = 2.5;
        settings.m_customGreen = 1.0;
        settings.m_customBlue = 1.25;
        // Both corners belong to the rectangle, so it is 29 - 10 + 1 = 20 wide and 59 - 20 + 1 =
        // 40 high.
        settings.m_greyCardRect = QRect(QPoint(10, 20), QPoint(29, 59));

        libraw_output_params_t params{};
        // These three marks must be overwritten by a known white balance mode and must survive an
        // unknown one.
        params.user_mul[0] = 7.0f;
        params.greybox[0] = 77;
        params.use_auto_wb = 5;
        // The last three arguments are the flip and the sensor picture's width and height; with
        // flip 0 the grey card box is the rectangle unchanged.
        VNImageFilesRAW::FillOutputParameters(params, settings, mode, {{2.0, 1.0, 1.5}}, 0, 100, 80);
        // The bit of value 4 asks for half size: 7 has it, 3 does not.
        QCOMPARE(params.half_size, (mode & 4) ? 1 : 0);
        QCOMPARE(params.bright, 1.75f);
        // LibRaw takes the reciprocal of the power, here 1 / 2.5 = 0.4, but the slope as it is.
        QCOMPARE(params.gamm[0], 1.0 / 2.5);
        QCOMPARE(params.gamm[1], 3.0);
        // Switched off means LibRaw's neutral values, a threshold of 0 and scales of 1, even
        // though the settings still hold other numbers.
        QCOMPARE(params.threshold, switches ? 250.0f : 0.0f);
        // The factor passes through a float on its way, and double(1.001f) differs from 1.001 by
        // more than QCOMPARE allows.
        QCOMPARE(params.aber[0], switches ? double(1.001f) : 1.0);
        QCOMPARE(params.aber[2], switches ? double(0.999f) : 1.0);
        // Output colour 1 is sRGB in LibRaw.
        QCOMPARE(params.output_color, 1);
        const std::array<float, 4> asShot{{2.0f, 1.0f, 1.5f, 1.0f}}, zeros{{0, 0, 0, 0}},
            custom{{2.5f, 1.0f, 1.25f, 1.0f}};
        const std::array<float, 4> mul{{params.user_mul[0], params.user_mul[1], params.user_mul[2], params.user_mul[3]}};
        const std::array<unsigned, 4> box{{params.greybox[0], params.greybox[1], params.greybox[2], params.greybox[3]}};
        // From the origin with the largest possible sides, the box covers the whole picture,
        // whatever its size.
        const std::array<unsigned, 4> whole{{0, 0, 0xffffffffu, 0xffffffffu}};
        switch (whiteBalance)
        {
        case 0:
            QVERIFY(mul == asShot && params.use_auto_wb == 0 && box == whole);
            break;
        case 1:
            QVERIFY(mul == zeros && params.use_auto_wb == 1 && box == whole);
            break;
        case 2:
            // A grey card is the automatic balance limited to a box, given as left, top, width and
            // height.
            QVERIFY(mul == zeros && params.use_auto_wb == 1);
            QVERIFY((box == std::array<unsigned, 4>{{10, 20, 20, 40}}));
            break;
        case 3:
            QVERIFY(mul == custom && params.use_auto_wb == 0 && box == whole);
            break;
        // Only the white balance fields stay untouched for an unknown mode; the checks above the
        // switch hold for it too.
        default:
            QCOMPARE(params.user_mul[0], 7.0f);
            QCOMPARE(params.greybox[0], 77u);
            QCOMPARE(params.use_auto_wb, 5);
        }
        // The structure starts zeroed, so this shows that no known mode turns on LibRaw's own use
        // of the camera's multipliers.
        if (whiteBalance <= 3)
            QCOMPARE(params.use_camera_wb, 0);
    }

    // The box of an upright rectangle in the sensor's visible picture.
    void greyBoxes_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("flip");
        QTest::addColumn<QVector<unsigned>>("box");
        const QRect rect(QPoint(10, 20), QPoint(29, 59));
        QTest::newRow("flip 0") << rect << 0 << QVector<unsigned>{10, 20, 20, 40};
        // A half turn in a 100x80 picture: left is 100 - 1 - 29 = 70, top is 80 - 1 - 59 = 20, and
        // the sides stay.
        QTest::newRow("flip 3") << rect << 3 << QVector<unsigned>{70, 20, 20, 40};
        // Quarter turns swap the sides. Flip 5 gives left 100 - 1 - 59 = 40 and top 10; flip 6
        // gives left 20 and top 80 - 1 - 29 = 50.
        QTest::newRow("flip 5") << rect << 5 << QVector<unsigned>{40, 10, 40, 20};
        QTest::newRow("flip 6") << rect << 6 << QVector<unsigned>{20, 50, 40, 20};
        QTest::newRow("flip 1 keeps the box") << rect << 1 << QVector<unsigned>{1, 2, 3, 4};
        QTest::newRow("null rectangle") << QRect() << 0 << QVector<unsigned>{0, 0, 0, 0};
    }

    void greyBoxes()
    {
        QFETCH(QRect, rect);
        QFETCH(int, flip);
        QFETCH(QVector<unsigned>, box);
        // The start values show whether the box was written: an unhandled flip leaves them, while
        // a null rectangle replaces them with zeros.
        unsigned result[4] = {1, 2, 3, 4};
        VNImageFilesRAW::FillGreyBox(result, rect, flip, 100, 80);
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE((QVector<unsigned>{result[0], result[1], result[2], result[3]}), box);
    }

    // A sensor with masked borders and a turned picture: the grey card
    // picked over the one patch of raw values 1:2:4 balances them, and the
    // box misses the gradient around it.
    void greyCardOnActiveArea_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("mode");
        QTest::newRow("orientation 1") << 1 << 3;
        QTest::newRow("orientation 3") << 3 << 3;
        QTest::newRow("orientation 6") << 6 << 3;
        QTest::newRow("orientation 8") << 8 << 3;
        // The half size rows pass the same rectangle as the full size ones, so it is always
        // measured in full size pixels.
        QTest::newRow("orientation 3, half size") << 3 << 7;
        QTest::newRow("orientation 6, half size") << 6 << 7;
    }

    void greyCardOnActiveArea()
    {
        QFETCH(int, orientation);
        QFETCH(int, mode);
        DngTest::Mosaic mosaic;
        mosaic.width = 80;
        mosaic.height = 60;
        mosaic.orientation = orientation;
        // This leaves 68x50 visible pixels, with masked borders of 6 at the left, right and bottom
        // and 4 at the top. A box that forgot the offset would miss the patch.
        mosaic.activeArea = QRect(QPoint(6, 4), QPoint(73, 53));
        // In the active area's pixels, away from its corners.
        mosaic.patch = QRect(QPoint(8, 16), QPoint(23, 31));
        const QString path =
            m_files.Write(QStringLiteral("greycard%1_%2.dng").arg(orientation).arg(mode), mosaic);
        QVERIFY(!path.isEmpty());

        // The patch turned upright: 3 turns half way, 6 a quarter clockwise.
        const int width = mosaic.activeArea.width(), height = mosaic.activeArea.height();
        const QRect& p = mosaic.patch;
        // With orientation 6, for example, the patch from (8, 16) to (23, 31) spans x from 50 - 1
        // - 31 = 18 to 50 - 1 - 16 = 33, and y from 8 to 23.
        QRect upright = p;
        if (orientation == 3)
            upright = QRect(QPoint(width - 1 - p.right(), height - 1 - p.bottom()),
                            QPoint(width - 1 - p.left(), height - 1 - p.top()));
        else if (orientation == 6)
            upright = QRect(QPoint(height - 1 - p.bottom(), p.left()), QPoint(height - 1 - p.top(), p.right()));
        else if (orientation == 8)
            upright = QRect(QPoint(p.top(), width - 1 - p.right()), QPoint(p.bottom(), width - 1 - p.left()));

        VNImageFilesRAWReadProcessor processor(path, &m_owner);
        processor.SetMode(mode);
        processor.SetWhiteBalanceMode(2);
        processor.SetGreyCardRect(upright);
        processor.Process();
        QCOMPARE(processor.GetStatus(), 0);
        const bool turned = orientation == 6 || orientation == 8;
        // The width is that of the upright, developed picture: 68 or, turned, 50; at half size 34
        // or 25.
        QCOMPARE(processor.GetWidth(), (turned ? height : width) / (mode == 7 ? 2 : 1));
        double red = 0, green = 0, blue = 0;
        QVERIFY(processor.GetAppliedWhiteBalance(red, green, blue));
        // Multipliers 4, 2 and 1 bring raw values 1, 2 and 4 to the same level. Gradient pixels
        // inside the box would shift the averages beyond the tolerance.
        QVERIFY2(qAbs(red - 4.0) < 0.01 && qAbs(green - 2.0) < 0.01 && qAbs(blue - 1.0) < 0.01,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(red).arg(green).arg(blue)));
    }

    // Light sources 1, 10 and 255 and two temperatures: five presets.
    void presets()
    {
        // The braces zero every table, and an entry left at zero is no preset. The structure is
        // large, hence the heap.
        std::unique_ptr<libraw_colordata_t> color(new libraw_colordata_t{});
        const int daylight[4] = {2000, 1000, 1500, 1000};
        std::copy(daylight, daylight + 4, color->WB_Coeffs[1]);
        const int cloudy[4] = {2200, 1000, 1400, 1000};
        std::copy(cloudy, cloudy + 4, color->WB_Coeffs[10]);
        // Red is the smallest here, not green, so dividing by the smallest gives 1, 2, 2.
        const int other[4] = {500, 1000, 1000, 1000};
        std::copy(other, other + 4, color->WB_Coeffs[255]);
        // A light source without blue is no preset.
        const int partial[4] = {1000, 1000, 0, 1000};
        std::copy(partial, partial + 4, color->WB_Coeffs[3]);
        // A temperature row holds the kelvins first, then red, green, blue and the second green.
        const float warm[5] = {3200.0f, 1.2f, 1.0f, 2.4f, 1.0f};
        std::copy(warm, warm + 5, color->WBCT_Coeffs[0]);
        const float day[5] = {5500.0f, 2.0f, 1.0f, 1.5f, 1.0f};
        // Rows 1 to 4 stay empty, so the search has to step over gaps and not end at the first
        // one.
        std::copy(day, day + 5, color->WBCT_Coeffs[5]);

        const VNImageFilesRAW::Presets presets = VNImageFilesRAW::BuildPresets(*color);
        // Light sources come first in order of their number, then the temperatures. Source 3,
        // which lacks blue, would otherwise stand between the first two.
        QCOMPARE(presets.names.values(),
                 (QStringList{QStringLiteral("Daylight"), QStringLiteral("Cloudy weather"),
                              QStringLiteral("Other light source"), QStringLiteral("3200 K"),
                              QStringLiteral("5500 K")}));
        // The keys run on without a hole: a skipped entry uses up no number.
        QCOMPARE(presets.multipliers.keys(), (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(presets.multipliers[0], (VNImageFilesRAW::Multipliers{{2.0, 1.0, 1.5}}));
        QCOMPARE(presets.multipliers[2], (VNImageFilesRAW::Multipliers{{1.0, 2.0, 2.0}}));
        QCOMPARE(presets.multipliers[3][2], double(2.4f) / double(1.0f));
        QCOMPARE(VNImageFilesRAW::LightSourceName(7), QStringLiteral("Unknown light source"));
    }
};

VARNEX_TEST_MAIN(TestRawMappings)
#include "tst_rawmappings.moc"
