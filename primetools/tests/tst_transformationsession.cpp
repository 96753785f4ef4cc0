// The transformation tool's session on a shown view: switching to another
// tool with a changed frame asks whether to apply, and each answer ends as
// the user chose (applied as one step, put back, or kept open with the tool);
// a new view given mid-transformation cancels it on the old view first, then
// the tool works on the new one.
#include "MessageBoxAnswerer.h"
#include "TransformationTestSupport.h"

#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "VNActivateAction.h"
#include "VNToolGroupManager.h"

#include <QtWidgets/QAction>

class tst_TransformationSession : public QObject
{
    Q_OBJECT

private slots:
    void leavingAsksWithAChangedFrame_data()
    {
        // answer: the button given to the question (0 closes it);
        // switched: the other tool became active; steps: the undo steps left.
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<int>("steps");
        QTest::newRow("unchanged frame asks nothing") << false << 0 << true << 0;
        QTest::newRow("apply") << true << int(KLMessageBox::Yes) << true << 1;
        QTest::newRow("do not apply") << true << int(KLMessageBox::No) << true << 0;
        QTest::newRow("return back") << true << int(KLMessageBox::Cancel) << false << 0;
        QTest::newRow("question closed") << true << 0 << false << 0;
    }

    void leavingAsksWithAChangedFrame()
    {
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, switched);
        QFETCH(int, steps);
        TransformationTest::ToolBench bench;
        const TransformationTest::Image before = TransformationTest::Numbered(QSize(100, 50));
        bench.Document()->SetLayerImage(1, before);
        VNActivateAction previous(nullptr);
        VNActivateAction next(nullptr);
        VNToolGroupManager::Add(&previous);
        VNToolGroupManager::Add(&next);
        QVERIFY(VNToolGroupManager::Activate(&previous));
        bench.d->GetFreeTransformAction()->trigger();
        QVERIFY(bench.tool->IsActivated());
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), bench.d->GetActivateAction());
        if (change)
            bench.d->FlipVertical();
        bench.Drain();

        MessageBoxAnswerer answers({answer}, true);
        QCOMPARE(VNToolGroupManager::Activate(&next), switched);
        if (change)
        {
            QCOMPARE(answers.boxes.size(), 1);
            QVERIFY2(answers.boxes.first().startsWith(
                         QStringLiteral("Varnex|Transformation has not been applied.\nHow do you want to proceed?|")),
                     qPrintable(answers.boxes.first()));
            QVERIFY2(answers.boxes.first().contains(QStringLiteral("Apply,Do not apply,Return back")),
                     qPrintable(answers.boxes.first()));
        }
        else
        {
            QCOMPARE(answers.boxes, QStringList());
        }
        KeloUndoStack* history = bench.View()->GetHistory();
        if (!switched)
        {
            // The transformation stays open with its change, and the tool
            // with it; closing it later brings the earlier tool back.
            QVERIFY(bench.tool->IsActivated());
            QVERIFY(bench.d->IsChanged());
            QVERIFY(bench.Document()->GetLockState());
            QCOMPARE(VNToolGroupManager::GetExplicitAction(), bench.d->GetActivateAction());
            emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
            QVERIFY(!bench.tool->IsActivated());
            QCOMPARE(VNToolGroupManager::GetExplicitAction(), &previous);
        }
        else
        {
            QVERIFY(!bench.tool->IsActivated());
            QCOMPARE(VNToolGroupManager::GetExplicitAction(), &next);
        }
        QVERIFY(!bench.Document()->GetLockState());
        QCOMPARE(history->count(), steps);
        if (steps)
        {
            QCOMPARE(history->undoText(), QStringLiteral("Transform layer"));
            QVERIFY(CompositeProbe::Settle(bench.Document()));
            history->undo();
        }
        QVERIFY(CompositeProbe::Settle(bench.Document()));
        QVERIFY(CompositeProbe::Same(bench.Layer(1), before));
        QCOMPARE(bench.Document()->GetLayerOffset(1), QRect(0, 0, 100, 50));
        VNToolGroupManager::Remove(&next);
        VNToolGroupManager::Remove(&previous);
    }

    void aNewViewCancelsOnTheOldOneFirst()
    {
        TransformationTest::ToolBench bench;
        const TransformationTest::Image before = TransformationTest::Numbered(QSize(100, 50));
        bench.Document()->SetLayerImage(1, before);
        bench.d->GetModeActions().at(0)->trigger();
        QVERIFY(bench.tool->IsActivated());
        bench.shown->Drag(QPointF(100, 50), QPointF(150, 50));
        bench.Drain();
        QVERIFY(!CompositeProbe::Same(bench.Layer(1), before));

        ViewToolMouse::ShownView other(bench.fixture, QSize(60, 40));
        QItemSelectionModel* layers = other.View()->GetLayerSelection();
        layers->select(layers->model()->index(0, 0), QItemSelectionModel::Select);
        IDocumentView otherHandle;
        otherHandle.SetWidget(other.widget.get());
        QVERIFY(bench.tool->SetDocumentView(&otherHandle));

        // The old view has its layer back, unlocked, with nothing recorded
        // and nothing of the tool left on its scene.
        QVERIFY(!bench.tool->IsActivated());
        QVERIFY(bench.d->GetNodes().empty());
        QVERIFY(CompositeProbe::Same(bench.Layer(1), before));
        QCOMPARE(bench.Document()->GetLayerOffset(1), QRect(0, 0, 100, 50));
        QVERIFY(!bench.Document()->GetLockState());
        QCOMPARE(bench.View()->GetHistory()->count(), 0);
        for (QGraphicsItem* item : bench.shown->Scene()->items())
            QVERIFY(item->type() != ControlNode::Type);

        // The tool now transforms on the new view.
        QVERIFY(bench.d->GetFreeTransformAction()->isEnabled());
        bench.d->GetFreeTransformAction()->trigger();
        QVERIFY(bench.tool->IsActivated());
        QCOMPARE(bench.d->GetNodes().front()->scene(), other.Scene());
        QCOMPARE(bench.Corner(4), QPointF(60, 40));
        QVERIFY(other.document->GetLockState());
        QVERIFY(!bench.Document()->GetLockState());
        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
        QVERIFY(!bench.tool->IsActivated());
        QVERIFY(!other.document->GetLockState());
        QVERIFY(bench.tool->SetDocumentView(&bench.handle));
        QVERIFY(CompositeProbe::Settle(bench.Document()));
    }
};

VARNEX_TEST_MAIN(tst_TransformationSession)
#include "tst_transformationsession.moc"
