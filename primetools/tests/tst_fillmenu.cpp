// The Edit menu's fill commands on real document views: the entries and when
// they are enabled, the fills of layers and masks with their undo steps, the
// clean-up of the alpha, and the failures of processing and of recording.
#include "PushFailureTestSupport.h"
#include "SelectionClipboardTestSupport.h"
#include "TestAdjustment.h"
#include "fillmenu/KLFillTool.h"
#include "fillmenu/KLFillToolOperations.h"

#include "KLCompositing.h"
#include "KLDrawHelpers.h"
#include "KLFillOptionsDialog.h"
#include "KeloAppKeyHook.h"
#include "VNApplication.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QDialogButtonBox>
#include <QtGui/QPainterPath>
#include <QtWidgets/QPushButton>

#include <new>
#include <stdexcept>

namespace FillMenuTest
{
using namespace SelectionClipboardTest;

// Tests that loop over pixels find pixel (x, y) at y * 20 + x in a list of 200. The clean-up rows
// depend on this size: QRect(3, 2, 5, 4) must lie inside it and QRect(30, 30, 5, 4) wholly
// outside.
const QSize kFillCanvas(20, 10);

// Takes the first menu item that carries a submenu, so the fill menu has to come before any other
// submenu the tool might add. The separator is part of the returned list. A tool without a submenu
// gives an empty list.
QList<QAction*> FillEntries(KLFillTool& tool)
{
    for (const MainMenuItem& item : tool.GetMenuItems())
    {
        if (QMenu* menu = item.GetMenu())
            return menu->actions();
    }
    return {};
}

// Matches the whole text, so "Grey" does not find "Dark grey" or "Light grey". An unknown text
// gives null, and the tests use the result without checking it, so their texts must be exactly
// those that entries() lists.
QAction* FillEntry(KLFillTool& tool, const QString& text)
{
    for (QAction* action : FillEntries(tool))
    {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Whether every fill entry is enabled (1), every one disabled (0), or mixed.
QString FillState(KLFillTool& tool)
{
    // The separator is counted like the other 15 entries, so "1" needs all 16 actions enabled and
    // a separator left in the other state gives "mixed". Zero is tested first, so an empty menu
    // reads as "0" too.
    int enabled = 0;
    const QList<QAction*> entries = FillEntries(tool);
    for (QAction* action : entries)
        enabled += action->isEnabled() ? 1 : 0;
    return enabled == 0 ? QStringLiteral("0") : enabled == entries.size() ? QStringLiteral("1") : QStringLiteral("mixed");
}

// The tool, built as the plug-in root builds it, on the view of a shown
// document with one opaque raster layer.
struct FillScene
{
    explicit FillScene(const QList<quint32>& colours = {0xFF102030u})
        : shown(fixture, kFillCanvas, colours)
    {
        tool.Initialize(nullptr);
        tool.SetDocumentView(&shown.handle);
        shown.SelectLayer(1);
    }
    // The body of a destructor runs before the members go, so the tool lets go of the view while
    // the shown document still exists.
    ~FillScene() { tool.SetDocumentView(nullptr); }

    QAction* Entry(const QString& text) { return FillEntry(tool, text); }
    QAction* Cleanup() { return EntryAction(tool, 1, 12); }
    // The layer model counts rows from 0 while the document counts layers from 1, so row 0 here is
    // the layer that CreateMask(1, ...) and SelectLayer(1) address.
    void SelectMask(bool selected) { shown.View()->GetModel()->SetMaskSelected(0, selected); }

    // The order of these members matters. The shown document is built from the fixture, so the
    // fixture has to come first, and the tool is last so that it is destroyed before the document
    // and the panels.
    Panels panels;
    DocumentFixture fixture;
    Shown shown;
    KLFillTool tool{nullptr};
};

QVector<quint32> Uniform(const QSize& size, quint32 value)
{
    return QVector<quint32>(size.width() * size.height(), value);
}

// Mask tests compare only this byte, because a mask's value is kept in the alpha: 0x80102030 gives
// 0x80. The colour bytes of a mask pixel are left out of the comparison.
QVector<quint32> Alphas(const LayerState& state)
{
    QVector<quint32> alphas;
    for (quint32 pixel : state.pixels)
        alphas << (pixel >> 24);
    return alphas;
}

// Answers the fill options dialog with one of its buttons once it shows.
class FillOptionsAnswerer
{
public:
    // Has to be built before the entry is triggered. The trigger does not return until the dialog
    // is closed, so the click can only come from a timer tick in the event loop that runs
    // meanwhile.
    explicit FillOptionsAnswerer(QDialogButtonBox::StandardButton button)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            for (QWidget* widget : QApplication::topLevelWidgets())
            {
                auto* dialog = qobject_cast<KLFillOptionsDialog*>(widget);
                // A dialog that exists but is not shown yet is passed over; the next tick, 5 ms
                // later, looks again.
                if (!dialog || !dialog->isVisible())
                    continue;
                // Stopped before the click, so that no tick that arrives while the dialog closes
                // can answer it a second time.
                m_timer.stop();
                dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"))->button(button)->click();
                answered = true;
            }
        });
        m_timer.start();
    }
    bool answered = false;

private:
    QTimer m_timer;
};

