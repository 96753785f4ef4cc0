// A new layer from the selection (Ctrl+J on the layers panel): the selected
// pixels of the current layer with their alpha weighted by the selection, in
// a new layer at the current layer's row that becomes the only selected
// row, as one undo step; without a selection the layer is duplicated
// silently; text layers and two selected rows do nothing. The GUI thread's
// events run while the pixels are copied, and a panel, view or document gone
// meanwhile gets no layer.
#include "DocumentFixture.h"
#include "KLDocumentModel.h"
#include "KLPathsListModel.h"
#include "LayersPanelSupport.h"
#include "LayersTestSupport.h"
#include "PathCommand.h"
#include "PathCommandData.h"
#include "SelectionOpsSupport.h"
#include "StubDocument.h"

#include <QtTest/QtTest>

#include <stdexcept>

namespace
{
// One raster layer of 40 x 30 and a selection; making a layer throws.
class NewFromSelectionFailingDocument : public StubDocument
{
public:
    // The base class is built before m_layer, which is a single filled image that then stands in
    // for every layer index.
    NewFromSelectionFailingDocument()
        : StubDocument(0)
        , m_layer(DocumentFixture::Filled(QSize(40, 30), 0xc8102030u))
    {
    }
    // The count includes index 0, which gets no row: two layers here give the model one row, as
    // failureClosesTheStep checks.
    uint GetLayersCount() const override { return 2; }
    QSize GetSize() const override { return QSize(40, 30); }
    int GetWidth() const override { return 40; }
    int GetHeight() const override { return 30; }
    QRect GetLayerOffset(uint) const override { return QRect(0, 0, 40, 30); }
    LayerType GetLayerType(uint) const override { return RasterLayer; }
    const Image* GetLayerImage(uint) const override { return &m_layer; }
    Image* GetLayerImage(uint) override { return &m_layer; }
    // CreateLayer and AddLayer throw the same text, so whichever of them the panel uses to make
    // the layer, the failure matches the message the test expects.
    bool CreateLayer(const QString&, uint) override { throw std::runtime_error("no room for a layer"); }
    bool AddLayer(const QString&, const Image&, const QPoint&, uint, double, uint) override
    {
        throw std::runtime_error("no room for a layer");
    }

private:
    Image m_layer;
};

// Finding the action by its key also proves that the shortcut is bound to it.
QAction* NewFromSelectionAction(LayersWidget& panel)
{
    return SelectionOps::PanelAction(panel, QKeySequence(Qt::CTRL + Qt::Key_J));
}
} // namespace

