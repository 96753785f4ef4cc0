// The JPEG, PNG and TIFF option widgets: their controls by object name, the
// record their controls give, and records shown in the controls and read back.

#include "FormatPanelsTestAbi.h"
#include "FormatPanelsTestControls.h"
#include "VarnexTestLog.h"
#include "FormatPanelsTestRecords.h"
#include "VNJPEGCompressionWidget.h"
#include "VNPNGCompressionWidget.h"
#include "VNTIFFCompressionWidget.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <memory>

namespace
{
// Turns the kind column of the data tables into a new widget, owned by the caller through the base
// class, so one test body drives JPEG, PNG and TIFF alike. A kind other than "jpeg" and "png"
// gives the TIFF widget, so a misspelt kind shows up as missing or different controls and not as
// an error here.
std::unique_ptr<VNFormatCompressionWidget> MakeFormatWidget(const QString& kind)
{
    if (kind == QLatin1String("jpeg"))
        return std::make_unique<VNJPEGCompressionWidget>();
    if (kind == QLatin1String("png"))
        return std::make_unique<VNPNGCompressionWidget>();
    return std::make_unique<VNTIFFCompressionWidget>();
}

// The radio buttons of the three widgets in one list, used to ask which are checked after a
// restore. Case matters: PNG has m_pGrayscale and m_pRGB8bit where TIFF has m_pGrayScale and
// m_pRGB8Bit. The expected lists of the TIFF rows name the colour space before the compression, as
// this list does, and string lists compare equal only in the same order.
const QStringList& WidgetRadioNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList names{
        QStringLiteral("m_pIntDCTRadioButton"), QStringLiteral("m_pFastDCTRadioButton"),
        QStringLiteral("m_pFloatDCTRadioButton"), QStringLiteral("m_pGrayscale"), QStringLiteral("m_pRGB8bit"),
        QStringLiteral("m_pRGBA8bit"), QStringLiteral("m_pGrayScale"), QStringLiteral("m_pRGB8Bit"),
        QStringLiteral("m_pCMYK"), QStringLiteral("m_pUncompressed"), QStringLiteral("m_pPackBits"),
        QStringLiteral("m_pLZW")};
    return names;
}
} // namespace

// Drives the three option widgets through their controls, their byte records and their typed
// settings. Qt Test runs the private slots in the order of declaration and calls a slot once for
// each row of the function with the same name plus _data. The widgets are locals of the test
// functions, so nothing a row changes reaches the next one.
class tst_FormatWidgets : public QObject
{
    Q_OBJECT

private slots:
    void baseOperationsFollowQWidgets();
    void controlsByObjectName_data();
    void controlsByObjectName();
    void formsSitInTheirAreas();
    void sliderAndSpinBoxFollowEachOther_data();
    void sliderAndSpinBoxFollowEachOther();
    void controlsGiveTheRecord_data();
    void controlsGiveTheRecord();
    void recordShownAndReadBack_data();
    void recordShownAndReadBack();
    void typedSettingsRoundTrip();
};

// Pins the order of the virtual functions: the slot after QWidget's last one must serialise and
// the next must restore. A virtual function declared between them, or the two swapped, changes the
// indexes and fails here although the source still compiles.
void tst_FormatWidgets::baseOperationsFollowQWidgets()
{
    // Serialising first, restoring second, directly behind the operations of
    // QWidget, to which the settings page adds none.
    struct LastOfQWidget : QWidget
    {
        // focusNextPrevChild is protected in QWidget, so its address can be taken only through a
        // derived class; hence this local struct.
        static std::ptrdiff_t Index() { return FormatPanelsTest::VirtualIndex(&LastOfQWidget::focusNextPrevChild); }
    };
    const std::ptrdiff_t serialize = FormatPanelsTest::VirtualIndex(&VNFormatCompressionWidget::SerializeSettings);
    QCOMPARE(serialize, LastOfQWidget::Index() + 1);
    QCOMPARE(FormatPanelsTest::VirtualIndex(&VNFormatCompressionWidget::RestoreSettings), serialize + 1);
}

