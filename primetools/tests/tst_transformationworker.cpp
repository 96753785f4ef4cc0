// The transformation worker: scheduled transforms coalesce into one request,
// the requests render the target the capture fixed (pixels equal to a direct
// nearest-sampling draw), restores put the captured pixels back exactly,
// failures reach the GUI thread as one code each, and applying records one
// undo step per transformation that undoes and redoes exactly.
#include "TransformationTestSupport.h"

#include "KLTileManager.h"
#include "KeloUndoStack.h"
#include "transformationtoolprivate/TransformEvents.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>

#include <atomic>
#include <new>
#include <thread>


namespace
{
// The top layer of the bench numbered pixel by pixel, with a numbered mask of
// the given kind when asked for.
void WorkerNumberLayer(TransformationTest::WorkerBench& bench, bool withMask, bool whiteMask)
{
    // Each pixel gets its own value, so a shifted or swapped pixel shows up in a comparison. The
    // colour holds the row in the green byte and the column in the blue one, at full alpha: pixel
    // (9, 7) reads 0xFF000709.
    const QSize size = bench.Document()->GetSize();
    bench.Document()->SetLayerImage(1, TransformationTest::Numbered(size));
    if (withMask)
        bench.Document()->CreateMask(1, TransformationTest::Numbered(size), whiteMask);
}

// A shown view over a document that fails on demand, and the worker.
struct WorkerFailingBench
{
    // The worker member is already running when this body starts, since its initializer comes with
    // the member. The view gets a plain pointer to the document member, and the destructor takes
    // it back.
    WorkerFailingBench()
        : widget(new VNDocumentWidget)
    {
        widget->resize(300, 200);
        widget->show();
        widget->GetView()->SetDocument(&document);
        // Row 0 becomes both the current and the selected row, so that BeginTransformation finds a
        // layer to work on.
        QItemSelectionModel* selection = widget->GetView()->GetLayerSelection();
        selection->setCurrentIndex(selection->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The order matters: the worker goes first, and its destruction waits for a running preview,
    // so no preview still uses the document when the view lets go of it. The members then go in
    // reverse order, the widget before the document and the fixture last.
    ~WorkerFailingBench()
    {
        worker.reset();
        widget->GetView()->SetDocument(nullptr);
    }

    DocumentFixture fixture;
    TransformationTest::FailingLayerDocument document;
    std::unique_ptr<VNDocumentWidget> widget;
    std::unique_ptr<TransformationTest::StartedWorker> worker{new TransformationTest::StartedWorker};
};
} // namespace

class tst_TransformationWorker : public QObject
{
    Q_OBJECT

private slots:
    // The selection alone is the target here, which the second argument of BeginTransformation
    // asks for. The number of SelectionChanged signals stands for the number of requests that the
    // worker carried out.
    void schedulesCoalesceIntoOneRequest()
    {
        TransformationTest::WorkerBench bench;
        bench.Select(QRect(4, 3, 10, 8));
        QVERIFY(bench.Thread().BeginTransformation(bench.View(), true));
        QCOMPARE(bench.worker->Work()->GetTarget(), int(TransformationThread::WorkObject::SelectionTarget));
        QSignalSpy changes(bench.Document(), &KLDocumentInterface::SelectionChanged);
        const QTransform first = QTransform::fromTranslate(6, 3);
        const QTransform second = QTransform::fromTranslate(9, 5);
        bench.Thread().ScheduleTransform(first, first);
        // No events run between the two calls, so the first timer cannot
        // fire in between.
        QElapsedTimer gap;
        gap.start();
        // The wait spins instead of using qWait, because qWait would run the event loop and let
        // the first timer fire. At least 5 ms lie between the calls, so two timers of their own
        // would not run out together.
        while (gap.elapsed() < 5)
            std::this_thread::yield();
        bench.Thread().ScheduleTransform(second, second);
        // The request leaves only once the event loop runs, which this macro sees to while it
        // polls. Drain then lets the worker finish before the count is read.
        QTRY_VERIFY(changes.count() > 0);
        bench.worker->Drain();
        const int afterOne = changes.count();
        // A transform maps the captured rectangle as if its corner were at (0, 0), so the
        // selection taken at (4, 3) lands at (9, 5) and not at (13, 8). The first transform would
        // have left it at (6, 3).
        QCOMPARE(bench.Document()->GetSelectionGeometry(), QRect(9, 5, 10, 8));
        // A request left over from the first call would arrive during this pause and raise the
        // count above the one kept in afterOne.
        QTest::qWait(60);
        bench.worker->Drain();
        QCOMPARE(changes.count(), afterOne);
    }