// Images of several tiles for the operations themselves: whole tiles, edge
// tiles and tiles that differ in kind, so that tiles which stay, tiles of one
// value and tiles worked pixel by pixel all occur.
const QSize kFillTiledSize(300, 270);

// A layer whose top-left tile is opaque, whose next tile is wholly
// transparent with colour bytes left in it, and whose other pixels vary in
// every byte.
KLFillImage FillTiledLayer()
{
    // With tiles of 128 by 128, 300 by 270 pixels take three by three tiles. The last column holds
    // only 44 pixels of width and the last row 14 of height; the rest of those tiles is padding.
    KLFillImage image(unsigned(kFillTiledSize.width()), unsigned(kFillTiledSize.height()));
    QVector<quint32> row(kFillTiledSize.width());
    for (int y = 0; y < kFillTiledSize.height(); ++y)
    {
        for (int x = 0; x < kFillTiledSize.width(); ++x)
        {
            // The sum stays below 31 million and fits an int; the unsigned product then wraps
            // modulo 2^32, which is well defined. The pixels are therefore scattered over all four
            // bytes yet the same on every run.
            const quint32 mixed = quint32(x * 7919 + y * 104729) * 2654435761u;
            const quint32 colour = mixed & 0x00FFFFFFu;
            const bool firstRow = y < 128;
            // In the first 128 rows, x from 0 to 127 gets alpha 255, x from 128 to 255 gets alpha
            // 0 with its colour kept, and x from 256 on keeps the mixed alpha, as all rows below
            // do.
            row[x] = firstRow && x < 128 ? colour | 0xFF000000u : firstRow && x < 256 ? colour : mixed;
        }
        image.SetRow(unsigned(y), row.constData(), unsigned(row.size() * 4));
    }
    return image;
}

// A selection mask of the size: fully selected on the left, unselected on
// the right, a feathered band between them and a few holes below the first
// tile row, so that the top-left tile is wholly selected.
KLFillImage FillTiledSelection(const QSize& size)
{
    KLFillImage image(unsigned(size.width()), unsigned(size.height()));
    QVector<quint32> row(size.width());
    for (int y = 0; y < size.height(); ++y)
    {
        for (int x = 0; x < size.width(); ++x)
        {
            // Up to x = 160 this gives 255, from x = 200 on 0, and between them a slope: x = 180
            // gives 20 * 255 / 40 = 127. The left tile column is thus full, the middle one mixed
            // and the right one empty, apart from the holes.
            const int value = qBound(0, (200 - x) * 255 / 40, 255);
            // The selection value goes into the alpha byte. A hole falls where x + y is a multiple
            // of 61, from row 128 down. The colour bytes are the same non-zero value in every
            // pixel.
            row[x] = quint32(y >= 128 && (x + y) % 61 == 0 ? 0 : value) << 24 | 0x123456u;
        }
        image.SetRow(unsigned(y), row.constData(), unsigned(row.size() * 4));
    }
    return image;
}

// The pixels of an image, or with tiles set every word of its tiles, edge
// padding included.
QVector<quint32> FillWords(const KLFillImage& image, bool tiles)
{
    QVector<quint32> words;
    if (!tiles)
    {
        QVector<quint32> row(image.GetWidth());
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            image.GetRow(unsigned(y), row.data(), unsigned(row.size() * 4));
            words += row;
        }
        return words;
    }
    // The words come out tile after tile, not row after row, so such a list can only be compared
    // with another one made with tiles set from an image of the same size.
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            // The lock covers one tile and lasts until its words have been copied into the list at
            // the end of the pass.
            KLTileReadLock lock(image.GetTile(tx, ty)->constData());
            const auto* pixels = reinterpret_cast<const quint32*>(lock.Data());
            words += QVector<quint32>(pixels, pixels + KLTileData::Bytes / 4);
        }
    }
    return words;
}

QPainterPath FillWholeRect(const QSize& size)
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(0, 0), QSizeF(size)));
    return path;
}

// Resets the hooks when the test ends, however it ends.
struct FillHookGuard
{
    // The hooks are static, so one left in place would throw in the tests that follow. QVERIFY and
    // QCOMPARE return from the test function on failure, which is why the reset sits in a
    // destructor and not at the end of the test.
    ~FillHookGuard()
    {
        KLFillTool::SetProcessHook(nullptr);
        KLFillTool::SetRecordHook(nullptr);
    }
};
} // namespace FillMenuTest

