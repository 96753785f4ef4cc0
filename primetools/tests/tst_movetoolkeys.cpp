// The move tool's keyboard moves and key hook: step sizes by zoom, cut, copy
// and outline moves by the sixteen shortcuts, Ctrl activation.

#include "KLCanvasLimits.h"
#include "KLMdiArea.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "MoveToolTestSupport.h"
#include "movetoolprivate/MoveTool_p.h"

#include <QtWidgets/QMainWindow>

#include <limits>

namespace
{
// Expected positions are worked out from this corner, (20, 14): one step left at 100 % puts the
// mask offset at (19, 14).
const QRect KeysSelection(20, 14, 10, 8);

// Sends the combination through the key hook rather than as a key event to a widget. The tests
// read the document straight after the call, without running the event loop, so a shortcut has to
// take effect before this returns.
void KeysPress(int keys)
{
    KeloAppKeyHook::instance()->TriggerShortcut(QKeySequence(keys));
}
}

// Ctrl with an arrow moves the selected pixels as a cut, Alt turns that into a copy, and Shift
// picks the larger step. The slots read the outcome from three places: the selection mask's
// offset, the list of workers that carry floating content, and the undo stack, which grows only
// when a pending move is committed.
class tst_MoveToolKeys : public QObject
{
    Q_OBJECT
private slots:
    void stepSizes_data();
    void stepSizes();
    void zoomedSteps_data();
    void zoomedSteps();
    void nothingWithoutSelection();
    void twoLayersMoveOnlyTheOutline();
    void threeStepsOneCutMove();
    void copyAfterCutCommitsTheCut();
    void ctrlActivatesTemporarily();
    void textLayerWarns();
    void shortcutsFollowTheDocumentLock();
    void movesStopAtThePositionLimit_data();
    void movesStopAtThePositionLimit();
};

// In each expected point, x is the plain step and y the step with Shift, both in document pixels.
// Zooming out enlarges them so that a step covers about the same distance on screen: at 25 % they
// are 1 / 0.25 = 4 and 10 / 0.25 = 40.
void tst_MoveToolKeys::stepSizes_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("steps");
    const int most = std::numeric_limits<int>::max();
    QTest::newRow("25 %") << 0.25 << QPoint(4, 40);
    // Each step is divided and cut to a whole number by itself: 1 / 0.3 gives 3 and 10 / 0.3 gives
    // 33, so the large step is not ten times the small one.
    QTest::newRow("30 %") << 0.3 << QPoint(3, 33);
    QTest::newRow("100 %") << 1.0 << QPoint(1, 10);
    // Zooming in does not shrink the steps. Plain division would give 0.5 and 5, but they stay at
    // 1 and 10.
    QTest::newRow("200 %") << 2.0 << QPoint(1, 10);
    // A zoom of zero cannot be divided by and falls back to the steps of 100 %.
    QTest::newRow("zero") << 0.0 << QPoint(1, 10);
    // 1 / 1e-12 is far more than an int holds, so both steps are capped at the largest int instead
    // of overflowing.
    QTest::newRow("beyond int") << 1e-12 << QPoint(most, most);
}

void tst_MoveToolKeys::stepSizes()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, steps);
    QCOMPARE(MoveToolPrivate::StepSizes(zoom), steps);
}

// The offsets are the values of stepSizes_data with a sign for the direction; left and up are
// negative. The last row adds Alt, which changes the kind of move but not its distance.
void tst_MoveToolKeys::zoomedSteps_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("keys");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("25 %, left") << 0.25 << int(Qt::CTRL + Qt::Key_Left) << QPoint(-4, 0);
    QTest::newRow("25 %, ten left") << 0.25 << int(Qt::CTRL + Qt::SHIFT + Qt::Key_Left) << QPoint(-40, 0);
    QTest::newRow("30 %, up") << 0.3 << int(Qt::CTRL + Qt::Key_Up) << QPoint(0, -3);
    QTest::newRow("30 %, ten down") << 0.3 << int(Qt::CTRL + Qt::SHIFT + Qt::Key_Down) << QPoint(0, 33);
    QTest::newRow("200 %, right") << 2.0 << int(Qt::CTRL + Qt::Key_Right) << QPoint(1, 0);
    QTest::newRow("200 %, copy ten right") << 2.0 << int(Qt::CTRL + Qt::ALT + Qt::SHIFT + Qt::Key_Right)
                                           << QPoint(10, 0);
}

