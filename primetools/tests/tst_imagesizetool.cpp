// The image size dialog: the warnings of sizes beyond the canvas limits in
// each unit, the arithmetic of typed sizes, percentages and the constraint,
// Reset, the resolution field's bounds, and OK as one exact "Resize image"
// step, also when nothing changed; a failing push leaves the document as it
// was and loses nothing.
#include "ImageMenuTestSupport.h"

#include "imagemenu/ImageSizeTool.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

namespace ImageSizeToolTest
{
using namespace ImageMenuTest;

// Builds the expected box as title, bar and text. The DPI phrase appears just for units of length,
// since limits in pixels and percents do not depend on the resolution. The unit fills %4 in both
// sentences. All four arguments go into one call, so a percent sign inside one of them would not
// be taken for a marker.
QString SizeLimits(const char* unit, const QString& width, const QString& height)
{
    const bool physical = qstrcmp(unit, "pixels") != 0 && qstrcmp(unit, "percents") != 0;
    return QStringLiteral("Operation error|Cannot resize the image. Maximum dimension exceeded%1.\nThe width should "
                          "be in the range of %2 %4.\nThe height should be in the range of %3 %4.")
        .arg(physical ? QStringLiteral(" for the DPI value") : QString(), width, height, QLatin1String(unit));
}

// Reads the two pixel labels as "width x height" without spaces, for example "300x200". These show
// the size the dialog would apply, whatever unit the fields use.
QString PixelsShown(ImageSizeTool& dialog)
{
    return Control<QLabel>(&dialog, "m_pPixelWidth")->text() + QLatin1Char('x') +
           Control<QLabel>(&dialog, "m_pPixelHeight")->text();
}
} // namespace ImageSizeToolTest

namespace ImageSizeToolTest
{
class tst_ImageSizeTool : public QObject
{
    Q_OBJECT
private slots:
    void sizeBeyondTheLimits_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("constrained");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("pixels");
        QTest::addColumn<QString>("box");
        // The document is 3000 x 2000, so the constrained height is 20000 * 2 / 3 = 13333. The
        // limits respect the ratio too: a height of 1 needs a width of 1.5, shown as 2, and a
        // width of 10000 gives a height of 6667.
        QTest::newRow("pixels, constrained")
            << 0 << true << 72 << 20000.0 << "20000x13333" << SizeLimits("pixels", "2 - 10000", "1 - 6667");
        // Without the constraint the height stays at 2000 and both sides get the plain range of 1
        // to 10000.
        QTest::newRow("pixels, free")
            << 0 << false << 72 << 20000.0 << "20000x2000" << SizeLimits("pixels", "1 - 10000", "1 - 10000");
        // The larger side sets the maximum, 10000 / 3000 = 333.33 %, and the smaller side sets the
        // minimum, 1 / 2000 = 0.05 %. Both fields share these limits.
        QTest::newRow("percent, constrained") << 1 << true << 72 << 1000.0 << "30000x20000"
                                              << SizeLimits("percents", "0.05 - 333.33", "0.05 - 333.33");
        // Each side now has its own range. One pixel of 3000 is 0.033 %, rounded up to 0.04 so
        // that it still gives a whole pixel, and the height may grow to 10000 / 2000 = 500 %.
        QTest::newRow("percent, free")
            << 1 << false << 72 << 1000.0 << "30000x2000" << SizeLimits("percents", "0.04 - 333.33", "0.05 - 500");
        // At 300 DPI, 10000 pixels are 33.33 inches, and two thirds of that are 22.22. One pixel
        // is 0.0033 inches, which rounds up to 0.01.
        QTest::newRow("inches, constrained")
            << 2 << true << 300 << 100.0 << "30000x20000" << SizeLimits("inches", "0.01 - 33.33", "0.01 - 22.22");
        QTest::newRow("inches, free")
            << 2 << false << 300 << 100.0 << "30000x2000" << SizeLimits("inches", "0.01 - 33.33", "0.01 - 33.33");
        // 10000 mm / 25.4 * 300 gives 118110 pixels. The maximum 846.666 is cut to 846.66 and not
        // rounded to 846.67, which would exceed 10000 pixels. The minimum width of 1.5 pixels is
        // 0.127 mm, rounded up to 0.13.
        QTest::newRow("millimetres, constrained") << 3 << true << 300 << 10000.0 << "118110x78740"
                                                  << SizeLimits("millimeters", "0.13 - 846.66", "0.09 - 564.44");
        QTest::newRow("millimetres, free") << 3 << false << 300 << 10000.0 << "118110x2000"
                                           << SizeLimits("millimeters", "0.09 - 846.66", "0.09 - 846.66");
    }
    void sizeBeyondTheLimits()
    {
        QFETCH(int, unit);
        QFETCH(bool, constrained);
        QFETCH(int, dpi);
        QFETCH(double, width);
        QFETCH(QString, pixels);
        QFETCH(QString, box);
        Stage stage(QSize(3000, 2000), 0, dpi);
        ImageSizeTool dialog(&stage.handle, nullptr);
        // Four bytes a pixel: 3000 * 2000 * 4 = 24000000 bytes, which divided by 1048576 are 22.9.
        // No "was" part appears while the size is unchanged.
        QCOMPARE(Control<QGroupBox>(&dialog, "m_pDimensionGroup")->title(),
                 QStringLiteral("Pixel dimensions: 22.9 Mb"));
        Control<QCheckBox>(&dialog, "m_pConstrain")->setChecked(constrained);
        // The unit is chosen before the value so that the typed number is read in it. The height's
        // unit must follow the width's.
        Control<QComboBox>(&dialog, "m_pWidthUnits")->setCurrentIndex(unit);
        QCOMPARE(Control<QComboBox>(&dialog, "m_pHeightUnits")->currentIndex(), unit);
        Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(width);
        QCOMPARE(PixelsShown(dialog), pixels);

        // The answerer must be in place before OK is clicked, since the warning opens during that
        // click.
        MessageBoxAnswerer answerer({}, false);
        ClickOk(&dialog);
        QCOMPARE(answerer.boxes, QStringList{box});
        // A refused size leaves the dialog without a result and the document and its undo stack
        // untouched.
        QCOMPARE(dialog.Result(), 0);
        QCOMPARE(stage.Stack()->count(), 0);
        QCOMPARE(stage.document->GetSize(), QSize(3000, 2000));
    }

