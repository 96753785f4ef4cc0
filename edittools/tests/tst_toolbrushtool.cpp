// The brush tool: its identity and first-start values, the fill modes as
// paint function modes, the user values saved and read back, the stored
// hardness, and strokes in every fill mode and onto a mask.

#include "BrushToolTestSupport.h"
#include "KeloUndoStack.h"
#include "PatternSelectWidget.h"
#include "VNActivateAction.h"
#include "VNBrushPanel.h"
#include "VNBrushTool.h"

#include <QtCore/QSettings>
#include <QtGui/QLinearGradient>
#include <QtTest/QtTest>

namespace
{
// Forgets the tool's user values.
void BrushToolForget()
{
    // Removing the key takes its whole group, so every value below BrushTool goes. The change is
    // written out at the latest when the local settings object is destroyed on return.
    QSettings user(VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini"), QSettings::IniFormat);
    user.remove(QStringLiteral("BrushTool"));
}

// Holds the environment a tool needs. The managers are a member, so they exist before the
// constructor body clears the values and loads the plug-in, and they outlive the unloading in the
// destructor body. Tests declare it ahead of their tools: locals are destroyed in reverse order,
// so a tool is gone before its plug-ins are unloaded.
struct BrushToolSetUp
{
    BrushToolSetUp()
    {
        BrushToolForget();
        VNApplication::LoadPlugin(PaintTest::BrushStoreFile());
    }
    ~BrushToolSetUp() { VNApplication::UnloadPlugins(); }
    EditToolsTest::Managers managers;
};

// Gives null when the toolbar is of another class; firstStart checks for that, the other tests use
// the result directly.
VNBrushToolbar* BrushToolBar(VNBrushTool& tool)
{
    return qobject_cast<VNBrushToolbar*>(tool.GetToolbar());
}
} // namespace

// Qt Test runs each slot by itself, and a slot ending in _data only supplies the rows for its
// namesake. Tests that build a tool start from cleared user values, so none depends on what an
// earlier one saved.
class tst_toolbrushtool : public QObject
{
    Q_OBJECT

private slots:
    void firstStart()
    {
        BrushToolSetUp setUp;
        VNBrushTool tool;
        QCOMPARE(tool.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000005}"));
        QCOMPARE(tool.GetToolBoxIndex(), 3);
        QCOMPARE(tool.GetShortcut(), QKeySequence(Qt::Key_B));
        // Width and height are -1 here, which differs from a default QRect, whose width and height
        // are 0.
        QCOMPARE(tool.GetDirtyRect(), QRect(0, 0, -1, -1));
        tool.Initialize();
        // The set-up has removed the stored group, so the values compared below are the ones used
        // when nothing is stored.
        tool.LoadSettings();
        VNBrushToolbar* bar = BrushToolBar(tool);
        QVERIFY(bar);
        QCOMPARE(bar->GetSize(), 16);
        QCOMPARE(bar->GetSpacing(), 10);
        QCOMPARE(bar->GetOpacity(), 100);
        QCOMPARE(bar->GetStyle(), 0u);
        QCOMPARE(bar->GetBlendMode(), 0);
        QCOMPARE(bar->GetPatterns()->PatternOffset(), QPoint(0, 0));
        QVERIFY(qobject_cast<VNBrushPanel*>(tool.GetBrushPanel())->IsPreviewVisible());
        QCOMPARE(tool.GetCurrentBrushIndex(), 0);
        QVERIFY(!tool.GetAction()->IsChecked());
        QCOMPARE(tool.GetBrushPanel()->windowTitle(), tool.GetCaption());
    }

    void paintModes_data()
    {
        QTest::addColumn<uint>("style");
        QTest::addColumn<int>("mode");
        // Styles and modes are numbered in different orders: 2 and 3 change places, and so do 4
        // and 5. A style outside the list, such as 9, falls back to mode 0, plain colour.
        QTest::newRow("Color") << 0u << 0;
        QTest::newRow("Pattern") << 1u << 1;
        QTest::newRow("Pattern+Color") << 2u << 3;
        QTest::newRow("Gradient") << 3u << 2;
        QTest::newRow("Pattern+Gradient") << 4u << 5;
        QTest::newRow("Random Color") << 5u << 4;
        QTest::newRow("beyond the list") << 9u << 0;
    }

    void paintModes()
    {
        QFETCH(uint, style);
        QFETCH(int, mode);
        QCOMPARE(VNBrushTool::PaintModeOfStyle(style), mode);
    }