void tst_FormatWidgets::controlsByObjectName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // Left empty for sliders, spin boxes and lines, which skips the comparison of the text.
    QTest::addColumn<QString>("text");
    // -1 for controls that cannot be checked.
    QTest::addColumn<int>("checked");
    // The control's own hidden flag. A child that was not hidden explicitly has it false even
    // while its window has not been shown.
    QTest::addColumn<bool>("hidden");

    QTest::newRow("jpeg label") << "jpeg" << "label" << "QLabel" << "Quality:" << -1 << false;
    QTest::newRow("jpeg slider") << "jpeg" << "m_pQualitySlider" << "QSlider" << "" << -1 << false;
    QTest::newRow("jpeg spin box") << "jpeg" << "m_pQualitySpinBox" << "QSpinBox" << "" << -1 << false;
    QTest::newRow("jpeg small file") << "jpeg" << "label_2" << "QLabel" << "small file" << -1 << false;
    QTest::newRow("jpeg large file") << "jpeg" << "label_3" << "QLabel" << "large file" << -1 << false;
    QTest::newRow("jpeg progressive") << "jpeg" << "m_pProgressiveJPEGCheckBox" << "QCheckBox" << "Progressive JPEG"
                                      << 0 << false;
    QTest::newRow("jpeg line") << "jpeg" << "line_2" << "QFrame" << "" << -1 << false;
    QTest::newRow("jpeg huffman") << "jpeg" << "m_pOptimizeHuffmanCheckBox" << "QCheckBox" << "Optimize Huffman table"
                                  << 0 << false;
    // None of the three DCT buttons starts checked. That state has its own number in the record,
    // 3, as the row "jpeg new" of controlsGiveTheRecord expects.
    QTest::newRow("jpeg int dct") << "jpeg" << "m_pIntDCTRadioButton" << "QRadioButton" << "Integer DCT method" << 0
                                  << false;
    QTest::newRow("jpeg fast dct") << "jpeg" << "m_pFastDCTRadioButton" << "QRadioButton"
                                   << "Fast integer DCT method" << 0 << false;
    QTest::newRow("jpeg float dct") << "jpeg" << "m_pFloatDCTRadioButton" << "QRadioButton"
                                    << "Floating point DCT method" << 0 << false;

    QTest::newRow("png label") << "png" << "label" << "QLabel" << "Compression:" << -1 << false;
    QTest::newRow("png slider") << "png" << "m_pCompressionSlider" << "QSlider" << "" << -1 << false;
    QTest::newRow("png spin box") << "png" << "m_pCompressionSpinBox" << "QSpinBox" << "" << -1 << false;
    // The two captions change places against JPEG: a low compression level means a large file,
    // while a low JPEG quality means a small one.
    QTest::newRow("png large file") << "png" << "label_2" << "QLabel" << "large file" << -1 << false;
    QTest::newRow("png small file") << "png" << "label_3" << "QLabel" << "small file" << -1 << false;
    QTest::newRow("png line") << "png" << "line_4" << "QFrame" << "" << -1 << false;
    QTest::newRow("png grayscale hidden") << "png" << "m_pGrayscale" << "QRadioButton" << "Grayscale" << 0 << true;
    QTest::newRow("png rgb") << "png" << "m_pRGB8bit" << "QRadioButton" << "RGB 8-bit" << 0 << false;
    // RGBA and the ICC box start checked, which matches the record Png(0, 0, 3, true) of the row
    // "png new".
    QTest::newRow("png rgba") << "png" << "m_pRGBA8bit" << "QRadioButton" << "RGB 8-bit+Alpha" << 1 << false;
    QTest::newRow("png icc") << "png" << "m_pICCProfile" << "QCheckBox" << "Embed ICC color profile" << 1 << false;

    QTest::newRow("tiff grayscale hidden") << "tiff" << "m_pGrayScale" << "QRadioButton" << "Grayscale" << 0 << true;
    QTest::newRow("tiff rgb") << "tiff" << "m_pRGB8Bit" << "QRadioButton" << "RGB 8-bit" << 1 << false;
    QTest::newRow("tiff cmyk hidden") << "tiff" << "m_pCMYK" << "QRadioButton" << "CMYK" << 0 << true;
    QTest::newRow("tiff uncompressed") << "tiff" << "m_pUncompressed" << "QRadioButton" << "Uncompressed" << 1
                                       << false;
    QTest::newRow("tiff packbits") << "tiff" << "m_pPackBits" << "QRadioButton" << "PackBits Compressed" << 0 << false;
    QTest::newRow("tiff lzw") << "tiff" << "m_pLZW" << "QRadioButton" << "LZW Compressed" << 0 << false;
    // The object name is the same as in the PNG widget, but here the box starts unchecked.
    QTest::newRow("tiff icc") << "tiff" << "m_pICCProfile" << "QCheckBox" << "Embed ICC color profile" << 0 << false;
}

