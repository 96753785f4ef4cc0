// The move tool's drag on a shown document view: layer drags with one
// "Move" step, locked layers, floating cut and copy content left pending, a
// failed floating move and a failed cut, the history's commit right after a
// release, binding another view in the middle of a drag, and the composition
// kept to the view while a drag runs, the locks a tool ended in the middle of
// a drag gives back, the document kept locked while floating content
// merges at its release place, and a text layer dragged by a fraction of a
// pixel that draws again as it shows.

#include "IDocumentView.h"
#include "KLImageHelper.h"
#include "KeloAppKeyHook.h"
#include "MoveToolTestSupport.h"
#include "WorkerTestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtGui/QFontDatabase>
#include <QtGui/QMatrix4x4>
#include <QtTest/QSignalSpy>

namespace
{
const QRect DragSelection(8, 6, 12, 10);
const QPointF DragInside(12.5, 9.5);
const QPointF DragOutside(40.5, 30.5);
}

class tst_MoveToolDrag : public QObject
{
    Q_OBJECT
private slots:
    void layerDragRecordsOneMove_data();
    void layerDragRecordsOneMove();
    void otherButtonsChangeNothing();
    void positionLockRefusesAtRelease();
    void linkedMaskMovesWithLayer_data();
    void linkedMaskMovesWithLayer();
    void contentDragFloatsUntilCommit_data();
    void contentDragFloatsUntilCommit();
    void lockedImagePixelsRefuseContent();
    void failedFloatingMoveRollsBackOnce();
    void failedCutEndsThePress_data();
    void failedCutEndsThePress();
    void commitRightAfterTheRelease_data();
    void commitRightAfterTheRelease();
    void otherViewEndsDrag_data();
    void otherViewEndsDrag();
    void dragKeepsTheViewComposedFirst_data();
    void dragKeepsTheViewComposedFirst();
    void aToolEndedMidDragGivesBackItsLocks_data();
    void aToolEndedMidDragGivesBackItsLocks();
    void floatingReleaseKeepsTheDocumentUntilMerged_data();
    void floatingReleaseKeepsTheDocumentUntilMerged();
    void textLayerDrawsAgainAsDragged_data();
    void textLayerDrawsAgainAsDragged();
};

namespace
{
// Draws the text layer at index from its own parameters, as opening a file,
// a restyle or an undo does.
void DrawTextAgain(KLDocumentInterface* document, uint index)
{
    KLImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(document->GetTextLayerRenderMode(index));
    QTransform used;
    helper.drawImage(document, index, QTransform(), used, false, false);
}
} // namespace

void tst_MoveToolDrag::layerDragRecordsOneMove_data()
{
    QTest::addColumn<bool>("withSelection");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("no selection") << false << DragOutside + QPointF(5, 3);
    QTest::newRow("selection follows") << true << DragOutside + QPointF(-7, 2);
    QTest::newRow("click") << false << DragOutside;
    QTest::newRow("truncated step") << false << DragOutside + QPointF(2.7, -1.6);
}

void tst_MoveToolDrag::layerDragRecordsOneMove()
{
    QFETCH(bool, withSelection);
    QFETCH(QPointF, to);
    MoveToolTest::Bench bench;
    if (withSelection)
        bench.Select(DragSelection);
    const QPoint delta = (to - DragOutside).toPoint();
    const int count = bench.Stack()->count();
    bench.Drag(DragOutside, to);
    QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), delta);
    QCOMPARE(bench.document->GetLayerOffset(2).topLeft(), QPoint());
    if (withSelection)
        QCOMPARE(bench.document->GetSelectionMaskOffset(), DragSelection.topLeft() + delta);
    QCOMPARE(bench.Stack()->count(), count + 1);
    QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Move"));
    QVERIFY(!(bench.handle.GetState() & 1u));
    QVERIFY(!bench.document->GetLockState());
    QVERIFY(bench.Workers().isEmpty());
    bench.Stack()->undo();
    QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), QPoint());
    if (withSelection)
        QCOMPARE(bench.document->GetSelectionMaskOffset(), DragSelection.topLeft());
    bench.Stack()->redo();
    QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), delta);
}

void tst_MoveToolDrag::otherButtonsChangeNothing()
{
    MoveToolTest::Bench bench;
    const int count = bench.Stack()->count();
    bench.Press(DragOutside, Qt::NoModifier, Qt::RightButton);
    bench.Move(DragOutside + QPointF(9, 9), Qt::RightButton);
    bench.Release(DragOutside + QPointF(9, 9), Qt::RightButton);
    QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), QPoint());
    QCOMPARE(bench.Stack()->count(), count);
    QVERIFY(!(bench.handle.GetState() & 1u));
}

