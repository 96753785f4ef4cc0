// The magic wand's keys, selection moves and removals, locks, and its bars,
// settings and tool box button.

#include "MagicWandTestSupport.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSlider>

using namespace MagicWandTest;
using SelectionClipboardTest::BoxAnswerer;
using SelectionClipboardTest::ReadSelection;
using SelectionClipboardTest::SelectionState;

namespace
{
// Covers columns 3 to 8 and rows 2 to 4.
const QRect kGestureHeld(3, 2, 6, 3);

// This table and the two after it are indexed by operation: 0 add, 1 intersect, 2 subtract, 3
// replace. A new or reordered operation has to be changed in all three.
const char* const kGestureCursors[4] = {"theme:magic_ward_plus_cursor.png", "theme:magic_ward_delete_cursor.png",
                                        "theme:magic_ward_minus_cursor.png", "theme:magic_ward_cursor.png"};
const char* const kGestureButtons[4] = {"m_pUnite", "m_pIntersect", "m_pSubtract", "m_pReplace"};
// The row of the mode box for each operation. The box lists create new, add, subtract, intersect,
// so adding is row 1, intersecting row 3, subtracting row 2 and replacing row 0.
const int kGestureModeIndex[4] = {1, 3, 2, 0};

// Emits the application key hook's signals directly, so no window needs the focus. Keys are
// released in the order they were pressed, which for Shift and Alt means passing through Alt alone
// on the way back.
void GestureKeys(const QList<int>& keys, bool press)
{
    for (int key : keys)
    {
        if (press)
            emit KeloAppKeyHook::instance()->KeyPressed(key);
        else
            emit KeloAppKeyHook::instance()->KeyReleased(key);
    }
}
} // namespace

