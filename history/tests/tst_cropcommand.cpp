// The crop command and its data: layers and masks mapped onto a new canvas
// and cut to it or kept whole, a quarter turn, text layers (drawn through
// the canvas change, as their parameters draw them again), paths, layers
// off the canvas, a push that fails half way, and the data's records (kinds
// replacing each other, cut records, a writer failing at every call). Moves
// by whole pixels give the pixels that the samplers give.

#include "ChangeCommandHelper.h"
#include "CommandStreamFixture.h"
#include "CropCommand.h"
#include "CropCommandData.h"
#include "HistoryFixture.h"
#include "KLDocumentLockers.h"
#include "KLPathsListModel.h"
#include "KLResample.h"
#include "KeloUndoStack.h"
#include "TextLayerShown.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtGui/QMatrix4x4>

#include <cmath>

namespace
{
using CropTestImage = HistoryFixture::Image;

// Clones the image while the read lock is held, so a state taken before the crop keeps its pixels
// when the layer's image is replaced later. A layer for which the document gives no image yields a
// default-built image instead.
CropTestImage CropLayerImage(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const CropTestImage* image = document->GetLayerImage(index);
    return image ? image->Clone() : CropTestImage();
}

// Works as CropLayerImage does, but for the mask. CropTake calls it whether or not the layer has a
// mask, so the null case is an ordinary one and gives a default-built image.
CropTestImage CropMaskImage(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const CropTestImage* image = document->GetMaskImage(index);
    return image ? image->Clone() : CropTestImage();
}

// The data as the command factory fills it.
CropCommandData* CropFactoryData(KLDocumentInterface* document, const QTransform& transform, const QSize& size,
                                 bool keep, bool smooth)
{
    // The fields are copied from the document as it stands, so this has to run before the crop is
    // carried out. The result is a raw pointer: some tests hand it to a command, others keep it in
    // a unique_ptr and call redoExec themselves.
    auto* data = new CropCommandData;
    data->SetUndoCanvasSize(document->GetSize());
    data->SetRedoData(transform, size, keep, smooth);
    // Index 0 is left out, here and in CropTake. With one layer from CreateWithLayer the loop
    // visits index 1.
    for (uint index = 1; index < document->GetLayersCount(); ++index)
    {
        const bool hasMask = document->HasMask(index);
        const QRect maskRect = hasMask ? document->GetMaskOffset(index) : QRect();
        const CropTestImage mask = hasMask ? CropMaskImage(document, index) : CropTestImage();
        if (document->GetLayerType(index) == KLDocumentInterface::TextLayer)
        {
            // A text layer is recorded by its transformation and not by its pixels. The same
            // matrix is given for both transformation arguments.
            const QTransform own = document->GetTextLayerTransformation(index).toTransform();
            data->SetUndoLayerData(index, document->GetLayerOffset(index), own, own, hasMask, maskRect, mask);
        }
        else
        {
            data->SetUndoLayerData(index, document->GetLayerOffset(index), CropLayerImage(document, index), hasMask,
                                   maskRect, mask);
        }
    }
    // The path list belongs to the document and not to a layer, so it is recorded once, as a
    // whole.
    data->SetUndoPathList(document->GetPathListModel()->GetPaths());
    return data;
}

// Builds a command ready for a stack: pushing it carries out the crop, as the tests see by
// comparing the document around the push.
CropCommand* CropMake(KLDocumentInterface* document, CropCommandData* data)
{
    auto* command = new CropCommand(document);
    command->setText(QStringLiteral("Crop"));
    command->SetCommandData(data);
    return command;
}

// Everything the tests compare about a document. The four lists run in step, one entry per layer
// from index 1, so entry 0 belongs to layer 1. The images are clones and do not follow later
// changes to the document.
struct CropState
{
    QSize canvas;
    int state = 0;
    QList<QRect> rects;
    QList<QRect> maskRects;
    QList<CropTestImage> images;
    QList<CropTestImage> masks;
    QList<KLPath> paths;
};

// Mask rectangles and mask images are taken for layers without masks too. That keeps the four
// lists equally long, which CropSame needs when it walks images and masks with one index.
CropState CropTake(KLDocumentInterface* document)
{
    CropState taken;
    taken.canvas = document->GetSize();
    taken.state = document->GetDocumentState();
    for (uint index = 1; index < document->GetLayersCount(); ++index)
    {
        taken.rects << document->GetLayerOffset(index);
        taken.maskRects << document->GetMaskOffset(index);
        taken.images << CropLayerImage(document, index);
        taken.masks << CropMaskImage(document, index);
    }
    taken.paths = document->GetPathListModel()->GetPaths();
    return taken;
}

// Compares the path count, the subpath count, each subpath's integer and node count, and each
// node's centre point. Sizes are checked before the elements, so no index runs past the shorter
// list. Other properties of a node are not compared.
bool CropPathsEqual(const QList<KLPath>& a, const QList<KLPath>& b)
{
    if (a.size() != b.size())
        return false;
    for (int p = 0; p < a.size(); ++p)
    {
        if (a[p].size() != b[p].size())
            return false;
        for (int s = 0; s < a[p].size(); ++s)
        {
            if (a[p][s].second != b[p][s].second || a[p][s].first.size() != b[p][s].first.size())
                return false;
            for (int n = 0; n < a[p][s].first.size(); ++n)
                if (a[p][s].first[n].GetCenterPoint() != b[p][s].first[n].GetCenterPoint())
                    return false;
        }
    }
    return true;
}

// Comparing the rectangle lists first also settles that both states have the same number of
// layers, since CropTake adds one image and one mask for each rectangle. The loop can therefore
// index b with a's count. The document state number is part of the comparison, so an undo has to
// bring that back as well.
bool CropSame(const CropState& a, const CropState& b)
{
    if (a.canvas != b.canvas || a.state != b.state || a.rects != b.rects || a.maskRects != b.maskRects)
        return false;
    for (int i = 0; i < a.images.size(); ++i)
        if (!HistoryFixture::SamePixels(a.images[i], b.images[i]) || !HistoryFixture::SamePixels(a.masks[i], b.masks[i]))
            return false;
    return CropPathsEqual(a.paths, b.paths);
}

// Semi-transparent pixels that differ from their neighbours.
CropTestImage CropTranslucent(const QSize& size, quint32 variant)
{
    CropTestImage image = HistoryFixture::Pattern(size, variant);
    QVector<quint32> row(size.width());
    for (int y = 0; y < size.height(); ++y)
    {
        // The row size is passed in bytes: four for each pixel.
        image.GetRow(unsigned(y), row.data(), unsigned(row.size() * 4));
        // Keeps the colour bits and replaces the alpha, which steps by 7 across and by 3 down and
        // wraps at 256. With variant 5, pixel (1, 2) gets 7 + 6 + 5 = 18, and pixel (37, 0) gets
        // 264 % 256 = 8. Equal alpha throughout could hide a shift by one pixel or a wrong blend.
        for (int x = 0; x < size.width(); ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (quint32((x * 7 + y * 3 + int(variant)) % 256) << 24);
        image.SetRow(unsigned(y), row.constData(), unsigned(row.size() * 4));
    }
    return image;
}

// What the sampler makes of image lying at rect moved by offset onto a
// canvas of the given size: every pixel sampled in place over the fill,
// then cut to the canvas unless kept whole. rect receives the new place.
CropTestImage CropSampled(const CropTestImage& image, QRect& rect, const QPoint& offset, const QSize& canvas,
                          bool keep, bool smooth, quint32 fill)
{
    // The result has the source's size and the transform is the identity, so the sampler changes
    // what it would to each pixel without moving it. The move is applied to the rectangle
    // afterwards.
    CropTestImage sampled(unsigned(image.GetWidth()), unsigned(image.GetHeight()));
    if (fill != 0)
        sampled.Fill(KLRGBA32i(fill));
    if (smooth)
        BicubicTransformImage(image, QTransform(), sampled, QRect());
    else
        NearestNeighbourTransformImage(image, QTransform(), sampled, QRect());
    const QRect placed = rect.translated(offset);
    // The first layer of the whole pixel test lies at (-70, -45) with size 530 by 420. Moved by
    // (-37, -21) it is placed at (-107, -66), and cut to the canvas of 260 by 190 it becomes (0,
    // 0, 260, 190).
    rect = keep ? placed : placed & QRect(QPoint(0, 0), canvas);
    // Copy takes its rectangle in image coordinates, so the placed corner is subtracted. In the
    // same example the part starts at (107, 66). rect already holds the cut rectangle here, so the
    // order of these two lines matters.
    return keep ? sampled : sampled.Copy(rect.translated(-placed.topLeft()));
}

} // namespace

// Each test builds its own HistoryFixture, so no document is shared between tests or between rows
// of a data table. The temporary folder is the one thing they have in common.
class TestCropCommand : public QObject
{
    Q_OBJECT

private:
    // Holds the temporary files of the undo stacks and of the stream tests. QTemporaryDir removes
    // the folder when the test object goes away.
    QTemporaryDir m_dir;