void tst_FormatWidgets::controlsByObjectName()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(int, checked);
    QFETCH(bool, hidden);

    const std::unique_ptr<VNFormatCompressionWidget> widget = MakeFormatWidget(kind);
    // Asking for the whole list also catches two controls with one name, which findChild would
    // hide by returning the first. The size check returns on a mismatch, so first() is not reached
    // with an empty list.
    const QList<QWidget*> found = widget->findChildren<QWidget*>(name);
    QCOMPARE(found.size(), 1);
    QWidget* control = found.first();
    // Compares the exact class and not a base class: a QLabel is also a QFrame, but it would not
    // pass for the line rows.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    // Read through the meta-object, so labels and buttons need no cast to their own types.
    if (!text.isEmpty())
        QCOMPARE(control->property("text").toString(), text);
    // The cast result is used without a check, so a row may give 0 or 1 only for a control derived
    // from QAbstractButton.
    if (checked >= 0)
        QCOMPARE(qobject_cast<QAbstractButton*>(control)->isChecked(), checked == 1);
    QCOMPARE(control->isHidden(), hidden);
}

// Searches from the areas and not from the widget, so a control found this way is known to sit
// below that area. A null pointer fails QVERIFY.
void tst_FormatWidgets::formsSitInTheirAreas()
{
    VNJPEGCompressionWidget jpeg;
    QVERIFY(jpeg.GetGeneralContent()->findChild<QSlider*>(QStringLiteral("m_pQualitySlider")));
    QVERIFY(jpeg.GetAdvancedContent()->findChild<QAbstractButton*>(QStringLiteral("m_pFloatDCTRadioButton")));
    QVERIFY(jpeg.GetFooterContent()->isHidden());
    QCOMPARE(jpeg.GetGeneralContent()->minimumWidth(), 314);

    VNPNGCompressionWidget png;
    QVERIFY(png.GetGeneralContent()->findChild<QSlider*>(QStringLiteral("m_pCompressionSlider")));
    QVERIFY(png.GetAdvancedContent()->findChild<QAbstractButton*>(QStringLiteral("m_pICCProfile")));
    QVERIFY(png.GetFooterContent()->isHidden());

    // TIFF: everything in the general area, and no way to the advanced view.
    VNTIFFCompressionWidget tiff;
    QVERIFY(tiff.GetGeneralContent()->findChild<QAbstractButton*>(QStringLiteral("m_pLZW")));
    // children() lists layouts and other objects besides widgets, so the advanced area must not
    // even have a layout.
    QVERIFY(tiff.GetAdvancedContent()->children().isEmpty());
    // The button still exists in the TIFF widget and is merely hidden. The JPEG check that follows
    // shows that the hiding is not common to the kinds.
    QVERIFY(tiff.findChild<QPushButton*>(QStringLiteral("KLSettingsWidgetButton"))->isHidden());
    QVERIFY(!jpeg.findChild<QPushButton*>(QStringLiteral("KLSettingsWidgetButton"))->isHidden());
}

void tst_FormatWidgets::sliderAndSpinBoxFollowEachOther_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    QTest::newRow("jpeg quality") << "jpeg" << "m_pQualitySlider" << "m_pQualitySpinBox" << 1 << 100;
    QTest::newRow("png level") << "png" << "m_pCompressionSlider" << "m_pCompressionSpinBox" << 0 << 9;
}

