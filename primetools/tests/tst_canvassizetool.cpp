// The canvas size dialog: the anchors' share of a size difference with the
// truncation towards zero, the constrained partner and the sizes OK ignores,
// the pixels kept and the step undone exactly; the units, their labels and
// ranges and the resolution bounds, Shift giving each dimension its own unit;
// and a failing push.
#include "ImageMenuTestSupport.h"

#include "KLAnchorSelection.h"
#include "imagemenu/CanvasSizeTool.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

namespace CanvasSizeToolTest
{
using namespace ImageMenuTest;

// The layers as they were, moved by offset.
QList<LayerState> CanvasMoved(QList<LayerState> layers, const QPoint& offset)
{
    // The list came by value, so the caller's copy keeps the old rectangles for the comparison
    // after undo. Only the rectangles move; the pixels stay, so comparing with the result also
    // shows that none was lost.
    for (LayerState& layer : layers)
        layer.rect.translate(offset);
    return layers;
}
} // namespace CanvasSizeToolTest

namespace CanvasSizeToolTest
{
// The resize table works in pixels and checks the outcome of OK; the tests after it look at the
// labels, units and ranges, and at what happens when the undo stack refuses the step.
class tst_CanvasSizeTool : public QObject
{
    Q_OBJECT
private slots:
    // Anchors count row by row through a 3 x 3 grid: 0 is left top, 4 the centre, 7 centre bottom,
    // 8 right bottom. The offset is how far the layers move: none of the size difference for left
    // or top, half for the centre, all of it for right or bottom.
    void resize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<bool>("constrained");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("result");
        QTest::addColumn<QPoint>("offset");
        // -1: the field is not touched; an invalid result: OK changes nothing.
        QTest::newRow("centre, 51 columns more") << QSize(100, 100) << 4 << false << 151.0 << -1.0 << QSize(151, 100)
                                                 << QSize(151, 100) << QPoint(25, 0);
        // Half of -51 is -25.5 and becomes -25; rounding down would give -26. Together with the
        // row before, this pins truncation towards zero for both signs.
        QTest::newRow("centre, 51 columns less") << QSize(151, 100) << 4 << false << 100.0 << -1.0 << QSize(100, 100)
                                                 << QSize(100, 100) << QPoint(-25, 0);
        QTest::newRow("right bottom") << QSize(100, 100) << 8 << false << 150.0 << 120.0 << QSize(150, 120)
                                      << QSize(150, 120) << QPoint(50, 20);
        QTest::newRow("left top") << QSize(100, 100) << 0 << false << 150.0 << 120.0 << QSize(150, 120)
                                  << QSize(150, 120) << QPoint(0, 0);
        // The width shrinks by 39, and half of that is cut to -19. The bottom anchor takes the
        // whole -30 of the height.
        QTest::newRow("centre bottom, smaller") << QSize(100, 100) << 7 << false << 61.0 << 70.0 << QSize(61, 70)
                                                << QSize(61, 70) << QPoint(-19, -30);
        QTest::newRow("constrained width") << QSize(100, 50) << 4 << true << 200.0 << -1.0 << QSize(200, 100)
                                           << QSize(200, 100) << QPoint(50, 25);
        // Height 75 is one and a half times 50, so the width follows to 150. Half of the 25 new
        // rows is 12.5, cut to 12.
        QTest::newRow("constrained height") << QSize(100, 50) << 4 << true << -1.0 << 75.0 << QSize(150, 75)
                                            << QSize(150, 75) << QPoint(25, 12);
        // The partner is truncated as well: half of 3 is 1.5 and gives height 1. The offsets are
        // half of -97 and of -49, cut to -48 and -24.
        QTest::newRow("constrained width 3") << QSize(100, 50) << 4 << true << 3.0 << -1.0 << QSize(3, 1)
                                             << QSize(3, 1) << QPoint(-48, -24);
        // Half of 1 truncates to height 0, a size that OK must ignore.
        QTest::newRow("constrained width 1 leaves height 0")
            << QSize(100, 50) << 4 << true << 1.0 << -1.0 << QSize(1, 0) << QSize() << QPoint();
        // With 100 columns to one row, height 10000 asks for a width of 1000000, which OK must
        // ignore too.
        QTest::newRow("partner beyond the limit")
            << QSize(100, 1) << 4 << true << -1.0 << 10000.0 << QSize(1000000, 10000) << QSize() << QPoint();
        QTest::newRow("unchanged") << QSize(100, 100) << 4 << true << -1.0 << -1.0 << QSize(100, 100) << QSize()
                                   << QPoint();
    }
    // Sets the anchor, the constraint and then the fields, presses OK, and compares the document
    // and its layers with the row.
    void resize()
    {
        QFETCH(QSize, size);
        QFETCH(int, anchor);
        QFETCH(bool, constrained);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSize, shown);
        QFETCH(QSize, result);
        QFETCH(QPoint, offset);
        Stage stage(size);
        const QList<LayerState> before = stage.Layers();
        CanvasSizeTool dialog(&stage.handle, nullptr);
        dialog.findChild<KLAnchorSelection*>()->SetState(anchor);
        // Ticked or cleared before a field is set, so that the change of the field already meets
        // the wanted constraint.
        Control<QCheckBox>(&dialog, "m_pConstrainProportions")->setChecked(constrained);
        if (width >= 0)
            Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(width);
        if (height >= 0)
            Control<QDoubleSpinBox>(&dialog, "m_pNewHeight")->setValue(height);
        // Four bytes a pixel, counted in 64 bits: 1000000 x 10000 x 4 is 40000000000, more than an
        // int holds.
        const qint64 bytes = qint64(shown.width()) * shown.height() * 4;
        // Only the start of the title is compared here, with the full text just for the empty
        // size; titles() checks the figures.
        QVERIFY(Control<QGroupBox>(&dialog, "m_pNewSizeGroup")->title().startsWith(
            bytes == 0 ? QStringLiteral("New size: 0 b") : QStringLiteral("New size: ")));

