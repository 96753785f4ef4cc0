// The invert adjustment on factory documents in real views: its menu entry
// and when it is enabled, a raster layer whole and through a soft selection,
// layer masks whole, inside a selection and grown by one, the type alone of
// an empty mask, empty areas, cancelling in the progress dialog while the
// run is held before its first tile, apply-last, and undo and redo of every
// change byte for byte.
#include "AdjustmentsDialogStage.h"
#include "AdjustmentsTestSupport.h"
#include "KLAdjustmentConstants.h"
#include "KLApplyLast.h"
#include "KLInvert.h"
#include "KLOperationProgressDlg.h"
#include "KLPosterize.h"
#include "KeloUndoStack.h"
#include "PushFailureTestSupport.h"
#include "private/KLInvertSeam.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>

#include <memory>

using namespace AdjustmentsTest;

namespace
{
// The stage, a document of a 200 by 200 pattern layer in its view, and the
// invert with its menu entry and the apply-last command.
struct InvertStage
{
    // The order is menu entries first, then the document with its 200 by 200 canvas, then the
    // history of that document's view. The stage is a member, so it exists before this body runs
    // and the invert's entry can land in its menu.
    InvertStage()
    {
        invert = std::make_unique<KLInvert>();
        invert->CreateActions();
        applyLast = std::make_unique<Adjustment::KLApplyLast>();
        applyLast->CreateActions();
        document = stage.Open(documents, QSize(200, 200));
        history = stage.ViewOf(document)->GetHistory();
    }
    // Resets the invert before the apply-last command. Left to the members themselves, the reverse
    // of the declaration order would destroy applyLast first. The stage and the documents go after
    // this body, so both are still there while the two commands are torn down.
    ~InvertStage()
    {
        invert.reset();
        applyLast.reset();
    }

    void SetLayer(quint32 word) { SetLayer(Filled(200, 200, word)); }
    void SetLayer(const Image& image)
    {
        {
            // The inner block ends the write lock before LayerDataChangedExternal announces the
            // new pixels, so the announcement is not made while this function still holds the
            // layer.
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = image;
        }
        document->LayerDataChangedExternal(1);
    }

    Image Mask()
    {
        // The returned copy is made before the locker goes out of scope, so the mask is read
        // entirely under the lock and the caller can compare it later without one.
        KLDocumentLayerLockerForRead locker(document, 1);
        return *document->GetMaskImage(1);
    }

    bool MaskType()
    {
        // Starts as false, so the result is defined even if the call leaves the argument alone.
        bool type = false;
        document->GetMaskType(1, type);
        return type;
    }

    void Select(const QRect& area, quint8 weight)
    {
        // A selection weight travels in the top byte of a pixel word: 255 becomes 0xFF000000 and
        // 128 becomes 0x80000000. The mask is only as large as the area, and its top left corner
        // places it on the canvas, so negative positions work too.
        document->SetSelectionMask(Filled(area.width(), area.height(), quint32(weight) << 24), area.topLeft());
        document->EndEditSelection();
    }

    DocumentFixture documents;
    DialogStage stage;
    std::unique_ptr<KLInvert> invert;
    std::unique_ptr<Adjustment::KLApplyLast> applyLast;
    KLDocumentInterface* document = nullptr;
    KeloUndoStack* history = nullptr;
};

void InvertMaskSlot(KLInvert& invert)
{
    // The slot is reached by name through the meta-object, and a name that is not found makes the
    // call return false. QVERIFY returns from this helper and not from the test that called it:
    // the test is marked as failed but goes on.
    QVERIFY(QMetaObject::invokeMethod(&invert, "OnInvertMask"));
}

quint32 Inverted(quint32 word)
{
    // The exclusive or turns each colour byte c into 255 - c and keeps the alpha byte: 0x80FFC80A
    // gives 0x800037F5. Applied twice it gives the word it started from, which the apply-last
    // check relies on.
    return word ^ 0x00FFFFFFu;
}

// Closes the message boxes that turn up and keeps their texts; the progress
// dialog of a run is left to end by itself.
class InvertMessageCloser : public ImageOperationTest::ModalCloser
{
public:
    InvertMessageCloser()
        : ModalCloser(LeaveProgress)
    {
    }
};

// Holds the pixel run before its first tile until released.
class InvertHold
{
public:
    InvertHold()
    {
        // The hook reports that a run has arrived and then blocks it on the gate. The thread that
        // opens the gate has to be a different one, here the test's own with its timer. The lambda
        // captures this, so it must be taken out before the object dies.
        KLInvertSeam::SetBeforeRun([this] {
            started.release();
            gate.acquire();
        });
    }
    ~InvertHold()
    {
        // Opens the gate first, with permits to spare, so that a run still held can end even when
        // the test left early through a failed check. After that the hook is removed, and later
        // runs are not held.
        gate.release(100);
        KLInvertSeam::SetBeforeRun(nullptr);
    }
    // Counts the runs that have reached the hook. Taking one permit from it proves that a run is
    // waiting, while gate hands out the permits that let such a run go on.
    QSemaphore started;
    QSemaphore gate;
};
} // namespace

