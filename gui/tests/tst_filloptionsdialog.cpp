// The fill options dialog: its defaults, stored values out of range or of
// the wrong kind, the choices kept when it is accepted and not when it is
// cancelled, the thirteen blend modes, the brushes of each content for pixels
// and masks, the patterns listed from their folder in name order, and the
// pattern picker opened and closed from its button; the pattern picked is
// the application's at once, also when the dialog is cancelled.
#include "KLFillOptionsDialog.h"
#include "GuiTestFonts.h"
#include "PatternSelectWidget.h"
#include "VNApplication.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace
{
// The dialog and the tests work through the static functions of VNApplication, so the application
// object must be of that class. The lambda names its return type because new yields a
// VNApplication pointer where a QApplication pointer is wanted.
void FillDialogUseApplication()
{
    VarnexTest::SetApplicationFactory([](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}

// Ordered by pattern index, which is the order of the file names: a.png is red at 0, b.png green
// at 1 and c.png blue at 2.
const QColor FillDialogPatternColours[] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200)};

template <class T>
T* FillDialogChild(const KLFillOptionsDialog& dialog, const char* name)
{
    return dialog.findChild<T*>(QLatin1String(name));
}

// The position in this list is also the number kept under content/type, so the tests compare the
// result with stored values directly. -1 means that no button is checked.
int FillDialogContent(const KLFillOptionsDialog& dialog)
{
    const char* radios[] = {"m_pForeground", "m_pBackground", "m_pCustom", "m_pPattern"};
    for (int i = 0; i < 4; ++i)
        if (FillDialogChild<QRadioButton>(dialog, radios[i])->isChecked())
            return i;
    return -1;
}

// Answers the dialog's modal run with its OK or Cancel button.
int FillDialogRun(KLFillOptionsDialog& dialog, QDialogButtonBox::StandardButton button)
{
    // Queued before Exec because Exec blocks until the dialog closes; the timer then fires inside
    // the dialog's own event loop. Capturing the dialog by reference holds, since this function
    // does not return before that.
    QTimer::singleShot(0, &dialog, [&dialog, button] {
        FillDialogChild<QDialogButtonBox>(dialog, "m_pButtonBox")->button(button)->click();
    });
    return dialog.Exec();
}

// A key that was not stored has to come back as an invalid QVariant; the cancelled case of
// okSavesCancelKeeps depends on that.
QVariant FillDialogStored(const char* key)
{
    return VNApplication::GetUserValue(QLatin1String(key));
}
} // namespace

