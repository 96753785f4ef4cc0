// The transformation tool's other targets on a shown view: a selected path
// (the whole of it or its current subpath) follows the frame in the paths
// model and applies as one path step that undoes to the path exactly; a text
// layer is previewed as text drawn through the frame's transformation, not as
// its pixels resampled, and applies as one step that undoes exactly.
#include "TransformationTestSupport.h"

#include "KLImageHelper.h"
#include "KLPathSelectionModel.h"
#include "KLPathsListModel.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"

#include <QtGui/QFont>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAction>

namespace
{
// Two rectangular subpaths: (10, 5)-(40, 25) and (50, 10)-(70, 40).
KLPath TargetsTwoRectangles()
{
    // The bounds of both run from (10, 5) to (70, 40), the 60 x 35 frame expected for the whole
    // path; the second alone gives the 20 x 30 frame expected for subpath 1.
    QPainterPath first;
    first.addRect(10, 5, 30, 20);
    QPainterPath second;
    second.addRect(50, 10, 20, 30);
    return {qMakePair(ConvertTo(first), 0), qMakePair(ConvertTo(second), 1)};
}

// Renders the text layer of the index through transform as the text tool
// draws it.
void TargetsDrawText(KLDocumentInterface* document, uint index, const QTransform& transform)
{
    // The helper is set up for the document and layer and takes the layer's own render mode before
    // it draws, so the result can be compared with the tool's pixels. The transform handed back in
    // used is not read here.
    KLImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(document->GetTextLayerRenderMode(index));
    QTransform used;
    helper.drawImage(document, index, transform, used, false, false);
}
} // namespace

// Each run of a test slot builds its own bench, so a history count of 1 stands for the one
// transformation applied in that run.
class tst_TransformationTargets : public QObject
{
    Q_OBJECT

private slots:
    void pathsFollowTheFrame_data()
    {
        // subpath: the current subpath, -1 for the whole path; grab: a point
        // inside the frame, off its handles.
        QTest::addColumn<int>("subpath");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QPointF>("grab");
        // The grabs keep clear of the corners and of the middle, (40, 22.5) for the whole path and
        // (60, 25) for the subpath, so that the press moves the frame instead of taking a handle.
        QTest::newRow("whole path") << -1 << QRectF(10, 5, 60, 35) << QPointF(30, 20);
        QTest::newRow("current subpath") << 1 << QRectF(50, 10, 20, 30) << QPointF(53, 15);
    }

