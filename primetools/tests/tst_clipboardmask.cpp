// Pasting into a layer mask: both conversions against a plain per-pixel loop
// over random pictures, masks, selections and positions, and the paste
// through the tool with its undo, its progress operation and a cancel in
// either stage.
#include "ClipboardTestSupport.h"
#include "clipboardprivate/KLClipboardPasteToMask.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QSemaphore>

namespace ClipboardMaskTest
{
using namespace ClipboardTest;

// Fills all four channels with random bits, alpha included. Equal seeds and sizes give equal
// pictures, which againstPlainLoop uses to see whether its input was changed.
Image RandomImage(QRandomGenerator& random, const QSize& size)
{
    Image image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
    {
        std::vector<quint32> row(size_t(size.width()));
        for (quint32& pixel : row)
            pixel = random.generate();
        image.SetRow(unsigned(y), row.data(), unsigned(row.size() * 4));
    }
    return image;
}

// Half the sum of the largest and smallest channel, truncated. Pure red gives 255 / 2 = 127; alpha
// plays no part here.
int MaskLightness(KLRGBA32i p)
{
    return (std::max({int(p.r), int(p.g), int(p.b)}) + std::min({int(p.r), int(p.g), int(p.b)})) / 2;
}

// Lays a pixel's lightness over a mask value, weighted by the pixel's alpha. White with alpha 128
// over 77 gives (127 x 77 + 255 x 128) / 255 = 166; alpha 0 keeps the 77. The division truncates,
// and the conversions have to match that to the unit.
int MaskLaid(KLRGBA32i p, int value)
{
    return ((255 - p.a) * value + MaskLightness(p) * p.a) / 255;
}

// The result of the conversion computed pixel by pixel: origin is the
// canvas point of result pixel (0, 0).
QVector<quint32> PlainResult(const Image& picture, const Image& mask, const QPoint& maskPosition, bool maskType,
                             const Image* selection, const QPoint& origin)
{
    // A selection limits the result to the part it shares with the picture, both starting at their
    // top left corners. Without one the result is as large as the picture.
    const QSize size = selection ? QSize(std::min(picture.GetWidth(), selection->GetWidth()),
                                         std::min(picture.GetHeight(), selection->GetHeight()))
                                 : picture.GetSize();
    QVector<quint32> result;
    for (int y = 0; y < size.height(); ++y)
    {
        for (int x = 0; x < size.width(); ++x)
        {
            // Where the mask does not reach, the old value is 255 for type true and 0 for type
            // false.
            KLRGBA32i d(maskType ? 0xFF000000u : 0u);
            // From result pixel to canvas point to mask pixel. With the origin at (0, 0) and the
            // mask at (10, 5), pixel (12, 7) reads mask (2, 2), while (0, 0) falls outside.
            const QPoint inMask = origin + QPoint(x, y) - maskPosition;
            if (QRect(QPoint(), mask.GetSize()).contains(inMask))
                d = mask.GetColor(inMask);
            const KLRGBA32i p = picture.GetColor(x, y);
            const int inner = MaskLaid(p, d.a);
            if (selection)
            {
                const int s = selection->GetColor(x, y).a;
                // The selection's alpha mixes the old value with the pasted one in a second
                // division. The order counts, since each division truncates on its own.
                d.a = quint8(((255 - s) * d.a + s * inner) / 255);
            }
            else
                d.a = quint8(inner);
            // The whole pixel is kept, so the comparison also covers the colour bits, which come
            // from the mask and not from the picture.
            result << d.argb;
        }
    }
    return result;
}

// Resets the hook however the test ends.
struct RowHookGuard
{
    // The hook is set for the class, not for one conversion, so one left behind would also run in
    // later tests.
    ~RowHookGuard() { KLClipboardMaskConversion::SetRowHook(nullptr); }
};
} // namespace ClipboardMaskTest

using namespace ClipboardMaskTest;

