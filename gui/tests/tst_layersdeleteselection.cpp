// Deleting the selection through the layers panel: when it has nothing to do,
// a feathered selection on a layer placed partly off the canvas, a mask that
// keeps its rectangle and one that grows to cover the selection, a grown mask
// too large to make, and a document that fails while the undo step is built.
// Undo and redo give back the layer or mask byte for byte, rectangle
// included.
#include "DocumentFixture.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "LayerListOpsSupport.h"
#include "LayersPanelSupport.h"
#include "LayersTestSupport.h"
#include "SelectionOpsSupport.h"
#include "StubDocument.h"

#include <QtTest/QtTest>

#include <atomic>
#include <stdexcept>

namespace
{
using SelectionOps::Image;

// Makes either the layer or its mask the one target of the deletion: the two flags are set to
// opposite values. The row counts from 0 while the document's layer ids count from 1, so row 0
// here goes with layer 1 in the state checks.
void DeleteSelect(LayersPanel::Bound& bound, int row, bool mask)
{
    bound.Select({row});
    bound.view.GetModel()->SetLayerSelected(uint(row), !mask);
    bound.view.GetModel()->SetMaskSelected(uint(row), mask);
}

// Runs the panel's action for the Delete key directly, without a key event, so neither focus nor a
// shown window is needed. False means that the panel has no such action, which the callers turn
// into a test failure.
bool DeleteByKey(LayersWidget& panel)
{
    QAction* action = SelectionOps::PanelAction(panel, QKeySequence(QKeySequence::Delete));
    if (!action)
        return false;
    action->trigger();
    return true;
}
} // namespace