// Dialogs built here share state outside themselves: the stored user values, the application's
// pattern index and the static textures folder. init resets the first two, while the folder is set
// once, so a test that changes it has to put it back, as it does with the application's colours.
class tst_FillOptionsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
        QVERIFY(m_textures.isValid());
        // Written out of name order: the list is sorted by name.
        const char* names[] = {"b.png", "a.png", "c.png"};
        // Pairs each file with its colour by index: b.png gets 1, a.png gets 0 and c.png gets 2.
        // Sorted by name, the files then match FillDialogPatternColours.
        const int colours[] = {1, 0, 2};
        for (int i = 0; i < 3; ++i)
        {
            // One solid colour throughout, so a test can read whichever pixel it likes, and PNG is
            // lossless, so the colours can be compared exactly.
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(FillDialogPatternColours[colours[i]]);
            QVERIFY(image.save(m_textures.filePath(QLatin1String(names[i]))));
        }
        KLFillOptionsDialog::SetTexturesFolder(m_textures.path());
    }
    // QtTest runs this before each test function and again for each data row, so a row does not
    // see values saved by the one before. A missing file is no problem, as the result of remove is
    // not used.
    void init()
    {
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      QStringLiteral("/VarnexLabs/Varnex/user.ini"));
        VNApplication::SetTexturePatternIndex(0);
    }
    // The folder setting is static and would otherwise outlive m_textures, whose directory is
    // deleted together with the test object.
    void cleanupTestCase() { KLFillOptionsDialog::SetTexturesFolder(QString()); }

    void defaults()
    {
        KLFillOptionsDialog dialog(nullptr, Qt::WindowFlags());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Fill options"));
        QCOMPARE(FillDialogContent(dialog), 0);
        QCOMPARE(FillDialogChild<QComboBox>(dialog, "m_pBlendCombo")->currentText(), QStringLiteral("Normal"));
        QCOMPARE(dialog.GetOpacity(), 100);
        QCOMPARE(dialog.GetCompositionMode(), QPainter::CompositionMode_SourceOver);
        QCOMPARE(FillDialogChild<PatternSelectWidget>(dialog, "")->CurrentIndex(), 0);
        QVERIFY(dialog.findChild<PatternSelectWidget*>()->isHidden());
        QCOMPARE(dialog.GetFeather(), 0);
        QVERIFY(!dialog.IsAntialiased());
        QVERIFY(!FillDialogChild<QGroupBox>(dialog, "m_pRenderingGroup")->isHidden());
        QVERIFY(!FillDialogChild<QWidget>(dialog, "m_pFeatherSpn")->isEnabled());
        // The colour label and the pattern button are disabled because neither of their contents
        // is chosen; checking the custom button below enables the label.
        QVERIFY(!FillDialogChild<QWidget>(dialog, "m_pColorLbl")->isEnabled());
        QVERIFY(!FillDialogChild<QWidget>(dialog, "m_pPatternSelectBtn")->isEnabled());
        FillDialogChild<QRadioButton>(dialog, "m_pCustom")->setChecked(true);
        QVERIFY(FillDialogChild<QWidget>(dialog, "m_pColorLbl")->isEnabled());
        // Black is the custom colour when none is stored, and also when the stored value is not a
        // colour, as the "text" row of storedValues shows.
        QCOMPARE(dialog.GetContentsBrush(), QBrush(QColor(Qt::black)));
        dialog.SetRenderOptionsVisible(false);
        QVERIFY(FillDialogChild<QGroupBox>(dialog, "m_pRenderingGroup")->isHidden());
    }

    void storedValues_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("colour");
        QTest::addColumn<QVariant>("pattern");
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<QVariant>("opacity");
        QTest::addColumn<int>("content");
        QTest::addColumn<QColor>("custom");
        QTest::addColumn<int>("patternIndex");
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("opacityValue");
        QTest::newRow("in range") << QVariant(2) << QVariant(QColor(10, 20, 30)) << QVariant(1) << QVariant(6)
                                  << QVariant(40) << 2 << QColor(10, 20, 30) << 1 << 6 << 40;
        // Values above the range go to its upper end: content 7 becomes 3, pattern 9 becomes 2
        // with three patterns, mode 99 becomes 12 with thirteen modes, and opacity 250 becomes
        // 100.
        QTest::newRow("above") << QVariant(7) << QVariant(QColor(Qt::red)) << QVariant(9) << QVariant(99)
                               << QVariant(250) << 3 << QColor(Qt::red) << 2 << 12 << 100;
        QTest::newRow("below") << QVariant(-5) << QVariant(QColor(Qt::red)) << QVariant(-3) << QVariant(-1)
                               << QVariant(-5) << 0 << QColor(Qt::red) << 0 << 0 << 0;
        // A value of the wrong kind gives the default and not the number 0 that a failed
        // conversion would yield. Opacity shows the difference: "z" leads to 100, while -5 in the
        // row above is clamped to 0.
        QTest::newRow("text") << QVariant(QStringLiteral("many")) << QVariant(QStringLiteral("no colour"))
                              << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("y"))
                              << QVariant(QStringLiteral("z")) << 0 << QColor(Qt::black) << 0 << 0 << 100;
    }
    void storedValues()
    {
        QFETCH(QVariant, type);
        QFETCH(QVariant, colour);
        QFETCH(QVariant, pattern);
        QFETCH(QVariant, mode);
        QFETCH(QVariant, opacity);
        QFETCH(int, content);
        QFETCH(QColor, custom);
        QFETCH(int, patternIndex);
        QFETCH(int, modeIndex);
        QFETCH(int, opacityValue);
        // The values must be stored before the dialog is built, as that is when it reads them.
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/content/type"), type);
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/content/color"), colour);
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/content/pattern"), pattern);
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/blending/mode"), mode);
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/blending/opacity"), opacity);
        KLFillOptionsDialog dialog(nullptr, Qt::WindowFlags());
        QCOMPARE(FillDialogContent(dialog), content);
        // The content is compared before this line because checking the custom button changes it.
        // The switch is needed to make GetContentsBrush return the custom colour whatever content
        // was stored.
        FillDialogChild<QRadioButton>(dialog, "m_pCustom")->setChecked(true);
        QCOMPARE(dialog.GetContentsBrush().color(), custom);
        QCOMPARE(dialog.findChild<PatternSelectWidget*>()->CurrentIndex(), patternIndex);
        // The stored pattern becomes the application's.
        QCOMPARE(VNApplication::GetTexturePatternIndex(), patternIndex);
        QCOMPARE(FillDialogChild<QComboBox>(dialog, "m_pBlendCombo")->currentIndex(), modeIndex);
        QCOMPARE(dialog.GetOpacity(), opacityValue);
        // The slider is compared as well as the getter, so the two opacity controls have to agree
        // after loading.
        QCOMPARE(FillDialogChild<QSlider>(dialog, "m_pOpacitySlider")->value(), opacityValue);
    }

    void okSavesCancelKeeps_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void okSavesCancelKeeps()
    {
        QFETCH(bool, accept);
        {
            KLFillOptionsDialog dialog(nullptr, Qt::WindowFlags());
            FillDialogChild<QRadioButton>(dialog, "m_pPattern")->setChecked(true);
            dialog.SetCustomColor(QColor(1, 2, 3));
            dialog.findChild<PatternSelectWidget*>()->SelectItem(2);
            FillDialogChild<QComboBox>(dialog, "m_pBlendCombo")->setCurrentIndex(4);
            FillDialogChild<QSpinBox>(dialog, "m_pOpacitySpn")->setValue(33);
            QCOMPARE(FillDialogRun(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), accept ? 1 : 0);
        }
        // The pattern picked is the application's either way.
        QCOMPARE(VNApplication::GetTexturePatternIndex(), 2);
        if (!accept)
        {
            // init removed the stored values, so a cancelled dialog must leave these keys absent;
            // a default written back would fail here too.
            for (const char* key : {"FillOptionsDialog/content/type", "FillOptionsDialog/content/color",
                                    "FillOptionsDialog/content/pattern", "FillOptionsDialog/blending/mode",
                                    "FillOptionsDialog/blending/opacity"})
                QVERIFY(!FillDialogStored(key).isValid());
            return;
        }
        QCOMPARE(FillDialogStored("FillOptionsDialog/content/type").toInt(), 3);
        QCOMPARE(FillDialogStored("FillOptionsDialog/content/color").value<QColor>(), QColor(1, 2, 3));
        QCOMPARE(FillDialogStored("FillOptionsDialog/content/pattern").toInt(), 2);
        QCOMPARE(FillDialogStored("FillOptionsDialog/blending/mode").toInt(), 4);
        QCOMPARE(FillDialogStored("FillOptionsDialog/blending/opacity").toInt(), 33);
        // Closes the circle: a new dialog has to come up with the content and opacity the first
        // one saved.
        KLFillOptionsDialog again(nullptr, Qt::WindowFlags());
        QCOMPARE(FillDialogContent(again), 3);
        QCOMPARE(again.GetOpacity(), 33);
    }

    void blendModes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        // Text and mode are paired by position, and that position is also the number stored under
        // blending/mode. Reordering the entries would give saved settings another meaning.
        const QStringList texts{"Normal",     "Multiply",   "Screen",    "Overlay",    "Difference",
                                "Exclusion",  "Lighten colors", "Darken colors", "Soft light", "Hard light",
                                "Color dodge", "Color burn", "Addition"};
        const QPainter::CompositionMode modes[] = {
            QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Multiply,   QPainter::CompositionMode_Screen,
            QPainter::CompositionMode_Overlay,    QPainter::CompositionMode_Difference, QPainter::CompositionMode_Exclusion,
            QPainter::CompositionMode_Lighten,    QPainter::CompositionMode_Darken,     QPainter::CompositionMode_SoftLight,
            QPainter::CompositionMode_HardLight,  QPainter::CompositionMode_ColorDodge, QPainter::CompositionMode_ColorBurn,
            QPainter::CompositionMode_Plus};
        for (int i = 0; i < 13; ++i)
            QTest::newRow(qPrintable(texts.at(i))) << i << texts.at(i) << int(modes[i]);
    }
    void blendModes()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(int, mode);
        KLFillOptionsDialog dialog(nullptr, Qt::WindowFlags());
        auto* combo = FillDialogChild<QComboBox>(dialog, "m_pBlendCombo");
        QCOMPARE(combo->count(), 13);
        combo->setCurrentIndex(index);
        QCOMPARE(combo->currentText(), text);
        QCOMPARE(int(dialog.GetCompositionMode()), mode);
    }

    void brushesPerContent()
    {
        VNApplication::SetForeground(QColor(10, 20, 30));
        VNApplication::SetBackground(QColor(40, 50, 60));
        KLFillOptionsDialog dialog(nullptr, Qt::WindowFlags());
        dialog.SetCustomColor(QColor(70, 80, 90));
        const char* radios[] = {"m_pForeground", "m_pBackground", "m_pCustom"};
        const QColor pixels[] = {QColor(10, 20, 30), QColor(40, 50, 60), QColor(70, 80, 90)};
        // For a mask the foreground counts as white and the background as black, whatever colours
        // the application has; a custom colour is used unchanged.
        const QColor masks[] = {QColor(Qt::white), QColor(Qt::black), QColor(70, 80, 90)};
        for (int i = 0; i < 3; ++i)
        {
            FillDialogChild<QRadioButton>(dialog, radios[i])->setChecked(true);
            QCOMPARE(dialog.GetContentsBrush(), QBrush(pixels[i]));
            QCOMPARE(dialog.GetContentsMaskBrush(), QBrush(masks[i]));
        }
        FillDialogChild<QRadioButton>(dialog, "m_pPattern")->setChecked(true);
        // Index 1 is b.png in name order, so the texture has to be green. Pixels and masks both
        // get the pattern itself.
        dialog.findChild<PatternSelectWidget*>()->SelectItem(1);
        for (const QBrush& brush : {dialog.GetContentsBrush(), dialog.GetContentsMaskBrush()})
        {
            QCOMPARE(brush.style(), Qt::TexturePattern);
            QCOMPARE(brush.textureImage().pixelColor(3, 3), FillDialogPatternColours[1]);
        }
        // init does not reset the application's colours, so they are put back here for the tests
        // that follow.
        VNApplication::SetForeground(QColor(Qt::black));
        VNApplication::SetBackground(QColor(Qt::white));
    }

    void patternsInNameOrder()
    {
        KLFillOptionsDialog dialog(nullptr, Qt::WindowFlags());
        auto* picker = dialog.findChild<PatternSelectWidget*>();
        QCOMPARE(picker->ItemsCount(), 3u);
        // GetItemImage reports success and fills the image passed in, so the result is checked
        // before a pixel is read.
        for (int i = 0; i < 3; ++i)
        {
            QImage image;
            QVERIFY(picker->GetItemImage(i, image));
            QCOMPARE(image.pixelColor(0, 0), FillDialogPatternColours[i]);
        }
        // A pattern picked elsewhere shows here too.
        VNApplication::SetTexturePatternIndex(2);
        QCOMPARE(picker->CurrentIndex(), 2);
    }

    void withoutPatterns()
    {
        QTemporaryDir empty;
        // A subfolder that was never created, so the folder is missing and not just empty.
        KLFillOptionsDialog::SetTexturesFolder(empty.filePath(QStringLiteral("missing")));
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/content/type"), 3);
        // With no patterns there is no index to clamp 4 to. The content still stays on pattern,
        // and both brushes are default ones, which paint nothing.
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/content/pattern"), 4);
        {
            KLFillOptionsDialog dialog(nullptr, Qt::WindowFlags());
            QCOMPARE(dialog.findChild<PatternSelectWidget*>()->ItemsCount(), 0u);
            QCOMPARE(FillDialogContent(dialog), 3);
            QCOMPARE(dialog.GetContentsBrush(), QBrush());
            QCOMPARE(dialog.GetContentsMaskBrush(), QBrush());
        }
        KLFillOptionsDialog::SetTexturesFolder(m_textures.path());
    }

    void pickerFromItsButton()
    {
        KLFillOptionsDialog dialog(nullptr, Qt::WindowFlags());
        // The dialog has to be on screen here: the test checks real visibility and compares the
        // picker's position with global coordinates of the button.
        dialog.show();
        auto* picker = dialog.findChild<PatternSelectWidget*>();
        auto* button = FillDialogChild<QToolButton>(dialog, "m_pPatternSelectBtn");
        FillDialogChild<QRadioButton>(dialog, "m_pPattern")->setChecked(true);
        QVERIFY(button->isEnabled());
        QVERIFY(!button->icon().isNull());
        button->click();
        QVERIFY(button->isChecked());
        QVERIFY(picker->isVisible());
        // The picker belongs to the dialog as an object, which is why findChild reaches it, yet it
        // opens as a window of its own. Its position is therefore global: flush with the button's
        // left edge, one pixel below it.
        QVERIFY(picker->isWindow());
        QCOMPARE(picker->pos(), button->mapToGlobal(QPoint(0, button->height() + 1)));
        // The button is a toggle, so the second click unchecks it and closes the picker again.
        button->click();
        QVERIFY(!button->isChecked());
        QVERIFY(!picker->isVisible());

        // Hidden some other way, the picker unchecks its button.
        button->click();
        QVERIFY(picker->isVisible());
        // The link works both ways: the button opens and closes the picker, and hiding the picker
        // resets the button. Without that the next click would uncheck the button instead of
        // opening the picker.
        picker->hide();
        QVERIFY(!button->isChecked());

        // A double click on a pattern closes it.
        button->click();
        // The signal is emitted directly, so the test covers the dialog's answer to it and not the
        // mouse handling of the picker.
        emit picker->ItemDoubleClicked(1);
        QVERIFY(!button->isChecked());
        QVERIFY(!picker->isVisible());
    }

private:
    // Owns the folder with the three pattern files for the whole run; the directory is removed
    // when the test object is destroyed.
    QTemporaryDir m_textures;
};

// The setup function has to run before the application object is created, since the factory it
// registers is what creates it.
VARNEX_TEST_MAIN_WITH_SETUP(tst_FillOptionsDialog, FillDialogUseApplication)
#include "tst_filloptionsdialog.moc"
