// The filter's dialog on documents in real views: when the menu action is
// enabled, the message instead of a dialog, the layer holding the gaussian
// blur processing's result while the dialog is open, Ok as one undoable step
// with byte-exact undo and redo (through a selection aligned to whole tiles),
// reject and a cancelled wait restoring the layer, a wide blur's reduced
// stand-in replaced by the exact blur (cancelled or zoomed while it shows),
// a computation that throws, another document or layer chosen during the
// wait, an opening on another document refused while Ok or Cancel still
// waits, the view closed under the dialog, and the last filter repeated.
#include "FilterDialogStage.h"
#include "KLApplyLastFilter.h"
#include "KLGaussianBlurWidget.h"
#include "KLOperationProgressDlg.h"
#include "KeloUndoStack.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QSpinBox>

using namespace FilterTest;

namespace
{
// The cast gives null for a widget of another class, and callers use the result unchecked. So the
// tests holding a plain KLGaussianBlurFilter call this, while those with the gated filter go
// through filter->gated.
KLGaussianBlurWidget* DialogWidget(KLFilter& filter)
{
    return qobject_cast<KLGaussianBlurWidget*>(filter.GetSessionWidget(Filter::BaseSessionID));
}

// Tells a missing dialog and a hidden one alike as closed. The dialog object stays after closing,
// so tests still read its parent through GetDialog() once this returns false.
bool DialogIsOpen(KLFilter& filter)
{
    return filter.GetDialog() && filter.GetDialog()->isVisible();
}

// Watches for the modal progress dialog and rejects it, or opens the gate.
class DialogProgressCloser : public ImageOperationTest::ProgressCloser<GatedFilterWidget>
{
public:
    // With reject set, the wait ends as if the user had cancelled it. Otherwise the gate opens, so
    // the held computation finishes and the wait ends by itself.
    DialogProgressCloser(bool reject, GatedFilterWidget* widget)
        : ProgressCloser(reject ? RejectIt : OpenGate, widget)
    {
    }
};
} // namespace