// Moves the two controls in turn and reads the partner after each move, so both directions of the
// link are covered, at the ends of the range and beyond them.
void tst_FormatWidgets::sliderAndSpinBoxFollowEachOther()
{
    QFETCH(QString, kind);
    QFETCH(QString, slider);
    QFETCH(QString, spinBox);
    QFETCH(int, minimum);
    QFETCH(int, maximum);

    const std::unique_ptr<VNFormatCompressionWidget> widget = MakeFormatWidget(kind);
    auto* s = widget->findChild<QSlider*>(slider);
    auto* b = widget->findChild<QSpinBox*>(spinBox);
    s->setValue(minimum);
    QCOMPARE(b->value(), minimum);
    b->setValue(maximum);
    QCOMPARE(s->value(), maximum);
    // Below the range: -4 for JPEG and -5 for PNG. QSlider clamps to its minimum, and the box must
    // follow from the maximum down to 1 or 0.
    s->setValue(minimum - 5);
    QCOMPARE(b->value(), minimum);
    // Above the range: 150 for JPEG and 59 for PNG, which must arrive at the slider as 100 and 9.
    b->setValue(maximum + 50);
    QCOMPARE(s->value(), maximum);
    // An ordinary value last, 2 or 1, shows that the link still works after the clamped ones.
    b->setValue(minimum + 1);
    QCOMPARE(s->value(), minimum + 1);
}

// The controls column is a list of name=value steps parted by semicolons. Later steps can undo
// earlier ones, so their order belongs to the case.
void tst_FormatWidgets::controlsGiveTheRecord_data()
{
    using namespace FormatPanelsTest;
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QByteArray>("expected");

    // The arguments are quality, DCT method, progressive and Huffman. DCT is 0 for integer, 1 for
    // fast, 2 for floating point and 3 when no button is checked.
    QTest::newRow("jpeg new") << "jpeg" << "" << Jpeg(75, 3, false, false).Serialize();
    QTest::newRow("jpeg slider 1, progressive, huffman, integer")
        << "jpeg" << "m_pQualitySlider=1;m_pProgressiveJPEGCheckBox=1;m_pOptimizeHuffmanCheckBox=1;m_pIntDCTRadioButton=1"
        << Jpeg(1, 0, true, true).Serialize();
    QTest::newRow("jpeg spin box 100, fast") << "jpeg" << "m_pQualitySpinBox=100;m_pFastDCTRadioButton=1"
                                             << Jpeg(100, 1, false, false).Serialize();
    // The second button must take the check from the first, which gives 2 and not 0.
    QTest::newRow("jpeg float after integer") << "jpeg" << "m_pIntDCTRadioButton=1;m_pFloatDCTRadioButton=1"
                                              << Jpeg(75, 2, false, false).Serialize();

    // The arguments are level, interlace, colour space and ICC profile. Colour space 2 is RGB and
    // 3 is RGBA.
    QTest::newRow("png new") << "png" << "" << Png(0, 0, 3, true).Serialize();
    QTest::newRow("png spin box 9, RGB, no ICC") << "png" << "m_pCompressionSpinBox=9;m_pRGB8bit=1;m_pICCProfile=0"
                                                 << Png(9, 0, 2, false).Serialize();
    QTest::newRow("png slider 4, back to RGBA") << "png" << "m_pCompressionSlider=4;m_pRGB8bit=1;m_pRGBA8bit=1"
                                                << Png(4, 0, 3, true).Serialize();
    // The widget has a grey button but does not report it: with it checked the record still says
    // 3, as for RGBA.
    QTest::newRow("png hidden greyscale reads 3") << "png" << "m_pGrayscale=1" << Png(0, 0, 3, true).Serialize();

    // A new TIFF widget is uncompressed, although a new record is PackBits.
    QTest::newRow("tiff new") << "tiff" << "" << Tiff(0, 1, false).Serialize();
    QTest::newRow("tiff PackBits with ICC") << "tiff" << "m_pPackBits=1;m_pICCProfile=1"
                                            << Tiff(1, 1, true).Serialize();
    QTest::newRow("tiff LZW") << "tiff" << "m_pLZW=1" << Tiff(2, 1, false).Serialize();
    // Neither hidden button changes the colour space in the record, which stays at 1 for RGB.
    QTest::newRow("tiff hidden CMYK reads RGB") << "tiff" << "m_pCMYK=1;m_pGrayScale=1"
                                                << Tiff(0, 1, false).Serialize();
}

void tst_FormatWidgets::controlsGiveTheRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, controls);
    QFETCH(QByteArray, expected);

    const std::unique_ptr<VNFormatCompressionWidget> widget = MakeFormatWidget(kind);
    QVERIFY(FormatPanelsTest::ApplyControls(widget.get(), controls));
    // Hex with a space between the bytes lets a failure message show which byte differs.
    QCOMPARE(widget->SerializeSettings().toHex(' '), expected.toHex(' '));
}