void tst_MoveToolDrag::positionLockRefusesAtRelease()
{
    MoveToolTest::Bench bench;
    bench.document->SetLockFlags(2, 4);
    bench.SelectRows({0, 1});
    SelectionClipboardTest::BoxAnswerer answerer;
    const int count = bench.Stack()->count();
    bench.Press(DragOutside);
    bench.Move(DragOutside + QPointF(6, 6));
    QVERIFY(answerer.boxes.isEmpty());
    bench.Release(DragOutside + QPointF(6, 6));
    QTRY_COMPARE(answerer.boxes, QStringList{QStringLiteral("Varnex|Cannot move the image. Layer is locked.")});
    QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), QPoint());
    QCOMPARE(bench.document->GetLayerOffset(2).topLeft(), QPoint());
    QCOMPARE(bench.Stack()->count(), count);
    QVERIFY(!bench.document->GetLockState());
}

void tst_MoveToolDrag::linkedMaskMovesWithLayer_data()
{
    QTest::addColumn<bool>("maskPart");
    QTest::newRow("layer part selected") << false;
    QTest::newRow("mask part selected") << true;
}

void tst_MoveToolDrag::linkedMaskMovesWithLayer()
{
    QFETCH(bool, maskPart);
    MoveToolTest::Bench bench;
    QVERIFY(bench.document->CreateMask(1, MoveToolTest::FullSelection(QSize(64, 48)), false));
    QVERIFY(bench.document->SetMaskLinked(1, true));
    bench.Model()->SetMaskSelected(0, maskPart);
    bench.Drag(DragOutside, DragOutside + QPointF(4, -2));
    QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), QPoint(4, -2));
    QCOMPARE(bench.document->GetMaskOffset(1).topLeft(), QPoint(4, -2));
    bench.Stack()->undo();
    QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), QPoint());
    QCOMPARE(bench.document->GetMaskOffset(1).topLeft(), QPoint());
}

void tst_MoveToolDrag::contentDragFloatsUntilCommit_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("cut") << false;
    QTest::newRow("copy, Alt at the press") << true;
}

void tst_MoveToolDrag::contentDragFloatsUntilCommit()
{
    QFETCH(bool, copy);
    MoveToolTest::Bench bench;
    bench.Select(DragSelection);
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    const int count = bench.Stack()->count();
    const int state = bench.document->GetDocumentState();
    bench.Press(DragInside, copy ? Qt::AltModifier : Qt::NoModifier);
    QVERIFY(bench.handle.GetState() & 1u);
    QVERIFY(bench.document->GetLockState());
    bench.Move(DragInside + QPointF(3, 2));
    bench.Move(DragInside + QPointF(6, 4));
    bench.Release(DragInside + QPointF(6, 4));
    // Floating, not yet recorded.
    QCOMPARE(bench.document->GetSelectionMaskOffset(), DragSelection.topLeft() + QPoint(6, 4));
    QCOMPARE(bench.document->GetAdditionalLayerRect(1).topLeft(), DragSelection.topLeft() + QPoint(6, 4));
    QCOMPARE(bench.Stack()->count(), count);
    QCOMPARE(bench.Workers().size(), 1);
    QCOMPARE(bench.document->GetDocumentState(), state + 1);
    QVERIFY(!(bench.handle.GetState() & 1u));
    QVERIFY(!bench.document->GetLockState());
    const quint32 source = MoveToolTest::PixelAt(bench.document, 1, DragSelection.topLeft());
    QCOMPARE(source == MoveToolTest::Pattern(DragSelection.left(), DragSelection.top()), copy);

    // Undo commits the floating move first, then takes exactly it back.
    bench.Stack()->undo();
    QCOMPARE(bench.Stack()->count(), count + 1);
    QCOMPARE(bench.Stack()->undoText(), QString());
    QVERIFY(bench.Workers().isEmpty());
    QVERIFY(bench.document->GetAdditionalLayerRect(1).isEmpty());
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), DragSelection.topLeft());
    bench.Stack()->redo();
    QCOMPARE(bench.Stack()->undoText(), copy ? QStringLiteral("Copy") : QStringLiteral("Cut"));
    const QPoint target = DragSelection.topLeft() + QPoint(6, 4) + QPoint(2, 2);
    QCOMPARE(MoveToolTest::PixelAt(bench.document, 1, target), MoveToolTest::Pattern(target.x() - 6, target.y() - 4));
}

