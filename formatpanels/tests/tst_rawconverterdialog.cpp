// The raw converter dialog over the fake processor: the form's controls and
// links, the preset lists, the settings written before each development,
// developments held on a semaphore, grey card gestures, the camera labels,
// the preview's layer lock and the outline's painter.

#include "FakeRAWProcessor.h"
#include "KLCommonComboBox.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLTileManager.h"
#include "RectangleItem.h"
#include "VNDocumentView.h"
#include "VNGreyCardPainter.h"
#include "VNRAWConverterDialog.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QSemaphore>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
// A fake processor after the reader's first development at half size.
std::unique_ptr<FakeRAWProcessor> ConverterProcessor(int mode = 7)
{
    // Tests that need other file data, presets or a failing status build the processor themselves,
    // since this helper runs Process before the caller could set them.
    std::unique_ptr<FakeRAWProcessor> processor(new FakeRAWProcessor);
    processor->SetMode(mode);
    // This run counts. m_developments is 1 when a dialog is built on the result, so an expected 2
    // means one development started by the dialog.
    processor->Process();
    return processor;
}

// Gives null when no child has both this name and this type. Most callers use the result
// unchecked, so the name and the type have to match the form.
template <typename T>
T* ConverterControl(QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

// The label is found by type alone, as the first QLabel inside the document view. The tests read
// its visibility as the sign that a development runs or waits.
QLabel* ConverterIndicator(QWidget& dialog)
{
    return ConverterControl<VNDocumentView>(dialog, "m_pDocumentView")->findChild<QLabel*>();
}

// Waits until no development runs nor waits.
bool ConverterSettled(QWidget& dialog)
{
    QLabel* indicator = ConverterIndicator(dialog);
    // Ten seconds bound the wait, so a development that hangs fails the test and does not block
    // the run.
    QDeadlineTimer deadline(10000);
    while (!indicator->isHidden() && !deadline.hasExpired())
        QTest::qWait(10);
    // Delivers what was still posted when the label went away. Those events may start another
    // development, so the label is asked again for the result.
    QCoreApplication::processEvents();
    return indicator->isHidden();
}

KLDocumentInterface* ConverterDocument(QWidget& dialog)
{
    return ConverterControl<VNDocumentView>(dialog, "m_pDocumentView")->GetModel()->GetDocument();
}

// Walks the scene's items and returns the first RectangleItem, or null when there is none. The
// tests use it to compare the drawn rectangle with the fields.
RectangleItem* ConverterOutline(QWidget& dialog)
{
    for (QGraphicsItem* item : ConverterControl<VNDocumentView>(dialog, "m_pDocumentView")->scene()->items())
        if (RectangleItem* outline = dynamic_cast<RectangleItem*>(item))
            return outline;
    return nullptr;
}

// Sends the event to the scene and not to the view's viewport, so positions are scene coordinates
// and do not depend on zoom or scrolling.
void ConverterSceneMouse(QWidget& dialog, QEvent::Type type, const QPointF& position)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(position);
    // button() names the button that caused the event, and a move has none. buttons() tells what
    // is held afterwards: left during press and move, nothing after the release.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    // sendEvent returns after the event was handled, so a test can check the outline on the next
    // line, and the event may live on the stack.
    QCoreApplication::sendEvent(ConverterControl<VNDocumentView>(dialog, "m_pDocumentView")->scene(), &event);
}

// Holds every development inside Process until released.
struct ConverterGate
{
    // Gains one permit for each development that reaches the hook; Entered takes one away again.
    QSemaphore entered;
    // Starts without permits, so a development stops in the hook until the test releases one.
    // release(2) lets two pass.
    QSemaphore gate;
    // Whether a development entered; the dialog's event loop runs meanwhile.
    bool Entered()
    {
        QDeadlineTimer deadline(10000);
        // Polls without blocking. The dialog lives on this thread, and a blocking acquire would
        // stop the events it may need to start the next development.
        while (!entered.tryAcquire(1, 0))
        {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(5);
        }
        return true;
    }
    // Attached after ConverterProcessor has run the first development, which would otherwise wait
    // for a permit on the test's own thread. The hook keeps a pointer to this gate, so the gate
    // must outlive the developments; the tests declare it before the dialog, which is therefore
    // destroyed first.
    void Attach(FakeRAWProcessor& processor)
    {
        processor.m_duringDevelopment = [this](FakeRAWProcessor&) {
            // Reports the arrival before blocking. In the other order Entered would not see a
            // development until it had been let go.
            entered.release();
            gate.acquire();
        };
    }
};

QStringList ConverterEntries(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// Whether a painted outline shows the stripes moved down by `shift` rows:
// device pixel (x, y) is black exactly when (x - y + shift) mod 8 is 0 to 4.
bool ConverterStripes(const QImage& painted, int shift, int* paintedPixels)
{
    *paintedPixels = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
        {
            const QRgb pixel = painted.pixel(x, y);
            // Pixels left transparent lie outside the painted shape and say nothing about the
            // stripes.
            if (qAlpha(pixel) == 0)
                continue;
            ++*paintedPixels;
            // The remainder in C++ takes the sign of the left operand, so 8 is added and the
            // remainder taken again to land in 0 to 7. For x 0, y 3 and shift 0 that is -3, then
            // 5, which is white; for x 10, y 2 it is 0, which is black.
            const bool black = (((x - y + shift) % 8) + 8) % 8 <= 4;
            // An exact comparison: a smoothed edge with a grey or half transparent pixel would not
            // pass.
            if (pixel != (black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)))
                return false;
        }
    // An image with nothing painted is no match, or a painter that draws nothing would pass for
    // any shift.
    return *paintedPixels > 0;
}