void tst_MoveToolKeys::zoomedSteps()
{
    QFETCH(double, zoom);
    QFETCH(int, keys);
    QFETCH(QPoint, offset);
    MoveToolTest::Bench bench;
    // Scale takes a factor relative to the present zoom, so the wanted zoom is divided by the
    // current one. The check after it stops the row if the view did not reach that zoom, since the
    // expected offset depends on it.
    bench.View()->Scale(zoom / bench.View()->GetScale(), QPointF(32, 24));
    QVERIFY(qAbs(bench.View()->GetScale() - zoom) < 1e-9);
    bench.Select(KeysSelection);
    KeysPress(keys);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), KeysSelection.topLeft() + offset);
    QCOMPARE(bench.Workers().size(), 1);
    // The floating pixels of layer 1 lie in its additional layer, which must travel with the
    // outline; a mask that moved alone would pass the earlier check but not this one.
    QCOMPARE(bench.document->GetAdditionalLayerRect(1).topLeft(), KeysSelection.topLeft() + offset);
}

// Tries a cut, a copy and a large step. Without a selection none may start a worker, change a
// pixel or add an undo step.
void tst_MoveToolKeys::nothingWithoutSelection()
{
    MoveToolTest::Bench bench;
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    const int count = bench.Stack()->count();
    for (int keys : {int(Qt::CTRL + Qt::Key_Left), int(Qt::CTRL + Qt::ALT + Qt::Key_Down),
                     int(Qt::CTRL + Qt::SHIFT + Qt::Key_Up)})
        KeysPress(keys);
    QVERIFY(!bench.document->HasSelection());
    QVERIFY(bench.Workers().isEmpty());
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    QCOMPARE(bench.Stack()->count(), count);
}

// With two layer rows selected there is no single layer to take pixels from: the copy shortcut
// does nothing, and the cut shortcut moves just the outline, with no worker and no changed pixels.
void tst_MoveToolKeys::twoLayersMoveOnlyTheOutline()
{
    MoveToolTest::Bench bench;
    bench.Select(KeysSelection);
    bench.SelectRows({0, 1});
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    const int count = bench.Stack()->count();
    KeysPress(Qt::CTRL + Qt::ALT + Qt::Key_Left);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), KeysSelection.topLeft());
    KeysPress(Qt::CTRL + Qt::Key_Left);
    KeysPress(Qt::CTRL + Qt::Key_Left);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), KeysSelection.topLeft() - QPoint(2, 0));
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    QVERIFY(bench.Workers().isEmpty());
    // Each step is its own undo step once the stack completes it.
    bench.Stack()->commit();
    QCOMPARE(bench.Stack()->count(), count + 2);
    QCOMPARE(bench.Stack()->text(count), QStringLiteral("Move selection"));
    QCOMPARE(bench.Stack()->text(count + 1), QStringLiteral("Move selection"));
    // Undo takes back one step of the two, so the offset goes from 2 to 1 pixel left of the start.
    bench.Stack()->undo();
    QCOMPARE(bench.document->GetSelectionMaskOffset(), KeysSelection.topLeft() - QPoint(1, 0));
    QCOMPARE(bench.Stack()->redoText(), QStringLiteral("Move selection"));
}

// Steps of the same kind extend one pending cut: one worker serves all three presses, and the
// stack does not grow while the content floats.
void tst_MoveToolKeys::threeStepsOneCutMove()
{
    MoveToolTest::Bench bench;
    bench.Select(KeysSelection);
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    const int count = bench.Stack()->count();
    for (int i = 0; i < 3; ++i)
        KeysPress(Qt::CTRL + Qt::Key_Left);
    QCOMPARE(bench.Workers().size(), 1);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), KeysSelection.topLeft() - QPoint(3, 0));
    QCOMPARE(bench.Stack()->count(), count);
    bench.Stack()->undo();
    // Undo first commits the pending cut and then reverts it. The undone command stays on the
    // stack for redo, hence one more entry although the pixels are back.
    QCOMPARE(bench.Stack()->count(), count + 1);
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    bench.Stack()->redo();
    // Takes the pixel at (21, 15) inside the selection; after redo its value must be found three
    // to the left, at (18, 15), which lay outside the original selection.
    const QPoint at = KeysSelection.topLeft() + QPoint(1, 1);
    QCOMPARE(MoveToolTest::PixelAt(bench.document, 1, at - QPoint(3, 0)), MoveToolTest::Pattern(at.x(), at.y()));
}