    void levelRequestsRenderTheCapturedTarget_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::addColumn<bool>("whiteMask");
        QTest::addColumn<QTransform>("transform");
        // A product of QTransforms applies its left factor first, so the scaling comes before the
        // move: the point (10, 8) goes to (15, 10) and then to (18, 12).
        QTest::newRow("layer scaled and moved")
            << false << false << QTransform::fromScale(1.5, 1.25) * QTransform::fromTranslate(3, 2);
        // Calls on a QTransform act on a point in reverse order: it is moved by (-20, -15),
        // turned, and moved back. The centre (20, 15) of the 40 x 30 canvas stays in place, while
        // the turned box measures about 49.6 x 46 and so reaches past the edges.
        QTest::newRow("layer rotated past the canvas")
            << false << false << QTransform().translate(20, 15).rotate(30).translate(-20, -15);
        // A shift of 100 clears the 40 pixel wide canvas, so nothing of the layer is left to show
        // on it.
        QTest::newRow("layer off the canvas") << false << false << QTransform::fromTranslate(100, 0);
        // The two mask rows share one transform and differ in the background alone. Halving the
        // mask uncovers canvas around it, which the expected image fills with 0xFFFFFFFF for a
        // white mask and with 0 for a black one.
        QTest::newRow("mask of white background")
            << true << true << QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(4, 4);
        QTest::newRow("mask of black background")
            << true << false << QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(4, 4);
    }

    // One transformation runs through its stages in order: capture, a scheduled transform that
    // leaves the pixels alone, a level request that draws them, a change of the panel's choice,
    // and the restore. Each stage relies on the state the one before it left.
    void levelRequestsRenderTheCapturedTarget()
    {
        QFETCH(bool, mask);
        QFETCH(bool, whiteMask);
        QFETCH(QTransform, transform);
        TransformationTest::WorkerBench bench;
        WorkerNumberLayer(bench, mask, whiteMask);
        bench.Pick(1, mask);
        // The copy is taken before the transformation opens. It serves as the source of the
        // expected image and as the yardstick for the restore, so it must not contain drawn
        // pixels.
        const TransformationTest::Image before = mask ? bench.Mask(1) : bench.Layer(1);
        QVERIFY(bench.Thread().BeginTransformation(bench.View(), false));
        QCOMPARE(bench.worker->Work()->GetTarget(), int(mask ? TransformationThread::WorkObject::MaskTarget
                                                              : TransformationThread::WorkObject::LayerTarget));

        // A scheduled transform only records: the pixels follow at the end
        // of the drag.
        QCoreApplication::postEvent(bench.worker->Work(), new TransformEvent(transform, transform));
        // Without draining, the comparison below could pass merely because the worker had not
        // reached the event yet.
        bench.worker->Drain();
        QVERIFY(CompositeProbe::Same(mask ? bench.Mask(1) : bench.Layer(1), before));

        QVERIFY(bench.Thread().PostLevelTransform(transform));
        bench.worker->Drain();
        QPoint position;
        // The expected image is drawn from the copy taken at the start, so a worker that drew from
        // its own last result would not match. The fill is 0 for layers as well as for black
        // masks.
        const TransformationTest::Image expected = TransformationTest::Expected(before, transform, bench.Document()->GetSize(),
                                        mask && whiteMask ? 0xFFFFFFFFu : 0u, &position);
        const TransformationTest::Image after = mask ? bench.Mask(1) : bench.Layer(1);
        QCOMPARE(after.GetSize(), expected.GetSize());
        QVERIFY(CompositeProbe::Same(after, expected));
        // An empty result has no place on the canvas, so the position is compared only when there
        // are pixels.
        if (!expected.IsEmpty())
            QCOMPARE((mask ? bench.Document()->GetMaskOffset(1) : bench.Document()->GetLayerOffset(1)).topLeft(),
                     position);

        // The target stays what was captured, whatever the panel says now.
        bench.View()->GetModel()->SetMaskSelected(0, !mask);
        bench.Thread().UpdateTarget();
        QCOMPARE(bench.worker->Work()->GetTarget(), int(mask ? TransformationThread::WorkObject::MaskTarget
                                                              : TransformationThread::WorkObject::LayerTarget));

        // The restore has to bring back the offset as well as the pixels: the request above may
        // have moved the target, and the numbered image began at (0, 0).
        QVERIFY(bench.Thread().RestoreSource());
        QVERIFY(CompositeProbe::Same(mask ? bench.Mask(1) : bench.Layer(1), before));
        QCOMPARE((mask ? bench.Document()->GetMaskOffset(1) : bench.Document()->GetLayerOffset(1)).topLeft(),
                 QPoint(0, 0));
        QVERIFY(CompositeProbe::Settle(bench.Document()));
    }