void tst_MoveToolDrag::lockedImagePixelsRefuseContent()
{
    MoveToolTest::Bench bench;
    bench.Select(DragSelection);
    bench.document->SetLockFlags(1, 2);
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    SelectionClipboardTest::BoxAnswerer answerer;
    bench.Press(DragInside);
    QCOMPARE(answerer.boxes, QStringList{QStringLiteral("Varnex|Cannot move the selection. Layer is locked.")});
    bench.Move(DragInside + QPointF(5, 5));
    bench.Release(DragInside + QPointF(5, 5));
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), DragSelection.topLeft());
    QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), QPoint());
    QVERIFY(bench.Workers().isEmpty());
    QVERIFY(!(bench.handle.GetState() & 1u));
    QVERIFY(!bench.document->GetLockState());
}

// Two failure reports of one worker queued behind each other: one box, the
// content back where it was, the drag ended; the application goes on.
void tst_MoveToolDrag::failedFloatingMoveRollsBackOnce()
{
    MoveToolTest::Bench bench;
    bench.Select(DragSelection);
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    const int state = bench.document->GetDocumentState();
    const int count = bench.Stack()->count();
    bench.Press(DragInside);
    bench.Move(DragInside + QPointF(5, 5));
    QTRY_COMPARE(bench.document->GetSelectionMaskOffset(), DragSelection.topLeft() + QPoint(5, 5));
    QCOMPARE(bench.Workers().size(), 1);
    CopyPasteThread* worker = bench.Workers().first();
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(worker, [worker] { emit worker->UnexpectedException(worker); }, Qt::QueuedConnection);
    SelectionClipboardTest::BoxAnswerer answerer;
    QTRY_COMPARE(answerer.boxes,
                 QStringList{QStringLiteral("Operation error|Unexpected error. Operation will be interrupted.")});
    QTRY_VERIFY(bench.Workers().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), DragSelection.topLeft());
    QCOMPARE(bench.document->GetDocumentState(), state);
    QVERIFY(!(bench.handle.GetState() & 1u));
    QVERIFY(!bench.document->GetLockState());
    QVERIFY(bench.tool->GetActivateAction()->IsAllowChange());
    // The release of the ended drag records nothing.
    bench.Release(DragInside + QPointF(5, 5));
    QCOMPARE(bench.Stack()->count(), count);
}

void tst_MoveToolDrag::failedCutEndsThePress_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("cut") << false;
    QTest::newRow("copy, Alt at the press") << true;
}

// The pixels are lifted on the worker after the press has returned. When
// that fails (here the floating layer is gone before the worker gets to it),
// the press ends with one box, the layer keeps its pixels and the rest of
// the gesture records nothing.
void tst_MoveToolDrag::failedCutEndsThePress()
{
    QFETCH(bool, copy);
    MoveToolTest::Bench bench;
    bench.Select(DragSelection);
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    const int state = bench.document->GetDocumentState();
    const int count = bench.Stack()->count();
    // Once the press has made the floating layer, the worker is held before
    // it can fill it.
    QSemaphore gate;
    auto* holder = new QObject;
    const auto release = qScopeGuard([&] {
        gate.release();
        bench.tool.reset();
        delete holder;
    });
    const QMetaObject::Connection hold =
        connect(bench.document, &KLDocumentInterface::AdditionalLayerCreated, this, [&] {
            holder->moveToThread(bench.Workers().value(0));
            QMetaObject::invokeMethod(holder, [&gate] { gate.acquire(); }, Qt::QueuedConnection);
        });
    bench.Press(DragInside, copy ? Qt::AltModifier : Qt::NoModifier);
    QObject::disconnect(hold);
    QVERIFY(bench.handle.GetState() & 1u);
    QCOMPARE(bench.Workers().size(), 1);
    QVERIFY(bench.document->RemoveAdditionalLayer(1));
    SelectionClipboardTest::BoxAnswerer answerer;
    gate.release();
    QTRY_COMPARE(answerer.boxes, QStringList{QStringLiteral(
                                     "Operation error|Cannot perform the operation. Insufficent system resources.")});
    QTRY_VERIFY(bench.Workers().isEmpty());
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), DragSelection.topLeft());
    QCOMPARE(bench.document->GetDocumentState(), state);
    QVERIFY(!(bench.handle.GetState() & 1u));
    QVERIFY(!bench.document->GetLockState());
    bench.Move(DragInside + QPointF(5, 5));
    bench.Release(DragInside + QPointF(5, 5));
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    QCOMPARE(bench.Stack()->count(), count);
    QCOMPARE(answerer.boxes.size(), 1);
}