// Each row prepares controls, restores a record, then states the checked buttons, the record read
// back and the logged messages. The record read back differs from the one restored where the
// widget has no control for a value or the value is out of range.
void tst_FormatWidgets::recordShownAndReadBack_data()
{
    using namespace FormatPanelsTest;
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QByteArray>("readBack");
    QTest::addColumn<QStringList>("log");

    const QStringList none;
    // Expected only for a record of another format; an empty record falls back without a message.
    const QStringList wrong{QStringLiteral("Wrong data to restore file options.")};

    QTest::newRow("jpeg every field") << "jpeg" << "" << Jpeg(90, 0, true, true).Serialize()
                                      << QStringList{"m_pIntDCTRadioButton"} << Jpeg(90, 0, true, true).Serialize()
                                      << none;
    QTest::newRow("jpeg fast replaces float") << "jpeg" << "m_pFloatDCTRadioButton=1"
                                              << Jpeg(10, 1, false, true).Serialize()
                                              << QStringList{"m_pFastDCTRadioButton"}
                                              << Jpeg(10, 1, false, true).Serialize() << none;
    // No button stands for 7, so the integer button checked before must lose its check too. With
    // none checked the widget reads back 3, not the 7 it was given.
    QTest::newRow("jpeg DCT 7 unchecks all") << "jpeg" << "m_pIntDCTRadioButton=1"
                                             << Jpeg(50, 7, false, false).Serialize() << QStringList()
                                             << Jpeg(50, 3, false, false).Serialize() << none;
    QTest::newRow("jpeg empty shows the fallback") << "jpeg" << "m_pQualitySlider=3;m_pProgressiveJPEGCheckBox=1"
                                                   << QByteArray() << QStringList()
                                                   << Jpeg(75, 3, false, false).Serialize() << none;
    // A PNG record given to the JPEG widget: the quality of 3 set before is replaced by the
    // fallback of 75, and the message is logged.
    QTest::newRow("jpeg foreign shows the fallback") << "jpeg" << "m_pQualitySlider=3" << Png(5, 0, 2, true).Serialize()
                                                     << QStringList() << Jpeg(75, 3, false, false).Serialize() << wrong;
    QTest::newRow("jpeg quality beyond the range") << "jpeg" << "" << Jpeg(150, 2, false, false).Serialize()
                                                   << QStringList{"m_pFloatDCTRadioButton"}
                                                   << Jpeg(100, 2, false, false).Serialize() << none;

    // Interlace has no control in the widget, so the 1 is lost and reads back as 0 while the other
    // fields survive.
    QTest::newRow("png interlace reads back 0") << "png" << "" << Png(6, 1, 2, false).Serialize()
                                                << QStringList{"m_pRGB8bit"} << Png(6, 0, 2, false).Serialize()
                                                << none;
    QTest::newRow("png greyscale checks the hidden button") << "png" << "" << Png(2, 0, 0, true).Serialize()
                                                            << QStringList{"m_pGrayscale"}
                                                            << Png(2, 0, 3, true).Serialize() << none;
    QTest::newRow("png RGBA after RGB") << "png" << "m_pRGB8bit=1" << Png(7, 0, 3, true).Serialize()
                                        << QStringList{"m_pRGBA8bit"} << Png(7, 0, 3, true).Serialize() << none;
    // Colour space 1 matches no button. With none checked the widget gives 3, so reading back
    // turns an unknown space into RGBA.
    QTest::newRow("png unknown space unchecks all") << "png" << "" << Png(3, 0, 1, true).Serialize() << QStringList()
                                                    << Png(3, 0, 3, true).Serialize() << none;
    // The fallback level is 1, although a new PNG widget that has restored nothing stands at 0.
    QTest::newRow("png empty shows level 1") << "png" << "m_pCompressionSpinBox=8" << QByteArray()
                                             << QStringList{"m_pRGBA8bit"} << Png(1, 0, 3, true).Serialize() << none;

    QTest::newRow("tiff uncompressed RGB") << "tiff" << "m_pLZW=1" << Tiff(0, 1, false).Serialize()
                                           << QStringList{"m_pRGB8Bit", "m_pUncompressed"}
                                           << Tiff(0, 1, false).Serialize() << none;
    QTest::newRow("tiff LZW with ICC") << "tiff" << "" << Tiff(2, 1, true).Serialize()
                                       << QStringList{"m_pRGB8Bit", "m_pLZW"} << Tiff(2, 1, true).Serialize() << none;
    QTest::newRow("tiff PackBits") << "tiff" << "" << Tiff(1, 1, false).Serialize()
                                   << QStringList{"m_pRGB8Bit", "m_pPackBits"} << Tiff(1, 1, false).Serialize()
                                   << none;
    // Colour space 2 is shown by the hidden CMYK button, yet reads back as 1.
    QTest::newRow("tiff CMYK checks the hidden button") << "tiff" << "" << Tiff(1, 2, false).Serialize()
                                                        << QStringList{"m_pCMYK", "m_pPackBits"}
                                                        << Tiff(1, 1, false).Serialize() << none;
    QTest::newRow("tiff empty shows PackBits") << "tiff" << "m_pLZW=1;m_pICCProfile=1" << QByteArray()
                                               << QStringList{"m_pRGB8Bit", "m_pPackBits"}
                                               << Tiff(1, 1, false).Serialize() << none;
}

