// The brush picker: the thumbnail grid's layout, selection by program and by
// mouse with its signals, navigation, removal of the current brush, the size
// and hardness rows writing into the brush, and the drawn thumbnails.

#include "BrushGraphicsItem.h"
#include "BrushTestSupport.h"
#include "BrushView.h"
#include "SelectBrushWidget.h"

#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <memory>
#include <vector>

namespace
{
// Feeds recording brushes to a BrushView, alone or inside a SelectBrushWidget, and checks the
// scene, the emitted signals and the calls that reach the brushes. A selection in the view travels
// by its BrushSelect signal to the picker, which reloads its size and hardness rows and emits
// BrushChanged; edits in the rows go the other way, into the current brush. The views get raw
// pointers while this struct owns the brushes, so each test declares it before the view and the
// brushes outlive it.
struct PickerBrushes
{
    explicit PickerBrushes(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            brushes.push_back(std::make_unique<RecordingBrush>(QStringLiteral("Brush %1").arg(i)));
            brushes.back()->SetTip(Qt::red, 46);
        }
    }
    RecordingBrush* operator[](int i) const { return brushes.at(size_t(i)).get(); }
    std::vector<std::unique_ptr<RecordingBrush>> brushes;
};

// Makes the viewport as wide as the given width, since a frame or scroll bar would take pixels
// away and could change the column count. It also lets the tests use scene coordinates as viewport
// positions.
void PickerFrameless(BrushView& view, int width)
{
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(width, 300);
}
} // namespace

class tst_BrushPicker : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy stores signal arguments as QVariants, so the pointer type has to be known to the
    // meta-type system before value<IBrush*>() can read them back.
    void initTestCase() { qRegisterMetaType<IBrush*>(); }
    void gridLayout();
    void selectionAndNavigation();
    void clicks();
    void removeAndClear();
    void pickerFollowsTheView();
    void removingTheCurrentBrush();
    void sizeAndHardnessRows();
    void thumbnailAndFrame();
};

void tst_BrushPicker::gridLayout()
{
    PickerBrushes brushes(10);
    BrushView view;
    PickerFrameless(view, 150);
    for (int i = 0; i < 10; ++i)
        QVERIFY(view.AddBrush(brushes[i]));
    // A brush already in the view and a null pointer are both refused, which is why the item count
    // below stays at 10.
    QVERIFY(!view.AddBrush(brushes[3]));
    QVERIFY(!view.AddBrush(nullptr));
    // Qt holds back resize events for a hidden widget, so the view is shown before the resizes
    // below are expected to lay out the grid at once.
    view.show();
    // 150 pixels hold three whole 48-pixel columns, 144 wide; ten brushes then need four rows, 4 x
    // 48 = 192.
    QCOMPARE(view.scene()->sceneRect(), QRectF(0, 0, 144, 192));
    QCOMPARE(view.scene()->items().size(), 10);
    // The tenth brush opens the fourth row.
    const QList<QGraphicsItem*> at = view.scene()->items(QPointF(10, 160));
    QCOMPARE(at.size(), 1);
    QCOMPARE(static_cast<BrushGraphicsItem*>(at.first())->AssocBrush(), static_cast<IBrush*>(brushes[9]));
    QCOMPARE(at.first()->toolTip(), QStringLiteral("Brush 9"));

    // Narrower than one cell: one column.
    view.resize(40, 300);
    QCOMPARE(view.scene()->sceneRect(), QRectF(0, 0, 48, 480));
    // A cell width of 0 divides by nothing.
    view.SetItemSize(QSize(0, 48));
    QCOMPARE(view.scene()->sceneRect().height(), 48.0);
    view.SetItemSize(QSize(30, 30));
    view.resize(150, 300);
    // Five 30-pixel columns fit into 150 exactly, so ten brushes take two rows, 60 high.
    QCOMPARE(view.scene()->sceneRect(), QRectF(0, 0, 150, 60));
}