    // Pushes the crop, then undoes and redoes it twice after the data was
    // written out: every undo gives before, every redo the push's result.
    void PushAndCycle(KLDocumentInterface* document, CropCommandData* data, CropState* result = nullptr)
    {
        // Has to be taken before the push. The caller built data even earlier, while evaluating
        // the arguments, so both describe the same untouched document.
        const CropState before = CropTake(document);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(CropMake(document, data));
        const CropState after = CropTake(document);
        // The push must raise the document state by exactly one. The rounds below then check
        // through CropSame that undo takes that step back and redo makes it again.
        QCOMPARE(after.state, before.state + 1);
        for (int round = 0; round < 2; ++round)
        {
            // Waits for the background jobs before each step, so that undo and redo work from data
            // already written out. The second round shows that the data can be used more than
            // once.
            HistoryFixture::WaitForJobs();
            stack.undo();
            QVERIFY(CropSame(CropTake(document), before));
            HistoryFixture::WaitForJobs();
            stack.redo();
            QVERIFY(CropSame(CropTake(document), after));
        }
        // Reached only when all checks passed, because a failed QCOMPARE or QVERIFY returns from
        // this function at once. A caller must look at QTest::currentTestFailed() before using the
        // result.
        if (result)
            *result = after;
    }

private slots:
    void wholePixelMovesGiveTheSampledPixels_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("smooth");
        QTest::newRow("left and up, off the tile grid") << QPoint(-37, -21) << false << false;
        // The first layer still covers the whole new canvas. The second goes from (150, 140) to
        // (195, 153), so 65 by 37 of its pixels are left on the canvas of 260 by 190.
        QTest::newRow("right and down") << QPoint(45, 13) << false << false;
        // The first layer's part then starts on a tile corner, or on a tile
        // column only.
        QTest::newRow("whole tiles") << QPoint(-58, -83) << false << false;
        // The first layer goes from (-70, -45) to (-256, -48), so its part starts at image column
        // 256 and row 48. The row above this one gives column 128 and row 128.
        QTest::newRow("whole tiles across, not down") << QPoint(-186, -3) << false << false;
        QTest::newRow("kept whole") << QPoint(-37, 50) << true << false;
        // Takes the same offset as the first row, so that the two differ in the sampler alone.
        QTest::newRow("smooth") << QPoint(-37, -21) << false << true;
        QTest::newRow("smooth, kept whole") << QPoint(-130, 7) << true << true;
    }

