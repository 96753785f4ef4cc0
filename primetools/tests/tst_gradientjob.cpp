// The gradient job and its undo step: a layer grown to the canvas with an
// exact undo and redo, the composition under a selection and the
// transparency lock, the rectangular type's triangles, a mask's alpha, a mask
// beyond the canvas, and a job that fails.
#include "GradientTestSupport.h"
#include "MessageBoxAnswerer.h"


namespace GradientJobTest
{
using namespace GradientTest;

// A request of a solid brush over the canvas of the bench's document.
GradientPrivate::GradientJobData SolidRequest(GradientBench& b, quint32 colour)
{
    // Fields not set here keep the struct's defaults. A test for the rectangular type or another
    // brush overwrites them on the returned copy before it runs the job.
    GradientPrivate::GradientJobData data;
    data.layer = 1;
    data.rectangle = QRect(QPoint(0, 0), b.Document()->GetSize());
    data.brush = QBrush(QColor::fromRgba(colour));
    data.document = b.Document();
    return data;
}

// A mask of the canvas's size filled with the value, made the target.
void GiveMask(GradientBench& b, quint32 value, bool maskType = false)
{
    // The mask has to exist before it is picked. A failed QVERIFY returns from this helper only,
    // so the calling test still runs on.
    QVERIFY(b.Document()->CreateMask(1, Plain(b.Document()->GetSize(), value), maskType));
    b.Pick(1, true);
}

// Drags on the shown view and waits for the job's end.
bool DragAndWait(GradientBench& b, const QPointF& from, const QPointF& to)
{
    b.shown->Drag(from, to);
    return b.WaitIdle();
}
} // namespace GradientJobTest

namespace GradientJobTest
{
// Two routes are tested. Calling PaintLayerJob or PaintMaskJob directly gives a result whose
// images and geometry can be read without an undo step. A drag or StartJob takes the whole way,
// with the document lock and the undo stack. Each test builds its own bench, so no state passes
// between them.
class tst_GradientJob : public QObject
{
    Q_OBJECT
private slots:
    void layerGrowsToTheCanvasWithExactUndo()
    {
        GradientBench b;
        b.Document()->SetLayerImage(1, Plain(QSize(100, 80), 0xFF00FF00u));
        b.Document()->SetLayerOffset(1, QPoint(50, 40));
        b.Pick(1);
        QVERIFY(b.Activate());
        // Taken after activation, so that the later comparison covers the drag and its undo alone.
        // The last argument picks the layer (false) or the mask (true).
        const TargetState before = ReadTarget(b.Document(), 1, false);
        // The line is horizontal, so the colour depends on x alone and can be read in row 5. Both
        // points read there lie outside the original layer, which covers x 50 to 149 and y 40 to
        // 119.
        QVERIFY(DragAndWait(b, QPointF(0.5, 150.5), QPointF(399.5, 150.5)));
        QCOMPARE(b.Stack()->count(), 1);
        QCOMPARE(b.Stack()->text(0), QStringLiteral("Apply gradient"));
        const TargetState after = ReadTarget(b.Document(), 1, false);
        QCOMPARE(after.rect, QRect(0, 0, 400, 300));
        // The grown area started transparent and took the gradient: dark on
        // the left, light on the right, opaque.
        const quint32 left = FillCanTest::PixelAt(after, QPoint(2, 5));
        const quint32 right = FillCanTest::PixelAt(after, QPoint(397, 5));
        QCOMPARE(qAlpha(left), 255);
        QCOMPARE(qAlpha(right), 255);
        // On a line from 0.5 to 399.5, the centre of pixel 2 is about 0.5 % along, red near 1, and
        // that of pixel 397 about 99.5 %, red near 254. The limits leave room for rounding.
        QVERIFY2(qRed(left) < 10 && qRed(right) > 245, qPrintable(QString::number(left, 16)));
        b.Stack()->undo();
        QCOMPARE(ReadTarget(b.Document(), 1, false), before);
        b.Stack()->redo();
        QCOMPARE(ReadTarget(b.Document(), 1, false), after);
        QVERIFY(!b.Document()->GetLockState());
        QVERIFY(b.d->m_idle);
    }