// Throughout, row r of the panel is layer r + 1 of the document: Select({0}) picks layer 1. A new
// layer made at the current row takes index 1 and pushes its source to index 2.
class tst_LayersNewFromSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }
    // Qt Test runs this after each test function and each data row, even one that failed or
    // returned early, so a wait cursor left behind by any path is caught.
    void cleanup() { QVERIFY(!QGuiApplication::overrideCursor()); }

    void selectedPixelsMakeANewLayer()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(100, 80), {0xc8a0b0c0u, 0xff000000u});
        // Half selected in one block, feathered in another, nothing between.
        SelectionOps::Image mask(60, 50);
        // Pixels outside the two blocks must have alpha 0, because the loop below expects nothing
        // to be copied there.
        mask.Fill(KLRGBA32i(0u));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                mask.SetColor(x, y, KLRGBA32i(0x80000000u));
        // The alpha runs over many values and wraps: x 30, y 30 gives 180, while x 45, y 31 gives
        // 256 % 256 = 0, so even this block has unselected pixels.
        for (int y = 30; y < 50; ++y)
            for (int x = 30; x < 60; ++x)
                mask.SetColor(x, y, KLRGBA32i(quint32((x * 5 + y) % 256) << 24));
        SelectionOps::Select(document, mask, QPoint(10, 5));
        LayersPanel::Bound bound(document);
        bound.Select({0});
        // Taken before the action, to show later that the source layer is neither changed by the
        // step nor by its undo.
        const SelectionOps::State source = SelectionOps::LayerState(document, 1);
        const QStringList names{document->GetLayerName(1), document->GetLayerName(2)};
        QAction* action = NewFromSelectionAction(bound.panel);
        QVERIFY(action);

        action->trigger();
        QCOMPARE(document->GetLayersCount(), 4u);
        QCOMPARE(bound.Stack()->count(), 1);
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Past selection as new layer"));
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Layer 3"));
        QVERIFY(SelectionOps::LayerState(document, 2) == source);
        const SelectionOps::State made = SelectionOps::LayerState(document, 1);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
            {
                const QPoint point(x, y);
                const QPoint inMask = point - QPoint(10, 5);
                // The mask has its own origin at (10, 5) of the document. Points outside it count
                // as unselected and are not read from it.
                const unsigned s = QRect(0, 0, 60, 50).contains(inMask) ? SelectionOps::Alpha(mask.GetColor(inMask).argb) : 0u;
                // The new layer may cover less than the document; what lies outside its rectangle
                // counts as transparent.
                const quint32 pixel = made.rect.contains(point) ? made.At(point) : 0u;
                // Where nothing is selected only the alpha is compared, as the colour of a fully
                // transparent pixel does not matter. Elsewhere the colour must be exactly the
                // source's, not darkened by the selection.
                if (s == 0)
                    QCOMPARE(SelectionOps::Alpha(pixel), quint8(0));
                else
                    QCOMPARE(pixel, (s * 200u / 255u) << 24 | 0xa0b0c0u);
            }
        // Worked example: selection 0x80 is 128 and layer alpha 0xc8 is 200, so 128 * 200 / 255 is
        // 100 rounded down, or 0x64.
        QCOMPARE(made.At(QPoint(10, 5)), 0x64a0b0c0u);

        QItemSelectionModel* selection = bound.view.GetLayerSelection();
        QCOMPARE(selection->selectedRows().size(), 1);
        QCOMPARE(selection->selectedRows().first().row(), 0);
        QCOMPARE(selection->currentIndex().row(), 0);

        bound.Stack()->undo();
        QCOMPARE(document->GetLayersCount(), 3u);
        QCOMPARE((QStringList{document->GetLayerName(1), document->GetLayerName(2)}), names);
        QVERIFY(SelectionOps::LayerState(document, 1) == source);
        // Redo must bring back the same layer, although the selection model has changed since the
        // first run.
        bound.Stack()->redo();
        QVERIFY(SelectionOps::LayerState(document, 1) == made);
    }

    void eventsRunWhileThePixelsAreCopied_data() { SelectionOps::AddWhileWorkingRows(); }
    void eventsRunWhileThePixelsAreCopied()
    {
        // An empty value is the undisturbed row, the one case where a layer is expected.
        QFETCH(QString, during);
        DocumentFixture fixture;
        // Several tiles each way, the selection ending inside them.
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(700, 500), {0xc8a0b0c0u});
        KLDocumentInterface* other = fixture.CreateWithLayers(QSize(10, 10), {0xff000000u});
        const SelectionOps::Image mask = SelectionOps::Feathered(QSize(600, 450));
        const QRect selection(40, 30, 600, 450);
        SelectionOps::Select(document, mask, selection.topLeft());
        LayersPanel::Bound bound(document);
        bound.Select({0});
        const SelectionOps::State source = SelectionOps::LayerState(document, 1);
        // The stack can be destroyed during the call; the guarded pointer then becomes null and
        // the count check is skipped.
        QPointer<KeloUndoStack> stack = bound.Stack();

        QVERIFY(DuringCallSupport::DuringCall([&] { bound.panel.OnNewLayerBySelection(); }, [&] {
            SelectionOps::HappenWhileWorking(during, bound.panel, bound.view, document, other);
        }));
        // A disturbed copy must leave no step at all, not even an empty one.
        if (stack)
            QCOMPARE(stack->count(), during.isEmpty() ? 1 : 0);
        // From here on the document pointer is used again, so the row that closes it has to stop
        // first.
        if (during == "closed")
            return;
        QCOMPARE(document->GetLayersCount(), during.isEmpty() ? 3u : 2u);
        if (!during.isEmpty())
        {
            QVERIFY(SelectionOps::LayerState(document, 1) == source);
            return;
        }
        const SelectionOps::State made = SelectionOps::LayerState(document, 1);
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 700; ++x)
            {
                const QPoint point(x, y);
                const QPoint inMask = point - selection.topLeft();
                // The rectangle is in document coordinates and is tested first, so the mask is
                // read only within its 600 x 450 pixels.
                const unsigned s = selection.contains(point) ? SelectionOps::Alpha(mask.GetColor(inMask).argb) : 0u;
                const quint32 pixel = made.rect.contains(point) ? made.At(point) : 0u;
                if (s == 0)
                    QCOMPARE(SelectionOps::Alpha(pixel), quint8(0));
                else
                    QCOMPARE(pixel, (s * 200u / 255u) << 24 | 0xa0b0c0u);
            }
        stack->undo();
        QCOMPARE(document->GetLayersCount(), 2u);
        QVERIFY(SelectionOps::LayerState(document, 1) == source);
        stack->redo();
        QVERIFY(SelectionOps::LayerState(document, 1) == made);
    }

    void withoutSelectionDuplicatesSilently()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(40, 30), {0xc8a0b0c0u});
        LayersPanel::Bound bound(document);
        bound.Select({0});
        const SelectionOps::State source = SelectionOps::LayerState(document, 1);
        NewFromSelectionAction(bound.panel)->trigger();
        QCOMPARE(document->GetLayersCount(), 3u);
        QCOMPARE(bound.Stack()->count(), 1);
        QVERIFY(bound.Stack()->undoText() != QStringLiteral("Past selection as new layer"));
        // Only the pixels are compared; the rest of the duplicate's state is left open.
        QCOMPARE(SelectionOps::LayerState(document, 1).pixels, source.pixels);
    }

    void failureClosesTheStep()
    {
        DocumentFixture fixture;
        NewFromSelectionFailingDocument document;
        SelectionOps::Select(&document, DocumentFixture::Filled(QSize(10, 10), 0x80000000u), QPoint(5, 5));
        // Declared after the document, so the panel and view are destroyed before it.
        LayersPanel::Bound bound(&document);
        QCOMPARE(bound.view.GetModel()->rowCount(), 1);
        bound.Select({0});
        // Qt Test fails the function if an ignored message never comes, so this also proves that
        // the exception was caught and logged. The four backslashes end up as one literal
        // backslash in the path.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "Unexpected exception: .*src\\\\layerswidget.*no room for a layer")));
        bound.panel.OnNewLayerBySelection();

        // The next command is a step of its own, not a part of an open macro.
        const int steps = bound.Stack()->count();
        auto* data = new InsertPathCommandData;
        data->SetPathName(QStringLiteral("Path 1"));
        data->SetPathIndex(0);
        auto* command = new PathCommand(&document);
        command->setText(QStringLiteral("Add new path"));
        command->SetCommandData(data);
        bound.Stack()->push(command);
        // Inside an open macro the push would become a child of it: the count would stay,
        // undoText() would be empty and undo() would do nothing.
        QCOMPARE(bound.Stack()->count(), steps + 1);
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Add new path"));
        QCOMPARE(document.GetPathListModel()->rowCount(), 1);
        bound.Stack()->undo();
        QCOMPARE(document.GetPathListModel()->rowCount(), 0);
        // The panel lets go of the view before the view lets go of the document.
        bound.panel.setDocumentView(nullptr);
        bound.view.SetDocument(nullptr);
    }

    void nothingToCopy_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("text layer") << "text";
        QTest::newRow("adjustment layer") << "adjustment";
        QTest::newRow("two rows") << "two";
        QTest::newRow("selection off the layer") << "off";
        QTest::newRow("locked") << "locked";
        QTest::newRow("no view") << "no view";
    }
    void nothingToCopy()
    {
        QFETCH(QString, situation);
        // Declared before the fixture so that it outlives the document whose layer uses it.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        // At (100, 100) the selection exists but misses the layer, which must not be treated like
        // having no selection and duplicate it.
        SelectionOps::Select(document, DocumentFixture::Filled(QSize(10, 10), 0xff000000u),
                             situation == "off" ? QPoint(100, 100) : QPoint(5, 5));
        LayersPanel::Bound bound(document);
        if (situation == "text")
            bound.Select({int(LayersTest::TextLayer) - 1});
        else if (situation == "adjustment")
            bound.Select({int(LayersTest::AdjustmentLayer) - 1});
        else if (situation == "two")
            bound.Select({int(LayersTest::MaskedLayer) - 1, int(LayersTest::RasterLayer) - 1});
        else
            bound.Select({int(LayersTest::RasterLayer) - 1});
        // The rows "off", "locked" and "no view" all select the raster layer, so a single obstacle
        // is left to stop the copy in each.
        if (situation == "locked")
            document->Lock();
        if (situation == "no view")
            bound.panel.setDocumentView(nullptr);
        // Called directly instead of through the action, so the method's own checks must refuse,
        // whatever state the action is in.
        bound.panel.OnNewLayerBySelection();
        QCOMPARE(document->GetLayersCount(), 5u);
        // Doing nothing includes leaving no empty step to undo.
        QCOMPARE(bound.Stack()->count(), 0);
    }
};

VARNEX_TEST_MAIN(tst_LayersNewFromSelection)
#include "tst_layersnewfromselection.moc"
