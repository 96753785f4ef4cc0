// The adjustment's dialog on documents in real views: when the menu action is
// enabled, the message instead of a dialog, Ok as one undoable step with
// byte-exact undo and redo, reject, soft selections, accepts while a preview
// runs (ended or cancelled), an accept inside the pause, another document
// activated while the dialog is open, the view closed under the dialog, an
// opening on another document refused while Ok or Cancel still waits,
// applying the last adjustment again, and the view's part of the layer handed
// to the preview first.
#include "AdjustmentWidgetFixture.h"
#include "AdjustmentsDialogStage.h"
#include "KLAdjustmentConstants.h"
#include "KLApplyLast.h"
#include "KLBrightnessContrast.h"
#include "KeloUndoStack.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QSpinBox>

using namespace AdjustmentsTest;

namespace
{
// The brightness and contrast adjustment with a gated test widget in its
// dialog, for the cases that need a preview held at will.
class GatedBrightnessContrast : public KLBrightnessContrast
{
public:
    using KLImageAdjustment::GetSubWindow;
    // Hands the gated widget to the base session, the one whose widget the dialog cases work with,
    // and keeps a pointer to it in gate. Sessions with another id fall through to the ordinary
    // brightness and contrast widget, so the adjustment otherwise behaves as it does outside the
    // tests.
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override
    {
        if (session != Adjustment::BaseSessionID)
            return KLBrightnessContrast::CreateSessionWidget(session);
        gate = new GateWidget(true);
        // Registers the widget under the session before returning it, so that looking it up by the
        // session id finds the same object that gate points to.
        SetSessionWidget(session, gate);
        return gate;
    }
    // Null until a widget for the base session has been made. The cases read it straight after
    // DialogAdjustment, which creates that session; the pointer owns nothing.
    GateWidget* gate = nullptr;
};

// The cast gives null when the base session's widget is of another class. Cases built on
// GatedBrightnessContrast therefore go through gate, not through this helper or DialogSetValues.
KLBrightnessContrastWidget* DialogWidget(KLImageAdjustment& adjustment)
{
    return qobject_cast<KLBrightnessContrastWidget*>(adjustment.GetSessionWidget(Adjustment::BaseSessionID));
}

// Types the values into the spin boxes, found by their object names, so the change takes the same
// way as a user's. The two boxes are set one after the other, so the widget passes through a state
// with the new brightness and the old contrast. Renaming a box in the form makes findChild return
// null here.
void DialogSetValues(KLImageAdjustment& adjustment, int brightness, int contrast)
{
    KLBrightnessContrastWidget* widget = DialogWidget(adjustment);
    widget->findChild<QSpinBox*>(QStringLiteral("m_pBrightnessSpin"))->setValue(brightness);
    widget->findChild<QSpinBox*>(QStringLiteral("m_pContrastSpin"))->setValue(contrast);
}

// One transformation for all the pixels: making one builds its tone table,
// which costs far more than mapping a pixel.
QVector<quint32> DialogByHand(const QVector<quint32>& words, int brightness, int contrast)
{
    const KLBrightnessContrastTransformation transformation(brightness, contrast);
    // Works on a copy, so a caller can keep its original pixels to compare with after an undo, or
    // feed a result in again to get two applications in a row.
    QVector<quint32> result = words;
    for (quint32& word : result)
    {
        // The transformation changes a pixel object in place, so the word is wrapped, mapped and
        // read back through argb.
        KLRGBA32i pixel(word);
        transformation(pixel);
        word = pixel.argb;
    }
    return result;
}

// Builds an adjustment that is ready to open its dialog: the actions first, then the base session.
// The cases declare it after the documents and the stage, and since locals are destroyed in
// reverse order, the adjustment goes while the views and documents still exist.
template <class T>
std::unique_ptr<T> DialogAdjustment()
{
    auto adjustment = std::make_unique<T>();
    adjustment->CreateActions();
    adjustment->CreateBaseSession();
    return adjustment;
}

// What the view shows of the document's layer 1, in the layer's pixels.
QRect DialogShownPart(VNDocumentView* view, KLDocumentInterface* document)
{
    const QRect layer = document->GetLayerOffset(1u);
    // The viewport's rectangle becomes a polygon in scene coordinates; its bounding box is rounded
    // outwards, so a pixel that is only partly shown counts as shown.
    const QRect shown = view->mapToScene(view->viewport()->rect()).boundingRect().toAlignedRect();
    // Clips to the layer and moves the result to the layer's own origin. With a layer at (10, 20)
    // of 100 by 100 and a shown part of 50 by 50 from (0, 0), the clip is 40 by 30 at (10, 20),
    // which becomes 40 by 30 at (0, 0).
    return (shown & layer).translated(-layer.topLeft());
}

// Needs both the object and its visibility: the adjustment keeps its dialog after closing it, so a
// pointer that is not null says nothing about whether the dialog is open.
bool DialogIsOpen(KLImageAdjustment& adjustment)
{
    return adjustment.GetDialog() && adjustment.GetDialog()->isVisible();
}
} // namespace

