// Pasting the current clipboard item: into the current layer's pixels with
// and without a selection and under the layer's locks, with the GUI thread's
// events running meanwhile (the document may close), into a new layer as one
// undo step, and into a new document.
#include "ClipboardTestSupport.h"
#include "DuringCallSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentArea.h"
#include "KLDocumentManager.h"

#include <QtGui/QPolygon>

namespace ClipboardPasteTest
{
using namespace ClipboardTest;

// A document manager that keeps what it is handed.
class KeepingManager : public KLDocumentManager
{
public:
    // The area goes to the base class and the second base argument stays null. The test declares
    // the area before the manager, so the manager is destroyed first and does not outlast the area
    // it was given.
    explicit KeepingManager(KLDocumentArea* area)
        : KLDocumentManager(area, nullptr)
    {
    }
    bool AddBatchDocument(KLBatchDocument*, const QString&) override { return false; }
    // Records the call before answering, so a refused document still shows up in added. After a
    // refusal that pointer must not be dereferenced, because the tool is expected to have released
    // the document.
    bool AddDocument(KLDocumentInterface* document, const QString& path, const QByteArray& format) override
    {
        added << document;
        // The bar keeps path and format apart in one string, so a call with both empty is recorded
        // as "|".
        paths << path + QLatin1Char('|') + QString::fromLatin1(format);
        return accept;
    }
    bool SetBatchDocumentPath(KLBatchDocument*, const QString&) override { return false; }
    bool SetDocumentPath(KLDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool GetBatchDocumentPath(KLBatchDocument*, QString&) override { return false; }
    bool GetDocumentPath(KLDocumentInterface*, QString&, QByteArray&) override { return false; }
    KLDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KLBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    // Returns a whole path on purpose: pasteAsNewImage expects the document to be named by the
    // last part alone, without the folder.
    QString MakeNewDocumentName() override { return QStringLiteral("/some/where/Untitled-4.varnx"); }

    QList<KLDocumentInterface*> added;
    QStringList paths;
    // Set to false by a test to play a manager that turns the document down.
    bool accept = true;
};

// The layer's first raster before a paste.
Image PasteLayerFill(const QString& fill, const QSize& size)
{
    if (fill == "pattern")
        return PatternImage(size);
    // Any other word than the two known fills, such as "clear", returns this image untouched. The
    // rows using it rely on a new image being fully transparent.
    Image image(unsigned(size.width()), unsigned(size.height()));
    if (fill == "half red")
    {
        // The left half is opaque red and the right half stays clear. With a width of 40, columns
        // 0 to 19 are red and 20 to 39 are transparent, which gives the transparency lock rows
        // both kinds of pixel.
        const Image red = DocumentFixture::Filled(QSize(size.width() / 2, size.height()), 0xFFFF0000u);
        for (int y = 0; y < size.height(); ++y)
        {
            std::vector<KLRGBA32i> row(size_t(size.width() / 2));
            // The last argument is a length in bytes, not pixels: 20 pixels make 80. Writing the
            // same 80 bytes back touches the left half of the row and nothing else.
            red.GetRow(unsigned(y), row.data(), unsigned(row.size() * 4));
            image.SetRow(unsigned(y), row.data(), unsigned(row.size() * 4));
        }
    }
    return image;
}

// Takes a point in canvas coordinates, since a paste can move the layer's origin. For a layer at
// (-10, -10) and 60 wide, the point (20, 15) becomes (30, 25) and index 25 * 60 + 30 = 1530. The
// point must lie inside layer.rect, as an x past the right edge would read from the next row.
quint32 PixelAt(const LayerState& layer, const QPoint& at)
{
    const QPoint in = at - layer.rect.topLeft();
    return layer.pixels.at(in.y() * layer.rect.width() + in.x());
}
} // namespace ClipboardPasteTest

using namespace ClipboardPasteTest;

// The tests build the panels, the clipboard guard and the fixture before the tool, so that the
// tool is destroyed ahead of them. ToolAction(...)->trigger() goes through the action as a user
// would, and a disabled QAction ignores it. Invoke calls the slot by name and so reaches the
// slot's own checks even when the action is disabled.
class tst_ClipboardPaste : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row too, so no row inherits an active window from the one before it.
    void init() { QApplication::setActiveWindow(nullptr); }

