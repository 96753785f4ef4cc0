// Filling the current path into the selected layer or its mask: at once with
// the foreground colour, or with the fill options dialog's choices; inside
// the target or reaching beyond it (the target grows), through a feathered
// selection, with the transparent pixels locked, into masks whose new area
// starts opaque or clear. Each pixel is checked against the compositing of
// that one pixel; undo and redo give the target back byte for byte. A
// declined dialog changes nothing and a failure shows its box. The step's
// redo image holds, tile for tile and with the tiles' hidden padding, what
// composing the old pixels and the fill onto a new image gives.
#include "DocumentFixture.h"
#include "KLCompositing.h"
#include "KLDocumentModel.h"
#include "KLDrawHelpers.h"
#include "KLPaintCommandData.h"
#include "KLPathFill.h"
#include "KLPathsListModel.h"
#include "KeloCommand.h"
#include "LayerListOpsSupport.h"
#include "LayersPanelSupport.h"
#include "LayersTestSupport.h"
#include "SelectionOpsSupport.h"
#include "StubDocument.h"
#include "VNApplication.h"

#include <QtCore/QDataStream>
#include <QtTest/QtTest>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace
{
// User values and the colours need the editor's application object.
void FillPathUseApplication()
{
    // The factory has to be known before the test's main function creates the application. That is
    // why it is handed to the macro at the end of the file and not called from initTestCase.
    VarnexTest::SetApplicationFactory([](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}

using FillTestImage = SelectionOps::Image;

// One pixel of the fill laid onto one pixel of the target. The images of one
// pixel live as long as the composer: a new one fills a whole tile, which
// for every pixel checked would cost far more than the compositing itself.
class FillPixelComposer
{
public:
    // Composes one fill pixel onto one target pixel and returns the result. A selection of -1
    // means that there is none and takes the plain blend; 0 to 255 is the selection's alpha there.
    // 0 is not the same as -1, as it still goes through the masked blend. The two pixels are
    // rewritten on each call, so nothing carries over from the one before.
    quint32 operator()(quint32 target, quint32 fill, unsigned mode, double opacity, int selection, bool alphaLock)
    {
        m_destination.SetColor(0, 0, KLRGBA32i(target));
        m_source.SetColor(0, 0, KLRGBA32i(fill));
        if (selection >= 0)
        {
            // Only the alpha of the mask pixel is set: a selection value of 128 becomes
            // 0x80000000.
            m_mask.SetColor(0, 0, KLRGBA32i(quint32(selection) << 24));
            BlendMaskOn(m_source, m_source.GetRect(), mode, m_destination, m_destination.GetRect(), opacity, m_mask,
                        m_mask.GetRect(), false, alphaLock);
        }
        else
        {
            BlendOn(m_source, m_source.GetRect(), mode, m_destination, m_destination.GetRect(), opacity, alphaLock);
        }
        return m_destination.GetColor(0, 0).argb;
    }

private:
    // The call operator writes to these, so one composer must not be used from two threads at
    // once.
    FillTestImage m_destination{1, 1};
    FillTestImage m_source{1, 1};
    FillTestImage m_mask{1, 1};
};

// Tiles inside the image and on its right and bottom edges, each with its
// hidden padding set, as earlier whole-tile writes may leave it: made the
// layer 1's pixels or its mask.
FillTestImage FillPaddedTarget(KLDocumentInterface* document, const QSize& size, bool mask, bool maskType)
{
    // The whole tiles are filled first, padding included, and SetColor then changes only pixels
    // inside the image. In the other order the pattern would be lost.
    FillTestImage target(unsigned(size.width()), unsigned(size.height()));
    target.FillTiles(KLRGBA32i(0x5a123456u));
    // Every seventh column gets a value that depends on its place, so that a shifted row or column
    // shows. At x = 7, y = 9 it is 0x20070009. The alpha runs through eight steps from row to row,
    // and the largest sum for a 300 by 200 image, 0xe12600c7, still fits 32 bits.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); x += 7)
            target.SetColor(x, y, KLRGBA32i(quint32(0x20000000u * (y % 8) + 0x10000u * x + y)));
    // The same pixels go either into a new mask or over the layer's own image. The caller gets
    // them back as the old pixels for a composition of its own.
    if (mask)
        document->CreateMask(1, target, maskType);
    else
        *document->GetLayerImage(1) = target;
    return target;
}

// The modes are the ones the fills test expects of a foreground fill, 64 on a mask and 0 on a
// layer. The partial opacity lets the old pixels show through, so that a wrong old pixel is
// noticed as well as a wrong fill.
PathFillChoice FillEllipseChoice(bool mask)
{
    PathFillChoice choice;
    choice.brush = QBrush(QColor(200, 40, 30));
    choice.mode = mask ? 64u : 0u;
    choice.opacity = 0.8;
    return choice;
}

// Every tile of layer 1's pixels or mask, padding and all, with its
// rectangle.
struct FillWholeTiles
{
    QRect rect;
    QByteArray bytes;
    // The rectangle is compared too, since a target that was only moved has the same bytes.
    bool operator==(const FillWholeTiles& other) const { return rect == other.rect && bytes == other.bytes; }
};

// Collects the tiles row by row, so two states can be compared byte by byte. Reading by pixel
// would miss the padding, which is what the callers want to see.
FillWholeTiles FillReadWholeTiles(KLDocumentInterface* document, bool mask)
{
    FillWholeTiles state;
    state.rect = mask ? document->GetMaskOffset(1) : document->GetLayerOffset(1);
    const FillTestImage* image = mask ? document->GetMaskImage(1) : document->GetLayerImage(1);
    for (quint32 row = 0; row < image->GetTilesDown(); ++row)
    {
        for (quint32 column = 0; column < image->GetTilesAcross(); ++column)
        {
            // Each tile is locked only while its bytes are copied; the lock ends with the loop's
            // body.
            KLTileReadLock lock(image->GetTile(column, row)->constData());
            state.bytes.append(lock.Data(), int(KLTileData::Bytes));
        }
    }
    return state;
}

// The images and rectangles of a step's data, padding and all.
QByteArray FillStepBytes(KeloCommandData* data)
{
    // The cast is unchecked: the data must come from a path fill step or another step that uses
    // KLPaintCommandData.
    auto* values = static_cast<KLPaintCommandData*>(data);
    FillTestImage undo;
    FillTestImage redo;
    QRect undoPart;
    QRect redoPart;
    QRect before;
    QRect changed;
    uint layer = 0;
    // An empty array means that some part of the step could not be read. The caller must test for
    // it, or two unreadable steps would compare as equal.
    if (!values->GetUndoImage(undo, undoPart) || !values->GetRedoImage(redo, redoPart) ||
        !values->GetUndoGeometry(before) || !values->GetRedoGeometry(changed) || !values->GetLayerID(layer))
        return QByteArray();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << undoPart << redoPart << before << changed << layer;
    for (const FillTestImage* image : {&undo, &redo})
    {
        // The size goes in before the tiles, so that two images with the same tile bytes but
        // different sizes do not look alike.
        out << image->GetSize();
        for (quint32 row = 0; row < image->GetTilesDown(); ++row)
        {
            for (quint32 column = 0; column < image->GetTilesAcross(); ++column)
            {
                KLTileReadLock lock(image->GetTile(column, row)->constData());
                out.writeRawData(lock.Data(), int(KLTileData::Bytes));
            }
        }
    }
    return bytes;
}

using FillBound = LayersPanel::PathBound;
} // namespace

class tst_LayersFillPath : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }
    // After each row neither a wait cursor nor a dialog may be left; an open dialog would
    // otherwise take the answer meant for the next row.
    void cleanup()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void fills_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("alphaLock");
        QTest::addColumn<bool>("maskType");
        QTest::addColumn<QRect>("square");
        // The layer is 60 by 40. The first square lies within it; the second covers x 50 to 69 and
        // y 30 to 49 and makes it grow to 70 by 50.
        const QRect inside(10, 10, 10, 10);
        const QRect beyond(50, 30, 20, 20);
        QTest::newRow("layer, foreground, inside") << false << false << false << false << false << inside;
        QTest::newRow("layer, foreground, beyond") << false << false << false << false << false << beyond;
        QTest::newRow("layer, foreground, selection") << false << false << true << false << false << inside;
        QTest::newRow("layer, foreground, alpha lock") << false << false << false << true << false << beyond;
        QTest::newRow("layer, dialog, inside") << false << true << false << false << false << inside;
        // The selection covers x 5 to 54 and y 5 to 44, so only 5 by 15 pixels of the square can
        // be filled. The layer must still grow to hold the whole square.
        QTest::newRow("layer, dialog, selection, beyond") << false << true << true << false << false << beyond;
        QTest::newRow("mask, foreground, beyond, opaque type") << true << false << false << false << true << beyond;
        QTest::newRow("mask, foreground, beyond, clear type") << true << false << false << false << false << beyond;
        QTest::newRow("mask, dialog, selection") << true << true << true << false << false << inside;
    }
    void fills()
    {
        QFETCH(bool, mask);
        QFETCH(bool, dialog);
        QFETCH(bool, selection);
        QFETCH(bool, alphaLock);
        QFETCH(bool, maskType);
        QFETCH(QRect, square);
        DocumentFixture fixture;
        // Half the layer is transparent, so that the alpha lock shows.
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff3366ccu});
        {
            FillTestImage* image = document->GetLayerImage(1);
            for (int y = 20; y < 40; ++y)
                for (int x = 0; x < 60; ++x)
                    image->SetColor(x, y, KLRGBA32i(0x003366ccu));
        }
        if (alphaLock)
            document->SetLockFlags(1, 1);
        if (mask)
            document->CreateMask(1, DocumentFixture::Filled(QSize(60, 40), 0x80000000u), maskType);
        const FillTestImage selectionMask = SelectionOps::Feathered(QSize(50, 40));
        if (selection)
            SelectionOps::Select(document, selectionMask, QPoint(5, 5));
        document->GetPathListModel()->PushBackPath(LayersPanel::SquarePath(square), QStringLiteral("Path 1"));
        // The dialog is answered with OK and nothing else, so these stored values become its
        // choices. They are set in the foreground rows too, where the expected mode 0 and opacity
        // 1.0 show that they are not used.
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/content/type"), 1);
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/blending/mode"), 1);
        VNApplication::SetUserValue(QStringLiteral("FillOptionsDialog/blending/opacity"), 60);
        FillBound bound(document);
        bound.Target(mask);
        // Reads the target again on each call, so the same function serves before the fill, after
        // it and after undo and redo.
        const auto state = [&] {
            return mask ? SelectionOps::MaskState(document, 1) : SelectionOps::LayerState(document, 1);
        };
        const SelectionOps::State before = state();

        if (dialog)
        {
            // The answer is prepared first, because the call below stays inside the dialog until
            // it is closed.
            LayerListOps::AnswerModal([](QWidget* modal) { LayerListOps::ClickButton(modal, QStringLiteral("OK")); });
            QMetaObject::invokeMethod(&bound.panel, "FillPath");
        }
        else
        {
            auto* button = bound.panel.findChild<QToolButton*>(QStringLiteral("m_pFillWithForeground"));
            // The button must be enabled by the selected path and target alone; a click on a
            // disabled button would do nothing.
            QVERIFY(button->isEnabled());
            button->click();
        }
        QCOMPARE(bound.Stack()->count(), 1);
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Fill path"));
        const SelectionOps::State after = state();
        QCOMPARE(after.rect, before.rect | square);

        // Background (dialog) or foreground colours, by target.
        const quint32 brush = mask ? (dialog ? 0xff000000u : 0xffffffffu) : (dialog ? 0xffffffffu : 0xff000000u);
        // The stored mode 1 is expected as compositing mode 13 on a layer, while a mask is filled
        // with mode 64 whichever way the fill was started.
        const unsigned mode = mask ? 64u : (dialog ? 13u : 0u);
        const double opacity = dialog ? 0.6 : 1.0;
        FillPixelComposer compose;
        int filled = 0;
        for (int y = after.rect.top(); y <= after.rect.bottom(); ++y)
            for (int x = after.rect.left(); x <= after.rect.right(); ++x)
            {
                const QPoint point(x, y);
                // A pixel outside the earlier rectangle has no old value. It starts opaque in a
                // mask of the opaque type and clear in other masks and in layers.
                const quint32 old = before.rect.contains(point) ? before.At(point) : (maskType ? 0xff000000u : 0u);
                const bool inShape = square.contains(point);
                // Pixels without a selection pixel keep their value.
                int s = -1;
                // The selection's image starts at (5, 5) on the canvas. The pixel (60, 35) is (55,
                // 30) in it, which is past its width of 50, so that pixel must be unchanged.
                const QPoint inMask = point - QPoint(5, 5);
                if (selection && !QRect(0, 0, 50, 40).contains(inMask))
                {
                    QCOMPARE(after.At(point), old);
                    continue;
                }
                if (selection)
                    s = SelectionOps::Alpha(selectionMask.GetColor(inMask).argb);
                // Pixels outside the square go through the composer as well, with a clear fill, so
                // the expected value also holds for a mode in which such a fill has an effect.
                const quint32 expected = compose(old, inShape ? brush : 0u, mode, opacity, s, alphaLock);
                filled += expected != old ? 1 : 0;
                QCOMPARE(after.At(point), expected);
            }
        // Without this a fill that does nothing could pass, if the composer too returned the old
        // values.
        QVERIFY(filled > 0);

        bound.Stack()->undo();
        QVERIFY(state() == before);
        bound.Stack()->redo();
        QVERIFY(state() == after);
    }

    void redoImageIsTheComposition_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::addColumn<bool>("maskType");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QRectF>("ellipse");
        // The layer or mask is 300 by 200. This ellipse stays within it, while the one in the
        // "beyond" row passes its left and bottom edges.
        const QRectF inside(20, 10, 260, 180);
        QTest::newRow("layer, inside") << false << false << false << inside;
        QTest::newRow("layer, inside, selection") << false << false << true << inside;
        QTest::newRow("layer, beyond") << false << false << false << QRectF(-40, 30, 200, 250);
        QTest::newRow("mask, inside, opaque type") << true << true << false << inside;
        QTest::newRow("mask, inside, clear type") << true << false << true << inside;
    }
    void redoImageIsTheComposition()
    {
        QFETCH(bool, mask);
        QFETCH(bool, maskType);
        QFETCH(bool, selection);
        QFETCH(QRectF, ellipse);
        DocumentFixture fixture;
        const QSize size(300, 200);
        KLDocumentInterface* document = fixture.CreateWithLayers(size, {0xff3366ccu});
        const FillTestImage target = FillPaddedTarget(document, size, mask, maskType);
        const FillTestImage selectionMask = SelectionOps::Feathered(QSize(250, 150));
        if (selection)
            SelectionOps::Select(document, selectionMask, QPoint(25, 20));
        QPainterPath path;
        path.addEllipse(ellipse);
        const PathFillChoice choice = FillEllipseChoice(mask);

        // The step is made directly, without the panel or an undo stack, and its redo image is
        // read from the data before anything is executed.
        const PathFillStep step = MakePathFillCommand(document, 1, mask, path, choice);
        QVERIFY(step.command);
        FillTestImage redo;
        QRect part;
        QVERIFY(static_cast<KLPaintCommandData*>(step.data)->GetRedoImage(redo, part));

        // The old way: the old pixels composed in Source mode onto a new
        // image, the fill composed over them.
        const QRect oldRect(QPoint(0, 0), size);
        // For the "beyond" row the joined rectangle runs from x -40 to 299 and from y 0 to 279, so
        // the new image is 340 by 280.
        const QRect grown = oldRect | path.boundingRect().toRect();
        // The images start at (0, 0), so the path is moved along with the rectangle's corner, by
        // 40 to the right in the "beyond" row. The old pixels are placed with the same shift
        // further down.
        path.translate(-grown.topLeft());
        FillTestImage expected(unsigned(grown.width()), unsigned(grown.height()));
        if (mask && maskType)
            expected.Fill(KLRGBA32i(0xff000000u));
        FillTestImage fill(unsigned(grown.width()), unsigned(grown.height()));
        // On a mask the shape is first drawn in opaque black, then the brush is laid in with
        // SourceIn, which scales it by the alpha already there. The order matters: on the still
        // clear image SourceIn would leave nothing.
        if (mask)
        {
            FillPath(fill, QPainter::CompositionMode_Source, path, QBrush(QColor(0xff000000u)));
            FillPath(fill, QPainter::CompositionMode_SourceIn, path, choice.brush);
        }
        else
        {
            FillPath(fill, QPainter::CompositionMode_Source, path, choice.brush);
        }
        DrawImage(expected, QPainter::CompositionMode_Source, oldRect.topLeft() - grown.topLeft(), target, 1.0, false);
        // The blend needs the rectangle in the selection's own coordinates. With the selection at
        // (25, 20) and nothing grown that is (-25, -20, 300, 200), which reaches past the
        // selection's image on each side.
        if (selection)
            BlendMaskOn(fill, fill.GetRect(), choice.mode, expected, expected.GetRect(), choice.opacity, selectionMask,
                        grown.translated(-QPoint(25, 20)), false, false);
        else
            BlendOn(fill, fill.GetRect(), choice.mode, expected, expected.GetRect(), choice.opacity, false);

        // The sizes have to agree before the loop, as it takes its tile numbers from the expected
        // image and uses them for both.
        QCOMPARE(redo.GetSize(), expected.GetSize());
        for (quint32 row = 0; row < expected.GetTilesDown(); ++row)
        {
            for (quint32 column = 0; column < expected.GetTilesAcross(); ++column)
            {
                KLTileReadLock got(redo.GetTile(column, row)->constData());
                KLTileReadLock want(expected.GetTile(column, row)->constData());
                // Whole tiles are compared, so a difference in the padding fails as well; the
                // message gives the column and row of the tile.
                QVERIFY2(std::memcmp(got.Data(), want.Data(), size_t(KLTileData::Bytes)) == 0,
                         qPrintable(QStringLiteral("tile %1, %2").arg(column).arg(row)));
            }
        }
    }

    void runLeavesWhatTheRedoLeaves_data()
    {
        // The same rows serve here, so the two ways of applying a step are compared on the shapes
        // and targets whose redo image is checked above.
        redoImageIsTheComposition_data();
    }
    // The fill worked out on the pool and written by sharing tiles leaves
    // the target, padding and all, as the step's first redo leaves it, with
    // the same step data; undo and redo then leave it as they leave the
    // redone step.
    void runLeavesWhatTheRedoLeaves()
    {
        QFETCH(bool, mask);
        QFETCH(bool, maskType);
        QFETCH(bool, selection);
        QFETCH(QRectF, ellipse);
        QPainterPath path;
        path.addEllipse(ellipse);
        const PathFillChoice choice = FillEllipseChoice(mask);
        const QSize size(300, 200);
        // After the first redo, the undo and the second redo, for the step
        // made and redone and for the step run.
        FillWholeTiles states[2][3];
        QByteArray data[2];
        // Each pass gets a fresh document with the same content, so the second does not start from
        // what the first left behind.
        for (int run = 0; run < 2; ++run)
        {
            DocumentFixture fixture;
            KLDocumentInterface* document = fixture.CreateWithLayers(size, {0xff3366ccu});
            FillPaddedTarget(document, size, mask, maskType);
            if (selection)
                SelectionOps::Select(document, SelectionOps::Feathered(QSize(250, 150)), QPoint(25, 20));
            // Read before the step is made or run. The single increase checked below thus covers
            // the run and its first redo together: they must count as one change of the document
            // and not as two.
            const int state = document->GetDocumentState();
            const PathFillStep step = run == 0 ? MakePathFillCommand(document, 1, mask, path, choice)
                                               : RunPathFillCommand(document, 1, mask, path, choice);
            QVERIFY(step.command);
            // For the step that was run the target is already filled at this point, and this first
            // redo must leave it as the other step's first redo does.
            step.command->redoExec(step.data);
            QCOMPARE(document->GetDocumentState(), state + 1);
            states[run][0] = FillReadWholeTiles(document, mask);
            data[run] = FillStepBytes(step.data);
            // Rules out that the comparison at the end succeeds just because neither step could be
            // read.
            QVERIFY(!data[run].isEmpty());
            step.command->undoExec(step.data);
            states[run][1] = FillReadWholeTiles(document, mask);
            step.command->redoExec(step.data);
            states[run][2] = FillReadWholeTiles(document, mask);
        }
        for (int i = 0; i < 3; ++i)
        {
            // The rectangle comes first and with QCOMPARE, which prints both values. The bytes
            // would be unreadable in a message, so only the number of the state is given for them.
            QCOMPARE(states[1][i].rect, states[0][i].rect);
            QVERIFY2(states[1][i].bytes == states[0][i].bytes, qPrintable(QStringLiteral("state %1").arg(i)));
        }
        // The data was taken after the first redo, so this compares the undo and redo images,
        // their parts, the rectangles and the layer id of both steps at the same moment.
        QVERIFY(data[1] == data[0]);
    }

    void declined()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff3366ccu});
        document->GetPathListModel()->PushBackPath(LayersPanel::SquarePath(QRect(10, 10, 10, 10)),
                                                   QStringLiteral("Path 1"));
        FillBound bound(document);
        bound.Target(false);
        const SelectionOps::State before = SelectionOps::LayerState(document, 1);
        // Cancel is the only difference from the dialog rows of the fills test, so an undo step or
        // a changed pixel here would come from the declined dialog.
        LayerListOps::AnswerModal([](QWidget* modal) { LayerListOps::ClickButton(modal, QStringLiteral("Cancel")); });
        QMetaObject::invokeMethod(&bound.panel, "FillPath");
        QCOMPARE(bound.Stack()->count(), 0);
        QVERIFY(SelectionOps::LayerState(document, 1) == before);
    }

    void unusableShapesAndTargets_data()
    {
        QTest::addColumn<QString>("situation");
        // The number of undo steps expected. Apart from the adjustment row the layer must keep its
        // rectangle in each case, also when a step is made.
        QTest::addColumn<int>("steps");
        // The path leaves out a point at infinity and fills the rest.
        QTest::newRow("infinite point") << "infinite" << 1;
        // The point at 4e12 is finite but far outside the range of int, which ends near 2.1e9, so
        // no rectangle of whole pixels can hold the shape. Unlike the infinite point it is not
        // left out, and nothing is filled.
        QTest::newRow("beyond int") << "far" << 0;
        QTest::newRow("adjustment layer") << "adjustment" << 0;
        QTest::newRow("selected mask without a mask") << "no mask" << 0;
        QTest::newRow("no path selected") << "no path" << 0;
    }
    void unusableShapesAndTargets()
    {
        QFETCH(QString, situation);
        QFETCH(int, steps);
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(60, 40), {0xff3366ccu});
        if (situation == "adjustment")
            document->CreateAdjustmentLayer(QStringLiteral("Adjustment"), 1, &adjustment);
        KLPath path = LayersPanel::SquarePath(QRect(10, 10, 10, 10));
        // Replaces the third element of the square's outline and leaves the others, so a usable
        // shape remains once the infinite point is dropped.
        if (situation == "infinite")
            path[0].first[2] = KLPathElement(QPointF(qInf(), 5), KLPathElement::ElementType(1));
        if (situation == "far")
            path[0].first[2] = KLPathElement(QPointF(4e12, 5), KLPathElement::ElementType(1));
        document->GetPathListModel()->PushBackPath(path, QStringLiteral("Path 1"));
        FillBound bound(document);
        // No mask is created in this test, so targeting the mask here selects one that does not
        // exist.
        bound.Target(situation == "no mask");
        // The binding leaves a path selected, as the other tests fill without choosing one, so the
        // selection has to be taken away after it.
        if (situation == "no path")
            bound.view.GetPathSelection()->clear();
        QMetaObject::invokeMethod(&bound.panel, "FillPathWithForeground");
        QCOMPARE(bound.Stack()->count(), steps);
        if (situation != "adjustment")
            QCOMPARE(document->GetLayerOffset(situation == "adjustment" ? 2 : 1), QRect(0, 0, 60, 40));
    }

    void failureShowsItsBox_data()
    {
        // The two columns are independent: what is thrown decides the text of the box and whether
        // the exception goes on, while the dialog only adds a step before the failure.
        QTest::addColumn<bool>("standard");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("std::exception, foreground") << true << false;
        QTest::newRow("std::exception, dialog") << true << true;
        QTest::newRow("int, foreground") << false << false;
        QTest::newRow("int, dialog") << false << true;
    }
    void failureShowsItsBox()
    {
        QFETCH(bool, standard);
        QFETCH(bool, dialog);
        DocumentFixture fixture;
        SelectionOps::FailingLayerDocument document(standard, 40, 0xff102030u, 0);
        document.GetPathListModel()->PushBackPath(LayersPanel::SquarePath(QRect(10, 10, 10, 10)),
                                                  QStringLiteral("Path 1"));
        FillBound bound(&document);
        QCOMPARE(bound.view.GetModel()->rowCount(), 1);
        bound.Target(false);
        QStringList boxes;
        // Title and text are joined with a bar into one string, so a single comparison checks
        // both, and the list also shows how many boxes came up.
        const auto closeBox = [&boxes](QWidget* modal) {
            boxes << modal->windowTitle() + QLatin1Char('|') + SelectionOps::MessageText(modal);
            LayerListOps::ClickButton(modal, QStringLiteral("Close"));
        };
        // With the dialog two windows appear one after the other. The answer to the box is set up
        // inside the answer to the dialog, since the fill and its failure come only after the
        // dialog has closed.
        if (dialog)
            LayerListOps::AnswerModal([closeBox](QWidget* modal) {
                LayerListOps::ClickButton(modal, QStringLiteral("OK"));
                LayerListOps::AnswerModal(closeBox);
            });
        else
            LayerListOps::AnswerModal(closeBox);
        // Armed as the last thing before the call, because binding the view and choosing the
        // target read the document too.
        document.armed = true;
        bool thrown = false;
        try
        {
            // The slot runs directly in this thread, so an int thrown inside it passes through
            // invokeMethod and reaches the catch below.
            QMetaObject::invokeMethod(&bound.panel, dialog ? "FillPath" : "FillPathWithForeground");
        }
        catch (int)
        {
            thrown = true;
        }
        document.armed = false;
        // A std::exception must end in the panel; an int must come out again after its box was
        // shown.
        QCOMPARE(thrown, !standard);
        // The titles differ by the full stop, and only the box for the unknown exception announces
        // that the application will stop. The comparison is exact, so a change to either wording
        // has to be made here too.
        QCOMPARE(boxes, QStringList{standard ? QStringLiteral("Operation error.|Cannot complete operation. Unexpected error occurred.")
                                             : QStringLiteral("Operation error|Cannot complete operation. Unexpected error "
                                                              "occurred.\nApplication will stop!")});
        QCOMPARE(bound.Stack()->count(), 0);
        // The failed fill must have released each lock it took on the document, whichever kind of
        // exception ended it.
        QCOMPARE(document.locks.load(), 0);
        // The panel is parted from the view before the view is parted from the document, the
        // reverse of the order in which they depend on each other.
        bound.panel.setDocumentView(nullptr);
        bound.view.SetDocument(nullptr);
    }
};

// This form of the macro also takes the function that registers the application factory; with the
// plain form the stored dialog values and the colours would lack the application object they need.
VARNEX_TEST_MAIN_WITH_SETUP(tst_LayersFillPath, FillPathUseApplication)
#include "tst_layersfillpath.moc"