// Tests with the plain filter compare the layer with GaussianByProcessing, while those with the
// gated filter hold the computation at a gate, so that Accept or a closing view reliably meets it
// unfinished. Each test declares documents, stage and filter in that order; destruction runs in
// reverse, so the filter goes while the views and documents still exist.
class tst_FilterDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before each data row and cleanup after it, even when the row failed. The
    // timing belongs to no object of the test, so without cleanup the 100 would carry over to
    // later code.
    void init() { KLOperationWidgetTiming::SetProgressTimeout(100); }
    void cleanup() { KLOperationWidgetTiming::SetProgressTimeout(-1); }

    // The words in the first column are acted on by ChangeFirstLayer, but canActivate also
    // compares "adjustment" and "locked" itself, so renaming either one here silently skips its
    // special handling there.
    void canActivate_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("raster layer") << "" << true;
        QTest::newRow("text layer") << "text" << true;
        QTest::newRow("adjustment layer") << "adjustment" << false;
        QTest::newRow("mask selected") << "mask selected" << false;
        QTest::newRow("mask not selected") << "mask" << true;
        QTest::newRow("transparency locked") << "lock 1" << false;
        QTest::newRow("pixels locked") << "lock 2" << false;
        // A position lock alone leaves the filter enabled, since a blur changes pixels and moves
        // nothing.
        QTest::newRow("position locked") << "lock 4" << true;
        QTest::newRow("all locked") << "lock 8" << false;
        QTest::newRow("no row") << "rows 0" << false;
        QTest::newRow("two rows") << "rows 2" << false;
        QTest::newRow("document locked") << "locked" << false;
    }

    // Checks the filter's own answer and the state of its menu action separately, because the
    // action has to follow the change without anyone asking the filter first.
    void canActivate()
    {
        QFETCH(QString, change);
        QFETCH(bool, enabled);
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<KLGaussianBlurFilter>();
        KLDocumentInterface* document = stage.Open(documents, QSize(64, 48), 2);
        QVERIFY(document);
        // The document's adjustment layer holds a session of the filter,
        // which must outlive it.
        auto dropAdjustmentLayer = qScopeGuard([&] {
            // Declared after the filter, the guard runs before the filter is destroyed, also when
            // a failed check leaves the function early.
            if (change == QLatin1String("adjustment"))
                document->DeleteLayer(1);
        });
        QVERIFY(ImageOperationTest::ChangeFirstLayer(stage, document, change, filter.get()));
        QCOMPARE(filter->CanActivate(), enabled);
        QCOMPARE(filter->GetAction()->isEnabled(), enabled);
        QCOMPARE(filter->GetAction()->text(), QStringLiteral("Gaussian blur"));
        QCOMPARE(filter->GetAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+G")));
        if (!enabled)
        {
            // Reached anyway (as the last filter does), it shows the box
            // instead, except on a locked document, where nothing happens.
            ModalCloser closer;
            // The box is modal and would block the test here, so the closer has to exist before
            // this call. It also keeps the text of each box for the checks below.
            filter->OnActivateFilter();
            QCOMPARE(closer.shown.size(), change == QLatin1String("locked") ? 0 : 1);
            if (!closer.shown.isEmpty())
                QVERIFY2(closer.shown.first().contains(QStringLiteral("Cannot apply Gaussian blur to an empty area.")),
                         qPrintable(closer.shown.first()));
            QVERIFY(!DialogIsOpen(*filter));
        }
        // Releases the lock while the document still exists, before the stage and the documents
        // are torn down.
        if (change == QLatin1String("locked"))
            document->Unlock();
    }

    // Follows one session from the menu to the undo stack: the default radius 5 is previewed, then
    // 3, then Ok records the layer as the preview left it. The document stays locked from opening
    // until the step is recorded.
    void previewAndOk()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<KLGaussianBlurFilter>();
        KLDocumentInterface* document = stage.Open(documents, QSize(300, 200));
        const Image original = DialogStage::LayerPixels(document, 1);
        const QVector<quint32> originalWords = Pixels(original);
        QVERIFY(filter->GetAction()->isEnabled());
        filter->GetAction()->trigger();
        QVERIFY(DialogIsOpen(*filter));
        QVERIFY(document->GetLockState());
        // The view is the dialog's parent only while it is open. Qt deletes children with their
        // parent, so a dialog still attached when the view goes would go with it; the check after
        // Ok and the one in viewClosed cover the release.
        QCOMPARE(filter->GetDialog()->parentWidget(), static_cast<QWidget*>(stage.ViewOf(document)));
        QCOMPARE(filter->GetDialog()->windowTitle(), QStringLiteral("Gaussian blur"));
        QVERIFY(!filter->GetAction()->isEnabled());

        // The layer shows the processing's result of each radius.
        const QVector<quint32> five = Pixels(GaussianByProcessing(original, 5.0));
        // The preview arrives from the event loop, so the comparison is polled. The expected
        // pixels are worked out beforehand, because QTRY_COMPARE evaluates its arguments again on
        // each poll and would repeat the blur.
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, 1)), five);
        DialogWidget(*filter)->findChild<QSpinBox*>()->setValue(3);
        const QVector<quint32> three = Pixels(GaussianByProcessing(original, 3.0));
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, 1)), three);

        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        // The layer's pixels have already changed twice, yet previews must leave no step.
        QCOMPARE(history->count(), 0);
        emit DialogWidget(*filter)->Ok();
        QTRY_COMPARE(history->count(), 1);
        QVERIFY(!DialogIsOpen(*filter));
        QVERIFY(!filter->GetDialog()->parentWidget());
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Gaussian blur"));
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), three);
        history->undo();
        // The step has to lead back to the pixels from before the first preview, not to the radius
        // 5 preview that the layer held in between.
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), originalWords);
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), three);
        // The next opening starts from the defaults.
        QCOMPARE(DialogWidget(*filter)->GetValue().radius, 5.0);
        QVERIFY(filter->GetAction()->isEnabled());
    }

    // The mask is 100 by 50 and the layer 300 by 200. At (140, 150) it covers x 140 to 239 and y
    // 150 to 199, ending exactly on the last row. At (250, 170) only x 250 to 299 and y 170 to 199
    // meet the layer. At (400, 300) nothing does, so Ok must close without a step.
    void selection_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("inside") << QPoint(140, 150) << true;
        QTest::newRow("reaching out") << QPoint(250, 170) << true;
        QTest::newRow("missing the layer") << QPoint(400, 300) << false;
    }

    void selection()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, recorded);
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<KLGaussianBlurFilter>();
        KLDocumentInterface* document = stage.Open(documents, QSize(300, 200));
        const Image original = DialogStage::LayerPixels(document, 1);
        const Image mask = Filled(100, 50, 0xFF000000u);
        document->SetSelectionMask(mask, offset);
        document->BeginEditSelection();
        document->EndEditSelection();
        filter->OnActivateFilter();
        QVERIFY(DialogIsOpen(*filter));
        // The processing takes the mask's position as an offset and the bounding rectangle
        // relative to the mask. With both starting at (140, 150), the translation gives a
        // rectangle starting at (0, 0). The values are read back from the document, so the
        // expectation uses the same selection as the filter.
        const QRect geometry = document->GetSelectionGeometry();
        const Image expected = GaussianByProcessing(original, 5.0, document->GetSelectionMask(), geometry.topLeft(),
                                                  document->GetSelectionBoundingRect().translated(-geometry.topLeft()));
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(expected));
        emit DialogWidget(*filter)->Ok();
        // Waiting for the unlock first matters for the row without a step: a polled comparison
        // with 0 succeeds at once and would otherwise be made before Ok had ended.
        QTRY_VERIFY(!document->GetLockState());
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        QTRY_COMPARE(history->count(), recorded ? 1 : 0);
        const QVector<quint32> now = Pixels(DialogStage::LayerPixels(document, 1));
        QCOMPARE(now, Pixels(expected));
        if (!recorded)
            return;
        // Pixels outside the selection are never touched, so the step's
        // tile-aligned images restore and repeat exactly.
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(original));
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), now);
    }

    // Cancelling must bring back the pixels, release the document and enable the action again,
    // with the undo stack still empty.
    void rejectRestores()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<KLGaussianBlurFilter>();
        KLDocumentInterface* document = stage.Open(documents, QSize(300, 200));
        const Image source = DialogStage::LayerPixels(document, 1);
        const QVector<quint32> original = Pixels(source);
        filter->OnActivateFilter();
        DialogWidget(*filter)->findChild<QSpinBox*>()->setValue(2);
        const QVector<quint32> two = Pixels(GaussianByProcessing(source, 2.0));
        // The preview has to be on the layer before Cancel; otherwise the layer might still hold
        // its own pixels and the restore would prove nothing.
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, 1)), two);
        emit DialogWidget(*filter)->Cancel();
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        QCOMPARE(stage.ViewOf(document)->GetHistory()->count(), 0);
        QVERIFY(!DialogIsOpen(*filter));
        QVERIFY(filter->GetAction()->isEnabled());
    }

    void wideBlurStandIn_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("ok after the exact blur") << QStringLiteral("nothing");
        QTest::newRow("cancel while the stand-in shows") << QStringLiteral("cancel");
        QTest::newRow("zoom while the stand-in shows") << QStringLiteral("zoom");
    }

    // A wide blur of a view fit to window shows a reduced stand-in first,
    // which the exact blur replaces; Ok records the exact blur. Cancelled
    // while the stand-in shows, the layer gets its own pixels back; zoomed
    // meanwhile, the exact blur still replaces the stand-in.
    void wideBlurStandIn()
    {
        QFETCH(QString, meanwhile);
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<KLGaussianBlurFilter>();
        KLDocumentInterface* document = stage.Open(documents, QSize(1000, 700));
        VNDocumentView* view = stage.ViewOf(document);
        view->FitSizeToViewPort();
        const Image original = DialogStage::LayerPixels(document, 1);
        const QVector<quint32> originalWords = Pixels(original);
        const QVector<quint32> five = Pixels(GaussianByProcessing(original, 5.0));
        const QVector<quint32> exact = Pixels(GaussianByProcessing(original, 40.0));
        filter->OnActivateFilter();
        KLGaussianBlurWidget* widget = DialogWidget(*filter);
        // The default preview must have landed before the listener is connected, so that the first
        // picture recorded belongs to radius 40 and not to radius 5.
        QTRY_COMPARE(Pixels(DialogStage::LayerPixels(document, 1)), five);

        QList<QVector<quint32>> shown;
        QObject watching;
        // Keeps the layer's pixels at each ImageReady. The slot runs inside the emit, so Cancel or
        // the zoom happens exactly while the first picture shows; later pictures are only
        // recorded. The context object is declared after the list and so destroyed first, which
        // cuts the connection before the list goes.
        connect(widget, &KLFilterWidgetBase::ImageReady, &watching, [&] {
            shown << Pixels(DialogStage::LayerPixels(document, 1));
            if (shown.size() != 1)
                return;
            if (meanwhile == QLatin1String("cancel"))
                emit widget->Cancel();
            else if (meanwhile == QLatin1String("zoom"))
                view->Scale(2.0, QPointF(500.0, 350.0));
        });
        widget->findChild<QSpinBox*>()->setValue(40);
        // The default limit of the QTRY macros is five seconds, too tight for a wide blur of 1000
        // by 700 pixels on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 60000);
        QVERIFY(shown.first() != exact);
        QVERIFY(shown.first() != five);
        QVERIFY(shown.first() != originalWords);

        KeloUndoStack* history = view->GetHistory();
        if (meanwhile == QLatin1String("cancel"))
        {
            QTRY_VERIFY_WITH_TIMEOUT(!document->GetLockState(), 60000);
            QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), originalWords);
            QCOMPARE(history->count(), 0);
            // No second picture may have come by the time the document is unlocked, so the exact
            // blur was dropped along with the cancelled session.
            QCOMPARE(shown.size(), 1);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(Pixels(DialogStage::LayerPixels(document, 1)), exact, 60000);
        QCOMPARE(shown.last(), exact);
        emit widget->Ok();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), exact);
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), originalWords);
    }

    void acceptWhileComputing_data()
    {
        QTest::addColumn<bool>("cancelWait");
        QTest::addColumn<bool>("throwing");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("preview ends") << false << false << true;
        QTest::newRow("wait cancelled") << true << false << false;
        QTest::newRow("computation throws") << false << true << false;
    }

    // Accepts while the gate still holds the preview, so the filter has to wait for it. Just the
    // row whose computation ends normally records a step; a cancelled wait and an exception both
    // leave the original pixels and an empty stack.
    void acceptWhileComputing()
    {
        QFETCH(bool, cancelWait);
        QFETCH(bool, throwing);
        QFETCH(bool, recorded);
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<GatedGaussianBlurFilter>();
        KLDocumentInterface* document = stage.Open(documents, QSize(200, 150));
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        // Set before the dialog opens, since opening already starts the computation that reads it.
        filter->gated->throwing = throwing;
        filter->OnActivateFilter();
        QVERIFY(DialogIsOpen(*filter));
        // The closer and the spy are both in place before Accept, which returns with the wait
        // still running. The event loop inside finished.wait() then lets the closer act on the
        // progress dialog.
        DialogProgressCloser closer(cancelWait, filter->gated);
        QSignalSpy finished(filter->gated, &KLFilterWidgetBase::Finished);
        filter->GetDialog()->Accept();
        // Waiting: the document is locked again until the preview ends.
        QVERIFY(document->GetLockState());
        QVERIFY(finished.wait(10000));
        // Exactly one progress dialog per wait; a second one would mean that the wait was started
        // twice.
        QCOMPARE(closer.seen, 1);
        QVERIFY(!document->GetLockState());
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        QCOMPARE(history->count(), recorded ? 1 : 0);
        const QVector<quint32> now = Pixels(DialogStage::LayerPixels(document, 1));
        // The gated filter's result is a single colour, so a recorded row expects 30000 equal
        // words, one for each of the 200 by 150 pixels.
        QCOMPARE(now, recorded ? QVector<quint32>(original.size(), 0xFF00FF00u) : original);
        if (recorded)
        {
            history->undo();
            QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        }
    }

    // While Ok waits, another document becomes the current one with another
    // layer selected: the pinned layer takes the result and the step.
    void otherTargetDuringTheWait_data()
    {
        QTest::addColumn<bool>("otherDocument");
        QTest::newRow("another document") << true;
        QTest::newRow("another layer") << false;
    }

    void otherTargetDuringTheWait()
    {
        QFETCH(bool, otherDocument);
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<GatedGaussianBlurFilter>();
        KLDocumentInterface* first = stage.Open(documents, QSize(200, 150), 2);
        GatedFilterWidget* gated = filter->gated;
        // The pattern's words are either 0xFFF8F0E0 or have 0x80 as their top byte, so this colour
        // cannot be a pixel left over from the layer.
        gated->marker = 0xFF0000FFu;
        filter->OnActivateFilter();
        QVERIFY(DialogIsOpen(*filter));
        QSignalSpy finished(gated, &KLFilterWidgetBase::Finished);
        filter->GetDialog()->Accept();
        KLDocumentInterface* other = first;
        if (otherDocument)
        {
            other = stage.Open(documents, QSize(200, 150), 2);
            QVERIFY(other);
        }
        // Rows count from 0 and layers from 1, so row 1 is layer 2. Its pixels are taken before
        // the gate opens, to show afterwards that the result did not land on the layer now
        // selected.
        stage.SelectRows(other, {1});
        const QVector<quint32> otherBefore = Pixels(DialogStage::LayerPixels(other, 2));
        gated->gate.release();
        QVERIFY(finished.wait(10000));
        QTRY_VERIFY(!first->GetLockState());
        QCOMPARE(PixelAt(DialogStage::LayerPixels(first, 1), 10, 10), 0xFF0000FFu);
        QCOMPARE(Pixels(DialogStage::LayerPixels(other, 2)), otherBefore);
        QCOMPARE(stage.ViewOf(first)->GetHistory()->count(), 1);
        if (otherDocument)
        {
            QCOMPARE(stage.ViewOf(other)->GetHistory()->count(), 0);
            QVERIFY(!other->GetLockState());
        }
        stage.ViewOf(first)->GetHistory()->undo();
        // Layer 1 was opened with this pattern, so a freshly built one serves as the original.
        QCOMPARE(Pixels(DialogStage::LayerPixels(first, 1)), Pixels(Pattern(200, 150)));
    }

    void openDuringTheEnd_data() { ImageOperationTest::OpenDuringTheEndRows(); }

    // The scenario itself is shared; this test supplies the filter, the way to open it and the
    // repeat action. Remember comes first so that the action has a filter to repeat when the
    // scenario uses it.
    void openDuringTheEnd()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<GatedGaussianBlurFilter>();
        Filter::KLApplyLast applyLast;
        applyLast.CreateMenuAction();
        applyLast.Remember(filter.get());
        ImageOperationTest::OpenDuringTheEnd(stage, documents, *filter, filter->gated,
                                             [&filter] { filter->OnActivateFilter(); }, applyLast.GetAction());
    }

    void viewClosed()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<GatedGaussianBlurFilter>();
        KLDocumentInterface* first = stage.Open(documents, QSize(200, 150));
        KLDocumentInterface* second = stage.Open(documents, QSize(200, 150));
        // The document opened last is the current one, so the first is brought back to the front
        // before the filter is activated on it.
        stage.area->SetActiveSubWindow(DialogStage::SubWindowOf(stage.area, first));
        GatedFilterWidget* gated = filter->gated;
        filter->OnActivateFilter();
        QVERIFY(DialogIsOpen(*filter));
        // A QPointer turns null when its object is deleted, so the checks after the close can tell
        // survival from deletion without touching a dead object.
        QPointer<KLDialog> dialog(filter->GetDialog());
        QPointer<GatedFilterWidget> widget(gated);

        // The view's going releases its document too.
        QPointer<KLDocumentInterface> firstGuard(first);
        QPointer<VNDocumentView> firstView(stage.ViewOf(first));
        stage.area->CloseActiveSubWindow();
        QTRY_VERIFY(firstView.isNull());
        QVERIFY(!dialog.isNull());
        QVERIFY(!widget.isNull());
        QVERIFY(!dialog->parentWidget());
        QVERIFY(!dialog->isVisible());
        // The computation for the closed view is still held at the gate. Several permits are
        // released at once, so that a further run behind it would not stay stuck.
        gated->gate.release(10);
        // The watchers are children of the widget while a computation runs; once none is left, no
        // result of the closed view can come in during the second session.
        QTRY_VERIFY(gated->findChildren<QFutureWatcher<Image>*>().isEmpty());
        // The document may be gone already or still be on its way out. The null test stands first
        // because the lock can only be asked of a living document.
        QTRY_VERIFY(firstGuard.isNull() || !firstGuard->GetLockState());

        // The filter works on the other document afterwards.
        stage.area->SetActiveSubWindow(DialogStage::SubWindowOf(stage.area, second));
        stage.SelectRows(second, {0});
        // A new colour tells the second session's result from one computed for the closed view.
        gated->marker = 0xFF123456u;
        QSignalSpy ready(gated, &KLFilterWidgetBase::ImageReady);
        filter->OnActivateFilter();
        QVERIFY(DialogIsOpen(*filter));
        gated->gate.release();
        // QSignalSpy::wait() reacts only to a signal emitted after the call. Permits left from the
        // earlier release may let the preview through early, so signals already caught are looked
        // at first.
        QVERIFY(!ready.isEmpty() || ready.wait());
        filter->GetDialog()->Accept();
        QTRY_COMPARE(stage.ViewOf(second)->GetHistory()->count(), 1);
        QCOMPARE(PixelAt(DialogStage::LayerPixels(second, 1), 5, 5), 0xFF123456u);
    }

    // Unlike viewClosed, Ok has already been given when the view goes. Nothing in this test opens
    // the gate, yet Finished must still arrive.
    void viewClosedDuringTheWait()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<GatedGaussianBlurFilter>();
        KLDocumentInterface* first = stage.Open(documents, QSize(200, 150));
        GatedFilterWidget* gated = filter->gated;
        filter->OnActivateFilter();
        QSignalSpy finished(gated, &KLFilterWidgetBase::Finished);
        filter->GetDialog()->Accept();
        QVERIFY(first->GetLockState());
        QPointer<VNDocumentView> view(stage.ViewOf(first));
        stage.area->CloseActiveSubWindow();
        QTRY_VERIFY(view.isNull());
        // The wait ends without writing or recording anything, ASan-clean.
        QVERIFY(finished.wait(10000));
        // Gives events still queued for the closed view a chance to run, so that a late write
        // would show up here and not in a later test.
        QTest::qWait(50);
        QVERIFY(!DialogIsOpen(*filter));
    }

    // Follows the repeat entry through its life: disabled with nothing remembered, named after the
    // filter once Ok was given, unaffected by a cancelled session, disabled without a layer, and
    // reset when the filter is destroyed.
    void applyLast()
    {
        DocumentFixture documents;
        DialogStage stage;
        auto filter = DialogFilter<KLGaussianBlurFilter>();
        auto applyLast = std::make_unique<Filter::KLApplyLast>();
        applyLast->CreateMenuAction();
        QCOMPARE(Filter::KLApplyLast::Instance(), applyLast.get());
        QAction* action = applyLast->GetAction();
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Last filter"));
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
        QVERIFY(!action->isEnabled());

        KLDocumentInterface* document = stage.Open(documents, QSize(160, 120));
        const Image original = DialogStage::LayerPixels(document, 1);
        filter->OnActivateFilter();
        DialogWidget(*filter)->findChild<QSpinBox*>()->setValue(2);
        emit DialogWidget(*filter)->Ok();
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        // The four trailing spaces are part of the entry's text, and the comparison is exact.
        QCOMPARE(action->text(), QStringLiteral("Last filter (Gaussian blur)    "));
        QVERIFY(action->isEnabled());
        const Image once = GaussianByProcessing(original, 2.0);
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(once));

        // Opened again with another radius and rejected: nothing remembered changes.
        filter->OnActivateFilter();
        DialogWidget(*filter)->findChild<QSpinBox*>()->setValue(9);
        emit DialogWidget(*filter)->Cancel();
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(once));

        action->trigger();
        QTRY_COMPARE(history->count(), 2);
        QTRY_VERIFY(!document->GetLockState());
        // Radius 2 applied to the already blurred layer shows what was remembered: neither the
        // default 5 nor the 9 that was cancelled.
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), Pixels(GaussianByProcessing(once, 2.0)));
        QVERIFY(!DialogIsOpen(*filter));

        // Without a layer to work on: the box, and no step; the entry is off.
        stage.SelectRows(document, {});
        QVERIFY(!action->isEnabled());
        ModalCloser closer;
        // Called directly, since the entry is disabled and a user could not reach it.
        filter->ApplyLast();
        QCOMPARE(closer.shown.size(), 1);
        // A repeat started by mistake would record its step later from the event loop, so it gets
        // time to do so before the count is checked.
        QTest::qWait(50);
        QCOMPARE(history->count(), 2);

        // The remembered filter going resets the entry.
        filter.reset();
        QCOMPARE(action->text(), QStringLiteral("Last filter"));
        QVERIFY(!action->isEnabled());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output has
// to be included after it.
VARNEX_TEST_MAIN(tst_FilterDialog)
#include "tst_filterdialog.moc"