// The tests drive the tool through its bench: keys through the hook, the mouse through Press, Move
// and Release, so that the state between a press and its release can be checked. WandBench(false)
// leaves the wand inactive for the tests of activation and of the controls.
class TestMagicWandGesture : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        // chosen is the operation picked with the button before the keys go down, effective the
        // one in force while they are held.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("effective");
        QTest::newRow("Shift") << QList<int>{Qt::Key_Shift} << 3 << 0;
        QTest::newRow("Alt") << QList<int>{Qt::Key_Alt} << 3 << 2;
        QTest::newRow("AltGr") << QList<int>{Qt::Key_AltGr} << 3 << 2;
        QTest::newRow("Shift+Alt") << QList<int>{Qt::Key_Shift, Qt::Key_Alt} << 3 << 1;
        // Together with Ctrl, Shift does not switch the operation: replace stays here, and
        // intersect in the last row.
        QTest::newRow("Ctrl+Shift") << QList<int>{Qt::Key_Control, Qt::Key_Shift} << 3 << 3;
        QTest::newRow("Shift over subtract") << QList<int>{Qt::Key_Shift} << 2 << 0;
        QTest::newRow("Ctrl+Shift over intersect") << QList<int>{Qt::Key_Control, Qt::Key_Shift} << 1 << 1;
    }

    void keys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, chosen);
        QFETCH(int, effective);
        WandBench bench;
        bench.Setting<QToolButton>(kGestureButtons[chosen])->click();
        auto* mode = bench.Setting<QComboBox>("m_pModeCombo");
        QCOMPARE(mode->currentIndex(), kGestureModeIndex[chosen]);

        GestureKeys(keys, true);
        // The held keys show in the box, the button and the cursor, not only in the result of the
        // click.
        QCOMPARE(mode->currentIndex(), kGestureModeIndex[effective]);
        QVERIFY(bench.Setting<QToolButton>(kGestureButtons[effective])->isChecked());
        QCOMPARE(CursorImage(bench.shown->handle), ThemeCursor(kGestureCursors[effective]));
        QCOMPARE(bench.shown->handle.GetCursor().hotSpot(), QPoint(3, 3));

        // The click under the keys uses the effective operation.
        BoxAnswerer boxes;
        // The selection is set while the keys are already down, so the click finds both the
        // effective operation and something to combine with.
        SelectionClipboardTest::SelectRect(bench.document, kGestureHeld);
        bench.Use(false, true, 0);
        // Row 0 lies above the held rows 2 to 4, so the press fills and does not grab the
        // selection.
        bench.Click(QPointF(7.5, 0.5));
        // The fill covers columns 6 to 11 and rows 0 to 5. United with the held rectangle that
        // gives columns 3 to 11 over all six rows, intersected columns 6 to 8 of rows 2 to 4, and
        // subtracting it leaves columns 3 to 5 of those rows.
        const QRect right(6, 0, 6, 6);
        const QRect expected = effective == 0   ? (right | kGestureHeld)
                               : effective == 1 ? (right & kGestureHeld)
                               : effective == 2 ? QRect(3, 2, 3, 3)
                                                : right;
        QCOMPARE(bench.document->GetSelectionGeometry(), expected);

        // Releasing the keys must return to the operation chosen with the button, not to a fixed
        // default.
        GestureKeys(keys, false);
        QCOMPARE(mode->currentIndex(), kGestureModeIndex[chosen]);
        QVERIFY(bench.Setting<QToolButton>(kGestureButtons[chosen])->isChecked());
        QCOMPARE(CursorImage(bench.shown->handle), ThemeCursor(kGestureCursors[chosen]));
    }

    void keysOfAnInactiveWandAreNotHeard()
    {
        WandBench bench(false);
        auto* mode = bench.Setting<QComboBox>("m_pModeCombo");
        GestureKeys({Qt::Key_Shift}, true);
        // Row 0 is replace; a wand that heard Shift would show row 1.
        QCOMPARE(mode->currentIndex(), 0);
        GestureKeys({Qt::Key_Shift}, false);
    }

    void moves_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QString>("step");
        // For a move, how far the selection travels; for the wand's step, the top-left corner of
        // the new selection. The removal row does not use it.
        QTest::addColumn<QPoint>("offset");
        // A press on a selection pixel of alpha above 127 grabs the selection.
        QTest::newRow("drag on 128") << 128 << QPointF(6.4, 4.6) << "Move selection" << QPoint(1, 2);
        // Press and release at the same point move nothing, and a grab without movement removes
        // the selection.
        QTest::newRow("click on 128") << 128 << QPointF(4.6, 3.4) << "Remove selection" << QPoint();
        // One level weaker, the pixel no longer grabs: the press fills, and the new region
        // replaces the held one and starts at (0, 0).
        QTest::newRow("click on 127") << 127 << QPointF(4.6, 3.4) << "Apply magic wand" << QPoint(0, 0);
    }

    void moves()
    {
        QFETCH(int, value);
        QFETCH(QPointF, to);
        QFETCH(QString, step);
        QFETCH(QPoint, offset);
        WandBench bench;
        BoxAnswerer boxes;
        bench.Use(false, true, 0);
        SelectionClipboardTest::SelectRect(bench.document, kGestureHeld, quint8(value));
        const SelectionState before = ReadSelection(bench.document);
        const QPointF from(4.6, 3.4);
        bench.Move(from, Qt::NoButton);
        bench.Press(from);
        // A grabbed selection keeps the document locked and the shortcuts off from press to
        // release, so nothing else can change the selection halfway. The wand's own fill does not
        // keep the shortcuts off after its press.
        QVERIFY(bench.document->GetLockState() || step == QLatin1String("Apply magic wand"));
        QCOMPARE(bench.ShortcutsOn(), step == QLatin1String("Apply magic wand"));
        bench.Move(to);
        bench.Release(to);
        QCOMPARE(bench.Stack()->count(), 1);
        QCOMPARE(bench.Stack()->command(0)->text(), step);
        QVERIFY(!bench.document->GetLockState());
        QVERIFY(bench.ShortcutsOn());
        QCOMPARE(bench.shown->handle.GetState() & 1u, quint64(0));
        if (step == QLatin1String("Move selection"))
            QCOMPARE(bench.document->GetSelectionGeometry().topLeft(), kGestureHeld.topLeft() + offset);
        else if (step == QLatin1String("Remove selection"))
            QVERIFY(!bench.document->HasSelection());
        else
            QCOMPARE(bench.document->GetSelectionGeometry().topLeft(), offset);
        // Whichever step it was, one undo brings back the rectangle and the original strength, 127
        // or 128.
        bench.Stack()->undo();
        QVERIFY(ReadSelection(bench.document) == before);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void hoverPressOfAnyButtonRemovesTheSelection()
    {
        WandBench bench;
        BoxAnswerer boxes;
        SelectionClipboardTest::SelectRect(bench.document, kGestureHeld);
        bench.Move(QPointF(4.5, 3.5), Qt::NoButton);
        // The arrow shows that a press here would take hold of the selection rather than use the
        // wand.
        QCOMPARE(bench.shown->handle.GetCursor().shape(), Qt::ArrowCursor);
        // The right button works like the left one here, as long as the pointer is over the
        // selection.
        bench.Click(QPointF(4.5, 3.5), Qt::RightButton);
        QVERIFY(!bench.document->HasSelection());
        QCOMPARE(bench.Stack()->command(0)->text(), QStringLiteral("Remove selection"));
        // Off the selection the operation cursor comes back.
        bench.Move(QPointF(0.5, 0.5), Qt::NoButton);
        QCOMPARE(CursorImage(bench.shown->handle), ThemeCursor(kGestureCursors[3]));
    }

    void rightPressWithoutSelectionWarns()
    {
        WandBench bench;
        BoxAnswerer boxes;
        bench.Click(QPointF(2.5, 2.5), Qt::RightButton);
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("Varnex|Warning. No pixels selected.")});
        // The warning comes without a step, as nothing was changed.
        QCOMPARE(bench.Stack()->count(), 0);
        QVERIFY(!bench.document->GetLockState());
    }

    void pressWithoutLayerHoldsTheDocumentUntilRelease()
    {
        WandBench bench;
        BoxAnswerer boxes;
        bench.Use(false, true, 0);
        // With no layer selected there is nothing to sample, so the press can make no step.
        bench.shown->Layers()->clearSelection();
        bench.Press(QPointF(2.5, 2.5));
        // The lock is taken all the same and kept until the release, while the state bit stays
        // clear. The release therefore has to free the lock even though no fill took place.
        QVERIFY(bench.document->GetLockState());
        QCOMPARE(bench.shown->handle.GetState() & 1u, quint64(0));
        QVERIFY(!bench.ShortcutsOn());
        bench.Release(QPointF(2.5, 2.5));
        QVERIFY(!bench.document->GetLockState());
        QVERIFY(bench.ShortcutsOn());
        QCOMPARE(bench.Stack()->count(), 0);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void anotherHoldersLockIsLeftAlone()
    {
        WandBench bench;
        BoxAnswerer boxes;
        // The test holds the document's lock before the click, so the wand cannot take it and must
        // not free it on release either.
        QVERIFY(bench.document->Lock());
        bench.Use(false, true, 0);
        bench.Click(QPointF(2.5, 2.5));
        // The click still selects, and the lock stays with its holder.
        QVERIFY(bench.document->HasSelection());
        QVERIFY(bench.document->GetLockState());
        QVERIFY(bench.ShortcutsOn());
        QVERIFY(bench.document->Unlock());
    }

    void openGestureEndsWithTheBinding_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("deactivation") << "deactivate";
        QTest::newRow("view change") << "view";
        QTest::newRow("destruction") << "destroy";
    }

    void openGestureEndsWithTheBinding()
    {
        QFETCH(QString, end);
        WandBench bench;
        BoxAnswerer boxes;
        SelectionClipboardTest::SelectRect(bench.document, kGestureHeld);
        bench.Press(QPointF(4.5, 3.5));
        // The drag is two columns to the right and is left open: no release comes before the tool
        // loses its view.
        bench.Move(QPointF(6.5, 3.5));
        QVERIFY(bench.document->GetLockState());
        QVERIFY(!bench.ShortcutsOn());
        if (end == QLatin1String("deactivate"))
            QVERIFY(bench.tool->SetActivated(false));
        else if (end == QLatin1String("view"))
            bench.tool->SetDocumentView(nullptr);
        else
            bench.tool.reset();
        QVERIFY(!bench.document->GetLockState());
        QVERIFY(bench.ShortcutsOn());
        QCOMPARE(bench.shown->handle.GetState() & 1u, quint64(0));
        // The movement made so far is kept as an ordinary step and not dropped: column 3 plus 2
        // gives column 5.
        QCOMPARE(bench.Stack()->count(), 1);
        QCOMPARE(bench.Stack()->command(0)->text(), QStringLiteral("Move selection"));
        QCOMPARE(bench.document->GetSelectionGeometry().topLeft(), QPoint(5, 2));
        bench.Stack()->undo();
        QCOMPARE(bench.document->GetSelectionGeometry().topLeft(), kGestureHeld.topLeft());
        // A release arriving afterwards changes nothing.
        if (bench.tool)
            bench.Release(QPointF(6.5, 3.5));
        QCOMPARE(bench.Stack()->count(), 1);
    }

    void activationFollowsTheViewLock()
    {
        WandBench bench(false);
        // This locks the view and not the document. While it is locked the tool refuses activation
        // and stays inactive; once unlocked, the same call succeeds.
        QVERIFY(bench.shown->handle.Lock(nullptr));
        QVERIFY(!bench.tool->SetActivated(true));
        QVERIFY(!bench.tool->IsActivated());
        QVERIFY(bench.shown->handle.Unlock(nullptr));
        // Remembered so that deactivation can be seen to give the view back its earlier cursor
        // shape.
        const QCursor before = bench.shown->handle.GetCursor();
        QVERIFY(bench.tool->SetActivated(true));
        QVERIFY(bench.tool->IsActivated());
        QCOMPARE(CursorImage(bench.shown->handle), ThemeCursor(kGestureCursors[3]));
        QVERIFY(bench.tool->SetActivated(false));
        QCOMPARE(bench.shown->handle.GetCursor().shape(), before.shape());
        // Inactive, a press is not the wand's.
        bench.Click(QPointF(2.5, 2.5));
        QCOMPARE(bench.Stack()->count(), 0);
    }

    void controlsAndDefaults()
    {
        WandBench bench(false);
        QCOMPARE(bench.Setting<QSpinBox>("m_pToleranceSpin")->value(), 32);
        QCOMPARE(bench.Setting<QSlider>("m_pToleranceSlider")->value(), 32);
        QCOMPARE(bench.Setting<QComboBox>("m_pModeCombo")->currentIndex(), 0);
        QCOMPARE(bench.Setting<QComboBox>("m_pModeCombo")->count(), 4);
        QCOMPARE(bench.Setting<QComboBox>("m_pModeCombo")->minimumHeight(), 24);
        QCOMPARE(bench.Setting<QComboBox>("m_pModeCombo")->maximumHeight(), 24);
        QVERIFY(bench.Setting<QCheckBox>("m_pSampleAllLayers")->isChecked());
        QVERIFY(bench.Setting<QCheckBox>("m_pContiguousAreas")->isChecked());
        QVERIFY(!bench.Setting<QCheckBox>("m_pSelectionChB")->isEnabled());
        QVERIFY(bench.Setting<QToolButton>("m_pReplace")->isChecked());
        QCOMPARE(bench.d->GetToolBar()->windowTitle(), QStringLiteral("Magic wand toolbar"));
        QCOMPARE(bench.d->GetToolWidget()->windowTitle(), QStringLiteral("Magic wand"));
        QVERIFY(!bench.tool->IsActivated());
        // The same bit that the gesture tests look for in the view's state.
        QCOMPARE(bench.tool->GetDocumentStateFlags(), quint64(1));
        // Without stored values the defaults load.
        bench.tool->LoadSettings();
        QCOMPARE(bench.Setting<QSpinBox>("m_pToleranceSpin")->value(), 32);
        QCOMPARE(bench.Setting<QComboBox>("m_pModeCombo")->currentIndex(), 0);
        QVERIFY(!bench.tool->GetActivateAction()->IsChecked());
        QVERIFY(!bench.d->GetToolButton()->isChecked());
        // The slider and the spin box follow each other.
        bench.Setting<QSlider>("m_pToleranceSlider")->setValue(200);
        QCOMPARE(bench.Setting<QSpinBox>("m_pToleranceSpin")->value(), 200);
        // 300 is beyond the range, so the pair stops at 255.
        bench.Setting<QSpinBox>("m_pToleranceSpin")->setValue(300);
        QCOMPARE(bench.Setting<QSlider>("m_pToleranceSlider")->value(), 255);
    }

    void modeBoxChecksItsButton_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("button");
        QTest::newRow("Create new") << 0 << "m_pReplace";
        QTest::newRow("Add") << 1 << "m_pUnite";
        QTest::newRow("Subtract") << 2 << "m_pSubtract";
        QTest::newRow("Intersect") << 3 << "m_pIntersect";
    }

    void modeBoxChecksItsButton()
    {
        QFETCH(int, index);
        QFETCH(QString, button);
        WandBench bench;
        auto* mode = bench.Setting<QComboBox>("m_pModeCombo");
        // The box signals only a change of row, so it first goes to another one; otherwise
        // choosing row 0, where it starts, would do nothing and prove nothing.
        mode->setCurrentIndex(index == 0 ? 3 : 0);
        mode->setCurrentIndex(index);
        QVERIFY(bench.Setting<QToolButton>(button.toLatin1().constData())->isChecked());
        // The way back from box row to operation, the inverse of kGestureModeIndex: rows 0, 1, 2,
        // 3 stand for operations 3, 0, 2, 1.
        const int op = index == 0 ? 3 : index == 1 ? 0 : index == 2 ? 2 : 1;
        QCOMPARE(CursorImage(bench.shown->handle), ThemeCursor(kGestureCursors[op]));
    }

    void refineButtonFollowsTheRegisteredAction()
    {
        WandBench bench(false);
        auto* refine = bench.Setting<QToolButton>("m_pRefineSelection");
        QVERIFY(!refine->isEnabled());
        QCOMPARE(refine->text(), QStringLiteral("Refine selection"));
        QAction action(QStringLiteral("Refine it"), nullptr);
        // The slot is called by name, so the check also fails if it is renamed or its argument
        // changes.
        QVERIFY(QMetaObject::invokeMethod(bench.d, "OnRefineRegistered", Q_ARG(QAction*, &action)));
        QCOMPARE(refine->defaultAction(), &action);
        QVERIFY(refine->isEnabled());
        // A null action takes the registered one back: the button is disabled again and shows its
        // own text instead of the action's.
        QVERIFY(QMetaObject::invokeMethod(bench.d, "OnRefineRegistered", Q_ARG(QAction*, nullptr)));
        QVERIFY(!refine->defaultAction());
        QVERIFY(!refine->isEnabled());
        QCOMPARE(refine->text(), QStringLiteral("Refine selection"));
    }

    void toolBoxButton()
    {
        WandBench bench(false);
        OToolBoxButton* button = bench.d->GetToolButton();
        QCOMPARE(button->defaultAction()->text(), QStringLiteral("Magic Wand"));
        QVERIFY(!button->isChecked());
        bench.tool->AttachToolBox(OToolBoxWidget::GetInstance());
        QVERIFY(OToolBoxWidget::GetInstance()->findChildren<OToolBoxButton*>().contains(button));
        // Emits the button's signal in place of a mouse event; the one press must check the
        // action, activate the tool and check the button.
        emit button->LMousePressed(button);
        QVERIFY(bench.tool->GetActivateAction()->IsChecked());
        QVERIFY(bench.tool->IsActivated());
        QVERIFY(button->isChecked());
        // The tool box is a shared instance, so the button is taken out before the bench that owns
        // the tool goes away.
        bench.tool->AttachToolBox(nullptr);
    }
};

VARNEX_TEST_MAIN(TestMagicWandGesture)
#include "tst_magicwandgesture.moc"