    // Restoring stops the work object but does not close the transformation: the target is cleared
    // to 0 only by EndTransformation. A second opening is refused while the first one is still
    // open.
    void requestsAfterRestoreAreIgnored()
    {
        TransformationTest::WorkerBench bench;
        WorkerNumberLayer(bench, false, false);
        bench.Pick(1);
        const TransformationTest::Image before = bench.Layer(1);
        QVERIFY(bench.Thread().BeginTransformation(bench.View(), false));
        QVERIFY(!bench.Thread().BeginTransformation(bench.View(), false));
        QVERIFY(bench.Thread().RestoreSource());
        QVERIFY(bench.worker->Work()->IsStopped());
        // The call returns true even though the work has stopped, so its result says nothing about
        // pixels having changed. The worker drops the request when it gets to it, hence the drain
        // before the comparison.
        QVERIFY(bench.Thread().PostLevelTransform(QTransform::fromTranslate(5, 5)));
        bench.worker->Drain();
        QVERIFY(CompositeProbe::Same(bench.Layer(1), before));
        QCOMPARE(bench.Document()->GetLayerOffset(1), QRect(QPoint(0, 0), before.GetSize()));
        bench.Thread().EndTransformation();
        QCOMPARE(bench.worker->Work()->GetTarget(), 0);
    }

    void selectedPixelsAreCutMovedAndRestored_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::newRow("layer") << false;
        QTest::newRow("mask") << true;
    }

    // With a selection, opening the transformation already changes the target: the selected pixels
    // leave it and live in an additional layer or mask until they are restored. Requests then move
    // that part together with the selection.
    void selectedPixelsAreCutMovedAndRestored()
    {
        QFETCH(bool, mask);
        TransformationTest::WorkerBench bench;
        WorkerNumberLayer(bench, mask, false);
        bench.Pick(1, mask);
        const TransformationTest::Image before = mask ? bench.Mask(1) : bench.Layer(1);
        bench.Select(QRect(5, 4, 10, 8));
        QVERIFY(bench.Thread().BeginTransformation(bench.View(), false));
        const QRect toolRect = mask ? bench.Document()->GetAdditionalMaskRect(1)
                                    : bench.Document()->GetAdditionalLayerRect(1);
        // The cut part starts out exactly on the selection, and the target itself must differ from
        // now on because a piece is missing from it.
        QCOMPARE(toolRect, QRect(5, 4, 10, 8));
        QVERIFY(!CompositeProbe::Same(mask ? bench.Mask(1) : bench.Layer(1), before));

        QVERIFY(bench.Thread().PostLevelTransform(QTransform::fromTranslate(8, 6)));
        bench.worker->Drain();
        // The translation gives the new corner itself, not a distance from the old one: the part
        // goes from (5, 4) to (8, 6), not to (13, 10). The selection outline has to follow it to
        // the same rectangle.
        QCOMPARE(bench.Document()->GetSelectionGeometry(), QRect(8, 6, 10, 8));
        QCOMPARE(mask ? bench.Document()->GetAdditionalMaskRect(1) : bench.Document()->GetAdditionalLayerRect(1),
                 QRect(8, 6, 10, 8));

        // Restoring undoes all three effects of the cut: the pixels return to the target, the
        // selection goes back to (5, 4), and the additional layer or mask is empty again.
        QVERIFY(bench.Thread().RestoreSource());
        QVERIFY(CompositeProbe::Same(mask ? bench.Mask(1) : bench.Layer(1), before));
        QCOMPARE(bench.Document()->GetSelectionGeometry(), QRect(5, 4, 10, 8));
        QVERIFY((mask ? bench.Document()->GetAdditionalMaskRect(1) : bench.Document()->GetAdditionalLayerRect(1))
                    .isEmpty());
        QVERIFY(CompositeProbe::Settle(bench.Document()));
    }