// Apart from the _data tables, each test builds an InvertStage of its own, so its history starts
// empty and the step counts below are absolute numbers. The tests share no state except the seam's
// hook, which InvertHold sets and clears within one test.
class tst_Invert : public QObject
{
    Q_OBJECT
private slots:
    void menuEntry()
    {
        InvertStage s;
        QAction* action = s.invert->GetAction();
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Invert"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
        const QList<QAction*> entries = s.stage.menu->actions();
        const int at = entries.indexOf(action);
        // Rules out both -1, the entry missing from the menu, and 0, the entry with nothing before
        // it. The lookup of its predecessor in the next check needs at least 1.
        QVERIFY(at > 0);
        QVERIFY(entries.at(at - 1)->isSeparator());
        // A new session holds just role 0 with the value 1. There are no parameters to edit, which
        // is why the base session has no widget either.
        QCOMPARE(s.invert->GetSessionData(s.invert->CreateSession()), Block({{0, QVariant(1)}}));
        QVERIFY(!s.invert->GetSessionWidget(Adjustment::BaseSessionID));
    }

    void enabled_data()
    {
        // The change is a small command line that enabled() takes apart: the first word says what
        // to do, a digit after "lock " or "rows " is its argument, and a closing "mask" also makes
        // the layer's mask the target. An empty string leaves the raster layer as opened.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("raster layer") << "" << true;
        QTest::newRow("transparency locked") << "lock 1" << false;
        QTest::newRow("pixels locked") << "lock 2" << false;
        QTest::newRow("position locked") << "lock 4" << true;
        QTest::newRow("all locked") << "lock 8" << false;
        QTest::newRow("all locked, mask selected") << "lock 8 mask" << true;
        QTest::newRow("text layer") << "text" << false;
        QTest::newRow("text layer, mask selected") << "text mask" << true;
        QTest::newRow("two rows") << "rows 2" << false;
        QTest::newRow("no row") << "rows 0" << false;
        QTest::newRow("document locked") << "locked" << false;
        QTest::newRow("document locked, mask selected") << "locked mask" << false;
    }

    void enabled()
    {
        QFETCH(QString, change);
        QFETCH(bool, enabled);
        InvertStage s;
        // Waits until the entry is enabled before changing anything. Otherwise a row that expects
        // false could pass merely because the entry had not been updated yet.
        QTRY_VERIFY(s.invert->GetAction()->isEnabled());
        KLDocumentInterface* document = s.document;
        if (change.startsWith(QLatin1String("text")))
        {
            QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
            s.stage.SelectRows(document, {0});
        }
        if (change.endsWith(QLatin1String("mask")))
        {
            // Layers are counted from 1 here and rows of the view from 0, so the row of a layer is
            // index - 1. In the text case the document has two layers and the mask goes on the
            // second.
            const uint index = change.startsWith(QLatin1String("text")) ? 2 : 1;
            document->CreateMask(index, Filled(20, 20, 0xFF000000u), false);
            s.stage.ViewOf(document)->GetModel()->SetMaskSelected(index - 1, true);
            s.stage.SelectRows(document, {int(index) - 1});
        }
        // The space in "lock " keeps this branch apart from "locked", which locks the document
        // instead of the layer. Character 5 is the flag: "lock 8 mask" gives 8. The mask is
        // already in place by now, so the lock does not cover its creation.
        if (change.startsWith(QLatin1String("lock ")))
            QVERIFY(document->SetLockFlags(1, change.mid(5, 1).toUInt()));
        if (change == QLatin1String("rows 2"))
        {
            document->AddLayer(QStringLiteral("Second"), Filled(200, 200, 0xFF000000u));
            s.stage.SelectRows(document, {0, 1});
        }
        if (change == QLatin1String("rows 0"))
            s.stage.SelectRows(document, {});
        // The document stays locked while both checks below run. CanActivate is asked directly and
        // must answer at once; the menu entry may follow later through the event loop, so it is
        // polled.
        if (change.startsWith(QLatin1String("locked")))
            document->Lock();
        QCOMPARE(s.invert->CanActivate(), enabled);
        QTRY_COMPARE(s.invert->GetAction()->isEnabled(), enabled);
        if (change.startsWith(QLatin1String("locked")))
            document->Unlock();
    }