    // Saved with the tool active and read into a new tool.
    void settingsRoundTrip()
    {
        BrushToolSetUp setUp;
        {
            // This tool lives only in the inner block, so the second tool below can get the values
            // only from what was saved.
            VNBrushTool tool;
            tool.Initialize();
            VNBrushToolbar* bar = BrushToolBar(tool);
            tool.SelectBrushByIndex(2);
            // The values set here differ from those firstStart expects, so a load that did nothing
            // would fail the comparisons further down.
            bar->SetSize(33);
            bar->SetSpacing(20);
            bar->SetOpacity(70);
            bar->SetStyle(4);
            bar->SetBlendMode(3);
            qobject_cast<VNBrushPanel*>(tool.GetBrushPanel())->DisplayPreview(false);
            tool.GetAction()->SetChecked(true);
            tool.SaveSettings();
        }
        // Looks up the stored keys directly, which pins their names and numbers apart from the
        // tool's own loading.
        QSettings user(VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini"), QSettings::IniFormat);
        QCOMPARE(user.value(QStringLiteral("BrushTool/Active")).toInt(), 1);
        QCOMPARE(user.value(QStringLiteral("BrushTool/brush")).toInt(), 2);
        QCOMPARE(user.value(QStringLiteral("BrushTool/type")).toUInt(), 4u);
        VNBrushTool tool;
        tool.Initialize();
        tool.LoadSettings();
        VNBrushToolbar* bar = BrushToolBar(tool);
        QCOMPARE(tool.GetCurrentBrushIndex(), 2);
        QCOMPARE(bar->GetSpacing(), 20);
        QCOMPARE(bar->GetOpacity(), 70);
        QCOMPARE(bar->GetStyle(), 4u);
        QCOMPARE(bar->GetBlendMode(), 3);
        QVERIFY(!qobject_cast<VNBrushPanel*>(tool.GetBrushPanel())->IsPreviewVisible());
        QVERIFY(tool.GetAction()->IsChecked());
    }

    void storedHardness()
    {
        BrushToolSetUp setUp;
        // Must come after the set-up, which would remove it, and before LoadSettings, which reads
        // it. The fraction is dropped, not rounded: 37.9 becomes 37, where rounding would give 38.
        VNApplication::SetUserValue(QStringLiteral("BrushTool/hardness"), 37.9);
        VNBrushTool tool;
        tool.Initialize();
        tool.LoadSettings();
        IBrush* brush = BrushToolBar(tool)->GetBrushes()->GetCurrentBrush();
        QVERIFY(brush);
        QCOMPARE(brush->GetHardness(), 37.0);
    }

    void strokes_data()
    {
        QTest::addColumn<uint>("style");
        QTest::addColumn<bool>("toMask");
        for (uint style = 0; style <= 5; ++style)
            QTest::newRow(qPrintable(QStringLiteral("fill mode %1").arg(style))) << style << false;
        // The mask row uses plain colour, so only the target differs from the row for fill mode 0.
        QTest::newRow("mask") << 0u << true;
    }

    // Every fill mode paints one undo step into the layer; with the mask
    // selected the stroke goes into the mask in the mask colour.
    void strokes()
    {
        QFETCH(uint, style);
        QFETCH(bool, toMask);
        BrushToolSetUp setUp;
        ToolBaseTest::AreaFixture area;
        VNApplication::SetForeground(QColor(250, 10, 10));
        // Black at full opacity in the mask colour hides, so it lowers the alpha of the opaque
        // mask made below and the stroke shows up as a changed pixel.
        VNApplication::SetMaskForeground(QColor(0, 0, 0));
        QLinearGradient gradient;
        gradient.setStops({{0.0, Qt::green}, {1.0, Qt::blue}});
        // Supplies the colours for the two gradient styles, 3 and 4.
        VNApplication::SetGradient(QBrush(gradient));
        VNBrushTool tool;
        tool.Initialize();
        area.Report(area.a);
        QVERIFY(VNToolGroupManager::Activate(tool.GetAction()));
        QItemSelectionModel* selection = area.View(0)->GetLayerSelection();
        // Row 0 is the layer with id 1, the one read back below. ClearAndSelect leaves it as the
        // only selected layer; the framework refuses a stroke when none or two are selected.
        selection->select(selection->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        KLDocumentInterface* document = area.documents.at(0);
        if (toMask)
        {
            QVERIFY(document->CreateMask(1, DocumentFixture::Filled(QSize(64, 48), 0xFF000000u), true));
            area.View(0)->GetModel()->SetMaskSelected(0, true);
        }
        BrushToolBar(tool)->SetStyle(style);
        // Copies the target's pixels while the read lock is held. The lock ends with the lambda,
        // so the clone is what lets the result be compared after later painting.
        const auto read = [document, toMask] {
            KLDocumentLayerLockerForRead locker(document, 1);
            return (toMask ? document->GetMaskImage(1) : document->GetLayerImage(1))->Clone();
        };
        const KLDocumentInterface::Image before = read();
        tool.MousePress(QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
        // The stroke runs from (20, 20) to (40, 25) and passes x = 30 at y = 22.5, which is why
        // (30, 22) must change. The pixel (2, 45) is about 31 pixels from its nearest point, the
        // start, and must stay as it was.
        tool.MouseMove(QPointF(40, 25), QPointF(20, 20), Qt::LeftButton);
        tool.MouseRelease(QPointF(40, 25), Qt::LeftButton, Qt::NoButton);
        KeloUndoStack* history = area.View(0)->GetHistory();
        // The release returns before the stroke is committed, so both waits run the event loop:
        // first until the undo step exists, then until the tool is free again. Reading the pixels
        // earlier could miss the paint.
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(tool.CanActivate());
        QCOMPARE(history->text(0), toMask ? QStringLiteral("Painting mask") : QStringLiteral("Painting"));
        const KLDocumentInterface::Image after = read();
        QVERIFY(before.GetColor(30, 22) != after.GetColor(30, 22));
        QCOMPARE(before.GetColor(2, 45), after.GetColor(2, 45));
        QVERIFY(!document->GetLockState());
        // One undo must restore every pixel of the layer or mask, not just the two sampled above.
        history->undo();
        QCOMPARE(PaintTest::FirstDifference(read(), before, before.GetRect()), QStringLiteral("same"));
    }
};

VARNEX_TEST_MAIN(tst_toolbrushtool)
#include "tst_toolbrushtool.moc"