    // The kind picks what the document throws, and the code is what the signal must carry. They
    // are separate columns although their numbers agree in every row.
    void failuresReachTheGuiThreadAsOneCode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("out of memory") << 0 << 0;
        QTest::newRow("swap") << 1 << 1;
        QTest::newRow("swap file") << 2 << 2;
        QTest::newRow("invalid block") << 3 << 3;
        QTest::newRow("already free") << 4 << 4;
        QTest::newRow("bad instance") << 5 << 5;
        QTest::newRow("other") << 6 << 6;
    }

    void failuresReachTheGuiThreadAsOneCode()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        WorkerFailingBench bench;
        TransformationThread& thread = bench.worker->thread;
        QVERIFY(thread.BeginTransformation(bench.widget->GetView(), false));
        // The thrower is set after the opening has succeeded, so the failure strikes in the
        // preview on the worker. The last case throws a plain int, which no handler for an
        // exception class would catch, so it needs the catch-all.
        bench.document.thrower = [kind] {
            switch (kind)
            {
            case 0: throw std::bad_alloc();
            case 1: throw KLTMSwapError();
            case 2: throw KLTMSwapFileError();
            case 3: throw KLTMInvalidBlock();
            case 4: throw KLTMAlreadyFree();
            case 5: throw KLTMBadInstance();
            default: throw 7;
            }
        };
        QSignalSpy errors(&thread, &TransformationThread::TransformationError);
        QThread* guiThread = QThread::currentThread();
        QThread* reported = nullptr;
        connect(&thread, &TransformationThread::TransformationError, this,
                [&reported] { reported = QThread::currentThread(); });
        QVERIFY(thread.PostLevelTransform(QTransform::fromTranslate(1, 1)));
        // The error arrives some time after the post has returned, so the check polls and runs the
        // event loop meanwhile.
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toInt(), code);
        QCOMPARE(reported, guiThread);

        // The transformation stays open until it is restored.
        bench.document.thrower = nullptr;
        // A failed preview must not stop the work, since the restore still has to put the captured
        // pixels back. The thrower is cleared first so that the document no longer fails, and the
        // error count must stay at 1.
        QVERIFY(!bench.worker->Work()->IsStopped());
        QVERIFY(thread.RestoreSource());
        QVERIFY(bench.worker->Work()->IsStopped());
        QCOMPARE(errors.count(), 1);
    }

    // The document's two semaphores fix the order: entered tells that the worker is inside the
    // preview, and gate holds it there until the helper thread lets it go.
    void destructionWaitsForARunningPreview()
    {
        WorkerFailingBench bench;
        TransformationThread& thread = bench.worker->thread;
        QVERIFY(thread.BeginTransformation(bench.widget->GetView(), false));
        bench.document.blocking = true;
        QVERIFY(thread.PostLevelTransform(QTransform::fromTranslate(1, 1)));
        bench.document.entered.acquire();
        // A preview is running: the opening does not wait for it.
        QVERIFY(!thread.BeginTransformation(bench.widget->GetView(), false));
        std::atomic<bool> released{false};
        QSemaphore* gate = &bench.document.gate;
        // The flag is set before the gate opens. Whoever gets past the gate can therefore rely on
        // seeing it true, and a destructor that did not wait would return about 50 ms too early,
        // with the flag still false.
        std::thread opener([&released, gate] {
            QThread::msleep(50);
            released = true;
            gate->release();
        });
        bench.worker.reset();
        QVERIFY(released);
        opener.join();
    }

    void applyRecordsOneExactStep_data()
    {
        // The test reads the target by its bits: 0x10 means the mask, 0x08 the layer, 0x20 the
        // selection alone, and an added 0x100 that a selection cuts the pixels out.
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("withStack");
        QTest::addColumn<QString>("text");
        QTest::newRow("selection alone") << 0x20 << true << "Transform selection";
        QTest::newRow("whole layer") << 0x08 << true << "Transform layer";
        // A whole mask is recorded under the same text as a whole layer; of these rows only the
        // mask under a selection gives a text of its own.
        QTest::newRow("whole mask") << 0x10 << true << "Transform layer";
        QTest::newRow("layer under a selection") << 0x108 << true << "Transform layer";
        QTest::newRow("mask under a selection") << 0x110 << true << "Transform mask";
        QTest::newRow("whole layer without a stack") << 0x08 << false << "";
        QTest::newRow("layer under a selection without a stack") << 0x108 << false << "";
    }

    void applyRecordsOneExactStep()
    {
        QFETCH(int, target);
        QFETCH(bool, withStack);
        QFETCH(QString, text);
        TransformationTest::WorkerBench bench;
        const bool mask = (target & 0x10) != 0;
        WorkerNumberLayer(bench, mask, false);
        bench.Pick(1, mask);
        // A whole layer or mask is captured when there is no selection, so those two targets must
        // go without one.
        if (target != 0x08 && target != 0x10)
            bench.Select(QRect(5, 4, 10, 8));
        const TransformationTest::Image before = mask ? bench.Mask(1) : bench.Layer(1);
        const TransformationTest::Image selectionBefore = bench.Document()->GetSelectionMask();
        const QRect selectionPlace = bench.Document()->GetSelectionGeometry();
        // The frame maps the captured rectangle: the selection's, or the
        // whole layer's.
        const QPoint origin = target == 0x08 || target == 0x10 ? QPoint(0, 0) : QPoint(5, 4);
        // Each case is a move by (30, 2), but the transform has to name the new corner: (30, 2)
        // for a whole layer, and (35, 6) for the selection that starts at (5, 4).
        const QTransform transform = QTransform::fromTranslate(origin.x() + 30, origin.y() + 2);
        QVERIFY(bench.Thread().BeginTransformation(bench.View(), target == 0x20));
        QVERIFY(bench.Thread().PostLevelTransform(transform));
        bench.worker->Drain();
        KeloUndoStack* stack = bench.View()->GetHistory();
        QVERIFY(stack);
        // The same transform that was previewed is applied. With a null stack the call still
        // succeeds and changes the document, but records no step.
        QVERIFY(bench.Thread().ApplyTransformation(transform, withStack ? stack : nullptr, -1));
        QVERIFY(CompositeProbe::Settle(bench.Document()));
        const TransformationTest::Image after = mask ? bench.Mask(1) : bench.Layer(1);
        const QRect placeAfter = mask ? bench.Document()->GetMaskOffset(1) : bench.Document()->GetLayerOffset(1);
        // Three outcomes are possible: a selection alone leaves the pixels as they were, a whole
        // layer or mask gets a new offset, and pixels under a selection are changed within the
        // image.
        if (target == 0x20)
            QVERIFY(CompositeProbe::Same(after, before));
        else if (target == 0x08 || target == 0x10)
            QCOMPARE(placeAfter.topLeft(), QPoint(30, 2));
        else
            QVERIFY(!CompositeProbe::Same(after, before));
        if (target != 0x08 && target != 0x10)
            QCOMPARE(bench.Document()->GetSelectionGeometry().topLeft(), selectionPlace.topLeft() + QPoint(30, 2));
        if (!withStack)
        {
            QCOMPARE(stack->count(), 0);
            return;
        }
        // One step has to cover all that changed, so a single undo brings back the pixels, the
        // place of the selection and its mask together.
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->undoText(), text);
        stack->undo();
        QVERIFY(CompositeProbe::Settle(bench.Document()));
        QVERIFY(CompositeProbe::Same(mask ? bench.Mask(1) : bench.Layer(1), before));
        QCOMPARE(bench.Document()->GetSelectionGeometry(), selectionPlace);
        QVERIFY(CompositeProbe::Same(bench.Document()->GetSelectionMask(), selectionBefore));
        // Redo is compared with what applying produced, not with a fresh calculation, so it must
        // reach the very same pixels and offset.
        stack->redo();
        QVERIFY(CompositeProbe::Settle(bench.Document()));
        QVERIFY(CompositeProbe::Same(mask ? bench.Mask(1) : bench.Layer(1), after));
        QCOMPARE(mask ? bench.Document()->GetMaskOffset(1) : bench.Document()->GetLayerOffset(1), placeAfter);
    }

    // The moved part would cover x 35 to 44 and y 26 to 33. Of its 10 x 8 pixels, the 5 x 4 with x
    // up to 39 and y up to 29 lie on the canvas, and the layer must not grow to hold the others.
    void pasteBeyondTheCanvasIsClipped()
    {
        TransformationTest::WorkerBench bench;
        WorkerNumberLayer(bench, false, false);
        bench.Pick(1);
        bench.Select(QRect(5, 4, 10, 8));
        const QTransform transform = QTransform::fromTranslate(35, 26);
        QVERIFY(bench.Thread().BeginTransformation(bench.View(), false));
        QVERIFY(bench.Thread().PostLevelTransform(transform));
        bench.worker->Drain();
        QVERIFY(bench.Thread().ApplyTransformation(transform, bench.View()->GetHistory(), -1));
        QVERIFY(CompositeProbe::Settle(bench.Document()));
        // The moved part keeps only what lies on the 40 x 30 canvas.
        QCOMPARE(bench.Document()->GetLayerOffset(1), QRect(0, 0, 40, 30));
        // The last canvas pixel is (4, 3) within the moved part, which was cut at (5, 4), so it
        // shows the number of the source pixel (9, 7).
        QCOMPARE(bench.Layer(1).GetColor(39, 29).argb, 0xFF000000u | (7u << 8) | 9u);
    }
};

VARNEX_TEST_MAIN(tst_TransformationWorker)
#include "tst_transformationworker.moc"
