// "Transparent" from the Edit menu's fill entries while the document has a
// selection: the layers panel deletes the selected part of the picked layer
// or mask as one "Fill with transparent" step, each pixel by its selection
// value, and undo and redo give the pixels back exactly.
#include "SelectionClipboardTestSupport.h"
#include "fillmenu/KLFillTool.h"

#include "LayersWidget.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace FillTransparentTest
{
using namespace SelectionClipboardTest;

// The 4 x 3 selection at (2, 3) covers x 2 to 5 and y 3 to 5, so unselected pixels lie on every
// side of it and the test also sees a deletion that spills over.
const QSize TransparentCanvas(12, 8);
const QPoint TransparentAt(2, 3);

// Looks one level deep, through the actions of each item's menu, and returns the first exact text
// match, or null when there is none.
QAction* TransparentEntry(KLFillTool& tool)
{
    for (const MainMenuItem& item : tool.GetMenuItems())
    {
        if (QMenu* menu = item.GetMenu())
        {
            for (QAction* action : menu->actions())
            {
                if (action->text() == QLatin1String("Transparent"))
                    return action;
            }
        }
    }
    return nullptr;
}

// A 4 x 3 selection: fully selected but for one half-selected pixel and one
// unselected pixel.
Image TransparentSelection()
{
    Image selection = Mask(QSize(4, 3), 255);
    // The selection value sits in the top byte: 0x80 is 128 of 255.
    selection.SetColor(3, 1, KLRGBA32i(0x80000000u));
    selection.SetColor(1, 2, KLRGBA32i(0u));
    return selection;
}
} // namespace FillTransparentTest

using namespace FillTransparentTest;

class tst_FillMenuTransparent : public QObject
{
    Q_OBJECT
private slots:
    void selectionDeletedThroughTheLayersPanel_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::newRow("layer") << false;
        QTest::newRow("mask") << true;
    }
    void selectionDeletedThroughTheLayersPanel()
    {
        QFETCH(bool, mask);
        Panels panels;
        DocumentFixture fixture;
        // The layer's alpha 0xC8 is 200, the same as the mask value below, so one formula gives
        // the expected result for both rows.
        Shown shown(fixture, TransparentCanvas, {0xC8A0B0C0u});
        KLFillTool tool(nullptr);
        tool.Initialize(nullptr);
        tool.SetDocumentView(&shown.handle);
        shown.SelectLayer(1);
        LayersWidget::GetInstance()->setDocumentView(shown.View());
        KLDocumentInterface* document = shown.document;
        if (mask)
        {
            QVERIFY(document->CreateMask(1, Mask(TransparentCanvas, 200), false));
            shown.View()->GetModel()->SetMaskSelected(0, true);
        }
        const Image selection = TransparentSelection();
        Select(document, selection, TransparentAt);
        // Read after the mask and the selection are set up, so undo is compared with the state
        // right before the deletion.
        const LayerState before = mask ? ReadMask(document, 1) : ReadLayer(document, 1);
        QAction* entry = TransparentEntry(tool);
        // Triggering a disabled action does nothing in Qt, so the state is checked first.
        QVERIFY(entry && entry->isEnabled());

        entry->trigger();
        const LayerState after = mask ? ReadMask(document, 1) : ReadLayer(document, 1);
        QCOMPARE(after.rect, QRect(QPoint(), TransparentCanvas));
        const QRect selected(TransparentAt, selection.GetRect().size());
        for (int y = 0; y < TransparentCanvas.height(); ++y)
        {
            for (int x = 0; x < TransparentCanvas.width(); ++x)
            {
                const QPoint point(x, y);
                // Testing the rectangle first keeps GetColor inside the small selection image;
                // points beyond it count as unselected.
                const quint32 s =
                    selected.contains(point) ? selection.GetColor(point - TransparentAt).argb >> 24 : 0u;
                const quint32 colour = mask ? 0u : 0xA0B0C0u;
                // The division truncates: s = 128 gives 127 * 200 / 255 = 99, s = 255 gives 0 and
                // s = 0 keeps 200. A layer pixel keeps its colour even at alpha 0.
                QCOMPARE(after.pixels.at(y * TransparentCanvas.width() + x), ((255u - s) * 200u / 255u) << 24 | colour);
            }
        }
        QCOMPARE(shown.History()->count(), 1);
        QCOMPARE(shown.History()->undoText(), QStringLiteral("Fill with transparent"));
        shown.History()->undo();
        QVERIFY((mask ? ReadMask(document, 1) : ReadLayer(document, 1)) == before);
        shown.History()->redo();
        QVERIFY((mask ? ReadMask(document, 1) : ReadLayer(document, 1)) == after);

        // The panel and the tool are detached while the view still exists, since shown goes away
        // at the end of this function.
        LayersWidget::GetInstance()->setDocumentView(nullptr);
        tool.SetDocumentView(nullptr);
    }
};

VARNEX_TEST_MAIN(tst_FillMenuTransparent)
#include "tst_fillmenutransparent.moc"
