// A finished stroke becomes the layer's (or mask's) pixels by whole tiles:
// the layer equals the tool layer's source on the committed rectangle and
// keeps its other pixels, grows and moves its origin by whole tiles, and the
// undo step gives back the old layer exactly and redo the new one.

#include "CompositeProbe.h"
#include "DocumentFixture.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "PaintTestSupport.h"
#include "VNBlurPaintFunction.h"
#include "VNBrushPaintFunction.h"
#include "private/VNStrokeCommit.h"

#include <QtTest/QtTest>

namespace
{
using CommitImage = KLDocumentInterface::Image;

// A layer as it lies on the canvas: its image at its offset.
struct CommitPlaced
{
    // Pixels are addressed in the image's own coordinates; offset is where its top left pixel lies
    // on the canvas.
    CommitImage image;
    QPoint offset;

    // Takes a canvas point and subtracts the offset: with offset (116, 0), canvas (210, 60) reads
    // image pixel (94, 60). Outside the image it returns 0xDEADBEEF, which CommitPattern cannot
    // produce because its top byte is always 0xFF, so the comparison in commit() can tell "no
    // pixel here" from a layer pixel.
    quint32 At(const QPoint& p) const
    {
        const QPoint q = p - offset;
        return image.GetRect().contains(q) ? quint32(image.GetColor(q)) : 0xDEADBEEFu;
    }
};

// Takes the picture of layer 1, or of its mask, that the before and after comparisons rest on. The
// image is cloned while the read locker is held, so the result does not depend on the document's
// pointer later. A missing image becomes a default one.
CommitPlaced CommitRead(KLDocumentInterface* document, bool toMask)
{
    const QRect at = toMask ? document->GetMaskOffset(1) : document->GetLayerOffset(1);
    KLDocumentLayerLockerForRead locker(document, 1);
    const CommitImage* image = toMask ? document->GetMaskImage(1) : document->GetLayerImage(1);
    return {image ? image->Clone() : CommitImage(), at.topLeft()};
}

bool CommitSame(const CommitPlaced& a, const CommitPlaced& b)
{
    // Offset and rectangle are compared first, so a layer with equal pixels but another origin or
    // size counts as different, and the pixel comparison only runs on equal rectangles.
    return a.offset == b.offset && a.image.GetRect() == b.image.GetRect()
           && PaintTest::FirstDifference(a.image, b.image, a.image.GetRect()) == QLatin1String("same");
}

// Gives pixels that betray a shift: (10, 20) is 0xFF4A1E14, from 330 & 0xFF = 0x4A, 30 = 0x1E and
// 20 = 0x14. A step of one whole tile, 128 pixels in x, still changes the two middle bytes by 128,
// so a tile put in the wrong place does not look right by chance.
quint32 CommitPattern(int x, int y)
{
    return 0xFF000000u | quint32((x * 7 + y * 13) & 0xFF) << 16 | quint32((x * 3) & 0xFF) << 8 | quint32(y & 0xFF);
}

// Turns the result of a commit into an undo step. Geometry and both images are set before the
// push, so the stack receives a complete command. The casts are needed because the two branches of
// each conditional have different pointer types.
void CommitPush(KeloUndoStack& stack, KLDocumentInterface* document, bool toMask, const VNStrokeCommit::Change& c)
{
    KLPaintCommandData* data = toMask ? static_cast<KLPaintCommandData*>(new LayerMaskPaintCommandData)
                                      : static_cast<KLPaintCommandData*>(new LayerPaintCommandData);
    data->SetLayerID(1);
    data->SetRedoGeometry(c.redoGeometry);
    data->SetUndoGeometry(c.undoGeometry);
    data->SetUndoImage(c.undoImage, c.undoImageRect);
    data->SetRedoImage(c.redoImage, c.redoImageRect);
    KeloCommand* command = toMask ? static_cast<KeloCommand*>(new LayerMaskPaintCommand(document, false))
                                  : static_cast<KeloCommand*>(new LayerPaintCommand(document, false));
    command->SetCommandData(data);
    stack.push(command);
}
} // namespace