void tst_FormatWidgets::recordShownAndReadBack()
{
    QFETCH(QString, kind);
    QFETCH(QString, before);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, checked);
    QFETCH(QByteArray, readBack);
    QFETCH(QStringList, log);

    const std::unique_ptr<VNFormatCompressionWidget> widget = MakeFormatWidget(kind);
    QVERIFY(FormatPanelsTest::ApplyControls(widget.get(), before));
    // Created after the controls are prepared and directly before the restore, whose messages are
    // the ones compared.
    VarnexTestLog capture;
    widget->RestoreSettings(record);
    QCOMPARE(VarnexTestLog::Messages(), log);
    QCOMPARE(FormatPanelsTest::CheckedOf(widget.get(), WidgetRadioNames()), checked);
    QCOMPARE(widget->SerializeSettings().toHex(' '), readBack.toHex(' '));
}

// The same round trip through the typed settings instead of bytes. The numbers differ from those
// of new widgets, for instance 42 against 75, so a SetSettings without effect would fail.
void tst_FormatWidgets::typedSettingsRoundTrip()
{
    VNJPEGCompressionWidget jpeg;
    jpeg.SetSettings(FormatPanelsTest::Jpeg(42, 2, true, false));
    // Looks at the control itself, so settings merely stored and handed back would not be enough.
    QCOMPARE(jpeg.findChild<QSpinBox*>(QStringLiteral("m_pQualitySpinBox"))->value(), 42);
    const VNJPEGCompressionSettings j = jpeg.GetSettings();
    QCOMPARE(j.m_quality, 42);
    QCOMPARE(j.m_dctMethod, 2);
    QCOMPARE(j.m_progressive, true);
    QCOMPARE(j.m_reserved, 0);
    // The text gives the quality in percent, then the progressive flag, then DCT method 2 as
    // "float". Huffman is off here and adds no part.
    QCOMPARE(j.DecodeCompressionSettings(), QStringLiteral("42%, Progressive, float"));

    VNPNGCompressionWidget png;
    png.SetSettings(FormatPanelsTest::Png(5, 0, 2, false));
    QCOMPARE(png.findChild<QSlider*>(QStringLiteral("m_pCompressionSlider"))->value(), 5);
    const VNPNGCompressionSettings p = png.GetSettings();
    QCOMPARE(p.m_compressionLevel, 5);
    QCOMPARE(p.m_colorSpace, 2);
    QCOMPARE(p.m_embedICCProfile, false);

    VNTIFFCompressionWidget tiff;
    tiff.SetSettings(FormatPanelsTest::Tiff(2, 1, true));
    const VNTIFFCompressionSettings t = tiff.GetSettings();
    QCOMPARE(t.m_compression, 2);
    QCOMPARE(t.m_colorSpace, 1);
    QCOMPARE(t.m_embedICCProfile, true);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it.
VARNEX_TEST_MAIN(tst_FormatWidgets)
#include "tst_formatwidgets.moc"
