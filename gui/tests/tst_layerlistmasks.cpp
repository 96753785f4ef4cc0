// The layer list's masks and mouse over real views: the six mask kinds on
// raster, text and adjustment layers (source, type, place, undo), removal and
// enabling, presses and double clicks on each zone of a row with their
// modifiers, the four ways a Ctrl+click on a thumbnail combines with the
// selection, a selection changed by another thread while a mask is made from
// it, and a document whose layer image cannot be read.
#include "DocumentFixture.h"
#include "KLConvertImage.h"
#include "KLDocumentLockers.h"
#include "KLLayerDelegate.h"
#include "LayerListOpsSupport.h"
#include "LayerMaskCreateCommandData.h"
#include "LayersTestSupport.h"
#include "StubDocument.h"

#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

#include <atomic>

namespace
{
using MaskImage = KLDocumentInterface::Image;

// QImage compares by pixel value and works with QCOMPARE, so the tests convert both sides before
// comparing masks.
QImage MasksAsQImage(const MaskImage& image)
{
    return ConvertImage<MaskImage, QImage>(image);
}

// The selection's value at a document pixel.
int MasksSelectionAt(KLDocumentInterface* document, const QPoint& point)
{
    // Held until the function returns, because another thread may change the selection and both
    // the offset and the pixels have to belong to the same state.
    KLDocumentSelectionLockerForRead locker(document);
    if (!document->HasSelection())
        return 0;
    // The mask covers just its own rectangle. With a selection at (5, 5) of 20 by 20, document
    // point (22, 22) becomes (17, 17) and is read, while (28, 28) becomes (23, 23), lies outside
    // and counts as 0.
    const QPoint local = point - document->GetSelectionMaskOffset();
    const MaskImage& mask = document->GetSelectionMask();
    if (local.x() < 0 || local.y() < 0 || local.x() >= mask.GetWidth() || local.y() >= mask.GetHeight())
        return 0;
    quint32 pixel = 0;
    // Reads a single pixel: row y, starting at column x, into a buffer of 4 bytes.
    mask.GetRow(unsigned(local.y()), unsigned(local.x()), &pixel, 4);
    // The selection's strength is in the alpha byte, so 0xff000000 gives 255.
    return int(pixel >> 24);
}

void MasksSelect(KLDocumentInterface* document, const QRect& rect)
{
    // Selects the rectangle at full strength, with the mask just as large as the rectangle and
    // placed by its top left corner.
    document->SetSelectionMask(DocumentFixture::Filled(rect.size(), 0xff000000), rect.topLeft());
    document->BeginEditSelection();
    document->EndEditSelection();
}

// 40 x 40: "Spot" opaque only in (20, 20, 10, 10) over an opaque "Ground"
// that has a mask.
KLDocumentInterface* MasksSpotDocument(DocumentFixture& fixture)
{
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(QSize(40, 40));
    QImage spot(40, 40, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the transparent part has to be written explicitly.
    spot.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the image is complete when it is
    // converted below.
    QPainter(&spot).fillRect(QRect(20, 20, 10, 10), Qt::red);
    // The order of adding fixes the numbers: "Spot" is layer 1 in row 0, "Ground" is layer 2 in
    // row 1.
    document->AddLayer(QStringLiteral("Spot"), ConvertImage<QImage, MaskImage>(spot));
    document->AddLayer(QStringLiteral("Ground"), DocumentFixture::Filled(QSize(40, 40), 0xff808080));
    document->CreateMask(2, DocumentFixture::Filled(QSize(40, 40), 0xff000000), true);
    document->SetMaskLinked(2, true);
    return document;
}

// A point of the row in the zone, or (-1, -1).
QPoint MasksZonePoint(KLLayersListView& list, int row, int zone)
{
    // Asks the delegate for the zone instead of repeating its coordinates, so these tests keep
    // working when the row layout changes.
    const QModelIndex index = list.model()->index(row, 0);
    const QRect rect = list.visualRect(index);
    auto* delegate = qobject_cast<KLLayerDelegate*>(list.itemDelegate(index));
    // Steps of 2 pixels keep the search short. A zone only one pixel wide or high could be missed,
    // but the narrowest one used here, the link, is several pixels across.
    for (int y = rect.top(); y <= rect.bottom(); y += 2)
        for (int x = rect.left(); x <= rect.right(); x += 2)
            if (delegate->MouseClick(index, QPoint(x, y) - rect.topLeft(), rect) == zone)
                return QPoint(x, y);
    // Lets a caller try again while a zone does not exist yet, such as that of a thumbnail still
    // being made.
    return QPoint(-1, -1);
}

void MasksClick(KLLayersListView& list, const QPoint& point, Qt::KeyboardModifiers modifiers, bool twice = false)
{
    // The real cursor is moved too, so code that asks for the global cursor position sees the same
    // point as the event.
    QCursor::setPos(list.viewport()->mapToGlobal(point));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, point);
    if (twice)
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, modifiers, point);
}