class tst_toolstrokecommit : public QObject
{
    Q_OBJECT

private slots:
    void commit_data()
    {
        QTest::addColumn<QPoint>("layerOffset");
        QTest::addColumn<QSize>("layerSize");
        QTest::addColumn<QList<QPointF>>("dabs");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<int>("target"); // 0 layer, 1 mask of type true, 2 mask of type false, 3 blur
        // The expected canvas offset of the image after the commit; not looked at in rows where
        // pushed is false.
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<bool>("pushed");
        const QList<QPointF> line{{210, 60}, {240, 60}, {290, 60}};
        // The stroke starts around x = 210, so the origin has to go left by three tiles: 500 - 3 *
        // 128 = 116, while two tiles would stop at 244.
        QTest::newRow("left of a layer at 500") << QPoint(500, 0) << QSize(150, 120) << line << QRect() << 0
                                                << QPoint(116, 0) << true;
        QTest::newRow("layer at 5") << QPoint(5, 5) << QSize(300, 200) << line << QRect() << 0 << QPoint(5, 5) << true;
        QTest::newRow("layer at -5") << QPoint(-5, -5) << QSize(300, 200) << QList<QPointF>{{3, 3}, {100, 8}}
                                     << QRect() << 0 << QPoint(-5, -5) << true;
        // Growth in both directions at once: 128 - 128 = 0 across and 256 - 2 * 128 = 0 down.
        QTest::newRow("layer at (128, 256), stroke above and left")
            << QPoint(128, 256) << QSize(100, 40) << QList<QPointF>{{20, 20}} << QRect() << 0 << QPoint(0, 0) << true;
        // Growth to the right and down only adds tiles at the far edges, so the origin has to
        // stay.
        QTest::newRow("growth right and down") << QPoint(0, 0) << QSize(100, 80) << QList<QPointF>{{180, 200}}
                                               << QRect() << 0 << QPoint(0, 0) << true;
        // With no old pixels to keep, the image starts at the tile holding the dab: 2 * 128 = 256
        // and 1 * 128 = 128.
        QTest::newRow("empty layer") << QPoint(0, 0) << QSize(0, 0) << QList<QPointF>{{300, 150}} << QRect() << 0
                                     << QPoint(256, 128) << true;
        // A move while the layer was empty gave it an offset: it grows from
        // there by whole tiles.
        QTest::newRow("empty layer moved") << QPoint(148, 98) << QSize(0, 0) << QList<QPointF>{{300, 150}} << QRect()
                                           << 0 << QPoint(276, 98) << true;
        // The same with a negative offset: -40 + 2 * 128 = 216 and -300 + 3 * 128 = 84.
        QTest::newRow("empty layer moved up and left") << QPoint(-40, -300) << QSize(0, 0)
                                                       << QList<QPointF>{{300, 150}} << QRect() << 0
                                                       << QPoint(216, 84) << true;
        // The selection covers y 200 to 229 and the line runs at y = 60, so nothing may be
        // committed.
        QTest::newRow("selection outside the stroke") << QPoint(0, 0) << QSize(400, 300) << line
                                                      << QRect(10, 200, 30, 30) << 0 << QPoint(0, 0) << false;
        QTest::newRow("selection partly in") << QPoint(0, 0) << QSize(400, 300) << line << QRect(230, 40, 30, 100)
                                             << 0 << QPoint(0, 0) << true;
        QTest::newRow("mask of type true") << QPoint(0, 0) << QSize(400, 300) << line << QRect() << 1 << QPoint(0, 0)
                                           << true;
        QTest::newRow("mask of type false at 5") << QPoint(5, 0) << QSize(300, 300) << line << QRect() << 2
                                                 << QPoint(5, 0) << true;
        QTest::newRow("blur snapshot at an offset") << QPoint(5, 3) << QSize(390, 290) << line << QRect() << 3
                                                    << QPoint(5, 3) << true;
    }

