// The gradient dialog's stop editor on a shown dialog: the nodes built for
// the current gradient, colour and opacity edits, the colour sources,
// removing and adding stops, the end buttons' states and dragging a node.
#include "GradientDialogTestSupport.h"
#include "gradientprivate/GradientAngleOrder.h"

#include <QtWidgets/QGraphicsSceneMouseEvent>

namespace GradientEditorTest
{
using namespace GradientDialogTest;

// What a row does once its node is selected.
enum class EditorAction
{
    None,
    Red,
    Opacity,
    // Carried out by calling removeStop() directly, not by clicking the button, so a row can also
    // show what happens where the button is disabled, as with a lone stop.
    Remove,
    RemoveAll,
    DoubleClick,
};

// Makes the gradient the current one, alone in the list.
void EditorUse(GradientBench& bench, const Gradient& gradient)
{
    // The dialog's own fields are written directly, so this belongs before ShowEditor(), after
    // which the tests expect one node for each stop of this gradient. With a single entry, 0 is
    // the only index that names a gradient.
    bench.d->m_gradients = {gradient};
    bench.d->m_currentIndex = 0;
}

// Keeps the list order and does not sort, so a comparison with the result also notices stops that
// changed places.
QVector<double> EditorPositions(const Gradient& gradient)
{
    QVector<double> positions;
    for (const GradientStop& stop : gradient)
        positions << stop.position;
    return positions;
}
} // namespace GradientEditorTest

// The macro specialises a Qt template and has to stand at global scope, after the enum and before
// the first addColumn() or QFETCH that uses it. That is why the namespace is closed above and
// opened again below.
Q_DECLARE_METATYPE(GradientEditorTest::EditorAction)

