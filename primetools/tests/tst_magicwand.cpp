// The magic wand's clicks: the fills over a small document of known pixels,
// the selection modes against no, hard and soft selections with their
// warnings, presses outside the canvas, awkward documents and layers, the
// picture below an adjustment layer read under its lock, and a failing apply.

#include "HeldPlane.h"
#include "MagicWandTestSupport.h"
#include "TestAdjustment.h"

#include <QtWidgets/QComboBox>

#include <new>

using namespace MagicWandTest;
using SelectionClipboardTest::BoxAnswerer;
using SelectionClipboardTest::ReadSelection;
using SelectionClipboardTest::SelectionState;

namespace
{
using WandValue = std::function<quint8(int x, int y)>;

bool WandInSmall(int x, int y)
{
    return kSmallLayer.contains(x, y);
}

// The selected pixels of each kind of fill, 255 where selected.
WandValue WandFill(const QString& kind)
{
    // The lambda copies kind, so the returned function stays usable after the caller's string is
    // gone. A kind that matches none of the branches, "all" among them, leaves on true and selects
    // the whole plane, so a new kind needs a branch of its own.
    return [kind](int x, int y) -> quint8 {
        const bool off = QPoint(x, y) == kOffPixel;
        const bool barrier = x == kBarrierX;
        bool on = true;
        if (kind == QLatin1String("left-no-off"))
            on = x < kBarrierX && !off;
        else if (kind == QLatin1String("left"))
            on = x < kBarrierX;
        else if (kind == QLatin1String("a-no-off"))
            on = !barrier && !off;
        else if (kind == QLatin1String("a"))
            on = !barrier;
        else if (kind == QLatin1String("a-no-off-no-c"))
            on = !barrier && !off && !WandInSmall(x, y);
        else if (kind == QLatin1String("a-no-c"))
            on = !barrier && !WandInSmall(x, y);
        else if (kind == QLatin1String("not-c"))
            on = !WandInSmall(x, y);
        return on ? 255 : 0;
    };
}

const QPointF kWandSeed(2.5, 3.5);
// A seed of the left region whose press point lies off the held selection.
const QPointF kWandSeedOffSelection(1.2, 4.2);
// Covers columns 3 to 8 and rows 2 to 4. Both seeds above fall in pixels to the left of it, (2, 3)
// and (1, 4).
const QRect kWandHeld(3, 2, 6, 3);
} // namespace