void tst_MoveToolDrag::commitRightAfterTheRelease_data()
{
    QTest::addColumn<bool>("workedAhead");
    QTest::newRow("while the worker ends the drag") << false;
    QTest::newRow("after the worker's work ahead") << true;
}

// The history's commit right after the release lands the cut at its place,
// whether the worker still ends the drag or has worked the paste out ahead;
// undo gives back the exact former pixels and redo the landed ones.
void tst_MoveToolDrag::commitRightAfterTheRelease()
{
    QFETCH(bool, workedAhead);
    MoveToolTest::Bench bench;
    bench.Select(DragSelection);
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    const QPoint delta(6, 4);
    // Opaque pixels, fully selected: the target takes the source's pixels,
    // the rest of the source turns clear, everything else stays. The number
    // of pixels that are not so.
    const auto wrongPixels = [&] {
        const QRect target = DragSelection.translated(delta);
        int wrong = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const quint32 pixel = MoveToolTest::PixelAt(bench.document, 1, QPoint(x, y));
                if (target.contains(x, y))
                    wrong += pixel != MoveToolTest::Pattern(x - delta.x(), y - delta.y());
                else if (DragSelection.contains(x, y))
                    wrong += (pixel >> 24) != 0;
                else
                    wrong += pixel != MoveToolTest::Pattern(x, y);
            }
        return wrong;
    };
    bench.Press(DragInside);
    bench.Move(DragInside + QPointF(delta));
    bench.ReleaseEvent(DragInside + QPointF(delta));
    QCOMPARE(bench.Workers().size(), 1);
    if (workedAhead)
    {
        QTRY_VERIFY(!bench.document->GetLockState());
        QVERIFY(WorkerTest::WaitForWorker(bench.Workers().first()));
    }
    const int count = bench.Stack()->count();
    bench.Stack()->commit();
    QVERIFY(bench.Workers().isEmpty());
    QVERIFY(!bench.document->GetLockState());
    QCOMPARE(bench.Stack()->count(), count + 1);
    QCOMPARE(wrongPixels(), 0);
    const QVector<quint32> landed = MoveToolTest::Bytes(bench.document, 1);
    bench.Stack()->undo();
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    bench.Stack()->redo();
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), landed);
}

void tst_MoveToolDrag::otherViewEndsDrag_data()
{
    QTest::addColumn<bool>("content");
    QTest::newRow("layer drag") << false;
    QTest::newRow("floating content") << true;
}

void tst_MoveToolDrag::otherViewEndsDrag()
{
    QFETCH(bool, content);
    MoveToolTest::Bench bench;
    if (content)
        bench.Select(DragSelection);
    const int count = bench.Stack()->count();
    const QPointF from = content ? DragInside : DragOutside;
    bench.Press(from);
    bench.Move(from + QPointF(4, 3));
    QVERIFY(!bench.tool->GetActivateAction()->IsAllowChange());
    QVERIFY(bench.tool->SetDocumentView(nullptr));
    QVERIFY(!(bench.handle.GetState() & 1u));
    QVERIFY(!bench.document->GetLockState());
    QVERIFY(!bench.View()->IsAutoscrollEnabled());
    QVERIFY(bench.tool->GetActivateAction()->IsAllowChange());
    if (content)
    {
        QCOMPARE(bench.document->GetSelectionMaskOffset(), DragSelection.topLeft() + QPoint(4, 3));
        QCOMPARE(bench.Stack()->count(), count);
        QCOMPARE(bench.Workers().size(), 1);
    }
    else
    {
        QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), QPoint(4, 3));
        QCOMPARE(bench.Stack()->count(), count + 1);
        QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Move"));
    }
    // Another tool can be chosen now.
    VNActivateAction other(nullptr);
    VNToolGroupManager::Add(&other);
    QVERIFY(VNToolGroupManager::Activate(&other));
    QVERIFY(!bench.tool->IsActivated());
}

void tst_MoveToolDrag::dragKeepsTheViewComposedFirst_data()
{
    QTest::addColumn<bool>("floating");
    QTest::newRow("layer drag") << false;
    QTest::newRow("floating cut") << true;
}

