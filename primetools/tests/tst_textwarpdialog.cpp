// The warp text dialog: each control's move lands in its field with the
// slider and the spin box agreeing and one announcement; a loaded
// transformation and amounts outside the controls survive other moves,
// non-finite amounts show as 0 and stay; OK, Cancel and Escape.
#include "TextToolTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

#include <cmath>

namespace
{
// Gives each field as a number, so that one comparison serves all rows: the style as its index,
// the orientation as 1 for vertical and 0 for horizontal. Any name not listed is read as the
// orientation.
double WarpField(const TextDeformation& value, const QString& field)
{
    if (field == QLatin1String("bend"))
        return value.bend;
    if (field == QLatin1String("h"))
        return value.hDistortion;
    if (field == QLatin1String("v"))
        return value.vDistortion;
    if (field == QLatin1String("style"))
        return value.style;
    return value.orientation ? 1.0 : 0.0;
}

// The spin box and slider of an amount field.
QPair<QString, QString> WarpControls(const QString& field)
{
    // Amounts other than "bend" and "h" end at the vertical pair, so callers have to rule out
    // style and orientation first.
    if (field == QLatin1String("bend"))
        return {QStringLiteral("m_pBend"), QStringLiteral("m_pBendSldr")};
    if (field == QLatin1String("h"))
        return {QStringLiteral("m_pHDistortion"), QStringLiteral("m_pHDistortionSldr")};
    return {QStringLiteral("m_pVDistortion"), QStringLiteral("m_pVDistortionSldr")};
}

// No field is left at a plain value: the bend of 150 lies beyond the controls' 100 and the
// transformation both turns and moves. Each call builds an equal value, so a case can compare with
// a new one instead of keeping a copy.
TextDeformation WarpLoaded()
{
    TextDeformation value;
    value.style = 1;
    value.orientation = true;
    value.bend = 150.0;
    value.hDistortion = 10.0;
    value.vDistortion = -20.0;
    value.transformation.rotate(30.0, 0.0, 0.0, 1.0);
    value.transformation.translate(4.0, -7.0);
    return value;
}
} // namespace

