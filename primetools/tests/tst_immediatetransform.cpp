// The transformation tool's flips and rotations with no transformation open:
// the whole layer or its mask through one "Transform" step, the selected
// pixels with the selection through one "Transform layer" step, the
// selection alone through one "Transform selection" step; where the pixels
// land, quarter turns of odd and even sides mapping pixels one to one, the
// layer growing under moved pixels, two selected layers and a document that
// another holds locked refused, every step undone bit-exact; and a failing
// push after the cut losing no pixel and leaving the document unlocked.
#include "CropToolTestSupport.h"
#include "TransformationTestSupport.h"

#include "transformationtoolprivate/TransformationTool.h"
#include "transformationtoolprivate/TransformationTool_p.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace ImmediateTransformTest
{
using CropToolTest::LayerState;
using CropToolTest::Pattern;
using CropToolTest::PatternImage;
using CropToolTest::PixelAt;
using CropToolTest::ReadLayer;
using Image = KLDocumentInterface::Image;

enum Target
{
    WholeLayer,
    LayerMask,
    RectangularSelection,
    SoftSelection,
    SelectionOnly,
    TwoLayers,
    // Held by another tool or dialog: nothing happens.
    LockedDocument,
    LockedSelectionOnly
};

enum Operation
{
    FlipH,
    FlipV,
    Rotate180,
    RotateCw,
    RotateCcw,
    FlipHSelection
};

const char* const kImmediateSlots[] = {"FlipHorizontal", "FlipVertical",          "Rotate180",
                                       "Rotate90CW",     "Rotate90CCW",           "FlipHorizontalSelection"};

QVector<quint32> ImmediatePixels(const Image& image)
{
    QVector<quint32> pixels;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            pixels << image.GetColor(x, y).argb;
    return pixels;
}

// Everything a step may change: the layers, the first layer's mask and the
// selection.
struct ImmediateState
{
    QList<LayerState> layers;
    QRect maskRect;
    QVector<quint32> mask;
    bool selected = false;
    QRect selectionRect;
    QVector<quint32> selection;
    bool operator==(const ImmediateState& other) const
    {
        return layers == other.layers && maskRect == other.maskRect && mask == other.mask &&
               selected == other.selected && selectionRect == other.selectionRect && selection == other.selection;
    }
};

// A canvas with the patterned layer 1 at its rectangle over a plain layer,
// the handle and the tool on its view.
struct ImmediateBench
{
    ImmediateBench(const QSize& canvas, const QRect& layer)
        : bench(canvas, {0xFF102030u, 0xFF405060u})
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        {
            KLDocumentLayerLockerForWrite locker(Document(), 1);
            *Document()->GetLayerImage(1) = PatternImage(layer.size());
        }
        Document()->SetLayerOffset(1, layer.topLeft());
        handle.SetWidget(bench.widget.get());
        d = tool.findChild<TransformationToolPrivate*>();
        tool.SetDocumentView(&handle);
    }

    KLDocumentInterface* Document() const { return bench.Document(); }
    KeloUndoStack* Stack() const { return handle.GetHistory(); }
    ImmediateState State() const
    {
        ImmediateState state;
        for (uint index = 1; index < Document()->GetLayersCount(); ++index)
            state.layers << ReadLayer(Document(), index);
        Image mask;
        if (Document()->CopyMaskImage(1, mask))
        {
            state.maskRect = Document()->GetMaskOffset(1);
            state.mask = ImmediatePixels(mask);
        }
        state.selected = Document()->HasSelection();
        if (state.selected)
        {
            state.selectionRect = Document()->GetSelectionGeometry();
            state.selection = ImmediatePixels(Document()->GetSelectionMask());
        }
        return state;
    }
    // A selection of the rectangle whose strength is alpha, or a gradient
    // across it for alpha 0.
    void Select(const QRect& rect, int alpha) const
    {
        Image mask(unsigned(rect.width()), unsigned(rect.height()));
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x)
                mask.SetColor(x, y, KLRGBA32i(quint32(alpha ? alpha : 40 + 5 * x) << 24));
        Document()->SetSelectionMask(mask, rect.topLeft());
        Document()->BeginEditSelection();
        Document()->EndEditSelection();
    }

    ToolContainerTest::PanelFixture panels;
    TransformationTest::WorkerBench bench;
    IDocumentView handle;
    TransformationTool tool;
    TransformationToolPrivate* d = nullptr;
};

// The corner pixels of the rectangle, top-left, top-right, bottom-right,
// bottom-left.
QList<QPoint> ImmediateCorners(const QRect& r)
{
    return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
}
} // namespace ImmediateTransformTest