// While a drag runs only what the view shows is composed at each move; once
// released the composite is the whole document's picture again, floating
// content included.
void tst_MoveToolDrag::dragKeepsTheViewComposedFirst()
{
    QFETCH(bool, floating);
    MoveToolTest::Bench bench(true, QSize(900, 700));
    VNDocumentView* view = bench.View();
    const QRect shown = view->mapToScene(view->viewport()->rect()).boundingRect().toAlignedRect();
    QVERIFY(!shown.contains(QRect(0, 0, 900, 700)));
    if (floating)
        bench.Select(QRect(100, 100, 700, 500));
    const QPointF from(450.5, 350.5);
    bench.Press(from);
    bench.Move(from + QPointF(9, 4));
    QCOMPARE(bench.document->GetCompositionFocus(), shown);
    bench.Move(from + QPointF(-17, 6));
    bench.Release(from + QPointF(-17, 6));
    QCOMPARE(bench.document->GetCompositionFocus(), QRect());
    if (floating)
        QCOMPARE(bench.document->GetAdditionalLayerRect(1).topLeft(), QPoint(100 - 17, 100 + 6));
    else
        QCOMPARE(bench.document->GetLayerOffset(1).topLeft(), QPoint(-17, 6));
    const KLDocumentInterface::Image whole = bench.document->ComposeImage();
    QTRY_VERIFY(!bench.document->IsInBlending() && MoveToolTest::Bytes(bench.document, 0) ==
                                 MoveToolTest::Bytes(whole));
}

void tst_MoveToolDrag::aToolEndedMidDragGivesBackItsLocks_data()
{
    QTest::addColumn<bool>("floating");
    QTest::newRow("layer drag") << false;
    QTest::newRow("floating cut") << true;
}

// A tool that ends in the middle of a drag leaves neither the view nor the
// document locked, nor the shortcuts off, nor the composition focused: other
// tools, and the closing of the document, would find them held for good.
void tst_MoveToolDrag::aToolEndedMidDragGivesBackItsLocks()
{
    QFETCH(bool, floating);
    MoveToolTest::Bench bench;
    if (floating)
        bench.Select(DragSelection);
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    QVERIFY(hook->IsAllShortcutsEnabled());
    bench.Press(DragInside);
    bench.Move(DragInside + QPointF(3, 2));
    QVERIFY(bench.handle.GetState() & 1u);
    QVERIFY(bench.document->GetLockState());
    QVERIFY(!hook->IsAllShortcutsEnabled());
    QVERIFY(bench.document->GetCompositionFocus().isValid());

    bench.tool.reset();
    QVERIFY(!(bench.handle.GetState() & 1u));
    QVERIFY(!bench.document->GetLockState());
    QVERIFY(hook->IsAllShortcutsEnabled());
    QCOMPARE(bench.document->GetCompositionFocus(), QRect());
}

void tst_MoveToolDrag::floatingReleaseKeepsTheDocumentUntilMerged_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("nothing") << QString();
    QTest::newRow("undo") << QStringLiteral("undo");
    QTest::newRow("view closed") << QStringLiteral("close");
}

