// The trace processor of a paint function: dabs, changed rectangles and the
// start of a stroke reach the function's own members with the brush, the dab
// centre and the dab number.

#include "TestBrushes.h"
#include "VNBrushTracePaintProcessor.h"

#include <QtCore/QMutex>
#include <QtTest/QtTest>

namespace
{
// Records what the processor hands over; reached from pool threads.
class RecordingPaintFunction
{
public:
    QRect PaintDab(const IBrush* brush, QPointF centre, int dab)
    {
        QMutexLocker locker(&mutex);
        brushes << brush;
        centres << centre;
        numbers << dab;
        return QRect(centre.toPoint(), QSize(2, 2));
    }
    void ProcessInvalidatedRect(QRect rect)
    {
        QMutexLocker locker(&mutex);
        invalidated |= rect;
    }
    void Clear()
    {
        QMutexLocker locker(&mutex);
        ++clears;
    }

    mutable QMutex mutex;
    QList<const IBrush*> brushes;
    QList<QPointF> centres;
    QList<int> numbers;
    QRect invalidated;
    int clears = 0;
};
} // namespace

class tst_BrushTracePaintProcessor : public QObject
{
    Q_OBJECT

private slots:
    void hooksReachTheFunction();
};

void tst_BrushTracePaintProcessor::hooksReachTheFunction()
{
    TestBrush brush(QStringLiteral(TEST_ROUND_BRUSH));
    brush.SetSize(16);
    RecordingPaintFunction function;
    VNBrushTracePaintProcessor<RecordingPaintFunction> processor(&function);
    processor.OnBrush(static_cast<IBrush*>(&brush));
    processor.OnClear();
    QSignalSpy complete(&processor, &VNBrushTraceProcessor::Complete);
    processor.OnMoveTo(QPointF(0, 0));
    processor.OnLineTo(QPointF(8, 0));
    processor.OnEnd();
    if (complete.isEmpty())
        QVERIFY(complete.wait(5000));

    QMutexLocker locker(&function.mutex);
    QCOMPARE(function.clears, 1);
    // Spacing 25 percent of 16: a dab every 4 pixels.
    QCOMPARE(function.centres, (QList<QPointF>{{0, 0}, {4, 0}, {8, 0}}));
    QCOMPARE(function.numbers, (QList<int>{0, 1, 2}));
    QCOMPARE(function.brushes, (QList<const IBrush*>{&brush, &brush, &brush}));
    QCOMPARE(function.invalidated, QRect(0, 0, 10, 2));
}

VARNEX_TEST_MAIN(tst_BrushTracePaintProcessor)
#include "tst_brushtracepaintprocessor.moc"