void tst_BrushPicker::selectionAndNavigation()
{
    PickerBrushes brushes(3);
    BrushView view;
    for (int i = 0; i < 3; ++i)
        view.AddBrush(brushes[i]);
    QSignalSpy select(&view, &BrushView::BrushSelect);

    QVERIFY(view.SelectBrush(brushes[1]));
    QCOMPARE(select.count(), 1);
    QCOMPARE(select.last().at(0).value<IBrush*>(), static_cast<IBrush*>(brushes[1]));
    // Selecting the selected brush emits nothing.
    QVERIFY(view.SelectBrush(brushes[1]));
    QCOMPARE(select.count(), 1);

    // Navigation wraps at both ends: last selects brush 2, next goes round to brush 0 and previous
    // back to brush 2. These three signals bring the count from 1 to 4.
    view.SelectLastBrush();
    view.SelectNextBrush();
    QCOMPARE(select.last().at(0).value<IBrush*>(), static_cast<IBrush*>(brushes[0]));
    view.SelectPreviousBrush();
    QCOMPARE(select.last().at(0).value<IBrush*>(), static_cast<IBrush*>(brushes[2]));
    QCOMPARE(select.count(), 4);

    // An absent brush clears the selection once.
    PlainRecordingBrush stranger;
    // The result is true although the brush is not in the view, so the return value does not tell
    // whether the brush was found; the signal with a null brush does.
    QVERIFY(view.SelectBrush(&stranger));
    QCOMPARE(select.count(), 5);
    QCOMPARE(select.last().at(0).value<IBrush*>(), static_cast<IBrush*>(nullptr));
    QVERIFY(view.SelectBrush(nullptr));
    QCOMPARE(select.count(), 5);

    // With nothing selected, stepping back starts from the end and gives the last brush.
    view.SelectPreviousBrush();
    QCOMPARE(select.last().at(0).value<IBrush*>(), static_cast<IBrush*>(brushes[2]));
    view.SelectFirstBrush();
    QCOMPARE(select.last().at(0).value<IBrush*>(), static_cast<IBrush*>(brushes[0]));

    BrushView empty;
    QSignalSpy none(&empty, &BrushView::BrushSelect);
    empty.SelectNextBrush();
    empty.SelectPreviousBrush();
    empty.SelectFirstBrush();
    empty.SelectLastBrush();
    QCOMPARE(none.count(), 0);
}

void tst_BrushPicker::clicks()
{
    PickerBrushes brushes(4);
    BrushView view;
    PickerFrameless(view, 150);
    for (int i = 0; i < 4; ++i)
        view.AddBrush(brushes[i]);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy select(&view, &BrushView::BrushSelect);

    // Cells are 48 pixels wide, so x = 60 falls into the second column, brush 1. The next click at
    // (70, 20) hits the same cell.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    QCOMPARE(select.count(), 1);
    QCOMPARE(select.last().at(0).value<IBrush*>(), static_cast<IBrush*>(brushes[1]));
    // Clicking the selected item reports it again.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 20));
    QCOMPARE(select.count(), 2);
    // Empty space after the items changes nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 200));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(130, 250));
    QCOMPARE(select.count(), 2);
    // A graphics scene normally drops its selection on a press in empty space. Here brush 1 must
    // stay selected, and the step to brush 2 below shows that navigation still starts from it.
    QCOMPARE(view.scene()->selectedItems().size(), 1);
    view.SelectNextBrush();
    QCOMPARE(select.last().at(0).value<IBrush*>(), static_cast<IBrush*>(brushes[2]));
}

void tst_BrushPicker::removeAndClear()
{
    PickerBrushes brushes(3);
    BrushView view;
    PickerFrameless(view, 150);
    for (int i = 0; i < 3; ++i)
        view.AddBrush(brushes[i]);
    view.SelectBrush(brushes[2]);
    view.RemoveBrush(brushes[0]);
    view.RemoveBrush(nullptr);
    PlainRecordingBrush stranger;
    view.RemoveBrush(&stranger);
    QCOMPARE(view.scene()->items().size(), 2);
    QCOMPARE(view.scene()->sceneRect(), QRectF(0, 0, 144, 48));
    // The remaining brushes close the gap: brush 2 moves from the third cell to the second, where
    // x = 60 finds it.
    QCOMPARE(view.scene()->items(QPointF(60, 10)).size(), 1);
    // The spy starts while brush 2 is still selected, so the count of 0 shows that Clear drops
    // even a selected brush without a signal. Code that keeps a current brush is not told by
    // BrushSelect.
    QSignalSpy select(&view, &BrushView::BrushSelect);
    view.Clear();
    QCOMPARE(select.count(), 0);
    QCOMPARE(view.scene()->items().size(), 0);
    QVERIFY(view.AddBrush(brushes[0]));
}