namespace ImmediateTransformTest
{
class tst_ImmediateTransform : public QObject
{
    Q_OBJECT
private slots:
    void transform_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QRect>("layer");
        QTest::addColumn<int>("target");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QRect>("result");
        QTest::addColumn<QRect>("moved");
        QTest::addColumn<QString>("corners");
        QTest::addColumn<QString>("text");
        // result: the layer's rectangle after (the mask's for the mask, the
        // selection's for the selection alone); moved: where the pixels of
        // the source rectangle (the layer, the mask or the selected part)
        // land; corners: for each corner of moved, the source corner whose
        // pixel it shows.
        const QRect whole(0, 0, 40, 30);
        QTest::newRow("layer, flip horizontal") << QSize(40, 30) << whole << int(WholeLayer) << QRect() << int(FlipH)
                                                << whole << whole << "1032" << "Transform";
        QTest::newRow("layer, flip vertical") << QSize(40, 30) << whole << int(WholeLayer) << QRect() << int(FlipV)
                                              << whole << whole << "3210" << "Transform";
        QTest::newRow("layer, rotate 180") << QSize(40, 30) << whole << int(WholeLayer) << QRect() << int(Rotate180)
                                           << whole << whole << "2301" << "Transform";
        // Centred on (160, 120) before and after.
        QTest::newRow("layer of even sides, rotate cw")
            << QSize(400, 300) << QRect(10, 20, 300, 200) << int(WholeLayer) << QRect() << int(RotateCw)
            << QRect(60, -30, 200, 300) << QRect(60, -30, 200, 300) << "3012" << "Transform";
        QTest::newRow("layer of odd and even sides, rotate cw")
            << QSize(400, 300) << QRect(10, 20, 301, 200) << int(WholeLayer) << QRect() << int(RotateCw)
            << QRect(60, -31, 200, 301) << QRect(60, -31, 200, 301) << "3012" << "Transform";
        QTest::newRow("layer, rotate ccw") << QSize(60, 60) << QRect(5, 10, 30, 21) << int(WholeLayer) << QRect()
                                           << int(RotateCcw) << QRect(9, 5, 21, 30) << QRect(9, 5, 21, 30) << "1230"
                                           << "Transform";
        QTest::newRow("mask, flip vertical") << QSize(40, 30) << whole << int(LayerMask) << QRect() << int(FlipV)
                                             << whole << whole << "3210" << "Transform";
        QTest::newRow("rectangular selection, flip horizontal")
            << QSize(40, 30) << whole << int(RectangularSelection) << QRect(10, 5, 20, 10) << int(FlipH) << whole
            << QRect(10, 5, 20, 10) << "1032" << "Transform layer";
        QTest::newRow("rectangular selection, rotate cw beyond the layer")
            << QSize(80, 60) << whole << int(RectangularSelection) << QRect(30, 10, 10, 20) << int(RotateCw)
            << QRect(0, 0, 45, 30) << QRect(25, 15, 20, 10) << "3012" << "Transform layer";
        QTest::newRow("soft selection, flip horizontal")
            << QSize(40, 30) << whole << int(SoftSelection) << QRect(10, 5, 20, 10) << int(FlipH) << whole << QRect()
            << QString() << "Transform layer";
        QTest::newRow("selection only, flip horizontal")
            << QSize(40, 30) << whole << int(SelectionOnly) << QRect(10, 5, 20, 10) << int(FlipHSelection)
            << QRect(10, 5, 20, 10) << QRect() << QString() << "Transform selection";
        QTest::newRow("two layers") << QSize(40, 30) << whole << int(TwoLayers) << QRect() << int(FlipH) << whole
                                    << QRect() << QString() << QString();
        QTest::newRow("locked document, rotate cw") << QSize(40, 30) << whole << int(LockedDocument) << QRect()
                                                    << int(RotateCw) << whole << QRect() << QString() << QString();
        QTest::newRow("locked document with a selection, flip horizontal")
            << QSize(40, 30) << whole << int(LockedDocument) << QRect(10, 5, 20, 10) << int(FlipH) << whole
            << QRect() << QString() << QString();
        QTest::newRow("locked document, selection only, flip horizontal")
            << QSize(40, 30) << whole << int(LockedSelectionOnly) << QRect(10, 5, 20, 10) << int(FlipHSelection)
            << QRect(10, 5, 20, 10) << QRect() << QString() << QString();
    }
    void transform()
    {
        QFETCH(QSize, canvas);
        QFETCH(QRect, layer);
        QFETCH(int, target);
        QFETCH(QRect, selection);
        QFETCH(int, operation);
        QFETCH(QRect, result);
        QFETCH(QRect, moved);
        QFETCH(QString, corners);
        QFETCH(QString, text);
        ImmediateBench b(canvas, layer);
        if (target == LayerMask)
            QVERIFY(b.Document()->CreateMask(1, PatternImage(layer.size()), false));
        b.bench.Pick(1, target == LayerMask);
        if (target == TwoLayers)
            b.bench.View()->GetLayerSelection()->select(
                b.bench.View()->GetLayerSelection()->model()->index(1, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (selection.isValid())
            b.Select(selection, target == SoftSelection                                  ? 128
                                : target == SelectionOnly || target == LockedSelectionOnly ? 0
                                                                                           : 255);
        const ImmediateState before = b.State();
        const bool locked = target == LockedDocument || target == LockedSelectionOnly;
        if (locked)
            QVERIFY(b.Document()->Lock());

        QVERIFY(QMetaObject::invokeMethod(b.d, kImmediateSlots[operation]));
        // A lock the tool did not take stays.
        QCOMPARE(b.Document()->GetLockState(), locked);
        if (locked)
            b.Document()->Unlock();
        const ImmediateState after = b.State();
        if (text.isEmpty())
        {
            QCOMPARE(b.Stack()->count(), 0);
            QVERIFY(after == before);
            return;
        }
        QCOMPARE(b.Stack()->count(), 1);
        QCOMPARE(b.Stack()->undoText(), text);
        QVERIFY(!(after == before));
        if (target == LayerMask)
        {
            QCOMPARE(after.maskRect, result);
            QCOMPARE(after.layers, before.layers);
            // The mask's top-left pixel was its bottom-left one.
            QCOMPARE(after.mask.at(0), before.mask.at((layer.height() - 1) * layer.width()));
        }
        else if (target == SelectionOnly)
        {
            QCOMPARE(after.selectionRect, result);
            QCOMPARE(after.layers, before.layers);
            // The gradient's weakest column is now on the right.
            QCOMPARE(after.selection.at(selection.width() - 1), before.selection.at(0));
        }
        else
        {
            QCOMPARE(after.layers.first().rect, result);
            QCOMPARE(after.layers.at(1), before.layers.at(1));
        }
        if (target == WholeLayer)
        {
            // Every pixel lands on exactly one pixel.
            QVector<quint32> was = before.layers.first().pixels;
            QVector<quint32> is = after.layers.first().pixels;
            std::sort(was.begin(), was.end());
            std::sort(is.begin(), is.end());
            QVERIFY(was == is);
        }
        if (moved.isValid() && target != LayerMask)
        {
            const QRect source = target == WholeLayer ? layer : selection & layer;
            const QList<QPoint> from = ImmediateCorners(source);
            const QList<QPoint> to = ImmediateCorners(moved);
            for (int corner = 0; corner < 4; ++corner)
            {
                const QPoint origin = from.at(corners.at(corner).digitValue()) - layer.topLeft();
                QCOMPARE(PixelAt(after.layers.first(), to.at(corner)), Pattern(origin.x(), origin.y()));
            }
        }
        if (target == RectangularSelection || target == SoftSelection)
        {
            QVERIFY(after.selected);
            QCOMPARE(after.selectionRect, moved.isValid() ? moved : selection);
        }

        b.Stack()->undo();
        QVERIFY(b.State() == before);
        b.Stack()->redo();
        QVERIFY(b.State() == after);
    }

    void failingPushAfterTheCutLosesNothing()
    {
        ImmediateBench b(QSize(40, 30), QRect(0, 0, 40, 30));
        b.bench.Pick(1);
        b.Select(QRect(10, 5, 20, 10), 255);
        const ImmediateState before = b.State();
        // The first push after the cut throws; the undo that takes the step back does not.
        auto armed = std::make_shared<bool>(true);
        const QMetaObject::Connection throwing =
            QObject::connect(b.Stack(), &KeloUndoStack::aboutIndexChanged, [armed] {
                if (*armed)
                {
                    *armed = false;
                    throw std::runtime_error("full");
                }
            });
        MessageBoxAnswerer answerer({}, false);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Unexpected exception: .*TransformationTool_p.*full"));
        b.d->Rotate90CW();
        QObject::disconnect(throwing);
        QVERIFY(!b.Document()->GetLockState());
        QVERIFY(b.State() == before);
        QVERIFY(!b.Stack()->canUndo());
        QTRY_COMPARE(answerer.boxes,
                     QStringList{QStringLiteral("Operation error|Cannot transform the image. Unexpected error occurred.")});
        QVERIFY(!QGuiApplication::overrideCursor());
        // The stack takes the next step as usual.
        b.d->FlipHorizontal();
        QCOMPARE(b.Stack()->undoText(), QStringLiteral("Transform layer"));
    }
};
} // namespace ImmediateTransformTest

using ImmediateTransformTest::tst_ImmediateTransform;

VARNEX_TEST_MAIN(tst_ImmediateTransform)
#include "tst_immediatetransform.moc"