class tst_LayersDeleteSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }
    // Runs after each test and each data row, so a wait cursor left behind by an early return or
    // an exception shows at the row that caused it.
    void cleanup() { QVERIFY(!QGuiApplication::overrideCursor()); }

    void situations_data()
    {
        QTest::addColumn<QString>("situation");
        // The result does not say whether pixels were removed. The last four rows expect true
        // although no undo step is made; false is for the cases without a view, a single row, a
        // selection or an unlocked document.
        QTest::addColumn<bool>("result");
        QTest::newRow("no view") << "no view" << false;
        QTest::newRow("two rows") << "two rows" << false;
        QTest::newRow("no selection") << "no selection" << false;
        QTest::newRow("locked") << "locked" << false;
        QTest::newRow("text layer") << "text" << true;
        QTest::newRow("adjustment layer") << "adjustment" << true;
        QTest::newRow("selection off the layer") << "off" << true;
        QTest::newRow("mask selected, no mask") << "no mask" << true;
    }
    void situations()
    {
        QFETCH(QString, situation);
        QFETCH(bool, result);
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        if (situation != "no selection")
            SelectionOps::Select(document, DocumentFixture::Filled(QSize(20, 20), 0xff000000u), QPoint(5, 5));
        LayersPanel::Bound bound(document);
        // The constants are layer ids counted from 1, the list's rows count from 0, hence the
        // subtraction.
        const uint row = situation == "text"         ? LayersTest::TextLayer - 1
                         : situation == "adjustment" ? LayersTest::AdjustmentLayer - 1
                                                     : LayersTest::RasterLayer - 1;
        bound.Select({int(row)});
        if (situation == "two rows")
            bound.Select({int(LayersTest::MaskedLayer - 1), int(LayersTest::RasterLayer - 1)});
        // The raster layer has no mask, so this sets the mask flag on a row with nothing behind
        // it.
        if (situation == "no mask")
            DeleteSelect(bound, int(row), true);
        // The selection covers x from 5 to 24; with its left edge at 200 the layer no longer meets
        // it.
        if (situation == "off")
            document->SetLayerOffset(LayersTest::RasterLayer, QPoint(200, 0));
        if (situation == "locked")
            document->Lock();
        if (situation == "no view")
            bound.panel.setDocumentView(nullptr);
        // Read after the situation is set up, so that the moved layer of the "off" row counts as
        // the starting point and not as a change.
        const SelectionOps::State before = SelectionOps::LayerState(document, LayersTest::RasterLayer);

        QCOMPARE(bound.panel.DeleteSelection(QStringLiteral("Delete selection")), result);
        QCOMPARE(bound.Stack()->count(), 0);
        QVERIFY(SelectionOps::LayerState(document, LayersTest::RasterLayer) == before);
    }

    void featheredSelectionOnAnOffsetLayer()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(200, 150), {0xc8a0b0c0u, 0xff000000u});
        // The layer now covers x -50 to 149 and y 30 to 179, the selection x 20 to 199 and y 10 to
        // 109. They share 130 by 80 pixels, 10400 in all.
        document->SetLayerOffset(1, QPoint(-50, 30));
        const Image mask = SelectionOps::Feathered(QSize(180, 100));
        SelectionOps::Select(document, mask, QPoint(20, 10));
        LayersPanel::Bound bound(document);
        DeleteSelect(bound, 0, false);
        const SelectionOps::State before = SelectionOps::LayerState(document, 1);
        // The lower layer lies under the same selection and must come through untouched, as only
        // the upper one is selected.
        const SelectionOps::State lower = SelectionOps::LayerState(document, 2);

        QVERIFY(DeleteByKey(bound.panel));
        QCOMPARE(bound.Stack()->count(), 1);
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Delete selection"));
        const SelectionOps::State after = SelectionOps::LayerState(document, 1);
        // Erasing pixels does not trim the layer: the rectangle stays as it was, also where it
        // lies off the canvas.
        QCOMPARE(after.rect, QRect(-50, 30, 200, 150));
        const QRect selection(20, 10, 180, 100);
        int changed = 0;
        for (int y = after.rect.top(); y <= after.rect.bottom(); ++y)
            for (int x = after.rect.left(); x <= after.rect.right(); ++x)
            {
                const QPoint point(x, y);
                quint32 expected = before.At(point);
                if (selection.contains(point))
                {
                    const unsigned s = SelectionOps::Alpha(mask.GetColor(point - selection.topLeft()).argb);
                    // Only the alpha goes down; the colour stays even where the alpha reaches 0.
                    // The division drops the fraction: with s = 128 the alpha is 127 * 200 / 255 =
                    // 99, with s = 255 the pixel is 0x00a0b0c0.
                    expected = ((255u - s) * 200u / 255u) << 24 | 0xa0b0c0u;
                }
                changed += expected != before.At(point) ? 1 : 0;
                QCOMPARE(after.At(point), expected);
            }
        // Of the 10400 shared pixels nearly all must change, so a selection that is almost empty
        // cannot pass. A pixel keeps its value only where s is 0, since s = 1 already lowers 200
        // to 199.
        QVERIFY(changed > 10000);
        QVERIFY(SelectionOps::LayerState(document, 2) == lower);

        bound.Stack()->undo();
        QVERIFY(SelectionOps::LayerState(document, 1) == before);
        bound.Stack()->redo();
        QVERIFY(SelectionOps::LayerState(document, 1) == after);
    }

    void maskKeepingItsRectangle()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(160, 140), {0xff405060u});
        // The last argument is false, the kind of mask that is clear outside its rectangle. There
        // is nothing to remove out there, so the mask has no reason to grow.
        document->CreateMask(1, DocumentFixture::Filled(QSize(100, 90), 0xc8000000u), false);
        document->SetMaskOffset(1, QPoint(30, 20));
        const Image mask = SelectionOps::Feathered(QSize(60, 200));
        // The selection covers x 0 to 59 and y -10 to 189 and so passes the mask on the left,
        // above and below; they share only x 30 to 59.
        SelectionOps::Select(document, mask, QPoint(0, -10));
        LayersPanel::Bound bound(document);
        DeleteSelect(bound, 0, true);
        const SelectionOps::State layer = SelectionOps::LayerState(document, 1);
        const SelectionOps::State before = SelectionOps::MaskState(document, 1);

        QVERIFY(DeleteByKey(bound.panel));
        QCOMPARE(bound.Stack()->count(), 1);
        const SelectionOps::State after = SelectionOps::MaskState(document, 1);
        QCOMPARE(after.rect, QRect(30, 20, 100, 90));
        for (int y = 20; y < 110; ++y)
            for (int x = 30; x < 130; ++x)
            {
                // The selection starts at y = -10, so canvas row 20 is row 30 of its image; x
                // needs no shift. From x = 60 on there is no selection and the mask's alpha stays
                // 200.
                const unsigned s = x < 60 ? SelectionOps::Alpha(mask.GetColor(x, y + 10).argb) : 0u;
                QCOMPARE(after.At(QPoint(x, y)), ((255u - s) * 200u / 255u) << 24);
            }
        QVERIFY(SelectionOps::LayerState(document, 1) == layer);

        bound.Stack()->undo();
        QVERIFY(SelectionOps::MaskState(document, 1) == before);
        bound.Stack()->redo();
        QVERIFY(SelectionOps::MaskState(document, 1) == after);
    }

    void maskGrowingOverTheSelection()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(200, 150), {0xff405060u});
        // With true the area outside the mask's rectangle counts as opaque. Removing something
        // there can only be recorded by making the mask larger.
        document->CreateMask(1, DocumentFixture::Filled(QSize(60, 60), 0xc8000000u), true);
        document->SetMaskOffset(1, QPoint(40, 40));
        // Left of and above the mask, and partly off the canvas.
        const Image mask = SelectionOps::Feathered(QSize(60, 55));
        SelectionOps::Select(document, mask, QPoint(-10, 5));
        LayersPanel::Bound bound(document);
        DeleteSelect(bound, 0, true);
        const SelectionOps::State before = SelectionOps::MaskState(document, 1);

        QVERIFY(DeleteByKey(bound.panel));
        QCOMPARE(bound.Stack()->count(), 1);
        const SelectionOps::State after = SelectionOps::MaskState(document, 1);
        // The selection cut to the canvas, joined with the mask.
        QCOMPARE(after.rect, QRect(QPoint(0, 5), QPoint(99, 99)));
        // On the canvas the selection covers x 0 to 49 and y 5 to 59, the mask x 40 to 99 and y 40
        // to 99; together that gives x 0 to 99 and y 5 to 99.
        const QRect selection(-10, 5, 60, 55);
        const QRect old(40, 40, 60, 60);
        for (int y = after.rect.top(); y <= after.rect.bottom(); ++y)
            for (int x = after.rect.left(); x <= after.rect.right(); ++x)
            {
                const QPoint point(x, y);
                // Pixels that the growth added start at 255, the old ones at 200. A point in
                // neither rectangle, such as (70, 10), must therefore come out opaque, and one
                // under s = 128 outside the old mask gets 127.
                const unsigned a = old.contains(point) ? 200u : 255u;
                const QPoint inMask = point - selection.topLeft();
                const unsigned s = selection.contains(point) ? SelectionOps::Alpha(mask.GetColor(inMask).argb) : 0u;
                QCOMPARE(after.At(point), ((255u - s) * a / 255u) << 24);
            }

        bound.Stack()->undo();
        QVERIFY(SelectionOps::MaskState(document, 1) == before);
        bound.Stack()->redo();
        QVERIFY(SelectionOps::MaskState(document, 1) == after);
        // A second undo after the redo shows that the mask shrinks back to its old rectangle
        // again, and not only the first time.
        bound.Stack()->undo();
        QVERIFY(SelectionOps::MaskState(document, 1) == before);
    }

    void grownMaskTooLarge()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(100, 100), {0xff405060u});
        document->CreateMask(1, DocumentFixture::Filled(QSize(60, 60), 0xc8000000u), true);
        // Joined with the selection at (10, 10) the mask would reach from 10 to 200059 each way,
        // which is 200050 by 200050 or about 40 thousand million pixels.
        document->SetMaskOffset(1, QPoint(200000, 200000));
        SelectionOps::Select(document, DocumentFixture::Filled(QSize(30, 30), 0xff000000u), QPoint(10, 10));
        LayersPanel::Bound bound(document);
        DeleteSelect(bound, 0, true);
        const SelectionOps::State before = SelectionOps::MaskState(document, 1);
        QString title;
        QString text;
        // The answer has to be set up before the deletion starts, because the message box is modal
        // and DeleteSelection does not return until it is closed.
        LayerListOps::AnswerModal([&](QWidget* modal) {
            title = modal->windowTitle();
            text = SelectionOps::MessageText(modal);
            LayerListOps::ClickButton(modal, QStringLiteral("Close"));
        });

        // The result is true for a failure that was shown to the user; only the empty undo stack
        // and the unchanged mask tell that nothing was done.
        QVERIFY(bound.panel.DeleteSelection(QStringLiteral("Delete selection")));
        QCOMPARE(title, QStringLiteral("Operation error"));
        QCOMPARE(text, QStringLiteral("Cannot remove mask pixels. Unexpected error occurred."));
        QCOMPARE(bound.Stack()->count(), 0);
        QVERIFY(SelectionOps::MaskState(document, 1) == before);
    }

    void eventsRunWhileTheRowsAreDeleted_data() { SelectionOps::AddWhileWorkingRows(); }
    void eventsRunWhileTheRowsAreDeleted()
    {
        // An empty value is the undisturbed case, in which the deletion must finish. With any
        // other value it must be given up and leave the layer as it was.
        QFETCH(QString, during);
        DocumentFixture fixture;
        // Several tiles each way, the selection ending inside them.
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(700, 500), {0xc8a0b0c0u});
        KLDocumentInterface* other = fixture.CreateWithLayers(QSize(10, 10), {0xff000000u});
        const Image mask = SelectionOps::Feathered(QSize(600, 450));
        const QRect selection(40, 30, 600, 450);
        SelectionOps::Select(document, mask, selection.topLeft());
        LayersPanel::Bound bound(document);
        DeleteSelect(bound, 0, false);
        const SelectionOps::State before = SelectionOps::LayerState(document, 1);
        // The stack may go away while the deletion runs, and the guarded pointer then turns null,
        // which is why it is tested before the count is read.
        QPointer<KeloUndoStack> stack = bound.Stack();

        bool result = false;
        const auto remove = [&] { result = bound.panel.DeleteSelection(QStringLiteral("Delete selection")); };
        QVERIFY(DuringCallSupport::DuringCall(remove, [&] {
            SelectionOps::HappenWhileWorking(during, bound.panel, bound.view, document, other);
        }));
        QVERIFY(result);
        if (stack)
            QCOMPARE(stack->count(), during.isEmpty() ? 1 : 0);
        // The document is not touched again after this case, so the return has to stand before the
        // next read of the layer.
        if (during == "closed")
            return;
        const SelectionOps::State after = SelectionOps::LayerState(document, 1);
        if (!during.isEmpty())
        {
            QVERIFY(after == before);
            return;
        }
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 700; ++x)
            {
                const QPoint point(x, y);
                const QPoint inMask = point - selection.topLeft();
                // The lookup is made only inside the selection. For the point (0, 0) the position
                // would be (-40, -30), which the selection's image does not have.
                const unsigned s = selection.contains(point) ? SelectionOps::Alpha(mask.GetColor(inMask).argb) : 0u;
                QCOMPARE(after.At(point), ((255u - s) * 200u / 255u) << 24 | 0xa0b0c0u);
            }
        stack->undo();
        QVERIFY(SelectionOps::LayerState(document, 1) == before);
        stack->redo();
        QVERIFY(SelectionOps::LayerState(document, 1) == after);
    }

    void failureWhileTheStepIsBuilt_data()
    {
        // Chooses what the document throws. An exception derived from std::exception ends in the
        // panel, which logs it and returns true; an int is logged as well but goes on to the
        // caller.
        QTest::addColumn<bool>("standard");
        QTest::newRow("std::exception") << true;
        QTest::newRow("int") << false;
    }
    void failureWhileTheStepIsBuilt()
    {
        QFETCH(bool, standard);
        DocumentFixture fixture;
        SelectionOps::FailingLayerDocument document(standard, 64, 0xc8102030u, 2);
        SelectionOps::Select(&document, DocumentFixture::Filled(QSize(20, 20), 0xff000000u), QPoint(5, 5));
        LayersPanel::Bound bound(&document);
        QCOMPARE(bound.view.GetModel()->rowCount(), 1);
        DeleteSelect(bound, 0, false);
        // Armed only after the selection and the binding are done, so that the failure falls into
        // the deletion and not into the preparation.
        document.armed = true;
        if (standard)
        {
            // An expected message that does not arrive fails the test, so this also checks the
            // logging. The four backslashes reach the expression as two and match a single one in
            // the source path.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                                 "Unexpected exception: .*src\\\\layerswidget.*layer gone")));
            QVERIFY(bound.panel.DeleteSelection(QStringLiteral("Delete selection")));
        }
        else
        {
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral("Unexpected unknown exception: .*src\\\\layerswidget")));
            bool thrown = false;
            try
            {
                bound.panel.DeleteSelection(QStringLiteral("Delete selection"));
            }
            catch (int)
            {
                thrown = true;
            }
            QVERIFY(thrown);
        }
        document.armed = false;
        QCOMPARE(bound.Stack()->count(), 0);
        // Both ways out of the failed deletion must have given back the locks taken on the
        // document.
        QCOMPARE(document.locks.load(), 0);
        // The panel lets go of the view first and the view of the document after it, so that
        // neither is left holding something already released.
        bound.panel.setDocumentView(nullptr);
        bound.view.SetDocument(nullptr);
    }
};

VARNEX_TEST_MAIN(tst_LayersDeleteSelection)
#include "tst_layersdeleteselection.moc"
