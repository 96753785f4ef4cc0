// The sign, watermark and replace colour settings widgets: values pushed in
// silently and kept unchanged, user changes through the controls (found by
// object name) stored and announced once each, in order, the reset, the
// colour and font dialogs, and the replace colour preview.
#include "AdjustmentWidgetFixture.h"
#include "KLColorDlg.h"
#include "KLFontDialog.h"
#include "KLReplaceColorWidget.h"
#include "KLSignWidget.h"
#include "KLWatermarkWidget.h"
#include "ModalWidgetSupport.h"

#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>

namespace
{
// The order of the three notifications of every user change.
class StampJournal
{
public:
    // The lambdas hold this journal's address, so it must stay in place for as long as the widget
    // can notify. Construct it after any SetValue that is not part of the test.
    explicit StampJournal(KLAdjustmentWidget* widget)
    {
        QObject::connect(widget, &VNAdjustmentWidget::AboutUserParamsChanged, [this] { entries << "about"; });
        QObject::connect(widget, &KLAdjustmentWidget::DataChanged, [this] { entries << "data"; });
    }
    // Value changes are heard through the concrete widget's own signal.
    template <class Widget>
    void Follow(Widget* widget)
    {
        // ValueChanged belongs to each concrete widget class, not to the common base, hence the
        // template. Without this call the entries lack "value" and cannot match Times(n) for n
        // above 0.
        QObject::connect(widget, &Widget::ValueChanged, [this] { entries << "value"; });
    }
    // n notifications, each about, value, data.
    static QStringList Times(int n)
    {
        // Times(2) gives about, value, data, about, value, data. Comparing whole lists catches a
        // missing or doubled notification as well as a wrong order.
        QStringList expected;
        for (int i = 0; i < n; ++i)
            expected << "about" << "value" << "data";
        return expected;
    }
    // Public so that a test can clear it between steps and count afresh.
    QStringList entries;
};

// "name=value": the control of that object name takes the value as the user
// would set it.
void StampAct(QWidget* widget, const QString& action)
{
    // The part after the sign is read as a number; if it is missing or not a number, the value is
    // 0.
    const QStringList parts = action.split(QLatin1Char('='));
    QObject* control = widget->findChild<QObject*>(parts.value(0));
    // A failure here returns from this helper only. The calling test goes on, but is already
    // marked as failed.
    QVERIFY2(control, qPrintable(parts.value(0)));
    const int value = parts.value(1).toInt();
    // For a combo box the value is the index of the entry, not the number that gets stored. These
    // setters emit the same change signals as user input, but stay silent when the value is
    // already set, so an action has to change something to be announced.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentIndex(value);
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value);
    else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        slider->setValue(value);
    else
        QFAIL(qPrintable(parts.value(0)));
}

// Searches all descendants for both type and object name. A mismatch in either gives null, and the
// warning leaves the missing name in the test log.
template <class T>
T* StampControl(QWidget* widget, const char* name)
{
    T* control = widget->findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qWarning("No control %s", name);
    return control;
}

// Lets a data row name the field it expects to change. Any name not listed ends at the last
// return, so a misspelt one reads the opacity.
int SignField(const KLSignWidget::Params& params, const QString& field)
{
    if (field == "alignment")
        return params.alignment;
    if (field == "left")
        return params.margins.left();
    if (field == "top")
        return params.margins.top();
    if (field == "right")
        return params.margins.right();
    if (field == "bottom")
        return params.margins.bottom();
    if (field == "mode")
        return params.blendMode;
    return params.opacity;
}

// "across" and "down" stand for the horizontal and vertical cell counts. Of the margins only left
// and bottom can be asked for; "top" or "right" would give the opacity.
int WatermarkField(const KLWatermarkWidget::Params& params, const QString& field)
{
    if (field == "angle")
        return params.angle;
    if (field == "left")
        return params.margins.left();
    if (field == "bottom")
        return params.margins.bottom();
    if (field == "mode")
        return params.blendMode;
    if (field == "across")
        return params.horizontalCount;
    if (field == "down")
        return params.verticalCount;
    return params.opacity;
}

// The colour is not a number and is not covered; the dialog test compares it directly.
int ReplaceField(const KLReplaceColorWidget::Params& params, const QString& field)
{
    if (field == "tolerance")
        return params.tolerance;
    if (field == "position")
        return params.position;
    return params.opacity;
}

} // namespace