using namespace FillMenuTest;

// Most tests build a new FillScene and trigger the menu entries, so they cover the way from the
// action to the undo step. The two tests that match composing leave the menu out and call
// Process() on tiled images, comparing it with a result built from the drawing helpers.
class tst_FillMenu : public QObject
{
    Q_OBJECT
private slots:
    void entries()
    {
        Panels panels;
        KLFillTool tool(nullptr);
        tool.Initialize(nullptr);
        std::vector<std::vector<int>> paths;
        for (const MainMenuItem& item : tool.GetMenuItems())
            paths.push_back(item.GetPath());
        // The second number is the place in the Edit menu: the separator at 11, the clean-up at 12
        // and the fill submenu at 13. EntryAction(tool, 1, 12) finds the clean-up by this path
        // throughout the tests, so a changed number breaks them too.
        QCOMPARE(paths, (std::vector<std::vector<int>>{{1, 11}, {1, 12}, {1, 13}}));
        QVERIFY(EntryAction(tool, 1, 11)->isSeparator());
        QCOMPARE(EntryAction(tool, 1, 12)->text(), QStringLiteral("Clean up alpha"));

        QStringList shown;
        for (QAction* action : FillEntries(tool))
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(shown, (QStringList{"Foreground", "Background", "Transparent", "Custom", "-", "Dark grey", "Grey",
                                     "Light grey", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow",
                                     "Black"}));
        QCOMPARE(FillEntry(tool, "Foreground")->shortcut(), QKeySequence(QStringLiteral("Alt+Backspace")));
        QCOMPARE(FillEntry(tool, "Background")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Backspace")));
        QCOMPARE(FillEntry(tool, "Custom")->shortcut(), QKeySequence(QStringLiteral("Shift+Backspace")));
        QCOMPARE(FillEntry(tool, "Custom")->shortcutContext(), Qt::ApplicationShortcut);
        QVERIFY(FillEntry(tool, "Red")->shortcut().isEmpty());
        // No document view has been set yet, so every entry has to start disabled.
        QCOMPARE(FillState(tool), QStringLiteral("0"));
        QVERIFY(!EntryAction(tool, 1, 12)->isEnabled());

        // The Edit menu shows them in key order.
        QStringList edit;
        for (QAction* action : panels.edit.actions())
            edit << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // Only the end of the menu is compared, so other entries may stand before these three.
        QVERIFY2(edit.join(',').endsWith(QStringLiteral("-,Clean up alpha,&Fill")), qPrintable(edit.join(',')));
    }

    void enabling_data()
    {
        // The kinds are 0 for raster, 1 for text and 2 for adjustment. The lock bits are 1 for
        // transparency, 2 for pixels, 4 for position and 8 for all. A selected mask can be filled
        // on each kind of layer unless bit 8 is set, whereas the clean-up needs the pixels of a
        // raster layer with none of bits 1, 2 and 8.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("mask");
        QTest::addColumn<uint>("locks");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<bool>("cleanup");
        QTest::newRow("raster") << 0 << false << 0u << "1" << true;
        QTest::newRow("raster, transparency locked") << 0 << false << 1u << "1" << false;
        QTest::newRow("raster, pixels locked") << 0 << false << 2u << "0" << false;
        QTest::newRow("raster, position locked") << 0 << false << 4u << "1" << true;
        QTest::newRow("raster, all locked") << 0 << false << 8u << "0" << false;
        QTest::newRow("raster mask, pixels locked") << 0 << true << 2u << "1" << false;
        QTest::newRow("raster mask, all locked") << 0 << true << 8u << "0" << false;
        QTest::newRow("text") << 1 << false << 0u << "0" << false;
        QTest::newRow("text mask") << 1 << true << 0u << "1" << false;
        QTest::newRow("adjustment") << 2 << false << 0u << "0" << false;
        QTest::newRow("adjustment mask") << 2 << true << 0u << "1" << false;
    }

    void enabling()
    {
        QFETCH(int, kind);
        QFETCH(bool, mask);
        QFETCH(uint, locks);
        QFETCH(QString, fill);
        QFETCH(bool, cleanup);
        // The document is handed a pointer to this object, so it is declared before the scene and
        // outlives it.
        TestAdjustment adjustment;
        FillScene scene;
        KLDocumentInterface* document = scene.shown.document;
        if (kind == 1)
            QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
        else if (kind == 2)
            QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Adjust"), 1, &adjustment));
        if (mask)
            QVERIFY(document->CreateMask(1, Mask(kFillCanvas, 255), false));
        scene.shown.SelectLayer(1);
        scene.SelectMask(mask);
        // The locks change last, on a layer that is already selected, so the entries have to
        // follow the change of the flags by themselves. The result is read back through the low
        // four bits, the ones the rows use; higher bits are ignored.
        document->SetLockFlags(1, locks);
        QCOMPARE(document->GetLockFlags(1) & 0xFu, locks);
        QCOMPARE(FillState(scene.tool), fill);
        QCOMPARE(scene.Cleanup()->isEnabled(), cleanup);
    }

    void enablingFollowsViewSelectionAndLock()
    {
        // Each change is checked at once, without a turn of the event loop, so the tool has to
        // update its entries within the change itself and not in a queued call.
        FillScene scene({0xFF102030u, 0xFF405060u});
        QCOMPARE(FillState(scene.tool), QStringLiteral("1"));
        // Two layers selected.
        scene.shown.Layers()->select(scene.shown.Layers()->model()->index(1, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(FillState(scene.tool), QStringLiteral("0"));
        scene.shown.SelectLayer(2);
        QCOMPARE(FillState(scene.tool), QStringLiteral("1"));
        // A locked document, then unlocked.
        QVERIFY(scene.shown.document->Lock());
        QCOMPARE(FillState(scene.tool), QStringLiteral("0"));
        QVERIFY(scene.shown.document->Unlock());
        QCOMPARE(FillState(scene.tool), QStringLiteral("1"));
        // No view.
        scene.tool.SetDocumentView(nullptr);
        QCOMPARE(FillState(scene.tool), QStringLiteral("0"));
        QVERIFY(!scene.Cleanup()->isEnabled());
    }

    void fills_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("mask");
        QTest::addColumn<quint32>("expected");
        QTest::addColumn<QString>("undoText");
        // For a layer the expected value is the whole ARGB pixel, for a mask only the alpha, as
        // fills() compares them. The undo text names the colour in some rows, while grey gets the
        // general "Fill layer" or "Fill mask".
        QTest::newRow("red layer") << "Red" << false << 0xFFFF0000u << "Fill with red";
        QTest::newRow("grey layer") << "Grey" << false << 0xFFA0A0A4u << "Fill layer";
        QTest::newRow("dark grey layer") << "Dark grey" << false << 0xFF808080u << "Fill with dark grey";
        QTest::newRow("transparent layer") << "Transparent" << false << 0u << "Fill with transparent";
        // A mask keeps the luminance of the colour in its alpha.
        QTest::newRow("red mask") << "Red" << true << 87u << "Fill with red";
        // The mask values agree with the weights of Qt's qGray, (11 r + 16 g + 5 b) / 32 rounded
        // down. Green gives 255 * 16 / 32 = 127, blue 255 * 5 / 32 = 39, and grey (160, 160, 164)
        // gives 5140 / 32 = 160.
        QTest::newRow("green mask") << "Green" << true << 127u << "Fill with green";
        QTest::newRow("blue mask") << "Blue" << true << 39u << "Fill with blue";
        QTest::newRow("white mask") << "White" << true << 255u << "Fill with white";
        QTest::newRow("grey mask") << "Grey" << true << 160u << "Fill mask";
        QTest::newRow("transparent mask") << "Transparent" << true << 0u << "Fill with transparent";
    }

    void fills()
    {
        QFETCH(QString, entry);
        QFETCH(bool, mask);
        QFETCH(quint32, expected);
        QFETCH(QString, undoText);
        FillScene scene;
        KLDocumentInterface* document = scene.shown.document;
        if (mask)
        {
            // The mask starts at 200, a value that no row expects, so a fill that changed nothing
            // would be noticed.
            QVERIFY(document->CreateMask(1, Mask(kFillCanvas, 200), false));
            scene.SelectMask(true);
        }
        const LayerState before = mask ? ReadMask(document, 1) : ReadLayer(document, 1);
        scene.Entry(entry)->trigger();
        const LayerState after = mask ? ReadMask(document, 1) : ReadLayer(document, 1);
        QCOMPARE(after.rect, QRect(QPoint(), kFillCanvas));
        QCOMPARE(mask ? Alphas(after) : after.pixels, Uniform(kFillCanvas, expected));
        QCOMPARE(scene.shown.History()->count(), 1);
        QCOMPARE(scene.shown.History()->undoText(), undoText);

        scene.shown.History()->undo();
        QVERIFY((mask ? ReadMask(document, 1) : ReadLayer(document, 1)) == before);
        scene.shown.History()->redo();
        QVERIFY((mask ? ReadMask(document, 1) : ReadLayer(document, 1)) == after);
    }

    // Inside a selection only the selected pixels change, each by its
    // selection value; the transparency lock keeps the layer's alpha.
    void selectionAndTransparencyLock()
    {
        FillScene scene({0x80102030u});
        KLDocumentInterface* document = scene.shown.document;
        Image selection = Mask(QSize(4, 2), 255);
        // Pixel (3, 1) of the selection is cleared. With the selection placed at (2, 3) that is
        // canvas pixel (5, 4), which the loop below expects unchanged inside the otherwise filled
        // rectangle.
        selection.SetColor(3, 1, KLRGBA32i(0u));
        Select(document, selection, QPoint(2, 3));
        scene.Entry("White")->trigger();
        const LayerState filled = ReadLayer(document, 1);
        QCOMPARE(filled.rect, QRect(QPoint(), kFillCanvas));
        for (int y = 0; y < kFillCanvas.height(); ++y)
        {
            for (int x = 0; x < kFillCanvas.width(); ++x)
            {
                const bool inside = QRect(2, 3, 4, 2).contains(x, y) && !(x == 5 && y == 4);
                QCOMPARE(filled.pixels.at(y * kFillCanvas.width() + x), inside ? 0xFFFFFFFFu : 0x80102030u);
            }
        }
        // The undo brings alpha 0x80 back to the selected pixels. Without it the seven filled ones
        // would still be opaque and the uniform check of the transparency lock below would fail.
        scene.shown.History()->undo();

        document->ClearSelection();
        QVERIFY(document->SetLockFlags(1, 1));
        scene.Entry("White")->trigger();
        QCOMPARE(Alphas(ReadLayer(document, 1)), Uniform(kFillCanvas, 0x80));
    }

    // A layer smaller than the canvas grows to the canvas.
    void smallLayerGrowsToTheCanvas()
    {
        FillScene scene;
        KLDocumentInterface* document = scene.shown.document;
        QVERIFY(document->AddLayer(QStringLiteral("Small"), DocumentFixture::Filled(QSize(4, 3), 0xFF00FF00u),
                                   QPoint(5, 5), 0, 1.0, 1));
        scene.shown.SelectLayer(1);
        QCOMPARE(document->GetLayerOffset(1), QRect(5, 5, 4, 3));
        scene.Entry("Blue")->trigger();
        const LayerState grown = ReadLayer(document, 1);
        QCOMPARE(grown.rect, QRect(QPoint(), kFillCanvas));
        QCOMPARE(grown.pixels, Uniform(kFillCanvas, 0xFF0000FFu));
        scene.shown.History()->undo();
        // The undo has to restore the layer's place and size as well as its pixels, since the fill
        // widened it from 4 by 3 at (5, 5) to the whole canvas.
        QCOMPARE(document->GetLayerOffset(1), QRect(5, 5, 4, 3));
    }

    void ambiguousAltBackspaceFillsWithTheForeground()
    {
        FillScene scene;
        // An ambiguous key that belongs to no fill entry must be ignored. Alt+Backspace is then
        // sent through both signals of the hook: through the unregistered one while the entries
        // are enabled, and through the shortcut one while they are disabled.
        emit KeloAppKeyHook::instance()->ShortcutActivatedAmbiguously(QKeySequence(QStringLiteral("Ctrl+B")), 0);
        QCOMPARE(scene.shown.History()->count(), 0);
        emit KeloAppKeyHook::instance()->UnregisteredActivatedAmbiguously(QKeySequence(QStringLiteral("Alt+Backspace")),
                                                                          0);
        QCOMPARE(scene.shown.History()->count(), 1);
        QCOMPARE(ReadLayer(scene.shown.document, 1).pixels, Uniform(kFillCanvas, VNApplication::GetForeground().rgba()));
        // Disabled entries: nothing.
        QVERIFY(scene.shown.document->SetLockFlags(1, 8));
        emit KeloAppKeyHook::instance()->ShortcutActivatedAmbiguously(QKeySequence(QStringLiteral("Alt+Backspace")),
                                                                      0);
        QCOMPARE(scene.shown.History()->count(), 1);
    }

    void customFill_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }

    void customFill()
    {
        QFETCH(bool, accept);
        FillScene scene;
        const LayerState before = ReadLayer(scene.shown.document, 1);
        FillOptionsAnswerer answerer(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        scene.Entry("Custom")->trigger();
        QVERIFY(answerer.answered);
        QCOMPARE(scene.shown.History()->count(), accept ? 1 : 0);
        if (!accept)
        {
            QVERIFY(ReadLayer(scene.shown.document, 1) == before);
            return;
        }
        QCOMPARE(scene.shown.History()->undoText(), QStringLiteral("Fill layer"));
        // This relies on the dialog's untouched options giving a fill that differs from the
        // starting colour 0xFF102030.
        QVERIFY(!(ReadLayer(scene.shown.document, 1) == before));
    }

    void cleanupAlpha_data()
    {
        // A null rectangle stands for no selection. The feathered row uses the smallest value
        // above zero, because a pixel selected by only 1 of 255 must still become fully opaque. In
        // the last row nothing is selected on the layer: no pixel changes, yet a step is still
        // recorded.
        QTest::addColumn<QRect>("selected");
        QTest::addColumn<quint8>("value");
        QTest::newRow("no selection") << QRect() << quint8(0);
        QTest::newRow("fully selected part") << QRect(3, 2, 5, 4) << quint8(255);
        QTest::newRow("feathered part") << QRect(3, 2, 5, 4) << quint8(1);
        QTest::newRow("selection off the layer") << QRect(30, 30, 5, 4) << quint8(255);
    }

    void cleanupAlpha()
    {
        QFETCH(QRect, selected);
        QFETCH(quint8, value);
        // The pixels are wholly transparent but keep colour bytes, so the check shows that only
        // the alpha is raised and 0x112233 stays.
        FillScene scene({0x00112233u});
        KLDocumentInterface* document = scene.shown.document;
        if (!selected.isNull())
            SelectRect(document, selected, value);
        const LayerState before = ReadLayer(document, 1);
        scene.Cleanup()->trigger();
        const LayerState after = ReadLayer(document, 1);
        for (int y = 0; y < kFillCanvas.height(); ++y)
        {
            for (int x = 0; x < kFillCanvas.width(); ++x)
            {
                const bool opaque = selected.isNull() || selected.contains(x, y);
                QCOMPARE(after.pixels.at(y * kFillCanvas.width() + x), opaque ? 0xFF112233u : 0x00112233u);
            }
        }
        QCOMPARE(scene.shown.History()->count(), 1);
        QCOMPARE(scene.shown.History()->undoText(), QStringLiteral("Clean up alpha"));
        scene.shown.History()->undo();
        QVERIFY(ReadLayer(document, 1) == before);
        scene.shown.History()->redo();
        QVERIFY(ReadLayer(document, 1) == after);
    }

    // The operations give the pixels that composing the whole target at once
    // gives, whichever way each tile is computed; the layer's own tiles are
    // never written.
    void fillOperationsMatchComposing_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("preserve");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QPoint>("selectionAt");
        const QPoint aligned(0, 0);
        // Not a multiple of the tile size, so one layer tile takes its selection from several
        // selection tiles. At (0, 0) the tiles of both images coincide.
        const QPoint shifted(37, 21);
        QTest::newRow("opaque over") << false << 0u << 0xFFC8281Eu << 1.0 << false << false << aligned;
        QTest::newRow("opaque over, selection") << false << 0u << 0xFFC8281Eu << 1.0 << false << true << aligned;
        QTest::newRow("opaque over, shifted selection") << false << 0u << 0xFFC8281Eu << 1.0 << false << true
                                                        << shifted;
        QTest::newRow("opaque over, half opacity") << false << 0u << 0xFFC8281Eu << 0.5 << false << true << aligned;
        QTest::newRow("translucent over") << false << 0u << 0x80C8281Eu << 1.0 << false << true << aligned;
        QTest::newRow("transparency lock") << false << 0u << 0xFFC8281Eu << 1.0 << true << true << aligned;
        QTest::newRow("transparency lock, no selection") << false << 0u << 0xFFC8281Eu << 1.0 << true << false
                                                         << aligned;
        QTest::newRow("source transparent") << false << 3u << 0x00000000u << 1.0 << false << false << aligned;
        QTest::newRow("source, selection") << false << 3u << 0x40102030u << 0.75 << false << true << shifted;
        QTest::newRow("source, aligned selection") << false << 3u << 0x40102030u << 0.75 << false << true << aligned;
        QTest::newRow("multiply, selection") << false << 13u << 0xFF80C040u << 1.0 << false << true << shifted;
        // An opacity of 0.001 is about a quarter of one step out of 255, too little to show in an
        // 8-bit channel.
        QTest::newRow("nothing at zero opacity") << false << 0u << 0xFFC8281Eu << 0.001 << false << true << aligned;
        QTest::newRow("mask") << true << 0u << 0xFFC8281Eu << 1.0 << false << false << aligned;
        QTest::newRow("mask, shifted selection") << true << 0u << 0xFF20E0A0u << 0.5 << false << true << shifted;
    }

    void fillOperationsMatchComposing()
    {
        QFETCH(bool, mask);
        QFETCH(uint, mode);
        QFETCH(quint32, colour);
        QFETCH(double, opacity);
        QFETCH(bool, preserve);
        QFETCH(bool, selected);
        QFETCH(QPoint, selectionAt);
        const DocumentFixture store;
        const KLFillImage layer = FillTiledLayer();
        const QVector<quint32> layerTiles = FillWords(layer, true);
        const QRect whole(QPoint(), kFillTiledSize);
        // Enlarged by the shift, to 337 by 291 for (37, 21), so that the part used for the layer
        // stays inside the selection. The feathered band then starts near layer column 124 and
        // crosses the tile border at 128.
        const KLFillImage selection = FillTiledSelection(kFillTiledSize + QSize(selectionAt.x(), selectionAt.y()));
        const QBrush brush{QColor::fromRgba(colour)};
        // Composing as the whole target at once: the fill, the old pixels in
        // place, then the fill over them.
        KLFillImage expected(unsigned(whole.width()), unsigned(whole.height()));
        BlendOn(layer, whole, 3, expected, whole, 1.0, false);
        const QRect maskRect = whole.translated(selectionAt);
        if (mask)
        {
            // The order counts: the coverage starts fully opaque, is cut down to the selection,
            // then takes the brush, and only then meets the old mask. The row's mode and its
            // preserve flag play no part here, so the mask rows leave them at 0 and false.
            KLFillImage coverage(unsigned(whole.width()), unsigned(whole.height()));
            coverage.Fill(KLRGBA32i(0xFF000000u));
            if (selected)
                BlendOn(selection, maskRect, 6, coverage, whole, 1.0, false);
            FillPath(coverage, 5, FillWholeRect(whole.size()), brush);
            BlendOn(coverage, whole, 64, expected, whole, opacity, false);
        }
        else
        {
            KLFillImage fill(unsigned(whole.width()), unsigned(whole.height()));
            FillPath(fill, 3, FillWholeRect(whole.size()), brush);
            if (selected)
                BlendMaskOn(fill, whole, mode, expected, whole, opacity, selection, maskRect, false, preserve);
            else
                BlendOn(fill, whole, mode, expected, whole, opacity, preserve);
        }

        KLFillToolFillData data;
        data.brush = brush;
        data.mode = mode;
        data.opacity = opacity;
        data.flag = preserve;
        data.image = layer;
        data.A = data.T = data.D = whole;
        if (selected)
        {
            data.selection = selection;
            // The shift has the opposite sign to maskRect above, (-37, -21) against (37, 21),
            // though both pair the same layer and selection pixels.
            data.S = whole.translated(-selectionAt);
        }
        if (mask)
        {
            // The operation starts from a copy of the data and runs on the calling thread. Its
            // fields are copied back afterwards so that the checks below serve both kinds of fill.
            KLFillTool::MaskFillCustomOperation operation{data};
            operation.Process();
            data = operation;
        }
        else
        {
            KLFillTool::LayerFillCustomOperation operation{data};
            operation.Process();
            data = operation;
        }
        QVERIFY(!data.failed);
        // After Process() the filled pixels are in the selection field, which held the input
        // selection before, while the image field still holds the old pixels. Code that needs the
        // selection later has to keep its own copy.
        QCOMPARE(FillWords(data.selection, false), FillWords(expected, false));
        QCOMPARE(FillWords(data.image, false), FillWords(layer, false));
        QCOMPARE(FillWords(layer, true), layerTiles);
    }

    // The clean-up gives what opaque tiles composed through the selection
    // and back onto the layer give; without a selection the edge padding
    // becomes opaque too. The layer's own tiles are never written.
    void cleanupOperationMatchesComposing_data()
    {
        QTest::addColumn<QRect>("bounding");
        // The bounding rectangle is in selection coordinates and the offset moves it onto the
        // layer. The third row lands at (3, 55), 250 by 200, inside the layer; the last at (190,
        // 90), 200 by 240, past the layer's right and bottom edges at 300 and 270.
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("no selection") << QRect() << QPoint();
        QTest::newRow("selection over the layer") << QRect(0, 0, 300, 270) << QPoint();
        QTest::newRow("shifted part of the selection") << QRect(20, 10, 250, 200) << QPoint(-17, 45);
        QTest::newRow("selection reaching past the layer") << QRect(100, 30, 200, 240) << QPoint(90, 60);
    }

    void cleanupOperationMatchesComposing()
    {
        QFETCH(QRect, bounding);
        QFETCH(QPoint, offset);
        const DocumentFixture store;
        const KLFillImage layer = FillTiledLayer();
        const QVector<quint32> layerTiles = FillWords(layer, true);
        const KLFillImage selection = FillTiledSelection(kFillTiledSize);
        QVector<quint32> expected = layerTiles;
        if (bounding.isEmpty())
        {
            for (quint32& word : expected)
                word |= 0xFF000000u;
        }
        else
        {
            // The opaque version is made in a clone, since the original layer is still needed for
            // the pixels outside the rectangle and for the final check that its tiles were not
            // written.
            KLFillImage work = layer.Clone();
            for (quint32 y = 0; y < unsigned(layer.GetHeight()); ++y)
            {
                QVector<quint32> row(layer.GetWidth());
                layer.GetRow(y, row.data(), unsigned(row.size() * 4));
                for (quint32& word : row)
                    word |= 0xFF000000u;
                work.SetRow(y, row.constData(), unsigned(row.size() * 4));
            }
            const QRect inLayer = bounding.translated(offset);
            BlendOn(selection, bounding, 92, work, inLayer, 1.0, false);
            KLFillImage result = layer.Clone();
            // Only the rectangle is brought back onto a fresh copy of the layer, so pixels outside
            // it, and the padding, keep their old alpha.
            BlendOn(work, inLayer, 91, result, inLayer, 1.0, false);
            expected = FillWords(result, true);
        }

        KLFillTool::CleanupAlphaOperation operation;
        operation.layerImage = layer;
        // The selection is handed over in the row without one as well; there the empty bounding
        // rectangle alone makes the operation treat the whole layer.
        operation.selection = selection;
        operation.boundingRect = bounding;
        operation.offset = offset;
        operation.Process();
        QVERIFY(!operation.failed);
        QCOMPARE(FillWords(operation.result, true), expected);
        QCOMPARE(FillWords(layer, true), layerTiles);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("mask");
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("box");
        // A box is recorded as its title and its text joined by a bar and compared whole, so these
        // strings have to follow the program's wording letter for letter.
        const QString layerBox = QStringLiteral("Operation error|Cannot fill pixels. Unexpected error occurred.");
        const QString maskBox = QStringLiteral("Operation error|Cannot fill mask pixels. Unexpected error occurred.");
        const QString cleanupBox = QStringLiteral("Operation error|Cannot cleans up alpha. Unexpected error occurred.");
        QTest::newRow("layer, out of memory") << "Red" << false << 0 << layerBox;
        QTest::newRow("layer, not a std exception") << "Red" << false << 1 << layerBox;
        QTest::newRow("mask, out of memory") << "Red" << true << 0 << maskBox;
        QTest::newRow("clean-up, out of memory") << "" << false << 0 << cleanupBox;
        // A throw while the command is built: logged, no box.
        QTest::newRow("layer, recording") << "Red" << false << 2 << "";
        QTest::newRow("mask, recording") << "Red" << true << 2 << "";
    }

    void failures()
    {
        QFETCH(QString, entry);
        QFETCH(bool, mask);
        QFETCH(int, thrown);
        QFETCH(QString, box);
        FillHookGuard guard;
        FillScene scene({0x80102030u});
        KLDocumentInterface* document = scene.shown.document;
        if (mask)
        {
            QVERIFY(document->CreateMask(1, Mask(kFillCanvas, 200), false));
            scene.SelectMask(true);
        }
        // The codes are 0 for a failed allocation while processing, 1 for a thrown int, which a
        // handler for std::exception does not catch, and 2 for a throw from the record hook, after
        // the processing.
        if (thrown == 0)
            KLFillTool::SetProcessHook([] { throw std::bad_alloc(); });
        else if (thrown == 1)
            KLFillTool::SetProcessHook([] { throw 7; });
        else
            KLFillTool::SetRecordHook([](const QString&) { throw std::runtime_error("no room"); });
        const LayerState layer = ReadLayer(document, 1);
        const LayerState maskBefore = ReadMask(document, 1);
        // Has to exist before the trigger, because an error box waits for an answer and would
        // otherwise hold up the test.
        BoxAnswerer answerer;
        (entry.isEmpty() ? scene.Cleanup() : scene.Entry(entry))->trigger();
        QCOMPARE(answerer.boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QVERIFY(ReadLayer(document, 1) == layer);
        QVERIFY(ReadMask(document, 1) == maskBefore);
        QCOMPARE(scene.shown.History()->count(), 0);
    }

    // A push that throws is logged like a failed recording; the command the
    // stack never took is deleted, and a fill leaves the pixels as they were.
    void failingPush_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("mask");
        QTest::newRow("layer") << "Red" << false;
        QTest::newRow("mask") << "Red" << true;
        QTest::newRow("clean-up") << "" << false;
    }

    void failingPush()
    {
        QFETCH(QString, entry);
        QFETCH(bool, mask);
        FillScene scene({0x80102030u});
        KLDocumentInterface* document = scene.shown.document;
        if (mask)
        {
            QVERIFY(document->CreateMask(1, Mask(kFillCanvas, 200), false));
            scene.SelectMask(true);
        }
        const LayerState layer = ReadLayer(document, 1);
        const LayerState maskBefore = ReadMask(document, 1);
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(scene.shown.History(), true);
        BoxAnswerer answerer;
        (entry.isEmpty() ? scene.Cleanup() : scene.Entry(entry))->trigger();
        // Taken off right after the trigger, so the stack throws for this one push only.
        QObject::disconnect(throwing);
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(scene.shown.History()->count(), 0);
        // Only the fills are held to unchanged pixels. For the clean-up the test checks just that
        // no box appeared and no step was recorded.
        if (!entry.isEmpty())
        {
            QVERIFY(ReadLayer(document, 1) == layer);
            QVERIFY(ReadMask(document, 1) == maskBefore);
        }
    }
};

VARNEX_TEST_MAIN(tst_FillMenu)
#include "tst_fillmenu.moc"