    void wholePixelMovesGiveTheSampledPixels()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, keep);
        QFETCH(bool, smooth);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(400, 330), 0xFF000000);
        // Two layers with masks: one reaching past every edge of the canvas,
        // one inside it; the masks lie apart from their layers.
        document->AddLayer(QStringLiteral("Layer 2"), CropTranslucent(QSize(300, 200), 5));
        // Layer 1 spans -70 to 460 across and -45 to 375 down on a canvas of 400 by 330. Layer 2
        // spans 150 to 450 and 140 to 340, so it starts inside and ends past the right and lower
        // edges.
        const QList<QSize> sizes{QSize(530, 420), QSize(300, 200)};
        const QList<QPoint> places{QPoint(-70, -45), QPoint(150, 140)};
        for (uint index = 1; index <= 2; ++index)
        {
            const QSize size = sizes.at(int(index) - 1);
            document->SetLayerImage(index, CropTranslucent(size, index));
            document->SetLayerOffset(index, places.at(int(index) - 1));
            // The masks are 20 by 10 pixels smaller than their layers and have pixels of their
            // own, so taking a layer's rectangle or image for the mask would show. The mask type
            // is set for layer 1 and clear for layer 2, which covers both fills in one run.
            QVERIFY(document->CreateMask(index, CropTranslucent(size - QSize(20, 10), index + 7), index == 1));
            document->SetMaskOffset(index, places.at(int(index) - 1) + QPoint(9, 4));
        }
        const QSize canvas(260, 190);
        // The expected rectangles and pixels are worked out before the push, because the push
        // replaces the images they are made from.
        QList<QRect> rects;
        QList<QRect> maskRects;
        QList<CropTestImage> images;
        QList<CropTestImage> masks;
        for (uint index = 1; index <= 2; ++index)
        {
            QRect rect = document->GetLayerOffset(index);
            images << CropSampled(CropLayerImage(document, index), rect, offset, canvas, keep, smooth, 0);
            rects << rect;
            bool maskType = false;
            document->GetMaskType(index, maskType);
            QRect maskRect = document->GetMaskOffset(index);
            // The fill follows the mask type: opaque black where it is set, fully transparent
            // where it is clear. Layer images are sampled over a transparent fill.
            masks << CropSampled(CropMaskImage(document, index), maskRect, offset, canvas, keep, smooth,
                                 maskType ? 0xFF000000u : 0u);
            maskRects << maskRect;
        }
        PushAndCycle(document, CropFactoryData(document, QTransform::fromTranslate(offset.x(), offset.y()), canvas,
                                               keep, smooth));
        // A failed check inside PushAndCycle ends that function but not this one. Without this
        // test the run would go on and report further failures that follow from the first.
        if (QTest::currentTestFailed())
            return;
        // The document is now in the state left by the last redo, so the comparison covers the
        // result rebuilt from the written data as well as the first push.
        for (uint index = 1; index <= 2; ++index)
        {
            QCOMPARE(document->GetLayerOffset(index), rects.at(int(index) - 1));
            QCOMPARE(document->GetMaskOffset(index), maskRects.at(int(index) - 1));
            QVERIFY(HistoryFixture::SamePixels(CropLayerImage(document, index), images.at(int(index) - 1)));
            QVERIFY(HistoryFixture::SamePixels(CropMaskImage(document, index), masks.at(int(index) - 1)));
        }
    }
    void cutToTheCanvas_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("part");
        // The layer covers -20 to 80 both ways and the new canvas 0 to 50. What is left lies at
        // (0, 0) with size 50 by 50 and comes from image position (20, 20). With keep set, the
        // rectangle and the pixels stay whole.
        QTest::newRow("keep clear") << false << QRect(0, 0, 50, 50) << QRect(20, 20, 50, 50);
        QTest::newRow("keep set") << true << QRect(-20, -20, 100, 100) << QRect(0, 0, 100, 100);
    }

    void cutToTheCanvas()
    {
        QFETCH(bool, keep);
        QFETCH(QRect, rect);
        QFETCH(QRect, part);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(100, 100), 0xFF000000);
        const CropTestImage pattern = HistoryFixture::Pattern(QSize(100, 100), 6);
        document->SetLayerImage(1, pattern);
        document->SetLayerOffset(1, QPoint(-20, -20));
        const CropState before = CropTake(document);
        CropState after;
        // The transform is the identity, so the smaller canvas is all that changes and any
        // difference in the pixels comes from the cut.
        PushAndCycle(document, CropFactoryData(document, QTransform(), QSize(50, 50), keep, false), &after);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(after.canvas, QSize(50, 50));
        QCOMPARE(after.state, before.state + 1);
        QCOMPARE(document->GetLayerOffset(1), rect);
        QVERIFY(HistoryFixture::SamePixels(CropLayerImage(document, 1), pattern.Copy(part)));
    }

    void quarterTurn()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(30, 10), 0xFF000000);
        const CropTestImage pattern = HistoryFixture::Pattern(QSize(30, 10), 2);
        document->SetLayerImage(1, pattern);
        QVERIFY(document->CreateMask(1, HistoryFixture::Pattern(QSize(30, 10), 9), true));
        QTransform turn;
        // In Qt's coordinates, where y points down, this takes (x, y) to (-y, x). No shift
        // follows, so the turned layer lies left of the canvas, at x from -10 to 0. The crop below
        // passes keep as true, as a cut would leave nothing to compare.
        turn.rotate(90);
        PushAndCycle(document, CropFactoryData(document, turn, QSize(10, 30), true, false));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(document->GetLayerOffset(1), QRect(-10, 0, 10, 30));
        QCOMPARE(document->GetMaskOffset(1), QRect(-10, 0, 10, 30));
        const CropTestImage turned = CropLayerImage(document, 1);
        // A source pixel (sx, sy) lands in column 9 - sy and row sx of the turned image: its
        // centre moves to x = -(sy + 0.5), and the image starts at -10. So pixel (2, 3) is found
        // at (6, 2).
        for (int sy = 0; sy < 10; ++sy)
            for (int sx = 0; sx < 30; ++sx)
                QCOMPARE(turned.GetColor(9 - sy, sx).argb, pattern.GetColor(sx, sy).argb);
    }

    void maskFills_data()
    {
        QTest::addColumn<bool>("maskType");
        QTest::addColumn<quint32>("corner");
        // The corner pixel of the turned mask lies outside the old mask, so it shows the bare
        // fill.
        QTest::newRow("mask type set") << true << 0xFF000000u;
        QTest::newRow("mask type clear") << false << 0u;
    }

    void maskFills()
    {
        QFETCH(bool, maskType);
        QFETCH(quint32, corner);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        QVERIFY(document->CreateMask(1, HistoryFixture::Filled(QSize(20, 20), 0x40000000), maskType));
        QTransform rotation;
        // Turning by 45 degrees leaves empty corners in the bounding box, which a quarter turn
        // would not. That makes the fill visible.
        rotation.rotate(45);
        std::unique_ptr<CropCommand> command(new CropCommand(document));
        std::unique_ptr<CropCommandData> data(CropFactoryData(document, rotation, QSize(30, 30), true, true));
        // Runs the command directly, without a stack, so there is no undo here and the data stays
        // with the test.
        command->redoExec(data.get());
        const CropTestImage mask = CropMaskImage(document, 1);
        // A square with sides of 20 has a diagonal of about 28.28, which gives 28 whole pixels.
        QCOMPARE(mask.GetWidth(), 28);
        QCOMPARE(mask.GetColor(0, 0).argb, corner);
        // The middle must keep the mask's own alpha of 0x40. Blending it over an opaque fill would
        // give 0xFF in the row with the type set.
        QCOMPARE(mask.GetColor(14, 14).argb >> 24, 0x40u);
    }

    void layerOffTheCanvas()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(100, 100), 0xFF000000);
        document->SetLayerImage(1, HistoryFixture::Pattern(QSize(10, 10), 1));
        // The layer covers 80 to 90 both ways and the new canvas ends at 50, so they share no
        // pixel. The crop must leave an empty layer and mask, and undo must bring the pixels of
        // both back.
        document->SetLayerOffset(1, QPoint(80, 80));
        QVERIFY(document->CreateMask(1, HistoryFixture::Filled(QSize(10, 10), 0xFF000000), true));
        PushAndCycle(document, CropFactoryData(document, QTransform(), QSize(50, 50), false, false));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(document->GetLayerOffset(1).size(), QSize(0, 0));
        QCOMPARE(document->GetMaskOffset(1).size(), QSize(0, 0));
    }

    void textLayer()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(100, 100), 0xFF000000);
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 2));
        const QTransform own = QTransform::fromScale(2, 2);
        document->SetTextLayerTransformation(2, QMatrix4x4(own));
        const QTransform shift = QTransform::fromTranslate(-10, -5);
        std::unique_ptr<CropCommand> command(new CropCommand(document));
        std::unique_ptr<CropCommandData> data(CropFactoryData(document, shift, QSize(80, 90), true, false));
        command->redoExec(data.get());
        // Qt multiplies from left to right, so the layer's own transformation applies first and
        // the canvas change after it. The point (10, 10) is scaled to (20, 20) and then moved to
        // (10, 15). In the other order it would end at (0, 10).
        QVERIFY(qFuzzyCompare(document->GetTextLayerTransformation(2), QMatrix4x4(own * shift)));
        command->undoExec(data.get());
        QVERIFY(qFuzzyCompare(document->GetTextLayerTransformation(2), QMatrix4x4(own)));
        QCOMPARE(document->GetSize(), QSize(100, 100));
    }

    // A text layer, untransformed, turned or moved by a fraction, under a
    // crop, a quarter turn or a flip of the canvas: it shows its text drawn
    // through the canvas change where the canvas change puts it, drawn again
    // from its parameters it gives the very pixels it shows, and undo and
    // redo (from the written record) give back each state exactly.
    void textLayerDrawnThroughTheChange_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QTransform>("change");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<bool>("smooth");
        // Must agree with the size of the document that the test creates, since the turns and
        // flips below use these numbers to bring the canvas back to the origin.
        const int w = 200;
        const int h = 120;
        const QTransform cut = QTransform::fromTranslate(-17, -9);
        const QTransform cutByFraction = QTransform::fromTranslate(-17.4, -9.6);
        // rotate() on an existing transform applies before it, so a point is turned first and then
        // moved: (x, y) goes to (120 - y, x). The corner (0, 0) lands at (120, 0), and (200, 120)
        // at (0, 200), which fills a canvas of 120 by 200.
        const QTransform clockwise = QTransform::fromTranslate(h, 0).rotate(90);
        // Takes (x, y) to (y, 200 - x), so (0, 0) lands at (0, 200) and (200, 0) at the origin.
        const QTransform anticlockwise = QTransform::fromTranslate(0, w).rotate(-90);
        // Takes x to 200 - x and leaves y alone. The next transform does the same for y with 120.
        const QTransform flipH = QTransform::fromTranslate(w, 0).scale(-1, 1);
        const QTransform flipV = QTransform::fromTranslate(0, h).scale(1, -1);
        const QTransform turned = QTransform().rotate(20) * QTransform::fromTranslate(30, -40);
        // Three kinds of layer under seven changes make 21 rows. The changes that do not map
        // pixels onto whole pixels, the cut by a fraction and the turn by 20 degrees, run with
        // smooth set.
        for (const char* start : {"plain", "turned", "moved by a fraction"})
        {
            const QByteArray name(start);
            const QString kind = QString::fromLatin1(name);
            QTest::newRow(name + ", cut") << kind << cut << QSize(150, 100) << false;
            QTest::newRow(name + ", cut by a fraction") << kind << cutByFraction << QSize(150, 100) << true;
            QTest::newRow(name + ", turned clockwise") << kind << clockwise << QSize(h, w) << false;
            QTest::newRow(name + ", turned anticlockwise") << kind << anticlockwise << QSize(h, w) << false;
            QTest::newRow(name + ", flipped across") << kind << flipH << QSize(w, h) << false;
            QTest::newRow(name + ", flipped upside down") << kind << flipV << QSize(w, h) << false;
            QTest::newRow(name + ", turned by 20 degrees") << kind << turned << QSize(230, 160) << true;
        }
    }

    void textLayerDrawnThroughTheChange()
    {
        QFETCH(QString, start);
        QFETCH(QTransform, change);
        QFETCH(QSize, canvas);
        QFETCH(bool, smooth);
        // addApplicationFont gives -1 when the font cannot be loaded. The test is then skipped,
        // because text drawn in a substitute font would not be the text meant here.
        if (QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) < 0)
            QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(200, 120), 0xFFE0D0B0);
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 2));
        document->SetLayerFont(2, QFont(QStringLiteral("DejaVu Sans"), 28));
        document->SetLayerBrush(2, QBrush(QColor(30, 90, 200), Qt::SolidPattern));
        document->SetLayerText(2, QStringLiteral("Varnex Qy"));
        document->SetTextLayerOffset(2, QPoint(30, 40));
        document->SetTextLayerRenderMode(2, 2);
        if (start == QLatin1String("turned"))
        {
            const QTransform turned = QTransform().rotate(-8) * QTransform::fromTranslate(35, 60);
            document->SetTextLayerTransformation(2, QMatrix4x4(turned));
        }
        if (start == QLatin1String("moved by a fraction"))
            document->SetTextLayerTransformation(2, QMatrix4x4(QTransform::fromTranslate(41.4, 52.6)));
        // Draws the layer from its parameters before the first state is taken, so that every
        // setting made above has reached the pixels that later states are compared with.
        TextLayerShown::DrawAgain(document, 2);
        const TextLayerShown::Shown before = TextLayerShown::Of(document, 2);
        // Without drawn text the comparisons below could pass on empty images.
        QVERIFY(before.pixels.GetWidth() > 0);

        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // The helper builds the command and puts it on the stack, so this test covers the helper's
        // data as well, where most other tests use CropFactoryData.
        QVERIFY(ChangeCommandHelper::MakeCropCommand(document, QStringLiteral("Crop"), change, canvas, true, smooth,
                                                     &stack));
        const TextLayerShown::Shown shown = TextLayerShown::Of(document, 2);
        const QByteArray misplaced = TextLayerShown::Misplaced(before, change, shown);
        QVERIFY2(misplaced.isEmpty(), misplaced.constData());
        // A move by whole pixels moves the very pixels.
        if (change.type() == QTransform::TxTranslate && change.dx() == std::round(change.dx()) &&
            change.dy() == std::round(change.dy()))
        {
            // The transformation is copied from the state being checked, so this comparison can
            // fail on place and pixels alone. Of the rows, the three plain cuts by (-17, -9) get
            // here; the cut by (-17.4, -9.6) does not pass the rounding test.
            const TextLayerShown::Shown moved{before.place.translated(int(change.dx()), int(change.dy())),
                                              before.pixels, shown.transformation};
            QVERIFY2(TextLayerShown::Same(shown, moved),
                     TextLayerShown::Difference("moved", shown, moved).constData());
        }

        // Drawing again replaces what the crop drew with what the layer's parameters give. A
        // difference would mean that the next edit of the text made it jump or change its look.
        TextLayerShown::DrawAgain(document, 2);
        const TextLayerShown::Shown again = TextLayerShown::Of(document, 2);
        QVERIFY2(TextLayerShown::Same(shown, again),
                 TextLayerShown::Difference("drawn again", shown, again).constData());

        for (int round = 0; round < 2; ++round)
        {
            HistoryFixture::WaitForJobs();
            stack.undo();
            const TextLayerShown::Shown undone = TextLayerShown::Of(document, 2);
            QVERIFY2(TextLayerShown::Same(undone, before),
                     TextLayerShown::Difference("undone", undone, before).constData());
            HistoryFixture::WaitForJobs();
            stack.redo();
            const TextLayerShown::Shown redone = TextLayerShown::Of(document, 2);
            QVERIFY2(TextLayerShown::Same(redone, shown),
                     TextLayerShown::Difference("redone", redone, shown).constData());
        }
        // Equal pixels after a redo do not prove that the parameters came back too. Drawing once
        // more from them does.
        TextLayerShown::DrawAgain(document, 2);
        const TextLayerShown::Shown redrawn = TextLayerShown::Of(document, 2);
        QVERIFY2(TextLayerShown::Same(redrawn, shown),
                 TextLayerShown::Difference("redone, drawn again", redrawn, shown).constData());
    }

    void paths()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(100, 100), 0xFF000000);
        KLPathNodes nodes{KLPathElement(QPointF(10, 20), KLPathElement::StartPoint),
                          KLPathElement(QPointF(30, 40), KLPathElement::LinePoint)};
        // The path has to be in the model before CropFactoryData runs, or the undo data would lack
        // it.
        document->GetPathListModel()->PushBackPath(KLPath{qMakePair(nodes, 0)}, QStringLiteral("Path 1"));
        PushAndCycle(document, CropFactoryData(document, QTransform::fromTranslate(-5, -5), QSize(60, 60), true, false));
        if (QTest::currentTestFailed())
            return;
        const QList<KLPath> paths = document->GetPathListModel()->GetPaths();
        QCOMPARE(paths.size(), 1);
        // The second node moves from (30, 40) by (-5, -5). PushAndCycle has already compared the
        // paths after undo.
        QCOMPARE(paths[0][0].first[1].GetCenterPoint(), QPointF(25, 35));
    }

    void failedPushLeavesTheDocumentAsItWas()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(1000, 1000), 0xFF000000);
        // Layer 1 grows from one pixel to 150 by 150, which is easily allocated. Layer 2 would
        // need 150000 by 150000 pixels, that is 22.5 billion, and keep is true, so the canvas does
        // not reduce that.
        document->SetLayerImage(1, HistoryFixture::Pattern(QSize(1, 1), 3));
        QVERIFY(document->AddLayer(QStringLiteral("Large"), HistoryFixture::Pattern(QSize(1000, 1000), 5)));
        const CropState before = CropTake(document);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        CropCommand* command =
            CropMake(document, CropFactoryData(document, QTransform::fromScale(150, 150), QSize(900, 800), true, false));
        QVERIFY_EXCEPTION_THROWN(stack.push(command), std::bad_alloc);
        // The push ended in an exception, so the test still owns the command and deletes it.
        delete command;
        // The comparison includes the canvas size, the state number and both layers, so a step
        // done before the failure must have been taken back.
        QVERIFY(CropSame(CropTake(document), before));
    }

    void emptyOrForeignDataChangesNothing()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 30), 0xFF000000);
        const CropState before = CropTake(document);
        CropCommand command(document);
        CropCommandData empty;
        // Data of another command's type: the command has to notice that it is not crop data
        // before it reads any fields.
        EmptyCommandData foreign;
        command.redoExec(&empty);
        command.undoExec(&empty);
        command.redoExec(&foreign);
        command.redoExec(nullptr);
        // This data does carry redo values, so the negative width is what must stop the command.
        CropCommandData negative;
        negative.SetRedoData(QTransform(), QSize(-1, 20), false, false);
        command.redoExec(&negative);
        // The data is complete this time, and the missing document is what the command has to cope
        // with.
        CropCommand orphan(nullptr);
        std::unique_ptr<CropCommandData> data(CropFactoryData(document, QTransform(), QSize(10, 10), false, false));
        orphan.redoExec(data.get());
        // One comparison covers all the calls above. For the command without a document, the check
        // is that the call returns.
        QVERIFY(CropSame(CropTake(document), before));
    }

    void layerRecords()
    {
        HistoryFixture fixture;
        CropCommandData data;
        QCOMPARE(data.GetIndexes(), QList<unsigned int>());
        const CropTestImage image = HistoryFixture::Pattern(QSize(3, 3), 1);
        data.SetUndoLayerData(4, QRect(1, 2, 3, 3), image, false, QRect(), CropTestImage());
        // The overload chosen by the arguments decides the kind of record. This text record takes
        // the place of the raster record stored for index 4 just before.
        data.SetUndoLayerData(4, QRect(5, 5, 1, 1), QTransform::fromScale(2, 2), QTransform(), true,
                              QRect(0, 0, 3, 3), image);
        data.SetUndoLayerData(2, true, QRect(7, 7, 3, 3), image);
        // Index 4 appears once although it was set twice, and the list is in rising order although
        // 4 was set before 2.
        QCOMPARE(data.GetIndexes(), QList<unsigned int>({2, 4}));
        QRect rect;
        CropTestImage got;
        bool hasMask = false;
        QRect maskRect(9, 9, 9, 9);
        CropTestImage mask;
        // The getter's overload must match the kind of record. Asking for an image where a text
        // record is stored gives false.
        QVERIFY(!data.GetUndoLayerData(4, rect, got, hasMask, maskRect, mask));
        QTransform own;
        QTransform full;
        QVERIFY(data.GetUndoLayerData(4, rect, own, full, hasMask, maskRect, mask));
        QCOMPARE(own, QTransform::fromScale(2, 2));
        QVERIFY(hasMask);
        QCOMPARE(maskRect, QRect(0, 0, 3, 3));
        // A raster record without a mask leaves the mask arguments alone.
        data.SetUndoLayerData(6, QRect(1, 1, 3, 3), image, false, QRect(), CropTestImage());
        // The text getter overwrote the rectangle, so it is set again to a value that no record
        // holds. An unwanted write would then be seen.
        maskRect = QRect(9, 9, 9, 9);
        QVERIFY(data.GetUndoLayerData(6, rect, got, hasMask, maskRect, mask));
        QVERIFY(!hasMask);
        QCOMPARE(maskRect, QRect(9, 9, 9, 9));
        // Releasing drops the layer records, and the undo canvas size cannot be read afterwards
        // either.
        data.ReleaseSerializeData();
        QCOMPARE(data.GetIndexes(), QList<unsigned int>());
        QSize size;
        QVERIFY(!data.GetUndoCanvasSize(size));
    }

    void recordStreams()
    {
        HistoryFixture fixture;
        CommandStreamFixture streams(m_dir.path());
        // Only the redo data: no layers, no paths, undo canvas size (-1, -1).
        CropCommandData redoOnly;
        redoOnly.SetRedoData(QTransform::fromTranslate(1, 2), QSize(5, 6), true, false);
        bool ok = false;
        CropCommandData redoBack;
        QVERIFY(streams.ReadBack(streams.WriteOut(redoOnly, &ok), redoBack));
        QVERIFY(ok);
        QSize undoSize;
        // After reading back, the getter succeeds although no undo size was set. A caller
        // therefore has to be ready for the invalid size (-1, -1).
        QVERIFY(redoBack.GetUndoCanvasSize(undoSize));
        QCOMPARE(undoSize, QSize(-1, -1));

        CropCommandData data;
        data.SetUndoCanvasSize(QSize(40, 30));
        data.SetRedoData(QTransform::fromScale(0.5, 0.5), QSize(20, 15), false, true);
        const CropTestImage image = HistoryFixture::Pattern(QSize(4, 3), 2);
        // The three records cover a raster layer with a mask, a text layer without one, and a
        // layer recorded through the mask overload alone, so each kind of record is written and
        // read in one stream.
        data.SetUndoLayerData(1, QRect(0, 0, 4, 3), image, true, QRect(1, 1, 4, 3), image);
        data.SetUndoLayerData(2, QRect(2, 2, 8, 8), QTransform::fromScale(3, 3), QTransform::fromTranslate(1, 0),
                              false, QRect(), CropTestImage());
        data.SetUndoLayerData(3, false, QRect(), CropTestImage());
        KLPathNodes nodes{KLPathElement(QPointF(1, 2), KLPathElement::StartPoint)};
        data.SetUndoPathList({KLPath{qMakePair(nodes, 1)}});
        const QByteArray bytes = streams.WriteOut(data, &ok);
        QVERIFY(ok);
        CropCommandData back;
        QVERIFY(streams.ReadBack(bytes, back));
        QCOMPARE(back.GetIndexes(), QList<unsigned int>({1, 2, 3}));
        QTransform transform;
        QSize size;
        // keep and smooth start as the opposite of what was written, so a getter that left them
        // untouched would fail the checks.
        bool keep = true;
        bool smooth = false;
        QVERIFY(back.GetRedoData(transform, size, keep, smooth));
        QCOMPARE(transform, QTransform::fromScale(0.5, 0.5));
        QCOMPARE(size, QSize(20, 15));
        QVERIFY(!keep);
        QVERIFY(smooth);
        QRect rect;
        CropTestImage got;
        bool hasMask = false;
        QRect maskRect;
        CropTestImage mask;
        QVERIFY(back.GetUndoLayerData(1, rect, got, hasMask, maskRect, mask));
        QVERIFY(hasMask);
        QCOMPARE(maskRect, QRect(1, 1, 4, 3));
        QVERIFY(HistoryFixture::SamePixels(got, image));
        QVERIFY(HistoryFixture::SamePixels(mask, image));
        QVERIFY(back.GetUndoLayerData(3, hasMask, maskRect, mask));
        QList<KLPath> paths;
        QVERIFY(back.GetUndoPathList(paths));
        QCOMPARE(paths.size(), 1);
        QCOMPARE(paths[0][0].second, 1);

        // Tries each length from 0 to one byte short of the whole, so the record may be cut inside
        // any field. Each try reads into new data, so nothing left by an earlier one can help it.
        for (int length = 0; length < bytes.size(); ++length)
        {
            CropCommandData cut;
            QVERIFY2(!streams.ReadBack(bytes.left(length), cut), qPrintable(QString::number(length)));
        }
        // Every failing write call makes the write fail, layer records'
        // included.
        int calls = 0;
        // Lets call 1 fail, then call 2, and so on. When failAt exceeds the number of calls made,
        // no call has failed, so the write must succeed and the loop ends. Each try writes to a
        // file of its own.
        for (int failAt = 1;; ++failAt)
        {
            KeloReaderWriter file;
            QVERIFY(file.Open(m_dir.filePath(QStringLiteral("cropfail%1").arg(failAt))));
            FailingWriter writer(file, failAt);
            const bool written = data.Serialize(&writer);
            if (failAt > writer.Calls())
            {
                QVERIFY(written);
                calls = writer.Calls();
                break;
            }
            QVERIFY2(!written, qPrintable(QString::number(failAt)));
        }
        // Guards the loop above: if it ended after a few calls, little of the record would have
        // been tested.
        QVERIFY(calls > 10);
        // A layer record whose tile is damaged is dropped with its index
        // kept, and the reading goes on behind it.
        CropCommandData damaged;
        damaged.SetRedoData(QTransform(), QSize(1, 1), false, false);
        damaged.SetUndoLayerData(7, QRect(0, 0, 1, 1), image, false, QRect(), CropTestImage());
        QByteArray odd = streams.WriteOut(damaged, &ok);
        // Behind the tile: rectangle (16), has-mask (4), index (4), paths (4).
        const int tileEnd = odd.size() - 28;
        // The index points at the last byte of the tile, 29 bytes from the end of the stream. XOR
        // with a value other than zero changes the byte whatever it held.
        odd[tileEnd - 1] = char(odd[tileEnd - 1] ^ 0x5A);
        CropCommandData tolerant;
        // The read as a whole must succeed. The paths written behind the damaged layer can only be
        // reached if the reader still knows where the layer's record ends.
        QVERIFY(streams.ReadBack(odd, tolerant));
        QCOMPARE(tolerant.GetIndexes(), QList<unsigned int>({7}));
        // The index stays in the list but the getter gives false, so code that walks GetIndexes()
        // must check the result for each layer.
        QVERIFY(!tolerant.GetUndoLayerData(7, rect, got, hasMask, maskRect, mask));
    }
};

// The test class is declared in this source file and uses Q_OBJECT, so the output of moc has to be
// included here as well.
VARNEX_TEST_MAIN(TestCropCommand)
#include "tst_cropcommand.moc"