// A change of kind settles the floating content first. The cut becomes an undo step, and the copy
// starts from where it ended with a worker of its own, so the outline is two pixels left in total
// while one worker remains.
void tst_MoveToolKeys::copyAfterCutCommitsTheCut()
{
    MoveToolTest::Bench bench;
    bench.Select(KeysSelection);
    const int count = bench.Stack()->count();
    KeysPress(Qt::CTRL + Qt::Key_Left);
    KeysPress(Qt::CTRL + Qt::ALT + Qt::Key_Left);
    QCOMPARE(bench.Stack()->count(), count + 1);
    QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Cut"));
    QCOMPARE(bench.Workers().size(), 1);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), KeysSelection.topLeft() - QPoint(2, 0));
}

void tst_MoveToolKeys::ctrlActivatesTemporarily()
{
    MoveToolTest::Bench bench(false);
    VNActivateAction other(nullptr);
    VNToolGroupManager::Add(&other);
    QVERIFY(VNToolGroupManager::Activate(&other));
    QVERIFY(!bench.tool->IsActivated());
    emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Control);
    QVERIFY(bench.tool->IsActivated());
    // Holding Ctrl marks the action as implicitly checked and leaves its ordinary checked state
    // off, which sets this activation apart from one chosen by the user.
    QVERIFY(bench.tool->GetActivateAction()->IsImplicitlyChecked());
    QVERIFY(!bench.tool->GetActivateAction()->IsChecked());
    emit KeloAppKeyHook::instance()->KeyReleased(Qt::Key_Control);
    QVERIFY(!bench.tool->IsActivated());
    QVERIFY(!bench.tool->GetActivateAction()->IsImplicitlyChecked());

    // Binding another view ends the temporary activation.
    emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Control);
    QVERIFY(bench.tool->IsActivated());
    bench.tool->SetDocumentView(nullptr);
    QVERIFY(!bench.tool->IsActivated());
    // This release arrives when the temporary activation is already over; it pairs with the press
    // above so that the next part starts with Ctrl up.
    emit KeloAppKeyHook::instance()->KeyReleased(Qt::Key_Control);

    // A locked document keeps Ctrl from activating the tool.
    bench.tool->SetDocumentView(&bench.handle);
    QVERIFY(bench.document->Lock());
    emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Control);
    QVERIFY(!bench.tool->IsActivated());
    emit KeloAppKeyHook::instance()->KeyReleased(Qt::Key_Control);
    QVERIFY(bench.document->Unlock());
}

void tst_MoveToolKeys::textLayerWarns()
{
    MoveToolTest::Bench bench;
    QVERIFY(bench.document->CreateTextLayer(QStringLiteral("Text"), 1));
    int row = -1;
    // Layer indexes start at 1 here while rows start at 0, hence the subtraction. If no text layer
    // turns up, row stays -1 and the check below ends the test.
    for (uint index = 1; index < bench.document->GetLayersCount(); ++index)
    {
        if (bench.document->GetLayerType(index) == KLDocumentInterface::TextLayer)
            row = int(index) - 1;
    }
    QVERIFY(row >= 0);
    bench.SelectRows({row});
    bench.Select(KeysSelection);
    // Has to exist before the key press, because the warning box comes up while the shortcut is
    // being handled.
    SelectionClipboardTest::BoxAnswerer answerer;
    KeysPress(Qt::CTRL + Qt::Key_Left);
    QCOMPARE(answerer.boxes, QStringList{QStringLiteral("Varnex|Unable to move selected text area.")});
    QCOMPARE(bench.document->GetSelectionMaskOffset(), KeysSelection.topLeft());
    QVERIFY(bench.Workers().isEmpty());
}