// Each case loads a value into a dialog of its own, moves controls found by object name and reads
// the value back. The dialog keeps the value apart from its controls, which can show less than the
// value holds.
class tst_TextWarpDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TextToolTest::UseDejaVuSans(); }

    void moves_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");

        // Sliders count in hundredths: -10000 stands for -100 and 4321 for 43.21, while the spin
        // boxes take the amount itself.
        QTest::newRow("bend spin 0.29") << "m_pBend" << 0.29 << "bend" << 0.29;
        QTest::newRow("bend slider -10000") << "m_pBendSldr" << -10000.0 << "bend" << -100.0;
        QTest::newRow("horizontal spin -12.5") << "m_pHDistortion" << -12.5 << "h" << -12.5;
        QTest::newRow("horizontal slider 10000") << "m_pHDistortionSldr" << 10000.0 << "h" << 100.0;
        QTest::newRow("vertical spin 100") << "m_pVDistortion" << 100.0 << "v" << 100.0;
        QTest::newRow("vertical slider 4321") << "m_pVDistortionSldr" << 4321.0 << "v" << 43.21;
        // A combo box reports a change only when its index really changes, so this row needs a
        // starting style other than 0.
        QTest::newRow("style None") << "m_pStyle" << 0.0 << "style" << 0.0;
        // The radio rows ignore "value", as the button is simply checked. Vertical gives an
        // orientation of true, horizontal false.
        QTest::newRow("vertical radio") << "m_pVertical" << 1.0 << "orientation" << 1.0;
        QTest::newRow("horizontal radio") << "m_pHorizontal" << 1.0 << "orientation" << 0.0;
    }
    void moves()
    {
        QFETCH(QString, control);
        QFETCH(double, value);
        QFETCH(QString, field);
        QFETCH(double, expected);

        KLWarpTextDialog dialog(nullptr);
        TextDeformation start;
        // Starts from the opposite of the radio button to be pressed. A button that is already
        // checked would report nothing, and the case expects one announcement.
        start.orientation = control == QLatin1String("m_pHorizontal");
        dialog.SetDeformation(start);
        // Created after the value is loaded, so that just the moved control is counted.
        QSignalSpy changes(&dialog, &KLWarpTextDialog::DeformationChanged);

        QWidget* widget = dialog.findChild<QWidget*>(control);
        // Has to come before the casts: a null widget would fall through to the last branch and be
        // used there.
        QVERIFY(widget);
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget))
            spin->setValue(value);
        else if (auto* slider = qobject_cast<QSlider*>(widget))
            slider->setValue(int(value));
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->setCurrentIndex(int(value));
        else
            qobject_cast<QRadioButton*>(widget)->setChecked(true);

        const TextDeformation result = dialog.GetDeformation();
        QCOMPARE(WarpField(result, field), expected);
        // Slider and spin box set each other, so exactly one announcement shows that the partner's
        // move is not reported a second time.
        QCOMPARE(changes.count(), 1);
        if (field == QLatin1String("bend") || field == QLatin1String("h") || field == QLatin1String("v"))
        {
            const auto names = WarpControls(field);
            QCOMPARE(dialog.findChild<QDoubleSpinBox*>(names.first)->value(), expected);
            // Rounded, not cut off: 0.29 * 100 is slightly less than 29 in floating point, and a
            // plain int() would give 28.
            QCOMPARE(dialog.findChild<QSlider*>(names.second)->value(), int(std::lround(expected * 100)));
        }
        // Nothing else of the value moved.
        for (const char* other : {"bend", "h", "v"})
        {
            // The value started with all amounts at 0, so the ones not moved must still read 0.
            if (field != QLatin1String(other))
                QCOMPARE(WarpField(result, QLatin1String(other)), 0.0);
        }
        if (field != QLatin1String("style"))
            QCOMPARE(result.style, start.style);
        if (field != QLatin1String("orientation"))
            QCOMPARE(result.orientation, start.orientation);
        QVERIFY(result.transformation.isIdentity());
    }

    // The transformation and a bend outside the controls come back unchanged
    // while other controls move; the bend's own controls take over the bend.
    void loadedValueSurvivesOtherMoves()
    {
        KLWarpTextDialog dialog(nullptr);
        const TextDeformation loaded = WarpLoaded();
        dialog.SetDeformation(loaded);
        QVERIFY(dialog.GetDeformation() == loaded);
        // The spin box stops at its limit of 100 although the stored bend is 150. The limit must
        // not be written back, as the comparison just above shows.
        QCOMPARE(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("m_pBend"))->value(), 100.0);
        QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("m_pVertical"))->isChecked());

        dialog.findChild<QDoubleSpinBox*>(QStringLiteral("m_pHDistortion"))->setValue(5.0);
        dialog.findChild<QSlider*>(QStringLiteral("m_pVDistortionSldr"))->setValue(-250);
        dialog.findChild<QComboBox*>(QStringLiteral("m_pStyle"))->setCurrentIndex(0);
        dialog.findChild<QRadioButton*>(QStringLiteral("m_pHorizontal"))->setChecked(true);
        // The bend stays at 150 in the expected value: four other controls were moved, and none of
        // them may bring in the 100 that the bend's spin box shows. The slider's -250 becomes
        // -2.5.
        TextDeformation expected = loaded;
        expected.hDistortion = 5.0;
        expected.vDistortion = -2.5;
        expected.style = 0;
        expected.orientation = false;
        QVERIFY(dialog.GetDeformation() == expected);
        QVERIFY(dialog.GetDeformation().transformation == loaded.transformation);

        // Moving the bend's own slider replaces the stored 150, here by 2000 hundredths, that is
        // 20, and still leaves the transformation alone.
        dialog.findChild<QSlider*>(QStringLiteral("m_pBendSldr"))->setValue(2000);
        QCOMPARE(dialog.GetDeformation().bend, 20.0);
        QVERIFY(dialog.GetDeformation().transformation == loaded.transformation);
    }

    // Non-finite amounts and an unknown style: the controls show 0 (and
    // "None" for the style's first item), the value keeps what was stored.
    void storedOddValuesAreKept()
    {
        KLWarpTextDialog dialog(nullptr);
        TextDeformation odd;
        // Only two styles can be picked, 0 and 1, so 7 has no item of its own and has to be
        // carried by the stored value.
        odd.style = 7;
        odd.bend = std::nan("");
        odd.hDistortion = HUGE_VAL;
        odd.vDistortion = -HUGE_VAL;
        dialog.SetDeformation(odd);
        const TextDeformation kept = dialog.GetDeformation();
        QCOMPARE(kept.style, 7);
        QVERIFY(std::isnan(kept.bend));
        QVERIFY(std::isinf(kept.hDistortion) && kept.hDistortion > 0);
        QVERIFY(std::isinf(kept.vDistortion) && kept.vDistortion < 0);
        // A NaN is unequal to itself, so this holds only because the comparison of two values
        // treats a NaN bend on both sides as equal.
        QVERIFY(kept == odd);
        for (const char* name : {"m_pBend", "m_pHDistortion", "m_pVDistortion"})
            QCOMPARE(dialog.findChild<QDoubleSpinBox*>(QLatin1String(name))->value(), 0.0);
        for (const char* name : {"m_pBendSldr", "m_pHDistortionSldr", "m_pVDistortionSldr"})
            QCOMPARE(dialog.findChild<QSlider*>(QLatin1String(name))->value(), 0);
        // A style control change is bounded to the two styles.
        dialog.OnStyleChanged(5);
        QCOMPARE(dialog.GetDeformation().style, 1);
        // -1 is the index a combo box reports when no item is selected; it ends at 0, just as 5
        // ended at 1.
        dialog.OnStyleChanged(-1);
        QCOMPARE(dialog.GetDeformation().style, 0);
    }

    void form()
    {
        KLWarpTextDialog dialog(nullptr);
        // The form is built on the dialog's content, whose title the title bar shows.
        QCOMPARE(dialog.Content()->windowTitle(), QStringLiteral("Warp text"));
        QCOMPARE(dialog.Content()->minimumSize(), QSize(480, 170));
        auto* style = dialog.findChild<QComboBox*>(QStringLiteral("m_pStyle"));
        QCOMPARE(style->count(), 2);
        QCOMPARE(style->itemText(0), QStringLiteral("None"));
        QCOMPARE(style->itemText(1), QStringLiteral("Flag"));
        // As the default button, OK is also what Enter presses in the dialog.
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("m_pOk"))->isDefault());
        // The slider's -10000 and the spin box's 100 are two ends of one range, in hundredths and
        // in whole units; changing one without the other would break their agreement.
        QCOMPARE(dialog.findChild<QSlider*>(QStringLiteral("m_pBendSldr"))->minimum(), -10000);
        QCOMPARE(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("m_pVDistortion"))->maximum(), 100.0);
    }

    // 1 and 0 are the usual dialog results for accepted and rejected; Escape has to count as a
    // cancel.
    void results_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "m_pOk" << 1;
        QTest::newRow("Cancel") << "m_pCancel" << 0;
        QTest::newRow("Escape") << "Escape" << 0;
    }
    void results()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        KLWarpTextDialog dialog(nullptr);
        dialog.SetDeformation(WarpLoaded());
        TextToolTest::ModalAnswerer answerer([answer](QWidget* modal) {
            if (answer == QLatin1String("Escape"))
                QTest::keyClick(modal, Qt::Key_Escape);
            else if (auto* button = modal->findChild<QPushButton*>(answer))
                button->click();
        });
        // Waits until the answerer has pressed its button or key, so the answerer must already
        // exist at this point.
        QCOMPARE(dialog.Exec(), result);
        QCOMPARE(answerer.titles.size(), 1);
        // Cancel does not clear or reset the value, so a caller has to go by the result of Exec()
        // and not by the value.
        QVERIFY(dialog.GetDeformation() == WarpLoaded());
    }
};

VARNEX_TEST_MAIN(tst_TextWarpDialog)
#include "tst_textwarpdialog.moc"