// Each test builds its own document, view and tool, so the step counts below start from an empty
// stack. A BoxAnswerer stands ready before the clicks and collects the message boxes as
// "title|text", which lets a test also demand that none appeared.
class TestMagicWand : public QObject
{
    Q_OBJECT

private slots:
    void fills_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<bool>("contiguous");
        QTest::addColumn<int>("tolerance");
        // The name of the expected fill, which WandFill turns into pixel values.
        QTest::addColumn<QString>("kind");
        // Layer 0 samples all layers, 2 the regions, 1 the small layer.
        QTest::newRow("regions contiguous 0") << 2 << true << 0 << "left-no-off";
        // Tolerances 31 and 32 sit on either side of the edge: at 31 the odd pixel is still left
        // out, at 32 it joins the fill. The limit itself therefore counts as a match.
        QTest::newRow("regions contiguous 31") << 2 << true << 31 << "left-no-off";
        QTest::newRow("regions contiguous 32") << 2 << true << 32 << "left";
        // At full tolerance the barrier matches too, so even a contiguous fill crosses it and
        // takes the whole canvas.
        QTest::newRow("regions contiguous 255") << 2 << true << 255 << "all";
        QTest::newRow("regions anywhere 0") << 2 << false << 0 << "a-no-off";
        QTest::newRow("regions anywhere 31") << 2 << false << 31 << "a-no-off";
        QTest::newRow("regions anywhere 32") << 2 << false << 32 << "a";
        QTest::newRow("regions anywhere 255") << 2 << false << 255 << "all";
        QTest::newRow("all layers contiguous 0") << 0 << true << 0 << "left-no-off";
        // Without contiguity the fill also finds matches beyond the barrier, and there the small
        // layer shows in the combined picture and must be left out. The contiguous row above never
        // gets that far.
        QTest::newRow("all layers anywhere 0") << 0 << false << 0 << "a-no-off-no-c";
        QTest::newRow("all layers anywhere 32") << 0 << false << 32 << "a-no-c";
        QTest::newRow("all layers contiguous 255") << 0 << true << 255 << "all";
        // The small layer is transparent at the seed: only alpha 0 matches.
        QTest::newRow("small layer contiguous 0") << 1 << true << 0 << "not-c";
        // Even the widest tolerance does not carry a transparent seed over to the small layer's
        // own pixels, so the result is the same as at 0.
        QTest::newRow("small layer anywhere 255") << 1 << false << 255 << "not-c";
    }

    void fills()
    {
        QFETCH(int, layer);
        QFETCH(bool, contiguous);
        QFETCH(int, tolerance);
        QFETCH(QString, kind);
        WandBench bench;
        BoxAnswerer boxes;
        if (layer != 0)
            bench.shown->SelectLayer(layer);
        else
            QVERIFY(CompositeProbe::Settle(bench.document));
        // Row value 0 stands for sampling all layers; any other value is the index of the layer
        // selected above, which is then sampled alone.
        bench.Use(layer == 0, contiguous, tolerance);
        bench.Click(kWandSeed);

        const WandValue value = WandFill(kind);
        // The expected state comes from one function twice: Bound derives the rectangle and
        // Expected the pixels inside it. The selection must therefore be cropped to the fill and
        // not merely have the right pixels on a larger plane.
        const SelectionState expected = Expected(Bound(value), value);
        const SelectionState done = ReadSelection(bench.document);
        QCOMPARE(done.geometry, expected.geometry);
        QCOMPARE(done.pixels, expected.pixels);
        // Press and release together make a single step, and by then the lock and the shortcuts
        // are back as they were.
        QCOMPARE(bench.Stack()->count(), 1);
        QCOMPARE(bench.Stack()->command(0)->text(), QStringLiteral("Apply magic wand"));
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(!bench.document->GetLockState());
        QVERIFY(bench.ShortcutsOn());

        // There was no selection before the click, so undo must leave none; redo must bring back
        // the same rectangle and pixels, not just some selection.
        bench.Stack()->undo();
        QVERIFY(!bench.document->HasSelection());
        bench.Stack()->redo();
        QVERIFY(ReadSelection(bench.document) == done);
    }

    void modes_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("warning");
        // held: 0 no selection, 255 a hard one, 100 a soft one over kWandHeld.
        const char* const buttons[4] = {"add", "intersect", "subtract", "replace"};
        // The operation numbers are 0 add, 1 intersect, 2 subtract and 3 replace. The button names
        // in modes() and its switch follow the same order, so they must change together.
        for (int op = 0; op < 4; ++op)
        {
            for (int held : {0, 255, 100})
            {
                QString warning;
                // With a held strength of 100, intersecting gives min(255, 100) = 100 and
                // subtracting leaves 100 outside the region and 0 inside, so no pixel passes the
                // half. Adding and replacing both contain the region's 255 and need no warning.
                if (held == 100 && (op == 1 || op == 2))
                    warning = QStringLiteral(
                        "Varnex|Warning. No pixels are more than 50% selected.\nThe selection edges will not be visible.");
                QTest::addRow("%s over %d", buttons[op], held) << op << held << warning;
            }
        }
    }

    void modes()
    {
        QFETCH(int, op);
        QFETCH(int, held);
        QFETCH(QString, warning);
        WandBench bench;
        BoxAnswerer boxes;
        bench.Use(false, true, 0);
        // For held 0 nothing is set, so the document really has no selection rather than an empty
        // one.
        if (held)
            SelectionClipboardTest::SelectRect(bench.document, kWandHeld, quint8(held));
        const char* const buttons[4] = {"m_pUnite", "m_pIntersect", "m_pSubtract", "m_pReplace"};
        bench.Setting<QToolButton>(buttons[op])->click();
        QVERIFY(bench.Setting<QToolButton>(buttons[op])->isChecked());
        // The press has to miss the held rectangle: on a held pixel stronger than 127 it would
        // take hold of the selection instead of filling, and the rows with 255 would test a
        // removal.
        bench.Click(kWandSeedOffSelection);

        const WandValue region = WandFill(QStringLiteral("left-no-off"));
        const QRect regionRect = Bound(region);
        auto heldAt = [held](int x, int y) -> int { return kWandHeld.contains(x, y) ? held : 0; };
        // Without a selection every mode replaces.
        const int effective = held ? op : 3;
        // The sums are made in int and clamped before narrowing: adding 255 and 100 gives 355 and
        // ends at 255, subtracting 255 from 100 gives -155 and ends at 0. Narrowed first, they
        // would wrap.
        const WandValue value = [&](int x, int y) -> quint8 {
            const int r = region(x, y);
            const int s = heldAt(x, y);
            switch (effective)
            {
            case 0:
                return quint8(qMin(255, r + s));
            case 1:
                return quint8(qMin(r, s));
            case 2:
                return quint8(qMax(0, s - r));
            default:
                return quint8(r);
            }
        };
        // Adding keeps the united rectangles; the others crop to what is left.
        const QRect geometry = effective == 0 ? (regionRect | kWandHeld) : Bound(value);
        const SelectionState expected = Expected(geometry, value);
        const SelectionState done = ReadSelection(bench.document);
        QCOMPARE(done.has, expected.has);
        QCOMPARE(done.geometry, expected.geometry);
        QCOMPARE(done.pixels, expected.pixels);
        // Joining the boxes makes an unexpected extra one fail the row, and an empty warning
        // matches only when no box appeared.
        QCOMPARE(boxes.boxes.join(QLatin1Char(';')), warning);
        // The step is recorded even in the rows that warn.
        QCOMPARE(bench.Stack()->count(), 1);

        // Undo gives back the selection as it was.
        bench.Stack()->undo();
        QCOMPARE(bench.document->HasSelection(), held != 0);
        if (held)
            QCOMPARE(bench.document->GetSelectionGeometry(), kWandHeld);
    }

    void pressesAtTheLeftEdge_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("selected");
        // The seed is truncated: -0.5 lies in column 0, -3 outside the canvas.
        QTest::newRow("-0.5") << -0.5 << true;
        QTest::newRow("-3") << -3.0 << false;
    }

    void pressesAtTheLeftEdge()
    {
        QFETCH(double, x);
        QFETCH(bool, selected);
        WandBench bench;
        BoxAnswerer boxes;
        bench.Use(false, true, 0);
        bench.Click(QPointF(x, 3.5));
        QCOMPARE(bench.document->HasSelection(), selected);
        // The press outside the canvas is a step as well, although it selects nothing.
        QCOMPARE(bench.Stack()->count(), 1);
        if (selected)
        {
            QCOMPARE(bench.document->GetSelectionGeometry(), Bound(WandFill(QStringLiteral("left-no-off"))));
            QVERIFY(boxes.boxes.isEmpty());
        }
        else
        {
            // An empty mask at (0, 0), not the whole canvas.
            QCOMPARE(bench.document->GetSelectionGeometry().size(), QSize(0, 0));
            QCOMPARE(boxes.boxes, QStringList{QStringLiteral("Varnex|Warning. No pixels selected.")});
        }
        QVERIFY(!bench.document->GetLockState());
    }

    // A click outside the canvas yields an empty region, which the chosen mode then combines with
    // the held selection: adding nothing keeps it, intersecting with nothing clears it and warns.
    void outsideClickKeepsOtherModesSelection()
    {
        WandBench bench;
        BoxAnswerer boxes;
        SelectionClipboardTest::SelectRect(bench.document, kWandHeld);
        const SelectionState before = ReadSelection(bench.document);
        bench.Setting<QToolButton>("m_pUnite")->click();
        bench.Click(QPointF(-3, 3.5));
        QVERIFY(ReadSelection(bench.document) == before);
        QVERIFY(boxes.boxes.isEmpty());
        bench.Setting<QToolButton>("m_pIntersect")->click();
        bench.Click(QPointF(-3, 3.5));
        QVERIFY(!bench.document->HasSelection());
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("Varnex|Warning. No pixels selected.")});
        // The adding click changed no pixel but still left its step, so there are two.
        QCOMPARE(bench.Stack()->count(), 2);
    }

    void awkwardDocumentsAndLayers_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("layer");
        QTest::newRow("1 x 1") << QSize(1, 1) << "raster";
        QTest::newRow("10000 x 1") << QSize(10000, 1) << "raster";
        QTest::newRow("adjustment layer") << QSize(12, 6) << "adjustment";
    }

    void awkwardDocumentsAndLayers()
    {
        QFETCH(QSize, size);
        QFETCH(QString, layer);
        // Outlives the document, which releases its session at the end.
        TestAdjustment adjustment;
        SelectionClipboardTest::Panels panels;
        DocumentFixture fixture;
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        SelectionClipboardTest::Shown shown(fixture, size, {0xFF336699u});
        // The adjustment layer goes in at index 1, so the selection of layer 1 below picks it here
        // and the plain layer in the other rows.
        if (layer == QLatin1String("adjustment"))
            QVERIFY(shown.document->CreateAdjustmentLayer(QStringLiteral("Adjust"), 1, &adjustment));
        shown.SelectLayer(1);
        MagicWandTool tool;
        tool.SetDocumentView(&shown.handle);
        QVERIFY(VNToolGroupManager::Activate(tool.GetActivateAction()));
        auto* d = tool.findChild<MagicWandPrivate*>();
        // Sampling all layers is switched off so that the wand reads the selected layer itself,
        // which is the awkward one.
        d->GetToolWidget()->findChild<QCheckBox*>(QStringLiteral("m_pSampleAllLayers"))->setChecked(false);
        BoxAnswerer boxes;
        // Pixel (0, 0) is the one pixel that every row's canvas has, down to 1 x 1.
        WandMouse(shown.handle.GetScene(), QEvent::GraphicsSceneMousePress, QPointF(0.5, 0.5), Qt::LeftButton,
                  Qt::LeftButton);
        WandMouse(shown.handle.GetScene(), QEvent::GraphicsSceneMouseRelease, QPointF(0.5, 0.5), Qt::LeftButton,
                  Qt::NoButton);
        // A uniform plane, or none: the whole canvas.
        QVERIFY(shown.document->HasSelection());
        QCOMPARE(shown.document->GetSelectionGeometry(), QRect(QPoint(0, 0), size));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(shown.History()->count(), 1);
        QVERIFY(!shown.document->GetLockState());
        tool.SetDocumentView(nullptr);
    }

    // The picture below an adjustment layer is replaced under its own lock
    // (its adjustment reads it on threads of its own): the wand samples the
    // picture written by a holder of that lock, not the one held before.
    void adjustmentPlaneIsSampledUnderItsLock()
    {
        // Outlives the document, which releases its session at the end.
        TestAdjustment adjustment;
        WandBench bench;
        BoxAnswerer boxes;
        QVERIFY(bench.document->CreateAdjustmentLayer(QStringLiteral("Adjust"), 1, &adjustment));
        bench.shown->SelectLayer(1);
        bench.Use(false, true, 0);
        QVERIFY(CompositeProbe::Settle(bench.document));
        // Below the layer lie the regions split by the barrier; the picture
        // written under the lock is all of one colour.
        HeldPlane::Run(
            bench.document, 1, true, [](Image& plane) { plane = DocumentFixture::Filled(kCanvas, kColourA); },
            [&bench] { bench.Click(kWandSeed); });

        // The two pictures give different results at tolerance 0: the old one would stop at the
        // barrier, the uniform one fills the whole canvas.
        const WandValue value = WandFill(QStringLiteral("all"));
        const SelectionState expected = Expected(Bound(value), value);
        const SelectionState done = ReadSelection(bench.document);
        QCOMPARE(done.geometry, expected.geometry);
        QCOMPARE(done.pixels, expected.pixels);
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(!bench.document->GetLockState());
    }

    void staleLayerRowSelectsNothing()
    {
        WandBench bench;
        BoxAnswerer boxes;
        bench.Use(false, true, 0);
        bench.shown->SelectLayer(2);
        // The layer is deleted after it was selected, so the click comes without the layer it was
        // meant to sample.
        QVERIFY(bench.document->DeleteLayer(2));
        bench.Click(kWandSeed);
        QVERIFY(!bench.document->HasSelection());
        // Unlike a press outside the canvas, this one leaves no step and no warning.
        QCOMPARE(bench.Stack()->count(), 0);
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(!bench.document->GetLockState());
        QVERIFY(bench.ShortcutsOn());
    }

    void failingApply_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("bad_alloc") << true;
        QTest::newRow("unknown exception") << false;
    }

    void failingApply()
    {
        QFETCH(bool, known);
        WandBench bench;
        BoxAnswerer boxes;
        bench.Use(false, true, 0);
        // The hook looks at the step's name and throws only for the wand's own, so other steps
        // pass through it undisturbed.
        MagicWandPrivate::SetApplyHook([known](const QString& text) {
            if (text != QLatin1String("Apply magic wand"))
                return;
            if (known)
                throw std::bad_alloc();
            // An int is not derived from std::exception, so it stands for a failure no typed
            // handler knows.
            throw 7;
        });
        bool thrown = false;
        try
        {
            // Only a press is sent. The checks after it therefore show that the failing press
            // itself puts back the lock, the state bit, the shortcuts and the cursor, without
            // waiting for a release.
            bench.Press(kWandSeed);
        }
        catch (int)
        {
            thrown = true;
        }
        // bad_alloc is reported and goes no further; the unknown exception is reported, with the
        // extra line, and then still reaches the caller.
        QCOMPARE(thrown, !known);
        QString text = QStringLiteral("Operation error|Cannot select pixels. Unexpected error occurred.");
        if (!known)
            text += QStringLiteral("\nApplication will stop!");
        QCOMPARE(boxes.boxes, QStringList{text});
        QCOMPARE(bench.Stack()->count(), 0);
        QVERIFY(!bench.document->HasSelection());
        QVERIFY(!bench.document->GetLockState());
        QCOMPARE(bench.shown->handle.GetState() & 1u, quint64(0));
        QVERIFY(bench.ShortcutsOn());
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

VARNEX_TEST_MAIN(TestMagicWand)
#include "tst_magicwand.moc"
