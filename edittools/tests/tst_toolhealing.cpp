// The spot healing tool in a real document area with the brush presets
// plug-in: its identity and user values, which layers it heals, a dot
// healed flat in one exact undo step, and the area one healing step treats:
// the marks widened by 3 pixels, clipped to the layer, and with a selection
// only the marks inside it.

#include "EditToolsTestSupport.h"
#include "KLBrushSettings.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "PaintTestSupport.h"
#include "TestAdjustment.h"
#include "ToolBaseTestSupport.h"
#include "VNApplication.h"
#include "VNBrushPaintFunction.h"
#include "VNSpotHealingFinilizer.h"
#include "VNSpotHealingTool.h"
#include "VNSpotHealingToolbar.h"
#include "VNToolGroupManager.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>

namespace
{
using HealingImage = KLDocumentInterface::Image;

// Index of the layer in the document. The fixture selects the same layer through the view's model,
// where it is row 0.
constexpr uint HealingLayer = 1;
constexpr quint32 HealingFlat = 0xFF406080u;

// The tool active on document A (64 x 48, layer 1 flat) with the layer
// selected and the presets plug-in's hard round brush of 9 pixels current.
struct HealingFixture
{
    // The order of the steps matters. The tool's stored values are removed before the tool exists,
    // so a size saved by one test cannot reach the next. The QSettings temporary writes its change
    // when it is destroyed at the end of that statement. The plug-in is loaded before the tool is
    // built, so its brushes are there to be selected.
    HealingFixture()
    {
        QSettings(VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini"), QSettings::IniFormat)
            .remove(QStringLiteral("SpotHealingTool"));
        VNApplication::LoadPlugin(PaintTest::BrushStoreFile());
        tool.reset(new VNSpotHealingTool);
        tool->Initialize();
        area.Report(area.a);
        activated = VNToolGroupManager::Activate(tool->GetAction());
        QItemSelectionModel* selection = area.View(0)->GetLayerSelection();
        selection->select(selection->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        KLBrushSettings* settings = tool->GetToolbar()->GetBrushes();
        // Tries the first four brushes and stops at the one with the wanted type id. If none has
        // it, round stays false and the last brush tried remains current, so a test that depends
        // on the round tip must check the flag, as healsDot does.
        for (int k = 0; k < 4 && !round; ++k)
        {
            tool->SelectBrushByIndex(k);
            IBrush* brush = settings->GetCurrentBrush();
            if (brush && brush->GetTypeID() == QLatin1String("{00000000-0000-0000-0000-000000000001}"))
            {
                // Nine pixels centred on (20, 20) reach well past the 3 x 3 dot that healsDot
                // paints at 19 to 21.
                brush->SetSize(9);
                brush->SetHardness(100);
                round = true;
            }
        }
    }
    // The tool is destroyed by hand because members are destroyed only after this body has run.
    // Without the reset the tool would still be alive, with a brush of the plug-in selected, while
    // the plug-ins are unloaded.
    ~HealingFixture()
    {
        tool.reset();
        VNApplication::UnloadPlugins();
    }
    HealingFixture(const HealingFixture&) = delete;
    HealingFixture& operator=(const HealingFixture&) = delete;

    KLDocumentInterface* Document() const { return area.documents.at(0); }
    KeloUndoStack* History() const { return area.View(0)->GetHistory(); }
    // The clone is made while the read lock is held, and the lock is released only after the
    // return value exists. healsDot keeps such a copy across the healing and the undo, so it must
    // not follow later changes to the layer.
    HealingImage Read() const
    {
        KLDocumentLayerLockerForRead locker(Document(), HealingLayer);
        return Document()->GetLayerImage(HealingLayer)->Clone();
    }
    // A click, waited for to its undo step.
    bool Click(const QPointF& at)
    {
        // The step arrives after the release, so the wait runs the event loop until the history
        // has grown by exactly one and the tool can be activated again. A timeout gives false, as
        // does a click that adds no step.
        const int steps = History()->count();
        tool->MousePress(at, Qt::LeftButton, Qt::LeftButton);
        tool->MouseRelease(at, Qt::LeftButton, Qt::NoButton);
        return QTest::qWaitFor([&] { return History()->count() == steps + 1 && tool->CanActivate(); }, VARNEX_TRY_TIMEOUT_MS);
    }

    // Members are destroyed in reverse order, so the managers outlive the area and the tool.
    EditToolsTest::Managers managers;
    ToolBaseTest::AreaFixture area;
    std::unique_ptr<VNSpotHealingTool> tool;
    bool activated = false;
    bool round = false;
};
} // namespace

class tst_toolhealing : public QObject
{
    Q_OBJECT

private slots:
    // Identity and the user values: brush, size and spacing, read back.
    void identityAndSettings()
    {
        HealingFixture f;
        QCOMPARE(f.tool->GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000011}"));
        QCOMPARE(f.tool->GetName(), QStringLiteral("Spot Healing Tool"));
        QCOMPARE(f.tool->GetCaption(), QStringLiteral("Healing: Spot removal"));
        QCOMPARE(f.tool->GetToolBoxIndex(), -1);
        QVERIFY(!f.tool->GetToolButton());
        QVERIFY(f.tool->GetShortcut().isEmpty());
        QVERIFY(qobject_cast<VNSpotHealingToolbar*>(f.tool->GetToolbar()));
        // The size is saved as 33, changed to 5 and loaded again. Reading 33 at the end therefore
        // shows that LoadSettings wrote to the toolbar, not that the old value was still there.
        f.tool->GetToolbar()->SetSize(33);
        f.tool->GetToolbar()->SetSpacing(40);
        f.tool->SaveSettings();
        // The defaults given to GetUserValue differ from the expected values, so a key that was
        // never written fails the comparison.
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("SpotHealingTool/size"), 0).toInt(), 33);
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("SpotHealingTool/spacing"), 0).toInt(), 40);
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("SpotHealingTool/Active"), -1).toInt(), 1);
        f.tool->GetToolbar()->SetSize(5);
        f.tool->LoadSettings();
        QCOMPARE(qobject_cast<VNSpotHealingToolbar*>(f.tool->GetToolbar())->GetSize(), 33);
    }

    // The locks are bit values: 1 transparent pixels, 2 image pixels, 4 position, 8 all. Of these
    // only 2 and 8 keep a raster layer from being healed.
    void canPaint_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<uint>("locks");
        QTest::addColumn<bool>("heals");
        QTest::newRow("raster") << "raster" << 0u << true;
        QTest::newRow("transparent pixels locked") << "raster" << 1u << true;
        QTest::newRow("image pixels locked") << "raster" << 2u << false;
        QTest::newRow("position locked") << "raster" << 4u << true;
        QTest::newRow("all locked") << "raster" << 8u << false;
        QTest::newRow("text") << "text" << 0u << false;
        QTest::newRow("adjustment") << "adjustment" << 0u << false;
        QTest::newRow("mask selected") << "mask" << 0u << false;
    }

    // Only a raster layer's own pixels are healed; a refused press leaves
    // no lock and no undo step.
    void canPaint()
    {
        QFETCH(QString, layer);
        QFETCH(uint, locks);
        QFETCH(bool, heals);
        HealingFixture f;
        QVERIFY(f.activated);
        TestAdjustment adjustment;
        KLDocumentInterface* document = f.Document();
        QVERIFY(ToolBaseTest::MakeLayerKind(f.area, HealingLayer, layer, locks, &adjustment));
        QCOMPARE(f.tool->CanPaint(), heals);
        // An accepted press is followed to its finished undo step, so the lock check below does
        // not run in the middle of the healing. For a refused one PressRefused reports a problem
        // as text, and an empty string means there was none.
        if (heals)
            QVERIFY(f.Click(QPointF(20, 20)));
        else
            QCOMPARE(ToolBaseTest::PressRefused(*f.tool, f.History(), QPointF(20, 20)), QString());
        QVERIFY(!document->GetLockState());
        // The adjustment is declared after the fixture and so is destroyed before it. The layer
        // made with it is deleted here, while the object still exists.
        if (layer == QLatin1String("adjustment"))
            QVERIFY(document->DeleteLayer(HealingLayer));
    }

    // A dot on a flat layer heals flat; undo brings the dot back exactly,
    // redo heals it again.
    void healsDot()
    {
        HealingFixture f;
        QVERIFY(f.activated);
        QVERIFY(f.round);
        {
            // The inner block ends the write lock before Read locks the same layer and before the
            // tool starts to work on it.
            KLDocumentLayerLockerForWrite locker(f.Document(), HealingLayer);
            HealingImage* image = f.Document()->GetLayerImage(HealingLayer);
            image->Fill(KLRGBA32i(HealingFlat));
            for (int y = 19; y <= 21; ++y)
                for (int x = 19; x <= 21; ++x)
                    image->SetColor(x, y, KLRGBA32i(0xFFFF0000u));
        }
        HealingImage flat(64, 48);
        flat.Fill(KLRGBA32i(HealingFlat));
        const HealingImage before = f.Read();
        QVERIFY(f.Click(QPointF(20, 20)));
        QCOMPARE(f.History()->count(), 1);
        // No additional layer may be left over from the stroke once the healing is done.
        QVERIFY(!f.Document()->GetAdditionalLayer(HealingLayer));
        QCOMPARE(PaintTest::FirstDifference(f.Read(), flat, flat.GetRect()), QStringLiteral("same"));
        f.History()->undo();
        QCOMPARE(PaintTest::FirstDifference(f.Read(), before, before.GetRect()), QStringLiteral("same"));
        f.History()->redo();
        QCOMPARE(PaintTest::FirstDifference(f.Read(), flat, flat.GetRect()), QStringLiteral("same"));
        QVERIFY(!f.Document()->GetLockState());
    }

    // A 5 pixel dab at (20, 20) marks 18 to 22; widened by 3 that is 15 to 25, or 11 pixels. At x
    // 1 the marks would widen to the left of column 0, and clipping leaves 0 to 6, so 7 columns. A
    // layer placed at x 18 keeps 18 to 25, so 8 columns. In the last row the dab at (50, 30) lies
    // right of the selection's 32 columns and does not stretch the area.
    void treatedArea_data()
    {
        QTest::addColumn<QPoint>("layerAt");
        QTest::addColumn<QList<QPointF>>("dabs");
        QTest::addColumn<QRect>("selection"); // null: none
        QTest::addColumn<QRect>("treated");
        const QList<QPointF> one{QPointF(20, 20)};
        QTest::newRow("inside") << QPoint(0, 0) << one << QRect() << QRect(15, 15, 11, 11);
        QTest::newRow("at the layer's left edge") << QPoint(0, 0) << QList<QPointF>{QPointF(1, 20)} << QRect()
                                                  << QRect(0, 15, 7, 11);
        QTest::newRow("layer placed at x 18") << QPoint(18, 0) << one << QRect() << QRect(18, 15, 8, 11);
        QTest::newRow("marks outside the layer") << QPoint(40, 0) << one << QRect() << QRect();
        QTest::newRow("selection: the marks outside do not count")
            << QPoint(0, 0) << QList<QPointF>{QPointF(20, 20), QPointF(50, 30)} << QRect(0, 0, 32, 48)
            << QRect(15, 15, 11, 11);
    }

    // The marks' rectangle widened by 3 pixels and clipped to the layer;
    // the copies cover it, and the undo copy keeps the old pixels.
    void treatedArea()
    {
        QFETCH(QPoint, layerAt);
        QFETCH(QList<QPointF>, dabs);
        QFETCH(QRect, selection);
        QFETCH(QRect, treated);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(64, 48), {HealingFlat});
        document->SetLayerOffset(HealingLayer, layerAt);
        if (!selection.isNull())
        {
            HealingImage mask(uint(selection.width()), uint(selection.height()));
            mask.Fill(KLRGBA32i(0xFF000000u));
            // The mask image holds only the selected rectangle, and the second argument places it
            // on the canvas.
            document->SetSelectionMask(mask, selection.topLeft());
            document->EndEditSelection();
        }
        PaintTestBrush brush(5);
        VNBrushPaintFunction paint;
        paint.SetDocument(document);
        paint.SetLayerIndex(int(HealingLayer));
        paint.SetPaintColor(QColor(255, 0, 0));
        paint.Clear();
        for (int k = 0; k < dabs.size(); ++k)
            paint.PaintDab(&brush, dabs.at(k), k);
        // The stroke rectangle may reach over the canvas edge, as with the dab at x 1, so it is
        // cut to the 64 x 48 canvas before the step gets it.
        VNSpotHealingFinilizer step(document, int(HealingLayer), paint.GetStrokeRect() & QRect(0, 0, 64, 48));
        // Run is called directly here, without the tool, so the step's rectangles and copies can
        // be read as soon as it returns.
        step.Run();
        QCOMPARE(step.layerRect, QRect(layerAt, QSize(64, 48)));
        // QRect compares coordinates, and two empty rectangles can hold different ones. Turning an
        // empty area into QRect() makes the comparison depend on emptiness alone.
        QCOMPARE(step.treatedArea.isEmpty() ? QRect() : step.treatedArea, treated);
        // With nothing treated there is no corner pixel to read, so the test ends here.
        if (treated.isNull())
        {
            QVERIFY(step.result.IsEmpty());
            return;
        }
        // Only the size is compared with the expected area: resultRect is used below to index the
        // images, while treated is given in canvas coordinates and moves with the layer's offset.
        QCOMPARE(step.resultRect.size(), treated.size());
        QCOMPARE(step.savedRect, step.resultRect);
        const QPoint corner = step.resultRect.topLeft();
        // The corner lies in the 3 pixel margin above the marks in each row that gets here. It
        // must hold the layer's colour in the undo copy and in the result alike, with no trace of
        // the red paint.
        QCOMPARE(PaintTest::Pixel(step.savedCopy, corner.x(), corner.y()), HealingFlat);
        QCOMPARE(PaintTest::Pixel(step.result, corner.x(), corner.y()), HealingFlat);
    }
};

VARNEX_TEST_MAIN(tst_toolhealing)
#include "tst_toolhealing.moc"
