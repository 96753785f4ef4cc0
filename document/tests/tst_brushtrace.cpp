// Dab placement along strokes (straight, bent, several subpaths, size
// dynamics, spacing limits), the rectangles handed back, and strokes painted
// through the painter's worker thread.

#include "TestBrushes.h"
#include "VNBrushPainter.h"
#include "VNBrushTraceProcessor.h"

#include <QtCore/QMutex>
#include <QtTest/QtTest>

namespace
{
// A round test brush with settable spacing and an optional size dynamic
// that gives size 0 from a given dab on.
class TraceBrush : public TestBrush
{
public:
    // The default of -1 for zeroFrom switches the size dynamic off; 0 or more is the number of the
    // first dab with size 0.
    TraceBrush(int brushSize, double spacingPercent, int zeroFrom = -1)
        : TestBrush(QStringLiteral(TEST_ROUND_BRUSH))
        , spacing(spacingPercent)
        , zeroFromStep(zeroFrom)
    {
        SetSize(brushSize);
    }
    double GetSpacing() const override { return spacing; }
    bool GetUseSizeDynamics() const override { return zeroFromStep >= 0; }
    // With zeroFromStep 2, steps 0 and 1 give the full size and step 2 gives 0. With -1 the result
    // would be 0 for every step, so it counts only while GetUseSizeDynamics returns true.
    int GetSizeAtStep(int step) const override { return step >= zeroFromStep ? 0 : GetSize(); }

    double spacing;
    int zeroFromStep;
};

// Records the dabs and the rectangles it is given.
class RecordingProcessor : public VNBrushTraceProcessor
{
public:
    // Returns a copy taken under the lock, because a worker thread may be appending while the test
    // reads.
    QList<QPointF> Dabs() const
    {
        QMutexLocker locker(&mutex);
        return dabs;
    }
    QRect Processed() const
    {
        QMutexLocker locker(&mutex);
        return processed;
    }
    QRect Painted() const
    {
        QMutexLocker locker(&mutex);
        return painted;
    }
    int clears = 0;

protected:
    QRect PaintDab(void*, const QPointF& position, unsigned index) override
    {
        QMutexLocker locker(&mutex);
        // Dabs must arrive in order and without gaps, so the index equals the number recorded so
        // far. Clear does not empty the list, which makes this check fit the first stroke on a
        // processor.
        if (index != unsigned(dabs.size()))
            wrongIndex = true;
        dabs.append(position);
        // A square of 5 pixels around the rounded centre: a dab at (4, 0) covers x from 2 to 6 and
        // y from -2 to 2.
        const QRect rect(position.toPoint() - QPoint(2, 2), QSize(5, 5));
        painted |= rect;
        return rect;
    }
    void ProcessInvalidatedRect(const QRect& rect) override
    {
        QMutexLocker locker(&mutex);
        processed |= rect;
    }
    void Clear() override { ++clears; }

public:
    mutable QMutex mutex;
    QList<QPointF> dabs;
    QRect processed;
    QRect painted;
    bool wrongIndex = false;
};

QPolygonF TracePolygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// Runs one stroke directly on a processor living in the test thread.
void TraceStroke(RecordingProcessor& processor, IBrush* brush, const std::function<void()>& points)
{
    // The order matters: the brush and the clearing come before the first point, and OnEnd comes
    // after the last one, since it is what leads to Complete.
    processor.OnBrush(brush);
    processor.OnClear();
    points();
    // Set up before OnEnd, which may emit Complete before it returns.
    QSignalSpy complete(&processor, &VNBrushTraceProcessor::Complete);
    processor.OnEnd();
    // wait() looks for a new emission, so it would time out if Complete had already come.
    if (complete.isEmpty())
        QVERIFY(complete.wait(5000));
    QCOMPARE(complete.count(), 1);
}
} // namespace

class tst_BrushTrace : public QObject
{
    Q_OBJECT

private slots:
    void dabsAlongStrokes_data();
    void dabsAlongStrokes();
    void rectanglesAreAllProcessed();
    void strokeWithoutBrushPaintsNothing();
    void painterSequencesStrokesThroughItsWorker();
    void painterWithoutProcessorEndsStrokesAtOnce();
};

