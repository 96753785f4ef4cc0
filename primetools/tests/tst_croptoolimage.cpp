// The crop tool's Image-menu changes: the 90-degree rotations and the flips
// as exact pixel moves of the whole canvas, each one undoable step with its
// name; Reveal all growing the canvas around every layer; all of them only
// logged while a crop frame is open; and the crop into a new document, which
// opens a named copy and leaves the source and its history alone, releases a
// copy the document manager refuses, and makes no copy of a size the canvas
// cannot take.
#include "CropToolTestSupport.h"

#include "KLDocumentArea.h"
#include "KLDocumentFactory.h"
#include "KLMdiArea.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace CropToolImageTest
{
using namespace CropToolTest;

// The document manager of the copies: it takes them, or refuses them.
class CopyTakingManager : public ToolContainerTest::TestDocumentManager
{
public:
    CopyTakingManager(KLDocumentArea* area, bool accept)
        : TestDocumentManager(area)
        , m_accept(accept)
    {
    }
    // The document is recorded before the answer is given, so a refused copy still counts as
    // offered.
    bool AddDocument(KLDocumentInterface* document, const QString&, const QByteArray&) override
    {
        offered << document;
        return m_accept;
    }
    // Raw pointers, not owned here. After a refusal the entry may point to a released document, so
    // the refused run reads only the list's size.
    QList<KLDocumentInterface*> offered;

private:
    bool m_accept;
};

// The values double as indexes into GetImageActions(), where index 0 is Reveal all. Reordering the
// actions means renumbering these.
enum ImageChange
{
    RotateCcw = 1,
    RotateCw = 2,
    FlipVertical = 3,
    FlipHorizontal = 4
};

// The source pixel that lands on (x, y) of the changed w x h canvas.
QPoint CropImageSource(int change, int x, int y, const QSize& size)
{
    // The size is that of the canvas before the change. After a quarter turn the sides swap, so x
    // then runs to h - 1 and y to w - 1.
    const int w = size.width();
    const int h = size.height();
    switch (change)
    {
    case RotateCcw:
        // For a 400 x 300 canvas, (0, 0) reads (399, 0): the old top right corner becomes the top
        // left.
        return QPoint(w - 1 - y, x);
    case RotateCw:
        // For 400 x 300, (0, 0) reads (0, 299): the old bottom left corner becomes the top left.
        return QPoint(y, h - 1 - x);
    case FlipVertical:
        return QPoint(x, h - 1 - y);
    default:
        // Stands for FlipHorizontal, and any unlisted value would land here too. With a width of
        // 400, x = 0 reads x = 399.
        return QPoint(w - 1 - x, y);
    }
}
} // namespace CropToolImageTest

namespace CropToolImageTest
{
class tst_CropToolImage : public QObject
{
    Q_OBJECT
private slots:
    void wholeCanvasChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QSize>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("rotate 90 ccw") << int(RotateCcw) << QSize(300, 400) << "Rotate image 90 ccw";
        QTest::newRow("rotate 90 cw") << int(RotateCw) << QSize(300, 400) << "Rotate image 90 cw";
        QTest::newRow("flip vertical") << int(FlipVertical) << QSize(400, 300) << "FlipV";
        QTest::newRow("flip horizontal") << int(FlipHorizontal) << QSize(400, 300) << "FlipH";
    }
    void wholeCanvasChange()
    {
        QFETCH(int, change);
        QFETCH(QSize, result);
        QFETCH(QString, text);
        const QSize size(400, 300);
        Bench b(size, false);
        const LayerState before = ReadLayer(b.document, 1);
        QAction* action = b.d->GetImageActions().at(change);
        QVERIFY(action->isEnabled());
        action->trigger();
        QCOMPARE(b.Stack()->count(), 1);
        QCOMPARE(b.Stack()->undoText(), text);
        QCOMPARE(b.document->GetSize(), result);
        const LayerState after = ReadLayer(b.document, 1);
        QCOMPARE(after.rect, QRect(QPoint(0, 0), result));
        // Scans all 120,000 pixels against the pattern the bench's layer was filled with, and
        // stops at the first mismatch, naming its position. Checking corners alone would miss a
        // fault inside the canvas.
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
            {
                const QPoint source = CropImageSource(change, x, y, size);
                if (PixelAt(after, QPoint(x, y)) != Pattern(source.x(), source.y()))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
            }
        b.Stack()->undo();
        QCOMPARE(b.document->GetSize(), size);
        QCOMPARE(ReadLayer(b.document, 1), before);
        QVERIFY(b.NothingHeld());
    }