// Each test builds its own widget, so no state passes from one to the next. Controls are reached
// by object name, so renaming one in the widget's form breaks the tests that use it.
class TestStampWidgets : public QObject
{
    Q_OBJECT
private slots:
    void signShowsStoredValues_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QString>("horizontal");
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<QString>("modeText");
        QTest::addColumn<int>("marginShown");
        // The numbers are Qt::Alignment bits: 1 left, 2 right, 4 centre across, 0x20 top, 0x40
        // bottom, 0x80 centre down. 0x84 is therefore centred both ways.
        QTest::newRow("centre both ways") << 0x84 << 0 << 5 << "Center" << "Center" << "Normal" << 5;
        // Left and right are both set (1 + 2), and left wins. With no vertical bit the box falls
        // back to Top.
        QTest::newRow("left and right bits") << 3 << 0 << 5 << "Left" << "Top" << "Normal" << 5;
        QTest::newRow("no bits") << 0 << 0 << 5 << "Left" << "Top" << "Normal" << 5;
        // Mode 1 has no entry in the list, so Normal is shown although 1 stays stored.
        QTest::newRow("mode not offered") << 0x42 << 1 << 5 << "Right" << "Bottom" << "Normal" << 5;
        // The margin box ends at 999, so it shows that for 2000.
        QTest::newRow("margin beyond the box") << 0x21 << 23 << 2000 << "Left" << "Top" << "Exclusion" << 999;
    }
    void signShowsStoredValues()
    {
        QFETCH(int, alignment);
        QFETCH(int, mode);
        QFETCH(int, margin);
        KLSignWidget widget;
        // The spies are attached before SetValue, otherwise they would miss a signal sent from
        // inside it.
        QSignalSpy changed(&widget, &KLSignWidget::ValueChanged);
        QSignalSpy data(&widget, &KLAdjustmentWidget::DataChanged);
        KLSignWidget::Params params;
        params.alignment = alignment;
        params.blendMode = mode;
        // QRect::setLeft moves only the left edge and leaves the right one alone, so the other
        // three margins keep their default of 5.
        params.margins.setLeft(margin);
        params.fileName = QStringLiteral("/pictures/sign.png");
        widget.SetValue(params);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(data.count(), 0);
        // QTEST compares the value with the named column of the current row.
        QTEST(StampControl<QComboBox>(&widget, "m_pHrzAlignment")->currentText(), "horizontal");
        QTEST(StampControl<QComboBox>(&widget, "m_pVrtAlignment")->currentText(), "vertical");
        QTEST(StampControl<QComboBox>(&widget, "m_pBlendCombo")->currentText(), "modeText");
        QTEST(StampControl<QSpinBox>(&widget, "m_pLeftMargin")->value(), "marginShown");
        QCOMPARE(StampControl<QLineEdit>(&widget, "m_pImageFileName")->text(), params.fileName);
        // The stored values must not pick up what the controls made of them: with 2000 stored and
        // 999 shown, GetValue still gives 2000.
        const KLSignWidget::Params stored = widget.GetValue();
        QCOMPARE(stored.alignment, alignment);
        QCOMPARE(stored.blendMode, mode);
        QCOMPARE(stored.margins.left(), margin);
    }

    void signUserChanges_data()
    {
        QTest::addColumn<int>("startMode");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        // Starts from the default 0x21. Right replaces the horizontal bit, giving 0x22, then
        // Bottom replaces the vertical one, giving 0x42. Each step has to leave the other
        // direction alone.
        QTest::newRow("Right then Bottom")
            << 0 << QStringList{"m_pHrzAlignment=2", "m_pVrtAlignment=2"} << "alignment" << 0x42;
        // Centre (4) replaces left (1) while top (0x20) stays, giving 0x24.
        QTest::newRow("centre horizontally") << 0 << QStringList{"m_pHrzAlignment=1"} << "alignment" << 0x24;
        QTest::newRow("left margin") << 0 << QStringList{"m_pLeftMargin=12"} << "left" << 12;
        QTest::newRow("top margin") << 0 << QStringList{"m_pTopMargin=13"} << "top" << 13;
        QTest::newRow("right margin") << 0 << QStringList{"m_pRightMargin=14"} << "right" << 14;
        QTest::newRow("bottom margin") << 0 << QStringList{"m_pBottomMargin=999"} << "bottom" << 999;
        // The opacity has a slider and a box that show the same value. Moving one also moves the
        // other, yet only one set of notifications may result.
        QTest::newRow("opacity slider") << 0 << QStringList{"m_pOpacitySlider=40"} << "opacity" << 40;
        QTest::newRow("opacity box") << 0 << QStringList{"m_pOpacitySpn=0"} << "opacity" << 0;
        QTest::newRow("Addition") << 0 << QStringList{"m_pBlendCombo=12"} << "mode" << 12;
        // A stored 1 is already shown as Normal, and choosing the entry that is current emits
        // nothing. The detour over index 1 makes the return to Normal a real change.
        QTest::newRow("Normal chosen after a stored 1")
            << 1 << QStringList{"m_pBlendCombo=1", "m_pBlendCombo=0"} << "mode" << 0;
    }
    void signUserChanges()
    {
        QFETCH(int, startMode);
        QFETCH(QStringList, actions);
        QFETCH(QString, field);
        KLSignWidget widget;
        KLSignWidget::Params start;
        start.blendMode = startMode;
        widget.SetValue(start);
        // Created after SetValue, so the entries hold only what the actions caused.
        StampJournal journal(&widget);
        journal.Follow(&widget);
        for (const QString& action : actions)
            StampAct(&widget, action);
        // One about, value, data set per action, so the row with two actions expects six entries.
        QCOMPARE(journal.entries, StampJournal::Times(actions.size()));
        QTEST(SignField(widget.GetValue(), field), "expected");
    }

    void resetNotifiesOnce()
    {
        KLSignWidget sign;
        StampJournal signJournal(&sign);
        signJournal.Follow(&sign);
        // The widget already holds its defaults here, and a reset still has to be announced.
        sign.Reset();
        QCOMPARE(signJournal.entries, StampJournal::Times(1));
        // Now a reset that really changes a value. The entries of this edit are cleared, so only
        // those of the reset are counted.
        StampAct(&sign, "m_pTopMargin=40");
        signJournal.entries.clear();
        sign.Reset();
        QCOMPARE(signJournal.entries, StampJournal::Times(1));
        QCOMPARE(sign.GetValue().margins.top(), 5);

        KLWatermarkWidget watermark;
        StampJournal watermarkJournal(&watermark);
        watermarkJournal.Follow(&watermark);
        watermark.OnReset();
        QCOMPARE(watermarkJournal.entries, StampJournal::Times(1));

        // Declared before the widget so that it is destroyed after it; locals go in reverse order.
        // The other replace colour tests keep the same order.
        AdjustmentWidgetFixture fixture;
        KLReplaceColorWidget replace(false);
        StampJournal replaceJournal(&replace);
        replaceJournal.Follow(&replace);
        StampAct(&replace, "m_pSourceTolerance=9");
        replaceJournal.entries.clear();
        replace.Reset();
        QCOMPARE(replaceJournal.entries, StampJournal::Times(1));
        QCOMPARE(replace.GetValue().tolerance, 0);
    }

    void watermarkShowsStoredValues()
    {
        KLWatermarkWidget widget;
        QSignalSpy changed(&widget, &KLWatermarkWidget::ValueChanged);
        KLWatermarkWidget::Params params;
        // Each of these values lies outside its control: the cell boxes run from 1 to 9, the angle
        // box starts at -179, and mode 99 is not in the list, which then shows its first entry.
        params.horizontalCount = 0;
        params.verticalCount = 20;
        params.angle = -180;
        params.text = QStringLiteral("Ünïcode");
        params.blendMode = 99;
        widget.SetValue(params);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(StampControl<QSpinBox>(&widget, "m_pHrzTiles")->value(), 1);
        QCOMPARE(StampControl<QSpinBox>(&widget, "m_pVrtTiles")->value(), 9);
        QCOMPARE(StampControl<QSpinBox>(&widget, "m_pAngleSpn")->value(), -179);
        QCOMPARE(StampControl<QLineEdit>(&widget, "m_pText")->text(), params.text);
        QCOMPARE(StampControl<QComboBox>(&widget, "m_pBlendCombo")->currentIndex(), 0);
        // Showing the nearest possible value must not write it back, or merely opening the
        // settings would change them.
        const KLWatermarkWidget::Params stored = widget.GetValue();
        QCOMPARE(stored.horizontalCount, 0);
        QCOMPARE(stored.verticalCount, 20);
        QCOMPARE(stored.angle, -180);
        QCOMPARE(stored.blendMode, 99);
    }

    void watermarkUserChanges_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("angle box") << QStringList{"m_pAngleSpn=45"} << "angle" << 45;
        // The dial accepts -180 but the box begins at -179, and the stored angle follows the box.
        // Only one set of notifications is expected despite this correction.
        QTest::newRow("dial at -180 shows -179") << QStringList{"m_pAngleSldr=-180"} << "angle" << -179;
        QTest::newRow("cells across") << QStringList{"m_pHrzTiles=3"} << "across" << 3;
        QTest::newRow("cells down") << QStringList{"m_pVrtTiles=9"} << "down" << 9;
        QTest::newRow("left margin") << QStringList{"m_pLeftMargin=0"} << "left" << 0;
        QTest::newRow("bottom margin") << QStringList{"m_pBottomMargin=77"} << "bottom" << 77;
        QTest::newRow("opacity slider") << QStringList{"m_pOpacitySlider=1"} << "opacity" << 1;
        // The index in the list is not the stored mode: entry 8 stores 21.
        QTest::newRow("Soft light") << QStringList{"m_pBlendCombo=8"} << "mode" << 21;
    }
    void watermarkUserChanges()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, field);
        // No SetValue here, so the rows start from the default settings.
        KLWatermarkWidget widget;
        StampJournal journal(&widget);
        journal.Follow(&widget);
        for (const QString& action : actions)
            StampAct(&widget, action);
        QCOMPARE(journal.entries, StampJournal::Times(actions.size()));
        QTEST(WatermarkField(widget.GetValue(), field), "expected");
    }

    void watermarkTextEdits()
    {
        KLWatermarkWidget widget;
        StampJournal journal(&widget);
        journal.Follow(&widget);
        auto* text = StampControl<QLineEdit>(&widget, "m_pText");
        // With the default text selected, the first key replaces it. The text then goes through
        // "H", "Hi" and "Hi!", one announced change per key, hence three sets below.
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("Hi!"));
        QCOMPARE(widget.GetValue().text, QStringLiteral("Hi!"));
        QCOMPARE(journal.entries, StampJournal::Times(3));
    }

    void watermarkColourAndFont()
    {
        KLWatermarkWidget widget;
        StampJournal journal(&widget);
        journal.Follow(&widget);
        auto* colour = StampControl<QPushButton>(&widget, "m_pColor");
        auto* font = StampControl<QPushButton>(&widget, "m_pSelectFont");

        QString title;
        // The first callable opens the dialog by a click, the second is handed the open dialog and
        // has to close it, by Accept or Reject, so that the click can return.
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([colour] { colour->click(); },
                                           [&](KLColorDlg* dialog) {
                                               title = dialog->windowTitle();
                                               // Picking a colour and then cancelling must leave no
                                               // trace: the text colour stays white and nothing is
                                               // announced. The replace colour widget behaves
                                               // differently and follows the dialog live.
                                               dialog->SetCurrentColor(Qt::red);
                                               dialog->Reject();
                                           }));
        QCOMPARE(title, QStringLiteral("Select text color"));
        QCOMPARE(widget.GetValue().color, QColor(Qt::white));
        QVERIFY(journal.entries.isEmpty());

        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([colour] { colour->click(); },
                                           [](KLColorDlg* dialog) {
                                               dialog->SetCurrentColor(QColor(10, 200, 30));
                                               dialog->Accept();
                                           }));
        QCOMPARE(widget.GetValue().color, QColor(10, 200, 30));
        QCOMPARE(journal.entries, StampJournal::Times(1));

        journal.entries.clear();
        QVERIFY(ModalWidgetTest::WithModal<KLFontDialog>([font] { font->click(); },
                                             [](KLFontDialog* dialog) {
                                                 // The size is changed before the cancel, so an
                                                 // unchanged font below proves that the choice was
                                                 // dropped.
                                                 dialog->SetFontSize(48);
                                                 dialog->Reject();
                                             }));
        QCOMPARE(widget.GetValue().font, QFont());
        QVERIFY(journal.entries.isEmpty());
        QFont selected;
        QVERIFY(ModalWidgetTest::WithModal<KLFontDialog>([font] { font->click(); },
                                             [&](KLFontDialog* dialog) {
                                                 title = dialog->windowTitle();
                                                 dialog->SetFontSize(48);
                                                 dialog->SetBold(true);
                                                 // The family and other attributes depend on the
                                                 // fonts installed, so the expected font is taken
                                                 // from the dialog just before it is accepted.
                                                 selected = dialog->GetSelectedFont();
                                                 dialog->Accept();
                                             }));
        QCOMPARE(title, QStringLiteral("Font parameters"));
        QCOMPARE(widget.GetValue().font, selected);
        // Makes sure the size really reached the font; the comparison above would also hold if the
        // dialog had ignored it.
        QCOMPARE(widget.GetValue().font.pointSize(), 48);
        QCOMPARE(journal.entries, StampJournal::Times(1));
    }

    void replaceShowsStoredValues()
    {
        AdjustmentWidgetFixture fixture;
        KLReplaceColorWidget widget(false);
        QSignalSpy changed(&widget, &KLReplaceColorWidget::ValueChanged);
        KLReplaceColorWidget::Params params;
        params.position = 7;
        params.tolerance = 1000;
        params.opacity = -5;
        widget.SetValue(params);
        QCOMPARE(changed.count(), 0);
        auto* position = StampControl<QComboBox>(&widget, "m_pPositionType");
        QCOMPARE(position->count(), 4);
        QCOMPARE(position->itemText(3), QStringLiteral("Right bottom"));
        // The entry carries the position number as its data, and here it equals the index.
        QCOMPARE(position->itemData(3).toInt(), 3);
        // A position of 7 matches no entry, so nothing is selected. This differs from the blend
        // mode lists, which fall back to their first entry.
        QCOMPARE(position->currentIndex(), -1);
        // The plain names spinBox and spinBox_2 are the number boxes for tolerance and opacity.
        // They show the nearest limit, 255 for 1000 and 0 for -5, while the stored values below
        // stay as they were.
        QCOMPARE(StampControl<QSpinBox>(&widget, "spinBox")->value(), 255);
        QCOMPARE(StampControl<QSpinBox>(&widget, "spinBox_2")->value(), 0);
        QCOMPARE(widget.GetValue().position, 7);
        QCOMPARE(widget.GetValue().tolerance, 1000);
        QCOMPARE(widget.GetValue().opacity, -5);
    }

    void replaceUserChanges_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("right bottom") << QStringList{"m_pPositionType=3"} << "position" << 3;
        // Tolerance can be set by its box or its slider, and both ways must store the value and be
        // announced just once.
        QTest::newRow("tolerance through its box") << QStringList{"spinBox=40"} << "tolerance" << 40;
        QTest::newRow("tolerance slider") << QStringList{"m_pSourceTolerance=255"} << "tolerance" << 255;
        QTest::newRow("opacity slider") << QStringList{"m_pDestinationOpacity=50"} << "opacity" << 50;
    }
    void replaceUserChanges()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, field);
        AdjustmentWidgetFixture fixture;
        KLReplaceColorWidget widget(false);
        StampJournal journal(&widget);
        journal.Follow(&widget);
        for (const QString& action : actions)
            StampAct(&widget, action);
        QCOMPARE(journal.entries, StampJournal::Times(actions.size()));
        QTEST(ReplaceField(widget.GetValue(), field), "expected");
    }

    void replaceColourDialog()
    {
        AdjustmentWidgetFixture fixture;
        KLReplaceColorWidget widget(false);
        StampJournal journal(&widget);
        journal.Follow(&widget);
        auto* button = StampControl<QPushButton>(&widget, "m_pSelectDestinationColor");

        // Live colours while the dialog is open, then cancel: back to the
        // earlier colour, announced once more.
        QColor live;
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([button] { button->click(); },
                                           [&](KLColorDlg* dialog) {
                                               // Sets the colour on the inner dialog while it is
                                               // open, and the widget is read on the next line
                                               // before anything is accepted.
                                               dialog->GetColorDlg()->setCurrentColor(Qt::blue);
                                               live = widget.GetValue().color;
                                               dialog->Reject();
                                           }));
        QCOMPARE(live, QColor(Qt::blue));
        QCOMPARE(widget.GetValue().color, QColor(Qt::white));
        // One set for the live blue and one for the return to white.
        QCOMPARE(journal.entries, StampJournal::Times(2));

        // Accepting notifies also when the colour did not change.
        journal.entries.clear();
        QString title;
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([button] { button->click(); },
                                           [&](KLColorDlg* dialog) {
                                               title = dialog->windowTitle();
                                               dialog->Accept();
                                           }));
        QCOMPARE(title, QStringLiteral("Select replacement color"));
        QCOMPARE(widget.GetValue().color, QColor(Qt::white));
        // The colour was white before and after, so the accept alone causes this set.
        QCOMPARE(journal.entries, StampJournal::Times(1));

        // Cancelling without live changes changes and announces nothing.
        journal.entries.clear();
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([button] { button->click(); },
                                           [](KLColorDlg* dialog) { dialog->Reject(); }));
        QVERIFY(journal.entries.isEmpty());
    }

    void replacePreview_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("whole layer") << false;
        QTest::newRow("through the selection") << true;
    }
    void replacePreview()
    {
        QFETCH(bool, selected);
        AdjustmentWidgetFixture fixture;
        KLReplaceColorWidget widget(true);
        KLReplaceColorWidget::Params params;
        // The layer is white all over, so the choice of corner makes no difference, and the
        // default tolerance of 0 is enough for each pixel to match.
        params.position = KLReplaceColorWidget::RightBottom;
        params.color = QColor(0x10, 0x20, 0x30);
        params.opacity = 50;
        widget.SetValue(params);

        // A white layer of 300 by 200 pixels; the selection, when there is
        // one, holds the left 100 columns fully and column 100 by half.
        const KLAdjustmentWidget::Image source = AdjustmentWidgetFixture::Filled(300, 200, 0xFFFFFFFFu);
        KLAdjustmentWidget::Image selection;
        QRect bounding;
        if (selected)
        {
            selection = AdjustmentWidgetFixture::Filled(300, 200, 0);
            // Columns 0 to 99 are fully selected with alpha 0xFF, and column 100 has 0x80, about
            // half. The columns from 101 on keep the 0 they were filled with.
            QVector<quint32> row(101, 0xFF000000u);
            row[100] = 0x80000000u;
            for (int y = 0; y < 200; ++y)
                selection.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), 101 * 4);
            // 101 pixels wide, to take in the half selected column 100. Without a selection both
            // the image and this rectangle stay empty, which stands for the whole layer.
            bounding = QRect(0, 0, 101, 200);
        }
        // Both spies must exist before SetImage starts the work, or a signal sent early would be
        // missed.
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        QSignalSpy finished(&widget, &KLAdjustmentWidget::Finished);
        widget.SetImage(source, selection, QPoint(0, 0), bounding);
        // The wait runs the event loop, through which the result arrives, and gives up with false
        // after ten seconds.
        QVERIFY(ready.wait(10000));
        const KLAdjustmentWidget::Image result = widget.AdjustedImage();
        // An opacity of 50 becomes an alpha of 50 * 255 / 100 = 127, or 0x7F, in front of the
        // colour 102030. The fill replaces the white pixel, alpha included, and is not blended
        // over it.
        const quint32 fill = 0x7F102030u;
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 0, 0), fill);
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 99, 199), fill);
        if (selected)
        {
            // Half way from white to the fill, byte by byte.
            const auto half = [](int from, int to) { return quint32((from * 255 + (to - from) * 128) / 255); };
            // For the alpha: (255 * 255 - 128 * 128) / 255 = 190, or 0xBE. The colour bytes come
            // out as 0x87, 0x8F and 0x97, so the pixel is 0xBE878F97. The division drops the
            // remainder, and a rounding one would give 0xBF for the alpha.
            const quint32 mixed = half(0xFF, 0x7F) << 24 | half(0xFF, 0x10) << 16 | half(0xFF, 0x20) << 8 |
                                  half(0xFF, 0x30);
            QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 100, 50), mixed);
            // The first column outside the selection; it must still be the untouched white.
            QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 101, 50), 0xFFFFFFFFu);
            QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 299, 199), 0xFFFFFFFFu);
        }
        else
        {
            // The far corner, to show that without a selection the fill reaches the end of the
            // layer.
            QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 299, 199), fill);
        }
        // The attached source keeps its pixels.
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(widget.SourceImage(), 0, 0), 0xFFFFFFFFu);
        // The result arrives before the computation reports its end; a wait
        // asked for in between is answered once the end arrives.
        if (!widget.WaitForProcessingFinished(false))
            QVERIFY(finished.wait(10000));
        // Asked again once the end is certain, whichever way the check above went. It must now be
        // true without further waiting.
        QVERIFY(widget.WaitForProcessingFinished(false));
    }
};

VARNEX_TEST_MAIN(TestStampWidgets)
#include "tst_stampwidgets.moc"