    // Compares the paths model with a copy moved by hand at four moments: during the open
    // transformation, after applying, after undo and after redo.
    void pathsFollowTheFrame()
    {
        QFETCH(int, subpath);
        QFETCH(QRectF, frame);
        QFETCH(QPointF, grab);
        TransformationTest::ToolBench bench;
        KLPathsListModel* paths = bench.Document()->GetPathListModel();
        QVERIFY(paths);
        const KLPath path = TargetsTwoRectangles();
        paths->PushBackPath(path, QStringLiteral("Path 1"));
        auto* selection = qobject_cast<KLPathSelectionModel*>(bench.View()->GetPathSelection());
        QVERIFY(selection);
        selection->setCurrentIndex(paths->index(0, 0), QItemSelectionModel::ClearAndSelect);
        // The path has to be current first, since the subpath is given by its index alone.
        if (subpath >= 0)
            QVERIFY(selection->SelectSubpath(subpath));
        // Kept to show later that transforming a path leaves the pixels of the layer alone.
        const TransformationTest::Image layer = bench.Layer(1);

        bench.d->GetFreeTransformAction()->trigger();
        QVERIFY(bench.tool->IsActivated());
        // Corner counts clockwise round the frame with the side middles between: 0 is the top
        // left, 4 the bottom right.
        QCOMPARE(bench.Corner(0), frame.topLeft());
        QCOMPARE(bench.Corner(4), frame.bottomRight());
        bench.shown->Drag(grab, grab + QPointF(10, 5));

        KLPath moved = path;
        // With subpath 1 the second rectangle is expected at (60, 15)-(80, 45) while the first
        // stays at (10, 5)-(40, 25); with -1 both move.
        for (int k = 0; k < moved.size(); ++k)
        {
            if (subpath < 0 || k == subpath)
                TransformPath(moved[k].first, QTransform::fromTranslate(10, 5));
        }
        // The model already holds the moved path before anything is applied; applying must then
        // neither move it again nor put it back.
        QCOMPARE(paths->GetPath(0), moved);

        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Return);
        QVERIFY(!bench.tool->IsActivated());
        KeloUndoStack* history = bench.View()->GetHistory();
        QCOMPARE(history->count(), 1);
        QCOMPARE(history->undoText(), QStringLiteral("Transform path"));
        QCOMPARE(paths->GetPath(0), moved);
        QVERIFY(CompositeProbe::Same(bench.Layer(1), layer));
        history->undo();
        QCOMPARE(paths->GetPath(0), path);
        history->redo();
        QCOMPARE(paths->GetPath(0), moved);
        QVERIFY(CompositeProbe::Settle(bench.Document()));
    }

    // Tells a text preview from a resampled one in two ways: it must differ from the old pixels
    // put through the transformation, and must equal the text drawn afresh through that same
    // transformation after the undo.
    void textLayersPreviewAsText()
    {
        TransformationTest::ToolBench bench(QSize(100, 50), {0xFF406080u});
        KLDocumentInterface* document = bench.Document();
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
        // 0 stands for not found, which works because the search starts at layer 1.
        uint text = 0;
        for (uint index = 1; index < document->GetLayersCount(); ++index)
        {
            if (document->GetLayerType(index) == KLDocumentInterface::TextLayer)
                text = index;
        }
        QVERIFY(text > 0);
        QFont font;
        // A size in pixels keeps the glyphs independent of the screen's resolution, unlike one in
        // points.
        font.setPixelSize(20);
        document->SetLayerText(text, QStringLiteral("Ab"));
        document->SetLayerFont(text, font);
        document->SetLayerBrush(text, QBrush(Qt::black));
        // Drawn once untransformed so that the layer has pixels: the tool refuses an empty one,
        // and the undo is compared with this image.
        TargetsDrawText(document, text, QTransform());
        QVERIFY(CompositeProbe::Settle(document));
        bench.Pick({int(text)});
        const TransformationTest::Image before = bench.Layer(int(text));
        const QRect place = document->GetLayerOffset(text);
        QVERIFY(!before.IsEmpty());

        bench.d->GetModeActions().at(0)->trigger();
        QVERIFY(bench.tool->IsActivated());
        // QRect::bottomRight() lies one pixel short of the edge (left + width - 1), so the frame's
        // corner is worked out from the size.
        const QPointF corner = QPointF(place.topLeft()) + QPointF(place.width(), place.height());
        QCOMPARE(bench.Corner(4), corner);
        bench.shown->Drag(corner, corner + QPointF(20, 10));
        bench.Drain();
        QVERIFY(CompositeProbe::Settle(document));
        // Transformation, pixels and place are taken while the tool is still open, for the
        // comparison after the undo.
        const QTransform transform = bench.d->GetTransform();
        const TransformationTest::Image preview = bench.Layer(int(text));
        const QRect previewPlace = document->GetLayerOffset(text);
        QPoint position;
        QVERIFY(!CompositeProbe::Same(
            preview, TransformationTest::Expected(before, transform, QSize(100, 50), 0, &position)));

        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Return);
        KeloUndoStack* history = bench.View()->GetHistory();
        QCOMPARE(history->count(), 1);
        QCOMPARE(history->undoText(), QStringLiteral("Transform layer"));
        QVERIFY(CompositeProbe::Settle(document));
        history->undo();
        QVERIFY(CompositeProbe::Settle(document));
        QVERIFY(CompositeProbe::Same(bench.Layer(int(text)), before));
        QCOMPARE(document->GetLayerOffset(text), place);

        // The preview was the text drawn through the frame's transformation.
        TargetsDrawText(document, text, transform);
        // The undo came first, so this drawing starts from the original text layer and not from
        // the applied result.
        QVERIFY(CompositeProbe::Settle(document));
        QVERIFY(CompositeProbe::Same(bench.Layer(int(text)), preview));
        QCOMPARE(document->GetLayerOffset(text), previewPlace);
    }
};

VARNEX_TEST_MAIN(tst_TransformationTargets)
#include "tst_transformationtargets.moc"