    // Mirroring twice maps x to w - 1 - x and back to x. The two equal steps must also stay
    // separate on the stack instead of merging into one.
    void flipHorizontalTwiceRestores()
    {
        Bench b(QSize(400, 300), false);
        const LayerState before = ReadLayer(b.document, 1);
        QAction* flip = b.d->GetImageActions().at(FlipHorizontal);
        flip->trigger();
        flip->trigger();
        QCOMPARE(b.Stack()->count(), 2);
        QCOMPARE(b.Stack()->text(0), QStringLiteral("FlipH"));
        QCOMPARE(b.Stack()->text(1), QStringLiteral("FlipH"));
        QCOMPARE(ReadLayer(b.document, 1), before);
    }

    void revealAll_data()
    {
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QSize>("result");
        // The canvas must hold both the 200 x 200 area and the 100 x 100 layer. From x = -50 to
        // 200 is 250 wide, from y = -20 to 200 is 220 high.
        QTest::newRow("layer out at the top left") << QPoint(-50, -20) << QSize(250, 220);
        // Here the layer's far edges decide: 150 + 100 = 250 and 160 + 100 = 260.
        QTest::newRow("layer out at the bottom right") << QPoint(150, 160) << QSize(250, 260);
        QTest::newRow("layer inside") << QPoint(20, 30) << QSize(200, 200);
    }
    void revealAll()
    {
        QFETCH(QPoint, place);
        QFETCH(QSize, result);
        Bench b(QSize(200, 200), false);
        b.document->AddLayer(QStringLiteral("Plain"), DocumentFixture::Filled(QSize(200, 200), 0xFF445566u));
        {
            // The block ends the write lock before the layer is moved and read below.
            KLDocumentLayerLockerForWrite locker(b.document, 1);
            *b.document->GetLayerImage(1) = PatternImage(QSize(100, 100));
        }
        b.document->SetLayerOffset(1, place);
        QCOMPARE(b.document->GetLayerOffset(1), QRect(place, QSize(100, 100)));
        QList<LayerState> before;
        // The loop starts at index 1, so layer n is stored at n - 1; the comparison after the
        // change relies on that.
        for (uint index = 1; index < b.document->GetLayersCount(); ++index)
            before << ReadLayer(b.document, index);

        b.d->GetImageActions().at(0)->trigger();
        QCOMPARE(b.document->GetSize(), result);
        // Only growth to the left or top moves the layers. A place of (-50, -20) gives a shift of
        // (50, 20), while (150, 160) gives none.
        const QPoint shift(std::max(0, -place.x()), std::max(0, -place.y()));
        for (uint index = 1; index < b.document->GetLayersCount(); ++index)
        {
            // Only the rectangle is shifted in the expected state, so the comparison also demands
            // that the layer's content stayed the same.
            LayerState moved = before.at(int(index) - 1);
            moved.rect.translate(shift);
            QCOMPARE(ReadLayer(b.document, index), moved);
        }
        // With nothing to reveal, no undo step may be made. The zero also shows that the setup
        // calls above left none.
        if (result == QSize(200, 200))
        {
            QCOMPARE(b.Stack()->count(), 0);
            return;
        }
        QCOMPARE(b.Stack()->count(), 1);
        QCOMPARE(b.Stack()->undoText(), QStringLiteral("Reveal All"));
        b.Stack()->undo();
        QCOMPARE(b.document->GetSize(), QSize(200, 200));
        QCOMPARE(ReadLayer(b.document, 1), before.first());
    }