void tst_BrushTrace::dabsAlongStrokes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("zeroFrom");
    QTest::addColumn<QList<QPolygonF>>("subpaths");
    QTest::addColumn<QList<QPointF>>("expected");

    // The step is 25 percent of 16, which is 4 pixels. The dab at 8 leaves 2 pixels of the first
    // segment, and these count towards the next dab at 12 in the second segment. The last pixel is
    // too short for another dab.
    const QPolygonF straight = TracePolygon({{0, 0}, {10, 0}, {13, 0}});
    QTest::newRow("straight, step 4") << 16 << 25.0 << -1 << QList<QPolygonF>{straight}
                                      << QList<QPointF>{{0, 0}, {4, 0}, {8, 0}, {12, 0}};
    // Distance is measured along the path. After (4, 0) there are 2 pixels to the corner, and the
    // other 2 go downwards to (6, 2).
    const QPolygonF bent = TracePolygon({{0, 0}, {6, 0}, {6, 6}});
    QTest::newRow("across a corner") << 16 << 25.0 << -1 << QList<QPolygonF>{bent}
                                     << QList<QPointF>{{0, 0}, {4, 0}, {6, 2}, {6, 6}};
    // The pixel left over after (4, 0) is not carried into the next subpath. That one starts
    // afresh at its first point, and its 3 pixels are too short for a second dab.
    QTest::newRow("second subpath starts with a dab")
        << 16 << 25.0 << -1 << QList<QPolygonF>{TracePolygon({{0, 0}, {5, 0}}), TracePolygon({{100, 100}, {103, 100}})}
        << QList<QPointF>{{0, 0}, {4, 0}, {100, 100}};
    // 0.2 percent of 16 is far below a pixel, so the lower limit of 1 applies. The end point at 3
    // falls exactly on a step and gets its dab.
    const QPolygonF shortLine = TracePolygon({{0, 0}, {3, 0}});
    QTest::newRow("spacing below 1 percent, 1 pixel at least")
        << 16 << 0.2 << -1 << QList<QPolygonF>{shortLine} << QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    // 10 percent of 5 is half a pixel, which is raised to 1.
    QTest::newRow("size 5 at 10 percent steps 1 pixel")
        << 5 << 10.0 << -1 << QList<QPolygonF>{shortLine} << QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    // Dabs 0 and 1 are painted at 0 and 4. Dab 2 has size 0 and ends the stroke, and the second
    // segment does not revive it.
    const QPolygonF longLine = TracePolygon({{0, 0}, {20, 0}, {40, 0}});
    QTest::newRow("size dynamic reaching 0 ends the dabs")
        << 16 << 25.0 << 2 << QList<QPolygonF>{longLine} << QList<QPointF>{{0, 0}, {4, 0}};
    QTest::newRow("size 0 from the first dab") << 16 << 25.0 << 0 << QList<QPolygonF>{longLine} << QList<QPointF>{};
    // Even the dab at the start point needs a segment with some length, so neither this row nor
    // the next paints.
    QTest::newRow("zero-length segments")
        << 16 << 25.0 << -1 << QList<QPolygonF>{TracePolygon({{5, 5}, {5, 5}})} << QList<QPointF>{};
    QTest::newRow("one point") << 16 << 25.0 << -1 << QList<QPolygonF>{TracePolygon({{5, 5}})} << QList<QPointF>{};
}

void tst_BrushTrace::dabsAlongStrokes()
{
    QFETCH(int, size);
    QFETCH(double, spacing);
    QFETCH(int, zeroFrom);
    QFETCH(QList<QPolygonF>, subpaths);
    QFETCH(QList<QPointF>, expected);
    QPainterPath path;
    for (const QPolygonF& polygon : subpaths)
    {
        path.moveTo(polygon.first());
        for (int i = 1; i < polygon.size(); ++i)
            path.lineTo(polygon.at(i));
    }

    TraceBrush brush(size, spacing, zeroFrom);
    // Point by point, so that several tasks walk one stroke.
    RecordingProcessor byPoints;
    TraceStroke(byPoints, &brush, [&]() {
        for (int i = 0; i < path.elementCount(); ++i)
        {
            const QPainterPath::Element element = path.elementAt(i);
            if (element.isMoveTo())
                byPoints.OnMoveTo(element);
            else
                byPoints.OnLineTo(element);
        }
    });
    QCOMPARE(byPoints.Dabs(), expected);
    QVERIFY(!byPoints.wrongIndex);
    QCOMPARE(byPoints.clears, 1);

    // The same stroke as one path.
    RecordingProcessor byPath;
    // The processor receives a heap copy, which the test does not delete.
    TraceStroke(byPath, &brush, [&]() { byPath.OnPath(new QPainterPath(path)); });
    QCOMPARE(byPath.Dabs(), expected);
}