    // A null selection rectangle means no selection, and alpha is then unused. A non-empty box
    // means the paste must be refused with that title and text. The probes are canvas points,
    // matched by position with the entries of expected.
    void paste_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<uint>("locks");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QRect>("layerAfter");
        QTest::addColumn<QPolygon>("probes");
        // An entry is "old" for the pixel before the paste, "picture x y" for a pixel of the
        // source, "~" with a hex colour whose alpha may be off by one, or a plain hex colour that
        // must match exactly.
        QTest::addColumn<QStringList>("expected");

        // The odd canvas size pins the rounding of the centre: (301 - 100) / 2 gives 100 and (201
        // - 100) / 2 gives 50. The picture covers 100 to 199 by 50 to 149, and the two "old"
        // probes sit diagonally just outside its corners.
        const QImage green = Plain(QSize(100, 100), 0xFF00FF00u);
        QTest::newRow("centred without selection")
            << QSize(301, 201) << "pattern" << green << QRect() << 0 << 0u << QString() << QRect(0, 0, 301, 201)
            << QPolygon(QVector<QPoint>{QPoint(100, 50), QPoint(199, 149), QPoint(99, 50), QPoint(200, 150)})
            << QStringList{"ff00ff00", "ff00ff00", "old", "old"};
        // Centring gives (40 - 60) / 2 = -10 on both axes, so the layer has to grow beyond the
        // canvas instead of cropping the picture.
        QTest::newRow("larger than the canvas")
            << QSize(40, 30) << "pattern" << Plain(QSize(60, 50), 0xFF00FF00u) << QRect() << 0 << 0u << QString()
            << QRect(-10, -10, 60, 50) << QPolygon(QVector<QPoint>{QPoint(-10, -10), QPoint(49, 39), QPoint(20, 15)})
            << QStringList{"ff00ff00", "ff00ff00", "ff00ff00"};
        // The picture starts at the selection's top left corner and is cut off at its edge: (14,
        // 14) shows picture pixel (9, 9), and (15, 5) is already untouched.
        QTest::newRow("hard selection smaller than the picture")
            << QSize(40, 30) << "pattern" << Pattern(QSize(20, 20)) << QRect(5, 5, 10, 10) << 255 << 0u << QString()
            << QRect(0, 0, 40, 30) << QPolygon(QVector<QPoint>{QPoint(5, 5), QPoint(14, 14), QPoint(15, 5), QPoint(4, 4)})
            << QStringList{"picture 0 0", "picture 9 9", "old", "old"};
        QTest::newRow("soft selection over an empty layer")
            << QSize(40, 30) << "clear" << Plain(QSize(20, 20), 0xFF00FF00u) << QRect(5, 5, 10, 10) << 128 << 0u
            << QString() << QRect(0, 0, 40, 30) << QPolygon(QVector<QPoint>{QPoint(5, 5), QPoint(20, 20)})
            << QStringList{"~8000ff00", "old"};
        // The selection ends at (49, 39), past the 40 by 30 layer, so the layer grows to the union
        // of both, 50 by 40.
        QTest::newRow("selection reaching beyond the layer")
            << QSize(40, 30) << "pattern" << Plain(QSize(20, 20), 0xFF00FF00u) << QRect(30, 20, 20, 20) << 255 << 0u
            << QString() << QRect(0, 0, 50, 40) << QPolygon(QVector<QPoint>{QPoint(49, 39), QPoint(29, 19)})
            << QStringList{"ff00ff00", "old"};
        QTest::newRow("transparency locked")
            << QSize(40, 30) << "half red" << Plain(QSize(40, 30), 0xFF00FF00u) << QRect() << 0 << 1u << QString()
            << QRect(0, 0, 40, 30) << QPolygon(QVector<QPoint>{QPoint(5, 5), QPoint(30, 5)}) << QStringList{"ff00ff00", "00000000"};
        // The selection covers columns 10 to 29 and the red half columns 0 to 19. Column 12 is in
        // both and takes the green, 25 is selected but transparent and stays clear, and 5 is red
        // but unselected.
        QTest::newRow("transparency locked with a selection")
            << QSize(40, 30) << "half red" << Plain(QSize(40, 30), 0xFF00FF00u) << QRect(10, 0, 20, 30) << 255 << 1u
            << QString() << QRect(0, 0, 40, 30) << QPolygon(QVector<QPoint>{QPoint(12, 5), QPoint(25, 5), QPoint(5, 5)})
            << QStringList{"ff00ff00", "00000000", "old"};
        // The layer rectangle, probes and expected colours stay empty, because the test returns
        // before it looks at them when a box is expected.
        QTest::newRow("pixels locked") << QSize(40, 30) << "pattern" << green << QRect() << 0 << 2u
                                       << "Varnex|Warning. Image pixels are locked!" << QRect() << QPolygon()
                                       << QStringList();
        QTest::newRow("layer locked") << QSize(40, 30) << "pattern" << green << QRect() << 0 << 8u
                                      << "Varnex|Warning. Layer is locked!" << QRect() << QPolygon() << QStringList();
    }

    void paste()
    {
        QFETCH(QSize, canvas);
        QFETCH(QString, fill);
        QFETCH(QImage, picture);
        QFETCH(QRect, selection);
        QFETCH(int, alpha);
        QFETCH(uint, locks);
        QFETCH(QString, box);
        QFETCH(QRect, layerAfter);
        QFETCH(QPolygon, probes);
        QFETCH(QStringList, expected);

        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, canvas, {0xFF102030u});
        {
            // The inner block ends the locker's life before the tool and ReadLayer come to the
            // same layer.
            KLDocumentLayerLockerForWrite locker(shown.document, 1);
            *shown.document->GetLayerImage(1) = PasteLayerFill(fill, canvas);
        }
        if (locks)
            QVERIFY(shown.document->SetLockFlags(1, locks));
        if (!selection.isNull())
            SelectRect(shown.document, selection, quint8(alpha));
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        ForeignWrite(picture);
        // Makes sure there is an item to paste, so that a failed import is not mistaken for a
        // failed paste.
        QCOMPARE(tool.GetItems().size(), 1);
        const LayerState before = ReadLayer(shown.document, 1);
        // Has to exist before the trigger, since a refused paste opens its box during that call.
        BoxAnswerer answerer;
        ToolAction(tool, "Paste")->trigger();
        // Null means that every override cursor set during the paste was restored, after a refusal
        // as well.
        QVERIFY(!QGuiApplication::overrideCursor());
        if (!box.isEmpty())
        {
            QCOMPARE(answerer.boxes, QStringList{box});
            QCOMPARE(shown.History()->count(), 0);
            QCOMPARE(ReadLayer(shown.document, 1), before);
            return;
        }
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(shown.History()->count(), 1);
        QCOMPARE(shown.History()->undoText(), QStringLiteral("Paste"));
        const LayerState after = ReadLayer(shown.document, 1);
        QCOMPARE(after.rect, layerAfter);
        const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
        for (int i = 0; i < probes.size(); ++i)
        {
            const QPoint at = probes.at(i);
            const quint32 got = PixelAt(after, at);
            // Exact colours are compared as eight hex digits. A clear pixel prints as "0" and is
            // padded to "00000000" to match the table.
            const QString want = expected.at(i);
            // Both lookups use the same canvas point, though the layer may have grown. In the row
            // reaching beyond the layer, (29, 19) is index 19 * 50 + 29 = 979 after the paste and
            // 19 * 40 + 29 = 789 before it.
            if (want == "old")
                QCOMPARE(got, PixelAt(before, at));
            else if (want.startsWith("picture"))
            {
                const QStringList xy = want.split(' ');
                QCOMPARE(got, quint32(source.pixel(xy.at(1).toInt(), xy.at(2).toInt())));
            }
            else if (want.startsWith('~'))
            {
                const quint32 value = want.mid(1).toUInt(nullptr, 16);
                QCOMPARE(got & 0x00FFFFFFu, value & 0x00FFFFFFu);
                // For "~8000ff00" an alpha from 127 to 129 passes. The casts to int keep a
                // difference of -1 from wrapping to a huge unsigned number.
                QVERIFY2(qAbs(int(got >> 24) - int(value >> 24)) <= 1, qPrintable(QString::number(got, 16)));
            }
            else
                QCOMPARE(QString::number(got, 16).rightJustified(8, '0'), want);
        }
        // The paste changes the text shown in the list, while the stored item keeps the status it
        // came with.
        QCOMPARE(ListModel(tool)->item(0, 3)->text(), QStringLiteral("ARGB32\nPasted"));
        QCOMPARE(tool.GetItems().first().status, QStringLiteral("ARGB32\nCopied"));
        // The comparison covers the rectangle as well as the pixels, so a layer that grew has to
        // shrink back on undo and grow again on redo.
        shown.History()->undo();
        QCOMPARE(ReadLayer(shown.document, 1), before);
        shown.History()->redo();
        QCOMPARE(ReadLayer(shown.document, 1), after);
    }

    void eventsRunWhileThePasteWorks_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("nothing happens") << false;
        QTest::newRow("document closed") << true;
    }
    // Repeats a paste while other code runs inside it. With nothing happening the result must be
    // an ordinary undoable paste; with the document closed the paste has to give up without
    // touching what is gone.
    void eventsRunWhileThePasteWorks()
    {
        QFETCH(bool, close);
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        // Several tiles each way, a soft selection ending inside them.
        Shown shown(fixture, QSize(300, 260), {0xFF102030u});
        {
            KLDocumentLayerLockerForWrite locker(shown.document, 1);
            *shown.document->GetLayerImage(1) = PasteLayerFill("pattern", QSize(300, 260));
        }
        SelectRect(shown.document, QRect(20, 10, 250, 230), 200);
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        ForeignWrite(Pattern(QSize(250, 230)));
        const LayerState before = ReadLayer(shown.document, 1);
        // The history may be deleted along with the document. The QPointer then turns null, where
        // a plain pointer would dangle.
        const QPointer<KeloUndoStack> history = shown.History();

        // The first function is the paste and the second one runs while the paste is still under
        // way. The result is verified so that the test fails if that overlap did not come about.
        QVERIFY(DuringCallSupport::DuringCall([&] { ToolAction(tool, "Paste")->trigger(); }, [&] {
            if (!close)
                return;
            // The view lets go of the document before the factory releases it, so the view is not
            // left pointing at a released document.
            shown.View()->SetDocument(nullptr);
            KLDocumentFactory::Instance()->Release(shown.document);
        }));
        QVERIFY(!QGuiApplication::overrideCursor());
        if (close)
        {
            // Either outcome is accepted: the history went with the document, or it is still there
            // and holds no step.
            QVERIFY(!history || history->count() == 0);
            return;
        }
        QCOMPARE(history->count(), 1);
        const LayerState after = ReadLayer(shown.document, 1);
        QCOMPARE(after.rect, QRect(0, 0, 300, 260));
        // The next check alone would also pass if the paste had done nothing.
        QVERIFY(!(after == before));
        // The selection begins at (20, 10), so this is the nearest pixel diagonally outside its
        // corner.
        QCOMPARE(PixelAt(after, QPoint(19, 9)), PixelAt(before, QPoint(19, 9)));
        history->undo();
        QCOMPARE(ReadLayer(shown.document, 1), before);
        history->redo();
        QCOMPARE(ReadLayer(shown.document, 1), after);
    }

    // Each refusal must leave the undo history empty. The slots are called by name so that their
    // own checks are tested, whatever state the actions are in.
    void pasteRefusals()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(20, 20), {0xFF102030u});
        QVERIFY(shown.document->CreateTextLayer(QStringLiteral("Text"), 1));
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        // No item yet.
        Invoke(tool, "Paste");
        QCOMPARE(shown.History()->count(), 0);
        ForeignWrite(Plain(QSize(4, 4), 0xFF00FF00u));
        // A text layer's pixels take nothing.
        shown.SelectLayer(1);
        const LayerState text = ReadLayer(shown.document, 1);
        Invoke(tool, "Paste");
        QCOMPARE(shown.History()->count(), 0);
        QCOMPARE(ReadLayer(shown.document, 1), text);
        // No layer chosen, then no view.
        shown.Layers()->clearSelection();
        Invoke(tool, "Paste");
        Invoke(tool, "PasteAsNewLayer");
        tool.SetDocumentView(nullptr);
        Invoke(tool, "Paste");
        Invoke(tool, "PasteAsNewLayer");
        // One check covers the four calls above, as a step pushed by any of them would still be
        // counted here.
        QCOMPARE(shown.History()->count(), 0);
    }

    // Layers are numbered from the top starting at 1, and the count includes index 0 as well. That
    // is why two layers give a count of 3, and why layer 2 is row 1 of the layer list.
    void pasteAsNewLayer()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(30, 20), {0xFF102030u, 0xFF405060u});
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        ForeignWrite(Plain(QSize(10, 10), 0xFF00FF00u));
        shown.SelectLayer(2);
        const LayerState bottom = ReadLayer(shown.document, 2);
        const LayerState top = ReadLayer(shown.document, 1);
        QCOMPARE(shown.document->GetLayersCount(), 3u);
        ToolAction(tool, "New layer")->trigger();
        QVERIFY(!QGuiApplication::overrideCursor());
        // The new layer sits at index 2, above the chosen one, and holds the picture.
        QCOMPARE(shown.document->GetLayersCount(), 4u);
        QCOMPARE(shown.History()->count(), 1);
        QCOMPARE(shown.History()->undoText(), QStringLiteral("PasteAsNewLayer"));
        QCOMPARE(shown.Layers()->currentIndex().row(), 1);
        const LayerState made = ReadLayer(shown.document, 2);
        // A 10 by 10 picture centred on a 30 by 20 canvas starts at ((30 - 10) / 2, (20 - 10) / 2)
        // = (10, 5), so this is its first pixel.
        QCOMPARE(PixelAt(made, QPoint(10, 5)), 0xFF00FF00u);
        // The chosen layer moved from index 2 to 3 to make room, with its content unchanged.
        QCOMPARE(ReadLayer(shown.document, 3), bottom);
        shown.History()->undo();
        QCOMPARE(shown.document->GetLayersCount(), 3u);
        QCOMPARE(ReadLayer(shown.document, 1), top);
        QCOMPARE(ReadLayer(shown.document, 2), bottom);
        shown.History()->redo();
        QCOMPARE(shown.document->GetLayersCount(), 4u);
        QCOMPARE(ReadLayer(shown.document, 2), made);
    }

    void pasteAsNewImage()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        ClipboardTool tool;
        // Without a document manager nothing happens.
        ForeignWrite(Pattern(QSize(12, 7)));
        // Called by name so that the slot itself has to cope with there being no manager.
        Invoke(tool, "PasteAsNew");

        KLDocumentArea area;
        // The manager is not handed to the tool. Constructing it must be enough for the tool to
        // find it.
        KeepingManager manager(&area);
        ToolAction(tool, "Paste as a new image")->trigger();
        QCOMPARE(manager.added.size(), 1);
        // Path and format are both empty, as the new document has no file yet.
        QCOMPARE(manager.paths, QStringList{"|"});
        KLDocumentInterface* made = manager.added.first();
        QCOMPARE(made->GetDocumentName(), QStringLiteral("Untitled-4.varnx"));
        QCOMPARE(made->GetSize(), QSize(12, 7));
        QCOMPARE(made->GetLayersCount(), 2u);
        QCOMPARE(made->GetLayerName(1), QStringLiteral("Background layer"));
        QCOMPARE(ReadLayer(made, 1).pixels, Pixels(PatternImage(QSize(12, 7))));
        QCOMPARE(made->GetDocumentState(), 1);
        QVERIFY(!QGuiApplication::overrideCursor());

        // A refused document is given back to the factory.
        manager.accept = false;
        // Counted after the first document was made, so that one is part of the baseline and a
        // leftover refused document would raise the number by one.
        const int created = KLDocumentFactory::Instance()->CreatedDocuments().size();
        ToolAction(tool, "New image")->trigger();
        QCOMPARE(manager.added.size(), 2);
        QCOMPARE(KLDocumentFactory::Instance()->CreatedDocuments().size(), created);
    }
};

VARNEX_TEST_MAIN(tst_ClipboardPaste)
#include "tst_clipboardpaste.moc"