// The first two tests call the conversions directly and compare values; the last two paste through
// the tool, with a document, a clipboard and the undo history around it.
class tst_ClipboardMask : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this before every data row, so no window stays active from the row before.
    void init() { QApplication::setActiveWindow(nullptr); }

    // An empty selection size picks the conversion without selection. The seed makes each row's
    // random pictures repeatable.
    void againstPlainLoop_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("mask");
        QTest::addColumn<QPoint>("maskPosition");
        QTest::addColumn<bool>("maskType");
        QTest::addColumn<QSize>("selection");
        QTest::addColumn<QPoint>("selectionPosition");
        QTest::addColumn<quint32>("seed");

        QTest::newRow("mask covering") << QSize(37, 21) << QSize(50, 40) << QPoint(0, 0) << true << QSize()
                                       << QPoint() << 1u;
        QTest::newRow("picture beyond the mask, type true")
            << QSize(140, 130) << QSize(30, 20) << QPoint(10, 5) << true << QSize() << QPoint() << 2u;
        // The same situation as the row before but with the other type, so that both values for
        // the area outside the mask are covered.
        QTest::newRow("picture beyond the mask, type false")
            << QSize(40, 30) << QSize(30, 20) << QPoint(15, 12) << false << QSize() << QPoint() << 3u;
        // The mask starts left of and above the canvas: result pixel (0, 0) reads mask pixel (7,
        // 3), and the mask ends at canvas column 22 and row 16.
        QTest::newRow("mask at a negative position")
            << QSize(40, 30) << QSize(30, 20) << QPoint(-7, -3) << false << QSize() << QPoint() << 4u;
        // The result shrinks to the selection's 20 x 15; in the next row the picture is the
        // smaller one and sets the size.
        QTest::newRow("selection smaller than the picture")
            << QSize(60, 50) << QSize(80, 70) << QPoint(0, 0) << true << QSize(20, 15) << QPoint(5, 6) << 5u;
        QTest::newRow("selection larger than the picture")
            << QSize(20, 15) << QSize(30, 30) << QPoint(3, 2) << false << QSize(60, 50) << QPoint(1, 1) << 6u;
        // The selection starts off the canvas and ends at canvas row 114, so only the first 15
        // rows of the mask, which starts at row 100, enter the result.
        QTest::newRow("selection off the mask")
            << QSize(150, 140) << QSize(20, 20) << QPoint(100, 100) << true << QSize(140, 135) << QPoint(-10, -20)
            << 7u;
    }

    void againstPlainLoop()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, mask);
        QFETCH(QPoint, maskPosition);
        QFETCH(bool, maskType);
        QFETCH(QSize, selection);
        QFETCH(QPoint, selectionPosition);
        QFETCH(quint32, seed);

        DocumentFixture fixture;
        QRandomGenerator random(seed);
        // The picture must be drawn first: the last check repeats only the start of the random
        // sequence.
        const Image pictureImage = RandomImage(random, picture);
        const Image maskImage = RandomImage(random, mask);
        if (selection.isEmpty())
        {
            KLClipboardPasteToMask conversion(pictureImage, maskImage, &maskPosition, maskType, nullptr);
            conversion.Process();
            QVERIFY(conversion.IsCompleted());
            QCOMPARE(conversion.GetResult().GetSize(), picture);
            QCOMPARE(Pixels(conversion.GetResult()),
                     PlainResult(pictureImage, maskImage, maskPosition, maskType, nullptr, QPoint()));
        }
        else
        {
            const Image selectionImage = RandomImage(random, selection);
            KLClipboardPasteToMaskBySelection conversion(pictureImage, maskImage, selectionImage, &maskPosition,
                                                         &selectionPosition, maskType, nullptr);
            conversion.Process();
            QVERIFY(conversion.IsCompleted());
            // The selection's position is the origin, since result pixel (0, 0) lies at the
            // selection's top left corner.
            QCOMPARE(Pixels(conversion.GetResult()), PlainResult(pictureImage, maskImage, maskPosition, maskType,
                                                                 &selectionImage, selectionPosition));
        }
        // The images given stay as they were.
        QRandomGenerator again(seed);
        QCOMPARE(Pixels(pictureImage), Pixels(RandomImage(again, picture)));
    }

    void values_data()
    {
        QTest::addColumn<quint32>("pixel");
        QTest::addColumn<int>("value");
        // The mask value before the paste is 77 in all rows. Opaque pixels replace it by their
        // lightness; a fully transparent one has no weight and leaves it.
        QTest::newRow("red") << 0xFFFF0000u << 127;
        QTest::newRow("white") << 0xFFFFFFFFu << 255;
        QTest::newRow("black") << 0xFF000000u << 0;
        QTest::newRow("transparent white keeps the mask") << 0x00FFFFFFu << 77;
    }

    void values()
    {
        QFETCH(quint32, pixel);
        QFETCH(int, value);
        // Alpha 0x4D is the mask value 77. The colour 102030 is there to show that blending
        // touches alpha alone.
        KLRGBA32i d(0x4D102030u);
        KLClipboardPasteToMask::BlendToMask(KLRGBA32i(pixel), d);
        QCOMPARE(int(d.a), value);
        QCOMPARE(d.argb & 0x00FFFFFFu, 0x00102030u);
        // Selection 0 keeps the old value, 255 gives the same as without.
        KLRGBA32i kept(0x4D102030u);
        KLClipboardPasteToMaskBySelection::BlendToMask(KLRGBA32i(pixel), kept, KLRGBA32i(0u));
        QCOMPARE(int(kept.a), 77);
        KLRGBA32i full(0x4D102030u);
        KLClipboardPasteToMaskBySelection::BlendToMask(KLRGBA32i(pixel), full, KLRGBA32i(0xFF000000u));
        QCOMPARE(int(full.a), value);
    }

    // A cancelStage of -1 means no cancel. Stage 0 is the preparing and stage 1 the converting,
    // and cancelRow is the row at which the cancel comes.
    void pasteIntoMask_data()
    {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<int>("cancelStage");
        QTest::addColumn<int>("cancelRow");
        QTest::addColumn<bool>("textLayer");

        QTest::newRow("without selection") << QRect() << -1 << -1 << false;
        QTest::newRow("with selection") << QRect(4, 3, 10, 6) << -1 << -1 << false;
        QTest::newRow("mask of a text layer") << QRect() << -1 << -1 << true;
        QTest::newRow("cancelled while preparing") << QRect() << 0 << 0 << false;
        QTest::newRow("cancelled while converting") << QRect() << 1 << 3 << false;
        QTest::newRow("cancelled while converting by selection") << QRect(4, 3, 10, 6) << 1 << 2 << false;
    }

    // Pastes an opaque red picture of 16 x 12 into a mask of value 40 on a 30 x 20 canvas, so a
    // pasted point must read 127 and an untouched one 40.
    void pasteIntoMask()
    {
        QFETCH(QRect, selection);
        QFETCH(int, cancelStage);
        QFETCH(int, cancelRow);
        QFETCH(bool, textLayer);

        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(30, 20), {0xFF102030u});
        if (textLayer)
            QVERIFY(shown.document->CreateTextLayer(QStringLiteral("Text"), 1));
        QVERIFY(shown.document->CreateMask(1, Mask(QSize(30, 20), 40), false));
        ClipboardTool tool;
        tool.SetDocumentView(&shown.handle);
        shown.SelectLayer(1);
        // Selecting the mask sends the paste there instead of to the layer; the layer is compared
        // afterwards to prove that it was not touched.
        shown.View()->GetModel()->SetMaskSelected(0, true);
        if (!selection.isNull())
            SelectRect(shown.document, selection);
        ForeignWrite(Plain(QSize(16, 12), 0xFFFF0000u));
        QVERIFY(ToolAction(tool, "Paste")->isEnabled());
        const LayerState layer = ReadLayer(shown.document, 1);
        const LayerState mask = ReadMask(shown.document, 1);
        // Stands before the hook is set, so the hook is removed even when a check returns early.
        RowHookGuard guard;
        if (cancelStage >= 0)
        {
            KLClipboardMaskConversion::SetRowHook(
                [cancelStage, cancelRow](KLClipboardMaskConversion* conversion, int stage, int row) {
                    // The hook is called for many rows but acts at a single one, so the cancel
                    // comes at a known point of the work.
                    if (stage != cancelStage || row != cancelRow)
                        return;
                    // The user's cancel: the flag at once, the dialog's reject queued.
                    conversion->OnCancel();
                    // Queued, so the reject runs in the thread the conversion object belongs to
                    // and not inside the hook.
                    QMetaObject::invokeMethod(conversion, "Reject", Qt::QueuedConnection);
                });
        }
        ToolAction(tool, "Paste")->trigger();
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(ReadLayer(shown.document, 1), layer);
        if (cancelStage >= 0)
        {
            // A cancel in either stage must leave neither an undo step nor a partly converted
            // mask.
            QCOMPARE(shown.History()->count(), 0);
            QCOMPARE(ReadMask(shown.document, 1), mask);
            return;
        }
        QCOMPARE(shown.History()->count(), 1);
        QCOMPARE(shown.History()->undoText(), QStringLiteral("Paste"));
        const LayerState after = ReadMask(shown.document, 1);
        // Without a selection the picture lands at (0, 0), with one at the selection's top left
        // corner, here (4, 3).
        const QPoint inside = selection.isNull() ? QPoint(0, 0) : selection.topLeft();
        QCOMPARE(int(KLRGBA32i(after.pixels.at(inside.y() * after.rect.width() + inside.x())).a), 127);
        // Outside what was pasted the mask keeps its value.
        QCOMPARE(int(KLRGBA32i(after.pixels.at(19 * after.rect.width() + 29)).a), 40);
        // A paste into the mask leaves the item's status as it was.
        QCOMPARE(ListModel(tool)->item(0, 3)->text(), QStringLiteral("ARGB32\nCopied"));
        // Undo has to restore the mask exactly, and redo has to give the same pixels as the first
        // paste.
        shown.History()->undo();
        QCOMPARE(ReadMask(shown.document, 1), mask);
        shown.History()->redo();
        QCOMPARE(ReadMask(shown.document, 1), after);
    }

    // The document goes while its mask is converted: nothing is recorded.
    void documentClosedDuringConversion()
    {
        Panels panels;
        CleanClipboard clean;
        DocumentFixture fixture;
        // Held by pointer so that the object itself stays alive when the hook takes away its
        // widget and document.
        auto shown = std::make_unique<Shown>(fixture, QSize(30, 20), QList<quint32>{0xFF102030u});
        QVERIFY(shown->document->CreateMask(1, Mask(QSize(30, 20), 40), false));
        ClipboardTool tool;
        tool.SetDocumentView(&shown->handle);
        shown->SelectLayer(1);
        shown->View()->GetModel()->SetMaskSelected(0, true);
        ForeignWrite(Plain(QSize(16, 12), 0xFFFF0000u));
        RowHookGuard guard;
        // Starts at 0 and does two jobs: it holds the conversion until the document is closed, and
        // its count tells at the end that the close took place.
        QSemaphore closed;
        Shown* target = shown.get();
        KLClipboardMaskConversion::SetRowHook([target, &closed](KLClipboardMaskConversion*, int stage, int row) {
            // Acts at the first converted row, so the remaining rows are worked on after the
            // document has gone.
            if (stage != 1 || row != 0)
                return;
            // The user closes the document from the GUI thread meanwhile.
            QMetaObject::invokeMethod(
                qApp,
                [target, &closed] {
                    target->widget.reset();
                    // The pointer is cleared along with the widget, so nothing in the test reaches
                    // for the closed document.
                    target->document = nullptr;
                    closed.release();
                },
                Qt::QueuedConnection);
            // Waits until the GUI thread has closed the document. The hook must run in another
            // thread, or it would wait for a call that only its own thread could make.
            closed.acquire();
            // Gives back what was just taken, so the count stands at 1 for the check after the
            // paste.
            closed.release();
        });
        Invoke(tool, "Paste");
        QVERIFY(!QGuiApplication::overrideCursor());
        // The close came while the conversion ran.
        QCOMPARE(closed.available(), 1);
        QVERIFY(!shown->widget);
        // The tool lets go of the closed view. The clipboard item does not belong to the document
        // and must still be listed.
        tool.SetDocumentView(nullptr);
        QCOMPARE(tool.GetItems().size(), 1);
    }
};

VARNEX_TEST_MAIN(tst_ClipboardMask)
#include "tst_clipboardmask.moc"