// Each case sets up its own documents, stage and adjustment and then drives the dialog through the
// widget's signals or Accept. Results are read back from the document's layer, not from the
// widget, and compared with pixels worked out by DialogByHand or with a marker colour. Much of the
// work ends in the event loop, hence the QTRY checks and signal spies.
class tst_AdjustmentDialog : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init and cleanup around every data row, and cleanup also after a failed check,
    // so the short timeout does not leak from one row into the next. acceptWhileComputing depends
    // on a progress dialog turning up while the preview is held.
    void init() { KLAdjustmentWidgetTiming::SetProgressTimeout(100); }
    void cleanup() { KLAdjustmentWidgetTiming::SetProgressTimeout(-1); }

    // The change text goes to ImageOperationTest::ChangeFirstLayer, which brings the document into
    // the state to test. Of the lock rows, the position lock leaves the action enabled, since an
    // adjustment changes pixels and moves nothing; a hidden layer and a mask that is not selected
    // do not stop it either.
    void canActivate_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("raster layer") << "" << true;
        QTest::newRow("text layer") << "text" << false;
        QTest::newRow("adjustment layer") << "adjustment" << false;
        QTest::newRow("mask selected") << "mask selected" << false;
        QTest::newRow("mask not selected") << "mask" << true;
        QTest::newRow("transparency locked") << "lock 1" << false;
        QTest::newRow("pixels locked") << "lock 2" << false;
        QTest::newRow("position locked") << "lock 4" << true;
        QTest::newRow("all locked") << "lock 8" << false;
        QTest::newRow("no row") << "rows 0" << false;
        QTest::newRow("two rows") << "rows 2" << false;
        QTest::newRow("document locked") << "locked" << false;
        QTest::newRow("hidden layer") << "hidden" << true;
    }

    // CanActivate and the state of the menu action are checked against the same expectation, so
    // the two cannot drift apart. Rows that expect a refusal then call the activation directly,
    // past the disabled action.
    void canActivate()
    {
        QFETCH(QString, change);
        QFETCH(bool, enabled);
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<KLBrightnessContrast>();
        KLDocumentInterface* document = stage.Open(documents, QSize(64, 48), 2);
        QVERIFY(document);
        // The document's adjustment layer holds a session of the adjustment,
        // which must outlive it.
        auto dropAdjustmentLayer = qScopeGuard([&] {
            // Run by a scope guard because a failed QVERIFY returns from the function at once. The
            // guard is declared after the adjustment, so it fires before the adjustment is
            // destroyed on that path as well.
            if (change == QLatin1String("adjustment"))
                document->DeleteLayer(1);
        });
        QVERIFY(ImageOperationTest::ChangeFirstLayer(stage, document, change, adjustment.get()));
        QCOMPARE(adjustment->CanActivate(), enabled);
        QCOMPARE(adjustment->GetAction()->isEnabled(), enabled);
        QCOMPARE(adjustment->GetAction()->text(), QStringLiteral("Brightness Contrast  "));
        QCOMPARE(adjustment->GetAction()->shortcut(), QKeySequence(0x0C00002D));
        if (!enabled)
        {
            // Reached anyway (as apply-last does), it shows the box instead.
            ModalCloser closer;
            // The closer has to exist before this call: the box is modal and the call would
            // otherwise wait for a user.
            adjustment->OnActivateAdjustment();
            QCOMPARE(closer.shown.size(), 1);
            QVERIFY2(closer.shown.first().contains(QStringLiteral("Cannot apply Brightness Contrast to an empty area.")),
                     qPrintable(closer.shown.first()));
            QVERIFY(!DialogIsOpen(*adjustment));
        }
        if (change == QLatin1String("locked"))
            document->Unlock();
    }

    // Follows one accepted run from the menu action to the undo history: document locked and
    // dialog parented to the view while open, both undone after Ok, and exactly one step that undo
    // and redo reproduce byte for byte.
    void okIsOneStep()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<KLBrightnessContrast>();
        KLDocumentInterface* document = stage.Open(documents, QSize(300, 200));
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        QVERIFY(adjustment->GetAction()->isEnabled());
        adjustment->GetAction()->trigger();
        QVERIFY(DialogIsOpen(*adjustment));
        QVERIFY(document->GetLockState());
        QCOMPARE(adjustment->GetDialog()->parentWidget(), static_cast<QWidget*>(stage.ViewOf(document)));
        // Either answer is enough here: a disabled action, or one that is still enabled while
        // CanActivate refuses.
        QVERIFY(!adjustment->GetAction()->isEnabled() || !adjustment->CanActivate());

        DialogSetValues(*adjustment, 20, -10);
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        // Changing the values has already asked for a preview, but previews must not reach the
        // history; the first step may come only from Ok.
        QCOMPARE(history->count(), 0);
        emit DialogWidget(*adjustment)->Ok();
        // Polls, because Ok may have to wait for a running preview before the step is recorded.
        // The lock is polled for separately below.
        QTRY_COMPARE(history->count(), 1);
        QVERIFY(!DialogIsOpen(*adjustment));
        // A QObject deletes its children, so the dialog must be taken off the view; otherwise
        // closing the view later would destroy a dialog the adjustment still uses.
        QVERIFY(!adjustment->GetDialog()->parentWidget());
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Brightness Contrast"));
        const QVector<quint32> adjusted = DialogByHand(original, 20, -10);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), adjusted);
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), adjusted);
        // The next opening starts from the defaults.
        QCOMPARE(DialogWidget(*adjustment)->GetValue().brightness, 0);
        QCOMPARE(DialogWidget(*adjustment)->GetValue().contrast, 0);
    }

    // The preview gets the part the view shows when the dialog opens and
    // again with each change; the accepted result is the whole layer's.
    void viewAreaFollowsTheView()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<KLBrightnessContrast>();
        // Large enough that the view cannot show the whole layer at actual pixels. The check
        // against the full rectangle below makes sure of it, as the case would prove nothing
        // otherwise.
        KLDocumentInterface* document = stage.Open(documents, QSize(3000, 2000));
        VNDocumentView* view = stage.ViewOf(document);
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        // Zoom and position are set before the dialog opens, because the first area is taken from
        // the view at that moment.
        view->ActualPixels();
        view->MoveViewportTo(QPointF(1500, 1000));
        adjustment->GetAction()->trigger();
        QVERIFY(DialogIsOpen(*adjustment));
        const QRect opened = DialogShownPart(view, document);
        QVERIFY(!opened.isEmpty());
        QVERIFY(opened != QRect(0, 0, 3000, 2000));
        QCOMPARE(DialogWidget(*adjustment)->GetViewArea(), opened);

        view->MoveViewportTo(QPointF(200, 150));
        const QRect moved = DialogShownPart(view, document);
        QVERIFY(moved != opened);
        // Scrolling alone is not expected to update the widget; the new area is compared after a
        // change of values, which is when it is handed over again.
        DialogSetValues(*adjustment, 30, 15);
        QCOMPARE(DialogWidget(*adjustment)->GetViewArea(), moved);

        KeloUndoStack* history = view->GetHistory();
        emit DialogWidget(*adjustment)->Ok();
        QTRY_COMPARE(history->count(), 1);
        // Compares all 3000 by 2000 pixels, so a result that covered only the shown part would
        // fail here.
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), DialogByHand(original, 30, 15));
    }

    void rejectRestores()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<KLBrightnessContrast>();
        KLDocumentInterface* document = stage.Open(documents, QSize(300, 200));
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        adjustment->OnActivateAdjustment();
        QSignalSpy ready(DialogWidget(*adjustment), &KLAdjustmentWidget::ImageReady);
        DialogSetValues(*adjustment, 90, 0);
        // The preview is written into the document's layer itself, which is why Cancel has
        // something to put back. Waiting for it here makes sure the restore below starts from
        // changed pixels.
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, 1)), DialogByHand(original, 90, 0));
        emit DialogWidget(*adjustment)->Cancel();
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        QCOMPARE(stage.ViewOf(document)->GetHistory()->count(), 0);
        QVERIFY(!DialogIsOpen(*adjustment));
    }

    // The mask is 100 by 50. At (250, 170) it overlaps the 300 by 200 layer in 50 by 30 pixels,
    // columns that all belong to its left half with weight 255. At (400, 300) it does not touch
    // the layer, so Ok must leave no step.
    void softSelection_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("inside") << QPoint(40, 30) << true;
        QTest::newRow("reaching out") << QPoint(250, 170) << true;
        QTest::newRow("missing the layer") << QPoint(400, 300) << false;
    }

    // Compares the accepted pixels with a blend worked out here from the old pixel, the fully
    // adjusted one and the weight of the mask, then checks that undo and redo give back the same
    // bytes.
    void softSelection()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, recorded);
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<KLBrightnessContrast>();
        KLDocumentInterface* document = stage.Open(documents, QSize(300, 200));
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        // Weight 255 on the left half, 128 on the right half.
        Image mask = Filled(100, 50, 0xFF000000u);
        // The weight sits in the alpha byte, 0x80 being 128. One row is enough, since the loop
        // copies it into the right half of each of the mask's 50 rows.
        const Image half = Filled(50, 1, 0x80000000u);
        for (quint32 y = 0; y < 50; ++y)
        {
            KLRGBA32i row[50];
            half.GetRow(0, 0, row, sizeof(row));
            mask.SetRow(y, 50, row, sizeof(row));
        }
        document->SetSelectionMask(mask, offset);
        document->BeginEditSelection();
        document->EndEditSelection();
        adjustment->OnActivateAdjustment();
        QVERIFY(DialogIsOpen(*adjustment));
        DialogSetValues(*adjustment, 60, 30);
        emit DialogWidget(*adjustment)->Ok();
        QTRY_VERIFY(!document->GetLockState());
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        QTRY_COMPARE(history->count(), recorded ? 1 : 0);
        const QVector<quint32> now = Pixels(DialogStage::LayerPixels(document, 1));
        const QVector<quint32> adjusted = DialogByHand(original, 60, 30);
        // A step of 3 in both directions samples 100 columns and 67 rows, which still meets both
        // halves of the mask and the pixels around it.
        for (int y = 0; y < 200; y += 3)
        {
            for (int x = 0; x < 300; x += 3)
            {
                const quint32 old = original[y * 300 + x];
                // Subtracting the offset turns a layer pixel into a mask pixel. This holds because
                // the layer starts at the document's origin.
                const QPoint inMask = QPoint(x, y) - offset;
                quint32 expected = old;
                if (QRect(0, 0, 100, 50).contains(inMask))
                {
                    const quint32 full = adjusted[y * 300 + x];
                    const int weight = inMask.x() < 50 ? 255 : 128;
                    expected = 0;
                    for (int shift = 0; shift < 32; shift += 8)
                    {
                        const int o = int(old >> shift & 0xFF);
                        const int c = int(full >> shift & 0xFF);
                        // Blends one channel, alpha included, with a single division that cuts off
                        // the fraction. With o = 100, c = 50 and weight 128 it is (25500 - 6400) /
                        // 255 = 74. Dividing the difference on its own would cut towards zero and
                        // give 100 - 25 = 75, so the order matters for a byte-exact match. Weight
                        // 255 gives c itself.
                        expected |= quint32((o * 255 + (c - o) * weight) / 255) << shift;
                    }
                }
                if (now[y * 300 + x] != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        }
        // With the mask off the layer there is no step to undo, and the loop has already shown the
        // sampled pixels unchanged.
        if (!recorded)
            return;
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), now);
    }

    // The action travels as an int, a type the test data can hold without registering the enum,
    // and is cast back in the case.
    void acceptWhileComputing_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("preview ends") << int(ProgressDialogCloser::OpenGate) << true;
        QTest::newRow("wait cancelled") << int(ProgressDialogCloser::RejectIt) << false;
    }

    // Accepts while the gate still holds the first preview. Depending on the row, the closer lets
    // the preview end or rejects the progress dialog; Finished must come in both, but a step and
    // the marker colour only in the first.
    void acceptWhileComputing()
    {
        QFETCH(int, action);
        QFETCH(bool, recorded);
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<GatedBrightnessContrast>();
        KLDocumentInterface* document = stage.Open(documents, QSize(200, 150));
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        adjustment->gate->marker = 0xFF00FF00u;
        adjustment->OnActivateAdjustment();
        QVERIFY(DialogIsOpen(*adjustment));
        // Made before Accept, so it is in place when the progress dialog appears. The spy comes
        // before Accept too, so that an early Finished is not missed.
        ProgressDialogCloser closer(ProgressDialogCloser::Action(action), adjustment->gate);
        QSignalSpy finished(adjustment->gate, &KLAdjustmentWidget::Finished);
        adjustment->GetDialog()->Accept();
        // Waiting: the document is locked again until the preview ends.
        QVERIFY(document->GetLockState());
        QVERIFY(finished.wait(10000));
        QCOMPARE(closer.seen, 1);
        QVERIFY(!document->GetLockState());
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        QCOMPARE(history->count(), recorded ? 1 : 0);
        const QVector<quint32> now = Pixels(DialogStage::LayerPixels(document, 1));
        // One comparison covers both rows: the marker in each pixel, or the untouched layer after
        // a cancelled wait.
        QCOMPARE(now, recorded ? QVector<quint32>(original.size(), 0xFF00FF00u) : original);
        if (recorded)
        {
            history->undo();
            QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        }
    }

    // Accepts when the last finished preview is already out of date. The first marker has reached
    // the layer, the second is only announced; the step must hold the second.
    void acceptInsidePause()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<GatedBrightnessContrast>();
        KLDocumentInterface* document = stage.Open(documents, QSize(200, 150));
        GateWidget* gate = adjustment->gate;
        gate->marker = 0xFF000001u;
        adjustment->OnActivateAdjustment();
        QSignalSpy ready(gate, &KLAdjustmentWidget::ImageReady);
        gate->gate.release();
        QVERIFY(ready.wait());
        // The watchers are children of the widget and go when their computation is done. Waiting
        // for that keeps the first preview from being mistaken for the one Accept has to wait for.
        QTRY_VERIFY(gate->findChildren<QFutureWatcher<KLAdjustmentWidget::Image>*>().isEmpty());
        QCOMPARE(PixelAt(DialogStage::LayerPixels(document, 1), 0, 0), 0xFF000001u);

        // The user's last change is still inside its pause when Ok comes.
        gate->marker = 0xFF000002u;
        // No events are processed between this signal and Accept, so a timer for the pause cannot
        // have run out in between.
        emit gate->DataChanged();
        QSignalSpy finished(gate, &KLAdjustmentWidget::Finished);
        adjustment->GetDialog()->Accept();
        // Released after Accept has returned, so the preview with the second marker is finished
        // while the accept is already waiting for it.
        gate->gate.release();
        QVERIFY(finished.wait(10000));
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        QCOMPARE(history->count(), 1);
        QCOMPARE(PixelAt(DialogStage::LayerPixels(document, 1), 199, 149), 0xFF000002u);
        // Redo must bring back the second marker as well; a step that had stored the older preview
        // would show here.
        history->undo();
        history->redo();
        QCOMPARE(PixelAt(DialogStage::LayerPixels(document, 1), 199, 149), 0xFF000002u);
    }

    // The dialog belongs to the document it was opened on. The gate holds the preview until the
    // second document is active, so a result sent to the active document instead would land in the
    // wrong layer and history.
    void anotherDocumentActivated()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<GatedBrightnessContrast>();
        KLDocumentInterface* first = stage.Open(documents, QSize(200, 150));
        GateWidget* gate = adjustment->gate;
        gate->marker = 0xFF0000FFu;
        adjustment->OnActivateAdjustment();
        QVERIFY(DialogIsOpen(*adjustment));
        KLDocumentInterface* second = stage.Open(documents, QSize(200, 150), 2);
        QVERIFY(second);
        // Confirms that the adjustment really follows the activation. Without this the case could
        // pass simply because the first view was still the current one.
        QCOMPARE(adjustment->GetSubWindow(), DialogStage::SubWindowOf(stage.area, second));
        stage.SelectRows(second, {1});
        const QVector<quint32> secondBefore = Pixels(DialogStage::LayerPixels(second, 2));
        QSignalSpy ready(gate, &KLAdjustmentWidget::ImageReady);
        gate->gate.release();
        QVERIFY(ready.wait());
        QSignalSpy finished(gate, &KLAdjustmentWidget::Finished);
        adjustment->GetDialog()->Accept();
        QTRY_VERIFY(!first->GetLockState());
        QCOMPARE(PixelAt(DialogStage::LayerPixels(first, 1), 10, 10), 0xFF0000FFu);
        QCOMPARE(Pixels(DialogStage::LayerPixels(second, 2)), secondBefore);
        QCOMPARE(stage.ViewOf(first)->GetHistory()->count(), 1);
        QCOMPARE(stage.ViewOf(second)->GetHistory()->count(), 0);
        QVERIFY(!second->GetLockState());
    }

    // Closes the view that is the open dialog's parent while the gate still holds a preview. The
    // dialog and widget must survive it, hidden and without a parent, and then serve the other
    // document.
    void viewClosed()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<GatedBrightnessContrast>();
        KLDocumentInterface* first = stage.Open(documents, QSize(200, 150));
        KLDocumentInterface* second = stage.Open(documents, QSize(200, 150));
        // Opening the second document made its view the active one, so the first is activated
        // again before the dialog opens.
        stage.area->SetActiveSubWindow(DialogStage::SubWindowOf(stage.area, first));
        QCOMPARE(adjustment->GetSubWindow(), DialogStage::SubWindowOf(stage.area, first));
        GateWidget* gate = adjustment->gate;
        adjustment->OnActivateAdjustment();
        QVERIFY(DialogIsOpen(*adjustment));
        // QPointers turn null when their object is deleted, so they can tell a dialog that
        // survived from one that went with its parent.
        QPointer<KLDialog> dialog(adjustment->GetDialog());
        QPointer<GateWidget> widget(gate);

        // The view's going releases its document too.
        QPointer<KLDocumentInterface> firstGuard(first);
        QPointer<VNDocumentView> firstView(stage.ViewOf(first));
        stage.area->CloseActiveSubWindow();
        QTRY_VERIFY(firstView.isNull());
        QVERIFY(!dialog.isNull());
        QVERIFY(!widget.isNull());
        QVERIFY(!dialog->parentWidget());
        QVERIFY(!dialog->isVisible());
        // Lets through whatever is waiting at the gate, so no computation for the closed view is
        // left when the second half of the case starts.
        gate->gate.release(10);
        QTRY_VERIFY(gate->findChildren<QFutureWatcher<KLAdjustmentWidget::Image>*>().isEmpty());
        // Either outcome is fine: the document went with its view, or it lives on and must be
        // unlocked.
        QTRY_VERIFY(firstGuard.isNull() || !firstGuard->GetLockState());

        // The adjustment works on the other document afterwards.
        stage.area->SetActiveSubWindow(DialogStage::SubWindowOf(stage.area, second));
        stage.SelectRows(second, {0});
        gate->marker = 0xFF123456u;
        QSignalSpy ready(gate, &KLAdjustmentWidget::ImageReady);
        adjustment->OnActivateAdjustment();
        QVERIFY(DialogIsOpen(*adjustment));
        gate->gate.release();
        // wait() counts only a signal that arrives after it is called. After the generous release
        // above the preview may already have been delivered, so the spy is looked at first.
        QVERIFY(!ready.isEmpty() || ready.wait());
        adjustment->GetDialog()->Accept();
        QTRY_COMPARE(stage.ViewOf(second)->GetHistory()->count(), 1);
        QCOMPARE(PixelAt(DialogStage::LayerPixels(second, 1), 5, 5), 0xFF123456u);
    }

    void openDuringTheEnd_data() { ImageOperationTest::OpenDuringTheEndRows(); }

    // The shared case is run with two ways into the adjustment: opening the dialog directly and
    // triggering the last adjustment action. The latter is told its adjustment by hand, as nothing
    // has been accepted yet.
    void openDuringTheEnd()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<GatedBrightnessContrast>();
        Adjustment::KLApplyLast applyLast;
        applyLast.CreateActions();
        applyLast.SetLastAdjustment(adjustment.get());
        ImageOperationTest::OpenDuringTheEnd(stage, documents, *adjustment, adjustment->gate,
                                             [&adjustment] { adjustment->OnActivateAdjustment(); },
                                             applyLast.GetAction());
    }

    // Accepts once through the dialog and repeats it through the action. The entry's text and
    // state are checked before an accept, after it and once the remembered adjustment is gone.
    void applyLast()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = DialogAdjustment<KLBrightnessContrast>();
        auto applyLast = std::make_unique<Adjustment::KLApplyLast>();
        applyLast->CreateActions();
        QCOMPARE(Adjustment::KLApplyLast::Instance(), applyLast.get());
        QAction* action = applyLast->GetAction();
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Last adjustment"));
        QVERIFY(!action->isEnabled());

        KLDocumentInterface* document = stage.Open(documents, QSize(200, 150));
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        adjustment->OnActivateAdjustment();
        DialogSetValues(*adjustment, 20, -10);
        emit DialogWidget(*adjustment)->Ok();
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        // Both the step and the unlocking are waited for, because the repeat below needs a
        // document that is free again.
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(action->text(), QStringLiteral("Last adjustment (Brightness Contrast)"));
        QVERIFY(action->isEnabled());

        action->trigger();
        QTRY_COMPARE(history->count(), 2);
        QTRY_VERIFY(!document->GetLockState());
        // The repeat works on the result of the first run with the same values, so the expected
        // pixels are mapped twice. The widget is back at its defaults after Ok, so the values must
        // come from what was remembered.
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), DialogByHand(DialogByHand(original, 20, -10), 20, -10));
        QVERIFY(!DialogIsOpen(*adjustment));

        // Without a layer to work on: the box, and no step.
        stage.SelectRows(document, {});
        ModalCloser closer;
        adjustment->ApplyLast();
        QCOMPARE(closer.shown.size(), 1);
        // Gives the event loop time to record a step that should not come; comparing the count at
        // once could miss a late one.
        QTest::qWait(50);
        QCOMPARE(history->count(), 2);

        // The remembered adjustment going resets the entry.
        adjustment.reset();
        QCOMPARE(action->text(), QStringLiteral("Last adjustment"));
        QVERIFY(!action->isEnabled());
    }
};

VARNEX_TEST_MAIN(tst_AdjustmentDialog)
#include "tst_adjustmentdialog.moc"