    void typedSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("constrained");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pixels");
        QTest::addColumn<double>("otherField");
        QTest::addColumn<QString>("title");
        // The height shows the width's 50 %, not the 50.98 % that 26 of 51 pixels are.
        QTest::newRow("half of an odd size") << QSize(101, 51) << true << 1 << "m_pNewWidth" << 50.0 << "51x26"
                                             << 50.0 << "Pixel dimensions: 5.2 Kb (was 20.1 Kb)";
        // The width keeps its 3000 pixels, and the title compares 3000 * 1000 * 4 bytes with the
        // size at opening.
        QTest::newRow("height alone, unconstrained") << QSize(3000, 2000) << false << 0 << "m_pNewHeight" << 1000.0
                                                     << "3000x1000" << 3000.0
                                                     << "Pixel dimensions: 11.4 Mb (was 22.9 Mb)";
        // The constraint also works from height to width: 100 of 200 rows halves the width from
        // 300 to 150.
        QTest::newRow("constrained height") << QSize(300, 200) << true << 0 << "m_pNewHeight" << 100.0 << "150x100"
                                            << 150.0 << "Pixel dimensions: 58.6 Kb (was 234.4 Kb)";
        // A zero is accepted while typing and shown as it is; the complaint comes with OK.
        QTest::newRow("zero pixels") << QSize(300, 200) << false << 0 << "m_pNewWidth" << 0.0 << "0x200" << 200.0
                                     << "Pixel dimensions: 0 b (was 234.4 Kb)";
    }
    void typedSizes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, constrained);
        QFETCH(int, unit);
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(QString, pixels);
        QFETCH(double, otherField);
        QFETCH(QString, title);
        Stage stage(size, 0);
        ImageSizeTool dialog(&stage.handle, nullptr);
        Control<QCheckBox>(&dialog, "m_pConstrain")->setChecked(constrained);
        Control<QComboBox>(&dialog, "m_pWidthUnits")->setCurrentIndex(unit);
        // The temporary byte array lives until the end of the whole statement, so its pointer
        // stays valid throughout the lookup.
        Control<QDoubleSpinBox>(&dialog, field.toLatin1().constData())->setValue(value);
        QCOMPARE(PixelsShown(dialog), pixels);
        const char* other = field == QLatin1String("m_pNewWidth") ? "m_pNewHeight" : "m_pNewWidth";
        QCOMPARE(Control<QDoubleSpinBox>(&dialog, other)->value(), otherField);
        QCOMPARE(Control<QGroupBox>(&dialog, "m_pDimensionGroup")->title(), title);
    }

    void zeroPixelsKeepTheDialogOpen()
    {
        Stage stage(QSize(300, 200), 0);
        ImageSizeTool dialog(&stage.handle, nullptr);
        Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(0.0);
        // The height falls to 0 as well, although the test never touches the check box: the
        // constraint is on when the dialog opens.
        QCOMPARE(PixelsShown(dialog), QStringLiteral("0x0"));
        MessageBoxAnswerer answerer({}, false);
        ClickOk(&dialog);
        QCOMPARE(answerer.boxes.size(), 1);
        QVERIFY(answerer.boxes.first().startsWith(QStringLiteral("Operation error|Cannot resize the image.")));
        QCOMPARE(dialog.Result(), 0);
        QCOMPARE(stage.Stack()->count(), 0);
    }

    void resetRestoresTheOpening()
    {
        Stage stage(QSize(300, 200), 0, 150);
        ImageSizeTool dialog(&stage.handle, nullptr);
        Control<QCheckBox>(&dialog, "m_pConstrain")->setChecked(false);
        // The pictures that mark the constraint are cleared while it is off. Reset must bring both
        // of them back.
        QVERIFY(Control<QLabel>(&dialog, "m_pConstrainDimensions")->pixmap(Qt::ReturnByValue).isNull());
        Control<QComboBox>(&dialog, "m_pWidthUnits")->setCurrentIndex(3);
        Control<QComboBox>(&dialog, "m_pResampleMethod")->setCurrentIndex(0);
        Control<QDoubleSpinBox>(&dialog, "m_pResolution")->setValue(200.0);
        // 20 mm at 200 DPI are about 157 pixels, so the dialog is well away from its opening state
        // before Reset is clicked.
        Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(20.0);
        QVERIFY(PixelsShown(dialog) != QStringLiteral("300x200"));

        Control<QPushButton>(&dialog, "m_pReset")->click();
        QCOMPARE(PixelsShown(dialog), QStringLiteral("300x200"));
        QCOMPARE(Control<QDoubleSpinBox>(&dialog, "m_pResolution")->value(), 150.0);
        QCOMPARE(Control<QComboBox>(&dialog, "m_pWidthUnits")->currentIndex(), 0);
        QCOMPARE(Control<QComboBox>(&dialog, "m_pHeightUnits")->currentIndex(), 0);
        QCOMPARE(Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->value(), 300.0);
        // Back in pixels, the field also returns to whole numbers.
        QCOMPARE(Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->decimals(), 0);
        QCOMPARE(Control<QComboBox>(&dialog, "m_pResampleMethod")->currentText(), QStringLiteral("Bicubic"));
        QVERIFY(Control<QCheckBox>(&dialog, "m_pConstrain")->isChecked());
        QVERIFY(!Control<QLabel>(&dialog, "m_pConstrainDimensions")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!Control<QLabel>(&dialog, "m_pConstrainProportions")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(Control<QGroupBox>(&dialog, "m_pDimensionGroup")->title(),
                 QStringLiteral("Pixel dimensions: 234.4 Kb"));
    }

    void resolutionOutsideTheFieldIsWrittenClamped_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("written");
        // The field runs from 1 to 3200. A document outside that range is clamped as soon as the
        // dialog opens, and OK writes the clamped number back even though nothing was typed.
        QTest::newRow("above 3200") << 5000 << 3200;
        QTest::newRow("zero") << 0 << 1;
    }
    void resolutionOutsideTheFieldIsWrittenClamped()
    {
        QFETCH(int, dpi);
        QFETCH(int, written);
        Stage stage(QSize(30, 20), 1, dpi);
        ImageSizeTool dialog(&stage.handle, nullptr);
        QCOMPARE(Control<QDoubleSpinBox>(&dialog, "m_pResolution")->value(), double(written));
        ClickOk(&dialog);
        QCOMPARE(dialog.Result(), 1);
        QCOMPARE(stage.document->GetDPI(), written);
        // OK without a change of size is still one step.
        QCOMPARE(stage.Stack()->count(), 1);
        QCOMPARE(stage.Stack()->undoText(), QStringLiteral("Resize image"));
        QCOMPARE(stage.document->GetSize(), QSize(30, 20));
    }

    void doublingIsUndoneBitExact()
    {
        Stage stage(QSize(40, 30));
        const QList<LayerState> before = stage.Layers();
        ImageSizeTool dialog(&stage.handle, nullptr);
        // Method 0 is nearest neighbour, which copies source pixels without mixing them. That
        // makes the expected pixels below exact.
        Control<QComboBox>(&dialog, "m_pResampleMethod")->setCurrentIndex(0);
        Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(80.0);
        QCOMPARE(PixelsShown(dialog), QStringLiteral("80x60"));
        ClickOk(&dialog);
        QCOMPARE(dialog.Result(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(stage.Stack()->count(), 1);
        QCOMPARE(stage.Stack()->undoText(), QStringLiteral("Resize image"));
        QCOMPARE(stage.document->GetSize(), QSize(80, 60));
        const LayerState doubled = ReadLayer(stage.document, 1);
        QCOMPARE(doubled.rect, QRect(0, 0, 80, 60));
        // Nearest neighbour: each source pixel becomes a 2 x 2 block.
        QCOMPARE(CropToolTest::PixelAt(doubled, QPoint(79, 59)), Pattern(39, 29));
        // Halving the position and dropping the remainder gives the source: (2, 1) comes from (1,
        // 0), and (79, 59) above from (39, 29).
        QCOMPARE(CropToolTest::PixelAt(doubled, QPoint(2, 1)), Pattern(1, 0));

        stage.Stack()->undo();
        QCOMPARE(stage.document->GetSize(), QSize(40, 30));
        QCOMPARE(stage.Layers(), before);
        // Redo must give the very pixels of the first run, not merely the same size.
        stage.Stack()->redo();
        QCOMPARE(ReadLayer(stage.document, 1), doubled);
    }

    void failingPushLosesNothing_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("box");
        // A std::exception ends with the message box; any other exception adds the line about
        // stopping and is passed on to the caller.
        QTest::newRow("std::exception") << true
                                        << "Operation error|Cannot resize the image. Unexpected error occurred.";
        QTest::newRow("anything else")
            << false << "Operation error|Cannot resize the image. Unexpected error occurred.\nApplication will stop!";
    }
    void failingPushLosesNothing()
    {
        QFETCH(bool, standard);
        QFETCH(QString, box);
        Stage stage(QSize(40, 30));
        const QList<LayerState> before = stage.Layers();
        ImageSizeTool dialog(&stage.handle, nullptr);
        Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(80.0);
        // Connected after the dialog is set up, so that the coming push is what throws.
        const QMetaObject::Connection throwing = ThrowOnPush(stage.Stack(), standard);
        MessageBoxAnswerer answerer({}, false);
        // ignoreMessage also demands the message: the test fails if the debug line with the
        // matching text is not printed.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(standard ? "Unexpected exception: .*ImageSizeTool.*push refused"
                                                                     : "Unexpected unknown exception: .*ImageSizeTool"));
        // The slot is invoked directly, which gives an exception a straight path to this test. The
        // standard one has to be handled inside OnAccept, while the other is thrown as an int and
        // must arrive here after the box was shown.
        if (standard)
            QMetaObject::invokeMethod(&dialog, "OnAccept");
        else
            QVERIFY_EXCEPTION_THROWN(QMetaObject::invokeMethod(&dialog, "OnAccept"), int);
        QObject::disconnect(throwing);
        QCOMPARE(answerer.boxes, QStringList{box});
        QCOMPARE(stage.Stack()->count(), 0);
        QCOMPARE(stage.document->GetSize(), QSize(40, 30));
        QCOMPARE(stage.Layers(), before);
    }

    void hugeTypedSizeSaturates()
    {
        // 100000 inches of a 1 x 10000 document ask for 7.2e10 pixels of height.
        Stage stage(QSize(1, 10000), 0);
        ImageSizeTool dialog(&stage.handle, nullptr);
        Control<QComboBox>(&dialog, "m_pWidthUnits")->setCurrentIndex(2);
        // At 72 DPI this is a width of 7200000 pixels, which still fits.
        Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(100000.0);
        // The height stops at 1073741824, which is 2 to the power of 30, so it does not overflow
        // an int.
        QCOMPARE(PixelsShown(dialog), QStringLiteral("7200000x1073741824"));
        // The byte count needs more than 32 bits: 7200000 * 2^30 * 4 bytes are 28800000 units of
        // 2^30.
        QCOMPARE(Control<QGroupBox>(&dialog, "m_pDimensionGroup")->title(),
                 QStringLiteral("Pixel dimensions: 28800000.0 Gb (was 39.1 Kb)"));
        MessageBoxAnswerer answerer({}, false);
        ClickOk(&dialog);
        // One size alone fits this ratio, 1 x 10000. One pixel is 0.0139 inches, which gives 0.02
        // rounded up as the minimum and 0.01 cut off as the maximum. The height of 138.888 inches
        // gives 138.89 and 138.88 in the same way.
        QCOMPARE(answerer.boxes, QStringList{SizeLimits("inches", "0.02 - 0.01", "138.89 - 138.88")});
        QCOMPARE(stage.Stack()->count(), 0);
    }
};
} // namespace ImageSizeToolTest

using ImageSizeToolTest::tst_ImageSizeTool;

VARNEX_TEST_MAIN(tst_ImageSizeTool)
#include "tst_imagesizetool.moc"