QImage ConverterPaint(VNGreyCardPainter& painter)
{
    // The transparent background is what lets ConverterStripes tell painted pixels from untouched
    // ones.
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Puts the item's origin in the middle of the image, so a rectangle from -8 to 8 lands on
    // pixels 12 to 28. Moving x and y by the same amount leaves x - y as it was, so the stripes
    // keep their phase.
    p.translate(20, 20);
    painter.paint(&p, nullptr, nullptr, 3);
    return image;
}
} // namespace

// Runs the real dialog over a fake processor. A test typically changes a control, waits with
// ConverterSettled until the development on the other thread is over, then reads the settings left
// in the processor and the count of developments. Processor and dialog are made anew in each test
// function; only the tile manager and the document factory are shared, set up before the first
// test and released after the last.
class TestRawConverterDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KLTileManager::InitInstance(true);
        KLDocumentFactory::InitInstance();
    }

    void cleanupTestCase()
    {
        // Released in the reverse order of initTestCase, the factory before the tile manager.
        KLDocumentFactory::ReleaseInstance();
        KLTileManager::ReleaseInstance();
    }

    // Kind, text, range and state of the form's controls.
    void formControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<bool>("enabled");
        // Marks controls without a range. NaN is not even equal to itself, so the test has to
        // recognise it with std::isnan.
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("camera") << "label_6" << "QLabel" << "Camera:" << none << none << true;
        // The leading spaces are part of the label's text and are compared too.
        QTest::newRow("shutter") << "m_pShutter" << "QLabel" << "   1 / 250 s" << none << none << true;
        QTest::newRow("as shot") << "m_pAsShot" << "QRadioButton" << "As Shot" << none << none << true;
        QTest::newRow("grey card") << "m_pGreyCard" << "QRadioButton" << "Grey Card:" << none << none << true;
        // The grey card and custom balance fields start disabled; formLinks shows which mode
        // enables them.
        QTest::newRow("grey card x") << "m_pGreyCardX" << "QSpinBox" << "" << 0.0 << 10000.0 << false;
        QTest::newRow("grey card w") << "m_pGreyCardW" << "QSpinBox" << "" << 1.0 << 10000.0 << false;
        // The slider counts thousandths of the field next to it: 1000 to 5000 for 1.0 to 5.0.
        QTest::newRow("red slider") << "m_pRedWBSlider" << "QSlider" << "" << 1000.0 << 5000.0 << false;
        QTest::newRow("red") << "m_pRedWB" << "QDoubleSpinBox" << "" << 1.0 << 5.0 << false;
        QTest::newRow("exposure") << "horizontalSlider" << "QSlider" << "" << -100.0 << 100.0 << true;
        QTest::newRow("brightness") << "m_pBrightness" << "QSpinBox" << "" << -100.0 << 100.0 << true;
        QTest::newRow("gamma") << "m_pGammaG" << "QDoubleSpinBox" << "" << 1.0 << 5.0 << true;
        // This slider counts tenths, unlike the one for red: 0 to 150 for a slope of 0 to 15.
        QTest::newRow("slope slider") << "m_pGammaSSlider" << "QSlider" << "" << 0.0 << 150.0 << true;
        QTest::newRow("slope") << "m_pGammaS" << "QDoubleSpinBox" << "" << 0.0 << 15.0 << true;
        QTest::newRow("wavelet") << "m_pWaveletNoise" << "QSpinBox" << "" << 0.0 << 100.0 << true;
        QTest::newRow("aberrations") << "m_pAberations" << "QGroupBox" << "Chromatic aberrations" << none << none << true;
        // Inside the unchecked aberration group.
        QTest::newRow("red magenta") << "m_pAberrationRM" << "QSpinBox" << "" << -100.0 << 100.0 << false;
        QTest::newRow("reset") << "m_pReset" << "QPushButton" << "Reset" << none << none << true;
        // The trailing space belongs to the button's text.
        QTest::newRow("open") << "m_pOpen" << "QPushButton" << "Open " << none << none << true;
        QTest::newRow("cancel") << "m_pCancel" << "QPushButton" << "Don't open" << none << none << true;
        QTest::newRow("presets") << "m_pCustomWBPreset" << "KLCommonComboBox" << "" << none << none << false;
    }

    void formControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(bool, enabled);
        const auto processor = ConverterProcessor();
        VNRAWConverterDialog dialog(*processor, nullptr);
        QWidget* control = dialog.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
        QCOMPARE(control->isEnabled(), enabled);
        if (!text.isEmpty())
        {
            // Stays empty for a class other than the three below, so a row that expects text of
            // such a control fails.
            QString shown;
            if (auto* label = qobject_cast<QLabel*>(control))
                shown = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                shown = button->text();
            else if (auto* group = qobject_cast<QGroupBox*>(control))
                shown = group->title();
            QCOMPARE(shown, text);
        }
        if (!std::isnan(minimum))
        {
            // The casts cannot overlap: QSpinBox and QDoubleSpinBox are siblings below
            // QAbstractSpinBox, and QSlider belongs to neither. The limits are whole numbers, so
            // comparing doubles exactly is sound.
            QPair<double, double> range;
            if (auto* slider = qobject_cast<QSlider*>(control))
                range = qMakePair(double(slider->minimum()), double(slider->maximum()));
            else if (auto* spin = qobject_cast<QSpinBox*>(control))
                range = qMakePair(double(spin->minimum()), double(spin->maximum()));
            else if (auto* spin = qobject_cast<QDoubleSpinBox*>(control))
                range = qMakePair(spin->minimum(), spin->maximum());
            QCOMPARE(range, qMakePair(minimum, maximum));
        }
        // From here on the checks do not depend on the row and are simply repeated with it.
        QCOMPARE(dialog.Content()->windowTitle(), QStringLiteral("Open an image"));
        QCOMPARE(ConverterControl<QTabWidget>(dialog, "m_pGroups")->currentIndex(), 0);
        QVERIFY(ConverterControl<QPushButton>(dialog, "m_pOpen")->isDefault());
        auto* greyX = ConverterControl<QSpinBox>(dialog, "m_pGreyCardX");
        // The field cannot be typed into; greyCardGestures shows the mouse filling it.
        QVERIFY(greyX->isReadOnly() && greyX->buttonSymbols() == QAbstractSpinBox::NoButtons);
    }

    // The links the form makes between its own controls.
    void formLinks()
    {
        const auto processor = ConverterProcessor();
        VNRAWConverterDialog dialog(*processor, nullptr);
        // These sliders and fields share one scale, so the value passes across unchanged, unlike
        // the thousandths of the white balance and the tenths of the slope.
        const QList<QPair<const char*, const char*>> pairs{{"horizontalSlider", "m_pBrightness"},
                                                           {"horizontalSlider_3", "m_pAberrationRM"},
                                                           {"horizontalSlider_4", "m_pAberrationBM"},
                                                           {"m_pNoiseThresholdSlider", "m_pWaveletNoise"}};
        for (const auto& pair : pairs)
        {
            auto* slider = ConverterControl<QSlider>(dialog, pair.first);
            auto* field = ConverterControl<QSpinBox>(dialog, pair.second);
            slider->setValue(37);
            QCOMPARE(field->value(), 37);
            // The noise field begins at 0, so -20 would be clamped there; it gets 20 instead.
            // Comparing with QLatin1String compares the text and not the two pointers.
            field->setValue(pair.first == QLatin1String("m_pNoiseThresholdSlider") ? 20 : -20);
            QCOMPARE(slider->value(), field->value());
        }
        // The values set above start developments; they are left to end before the modes are
        // switched.
        QVERIFY(ConverterSettled(dialog));

        const QStringList custom{"m_pCustomWBPreset", "m_pRedWB",       "m_pGreenWB",     "m_pBlueWB",
                                 "m_pRedWBSlider",    "m_pGreenWBSlider", "m_pBlueWBSlider"};
        const QStringList grey{"m_pGreyCardX", "m_pGreyCardY", "m_pGreyCardW", "m_pGreyCardH"};
        // Tells whether the named controls are all in the wanted state, stopping at the first that
        // is not.
        const auto enabled = [&](const QStringList& names, bool on) {
            for (const QString& name : names)
                if (dialog.findChild<QWidget*>(name)->isEnabled() != on)
                    return false;
            return true;
        };
        // Checking one mode button takes the check from the others, so each step below also tests
        // that the previous mode's fields are switched off again.
        ConverterControl<QRadioButton>(dialog, "m_pCustomBalance")->setChecked(true);
        QVERIFY(enabled(custom, true) && enabled(grey, false));
        ConverterControl<QRadioButton>(dialog, "m_pGreyCard")->setChecked(true);
        QVERIFY(enabled(custom, false) && enabled(grey, true));
        QVERIFY(ConverterControl<QLabel>(dialog, "label")->isEnabled());
        ConverterControl<QRadioButton>(dialog, "m_pAuto")->setChecked(true);
        QVERIFY(enabled(custom, false) && enabled(grey, false));
        QVERIFY(ConverterSettled(dialog));
    }

    // "As Shot", the camera's presets, "Flat", "Custom"; the gamma list.
    void presetLists_data()
    {
        QTest::addColumn<bool>("presets");
        QTest::newRow("no presets") << false;
        QTest::newRow("two presets") << true;
    }

    void presetLists()
    {
        QFETCH(bool, presets);
        std::unique_ptr<FakeRAWProcessor> processor(new FakeRAWProcessor);
        // The presets are removed before Process runs, so the dialog is built over a picture that
        // came without them.
        if (!presets)
            processor->m_filePresets.clear();
        processor->SetMode(7);
        processor->Process();
        VNRAWConverterDialog dialog(*processor, nullptr);
        auto* list = ConverterControl<KLCommonComboBox>(dialog, "m_pCustomWBPreset");
        // The camera's presets stand between the fixed entries, so "Flat" and "Custom" move with
        // their number. Code that wants "Custom" has to take the last entry and not a fixed index.
        const QStringList expected = presets ? QStringList{"As Shot", "Daylight", "5500 K", "Flat", "Custom"}
                                             : QStringList{"As Shot", "Flat", "Custom"};
        QCOMPARE(ConverterEntries(list), expected);
        // The entry carries the number of the camera's preset, counted from 0. "As Shot" takes the
        // first place, so entry 2, "5500 K", holds 1.
        if (presets)
            QCOMPARE(list->itemData(2, Qt::UserRole).toInt(), 1);
        // The list starts on "Custom", entry 4 with two presets and entry 2 without.
        QCOMPARE(list->currentIndex(), list->count() - 1);
        QCOMPARE(ConverterEntries(ConverterControl<KLCommonComboBox>(dialog, "m_pGammaPreset")),
                 (QStringList{"Default", "Adobe RGB", "ProPhoto RGB", "sRGB", "BT.709", "Custom"}));
        // Entry 4 is "BT.709"; the list does not start on its first entry, "Default".
        QCOMPARE(ConverterControl<KLCommonComboBox>(dialog, "m_pGammaPreset")->currentIndex(), 4);
        // The as-shot multipliers 2, 1, 1.5 and their sliders.
        QCOMPARE(ConverterControl<QDoubleSpinBox>(dialog, "m_pRedWB")->value(), 2.0);
        QCOMPARE(ConverterControl<QDoubleSpinBox>(dialog, "m_pBlueWB")->value(), 1.5);
        // The field's 1.5 in thousandths.
        QCOMPARE(ConverterControl<QSlider>(dialog, "m_pBlueWBSlider")->value(), 1500);
        // A gamma power of 2.222 in thousandths.
        QCOMPARE(ConverterControl<QSlider>(dialog, "m_pGammaGSlider")->value(), 2222);
        QCOMPARE(ConverterControl<QDoubleSpinBox>(dialog, "m_pGammaS")->value(), 4.5);
    }

    // Construction develops nothing; custom mode on the "Custom" entry
    // starts one development, a preset entry one more.
    void developmentsOnDemand()
    {
        const auto processor = ConverterProcessor();
        VNRAWConverterDialog dialog(*processor, nullptr);
        QCoreApplication::processEvents();
        // The one development is the run inside ConverterProcessor, made before the dialog
        // existed.
        QCOMPARE(processor->m_developments, 1);
        ConverterControl<QRadioButton>(dialog, "m_pCustomBalance")->setChecked(true);
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(processor->m_developments, 2);
        // Mode 3 is the custom balance; other tests expect 0 for as shot and 2 for the grey card.
        QCOMPARE(processor->Settings().m_whiteBalanceMode, 3);

        auto* list = ConverterControl<KLCommonComboBox>(dialog, "m_pCustomWBPreset");
        // Entry 1 is "Daylight", the first preset of the camera. Its multipliers must reach the
        // processor, the fields and the sliders.
        list->setCurrentIndex(1);
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(processor->m_developments, 3);
        QCOMPARE(processor->Settings().m_customRed, 2.2);
        QCOMPARE(processor->Settings().m_customBlue, 1.3);
        QCOMPARE(ConverterControl<QSlider>(dialog, "m_pRedWBSlider")->value(), 2200);
        // Choosing "Custom" changes nothing and develops nothing.
        list->setCurrentIndex(list->count() - 1);
        QCoreApplication::processEvents();
        QCOMPARE(processor->m_developments, 3);
        QCOMPARE(ConverterControl<QDoubleSpinBox>(dialog, "m_pRedWB")->value(), 2.2);
        // A field edited by hand selects "Custom" and keeps the value.
        list->setCurrentIndex(0);
        // Loading "As Shot" starts a development of its own, which has to end before the edit
        // below is judged.
        QVERIFY(ConverterSettled(dialog));
        // From 1 to 1.001 is one step of a slider that counts thousandths, so a value rounded on
        // its way through the slider or the processor would show.
        ConverterControl<QDoubleSpinBox>(dialog, "m_pGreenWB")->setValue(1.001);
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(list->currentIndex(), list->count() - 1);
        QCOMPARE(processor->Settings().m_customGreen, 1.001);
        QCOMPARE(ConverterControl<QDoubleSpinBox>(dialog, "m_pGreenWB")->value(), 1.001);

        // Back to as shot: the applied multipliers fill the fields.
        ConverterControl<QRadioButton>(dialog, "m_pAuto")->setChecked(true);
        QVERIFY(ConverterSettled(dialog));
        // In this mode the red field takes 1.8, the multiplier reported after the development, in
        // place of the 2 loaded from "As Shot".
        QCOMPARE(ConverterControl<QDoubleSpinBox>(dialog, "m_pRedWB")->value(), 1.8);
        QCOMPARE(ConverterControl<QSlider>(dialog, "m_pBlueWBSlider")->value(), 1600);
        // Filling the fields from the processor leaves the preset list on "Custom".
        QCOMPARE(list->currentIndex(), list->count() - 1);
    }

    // Gamma edited by hand switches the list to "Custom" without loading it.
    void gammaPresets()
    {
        const auto processor = ConverterProcessor();
        VNRAWConverterDialog dialog(*processor, nullptr);
        auto* list = ConverterControl<KLCommonComboBox>(dialog, "m_pGammaPreset");
        // Entry 3 is "sRGB": power 2.4 and slope 12.9, the latter 129 on the slider of tenths.
        list->setCurrentIndex(3);
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(processor->Settings().m_gammaPower, 2.4);
        QCOMPARE(processor->Settings().m_gammaSlope, 12.9);
        QCOMPARE(ConverterControl<QSlider>(dialog, "m_pGammaSSlider")->value(), 129);
        // The edit moves the list to entry 5, "Custom". The slope must stay at the 12.9 of the
        // preset, which shows that the change of entry loaded nothing over it.
        ConverterControl<QDoubleSpinBox>(dialog, "m_pGammaG")->setValue(2.6);
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(list->currentIndex(), 5);
        QCOMPARE(processor->Settings().m_gammaPower, 2.6);
        QCOMPARE(processor->Settings().m_gammaSlope, 12.9);
        QCOMPARE(ConverterControl<QSlider>(dialog, "m_pGammaGSlider")->value(), 2600);
        // The slider leads here: 33 tenths become a slope of 3.3 in the settings.
        ConverterControl<QSlider>(dialog, "m_pGammaSSlider")->setValue(33);
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(processor->Settings().m_gammaSlope, 3.3);
    }

    // The values written into the processor before a development.
    void setupProcessor_data()
    {
        QTest::addColumn<QString>("controls");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<bool>("noise");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("aberrations");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("blue");
        // The lowest setting gives a small factor above zero and not 0. From 0 upwards the
        // expected values fit 1 + value / 25: 0 gives 1, 25 gives 2, 50 gives 3 and 100 gives 5.
        QTest::newRow("darkest") << "m_pBrightness=-100" << 0.0001 << false << 100.0 << false << 1.0 << 1.0;
        // A wavelet value above 0 switches noise reduction on, and 100 becomes a threshold of
        // 1000.
        QTest::newRow("brightest, wavelet 100") << "m_pBrightness=100;m_pWaveletNoise=100" << 5.0 << true << 1000.0
                                                << false << 1.0 << 1.0;
        // Back at 0 the reduction is off, and the threshold is 100 again, as in the rows that do
        // not touch it.
        QTest::newRow("wavelet back to 0") << "m_pWaveletNoise=100;m_pWaveletNoise=0" << 1.0 << false << 100.0
                                           << false << 1.0 << 1.0;
        // With the group unchecked the factors stay at 1, whatever the two fields hold.
        QTest::newRow("aberrations off") << "m_pAberrationRM=100;m_pAberrationBM=-100" << 1.0 << false << 100.0
                                         << false << 1.0 << 1.0;
        // The expected factors fit 1 + value / 100000: 100 gives 1.001 and -100 gives 0.999.
        QTest::newRow("aberrations on") << "m_pAberrationRM=100;m_pAberrationBM=-100;m_pAberations=1" << 1.0
                                        << false << 100.0 << true << 1.001 << 0.999;
    }

    void setupProcessor()
    {
        QFETCH(QString, controls);
        QFETCH(double, brightness);
        QFETCH(bool, noise);
        QFETCH(double, threshold);
        QFETCH(bool, aberrations);
        QFETCH(double, red);
        QFETCH(double, blue);
        const auto processor = ConverterProcessor();
        VNRAWConverterDialog dialog(*processor, nullptr);
        // The steps run in the written order, each with its own wait, so every step has been
        // developed before the next changes the controls.
        for (const QString& step : controls.split(QLatin1Char(';')))
        {
            QWidget* control = dialog.findChild<QWidget*>(step.section(QLatin1Char('='), 0, 0));
            const int value = step.section(QLatin1Char('='), 1).toInt();
            // The rows name just these two kinds of control. For a group box any value but 0
            // checks it.
            if (auto* spin = qobject_cast<QSpinBox*>(control))
                spin->setValue(value);
            else if (auto* group = qobject_cast<QGroupBox*>(control))
                group->setChecked(value != 0);
            QVERIFY(ConverterSettled(dialog));
        }
        const VNRAWSettingsRecord& s = processor->Settings();
        // An absolute tolerance, tight enough to tell 0.0001 from 0; the message prints the value
        // found.
        QVERIFY2(qAbs(s.m_brightness - brightness) < 1e-12, qPrintable(QString::number(s.m_brightness)));
        QCOMPARE(s.m_noiseReduction, noise);
        QCOMPARE(s.m_noiseThreshold, threshold);
        QCOMPARE(s.m_aberrations, aberrations);
        // qFuzzyCompare is relative and unfit for numbers near 0, but these factors lie near 1.
        QVERIFY(qFuzzyCompare(s.m_aberrationRed, red));
        QVERIFY(qFuzzyCompare(s.m_aberrationBlue, blue));
        QCOMPARE(s.m_whiteBalanceMode, 0);
        // At half size the grey card covers the whole full-size picture.
        QCOMPARE(s.m_greyCardRect, QRect(0, 0, 300, 202));
    }

    // Changes during a held development start exactly one more, with the
    // settings current when it starts.
    void heldRunCollapsesChanges()
    {
        const auto processor = ConverterProcessor();
        ConverterGate gate;
        gate.Attach(*processor);
        VNRAWConverterDialog dialog(*processor, nullptr);
        auto* brightness = ConverterControl<QSpinBox>(dialog, "m_pBrightness");
        // Starts the development that will be held; it carries 10.
        brightness->setValue(10);
        QVERIFY(gate.Entered());
        // These three changes arrive while the first development is held, so they can only wait.
        // The second brightness replaces the first.
        brightness->setValue(20);
        brightness->setValue(50);
        ConverterControl<QSpinBox>(dialog, "m_pWaveletNoise")->setValue(10);
        // The indicator stays up while a development is held, which is what ConverterSettled
        // relies on.
        QVERIFY(!ConverterIndicator(dialog)->isHidden());
        gate.gate.release();
        // The second development has begun and taken its settings, so nothing more should wait
        // once it is released.
        QVERIFY(gate.Entered());
        gate.gate.release();
        QVERIFY(ConverterSettled(dialog));
        // One from the helper, one for the 10 and one for the three later changes together.
        QCOMPARE(processor->m_developments, 3);
        // The factor for 50: 1 + 50 / 25. The 20 set in between would have given 1.8.
        QCOMPARE(processor->Settings().m_brightness, 3.0);
        QVERIFY(processor->Settings().m_noiseReduction);
    }

    // "Open " during a development: the wait returns once it ends, the
    // settings of that development stay and nothing follows it.
    void waitForFinishedEndsTheDialogsWork()
    {
        const auto processor = ConverterProcessor();
        ConverterGate gate;
        gate.Attach(*processor);
        VNRAWConverterDialog dialog(*processor, nullptr);
        ConverterControl<QSpinBox>(dialog, "m_pBrightness")->setValue(25);
        QVERIFY(gate.Entered());
        // Changes the control while the development for 25 is held. It must not be carried out
        // once the dialog is told to finish.
        ConverterControl<QSpinBox>(dialog, "m_pBrightness")->setValue(75);
        QSemaphore* release = &gate.gate;
        // WaitForFinished holds this thread until the development ends, so the permit has to come
        // from another thread.
        QFuture<void> opener = QtConcurrent::run([release] { release->release(); });
        dialog.WaitForFinished();
        // The helper thread uses the semaphore inside the local gate, so it is joined before the
        // function goes on.
        opener.waitForFinished();
        QCOMPARE(processor->m_developments, 2);
        // The factor for 25. The waiting 75 would have left 4.0.
        QCOMPARE(processor->Settings().m_brightness, 2.0);
        // The end of the development waited for was posted already.
        QCoreApplication::processEvents();
        // A change after the wait must start nothing either, so count and settings stay as they
        // were.
        ConverterControl<QSpinBox>(dialog, "m_pBrightness")->setValue(5);
        QCoreApplication::processEvents();
        QCOMPARE(processor->m_developments, 2);
        QCOMPARE(processor->Settings().m_brightness, 2.0);
    }

    // Return presses "Open ", which accepts; "Don't open" rejects.
    void buttons()
    {
        const auto processor = ConverterProcessor();
        VNRAWConverterDialog dialog(*processor, nullptr);
        // Exec runs its own event loop and returns only when the dialog closes. The timer fires
        // inside that loop and presses the key there; Return reaches "Open " as the default
        // button.
        QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Return); });
        QCOMPARE(dialog.Exec(), 1);
        // The same dialog is run a second time, so the result of the first run must not linger.
        QTimer::singleShot(0, &dialog, [&dialog] { ConverterControl<QPushButton>(dialog, "m_pCancel")->click(); });
        QCOMPARE(dialog.Exec(), 0);
        // Neither way of closing starts a development.
        QCOMPARE(processor->m_developments, 1);
    }

    // Status 64 rejects the dialog; another error keeps the preview.
    void failedDevelopments()
    {
        const auto processor = ConverterProcessor();
        VNRAWConverterDialog dialog(*processor, nullptr);
        KLDocumentInterface* document = ConverterDocument(dialog);
        // Half of the full 300 by 202 pixels.
        QCOMPARE(document->GetSize(), QSize(150, 101));
        processor->m_developStatus = 16;
        // A successful development would now give a picture 50 pixels wide, so the 150 below
        // proves that the old one was kept.
        processor->m_width = 100;
        ConverterControl<QSpinBox>(dialog, "m_pBrightness")->setValue(5);
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(document->GetLayerImage(1)->GetWidth(), 150);

        // The spy is connected before the failing development starts, or the signal could be
        // missed.
        QSignalSpy rejected(&dialog, &KLDialog::Rejected);
        processor->m_developStatus = 64;
        ConverterControl<QSpinBox>(dialog, "m_pBrightness")->setValue(6);
        // The rejection comes through the event loop after the development has ended, so the check
        // is repeated while events run.
        QTRY_COMPARE(rejected.count(), 1);
        QCOMPARE(dialog.Result(), 0);
    }

    // Grey card gestures at half size: preview pixels on screen, full-size
    // pixels in the fields and the processor.
    void greyCardGestures()
    {
        const auto processor = ConverterProcessor();
        VNRAWConverterDialog dialog(*processor, nullptr);
        // The outline is in the scene from the start and merely hidden until grey card mode is
        // chosen.
        RectangleItem* outline = ConverterOutline(dialog);
        QVERIFY(outline);
        QVERIFY(!outline->isVisible());
        ConverterControl<QRadioButton>(dialog, "m_pGreyCard")->setChecked(true);
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(processor->m_developments, 2);
        QCOMPARE(processor->Settings().m_whiteBalanceMode, 2);
        QVERIFY(outline->isVisible());
        const auto fields = [&] {
            return QVector<int>{ConverterControl<QSpinBox>(dialog, "m_pGreyCardX")->value(),
                                ConverterControl<QSpinBox>(dialog, "m_pGreyCardY")->value(),
                                ConverterControl<QSpinBox>(dialog, "m_pGreyCardW")->value(),
                                ConverterControl<QSpinBox>(dialog, "m_pGreyCardH")->value()};
        };
        // Before a gesture the grey card is the whole picture, in full-size pixels.
        QCOMPARE(fields(), (QVector<int>{0, 0, 300, 202}));

        // A click picks the one pixel under it.
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMousePress, QPointF(10.2, 20.5));
        // The position is rounded and not cut off: (10.2, 20.5) becomes preview pixel (10, 21). At
        // half size one preview pixel covers 2 by 2 full-size pixels, so the fields read 20, 42,
        // 2, 2.
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMouseRelease, QPointF(10.2, 20.5));
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(processor->m_developments, 3);
        QCOMPARE(fields(), (QVector<int>{20, 42, 2, 2}));
        // QRect built from two points includes both corners, so 20 to 21 and 42 to 43 are two
        // pixels each way.
        QCOMPARE(processor->Settings().m_greyCardRect, QRect(QPoint(20, 42), QPoint(21, 43)));
        // The outline keeps to preview pixels, where the same spot is 1 by 1.
        QCOMPARE(outline->mapRectToScene(outline->rect()), QRectF(10, 21, 1, 1));

        // A press outside hides the outline; a gesture wholly outside puts
        // it back and develops nothing.
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMousePress, QPointF(-30, -30));
        QVERIFY(!outline->isVisible());
        // From (-30, -30) to (-5, -8) nothing touches the picture, so there is no rectangle to
        // take over and the former one comes back.
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMouseMove, QPointF(-5, -8));
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMouseRelease, QPointF(-5, -8));
        QVERIFY(outline->isVisible());
        QCOMPARE(outline->mapRectToScene(outline->rect()), QRectF(10, 21, 1, 1));
        QCoreApplication::processEvents();
        QCOMPARE(processor->m_developments, 3);

        // A gesture ending outside is clipped to the picture.
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMousePress, QPointF(140, 90));
        // The preview is 150 by 101 pixels, so from (140, 90) there remain 10 columns and 11 rows.
        // The outline is clipped during the move already, not just at the release.
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMouseMove, QPointF(400, 300));
        QCOMPARE(outline->mapRectToScene(outline->rect()), QRectF(140, 90, 10, 11));
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMouseRelease, QPointF(400, 300));
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(processor->m_developments, 4);
        // The clipped preview rectangle doubled: 140, 90, 10, 11 becomes 280, 180, 20, 22.
        QCOMPARE(fields(), (QVector<int>{280, 180, 20, 22}));

        // The same rectangle again develops nothing.
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMousePress, QPointF(149, 100));
        // Dragged backwards, from the last pixel (149, 100) to (140, 90). Put in order, with both
        // end pixels included, this is again 10 by 11 at (140, 90).
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMouseRelease, QPointF(140, 90));
        QCoreApplication::processEvents();
        QCOMPARE(processor->m_developments, 4);

        // Leaving grey card mode hides the outline and stops watching.
        ConverterControl<QRadioButton>(dialog, "m_pAsShot")->setChecked(true);
        QVERIFY(ConverterSettled(dialog));
        QVERIFY(!outline->isVisible());
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMousePress, QPointF(1, 1));
        ConverterSceneMouse(dialog, QEvent::GraphicsSceneMouseRelease, QPointF(1, 1));
        QCoreApplication::processEvents();
        // The fifth development comes from the change of mode; the click after it adds none.
        QCOMPARE(processor->m_developments, 5);
        // The fields keep the last grey card while another mode is in use.
        QCOMPARE(fields(), (QVector<int>{280, 180, 20, 22}));
    }

    // Reset brings the controls back with at most one development queued.
    void reset()
    {
        const auto processor = ConverterProcessor();
        ConverterGate gate;
        gate.Attach(*processor);
        VNRAWConverterDialog dialog(*processor, nullptr);
        // Held in the hook, so what follows happens while a development runs.
        ConverterControl<QSpinBox>(dialog, "m_pBrightness")->setValue(40);
        QVERIFY(gate.Entered());
        // Three different kinds of change pile up behind the held development, and Reset has to
        // take them back without starting one for each.
        ConverterControl<QGroupBox>(dialog, "m_pAberations")->setChecked(true);
        ConverterControl<QRadioButton>(dialog, "m_pAuto")->setChecked(true);
        ConverterControl<KLCommonComboBox>(dialog, "m_pGammaPreset")->setCurrentIndex(1);
        ConverterControl<QPushButton>(dialog, "m_pReset")->click();
        // The controls must be back as soon as the click returns, while the first development is
        // still held.
        QCOMPARE(ConverterControl<QSpinBox>(dialog, "m_pBrightness")->value(), 0);
        QVERIFY(ConverterControl<QRadioButton>(dialog, "m_pAsShot")->isChecked());
        QVERIFY(!ConverterControl<QGroupBox>(dialog, "m_pAberations")->isChecked());
        QCOMPARE(ConverterControl<KLCommonComboBox>(dialog, "m_pGammaPreset")->currentIndex(), 4);
        // One permit for the held development and one for the single run that may follow it.
        gate.gate.release(2);
        QVERIFY(ConverterSettled(dialog));
        // One from the helper, the held one for 40, and one for the changes and the reset
        // together.
        QCOMPARE(processor->m_developments, 3);
        // The last development saw the controls after the reset: brightness 0 gives factor 1, and
        // entry 4 of the gamma list gives power 2.222.
        QCOMPARE(processor->Settings().m_brightness, 1.0);
        QCOMPARE(processor->Settings().m_gammaPower, 2.222);
        QCOMPARE(processor->Settings().m_whiteBalanceMode, 0);
    }

    // The camera labels, filled once from the first picture.
    void cameraLabels_data()
    {
        QTest::addColumn<double>("shutter");
        QTest::addColumn<double>("aperture");
        QTest::addColumn<double>("iso");
        QTest::addColumn<QString>("shutterText");
        QTest::addColumn<QString>("apertureText");
        QTest::addColumn<QString>("isoText");
        // A time below a second is shown as a fraction: 1 / 0.004 is 250.
        QTest::newRow("1/250, f/5.6") << 0.004 << 5.6 << 200.0 << "   1 / 250 s" << "   f / 5.6" << "   ISO 200";
        // A longer time is shown in plain seconds, and the aperture keeps its third decimal.
        QTest::newRow("2.5 s, f/2.005") << 2.5 << 2.005 << 100.0 << "   2.5 s" << "   f / 2.005" << "   ISO 100";
        // With three decimals 2.9996 becomes 3.000 and is shown as 3. A time of 0 has no fraction
        // to show and gives a question mark.
        QTest::newRow("no time, rounded up") << 0.0 << 2.9996 << 6400.0 << "   ? s" << "   f / 3" << "   ISO 6400";
        // NaN is neither above nor below any number, so a range check alone may let it through;
        // the label must show the question mark for it as well.
        QTest::newRow("not a number") << std::nan("") << 0.0 << 0.0 << "   ? s" << "   f / 0" << "   ISO 0";
    }

    void cameraLabels()
    {
        QFETCH(double, shutter);
        QFETCH(double, aperture);
        QFETCH(double, iso);
        QFETCH(QString, shutterText);
        QFETCH(QString, apertureText);
        QFETCH(QString, isoText);
        std::unique_ptr<FakeRAWProcessor> processor(new FakeRAWProcessor);
        // Set before Process runs, so that the first picture already carries these values when the
        // dialog reads it.
        processor->m_fileShutter = shutter;
        processor->m_fileAperture = aperture;
        processor->m_fileISO = iso;
        processor->SetMode(7);
        processor->Process();
        VNRAWConverterDialog dialog(*processor, nullptr);
        QCOMPARE(ConverterControl<QLabel>(dialog, "m_pShutter")->text(), shutterText);
        QCOMPARE(ConverterControl<QLabel>(dialog, "m_pAperture")->text(), apertureText);
        QCOMPARE(ConverterControl<QLabel>(dialog, "m_pISO")->text(), isoText);
        QCOMPARE(ConverterControl<QLabel>(dialog, "m_pVendor")->text(), QStringLiteral("   Fake Camera Co."));
        QCOMPARE(ConverterControl<QLabel>(dialog, "m_pFocalLength")->text(), QStringLiteral("   35 mm"));
        // Width and height here are 320 and 216, not the 300 by 202 that the grey card covers.
        QCOMPARE(ConverterControl<QLabel>(dialog, "m_pImageWidth")->text(), QStringLiteral("   320"));
        QCOMPARE(ConverterControl<QLabel>(dialog, "m_pImageHeight")->text(), QStringLiteral("216"));
        processor->m_fileVendor = QStringLiteral("Other");
        // Starts another development, which must leave the label from the first picture in place.
        ConverterControl<QSpinBox>(dialog, "m_pBrightness")->setValue(5);
        QVERIFY(ConverterSettled(dialog));
        QCOMPARE(ConverterControl<QLabel>(dialog, "m_pShutter")->text(), shutterText);
    }

    // A first development that failed leaves the preview empty.
    void failedFirstDevelopment()
    {
        std::unique_ptr<FakeRAWProcessor> processor(new FakeRAWProcessor);
        // Set before the first Process, so the dialog is built over a processor that has no
        // picture to give.
        processor->m_developStatus = 16;
        processor->SetMode(7);
        processor->Process();
        VNRAWConverterDialog dialog(*processor, nullptr);
        // Layer 1 exists even then, but its image has no width.
        QCOMPARE(ConverterDocument(dialog)->GetLayerImage(1)->GetWidth(), 0);
        // The placeholder from the form stays, since there was no picture to fill the labels from.
        QCOMPARE(ConverterControl<QLabel>(dialog, "m_pVendor")->text(), QStringLiteral("   [value]"));
    }

    // The picture is swapped under layer 1's write lock: a read lock held
    // on another thread keeps the old picture in place until it goes.
    void layerLockDelaysTheSwap()
    {
        const auto processor = ConverterProcessor();
        VNRAWConverterDialog dialog(*processor, nullptr);
        KLDocumentInterface* document = ConverterDocument(dialog);
        QSemaphore locked, developed;
        // Reports the development without holding it, so the picture can be finished while the
        // reader still has its lock.
        processor->m_duringDevelopment = [&developed](FakeRAWProcessor&) { developed.release(); };
        // Written on the reader's thread and read on this one, hence atomic.
        std::atomic<bool> changedWhileHeld{false};
        // The lambda refers to locals of this function, which waits for it below before they go
        // out of scope.
        QFuture<void> reader = QtConcurrent::run([&] {
            KLDocumentLayerLockerForRead lock(document, 1);
            // Given only once the lock is held; the test starts the development after this permit,
            // so the swap cannot come before the lock.
            locked.release();
            // The 300 milliseconds count from the development and not from the lock, so they cover
            // the time in which the swap would happen.
            developed.acquire();
            QElapsedTimer held;
            held.start();
            // The dialog has the picture by now and waits for the lock.
            while (held.elapsed() < 300)
                if (document->GetLayerImage(1)->GetWidth() != 150)
                    changedWhileHeld = true;
        });
        QVERIFY(locked.tryAcquire(1, 10000));
        // At half size the new picture is 50 pixels wide, which tells it from the old one with
        // 150.
        processor->m_width = 100;
        ConverterControl<QSpinBox>(dialog, "m_pBrightness")->setValue(5);
        // Runs events, and so the dialog's swap, until the new width appears after the reader has
        // let go of its lock.
        QTRY_COMPARE(document->GetLayerImage(1)->GetWidth(), 50);
        // After this the reader's last write to the flag is done and can be read.
        reader.waitForFinished();
        QVERIFY(!changedWhileHeld);
    }

    // The outline's painter: diagonal stripes that move down a row a tick.
    void greyCardPainter()
    {
        RectangleItem item;
        // With the origin moved to (20, 20) by ConverterPaint the rectangle lies well inside the
        // 40 by 40 image.
        item.setRect(QRectF(-8, -8, 16, 16));
        VNGreyCardPainter painter(&item);
        int painted = 0;
        // No events have run since the painter was made, so the stripes must stand at their
        // starting position.
        QVERIFY(ConverterStripes(ConverterPaint(painter), 0, &painted));
        // Asks for a real outline, since a few matching pixels would satisfy the pattern by
        // themselves.
        QVERIFY(painted >= 40);
        const auto moved = [&] {
            int count = 0;
            // Shifts 1 to 7 are the positions other than the starting one, as 8 is the same as 0.
            // Which one is met depends on how many ticks have passed, so any of them will do.
            for (int shift = 1; shift < 8; ++shift)
                if (ConverterStripes(ConverterPaint(painter), shift, &count))
                    return true;
            return false;
        };
        // QTRY_VERIFY runs the event loop between attempts, which lets the painter's ticks happen.
        QTRY_VERIFY(moved());

        RectangleItem empty;
        VNGreyCardPainter nothing(&empty);
        // Checked only when an item without a rectangle really has an empty path; then nothing at
        // all may be painted.
        if (empty.geometryPath().isEmpty())
            QVERIFY(!ConverterStripes(ConverterPaint(nothing), 0, &painted) && painted == 0);
    }
};

// As the class with Q_OBJECT stands in this source file, its moc output is included after it.
VARNEX_TEST_MAIN(TestRawConverterDialog)
#include "tst_rawconverterdialog.moc"