void tst_BrushPicker::pickerFollowsTheView()
{
    PickerBrushes brushes(2);
    SelectBrushWidget picker(QStringLiteral("Brushes"), nullptr);
    QCOMPARE(picker.windowTitle(), QStringLiteral("Brushes"));
    QVERIFY(picker.windowFlags() & Qt::Tool);
    // No brush: size row disabled, hardness 100 and disabled.
    auto* sizeSpin = picker.findChild<QSpinBox*>(QStringLiteral("m_pSizeSpin"));
    auto* hardnessSpin = picker.findChild<QSpinBox*>(QStringLiteral("m_pHardnessSpin"));
    QVERIFY(!sizeSpin->isEnabled());
    QVERIFY(!hardnessSpin->isEnabled());
    QCOMPARE(hardnessSpin->value(), 100);

    QVERIFY(picker.AddBrush(brushes[0]));
    QVERIFY(picker.AddBrush(brushes[1]));
    QVERIFY(!picker.AddBrush(brushes[1]));
    brushes[1]->size = 40;
    brushes[1]->hardness = 55.7;
    QSignalSpy changed(&picker, &SelectBrushWidget::BrushChanged);
    // Loading the rows cuts the hardness 55.7 to the whole number 55, and that value is written
    // back, so merely selecting a brush can change its hardness.
    picker.SetCurrentBrush(brushes[1]);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(picker.CurrentBrush(), static_cast<IBrush*>(brushes[1]));
    QCOMPARE(sizeSpin->value(), 40);
    QCOMPARE(hardnessSpin->value(), 55);
    QVERIFY(sizeSpin->isEnabled() && hardnessSpin->isEnabled());
    // Reloaded values go back into the brush through the spin boxes.
    QCOMPARE(brushes[1]->calls, (QStringList{"SetSize(40)", "SetHardness(55)"}));
    picker.SetCurrentBrush(brushes[1]);
    QCOMPARE(changed.count(), 1);

    // A brush without hardness shows 100, disabled, and receives it.
    brushes[0]->supportsHardness = false;
    brushes[0]->supportsResize = false;
    picker.SetCurrentBrush(brushes[0]);
    QCOMPARE(hardnessSpin->value(), 100);
    QVERIFY(!hardnessSpin->isEnabled());
    QVERIFY(!sizeSpin->isEnabled());
    QVERIFY(!picker.findChild<QSlider*>(QStringLiteral("m_pHardnessSlider"))->isEnabled());
    QCOMPARE(brushes[0]->calls, QStringList{"SetHardness(100)"});

    // Someone else changes the current brush.
    brushes[1]->size = 77;
    // The current brush is still brushes[0], so an update for brushes[1] is ignored and the spin
    // box keeps 40. The 77 is read only once brushes[1] is selected.
    picker.UpdateCurrentBrush(brushes[1]);
    QCOMPARE(sizeSpin->value(), 40);
    picker.SetCurrentBrush(brushes[1]);
    QCOMPARE(sizeSpin->value(), 77);
    brushes[1]->size = 78;
    QSignalSpy params(&picker, &SelectBrushWidget::BrushChangeParams);
    // Rereads the current brush without a new selection and announces it through
    // BrushChangeParams.
    picker.UpdateCurrentBrushParams();
    QCOMPARE(sizeSpin->value(), 78);
    QCOMPARE(params.last().at(0).value<IBrush*>(), static_cast<IBrush*>(brushes[1]));

    picker.ShowProperty(SelectBrushWidget::Hardness, false);
    // The picker itself is not shown in this test, so isHidden is asked: it reports a widget's own
    // hidden state, whatever its parent's.
    QVERIFY(picker.findChild<QLabel*>(QStringLiteral("m_pHardnessLabel"))->isHidden());
    QVERIFY(hardnessSpin->isHidden());
    picker.ShowProperty(SelectBrushWidget::Property(3), true);
    QVERIFY(hardnessSpin->isHidden());
}

void tst_BrushPicker::removingTheCurrentBrush()
{
    PickerBrushes brushes(3);
    SelectBrushWidget picker(nullptr);
    for (int i = 0; i < 3; ++i)
        picker.AddBrush(brushes[i]);
    picker.SetCurrentBrush(brushes[1]);
    auto* view = picker.findChild<BrushView*>();
    QVERIFY(view);
    QStringList order;
    // The view's signal is seen here before the picker handles it.
    view->disconnect(&picker);
    connect(view, &BrushView::BrushSelect, this, [&order, view](IBrush* brush) {
        order << QStringLiteral("select %1 items %2").arg(brush ? brush->GetName() : QStringLiteral("none")).arg(view->scene()->items().size());
    });
    connect(&picker, &SelectBrushWidget::BrushChanged, this, [&order, view](IBrush* brush) {
        order << QStringLiteral("changed %1 items %2").arg(brush ? brush->GetName() : QStringLiteral("none")).arg(view->scene()->items().size());
    });
    connect(view, SIGNAL(BrushSelect(IBrush*)), &picker, SLOT(BrushSelect(IBrush*)));
    picker.RemoveBrush(brushes[1]);
    // Both signals still see three items, so the deselection is announced before the item leaves
    // the scene. Receivers can drop their pointer to the brush first, and the count falls to 2
    // afterwards.
    QCOMPARE(order, (QStringList{"select none items 3", "changed none items 3"}));
    QCOMPARE(view->scene()->items().size(), 2);
    QCOMPARE(picker.CurrentBrush(), static_cast<IBrush*>(nullptr));
    QVERIFY(!picker.findChild<QSpinBox*>(QStringLiteral("m_pSizeSpin"))->isEnabled());
    // Removing another brush leaves the selection alone.
    picker.SetCurrentBrush(brushes[0]);
    order.clear();
    picker.RemoveBrush(brushes[2]);
    QVERIFY(order.isEmpty());
    QCOMPARE(picker.CurrentBrush(), static_cast<IBrush*>(brushes[0]));
}