void tst_BrushTrace::rectanglesAreAllProcessed()
{
    TraceBrush brush(16, 25.0);
    RecordingProcessor processor;
    TraceStroke(processor, &brush, [&]() {
        // A zigzag of 50 segments of about 31.6 pixels, some 1580 in all. At 4 pixels a step this
        // gives nearly 400 dabs, well over the 100 asked for below.
        processor.OnMoveTo(QPointF(0, 0));
        for (int i = 1; i <= 50; ++i)
            processor.OnLineTo(QPointF(i * 10, (i % 2) * 30));
    });
    QVERIFY(processor.Dabs().size() > 100);
    QCOMPARE(processor.Processed(), processor.Painted());
    // Wait() after completion returns at once.
    processor.Wait();
}

void tst_BrushTrace::strokeWithoutBrushPaintsNothing()
{
    RecordingProcessor processor;
    // A stroke without a brush must still complete, which TraceStroke checks before the dabs are
    // counted.
    TraceStroke(processor, nullptr, [&]() {
        processor.OnMoveTo(QPointF(0, 0));
        processor.OnLineTo(QPointF(50, 0));
    });
    QVERIFY(processor.Dabs().isEmpty());
}

void tst_BrushTrace::painterSequencesStrokesThroughItsWorker()
{
    TraceBrush brush(16, 25.0);
    QPainterPath path(QPointF(0, 0));
    path.lineTo(30, 0);
    path.quadTo(60, 0, 60, 40);

    // The reference: the same path, with a line and a curve, traced without a painter or a second
    // thread.
    RecordingProcessor direct;
    TraceStroke(direct, &brush, [&]() { direct.OnPath(new QPainterPath(path)); });
    QVERIFY(!direct.Dabs().isEmpty());

    auto* worked = new RecordingProcessor;
    VNBrushPainter painter;
    painter.SetTraceProcessor(worked);
    // No brush factory runs in this test: the brush goes to the processor the
    // way SetBrush hands its copy on.
    emit painter.InternalBrush(&brush);
    QSignalSpy finished(&painter, &VNBrushPainter::PaintFinished);

    // Nothing happens outside a stroke.
    painter.LineTo(QPointF(1, 1));
    painter.End();
    painter.WaitForFinished();
    QCOMPARE(finished.count(), 0);

    painter.Begin();
    // A second Begin inside an open stroke changes nothing: one PaintFinished follows, and the
    // dabs equal those of the direct run.
    painter.Begin();
    painter.Path(path);
    painter.WaitForFinished(); // still painting: returns at once
    painter.End();
    painter.WaitForFinished();
    // No event loop has run since End, so WaitForFinished itself must see to the signal before it
    // returns.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(worked->Dabs(), direct.Dabs());
    QCOMPARE(worked->Processed(), worked->Painted());
    // The queued completion that follows emits nothing more.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);

    // A second stroke, ended through the signal.
    painter.Begin();
    painter.MoveTo(QPointF(0, 0));
    painter.LineTo(QPointF(8, 0));
    painter.End();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 2);
    // The recorder keeps the dabs of both strokes, so those of the first are skipped. The 8 pixels
    // give three dabs, the last on the end point.
    QCOMPARE(worked->Dabs().mid(direct.Dabs().size()), (QList<QPointF>{{0, 0}, {4, 0}, {8, 0}}));

    // Installing a new processor destroys the old one with its thread.
    QPointer<QObject> old(worked);
    painter.SetTraceProcessor(new RecordingProcessor);
    QTRY_VERIFY(old.isNull());
}

void tst_BrushTrace::painterWithoutProcessorEndsStrokesAtOnce()
{
    VNBrushPainter painter;
    QSignalSpy finished(&painter, &VNBrushPainter::PaintFinished);
    painter.Begin();
    painter.Path(QPainterPath(QPointF(3, 3)));
    painter.End();
    // With nothing to wait for, End emits PaintFinished before it returns.
    QCOMPARE(finished.count(), 1);
    painter.Begin();
    painter.LineTo(QPointF(3, 3));
    // Waiting inside the open stroke must neither block nor finish it. The wait after End adds no
    // second signal either, so the total is 2.
    painter.WaitForFinished();
    painter.End();
    painter.WaitForFinished();
    QCOMPARE(finished.count(), 2);
}

VARNEX_TEST_MAIN(tst_BrushTrace)
#include "tst_brushtrace.moc"