namespace GradientEditorTest
{
// Tests of the editor make their own GradientBench, fill it with EditorUse(), call ShowEditor()
// and only then select or edit. angleOrder() needs no dialog. The application's foreground and
// background are shared by the whole process and no test here puts them back, so a test whose
// result depends on them sets them itself.
class tst_GradientEditor : public QObject
{
    Q_OBJECT
private slots:
    void edits_data()
    {
        QTest::addColumn<QVector<double>>("positions");
        QTest::addColumn<int>("node");
        QTest::addColumn<EditorAction>("action");
        // The slider value, or the click's x as a fraction of the bar.
        QTest::addColumn<double>("value");
        QTest::addColumn<QVector<double>>("after");
        // -1: the stops' colours are not looked at.
        QTest::addColumn<int>("editedStop");
        QTest::addColumn<QColor>("editedColor");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("removeEnabled");
        QTest::addColumn<bool>("removeAllEnabled");

        // The expected labels rest on Stops() giving stop i the opaque colour (i, 2i, 3i): stop 1
        // reads #FF010203 and stop 4 of five reads #FF04080C. Stop 0 shows the foreground (10, 20,
        // 30) instead, which reads #FF0A141E.
        const QVector<double> two{0, 1};
        const QVector<double> three{0, 0.5, 1};
        const QVector<double> five{0, 0.2, 0.4, 0.6, 1};
        // Changing one channel starts from the colour the stop shows, not from its own hidden one:
        // (10, 20, 30) becomes (200, 20, 30). The stop then owns that colour and no longer follows
        // the foreground.
        QTest::newRow("red on a foreground stop")
            << two << 0 << EditorAction::Red << 200.0 << two << 0 << QColor(200, 20, 30, 255)
            << "#FFC8141E" << 0 << false << false;
        // The percentage becomes an alpha by 50 x 255 / 100 = 127.5, cut to 127, which is 7F in
        // the label.
        QTest::newRow("opacity 50") << two << 1 << EditorAction::Opacity << 50.0 << two << 1
                                    << QColor(1, 2, 3, 127) << "#7F010203" << 1 << false << false;
        // Selecting alone must leave the gradient as it was. With three stops and an inner one
        // selected both buttons are enabled; the rows that end with two stops expect both
        // disabled.
        QTest::newRow("selecting an inner stop")
            << three << 1 << EditorAction::None << 0.0 << three << 1 << QColor(1, 2, 3, 255) << "#FF010203" << 1
            << true << true;
        // The stop that followed the removed one moves down to index 1 and is selected, hence the
        // label of the former stop 2, (2, 4, 6).
        QTest::newRow("remove middle of three")
            << three << 1 << EditorAction::Remove << 0.0 << QVector<double>{0, 1} << -1 << QColor() << "#FF020406"
            << 1 << false << false;
        // Nothing follows the removed stop, so the selection falls back to the new last one. Its
        // position stays 0.5; it is not stretched to 1.
        QTest::newRow("remove last of three") << three << 2 << EditorAction::Remove << 0.0
                                              << QVector<double>{0, 0.5} << -1 << QColor() << "#FF010203" << 1
                                              << false << false;
        // A gradient never loses its last stop here: the call leaves the stop, its foreground
        // colour and the selection alone.
        QTest::newRow("remove the only stop") << QVector<double>{0.5} << 0 << EditorAction::Remove << 0.0
                                              << QVector<double>{0.5} << -1 << QColor() << "#FF0A141E" << 0
                                              << false << false;
        // The first and last stops survive with their colours, and the last is selected: the
        // former stop 4, now index 1, still reads (4, 8, 12).
        QTest::newRow("remove all of five") << five << 0 << EditorAction::RemoveAll << 0.0 << two << -1 << QColor()
                                            << "#FF04080C" << 1 << false << false;
        // The new stop is opaque white whatever its neighbours show, and it becomes the selected
        // one. As the third stop it also enables both buttons.
        QTest::newRow("double-click between two")
            << two << 0 << EditorAction::DoubleClick << 0.5 << QVector<double>{0, 0.5, 1} << 1
            << QColor(255, 255, 255, 255) << "#FFFFFFFF" << 1 << true << true;
        // The new stop shares position 0 with the first one and goes behind it, at index 1, so the
        // first stop remains the end of the gradient. The selection leaves node 2 for the new
        // node.
        QTest::newRow("double-click at the left end")
            << three << 2 << EditorAction::DoubleClick << 0.0 << QVector<double>{0, 0, 0.5, 1} << 1
            << QColor(255, 255, 255, 255) << "#FFFFFFFF" << 1 << true << true;
    }
    void edits()
    {
        QFETCH(QVector<double>, positions);
        QFETCH(int, node);
        QFETCH(EditorAction, action);
        QFETCH(double, value);
        QFETCH(QVector<double>, after);
        QFETCH(int, editedStop);
        QFETCH(QColor, editedColor);
        QFETCH(QString, label);
        QFETCH(int, selected);
        QFETCH(bool, removeEnabled);
        QFETCH(bool, removeAllEnabled);

        GradientBench bench;
        Gradient gradient = Stops(positions);
        // The first stop follows the foreground colour.
        VNApplication::SetForeground(QColor(10, 20, 30));
        // Set before EditorUse() puts a copy of the gradient into the dialog; a later change to
        // this local would not reach the editor.
        gradient[0].useForeground = true;
        EditorUse(bench, gradient);
        QVERIFY(bench.ShowEditor());
        // Checked before Select(), which needs the node of that index to exist.
        QCOMPARE(bench.Nodes().size(), positions.size());
        bench.Select(node);
        Ui::GradientDialogWidget& form = bench.Form();
        switch (action)
        {
        case EditorAction::None:
            break;
        case EditorAction::Red:
            // setValue() emits valueChanged() only when the value differs from the one shown, so a
            // row has to ask for something other than the stop's present value.
            form.m_pEditTabRedSlider->setValue(int(value));
            break;
        case EditorAction::Opacity:
            form.m_pEditTabOpacitySlider->setValue(int(value));
            break;
        case EditorAction::Remove:
            bench.d->removeStop();
            break;
        case EditorAction::RemoveAll:
            // click() does nothing on a disabled button, so this action needs a row that starts
            // with more than two stops.
            form.m_pEditTabDeleteBtn->click();
            break;
        case EditorAction::DoubleClick:
        {
            // The event goes straight to the scene without a view, so nothing fills in the button
            // or the scene position; both are set by hand. sendEvent() returns after delivery, and
            // the result can be read at once.
            QGraphicsSceneMouseEvent click(QEvent::GraphicsSceneMouseDoubleClick);
            click.setButton(Qt::LeftButton);
            click.setScenePos(QPointF(bench.BarWidth() * value, 1));
            QCoreApplication::sendEvent(bench.Line()->scene(), &click);
            break;
        }
        }

        const Gradient current = bench.Current();
        // The sizes are compared first so that at(i) in the loop below stays in range.
        QCOMPARE(EditorPositions(current).size(), after.size());
        // A clicked position comes from a place on the bar, so it may be off by a little under two
        // pixels: on a bar 400 wide that is 0.005.
        for (int i = 0; i < after.size(); ++i)
            QVERIFY2(qAbs(current.at(i).position - after.at(i)) < 2.0 / bench.BarWidth(), qPrintable(QString::number(i)));
        // A colour edit has to clear the flags too, otherwise the stop would go on showing the
        // application's colour instead of the edited one.
        if (editedStop >= 0)
        {
            QCOMPARE(current.at(editedStop).color, editedColor);
            QVERIFY(!current.at(editedStop).useForeground && !current.at(editedStop).useBackground);
        }
        // data(0) of a node holds the index of its stop. After an insertion or removal the nodes
        // must be numbered again without gaps, or the next edit would reach the wrong stop.
        QCOMPARE(bench.Nodes().size(), after.size());
        for (int i = 0; i < bench.Nodes().size(); ++i)
            QCOMPARE(bench.Nodes().at(i)->data(0).toInt(), i);
        // The selection is kept twice, in the dialog's pointer and in the scene item's own state,
        // and the two have to agree.
        QCOMPARE(bench.d->m_selectedStopNode, bench.Nodes().at(selected));
        QVERIFY(bench.Nodes().at(selected)->isSelected());
        QCOMPARE(bench.Label(), label);
        QCOMPARE(form.m_pEditTabRemoveBtn->isEnabled(), removeEnabled);
        QCOMPARE(form.m_pEditTabDeleteBtn->isEnabled(), removeAllEnabled);
    }