    // Paints a stroke into the tool layer, records layer and tool source, commits, then checks the
    // result on the canvas and through undo and redo.
    void commit()
    {
        QFETCH(QPoint, layerOffset);
        QFETCH(QSize, layerSize);
        QFETCH(QList<QPointF>, dabs);
        QFETCH(QRect, selection);
        QFETCH(int, target);
        QFETCH(QPoint, origin);
        QFETCH(bool, pushed);
        const bool toMask = target == 1 || target == 2;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(700, 300));
        CommitImage layer(uint(layerSize.width()), uint(layerSize.height()));
        for (int y = 0; y < layerSize.height(); ++y)
            for (int x = 0; x < layerSize.width(); ++x)
                layer.SetColor(x, y, KLRGBA32i(CommitPattern(x, y)));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), layer));
        if (toMask)
        {
            // The mask takes the same pattern as the layer, and only the mask is moved, so the
            // offset under test belongs to the image that is painted on.
            QVERIFY(document->CreateMask(1, layer, target == 1));
            document->SetMaskOffset(1, layerOffset);
        }
        else
        {
            document->SetLayerOffset(1, layerOffset);
        }
        if (!selection.isNull())
        {
            CommitImage mask(uint(selection.width()), uint(selection.height()));
            mask.Fill(KLRGBA32i(0xFF000000u));
            document->SetSelectionMask(mask, selection.topLeft());
            document->EndEditSelection();
        }
        PaintTestBrush brush(21);
        QRect stroke;
        if (target == 3)
        {
            // Source and target are the same layer, so the blur reads the pixels that its own
            // commit will replace.
            VNBlurPaintFunction f;
            f.SetDocument(document);
            f.SetLayerIndex(1);
            f.SetSourceDocument(document);
            f.SetSourceLayerIndex(1);
            f.SetStrength(255);
            f.Clear();
            for (int i = 0; i < dabs.size(); ++i)
                f.PaintDab(&brush, dabs.at(i), i);
            f.ProcessInvalidatedRect(f.GetStrokeRect());
            // Copied out because the paint function ends with this block; the commit below runs
            // without it.
            stroke = f.GetStrokeRect();
        }
        else
        {
            VNBrushPaintFunction f;
            f.SetDocument(document);
            f.SetLayerIndex(1);
            f.SetToMask(toMask);
            f.SetPaintColor(QColor(10, 20, 250));
            f.Clear();
            for (int i = 0; i < dabs.size(); ++i)
                f.PaintDab(&brush, dabs.at(i), i);
            f.ProcessInvalidatedRect(f.GetStrokeRect());
            stroke = f.GetStrokeRect();
        }
        const CommitPlaced before = CommitRead(document, toMask);
        // Source and position must be fetched before the commit, which removes the tool layer, as
        // the check after it demands.
        const CommitImage source = toMask ? document->GetAdditionalMaskSource(1) : document->GetAdditionalLayerSource(1);
        const QPoint sourceAt =
            (toMask ? document->GetAdditionalMaskSourceRect(1) : document->GetAdditionalLayerSourceRect(1)).topLeft();

        KeloUndoStack stack(nullptr);
        const VNStrokeCommit::Change change = VNStrokeCommit::Commit(document, toMask, 1, stroke);
        QVERIFY(!(toMask ? document->GetAdditionalMask(1) : document->GetAdditionalLayer(1)));
        QCOMPARE(change.committed, pushed);
        // Read before the command is pushed, so it shows what Commit itself did to the document.
        const CommitPlaced after = CommitRead(document, toMask);
        if (!pushed)
        {
            // Offset and size count too: a stroke that commits nothing must not leave the layer
            // grown.
            QVERIFY(CommitSame(after, before));
            return;
        }
        CommitPush(stack, document, toMask, change);
        QCOMPARE(after.offset, origin);
        QVERIFY(after.image.GetRect().translated(after.offset).contains(change.redoGeometry));
        // On the canvas: the source on the committed rectangle, the old layer elsewhere.
        const QRect canvas(0, 0, 700, 300);
        const QRect committed = change.redoGeometry & canvas;
        // The committed rectangle may be larger than the stroke, but must hold all of its part
        // inside the canvas and selection.
        QVERIFY(committed.contains(stroke & (selection.isNull() ? canvas : selection)));
        for (int y = 0; y < 300; y += 3)
            for (int x = 0; x < 700; x += 3)
            {
                const QPoint p(x, y);
                const QPoint s = p - sourceAt;
                // Outside the committed rectangle the old pixel must survive. Where the old layer
                // had none, the point is skipped, so this loop demands nothing of such pixels in
                // newly added tiles.
                quint32 expected = before.At(p);
                if (committed.contains(p))
                    expected = quint32(source.GetColor(s));
                else if (expected == 0xDEADBEEFu)
                    continue;
                if (after.At(p) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1,%2: %3 against %4").arg(x).arg(y).arg(after.At(p), 8, 16).arg(expected, 8, 16)));
            }
        stack.undo();
        // Compares offset, size and all pixels, so undo has to take back the growth as well, for
        // example from 116 to 500.
        QVERIFY(CommitSame(CommitRead(document, toMask), before));
        stack.redo();
        QVERIFY(CommitSame(CommitRead(document, toMask), after));
    }
    // The composition a moved origin asks for, whenever it runs, and any
    // composition after the commit show the layer with the stroke once;
    // the tool layer merged over the committed pixels would show it twice.
    void compositeAfterCommit_data()
    {
        // Each row must move the origin, because the test waits for exactly one position signal.
        QTest::addColumn<QPoint>("layerOffset");
        QTest::addColumn<QSize>("layerSize");
        QTest::addColumn<QList<QPointF>>("dabs");
        QTest::addColumn<bool>("toMask");
        QTest::newRow("empty layer moved") << QPoint(148, 98) << QSize(0, 0)
                                           << QList<QPointF>{{300, 150}, {330, 152}} << false;
        QTest::newRow("growth to the left") << QPoint(500, 0) << QSize(150, 120)
                                            << QList<QPointF>{{210, 60}, {240, 60}, {290, 60}} << false;
        // The dab at y = 60 lies above the mask, whose origin goes up one tile, 140 - 128 = 12.
        QTest::newRow("mask growth up") << QPoint(0, 140) << QSize(400, 100) << QList<QPointF>{{200, 60}} << true;
    }

    void compositeAfterCommit()
    {
        QFETCH(QPoint, layerOffset);
        QFETCH(QSize, layerSize);
        QFETCH(QList<QPointF>, dabs);
        QFETCH(bool, toMask);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(700, 300));
        CommitImage layer(uint(layerSize.width()), uint(layerSize.height()));
        layer.Fill(KLRGBA32i(0xFF408020u));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), layer));
        if (toMask)
        {
            // A half-hiding mask, so that a stroke on it merged twice shows.
            CommitImage mask(uint(layerSize.width()), uint(layerSize.height()));
            mask.Fill(KLRGBA32i(0xFF808080u));
            QVERIFY(document->CreateMask(1, mask, true));
            document->SetMaskOffset(1, layerOffset);
        }
        else
        {
            document->SetLayerOffset(1, layerOffset);
        }
        PaintTestBrush brush(21);
        VNBrushPaintFunction f;
        f.SetDocument(document);
        f.SetLayerIndex(1);
        f.SetToMask(toMask);
        // Half opaque, so that a stroke drawn twice shows.
        f.SetPaintColor(QColor(10, 20, 250, 128));
        f.Clear();
        for (int i = 0; i < dabs.size(); ++i)
            f.PaintDab(&brush, dabs.at(i), i);
        f.ProcessInvalidatedRect(f.GetStrokeRect());
        QVERIFY(CompositeProbe::Settle(document));

        // What a composition finds at the moment the commit asks for one.
        QList<CommitImage> midway;
        // Runs inside Commit, since a signal emitted on the receiver's own thread calls the lambda
        // directly; that makes the image a view from the middle of the commit.
        const auto compose = [&] { midway << document->ComposeImage(); };
        const QMetaObject::Connection moved = toMask
            ? connect(document, &KLDocumentInterface::MaskPositionChanged, this, compose)
            : connect(document, &KLDocumentInterface::LayerPositionChanged, this, compose);
        const VNStrokeCommit::Change change = VNStrokeCommit::Commit(document, toMask, 1, f.GetStrokeRect());
        // Comes before the checks, which return early on failure: the lambda holds references to
        // locals and must not outlive them. It also keeps later moves out of midway.
        disconnect(moved);
        QVERIFY(change.committed);
        // Also guards the first() below, which needs a non-empty list.
        QCOMPARE(midway.size(), 1);
        const CommitImage committed = document->ComposeImage();
        // At alpha 128 one merge covers about 50 percent and a second would bring it to about 75,
        // so a doubled stroke gives different pixels.
        QVERIFY2(CompositeProbe::Same(midway.first(), committed), "a composition during the commit shows the stroke once");
        QVERIFY(CompositeProbe::Settle(document));
        QVERIFY2(CompositeProbe::Same(CompositeProbe::Composite(document), committed),
                 "the canvas shows the layer with the stroke once");
    }
};

VARNEX_TEST_MAIN(tst_toolstrokecommit)
#include "tst_toolstrokecommit.moc"
