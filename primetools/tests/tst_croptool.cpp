// The crop tool on a shown document view: one drag and Enter give one exact,
// undoable "Crop"; the leave and close questions per answer; the view lock of
// another tool; the Image-menu entries following the document lock; the
// settings; and no lock left behind by a refused size, a flattened frame, a
// second button during a drag or a view change.
#include "CropToolTestSupport.h"

#include "KeloAppKeyHook.h"
#include "MainMenuItem.h"
#include "VNToolBarManager.h"
#include "centertransform/VNCenterTransformItem.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace CropToolRoadTest
{
using namespace CropToolTest;

// Shared by the leave and the close question, which differ only in their buttons. The tests
// compare it character by character, line break included.
const QString kLeaveText =
    QStringLiteral("You are about to leave cropping without applying it.\nHow do you want to proceed?");

// A full selection of the rectangle.
void SelectRect(KLDocumentInterface* document, const QRect& rect)
{
    Image mask(unsigned(rect.width()), unsigned(rect.height()));
    mask.Fill(KLRGBA32i(0xFF000000u));
    // The mask is only as large as the rectangle, so its place in the document comes from the top
    // left corner passed here. Selecting this way adds no undo entry: the tests below count one
    // entry for the later action alone.
    document->SetSelectionMask(mask, rect.topLeft());
    document->BeginEditSelection();
    document->EndEditSelection();
}

// The pixels of the layer are the source's from the offset on.
bool ShowsSource(const LayerState& layer, const QSize& size, const QPoint& offset)
{
    // The layer must begin at the origin and have exactly the asked size. This check also protects
    // the index below, which assumes rows of size.width() pixels.
    if (layer.rect != QRect(QPoint(0, 0), size))
        return false;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (layer.pixels.at(y * size.width() + x) != Pattern(x + offset.x(), y + offset.y()))
                return false;
    return true;
}
} // namespace CropToolRoadTest

namespace CropToolRoadTest
{
class tst_CropTool : public QObject
{
    Q_OBJECT
private slots:
    void dragAndEnterCrop_data()
    {
        // Keys and modifiers travel as int and are cast back where the key is sent. The keypad row
        // adds KeypadModifier, as a real keypad does.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("selection");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
        QTest::newRow("Return with a selection") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    }
    void dragAndEnterCrop()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, selection);
        Bench b;
        QVERIFY(b.tool->IsActivated());
        // Taken before the drag, to be compared with the layer after the undo.
        const LayerState before = ReadLayer(b.document, 1);