    // The sliders show the stop's alpha as alpha x 100 / 255: 127 as 49,
    // 128 as 50.
    void opacityShownBack_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("shown");
        // 127 x 100 / 255 is 49.8, cut to 49. An opacity of 50 is stored as alpha 127, so this is
        // also what such a stop shows when it is selected again.
        QTest::newRow("127") << 127 << 49;
        QTest::newRow("128") << 128 << 50;
        QTest::newRow("opaque") << 255 << 100;
    }
    void opacityShownBack()
    {
        QFETCH(int, alpha);
        QFETCH(int, shown);
        GradientBench bench;
        Gradient gradient = Stops({0, 1});
        gradient[1].color.setAlpha(alpha);
        EditorUse(bench, gradient);
        QVERIFY(bench.ShowEditor());
        bench.Select(1);
        QCOMPARE(bench.Form().m_pEditTabOpacitySlider->value(), shown);
        QCOMPARE(bench.Form().m_pEditTabOpacitySpin->value(), shown);
        // Showing it wrote nothing back.
        QCOMPARE(bench.Current(), gradient);
    }

    void colourSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("foreground");
        // The string picks the branch in the test; the two booleans are the flags the stop must
        // carry afterwards. Only the two buttons set a flag, the other sources store a plain
        // colour.
        QTest::newRow("background button") << "background" << true << false;
        QTest::newRow("foreground button") << "foreground" << false << true;
        QTest::newRow("user colour") << "user" << false << false;
        QTest::newRow("picked colour") << "picked" << false << false;
    }
    void colourSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, background);
        QFETCH(bool, foreground);
        VNApplication::SetBackground(QColor(200, 100, 50));
        VNApplication::SetForeground(QColor(20, 40, 60));
        GradientBench bench;
        EditorUse(bench, Stops({0, 0.5, 1}));
        QVERIFY(bench.ShowEditor());
        bench.Select(1);
        Ui::GradientDialogWidget& form = bench.Form();
        QColor expected;
        if (source == QLatin1String("background"))
        {
            form.m_pEditTabBgColorBtn->click();
            expected = QColor(200, 100, 50);
        }
        else if (source == QLatin1String("foreground"))
        {
            form.m_pEditTabFgColorBtn->click();
            expected = QColor(20, 40, 60);
        }
        else if (source == QLatin1String("user"))
        {
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
            // user, so the signal is emitted by hand.
            form.m_pCustomColor->setCurrentIndex(17);
            emit form.m_pCustomColor->activated(17);
            expected = QColor(0, 16, 255);
        }
        else
        {
            // The alpha of 10 must come through with the colour: the opacity slider is then
            // expected at 10 x 100 / 255 = 3.
            bench.d->SetStopColor(QColor(7, 8, 9, 10));
            expected = QColor(7, 8, 9, 10);
        }
        // A copy, taken before the later checks, so that it can be compared with the stop as it
        // stands after the sliders were updated.
        const GradientStop stop = bench.Current().at(1);
        QCOMPARE(stop.position, 0.5);
        QCOMPARE(stop.useBackground, background);
        QCOMPARE(stop.useForeground, foreground);
        QVERIFY(!stop.useBlack);
        QCOMPARE(stop.EffectiveColor(), expected);
        QCOMPARE(bench.Label(), QString::asprintf("#%02X%02X%02X%02X", expected.alpha(), expected.red(),
                                                  expected.green(), expected.blue()));
        QCOMPARE(form.m_pEditTabRedSlider->value(), expected.red());
        QCOMPARE(form.m_pEditTabOpacitySlider->value(), expected.alpha() * 100 / 255);
        // Setting the sliders wrote nothing back into the stop.
        QCOMPARE(bench.Current().at(1), stop);

        // A flagged stop follows later changes; the others keep their colour.
        VNApplication::SetBackground(QColor(1, 1, 1));
        VNApplication::SetForeground(QColor(2, 2, 2));
        QCOMPARE(bench.Current().at(1).EffectiveColor(),
                 background ? QColor(1, 1, 1) : foreground ? QColor(2, 2, 2) : expected);
    }

    // Without a selected node or with one whose index names no stop, the
    // colour slots change nothing.
    void editsWithoutAStop()
    {
        GradientBench bench;
        EditorUse(bench, Stops({0, 1}));
        QVERIFY(bench.ShowEditor());
        const Gradient before = bench.Current();
        bench.d->m_selectedStopNode = nullptr;
        // The slots are called directly, since it is their own guard against a missing node that
        // is tested, whatever state the widgets are in.
        bench.d->redColorChanged(9);
        bench.d->opacityChanged(9);
        bench.d->removeStop();
        bench.d->BgColorBtnClicked();
        QCOMPARE(bench.Current(), before);
        bench.Select(1);
        // The node itself is valid and selected, but its index 5 lies outside the two stops, so a
        // slot must check the range before it uses data(0).
        bench.Nodes().at(1)->setData(0, 5);
        bench.d->greenColorChanged(9);
        bench.d->removeStop();
        QCOMPARE(bench.Current(), before);
    }

    void dragInnerNode_data()
    {
        // In both columns x is a fraction of the bar's width, while y is a plain scene coordinate.
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("along the bar") << QPointF(0.25, 1) << QPointF(0.25, 1);
        // The node keeps to the line y = 1 however far the move strays, and the next rows hold x
        // between the bar's ends.
        QTest::newRow("above the bar") << QPointF(0.75, -20) << QPointF(0.75, 1);
        QTest::newRow("past the left end") << QPointF(-0.5, 1) << QPointF(0, 1);
        QTest::newRow("past the right end") << QPointF(1.5, 5) << QPointF(1, 1);
    }
    void dragInnerNode()
    {
        QFETCH(QPointF, to);
        QFETCH(QPointF, expected);
        GradientBench bench;
        EditorUse(bench, Stops({0, 0.5, 1}));
        QVERIFY(bench.ShowEditor());
        const double width = bench.BarWidth();
        ControlNode* node = bench.Nodes().at(1);
        // The move is made with setPos(), so the limits must apply to the position itself and not
        // only to mouse handling. The x is cut to a whole pixel: on a bar 401 wide, 0.25 gives 100
        // and the stop lands at 100 / 401.
        node->setPos(int(to.x() * width), to.y());
        QCOMPARE(node->pos(), QPointF(int(expected.x() * width), expected.y()));
        QCOMPARE(bench.Current().at(1).position, int(expected.x() * width) / width);
        // The order in the list stays.
        QCOMPARE(bench.Current().size(), 3);
        // Only the flags are checked, because ItemIsMovable governs dragging with the mouse and
        // would not stop a setPos().
        QVERIFY(!bench.Nodes().first()->flags().testFlag(QGraphicsItem::ItemIsMovable));
        QVERIFY(!bench.Nodes().last()->flags().testFlag(QGraphicsItem::ItemIsMovable));
    }

    // Points around (0, 0) measured from the line to (10, 0), counter-clockwise
    // in whole degrees, 359 and more counting as 0.
    void angleOrder_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<bool>("before");
        QTest::newRow("0 before 90") << 0.0 << 90.0 << true;
        QTest::newRow("90 not before 0") << 90.0 << 0.0 << false;
        // 358.9 is cut to 358, one short of the wrap, and so sorts near the end of the circle.
        QTest::newRow("358.9 after 90") << 358.9 << 90.0 << false;
        // Both angles count as 0, and equal angles are not before one another. A sort needs that
        // answer from its comparison.
        QTest::newRow("359.2 counts as 0") << 359.2 << 0.5 << false;
        QTest::newRow("359.2 before 1") << 359.2 << 1.5 << true;
        QTest::newRow("equal whole degrees") << 45.2 << 45.7 << false;
    }
    void angleOrder()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(bool, before);
        // fromPolar() also measures counter-clockwise from the positive x axis, so the degrees in
        // the rows are the angles seen from the line to (10, 0).
        const auto at = [](double degrees) { return QLineF::fromPolar(10, degrees).p2(); };
        QCOMPARE(CompareByAngle(QPointF(0, 0), QPointF(10, 0), at(first), at(second)), before);
    }

    // Hiding the dialog takes the stop line away and the picker off.
    void hideClearsTheEditor()
    {
        GradientBench bench;
        EditorUse(bench, Stops({0, 1}));
        QVERIFY(bench.ShowEditor());
        // Checked beforehand so that hiding has a picker button to reset.
        bench.Form().m_pEditTabPickUpBtn->setChecked(true);
        bench.Dialog()->hide();
        // Retried while events are processed, so the line may go a little after hide() returns.
        // The checks below come after it for that reason.
        QTRY_VERIFY(!bench.Line());
        QVERIFY(!bench.d->m_selectedStopNode);
        QVERIFY(!bench.d->m_pickUpMode);
        QVERIFY(!bench.Form().m_pEditTabPickUpBtn->isChecked());
        bench.Dialog()->show();
        // Showing the dialog again must build the editor before show() returns, as nothing is
        // waited for here.
        QVERIFY(bench.Line());
        QCOMPARE(bench.Nodes().size(), 2);
    }
};
} // namespace GradientEditorTest

using GradientEditorTest::tst_GradientEditor;

VARNEX_TEST_MAIN_WITH_SETUP(tst_GradientEditor, GradientTest::UseEditorApplication)
#include "tst_gradienteditor.moc"