void tst_BrushPicker::sizeAndHardnessRows()
{
    PickerBrushes brushes(1);
    SelectBrushWidget picker(nullptr);
    picker.AddBrush(brushes[0]);
    picker.SetCurrentBrush(brushes[0]);
    // Selecting the brush already wrote its loaded values back, so those calls are cleared to
    // leave only the ones made by the edits below.
    brushes[0]->calls.clear();
    QStringList signalsSeen;
    connect(&picker, QOverload<IBrush*>::of(&SelectBrushWidget::BrushChangeSize), this,
            [&signalsSeen](IBrush* brush) { signalsSeen << QStringLiteral("size brush %1").arg(brush->GetName()); });
    connect(&picker, QOverload<int>::of(&SelectBrushWidget::BrushChangeSize), this,
            [&signalsSeen](int size) { signalsSeen << QStringLiteral("size %1").arg(size); });
    connect(&picker, &SelectBrushWidget::BrushChangeParams, this,
            [&signalsSeen](IBrush*) { signalsSeen << QStringLiteral("params"); });
    connect(&picker, QOverload<int>::of(&SelectBrushWidget::BrushChangeHardness), this,
            [&signalsSeen](int hardness) { signalsSeen << QStringLiteral("hardness %1").arg(hardness); });

    // One slider move sets the spin box and the brush but gives each signal just once, so the
    // slider and spin box following each other cause no second round. The brush overload comes
    // before the int one, and params comes last.
    picker.findChild<QSlider*>(QStringLiteral("m_pSizeSlider"))->setValue(300);
    QCOMPARE(brushes[0]->size, 300);
    QCOMPARE(picker.findChild<QSpinBox*>(QStringLiteral("m_pSizeSpin"))->value(), 300);
    QCOMPARE(signalsSeen, (QStringList{"size brush Brush 0", "size 300", "params"}));

    signalsSeen.clear();
    picker.findChild<QSpinBox*>(QStringLiteral("m_pHardnessSpin"))->setValue(30);
    QCOMPARE(picker.findChild<QSlider*>(QStringLiteral("m_pHardnessSlider"))->value(), 30);
    QCOMPARE(signalsSeen, (QStringList{"hardness 30", "params"}));
    picker.SetSpacing(40);
    QCOMPARE(brushes[0]->calls, (QStringList{"SetSize(300)", "SetHardness(30)", "SetSpacing(40)"}));

    // Without a current brush nothing is written.
    picker.SetCurrentBrush(nullptr);
    brushes[0]->calls.clear();
    picker.SetSizeValue(12);
    picker.SetHardnessValue(12);
    picker.SetSpacing(12);
    QVERIFY(brushes[0]->calls.isEmpty());
}

void tst_BrushPicker::thumbnailAndFrame()
{
    PickerBrushes brushes(2);
    brushes[1]->SetTip(Qt::red, 0);
    BrushView view;
    PickerFrameless(view, 150);
    // A fixed white background keeps the theme's colours from being mistaken for the black frame
    // or the red tip.
    view.setBackgroundBrush(Qt::white);
    view.AddBrush(brushes[0]);
    view.AddBrush(brushes[1]);
    QImage picture = view.grab().toImage();
    // The 46 x 46 thumbnail centred in its 48 x 48 cell, no frame.
    QCOMPARE(picture.pixelColor(24, 24), QColor(Qt::red));
    // The margin is (48 - 46) / 2 = 1, so the thumbnail starts at pixel 1 and pixel 0 is left for
    // the selection frame.
    QCOMPARE(picture.pixelColor(1, 1), QColor(Qt::red));
    QVERIFY(picture.pixelColor(0, 24) != QColor(Qt::black));
    view.SelectBrush(brushes[0]);
    picture = view.grab().toImage();
    QCOMPARE(picture.pixelColor(0, 24), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(24, 0), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(24, 24), QColor(Qt::red));
    // A brush without an icon stays blank, also selected.
    view.SelectBrush(brushes[1]);
    picture = view.grab().toImage();
    // The second cell starts at x = 48 and has its centre at 48 + 24 = 72. The last check shows
    // that the first cell lost its frame when the selection moved on.
    QVERIFY(picture.pixelColor(48, 24) != QColor(Qt::black));
    QVERIFY(picture.pixelColor(72, 24) != QColor(Qt::red));
    QVERIFY(picture.pixelColor(0, 24) != QColor(Qt::black));
}

VARNEX_TEST_MAIN(tst_BrushPicker)
#include "tst_brushpicker.moc"