// The release of floating content returns before its worker has placed and
// merged the content; the document stays locked until then. An undo or a
// closed view meanwhile gets the content placed first.
void tst_MoveToolDrag::floatingReleaseKeepsTheDocumentUntilMerged()
{
    QFETCH(QString, meanwhile);
    MoveToolTest::Bench bench(true, QSize(300, 200));
    const QRect selection(40, 30, 200, 120);
    bench.Select(selection);
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    const int count = bench.Stack()->count();
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    const QPointF from(100.5, 80.5);
    const QPoint delta(9, 4);
    bench.Press(from);
    bench.Move(from + QPointF(5, 3));
    bench.ReleaseEvent(from + QPointF(delta));
    // No event has been delivered since: the worker's notice cannot have
    // arrived.
    QVERIFY(bench.document->GetLockState());
    QVERIFY(!hook->IsAllShortcutsEnabled());
    QVERIFY(!(bench.handle.GetState() & 1u));
    QCOMPARE(bench.document->GetCompositionFocus(), QRect());

    if (meanwhile == QLatin1String("close"))
    {
        // The view takes its document with it.
        const QPointer<KLDocumentInterface> document(bench.document);
        QSignalSpy unlocked(bench.document, &KLDocumentInterface::Unlocked);
        bench.tool->SetDocumentView(nullptr);
        bench.handle.SetWidget(nullptr);
        bench.shown->widget.reset();
        QVERIFY(!document);
        QCOMPARE(unlocked.count(), 1);
        QVERIFY(bench.Workers().isEmpty());
        QVERIFY(hook->IsAllShortcutsEnabled());
        // A late notice of the gone worker finds nothing to do.
        QCoreApplication::processEvents();
        QVERIFY(bench.tool->GetActivateAction()->IsAllowChange());
        return;
    }
    if (meanwhile == QLatin1String("undo"))
    {
        bench.Stack()->undo();
        QVERIFY(!bench.document->GetLockState());
        QVERIFY(hook->IsAllShortcutsEnabled());
        QCOMPARE(bench.Stack()->count(), count + 1);
        QVERIFY(bench.Workers().isEmpty());
        QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
        QCOMPARE(bench.document->GetSelectionMaskOffset(), selection.topLeft());
        bench.Stack()->redo();
        QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Cut"));
        const QPoint target = selection.topLeft() + delta + QPoint(3, 3);
        QCOMPARE(MoveToolTest::PixelAt(bench.document, 1, target),
                 MoveToolTest::Pattern(target.x() - delta.x(), target.y() - delta.y()));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!bench.document->GetLockState(), 60000);
    QVERIFY(hook->IsAllShortcutsEnabled());
    QCOMPARE(bench.Stack()->count(), count);
    QCOMPARE(bench.Workers().size(), 1);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), selection.topLeft() + delta);
    QCOMPARE(bench.document->GetAdditionalLayerRect(1).topLeft(), selection.topLeft() + delta);
    const KLDocumentInterface::Image whole = bench.document->ComposeImage();
    QTRY_VERIFY(!bench.document->IsInBlending() && MoveToolTest::Bytes(bench.document, 0) ==
                                 MoveToolTest::Bytes(whole));
}

VARNEX_TEST_MAIN(tst_MoveToolDrag)
// A text layer dragged by a fraction of a pixel moves by whole pixels; drawn
// again from its parameters afterwards, it gives the very pixels it shows,
// plain or with a transformation of its own that stands between pixels.
void tst_MoveToolDrag::textLayerDrawsAgainAsDragged_data()
{
    QTest::addColumn<QTransform>("transformation");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("plain") << QTransform() << DragOutside + QPointF(7.4, -3.6);
    QTest::newRow("plain, another fraction") << QTransform() << DragOutside + QPointF(-2.5, 9.49);
    QTest::newRow("rotated between pixels")
        << QTransform::fromTranslate(20.35, 8.6).rotate(-8.0) << DragOutside + QPointF(-3.4, 5.45);
    QTest::newRow("sheared, moved a fraction the other way")
        << QTransform::fromTranslate(9.45, 12.55).shear(0.2, 0.0) << DragOutside + QPointF(-2.5, 9.49);
}

void tst_MoveToolDrag::textLayerDrawsAgainAsDragged()
{
    QFETCH(QTransform, transformation);
    QFETCH(QPointF, to);
    if (QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) < 0)
        QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
    MoveToolTest::Bench bench(true, QSize(200, 90));
    KLDocumentInterface* document = bench.document;
    QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
    uint index = 0;
    for (uint layer = 1; layer < document->GetLayersCount(); ++layer)
    {
        if (document->GetLayerType(layer) == KLDocumentInterface::TextLayer)
            index = layer;
    }
    QVERIFY(index > 0);
    document->SetLayerFont(index, QFont(QStringLiteral("DejaVu Sans"), 22));
    document->SetLayerBrush(index, QBrush(QColor(30, 190, 240), Qt::SolidPattern));
    document->SetLayerText(index, QStringLiteral("Varnex Qyg"));
    document->SetTextLayerOffset(index, QPoint(14, 21));
    document->SetTextLayerRenderMode(index, 2);
    if (!transformation.isIdentity())
        document->SetTextLayerTransformation(index, QMatrix4x4(transformation));
    DrawTextAgain(document, index);
    const QPoint start = document->GetLayerOffset(index).topLeft();

    bench.SelectRows({int(index) - 1});
    bench.Drag(DragOutside, to);
    const QPoint moved = document->GetLayerOffset(index).topLeft();
    QCOMPARE(moved, start + (to - DragOutside).toPoint());
    const QVector<quint32> shown = MoveToolTest::Bytes(document, index);
    QVERIFY(shown.size() > 2);

    DrawTextAgain(document, index);
    QCOMPARE(document->GetLayerOffset(index).topLeft(), moved);
    QVERIFY(MoveToolTest::Bytes(document, index) == shown);
}

#include "tst_movetooldrag.moc"