    void composition_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<uint>("lockFlags");
        // Pixels: (10, 10) in the selection over the opaque part, (60, 10)
        // over the transparent part, in the selection, (150, 10) outside it.
        QTest::addColumn<QList<quint32>>("expected");
        QTest::newRow("everything") << false << 0u << QList<quint32>{0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
        QTest::newRow("selection only")
            << true << 0u << QList<quint32>{0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u};
        // With the lock the colour is still written where the layer is transparent: the middle
        // pixel becomes 0x00FF0000, red with its alpha of 0 kept.
        QTest::newRow("transparency lock keeps the alpha")
            << false << 1u << QList<quint32>{0xFFFF0000u, 0x00FF0000u, 0xFFFF0000u};
        // Expects the same pixels as "selection only": the transparent pixel turns opaque in spite
        // of the flag.
        QTest::newRow("transparency lock ignored under a selection")
            << true << 1u << QList<quint32>{0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u};
    }
    void composition()
    {
        QFETCH(bool, selected);
        QFETCH(uint, lockFlags);
        QFETCH(QList<quint32>, expected);
        GradientBench b(QSize(200, 40), {0xFF00FF00u});
        // The layer is transparent from x = 50 to 99.
        Image layer = Plain(QSize(200, 40), 0xFF00FF00u);
        const Image hole = Plain(QSize(50, 40), 0);
        BlendOn(hole, hole.GetRect(), 3, layer, QRect(50, 0, 50, 40), 1.0, false);
        b.Document()->SetLayerImage(1, layer);
        if (lockFlags != 0)
            QVERIFY(b.Document()->SetLockFlags(1, lockFlags));
        // The selection covers x 0 to 99, so it ends where the hole ends: 10 and 60 are inside,
        // 150 is outside.
        if (selected)
            FillCanTest::Select(b.Document(), Plain(QSize(100, 40), 0xFF000000u), QPoint(0, 0));
        const GradientPrivate::GradientJobResult result = b.d->PaintLayerJob(SolidRequest(b, 0xFFFF0000u));
        QCOMPARE(result.error, 0);
        QVERIFY(!result.mask);
        // Both geometries span the whole canvas in every row, even when the selection limits the
        // paint to its left half.
        QCOMPARE(result.undoGeometry, QRect(0, 0, 200, 40));
        QCOMPARE(result.redoGeometry, QRect(0, 0, 200, 40));
        QCOMPARE(PixelsOf(result.undoImage), PixelsOf(layer));
        const QList<quint32> got{result.redoImage.GetColor(10, 10).argb, result.redoImage.GetColor(60, 10).argb,
                                 result.redoImage.GetColor(150, 10).argb};
        QCOMPARE(got, expected);
    }

