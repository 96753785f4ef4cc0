// The transformation tool on a shown view: opening by its entries ends in
// the entry's mode with the numbers of an untransformed frame, refusals tell
// why, the frame follows scale drags (symmetric with Alt) and flips with the
// numbers of the tool bar, an angle beyond the limit is refused, keys apply
// or cancel unless a field has the focus, and an unchanged apply records
// nothing. The numbers that follow a drag are written once the moves that
// arrived together are handled, with the latest values.
#include "MessageBoxAnswerer.h"
#include "TransformationTestSupport.h"

#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QLineEdit>

// The bench's layer 1 measures 100 x 50, so its untransformed frame has the middle (50, 25), and a
// width dragged to 150 reads as 150 per cent. The expected numbers below follow from that.
class tst_TransformationTool : public QObject
{
    Q_OBJECT

private slots:
    // entry is the index in the main menu's mode actions, -1 for Free Transform; checked is the
    // index in the context menu's actions. Free Transform comes first there, so mode entry 4 is
    // found at 5.
    void entriesOpenInTheirMode_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("checked");
        QTest::newRow("free transform") << -1 << 7 << 0;
        QTest::newRow("scale") << 0 << 1 << 1;
        QTest::newRow("perspective") << 4 << 5 << 5;
    }

    void entriesOpenInTheirMode()
    {
        QFETCH(int, entry);
        QFETCH(int, mode);
        QFETCH(int, checked);
        TransformationTest::ToolBench bench;
        // Triggering a disabled action does nothing, so this check keeps a disabled entry from
        // looking like a refusal to open.
        QVERIFY(bench.d->GetFreeTransformAction()->isEnabled());
        if (entry < 0)
            bench.d->GetFreeTransformAction()->trigger();
        else
            bench.d->GetModeActions().at(entry)->trigger();
        QVERIFY(bench.tool->IsActivated());
        QCOMPARE(bench.d->GetMode(), mode);
        QVERIFY(bench.d->GetContextActions().at(checked)->isChecked());
        QVERIFY(bench.Document()->GetLockState());
        QCOMPARE(bench.Field(bench.Form().m_pAngleEdit), QStringLiteral("0.00"));
        QCOMPARE(bench.Field(bench.Form().m_pHScaleEdit), QStringLiteral("100.00"));
        QCOMPARE(bench.Field(bench.Form().m_pVScaleEdit), QStringLiteral("100.00"));
        // The reference point starts in the middle of the 100 x 50 frame.
        QCOMPARE(bench.Field(bench.Form().m_pXReferenceEdit), QStringLiteral("50.00"));
        QCOMPARE(bench.Field(bench.Form().m_pYReferenceEdit), QStringLiteral("25.00"));
        QCOMPARE(bench.d->GetNodes().size(), size_t(9));

        // Applying without a change records nothing and closes.
        bench.Form().m_pOkCommitBtn->click();
        // Closing has to undo what opening did: the document lock is given back and the handles
        // are gone, with no step left in the history.
        QVERIFY(!bench.tool->IsActivated());
        QCOMPARE(bench.View()->GetHistory()->count(), 0);
        QVERIFY(!bench.Document()->GetLockState());
        QVERIFY(bench.d->GetNodes().empty());
    }

    // box is the whole expected question or message as title, bar and text; an empty one means
    // that the refusal shows no box at all.
    void refusalsSayWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("two layers") << "two layers" << "";
        QTest::newRow("position locked") << "locked" << "Varnex|Cannot transform. Layer is locked.";
        QTest::newRow("empty layer") << "empty" << "Varnex|Cannot transform. Initial bounding rectangle is empty.";
    }

    // Puts the bench into the refused state before the entry is triggered, then checks that the
    // refusal leaves nothing half open: no active tool, no document lock and no checked entry.
    void refusalsSayWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        TransformationTest::ToolBench bench;
        if (kind == QLatin1String("two layers"))
            bench.Pick({1, 2});
        else if (kind == QLatin1String("locked"))
            bench.Document()->SetLockFlags(1, 0x4);
        else
            bench.Document()->SetLayerImage(1, TransformationTest::Image());
        // In place before the trigger, because the box comes up while the action is still being
        // handled and the list is compared right after it.
        MessageBoxAnswerer answers({}, false);
        bench.d->GetModeActions().at(0)->trigger();
        QVERIFY(!bench.tool->IsActivated());
        QCOMPARE(answers.boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QVERIFY(!bench.Document()->GetLockState());
        QVERIFY(!bench.d->GetModeActions().at(0)->isChecked());
    }

    // Both rows drag the bottom right corner from (100, 50) to (150, 50). Plainly the opposite
    // corner stays, so the width grows from 100 to 150. With Alt the middle (50, 25) stays, so the
    // left side moves out by 50 as well and the width from -50 to 150 is 200 per cent.
    void scaleDragsMoveTheCorners_data()
    {
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QPointF>("topLeft");
        QTest::addColumn<QPointF>("topRight");
        QTest::addColumn<QPointF>("bottomLeft");
        QTest::addColumn<QString>("hScale");
        QTest::newRow("plain") << false << QPointF(0, 0) << QPointF(150, 0) << QPointF(0, 50) << "150.00";
        QTest::newRow("symmetric with Alt") << true << QPointF(-50, 0) << QPointF(150, 0) << QPointF(-50, 50)
                                            << "200.00";
    }

    void scaleDragsMoveTheCorners()
    {
        QFETCH(bool, alt);
        QFETCH(QPointF, topLeft);
        QFETCH(QPointF, topRight);
        QFETCH(QPointF, bottomLeft);
        QFETCH(QString, hScale);
        TransformationTest::ToolBench bench;
        bench.d->GetModeActions().at(0)->trigger();
        QCOMPARE(bench.d->GetMode(), 1);
        const Qt::KeyboardModifiers modifiers = alt ? Qt::AltModifier : Qt::NoModifier;
        // The modifiers go with the press, the move and the release alike, as with a key held
        // through the whole drag. The mouse moves along x alone, so the height must stay at 100
        // per cent.
        bench.shown->Press(QPointF(100, 50), modifiers);
        bench.shown->Move(QPointF(150, 50), modifiers);
        bench.shown->Release(QPointF(150, 50), modifiers);
        // Even indexes are the corners, clockwise from the top left: 0, 2, 4 and 6.
        QCOMPARE(bench.Corner(0), topLeft);
        QCOMPARE(bench.Corner(2), topRight);
        QCOMPARE(bench.Corner(4), QPointF(150, 50));
        QCOMPARE(bench.Corner(6), bottomLeft);
        QCOMPARE(bench.Field(bench.Form().m_pHScaleEdit), hScale);
        QCOMPARE(bench.Field(bench.Form().m_pVScaleEdit), QStringLiteral("100.00"));
        QVERIFY(bench.d->IsChanged());
        // The drag gave the view lock back.
        QCOMPARE(bench.handle.GetState() & 1u, 0u);

        // Enter applies as one step, which undoes to the untouched layer.
        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Return);
        QVERIFY(!bench.tool->IsActivated());
        QCOMPARE(bench.View()->GetHistory()->count(), 1);
        QCOMPARE(bench.View()->GetHistory()->undoText(), QStringLiteral("Transform layer"));
        QVERIFY(CompositeProbe::Settle(bench.Document()));
        // Undoing must bring back the layer's old place and size, which the drag had widened.
        bench.View()->GetHistory()->undo();
        QVERIFY(CompositeProbe::Settle(bench.Document()));
        QCOMPARE(bench.Document()->GetLayerOffset(1), QRect(0, 0, 100, 50));
    }

    // A horizontal flip is shown as a half turn with a negative height: the turn takes (x, y)
    // about the middle to (-x, -y), and the height of -100 per cent turns y back, which leaves
    // (-x, y). The width therefore stays positive in both rows.
    void flipsShowTheirNumbers_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QString>("angle");
        QTest::addColumn<QString>("vScale");
        QTest::newRow("horizontal") << true << "-180.00" << "-100.00";
        QTest::newRow("vertical") << false << "0.00" << "-100.00";
    }

    // The tool is opened first, as a flip changes the frame of the open transformation; the fields
    // are read straight after it, without waiting for the event loop.
    void flipsShowTheirNumbers()
    {
        QFETCH(bool, horizontal);
        QFETCH(QString, angle);
        QFETCH(QString, vScale);
        TransformationTest::ToolBench bench;
        bench.d->GetFreeTransformAction()->trigger();
        if (horizontal)
            bench.d->FlipHorizontal();
        else
            bench.d->FlipVertical();
        QCOMPARE(bench.Field(bench.Form().m_pAngleEdit), angle);
        QCOMPARE(bench.Field(bench.Form().m_pHScaleEdit), QStringLiteral("100.00"));
        QCOMPARE(bench.Field(bench.Form().m_pVScaleEdit), vScale);
        QCOMPARE(bench.Field(bench.Form().m_pVSkewEdit), QStringLiteral("0.00"));
    }

    // The latest value comes from the last move alone. Scaling to x = 170 makes the 100 wide frame
    // 170 per cent wide. Moving from (30, 20) to (45, 24) shifts the frame by 15 along x, so its
    // middle goes from 50 to 65.
    void dragNumbersFollowOncePerPass_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("latest");
        // Fields: 0 the width in per cent, 1 the reference point's x.
        QTest::newRow("scale: the width") << 0 << QPointF(100, 50)
                                          << QList<QPointF>{{150, 50}, {160, 50}, {170, 50}} << 0 << "100.00"
                                          << "170.00";
        QTest::newRow("free transform: the frame's middle")
            << -1 << QPointF(30, 20) << QList<QPointF>{{35, 20}, {40, 22}, {45, 24}} << 1 << "50.00" << "65.00";
    }

    // Checks the field three times: unchanged right after the moves, at the latest value once the
    // event loop has run, and still there after the release.
    void dragNumbersFollowOncePerPass()
    {
        QFETCH(int, entry);
        QFETCH(QPointF, press);
        QFETCH(QList<QPointF>, moves);
        QFETCH(int, field);
        QFETCH(QString, before);
        QFETCH(QString, latest);
        TransformationTest::ToolBench bench;
        if (entry < 0)
            bench.d->GetFreeTransformAction()->trigger();
        else
            bench.d->GetModeActions().at(entry)->trigger();
        QVERIFY(bench.tool->IsActivated());
        QLineEdit* shown = field == 0 ? bench.Form().m_pHScaleEdit : bench.Form().m_pXReferenceEdit;
        QCOMPARE(bench.Field(shown), before);
        bench.shown->Press(press);
        // Moves handed to the scene one after another, as a fast pointer
        // delivers them between two passes of the event loop.
        for (const QPointF& at : moves)
        {
            // sendEvent delivers at once without running the event loop, so a postponed update
            // cannot slip in between two moves. The event is made by hand and has to say itself
            // that the left button is held.
            QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
            move.setScenePos(at);
            move.setButtons(Qt::LeftButton);
            QCoreApplication::sendEvent(bench.shown->Scene(), &move);
        }
        // An update written on each move would already show here.
        QCOMPARE(bench.Field(shown), before);
        // Runs the event loop until the field has the value or the time is up; a plain comparison
        // would fail, as the postponed update has had no chance to run.
        QTRY_COMPARE(bench.Field(shown), latest);
        // The release shows the final numbers at once.
        bench.shown->Release(moves.last());
        QCOMPARE(bench.Field(shown), latest);
        QCOMPARE(bench.Field(bench.Form().m_pVSkewEdit), QStringLiteral("0.00"));
    }

    // The refused 200 is replaced by the nearest limit, 180, and the frame follows the replaced
    // number, not the typed one.
    void anglesBeyondTheLimitAreRefused()
    {
        TransformationTest::ToolBench bench;
        bench.d->GetFreeTransformAction()->trigger();
        MessageBoxAnswerer answers({}, false);
        // The text is set as a whole: typed digit by digit, 2 and 20 would come first as angles
        // within the limit.
        bench.Form().m_pAngleEdit->setText(QStringLiteral("200"));
        QCOMPARE(answers.boxes,
                 QStringList{QStringLiteral("Varnex|A number beetwen -180.00 and 180.00 is required.")});
        QCOMPARE(bench.Field(bench.Form().m_pAngleEdit), QStringLiteral("180.00"));
        // A half turn about (50, 25) takes the top left corner from (0, 0) to (100, 50).
        QCOMPARE(bench.Corner(0), QPointF(100, 50));
    }

    // Sends the same key twice, first with the angle field focused and then without, and expects
    // just the second to close the tool.
    void escapeCancelsUnlessAFieldHasTheFocus()
    {
        TransformationTest::ToolBench bench;
        bench.d->GetFreeTransformAction()->trigger();
        // Gives the cancel a changed frame to throw away; the history must stay empty all the
        // same.
        bench.d->FlipVertical();
        // A widget can have the focus only in a shown window.
        bench.Form().m_pAngleEdit->window()->show();
        bench.Form().m_pAngleEdit->setFocus();
        // Some platforms do not activate the test's window, and then the field gets no focus; the
        // first half is left out there and the cancel is still tested.
        if (bench.Form().m_pAngleEdit->hasFocus())
        {
            emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
            QVERIFY(bench.tool->IsActivated());
            // Without this the next Escape would be left to the field again and the tool would
            // stay open.
            bench.Form().m_pAngleEdit->clearFocus();
        }
        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
        QVERIFY(!bench.tool->IsActivated());
        QCOMPARE(bench.View()->GetHistory()->count(), 0);
        QCOMPARE(bench.Document()->GetLayerOffset(1), QRect(0, 0, 100, 50));
    }
};

VARNEX_TEST_MAIN(tst_TransformationTool)
#include "tst_transformationtool.moc"