    void openFrameOnlyLogs()
    {
        Bench b(QSize(400, 300));
        b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::TransformState));
        const LayerState before = ReadLayer(b.document, 1);
        // Pairs of the method's name, invoked through the meta-object, and the message it must
        // log.
        const char* const changes[][2] = {{"RevealAll", "Error Reveal all."},
                                        {"Rotate90CW", "Error Rotate90CW."},
                                        {"Rotate90CCW", "Error Rotate90CCW."},
                                        {"FlipV", "Error FlipV."},
                                        {"FlipH", "Error FlipH."}};
        for (const auto& change : changes)
        {
            // Must be set before the call. The test fails if the message never comes, and the $
            // rejects any text after it.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("CropTool_p\"\\. %1$")
                                                                    .arg(QRegularExpression::escape(change[1]))));
            // invokeMethod returns false when no invokable method has that name, so a renamed slot
            // fails here.
            QVERIFY(QMetaObject::invokeMethod(b.d, change[0]));
        }
        QCOMPARE(b.Stack()->count(), 0);
        QCOMPARE(b.document->GetSize(), QSize(400, 300));
        QCOMPARE(ReadLayer(b.document, 1), before);
        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::TransformState));
    }

    void cropToNewDocument_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("opened") << true;
        QTest::newRow("refused by the document manager") << false;
    }
    void cropToNewDocument()
    {
        QFETCH(bool, accept);
        Bench b(QSize(400, 300));
        b.document->SetDocumentName(QStringLiteral("Harbour.png"));
        KLDocumentArea area;
        CopyTakingManager manager(&area, accept);
        const LayerState before = ReadLayer(b.document, 1);
        // The factory is shared, so the checks compare against this starting count and not against
        // a fixed number.
        const int documents = KLDocumentFactory::Instance()->CreatedDocuments().size();
        b.DrawFrame(QPointF(100, 100), QPointF(300, 200));
        // Has to exist before the click, so that a message box raised by it is caught in boxes.
        BoxAnswerer answerer;
        b.Bar<QToolButton>("m_pToNewDocument")->click();

        QVERIFY(answerer.boxes.isEmpty());
        QVERIFY(b.NothingHeld());
        QCOMPARE(b.Stack()->count(), 0);
        QCOMPARE(b.document->GetSize(), QSize(400, 300));
        QCOMPARE(ReadLayer(b.document, 1), before);
        QCOMPARE(manager.offered.size(), 1);
        const QList<KLDocumentInterface*> created = KLDocumentFactory::Instance()->CreatedDocuments();
        // One offer was counted above, yet the number of documents is back at its start: the copy
        // was made and then released. Returning here keeps the test off that pointer.
        if (!accept)
        {
            QCOMPARE(created.size(), documents);
            return;
        }
        KLDocumentInterface* copy = manager.offered.first();
        QCOMPARE(created.size(), documents + 1);
        QVERIFY(created.contains(copy));
        QCOMPARE(copy->GetDocumentName(), KLMdiArea::MakeDefaultCopyName(b.document));
        QCOMPARE(copy->GetSize(), QSize(200, 100));
        const LayerState cropped = ReadLayer(copy, 1);
        QCOMPARE(cropped.rect, QRect(0, 0, 200, 100));
        QCOMPARE(PixelAt(cropped, QPoint(0, 0)), Pattern(100, 100));
        // The frame's right and bottom edges are exclusive: the last copied pixel is 100 + 199 =
        // 299 across and 100 + 99 = 199 down.
        QCOMPARE(PixelAt(cropped, QPoint(199, 99)), Pattern(299, 199));
    }

    void cropToNewDocumentOfRefusedSizeMakesNoCopy()
    {
        Bench b(QSize(400, 300));
        KLDocumentArea area;
        CopyTakingManager manager(&area, true);
        const int documents = KLDocumentFactory::Instance()->CreatedDocuments().size();
        b.Start<QSpinBox>("m_pWidthSpn")->setValue(20000);
        b.Start<QSpinBox>("m_pHeightSpn")->setValue(100);
        // With both sizes preset, pressing and releasing at one point is enough to open a frame,
        // with no drag.
        b.Press(QPointF(200, 150));
        b.Release(QPointF(200, 150));
        BoxAnswerer answerer;
        b.Bar<QToolButton>("m_pToNewDocument")->click();
        // Comparing the whole list requires exactly one box, with this wording.
        QCOMPARE(answerer.boxes,
                 QStringList{QStringLiteral("Varnex|Cannot crop. The corners are not properly selected.|Close")});
        QCOMPARE(KLDocumentFactory::Instance()->CreatedDocuments().size(), documents);
        QVERIFY(manager.offered.isEmpty());
        // The refusal leaves the frame open and the document locked, so the crop can still be
        // adjusted or cancelled.
        QCOMPARE(b.d->GetCropState(), int(CropToolPrivate::TransformState));
        QVERIFY(b.document->GetLockState());
        // Escape ends the open frame, which must release all that the tool held.
        QTest::keyClick(b.Viewport(), Qt::Key_Escape);
        QVERIFY(b.NothingHeld());
    }
};
} // namespace CropToolImageTest

using CropToolImageTest::tst_CropToolImage;

VARNEX_TEST_MAIN(tst_CropToolImage)
#include "tst_croptoolimage.moc"