    void rectangularPaintsTheTrianglesOnly()
    {
        GradientBench b(QSize(100, 100), {0xFF00FF00u});
        GradientPrivate::GradientJobData data = SolidRequest(b, 0);
        data.brush = QBrush();
        data.rectangular = true;
        // One real triangle with corners (0, 0), (60, 0) and (0, 60); the other three have no
        // area. Its slanted edge is x + y = 60, so (5, 5) is inside. (50, 50) is outside although
        // it lies in the triangle's bounding box, which shows that the box is not filled.
        data.triangles = {{0, 0, 60, 0, 0, 60}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
        data.gradient = QLinearGradient(QPointF(0, 0), QPointF(60, 0));
        // Both stops are the same red, so the test depends on which pixels are covered and not on
        // the position along the gradient.
        data.gradient.setColorAt(0, QColor(255, 0, 0));
        data.gradient.setColorAt(1, QColor(255, 0, 0));
        data.midpoints = {QPointF(30, 0), QPointF(0, 0), QPointF(0, 0), QPointF(0, 0)};
        const GradientPrivate::GradientJobResult result = b.d->PaintLayerJob(data);
        QCOMPARE(result.error, 0);
        QCOMPARE(result.redoImage.GetColor(5, 5).argb, 0xFFFF0000u);
        QCOMPARE(result.redoImage.GetColor(80, 80).argb, 0xFF00FF00u);
        QCOMPARE(result.redoImage.GetColor(50, 50).argb, 0xFF00FF00u);
    }

    void maskTakesTheLuminanceAsAlpha()
    {
        GradientBench b(QSize(256, 20));
        // Alpha 0 with distinct colour bits: the results must still carry 123456, which proves
        // that the job changes the alpha alone.
        GiveMask(b, 0x00123456u);
        GradientPrivate::GradientJobData data = SolidRequest(b, 0);
        QLinearGradient gradient(QPointF(0, 0), QPointF(256, 0));
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, Qt::black);
        data.brush = QBrush(gradient);
        const GradientPrivate::GradientJobResult result = b.d->PaintMaskJob(data);
        QCOMPARE(result.error, 0);
        QVERIFY(result.mask);
        QCOMPARE(result.undoGeometry, QRect(0, 0, 256, 20));
        QCOMPARE(result.redoGeometry, QRect(0, 0, 256, 20));
        QCOMPARE(result.redoImage.GetColor(0, 10).argb, 0xFF123456u);
        QCOMPARE(result.redoImage.GetColor(255, 10).argb, 0x00123456u);
        // The centre of pixel 128 is at 128.5 / 256, just past half way from white to black, so
        // the alpha is near 127.
        const int middle = qAlpha(result.redoImage.GetColor(128, 10).argb);
        QVERIFY2(middle > 110 && middle < 145, qPrintable(QString::number(middle)));
    }

    void maskBeyondTheCanvasUndoesExactly_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("linear") << 0;
        QTest::newRow("rectangular") << 2;
    }
    void maskBeyondTheCanvasUndoesExactly()
    {
        QFETCH(int, type);
        GradientBench b(QSize(200, 150));
        GiveMask(b, 0xFF000000u);
        // The mask now covers x -30 to 169 and y -20 to 129. It sticks out at the left and top and
        // leaves strips of the canvas bare at the right and bottom, so undo has to bring back both
        // its old rectangle and the pixels outside the canvas.
        b.Document()->SetMaskOffset(1, QPoint(-30, -20));
        b.d->m_gradientType = type;
        QVERIFY(b.Activate());
        const TargetState before = ReadTarget(b.Document(), 1, true);
        QVERIFY(DragAndWait(b, QPointF(100.5, 75.5), QPointF(180.5, 120.5)));
        QCOMPARE(b.Stack()->count(), 1);
        const TargetState after = ReadTarget(b.Document(), 1, true);
        // Without this check a drag that painted nothing would pass the undo and redo comparisons.
        QVERIFY(after.pixels != before.pixels);
        b.Stack()->undo();
        QCOMPARE(ReadTarget(b.Document(), 1, true), before);
        b.Stack()->redo();
        QCOMPARE(ReadTarget(b.Document(), 1, true), after);
    }

    void failingJobLeavesTheLayerAndTheLock()
    {
        GradientBench b;
        b.Pick(1);
        QVERIFY(b.tool->SetActivated(true));
        const TargetState before = ReadTarget(b.Document(), 1, false);
        // In place before the job starts, so that it is there when the error box opens. Each entry
        // of its list reads "title|text".
        MessageBoxAnswerer answerer({}, false);
        GradientPrivate::GradientJobData data = SolidRequest(b, 0xFFFF0000u);
        // A layer the document does not have.
        data.layer = 7;
        b.d->StartJob(data);
        QVERIFY(b.WaitIdle());
        // Retried, because the box may come up only after the tool is idle again.
        QTRY_COMPARE(answerer.boxes,
                     QStringList{"Operation error|Cannot complete the fill operation. Unexpected error occurred."});
        QCOMPARE(b.Stack()->count(), 0);
        QCOMPARE(ReadTarget(b.Document(), 1, false), before);
        // The failure path has to release the document lock too, or the document would stay locked
        // after the error.
        QVERIFY(!b.Document()->GetLockState());
    }

};
} // namespace GradientJobTest

using GradientJobTest::tst_GradientJob;

VARNEX_TEST_MAIN(tst_GradientJob)
#include "tst_gradientjob.moc"