        MessageBoxAnswerer answerer({}, false);
        ClickOk(&dialog);
        // The dialog closes with result 1 and without a message even when the size is ignored, so
        // only the undo stack and the document tell the two cases apart.
        QCOMPARE(dialog.Result(), 1);
        QVERIFY(answerer.boxes.isEmpty());
        // A default QSize is -1 x -1 and so invalid, which marks the rows where nothing may
        // change.
        if (!result.isValid())
        {
            QCOMPARE(stage.Stack()->count(), 0);
            QCOMPARE(stage.document->GetSize(), size);
            QCOMPARE(stage.Layers(), before);
            return;
        }
        QCOMPARE(stage.Stack()->count(), 1);
        QCOMPARE(stage.Stack()->undoText(), QStringLiteral("Canvas resize"));
        QCOMPARE(stage.document->GetSize(), result);
        // Nothing is scaled or cut: every layer moved whole.
        QCOMPARE(stage.Layers(), CanvasMoved(before, offset));
        // Undo has to bring back the layers' positions along with the document's size.
        stage.Stack()->undo();
        QCOMPARE(stage.document->GetSize(), size);
        QCOMPARE(stage.Layers(), before);
    }

    void titles()
    {
        Stage stage(QSize(100, 100), 0);
        CanvasSizeTool dialog(&stage.handle, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Canvas Size"));
        // 100 x 100 x 4 is 40000 bytes, and divided by 1024 that is 39.06.
        QCOMPARE(Control<QGroupBox>(&dialog, "m_pCurrentSizeGroup")->title(), QStringLiteral("Current size: 39.06 Kb"));
        QCOMPARE(Control<QGroupBox>(&dialog, "m_pNewSizeGroup")->title(), QStringLiteral("New size: 39.06 Kb"));
        Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(151.0);
        // The constraint is on when the dialog opens, so the height follows to 151: 151 x 151 x 4
        // is 91204 bytes, or 89.07 Kb.
        QCOMPARE(Control<QGroupBox>(&dialog, "m_pNewSizeGroup")->title(), QStringLiteral("New size: 89.07 Kb"));
    }

    // Follows one size through a change of unit. At 72 DPI a pixel is 25.4 / 72 = 0.3528 mm, and
    // the figures expected below come from that.
    void millimetresAt72Dpi()
    {
        Stage stage(QSize(100, 100), 0, 72);
        CanvasSizeTool dialog(&stage.handle, nullptr);
        QCOMPARE(Control<QLabel>(&dialog, "m_pUnitsWidth")->text(), QStringLiteral("px"));
        auto* field = Control<QDoubleSpinBox>(&dialog, "m_pNewWidth");
        auto* dpi = Control<QSpinBox>(&dialog, "m_pDPI");
        QCOMPARE(dpi->minimum(), 1);
        QCOMPARE(dpi->maximum(), 9999);

        // Index 2 is millimetres. Without Shift the height's unit follows the width's.
        Control<QComboBox>(&dialog, "m_pWidthUnits")->setCurrentIndex(2);
        QCOMPARE(Control<QComboBox>(&dialog, "m_pHeightUnits")->currentIndex(), 2);
        QCOMPARE(Control<QLabel>(&dialog, "m_pUnitsWidth")->text(), QStringLiteral("mm"));
        QCOMPARE(Control<QLabel>(&dialog, "m_pUnitsHeight")->text(), QStringLiteral("mm"));
        // 100 x 0.3528 mm is 35.28. The pixel label beside it must stay at 100, since only the
        // unit changed.
        QCOMPARE(Control<QLabel>(&dialog, "m_pCurrUnitsWidth")->text(), QStringLiteral("35.28"));
        QCOMPARE(Control<QLabel>(&dialog, "m_pCurrPixWidth")->text(), QStringLiteral("100"));
        QCOMPARE(field->value(), 35.28);
        // The field's range is 1 to 10000 pixels put into millimetres and rounded to two places:
        // 0.35 and 3527.78.
        QCOMPARE(field->minimum(), 0.35);
        QCOMPARE(field->maximum(), 3527.78);
        QCOMPARE(dpi->minimum(), 1);
        // In a physical unit the resolution decides the pixel count: 100 pixels at 72 DPI become
        // 10000 at 7200, the largest size allowed.
        QCOMPARE(dpi->maximum(), 7200);
        QCOMPARE(dpi->value(), 72);

        // 72 x 0.35 / 25.4 = 0.99 pixels: no resolution makes that valid.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("CanvasSizeTool\"\\. Error dpi range\\.$"));
        field->setValue(0.35);
        // With no valid range to offer, the resolution field goes back to the bounds it had in
        // pixels.
        QCOMPARE(dpi->minimum(), 1);
        QCOMPARE(dpi->maximum(), 9999);
        ClickOk(&dialog);
        // OK must ignore a size of less than one pixel, so no step is recorded.
        QCOMPARE(stage.Stack()->count(), 0);
        QCOMPARE(stage.document->GetSize(), QSize(100, 100));
    }

    void shiftGivesEachDimensionItsUnit()
    {
        Stage stage(QSize(100, 50), 0, 72);
        CanvasSizeTool dialog(&stage.handle, nullptr);
        // The key goes to the stage's window to make Qt report Shift as held. The next line makes
        // sure it does, as the rest of the test depends on it.
        QTest::keyPress(stage.shown->Window(), Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::ShiftModifier);
        Control<QComboBox>(&dialog, "m_pWidthUnits")->setCurrentIndex(1);
        // Released before the fields are used, so that only the choice of unit happens under
        // Shift.
        QTest::keyRelease(stage.shown->Window(), Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(Control<QComboBox>(&dialog, "m_pHeightUnits")->currentIndex(), 0);
        QCOMPARE(Control<QLabel>(&dialog, "m_pUnitsWidth")->text(), QStringLiteral("in"));
        QCOMPARE(Control<QLabel>(&dialog, "m_pUnitsHeight")->text(), QStringLiteral("px"));
        // 100 / 72 is 1.39 inches, while the height keeps showing its 50 pixels.
        QCOMPARE(Control<QLabel>(&dialog, "m_pCurrUnitsWidth")->text(), QStringLiteral("1.39"));
        QCOMPARE(Control<QLabel>(&dialog, "m_pCurrUnitsHeight")->text(), QStringLiteral("50"));

        // One inch at 72 DPI is 72 pixels; the height follows in its own unit.
        Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(1.0);
        // The ratio is kept in pixels, not in the numbers shown: 72 columns at 100 to 50 give 36
        // rows.
        QCOMPARE(Control<QDoubleSpinBox>(&dialog, "m_pNewHeight")->value(), 36.0);
        ClickOk(&dialog);
        QCOMPARE(stage.document->GetSize(), QSize(72, 36));
    }

    // The step is refused while it is pushed. The dialog has to report it, lift any wait cursor
    // and leave the document and its layers as they were.
    void failingPushChangesNothing()
    {
        Stage stage(QSize(60, 40));
        const QList<LayerState> before = stage.Layers();
        CanvasSizeTool dialog(&stage.handle, nullptr);
        Control<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(90.0);
        const QMetaObject::Connection throwing = ThrowOnPush(stage.Stack(), true);
        MessageBoxAnswerer answerer({}, false);
        // Two messages are expected because the command helper logs the exception and lets it
        // reach the dialog, which logs it again.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Unexpected exception: .*changecommandhelper.*push refused"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Unexpected exception: .*CanvasSizeTool.*push refused"));
        ClickOk(&dialog);
        QObject::disconnect(throwing);
        QCOMPARE(answerer.boxes, QStringList{QStringLiteral("Operation error|Cannot resize. Unexpected error occurred.")});
        QCOMPARE(stage.Stack()->count(), 0);
        QCOMPARE(stage.document->GetSize(), QSize(60, 40));
        QCOMPARE(stage.Layers(), before);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};
} // namespace CanvasSizeToolTest

using CanvasSizeToolTest::tst_CanvasSizeTool;

VARNEX_TEST_MAIN(tst_CanvasSizeTool)
#include "tst_canvassizetool.moc"