    void layerPixels_data()
    {
        QTest::addColumn<quint32>("before");
        QTest::addColumn<quint32>("after");
        // Byte by byte: blue 0x0A becomes 0xF5, green 0xC8 becomes 0x37, red 0xFF becomes 0x00,
        // and alpha 0x80 stays. The second row shows that the colour of a fully transparent pixel
        // is inverted as well, and its alpha stays 0.
        QTest::newRow("(10, 200, 255, 128)") << 0x80FFC80Au << 0x800037F5u;
        QTest::newRow("transparent keeps alpha 0") << 0x00102030u << 0x00EFDFCFu;
    }

    void layerPixels()
    {
        QFETCH(quint32, before);
        QFETCH(quint32, after);
        InvertStage s;
        s.SetLayer(before);
        s.invert->GetAction()->trigger();
        // Looks at the last pixel of the layer, so a run that stopped short of the right or bottom
        // edge would show. The count of 1 that follows also proves that SetLayer itself leaves no
        // step in the history.
        QCOMPARE(PixelAt(DialogStage::LayerPixels(s.document, 1), 199, 199), after);
        QCOMPARE(s.history->count(), 1);
        QCOMPARE(s.history->undoText(), QStringLiteral("Invert"));
    }

    void layerWholeUndoRedo()
    {
        InvertStage s;
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(s.document, 1));
        s.invert->GetAction()->trigger();
        QVector<quint32> inverted = original;
        for (quint32& word : inverted)
            word = Inverted(word);
        QCOMPARE(Pixels(DialogStage::LayerPixels(s.document, 1)), inverted);
        QCOMPARE(s.history->count(), 1);
        // After the run the document must be unlocked again; a lock left behind would disable the
        // menu entry, as the rows of enabled() show.
        QVERIFY(!s.document->GetLockState());
        s.history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(s.document, 1)), original);
        s.history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(s.document, 1)), inverted);
        QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment (Invert)"));
        // Apply-last inverts whatever is selected then: back to the original.
        s.applyLast->GetAction()->trigger();
        QCOMPARE(s.history->count(), 2);
        QCOMPARE(Pixels(DialogStage::LayerPixels(s.document, 1)), original);
    }

    void layerSoftSelection()
    {
        InvertStage s;
        s.SetLayer(0xFF000000u);
        // Weight 128 over (20, 30)-(69, 79), weight 0 right of it.
        Image selection = Filled(100, 50, 0);
        // Writes the mask row by row: 100 words of 4 bytes make the 400 bytes passed as the
        // length. Columns 0 to 49 get the weight 128, and columns 50 to 99 stay at 0.
        for (int y = 0; y < 50; ++y)
        {
            QVector<quint32> row(100, 0);
            for (int x = 0; x < 50; ++x)
                row[x] = 0x80000000u;
            selection.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), 400);
        }
        s.document->SetSelectionMask(selection, QPoint(20, 30));
        s.document->EndEditSelection();
        // The mask is 100 wide, but columns without weight do not count, so the bounding rectangle
        // is 50 wide.
        QCOMPARE(s.document->GetSelectionBoundingRect(), QRect(20, 30, 50, 50));
        const QVector<quint32> before = Pixels(DialogStage::LayerPixels(s.document, 1));
        s.invert->GetAction()->trigger();
        const Image after = DialogStage::LayerPixels(s.document, 1);
        // Black inverts to 255, and the weight 128 of 255 takes it 128 steps of the way, which is
        // 0x80 in each colour byte; alpha stays 0xFF. The two points are the corners of the
        // weighted area, 20 + 49 = 69 and 30 + 49 = 79, and the three after them lie one pixel
        // outside it.
        QCOMPARE(PixelAt(after, 20, 30), 0xFF808080u);
        QCOMPARE(PixelAt(after, 69, 79), 0xFF808080u);
        QCOMPARE(PixelAt(after, 70, 30), 0xFF000000u);
        QCOMPARE(PixelAt(after, 19, 30), 0xFF000000u);
        QCOMPARE(PixelAt(after, 20, 80), 0xFF000000u);
        QCOMPARE(s.history->count(), 1);
        s.history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(s.document, 1)), before);
        s.history->redo();
        QCOMPARE(PixelAt(DialogStage::LayerPixels(s.document, 1), 40, 50), 0xFF808080u);
    }

    void emptyAreas_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<bool>("refused");
        // The layer covers 0 to 199, so a selection starting at 250 misses it. The second row ends
        // at -31, left of and above the canvas. In the third the mask covers 0 to 99 and the
        // selection 150 to 169: they do not meet, but a mask can grow on the canvas, so the run
        // goes ahead.
        QTest::newRow("layer: selection outside the layer") << false << QRect(250, 250, 20, 20) << true;
        QTest::newRow("mask: selection outside the canvas") << true << QRect(-50, -50, 20, 20) << true;
        QTest::newRow("mask: selection beyond the layer, on the canvas") << true << QRect(150, 150, 20, 20) << false;
    }

    void emptyAreas()
    {
        QFETCH(bool, mask);
        QFETCH(QRect, selection);
        QFETCH(bool, refused);
        InvertStage s;
        if (mask)
        {
            // A layer of half the canvas, its mask over it.
            s.SetLayer(Filled(100, 100, 0xFF112233u));
            QVERIFY(s.document->CreateMask(1, Filled(100, 100, 0), false));
        }
        s.Select(selection, 255);
        // Has to exist before the invert starts, since it is what closes the message box of a
        // refused run; the test has no other way to dismiss it.
        InvertMessageCloser closer;
        if (mask)
            InvertMaskSlot(*s.invert);
        else
            s.invert->GetAction()->trigger();
        if (refused)
        {
            QTRY_COMPARE(closer.shown.size(), 1);
            QVERIFY2(closer.shown.first().contains(QStringLiteral("Cannot apply Invert to an empty area.")),
                     qPrintable(closer.shown.first()));
            // A refusal leaves no trace: no step in the history, and the apply-last entry still
            // names no adjustment.
            QCOMPARE(s.history->count(), 0);
            QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment"));
        }
        else
        {
            QCOMPARE(s.history->count(), 1);
            QCOMPARE(closer.shown.size(), 0);
        }
    }

    void maskWhole()
    {
        InvertStage s;
        // Values 0 and 200 with colour bytes that must stay.
        Image mask = Filled(100, 100, 0x00123456u);
        QVector<quint32> row(100);
        // A mask keeps its value in the top byte of the word. Half the columns hold 0 and half 200
        // (0xC8), with different colour bytes, so the test can tell an inversion of the value from
        // one of the whole word.
        for (int x = 0; x < 100; ++x)
            row[x] = x < 50 ? 0x00123456u : 0xC8654321u;
        for (int y = 0; y < 100; ++y)
            mask.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), 400);
        QVERIFY(s.document->CreateMask(1, mask, false));
        const QVector<quint32> before = Pixels(s.Mask());
        // Through the menu entry with the mask as the target.
        s.stage.ViewOf(s.document)->GetModel()->SetMaskSelected(0, true);
        QTRY_VERIFY(s.invert->GetAction()->isEnabled());
        s.invert->GetAction()->trigger();
        // Value 0 becomes 255 and value 200 becomes 55 (0x37), while the colour bytes 123456 and
        // 654321 stay. This is the reverse of the layer case, where the colours change and the top
        // byte stays. With the whole mask inverted its type flips too, from false to true.
        QCOMPARE(PixelAt(s.Mask(), 10, 10), 0xFF123456u);
        QCOMPARE(PixelAt(s.Mask(), 60, 10), 0x37654321u);
        QVERIFY(s.MaskType());
        QCOMPARE(s.document->GetMaskOffset(1), QRect(0, 0, 100, 100));
        QCOMPARE(s.history->count(), 1);
        QCOMPARE(s.history->undoText(), QStringLiteral("Invert"));
        const QVector<quint32> inverted = Pixels(s.Mask());
        s.history->undo();
        QCOMPARE(Pixels(s.Mask()), before);
        QVERIFY(!s.MaskType());
        s.history->redo();
        QCOMPARE(Pixels(s.Mask()), inverted);
        QVERIFY(s.MaskType());
        QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment (Invert)"));
    }

    void emptyMaskFlipsItsType()
    {
        InvertStage s;
        // A mask made from an empty image has no pixels to invert, so the flip of its type is the
        // whole change, and it still has to be one step that can be undone.
        QVERIFY(s.document->CreateMask(1, Image(), false));
        InvertMaskSlot(*s.invert);
        QVERIFY(s.MaskType());
        QCOMPARE(s.history->count(), 1);
        QCOMPARE(s.history->undoText(), QStringLiteral("Invert"));
        // Apply-last is not told.
        QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment"));
        s.history->undo();
        QVERIFY(!s.MaskType());
        s.history->redo();
        QVERIFY(s.MaskType());
    }

    // A push that throws leaves the mask's type and no step; the command
    // the stack never took is deleted (the leak checker sees it).
    void emptyMaskFlipRefusedByTheStack()
    {
        InvertStage s;
        QVERIFY(s.document->CreateMask(1, Image(), false));
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(s.history, true);
        // The slot is invoked here and not through InvertMaskSlot, so the macro wraps the very
        // call that throws. The connection is cut right afterwards, and the checks then see the
        // type back at false and an empty history.
        QVERIFY_EXCEPTION_THROWN(QMetaObject::invokeMethod(s.invert.get(), "OnInvertMask"), std::runtime_error);
        QObject::disconnect(throwing);
        QVERIFY(!s.MaskType());
        QCOMPARE(s.history->count(), 0);
    }

    void noMaskDoesNothing()
    {
        InvertStage s;
        // The slot is called directly, without regard to whether a menu entry would allow it, so
        // it has to cope by itself with a layer that has no mask.
        InvertMaskSlot(*s.invert);
        QCOMPARE(s.history->count(), 0);
    }

    void maskGrown_data()
    {
        QTest::addColumn<bool>("type");
        QTest::newRow("type clear: outside counts as 0") << false;
        QTest::newRow("type set: outside counts as 255") << true;
    }

    void maskGrown()
    {
        QFETCH(bool, type);
        InvertStage s;
        QVERIFY(s.document->CreateMask(1, Filled(100, 100, 0x00000000u), type));
        const QVector<quint32> before = Pixels(s.Mask());
        // The mask covers 0 to 99 and the selection 50 to 149, so they overlap in one quarter of
        // the mask and the result has to grow to 0 to 149, which is 150 by 150.
        s.Select(QRect(50, 50, 100, 100), 255);
        InvertMaskSlot(*s.invert);
        QCOMPARE(s.document->GetMaskOffset(1), QRect(0, 0, 150, 150));
        // New pixels start from what the mask's type says about the area outside it: 0 for false,
        // 255 for true. The selected ones are then inverted, so with the type set (120, 120) ends
        // at 0 and (120, 10) at 255.
        const quint32 fill = type ? 0xFF000000u : 0u;
        const Image mask = s.Mask();
        QCOMPARE(PixelAt(mask, 10, 10), 0u);               // old mask, not selected
        QCOMPARE(PixelAt(mask, 60, 60), 0xFF000000u);      // old mask, selected
        QCOMPARE(PixelAt(mask, 120, 120), fill ^ 0xFF000000u); // new part, selected
        QCOMPARE(PixelAt(mask, 120, 10), fill);            // new part, not selected
        QCOMPARE(PixelAt(mask, 10, 120), fill);
        // Only part of the mask was inverted, so the type stays as it was; compare maskWhole,
        // where it flips.
        QCOMPARE(s.MaskType(), type);
        QCOMPARE(s.history->count(), 1);
        QCOMPARE(s.history->undoText(), QStringLiteral("Invert"));
        s.history->undo();
        QCOMPARE(s.document->GetMaskOffset(1), QRect(0, 0, 100, 100));
        QCOMPARE(Pixels(s.Mask()), before);
        s.history->redo();
        QCOMPARE(s.document->GetMaskOffset(1), QRect(0, 0, 150, 150));
        QCOMPARE(Pixels(s.Mask()), Pixels(mask));
    }

    void maskInsideSelection()
    {
        InvertStage s;
        QVERIFY(s.document->CreateMask(1, Filled(200, 200, 0x64000000u), false));
        const QVector<quint32> before = Pixels(s.Mask());
        s.Select(QRect(10, 20, 50, 40), 255);
        InvertMaskSlot(*s.invert);
        const Image mask = s.Mask();
        QCOMPARE(s.document->GetMaskOffset(1), QRect(0, 0, 200, 200));
        // 0x64 is 100 and 255 - 100 is 155, or 0x9B. The selection runs from (10, 20) to (59, 59);
        // the first two points are its corners and the next two lie one column outside. It fits
        // within the mask, so the mask does not grow.
        QCOMPARE(PixelAt(mask, 10, 20), 0x9B000000u);
        QCOMPARE(PixelAt(mask, 59, 59), 0x9B000000u);
        QCOMPARE(PixelAt(mask, 60, 59), 0x64000000u);
        QCOMPARE(PixelAt(mask, 9, 20), 0x64000000u);
        QVERIFY(!s.MaskType());
        s.history->undo();
        QCOMPARE(Pixels(s.Mask()), before);
        s.history->redo();
        QCOMPARE(Pixels(s.Mask()), Pixels(mask));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::newRow("layer") << false;
        QTest::newRow("mask") << true;
    }

    void cancelChangesNothing()
    {
        QFETCH(bool, mask);
        InvertStage s;
        KLPosterize previous;
        // Puts another adjustment in the apply-last entry first. Were a cancelled invert recorded,
        // the entry would name it instead of Posterize at the end.
        s.applyLast->SetLastAdjustment(&previous);
        if (mask)
            QVERIFY(s.document->CreateMask(1, Filled(200, 200, 0x40000000u), false));
        const QVector<quint32> layer = Pixels(DialogStage::LayerPixels(s.document, 1));
        const QVector<quint32> maskBefore = mask ? Pixels(s.Mask()) : QVector<quint32>();
        InvertHold hold;
        QString label;
        QTimer watch;
        // Runs in the event loop that turns while the progress dialog is open. The dialog is
        // tested before the semaphore, because the run reports itself once and a permit taken
        // without a dialog to reject would be lost. Reject comes before the gate opens, so the run
        // wakes up already cancelled.
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<KLOperationProgressDlg*>(QApplication::activeModalWidget());
            if (!dialog || !hold.started.tryAcquire())
                return;
            label = dialog->GetProgressLabel();
            dialog->Reject();
            hold.gate.release();
        });
        // Must be started before the invert, which comes back only after its run has ended; the
        // timer is what ends the wait at the gate.
        watch.start(10);
        if (mask)
            InvertMaskSlot(*s.invert);
        else
            s.invert->GetAction()->trigger();
        watch.stop();
        // Also proves that the cancel took place: the label stays empty if the timer never met the
        // dialog and a held run, and the checks below would then say nothing about cancelling.
        QCOMPARE(label, QStringLiteral("Invert:"));
        QCOMPARE(s.history->count(), 0);
        QCOMPARE(Pixels(DialogStage::LayerPixels(s.document, 1)), layer);
        if (mask)
        {
            QCOMPARE(Pixels(s.Mask()), maskBefore);
            QVERIFY(!s.MaskType());
        }
        QCOMPARE(s.applyLast->GetAction()->text(), QStringLiteral("Last adjustment (Posterize)"));
    }

    void jobsKeepAlpha()
    {
        InvertStage s;
        const QString session = s.invert->CreateSession();
        Image image = Filled(130, 130, 0x80FFC80Au);
        QVERIFY(s.invert->Apply(session, &image, QRect(0, 0, 130, 130), QSize()));
        QCOMPARE(PixelAt(image, 129, 129), 0x800037F5u);
        // This format stores the colours without multiplying them by alpha, so a pixel of alpha 0
        // keeps its colour bytes and the test can see them inverted.
        QImage picture(3, 3, QImage::Format_ARGB32);
        picture.fill(0x00102030u);
        QVERIFY(s.invert->Apply(session, &picture, picture.rect(), QSize()));
        QCOMPARE(quint32(picture.pixel(2, 2)), 0x00EFDFCFu);
    }
};

VARNEX_TEST_MAIN(tst_Invert)
#include "tst_invert.moc"