        b.shown->Press(QPointF(100, 100));
        b.shown->Move(QPointF(250, 200));
        b.shown->Move(QPointF(400, 300));
        QVERIFY(b.d->GetRubberBand());
        // The view lock lasts only as long as the button is down. After the release it is free
        // again, while the document lock and the disabled shortcuts stay until the frame ends.
        QVERIFY(b.handle.GetState() & 1u);
        b.shown->Release(QPointF(400, 300));

        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::TransformState));
        QCOMPARE(b.d->GetLockedDocument(), b.document);
        QVERIFY(!(b.handle.GetState() & 1u));
        QVERIFY(!KeloAppKeyHook::instance()->IsAllShortcutsEnabled());
        QCOMPARE(b.ShownSize(), QSize(300, 200));
        QVERIFY(Near(b.Nodes().at(0), QPointF(100, 100)));
        QVERIFY(Near(b.Nodes().at(4), QPointF(400, 300)));
        // The selection has to be made after the frame: with one already there, a press would
        // remove it instead of starting to draw, as clickAlone() shows.
        if (selection)
            SelectRect(b.document, QRect(10, 10, 50, 50));

        QTest::keyClick(b.Viewport(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(b.document->GetSize(), QSize(300, 200));
        QVERIFY(ShowsSource(ReadLayer(b.document, 1), QSize(300, 200), QPoint(100, 100)));
        // Removing the selection belongs to the same entry as the crop. One undo therefore has to
        // bring back the size, the pixels and the selection together.
        QCOMPARE(b.Stack()->count(), 1);
        QCOMPARE(b.Stack()->text(0), QStringLiteral("Crop"));
        QVERIFY(!b.document->HasSelection());
        QVERIFY(b.NothingHeld());

        b.Stack()->undo();
        QCOMPARE(b.document->GetSize(), QSize(1000, 800));
        QVERIFY(ReadLayer(b.document, 1) == before);
        QCOMPARE(b.document->HasSelection(), selection);
    }

    void clickAlone_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::newRow("without a selection: nothing") << false;
        QTest::newRow("with a selection: one Deselect") << true;
    }
    void clickAlone()
    {
        QFETCH(bool, selection);
        Bench b(QSize(400, 300));
        if (selection)
            SelectRect(b.document, QRect(10, 10, 50, 50));
        b.shown->Press(QPointF(200, 150));
        // The selection decides what a press does: without one a rubber band starts, with one the
        // press is used up by deselecting and no band appears.
        QCOMPARE(bool(b.d->GetRubberBand()), !selection);
        b.shown->Release(QPointF(200, 150));
        QVERIFY(b.NothingHeld());
        QVERIFY(!b.document->HasSelection());
        // A band released without movement leaves neither a frame nor an undo entry, so only the
        // deselecting is counted.
        QCOMPARE(b.Stack()->count(), selection ? 1 : 0);
        if (!selection)
            return;
        QCOMPARE(b.Stack()->text(0), QStringLiteral("Deselect"));
        b.Stack()->undo();
        QCOMPARE(b.document->GetSelectionGeometry(), QRect(10, 10, 50, 50));
    }

    void escapeEndsTheFrame()
    {
        Bench b(QSize(400, 300));
        b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
        QCOMPARE(VNToolBarManager::CurrentUID(), b.d->GetCropToolBar()->windowTitle());
        QTest::keyClick(b.Viewport(), Qt::Key_Escape);
        QVERIFY(b.NothingHeld());
        QCOMPARE(b.document->GetSize(), QSize(400, 300));
        QCOMPARE(b.Stack()->count(), 0);
        // Objects given to deleteLater() disappear only when their event is delivered. No event
        // loop is running here, so it is delivered by hand before the scene is searched for
        // leftovers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QGraphicsItem* item : b.Scene()->items())
        {
            QVERIFY(item->type() != ControlNode::Type);
            // The shield and the guide overlay are both path items, so this covers the two of
            // them.
            QVERIFY(!dynamic_cast<QGraphicsPathItem*>(item));
            QVERIFY(!dynamic_cast<VNCenterTransformItem*>(item));
        }
    }

    void leaveQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<bool>("cropped");
        QTest::newRow("Crop") << int(KLMessageBox::Yes) << true << true;
        QTest::newRow("Leave without cropping") << int(KLMessageBox::No) << true << false;
        QTest::newRow("Return back") << int(KLMessageBox::Cancel) << false << false;
        // Closing the box without choosing a button gives 0 and must count like "Return back": the
        // switch is refused and the frame stays.
        QTest::newRow("closed") << 0 << false << false;
    }
    void leaveQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, switched);
        QFETCH(bool, cropped);
        Bench b(QSize(400, 300));
        VNActivateAction other(nullptr);
        // Stands in for another tool: once it is known to the manager, activating it makes the
        // crop tool give way or refuse.
        VNToolGroupManager::Add(&other);
        b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
        // Must exist before Activate(), whose result depends on the answer and which therefore
        // cannot return until the box has been dealt with.
        BoxAnswerer answerer({answer});
        QCOMPARE(VNToolGroupManager::Activate(&other), switched);
        // A box is recorded as title, text and buttons joined by "|". Comparing the whole list
        // also proves that the question came exactly once.
        QCOMPARE(answerer.boxes,
                 QStringList{QStringLiteral("Varnex|") + kLeaveText +
                             QStringLiteral("|Crop,Leave without cropping,Return back")});
        QCOMPARE(b.document->GetSize(), cropped ? QSize(200, 100) : QSize(400, 300));
        QCOMPARE(b.d->GetCropState(), int(switched ? CropToolPrivate::InitState : CropToolPrivate::TransformState));
        QCOMPARE(b.tool->IsActivated(), !switched);
        if (switched)
            QVERIFY(b.NothingHeld());
        else
            QVERIFY(b.document->GetLockState());
        // The manager was given the address of a local object, so it has to be taken out before
        // that object goes out of scope.
        VNToolGroupManager::Remove(&other);
    }

    void switchDuringDrawingIsRefusedSilently()
    {
        Bench b(QSize(400, 300));
        VNActivateAction other(nullptr);
        VNToolGroupManager::Add(&other);
        BoxAnswerer answerer;
        b.Press(QPointF(100, 100));
        b.Move(QPointF(200, 200));
        // The button is still down, so there is no frame to ask about yet. The switch is refused
        // without a box, and the release below must still complete the drawing normally.
        QVERIFY(!VNToolGroupManager::Activate(&other));
        QVERIFY(answerer.boxes.isEmpty());
        b.Release(QPointF(200, 200));
        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::TransformState));
        VNToolGroupManager::Remove(&other);
    }

    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("frame");
        // The frame stays only for "Return back". The other two answers end it, with or without
        // changing the document's size.
        QTest::newRow("Crop") << int(KLMessageBox::Yes) << QSize(200, 100) << false;
        QTest::newRow("Do not crop") << int(KLMessageBox::No) << QSize(400, 300) << false;
        QTest::newRow("Return back") << int(KLMessageBox::Cancel) << QSize(400, 300) << true;
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QSize, size);
        QFETCH(bool, frame);
        Bench b(QSize(400, 300));
        b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
        BoxAnswerer answerer({answer});
        // Sent by hand in place of a real closing. The signal returns nothing, so the result is
        // read from the document and the tool's state afterwards.
        emit b.document->WantToClose(b.document);
        QCOMPARE(answerer.boxes,
                 QStringList{QStringLiteral("Varnex|") + kLeaveText + QStringLiteral("|Crop,Do not crop,Return back")});
        QCOMPARE(b.document->GetSize(), size);
        QCOMPARE(b.d->GetCropState() == CropToolPrivate::TransformState, frame);
        if (!frame)
            QVERIFY(b.NothingHeld());
    }

    void anotherHoldersViewLockRefuses()
    {
        Bench b(QSize(200, 160), false);
        QObject other;
        QVERIFY(b.handle.Lock(&other));
        // Activation needs the view lock to be free. The refusal must leave the tool inactive, and
        // the same call has to succeed once the other holder has let go.
        QVERIFY(!b.tool->SetActivated(true));
        QVERIFY(!b.tool->IsActivated());
        QVERIFY(b.handle.Unlock(&other));
        QVERIFY(b.tool->SetActivated(true));
        QVERIFY(b.tool->IsActivated());

        // A new view whose lock is held is kept but not filtered.
        QVERIFY(b.tool->SetDocumentView(nullptr));
        QVERIFY(b.handle.Lock(&other));
        QVERIFY(!b.tool->SetDocumentView(&b.handle));
        // The tool must not see this press, as its filter is not installed on a view that was
        // locked when it was set. A rubber band would prove otherwise.
        b.Press(QPointF(20, 20));
        QVERIFY(!b.d->GetRubberBand());
        QVERIFY(b.handle.Unlock(&other));
    }

    void menusFollowTheDocumentLock()
    {
        Bench b(QSize(200, 160));
        const QList<QAction*> actions = b.d->GetImageActions();
        QStringList texts;
        for (QAction* action : actions)
            texts << action->text();
        QCOMPARE(texts, (QStringList{"Reveal all", "Rotate 90 CCW", "Rotate 90 CW", "Flip Vertical", "Flip Horizontal"}));
        QCOMPARE(actions.first()->shortcut(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_R));
        QCOMPARE(b.tool->GetMenuIds(), (QList<int>{2, 10, 2, 11, 2, 12, 2, 13, 2, 14}));
        QList<std::vector<int>> paths;
        // A std::set yields its items in sorted order, so the paths compare in a fixed sequence.
        const std::set<MainMenuItem> items = b.tool->GetMenuItems();
        for (const MainMenuItem& item : items)
            paths << item.GetPath();
        QCOMPARE(paths, (QList<std::vector<int>>{{2, 1}, {2, 2}, {2, 4}, {2, 5}}));
        // The third item is a submenu holding the last four actions. "Reveal all", the first, is
        // not in it.
        QCOMPARE(std::next(items.begin(), 2)->GetMenu()->actions(), actions.mid(1));

        // Gives 1 when the button and all the actions are enabled, 0 when all are disabled and -1
        // for a mixture, so a single control that fails to follow breaks either comparison.
        auto enabled = [&b, &actions] {
            bool all = b.Start<QToolButton>("m_pFromImgBtn")->isEnabled();
            for (QAction* action : actions)
                all = all && action->isEnabled();
            bool none = !b.Start<QToolButton>("m_pFromImgBtn")->isEnabled();
            for (QAction* action : actions)
                none = none && !action->isEnabled();
            return all ? 1 : (none ? 0 : -1);
        };
        QCOMPARE(enabled(), 1);
        QVERIFY(b.document->Lock());
        QCOMPARE(enabled(), 0);
        QVERIFY(b.document->Unlock());
        QCOMPARE(enabled(), 1);
        b.tool->SetDocumentView(nullptr);
        QCOMPARE(enabled(), 0);
        // Locked while the tool has no view, so no change can reach it: the state must be read
        // when the view is set. The unlock afterwards shows that later changes are followed again.
        b.document->Lock();
        b.tool->SetDocumentView(&b.handle);
        QCOMPARE(enabled(), 0);
        b.document->Unlock();
        QCOMPARE(enabled(), 1);
    }

    void refusedSizeKeepsTheFrame()
    {
        Bench b(QSize(400, 300));
        b.Start<QSpinBox>("m_pWidthSpn")->setValue(20000);
        b.Start<QSpinBox>("m_pHeightSpn")->setValue(100);
        b.Press(QPointF(200, 150));
        b.Release(QPointF(200, 150));
        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::TransformState));
        // Centred, the left side would be at 200 - 10000, so it is held at 0; the top is 150 - 50
        // = 100. The right side may run on to 20000, so an oversized frame can exist until Enter
        // is pressed.
        QVERIFY(Near(b.Nodes().at(0), QPointF(0, 100)));
        QVERIFY(Near(b.Nodes().at(4), QPointF(20000, 200)));
        BoxAnswerer answerer;
        QTest::keyClick(b.Viewport(), Qt::Key_Return);
        QCOMPARE(answerer.boxes,
                 QStringList{QStringLiteral("Varnex|Cannot crop. The corners are not properly selected.|Close")});
        // A refused crop changes nothing: the frame and the document lock remain, and the user can
        // correct the frame or leave it with Escape.
        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::TransformState));
        QVERIFY(b.document->GetLockState());
        QCOMPARE(b.Stack()->count(), 0);
        QCOMPARE(b.document->GetSize(), QSize(400, 300));
        QTest::keyClick(b.Viewport(), Qt::Key_Escape);
        QVERIFY(b.NothingHeld());
    }

    void unchangedCanvasLeavesQuietly()
    {
        Bench b(QSize(200, 160));
        b.Start<QSpinBox>("m_pWidthSpn")->setValue(200);
        b.Start<QSpinBox>("m_pHeightSpn")->setValue(160);
        b.Press(QPointF(100, 80));
        b.Release(QPointF(100, 80));
        // A frame of the canvas size pressed at its middle covers the canvas exactly. Enter then
        // has nothing to cut off, so it ends the frame without a box and without an undo entry.
        QVERIFY(Near(b.Nodes().at(0), QPointF(0, 0)));
        BoxAnswerer answerer;
        QTest::keyClick(b.Viewport(), Qt::Key_Return);
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(b.Stack()->count(), 0);
        QVERIFY(b.NothingHeld());
    }

    void flattenedFrameAnsweredCropStays()
    {
        Bench b(QSize(400, 300));
        VNActivateAction other(nullptr);
        VNToolGroupManager::Add(&other);
        b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
        // The bottom side dragged onto the top one.
        b.Drag(QPointF(200, 200), QPointF(200, 100));
        QVERIFY(Near(b.Nodes().at(4), QPointF(300, 100)));
        // Two answers in order: "Crop" to the leave question, then "Close" to the message that the
        // crop failed. The failure must turn the agreed switch into a refusal.
        BoxAnswerer answerer({int(KLMessageBox::Yes), int(KLMessageBox::Close)});
        QVERIFY(!VNToolGroupManager::Activate(&other));
        QCOMPARE(answerer.boxes.size(), 2);
        QCOMPARE(answerer.boxes.at(1),
                 QStringLiteral("Varnex|Cannot crop. The corners are not properly selected.|Close"));
        QVERIFY(b.tool->IsActivated());
        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::TransformState));
        QVERIFY(b.document->GetLockState());
        QTest::keyClick(b.Viewport(), Qt::Key_Escape);
        QVERIFY(b.NothingHeld());
        VNToolGroupManager::Remove(&other);
    }

    void secondButtonDuringDrag()
    {
        Bench b(QSize(400, 300));
        b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
        // Alone, the right button opens the menu and changes nothing.
        b.Press(QPointF(150, 150), Qt::NoModifier, Qt::RightButton);
        // Waits for the menu, processing events meanwhile, and the menu must be hidden again so
        // that it cannot catch the events that follow.
        QTRY_VERIFY(b.d->GetContextMenu()->isVisible());
        b.d->GetContextMenu()->hide();
        b.Release(QPointF(150, 150), Qt::NoModifier, Qt::RightButton);
        QVERIFY(Near(b.Nodes().at(0), QPointF(100, 100)));

        b.Press(QPointF(150, 150));
        QCOMPARE(b.d->GetDragMode(), int(CropToolPrivate::DragMove));
        // During a left drag the right button must do nothing: no menu, and the view lock stays
        // with the drag.
        b.Press(QPointF(150, 150), Qt::NoModifier, Qt::RightButton);
        QVERIFY(!b.d->GetContextMenu()->isVisible());
        QVERIFY(b.handle.GetState() & 1u);
        b.Release(QPointF(150, 150), Qt::NoModifier, Qt::RightButton);
        // The right button's release must not have ended the drag either. The frame still follows
        // by (10, 20), which puts node 0 at (110, 120), and only the left release frees the lock.
        b.Move(QPointF(160, 170));
        b.Release(QPointF(160, 170));
        QVERIFY(Near(b.Nodes().at(0), QPointF(110, 120)));
        QVERIFY(!(b.handle.GetState() & 1u));
    }

    void viewChangeEndsTheFrame_data()
    {
        QTest::addColumn<bool>("midDrag");
        QTest::newRow("frame at rest") << false;
        QTest::newRow("frame being moved") << true;
    }
    void viewChangeEndsTheFrame()
    {
        QFETCH(bool, midDrag);
        Bench b(QSize(400, 300));
        b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
        if (midDrag)
        {
            // The button is never released in this row, so the view change itself must end the
            // drag and free the view lock.
            b.Press(QPointF(150, 150));
            b.Move(QPointF(160, 170));
        }
        const int itemsWithFrame = b.Scene()->items().size();
        // The container tells the tools before the handle moves on.
        QVERIFY(b.tool->SetDocumentView(nullptr));
        b.handle.SetWidget(nullptr);
        QVERIFY(b.NothingHeld());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // At least nine items must be gone: the eight nodes and something more, so removing the
        // handles alone is not enough.
        QVERIFY(b.Scene()->items().size() < itemsWithFrame - 8);
        QCOMPARE(b.document->GetSize(), QSize(400, 300));
        b.handle.SetWidget(b.shown->widget.get());
        // The same view is set again to show that the tool can draw a new frame after being cut
        // off, even in the middle of a drag.
        QVERIFY(b.tool->SetDocumentView(&b.handle));
        b.DrawFrame(QPointF(10, 10), QPointF(110, 60));
        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::TransformState));
    }

    void closingTheViewFreesTheLock()
    {
        Bench b(QSize(400, 300));
        b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
        // Kept separately because the document outlives the widget here: its lock is examined
        // after the view has gone.
        KLDocumentInterface* document = b.document;
        QVERIFY(document->GetLockState());
        b.shown->widget->GetView()->SetDocument(nullptr);
        b.shown->widget.reset();
        // The tool has not been told about the change at this point, as SetDocumentView() follows
        // only at the end. Losing the view must by itself end the frame, unlock the document and
        // give the shortcuts back.
        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::InitState));
        QVERIFY(!document->GetLockState());
        QVERIFY(KeloAppKeyHook::instance()->IsAllShortcutsEnabled());
        b.tool->SetDocumentView(nullptr);
    }
};
} // namespace CropToolRoadTest

using CropToolRoadTest::tst_CropTool;

VARNEX_TEST_MAIN(tst_CropTool)
#include "tst_croptool.moc"