void tst_MoveToolKeys::shortcutsFollowTheDocumentLock()
{
    QMainWindow window;
    // The window owns the area, so its shortcuts can be found as the window's descendants. As
    // locals are destroyed in reverse order, the bench goes before the window.
    new KLMdiArea(&window);
    MoveToolTest::Bench bench;
    QList<KLShortcut*> moves;
    for (KLShortcut* shortcut : window.findChildren<KLShortcut*>())
    {
        // Keeps the shortcuts whose first key carries Ctrl. Four arrows, cut or copy, and small or
        // large step make 4 * 2 * 2 = 16.
        if (shortcut->Key()[0] & Qt::CTRL)
            moves << shortcut;
    }
    QCOMPARE(moves.size(), 16);
    const auto enabled = [&moves] {
        int count = 0;
        for (KLShortcut* shortcut : moves)
            count += shortcut->IsEnabled() ? 1 : 0;
        return count;
    };
    QCOMPARE(enabled(), 16);
    QVERIFY(bench.document->Lock());
    QCOMPARE(enabled(), 0);
    QVERIFY(bench.document->Unlock());
    QCOMPARE(enabled(), 16);
    bench.tool->SetDocumentView(nullptr);
    QCOMPARE(enabled(), 0);
    bench.tool->SetDocumentView(&bench.handle);
    QCOMPARE(enabled(), 16);
}

// Moves near the edge of the positions a document may hold (and a file may
// store) stop at it, however often the key is pressed; a move back then goes
// a whole step.
void tst_MoveToolKeys::movesStopAtThePositionLimit_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("limit");
    QTest::addColumn<int>("backKeys");
    QTest::addColumn<QPoint>("back");
    const int edge = KLCanvasLimits::MaxPosition;
    const int y = KeysSelection.y();
    const int x = KeysSelection.x();
    // From 25 short of the edge the presses move 10, 10 and then just 5; the others change
    // nothing. One step back gives edge - 1, so the blocked presses are not saved up.
    QTest::newRow("ten right") << int(Qt::CTRL + Qt::SHIFT + Qt::Key_Right) << QPoint(edge - 25, y)
                               << QPoint(edge, y) << int(Qt::CTRL + Qt::Key_Left) << QPoint(edge - 1, y);
    QTest::newRow("ten left") << int(Qt::CTRL + Qt::SHIFT + Qt::Key_Left) << QPoint(-edge + 7, y)
                              << QPoint(-edge, y) << int(Qt::CTRL + Qt::SHIFT + Qt::Key_Right)
                              << QPoint(-edge + 10, y);
    QTest::newRow("ten down") << int(Qt::CTRL + Qt::SHIFT + Qt::Key_Down) << QPoint(x, edge - 1)
                              << QPoint(x, edge) << int(Qt::CTRL + Qt::Key_Up) << QPoint(x, edge - 1);
    QTest::newRow("ten up") << int(Qt::CTRL + Qt::SHIFT + Qt::Key_Up) << QPoint(x, -edge + 33)
                            << QPoint(x, -edge) << int(Qt::CTRL + Qt::Key_Down) << QPoint(x, -edge + 1);
    // A selection already beyond (placed there before the limit held) moves
    // no farther out and is not pulled back in one jump.
    QTest::newRow("already beyond") << int(Qt::CTRL + Qt::SHIFT + Qt::Key_Right) << QPoint(edge + 5, y)
                                    << QPoint(edge + 5, y) << int(Qt::CTRL + Qt::Key_Left) << QPoint(edge + 4, y);
}

void tst_MoveToolKeys::movesStopAtThePositionLimit()
{
    QFETCH(int, keys);
    QFETCH(QPoint, start);
    QFETCH(QPoint, limit);
    QFETCH(int, backKeys);
    QFETCH(QPoint, back);
    MoveToolTest::Bench bench;
    bench.Select(KeysSelection);
    // Two rows make the shortcuts move only the outline, so the limit is tested without floating
    // content.
    bench.SelectRows({0, 1});
    // TranslateSelection takes a distance, not a target. It also places the outline past the
    // limit, which the "already beyond" row relies on.
    bench.document->TranslateSelection(start - KeysSelection.topLeft());
    QCOMPARE(bench.document->GetSelectionGeometry().topLeft(), start);
    // Eight presses are more than any row needs: the longest way, 33 pixels in steps of ten, is
    // done after four.
    for (int i = 0; i < 8; ++i)
        KeysPress(keys);
    QCOMPARE(bench.document->GetSelectionGeometry().topLeft(), limit);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), limit);
    KeysPress(backKeys);
    QCOMPARE(bench.document->GetSelectionGeometry().topLeft(), back);
}

VARNEX_TEST_MAIN(tst_MoveToolKeys)
#include "tst_movetoolkeys.moc"