// A document whose layer pixels cannot be read.
class MasksUnreadableDocument : public StubDocument
{
public:
    // Stands in for a document whose pixel access fails, to see what mask creation leaves behind
    // when an exception passes through it.
    MasksUnreadableDocument()
        : StubDocument(0)
    {
    }
    // A count above zero gives the model rows to select although no layer can be read.
    uint GetLayersCount() const override { return 3; }
    // Both overloads throw the same int, so it does not matter whether the caller reads through a
    // const document.
    const Image* GetLayerImage(uint) const override { throw 7; }
    Image* GetLayerImage(uint) override { throw 7; }
};
} // namespace

class tst_LayerListMasks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }
    // Runs after each test, so an override cursor left on the stack is reported against the test
    // that left it.
    void cleanup() { QVERIFY(!QGuiApplication::overrideCursor()); }

    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<uint>("layer");
        QTest::addColumn<bool>("type");
        // Crosses three layer types with six mask kinds, 18 rows in all. Just the transparency
        // kind expects a different type for the adjustment layer.
        for (uint layer : {uint(LayersTest::RasterLayer), uint(LayersTest::TextLayer), uint(LayersTest::AdjustmentLayer)})
        {
            const char* name = layer == LayersTest::RasterLayer ? "raster" : layer == LayersTest::TextLayer ? "text" : "adjustment";
            QTest::addRow("reveal all, %s", name) << 1 << layer << true;
            QTest::addRow("hide all, %s", name) << 2 << layer << false;
            // Without pixels of their own these two store the type set.
            QTest::addRow("transparency, %s", name) << 3 << layer << (layer == LayersTest::AdjustmentLayer);
            QTest::addRow("source, %s", name) << 4 << layer << true;
            QTest::addRow("reveal selection, %s", name) << 5 << layer << false;
            QTest::addRow("hide selection, %s", name) << 6 << layer << true;
        }
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(uint, layer);
        QFETCH(bool, type);
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        if (layer == LayersTest::TextLayer)
            document->SetLayerText(layer, QStringLiteral("Mask"));
        // A selection exists for all six kinds. The first four have to ignore it, which the offset
        // check below would reveal.
        MasksSelect(document, QRect(3, 4, 12, 9));
        LayerListOps::Bound bound(document);
        // Layer numbers start at 1 and rows at 0.
        bound.Select({int(layer) - 1});
        // Kinds 5 and 6 are the two made from the selection.
        const bool fromSelection = kind >= 5;
        const bool adjustmentSource = layer == LayersTest::AdjustmentLayer && !fromSelection;
        MaskImage expected;
        {
            using Data = LayerMaskCreateCommandData;
            // The source differs by case: the selection's mask, the size (-1, -1) for an
            // adjustment layer, or the layer's own image. The test thus checks that the list picks
            // the right source and type; the pixel computation itself is shared with the expected
            // value.
            std::unique_ptr<Data> made;
            if (fromSelection)
                made = std::make_unique<Data>(Data::MaskType(kind), document->GetSelectionMask(), type);
            else if (adjustmentSource)
                made = std::make_unique<Data>(Data::MaskType(kind), QSize(-1, -1), type);
            else
                made = std::make_unique<Data>(Data::MaskType(kind), *document->GetLayerImage(layer), type);
            // Computed before the list acts, while the document is still unchanged.
            made->GetImage(expected);
        }
        bound.list.OnCreateMask(KLLayersListView::MaskType(kind));
        QVERIFY(document->HasMask(layer));
        // Starts as the opposite of the expected value, so a GetMaskType that writes nothing
        // cannot pass.
        bool stored = !type;
        QVERIFY(document->GetMaskType(layer, stored));
        QCOMPARE(stored, type);
        // A mask from the selection sits where the selection is, here (3, 4). Other masks sit
        // where their layer is.
        const QPoint offset = fromSelection ? QPoint(3, 4) : document->GetLayerOffset(layer).topLeft();
        MaskImage mask;
        const bool copied = document->CopyMaskImage(layer, mask);
        // For an adjustment layer without a selection source, the presence and type of the mask
        // are checked, but not its pixels or place.
        if (!adjustmentSource)
        {
            QVERIFY(copied);
            QCOMPARE(document->GetMaskOffset(layer).topLeft(), offset);
            QCOMPARE(MasksAsQImage(mask), MasksAsQImage(expected));
        }
        // Creating the mask has to be a single step, so that one undo removes it completely.
        QCOMPARE(bound.Stack()->count(), 1);
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Create mask"));
        bound.Stack()->undo();
        QVERIFY(!document->HasMask(layer));
        bound.Stack()->redo();
        QVERIFY(document->HasMask(layer));
    }

    void createMaskFollowsTheSelection_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("type");
        QTest::newRow("selection: reveal selection") << true << false;
        QTest::newRow("none: reveal all") << false << true;
    }
    void createMaskFollowsTheSelection()
    {
        QFETCH(bool, selection);
        QFETCH(bool, type);
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        if (selection)
            MasksSelect(document, QRect(3, 4, 12, 9));
        LayerListOps::Bound bound(document);
        bound.Select({int(LayersTest::RasterLayer) - 1});
        // Called without a kind, the list chooses by itself: from the selection when there is one,
        // and otherwise a mask that reveals everything. The stored type and the offset tell which
        // choice was made.
        bound.list.OnCreateMask();
        bool stored = !type;
        QVERIFY(document->GetMaskType(LayersTest::RasterLayer, stored));
        QCOMPARE(stored, type);
        QCOMPARE(document->GetMaskOffset(LayersTest::RasterLayer).topLeft(), selection ? QPoint(3, 4) : QPoint(0, 0));
    }

    void removeAndEnable()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        const uint masked = LayersTest::MaskedLayer;
        MaskImage before;
        // Copied before anything changes, for comparison with what undoing the removal brings
        // back.
        QVERIFY(document->CopyMaskImage(masked, before));
        LayerListOps::Bound bound(document);
        bound.Select({int(masked) - 1});
        // NoUpdate moves the current row without touching the selection made above, so the
        // selected and the current row are the same one.
        bound.list.selectionModel()->setCurrentIndex(bound.list.model()->index(int(masked) - 1, 0),
                                                     QItemSelectionModel::NoUpdate);
        // Disable, enable and remove build on each other: the mask is enabled again before it
        // goes, and undoText shows after each call which step is on top.
        bound.list.OnLayerMaskDisable();
        QVERIFY(!document->GetMaskEnabled(masked));
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Disable mask"));
        bound.list.OnLayerMaskEnable();
        QVERIFY(document->GetMaskEnabled(masked));
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Enable mask"));
        bound.list.OnRemoveMask();
        QVERIFY(!document->HasMask(masked));
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Remove mask"));
        bound.Stack()->undo();
        // Having a mask again is not enough; its pixels are compared as well.
        QVERIFY(document->HasMask(masked));
        MaskImage after;
        QVERIFY(document->CopyMaskImage(masked, after));
        QCOMPARE(MasksAsQImage(after), MasksAsQImage(before));
        // Without a mask nothing is pushed.
        bound.Select({int(LayersTest::RasterLayer) - 1});
        // Counted before the call, since the stack still holds steps from above.
        const int steps = bound.Stack()->count();
        bound.list.OnRemoveMask();
        QCOMPARE(bound.Stack()->count(), steps);
    }

    // One press (or double click) on a zone of a row of the spot document
    // (row 0 "Spot", row 1 "Ground" with a mask).
    void presses_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<QList<int>>("after");
        // Six flags and the undo text joined by spaces. When nothing was pushed the text is empty,
        // which leaves the trailing space in the expected strings.
        QTest::addColumn<QString>("state");
        const int none = int(Qt::NoModifier);
        const int ctrl = int(Qt::ControlModifier);
        const int shift = int(Qt::ShiftModifier);
        const int alt = int(Qt::AltModifier);
        // state: visible of row 1, linked of row 1, mask enabled, layer focus
        // of row 1, mask focus of row 1, mask view shown, undo text.
        QTest::newRow("select by name") << QList<int>() << 1 << 5 << none << false << QList<int>{1}
                                        << "1 1 1 1 0 0 ";
        // Row 1 is toggled while row 0 stays selected: a press on the visibility zone must not
        // reach the selection.
        QTest::newRow("visibility keeps the selection") << QList<int>{0} << 1 << 1 << none << false << QList<int>{0}
                                                        << "0 1 1 0 0 0 ";
        // The layer ends up visible again because the two clicks toggle it twice, instead of the
        // second one being lost or opening an editor.
        QTest::newRow("double click on visibility") << QList<int>{0} << 1 << 1 << none << true << QList<int>{0}
                                                    << "1 1 1 0 0 0 ";
        QTest::newRow("link") << QList<int>() << 1 << 3 << none << false << QList<int>{1} << "1 0 1 1 0 0 ";
        QTest::newRow("mask thumbnail") << QList<int>() << 1 << 4 << none << false << QList<int>{1} << "1 1 1 0 1 0 ";
        // Alt also shows the mask itself, the sixth flag, in addition to giving the mask the
        // focus.
        QTest::newRow("mask with Alt") << QList<int>{1} << 1 << 4 << alt << false << QList<int>{1} << "1 1 1 0 1 1 ";
        // Shift turns the mask off as an undoable step and does not extend the selection, unlike
        // Shift on the name.
        QTest::newRow("mask with Shift") << QList<int>{0} << 1 << 4 << shift << false << QList<int>{0}
                                         << "1 1 0 0 0 0 Disable mask";
        QTest::newRow("layer thumbnail") << QList<int>() << 1 << 2 << none << false << QList<int>{1} << "1 1 1 1 0 0 ";
        QTest::newRow("ctrl toggles on") << QList<int>{0} << 1 << 5 << ctrl << false << QList<int>{0, 1}
                                         << "1 1 1 0 0 0 ";
        // Ctrl may leave no row selected at all.
        QTest::newRow("ctrl toggles the only row off") << QList<int>{1} << 1 << 5 << ctrl << false << QList<int>()
                                                       << "1 1 1 0 0 0 ";
        QTest::newRow("shift extends") << QList<int>{0} << 1 << 5 << shift << false << QList<int>{0, 1}
                                       << "1 1 1 0 0 0 ";
        QTest::newRow("single from several") << QList<int>{0, 1} << 0 << 5 << none << false << QList<int>{0}
                                             << "1 1 1 0 0 0 ";
        // On a thumbnail Ctrl loads pixels into the document's selection and does not toggle the
        // row, so row 0 stays the selected one.
        QTest::newRow("ctrl on a thumbnail selects pixels") << QList<int>{0} << 1 << 2 << ctrl << false << QList<int>{0}
                                                            << "1 1 1 0 0 0 Select from transparency";
        QTest::newRow("ctrl on the mask thumbnail") << QList<int>{0} << 1 << 4 << ctrl << false << QList<int>{0}
                                                    << "1 1 1 0 0 0 Select from mask";
    }
    void presses()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, row);
        QFETCH(int, zone);
        QFETCH(int, modifiers);
        QFETCH(bool, twice);
        QFETCH(QList<int>, after);
        QFETCH(QString, state);
        DocumentFixture fixture;
        KLDocumentInterface* document = MasksSpotDocument(fixture);
        LayerListOps::Bound bound(document);
        bound.list.show();
        // Row rectangles and mouse events need a view that is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&bound.list));
        bound.Select(before);
        // The mask thumbnail (and its link) show once made.
        QPoint point;
        // Each try assigns the point and then tests it, and the event loop runs between tries so
        // that the thumbnails can be made.
        QTRY_VERIFY((point = MasksZonePoint(bound.list, row, zone)).x() >= 0);
        MasksClick(bound.list, point, Qt::KeyboardModifiers(modifiers), twice);
        // Compared separately from the state string, because the selected rows and the layer or
        // mask focus change independently.
        QCOMPARE(bound.SelectedRows(), after);
        KLDocumentModel* layers = bound.view.GetModel();
        const auto bit = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
        const QString seen = QStringList{bit(document->GetVisible(2)), bit(document->GetMaskLinked(2)),
                                         bit(document->GetMaskEnabled(2)), bit(layers->GetLayerSelected(1)),
                                         bit(layers->GetMaskSelected(1)), bit(bound.view.IsMaskVisible()),
                                         bound.Stack()->undoText()}
                                 .join(QLatin1Char(' '));
        // One comparison of the whole string shows all flags together when a row fails, including
        // those that should not have changed.
        QCOMPARE(seen, state);
        QTest::keyClick(&bound.list, Qt::Key_Control, Qt::NoModifier);
    }

    void doubleClickOnNameEdits()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = MasksSpotDocument(fixture);
        LayerListOps::Bound bound(document);
        bound.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bound.list));
        // No retry is needed here, because the name zone exists even before a thumbnail does.
        const QPoint point = MasksZonePoint(bound.list, 0, KLLayerDelegate::NameZone);
        MasksClick(bound.list, point, Qt::NoModifier, true);
        // The view creates the editor as a descendant of the list, and findChild searches the
        // whole tree below it.
        QVERIFY(bound.list.findChild<QLineEdit*>());
    }

    void blockedListIgnoresPresses()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = MasksSpotDocument(fixture);
        LayerListOps::Bound bound(document);
        bound.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bound.list));
        // Starts with nothing selected, so a selection made by the blocked presses would show.
        bound.Select({});
        bound.list.OnBlockChange(true);
        // The presses cover both things a row can do here, switching visibility and selecting, and
        // the block has to stop both.
        MasksClick(bound.list, MasksZonePoint(bound.list, 1, KLLayerDelegate::VisibilityZone), Qt::NoModifier, true);
        MasksClick(bound.list, MasksZonePoint(bound.list, 1, KLLayerDelegate::NameZone), Qt::NoModifier);
        QVERIFY(document->GetVisible(2));
        QVERIFY(bound.SelectedRows().isEmpty());
        bound.list.OnBlockChange(false);
    }

    // Ctrl+click on the spot's thumbnail with the selection (5, 5, 20, 20).
    void selectionOperations_data()
    {
        // On both axes the old selection covers 5 to 24 and the spot 20 to 29, so they overlap in
        // 20 to 24. The three probe points lie in the old part, the overlap and the new part,
        // which is enough to tell the four operations apart.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<int>>("values");
        // At (8, 8) only the old selection, (22, 22) both, (28, 28) only the spot.
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("replace") << ctrl << QList<int>{0, 255, 255};
        QTest::newRow("add") << int(ctrl | Qt::ShiftModifier) << QList<int>{255, 255, 255};
        // Removing the spot takes away the overlap at (22, 22) and leaves (8, 8).
        QTest::newRow("subtract") << int(ctrl | Qt::AltModifier) << QList<int>{255, 0, 0};
        // Both modifiers together keep just the overlap, and do not add first and then subtract.
        QTest::newRow("intersect") << int(ctrl | Qt::AltModifier | Qt::ShiftModifier) << QList<int>{0, 255, 0};
    }
    void selectionOperations()
    {
        QFETCH(int, modifiers);
        QFETCH(QList<int>, values);
        DocumentFixture fixture;
        KLDocumentInterface* document = MasksSpotDocument(fixture);
        MasksSelect(document, QRect(5, 5, 20, 20));
        LayerListOps::Bound bound(document);
        bound.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bound.list));
        QPoint point;
        QTRY_VERIFY((point = MasksZonePoint(bound.list, 0, KLLayerDelegate::LayerThumbnailZone)).x() >= 0);
        MasksClick(bound.list, point, Qt::KeyboardModifiers(modifiers));
        // The undo text is the same for all four operations, so the values below have to show
        // which one ran.
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Select from transparency"));
        const QList<QPoint> points{QPoint(8, 8), QPoint(22, 22), QPoint(28, 28)};
        QList<int> seen;
        for (const QPoint& point : points)
            seen << MasksSelectionAt(document, point);
        QCOMPARE(seen, values);
        // A single undo has to restore the old selection, not clear it: (8, 8) is selected again
        // and (28, 28) is not.
        bound.Stack()->undo();
        QCOMPARE(MasksSelectionAt(document, QPoint(8, 8)), 255);
        QCOMPARE(MasksSelectionAt(document, QPoint(28, 28)), 0);
        QTest::keyClick(&bound.list, Qt::Key_Control, Qt::NoModifier);
    }

    void selectionChangedByAnotherThread()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = MasksSpotDocument(fixture);
        MasksSelect(document, QRect(0, 0, 10, 10));
        LayerListOps::Bound bound(document);
        bound.Select({1});
        // The "Ground" layer starts with a mask, which has to go before a new one can be made from
        // the selection.
        bound.list.OnRemoveMask();
        std::atomic<bool> held{false};
        // The thread refers to held by reference, so this function must not return before the
        // thread has ended.
        QThread* writer = QThread::create([document, &held] {
            KLDocumentSelectionLockerForWrite locker(document);
            // Set once the write lock is held, so the main thread cannot ask for the mask before
            // the writer owns the selection.
            held = true;
            // Gives the main thread time to arrive at the locked selection before it is changed.
            QThread::msleep(100);
            // Alpha falls from 255 to 0x40, which is 64. A mask made without waiting for the lock
            // would still show the old 255.
            document->BeginEditSelection().Fill(KLRGBA32i(0x40000000));
        });
        writer->start();
        QTRY_VERIFY(held.load());
        bound.list.OnCreateMask(KLLayersListView::RevealSelection);
        // The thread has to end before it is deleted; destroying a QThread that is still running
        // aborts the program.
        writer->wait();
        delete writer;
        MaskImage mask;
        QVERIFY(document->CopyMaskImage(2, mask));
        // The mask was made from the selection as the other thread left it.
        LayerMaskCreateCommandData expected(LayerMaskCreateCommandData::RevealSelection,
                                            DocumentFixture::Filled(QSize(10, 10), 0x40000000), false);
        MaskImage image;
        // Builds the expected mask from a 10 by 10 selection of alpha 64, the state after the
        // fill.
        QVERIFY(expected.GetImage(image));
        QCOMPARE(MasksAsQImage(mask), MasksAsQImage(image));
    }

    void unreadableLayerPassesItsException()
    {
        // Declared first, so it is destroyed after the model and the view that refer to it.
        MasksUnreadableDocument document;
        KLDocumentModel layers;
        layers.SetDocument(&document);
        KLLayersListView list;
        list.setModel(&layers);
        // Without a row nothing could be selected, and the slot might return before reading a
        // layer.
        QVERIFY(layers.rowCount() > 0);
        list.selectionModel()->select(layers.index(0, 0), QItemSelectionModel::Select);
        bool thrown = false;
        try
        {
            // The slot is called directly, so the exception travels through ordinary calls and not
            // through Qt's event delivery.
            list.OnCreateMask(KLLayersListView::RevealAll);
        }
        catch (int)
        {
            thrown = true;
        }
        QVERIFY(thrown);
        // The override cursor must be gone even though the slot was left by an exception and not
        // by its normal end.
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

VARNEX_TEST_MAIN(tst_LayerListMasks)
#include "tst_layerlistmasks.moc"
