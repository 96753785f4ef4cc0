/*
 * Walks the growing path of a brush stroke on a pool thread, paints dabs at spaced distances along
 * it and has the area they damage recomposed by a second pool task. Slots that extend the path
 * start a walk or, while one runs, ask for another; its Result carries the position from which the
 * next walk goes on. Painted rectangles come back through the queued Invalidate signal and are
 * united until a frame is due. After OnEnd, once the walk has caught up, CompleteStroke flushes
 * the remaining damage and wakes the threads blocked in Wait.
 */
#include "VNBrushTraceProcessor.h"

#include "IBrush.h"
#include "IBrushShapeDynamics.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QLineF>
#include <QtCore/QMutexLocker>

#include <algorithm>

namespace
{
// The shortest time between two processings of changed rectangles: one
// display frame, so that a fast stroke merges and recomposes its damage once
// per frame rather than once per few dabs.
constexpr qint64 FrameMs = 16;

// The distance between two dabs for a dab size.
struct TraceStep
{
    explicit TraceStep(const IBrush& brush)
        : spacing(std::max(brush.GetSpacing() / 100.0, 0.01))
        , roundness(brush.GetRoundness() / 100.0)
        , useRoundness(brush.GetUseRoundness())
    {
    }

    // Size 40 with 25 percent spacing gives a step of 10, or 5 when a roundness of 50 percent is
    // used. The lower limit of 1 matters to Processing, whose inner loop would not end with a step
    // of 0.
    double For(double size) const
    {
        double step;
        if (useRoundness && roundness != 0.0)
            step = size * roundness * spacing;
        else if (useRoundness)
            step = spacing;
        else
            step = size * spacing;
        return std::max(step, 1.0);
    }

    double spacing;
    double roundness;
    bool useRoundness;
};
} // namespace

VNBrushTraceProcessor::VNBrushTraceProcessor(QObject* parent)
    : QObject(parent)
    , m_processingWatcher(new QFutureWatcher<Result>(this))
    , m_invalidateWatcher(new QFutureWatcher<void>(this))
    , m_frameTimer(new QTimer(this))
{
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &VNBrushTraceProcessor::ScheduleInvalidate);
    connect(m_invalidateWatcher, &QFutureWatcherBase::finished, this, &VNBrushTraceProcessor::OnInvalidateFinished);
    connect(m_processingWatcher, &QFutureWatcherBase::resultReadyAt, this, &VNBrushTraceProcessor::OnProcessingReady);
    connect(m_processingWatcher, &QFutureWatcherBase::finished, this, &VNBrushTraceProcessor::OnProcessingFinished);
    connect(this, &VNBrushTraceProcessor::Invalidate, this, &VNBrushTraceProcessor::OnInvalidate,
            Qt::QueuedConnection);
}

VNBrushTraceProcessor::~VNBrushTraceProcessor()
{
    m_processingPending = false;
    if (m_processingRunning)
    {
        m_processingWatcher->waitForFinished();
        delete m_processingWatcher;
    }
    m_invalidatePending = false;
    if (m_invalidateRunning)
    {
        m_invalidateWatcher->waitForFinished();
        delete m_invalidateWatcher;
    }
}

// Blocks until CompleteStroke has raised m_complete. Called in this object's own thread during a
// stroke it would not return, because the slots that lead to CompleteStroke run there.
void VNBrushTraceProcessor::Wait()
{
    QMutexLocker locker(&m_mutex);
    while (!m_complete)
        m_completeCondition.wait(&m_mutex);
}

void VNBrushTraceProcessor::MarkStrokeBegun()
{
    QMutexLocker locker(&m_mutex);
    m_complete = false;
}

void VNBrushTraceProcessor::OnBrush(void* brush)
{
    m_brush = brush;
}

void VNBrushTraceProcessor::OnMoveTo(const QPointF& point)
{
    m_trace.moveTo(point);
    StartTraceProcessing();
}

void VNBrushTraceProcessor::OnLineTo(const QPointF& point)
{
    m_trace.lineTo(point);
    StartTraceProcessing();
}

// Takes ownership of path. Its curves are flattened into polygons, since SegmentLength measures
// straight lines only.
void VNBrushTraceProcessor::OnPath(QPainterPath* path)
{
    if (path)
    {
        for (const QPolygonF& polygon : path->toSubpathPolygons())
            m_trace.addPolygon(polygon);
        delete path;
    }
    StartTraceProcessing();
}

void VNBrushTraceProcessor::OnClear()
{
    m_trace = QPainterPath();
    m_nextDab = 0.0;
    m_travelled = 0.0;
    m_element = 0;
    m_dabCount = 0;
    m_endRequested = false;
    m_processingPending = false;
    // The first damage of a stroke is shown at once.
    m_lastInvalidate.invalidate();
    {
        QMutexLocker locker(&m_mutex);
        m_complete = false;
    }
    Clear();
}

// A walk still running or pending leaves the completion to OnProcessingFinished. Further calls do
// nothing until OnClear resets the flag.
void VNBrushTraceProcessor::OnEnd()
{
    if (m_endRequested)
        return;
    m_endRequested = true;
    if (IsTraceComplete())
        CompleteStroke();
}

bool VNBrushTraceProcessor::IsTraceComplete() const
{
    return m_nextDab >= m_travelled && !m_processingPending && !m_processingRunning;
}

// One walk runs at a time, since each starts from the result of the one before. Points that arrive
// meanwhile set the pending flag, and the next walk takes them together.
void VNBrushTraceProcessor::StartTraceProcessing()
{
    if (m_processingRunning)
    {
        m_processingPending = true;
        return;
    }
    m_processingWatcher->setFuture(QtConcurrent::run(this, &VNBrushTraceProcessor::Processing, m_trace, m_travelled,
                                                     m_nextDab, m_element, m_dabCount));
    m_processingRunning = true;
    m_processingPending = false;
}

// Measures the line from index to index + 1. A nextIndex below index tells Processing to stop: the
// index is out of range or a curve element follows.
double VNBrushTraceProcessor::SegmentLength(const QPainterPath& path, int index, int& nextIndex, double& position,
                                            double value)
{
    if (index < 0 || index > path.elementCount() - 2)
    {
        nextIndex = index - 1;
        return 0.0;
    }
    const QPainterPath::Element from = path.elementAt(index);
    const QPainterPath::Element to = path.elementAt(index + 1);
    if (to.isMoveTo())
    {
        // The gap before a new subpath adds no length. Moving the next dab to the distance
        // travelled so far puts one at the start of the subpath's first line.
        nextIndex = index + 1;
        position = value;
        return 0.0;
    }
    if (to.isLineTo())
    {
        nextIndex = index + 1;
        return QLineF(QPointF(from), QPointF(to)).length();
    }
    nextIndex = index - 1;
    return 0.0;
}

QPointF VNBrushTraceProcessor::SegmentPoint(const QPainterPath& path, double distance, double length, int from, int to)
{
    const QPointF a = path.elementAt(from);
    const QPointF b = path.elementAt(to);
    return a + (distance / length) * (b - a);
}

VNBrushTraceProcessor::Result VNBrushTraceProcessor::Processing(QPainterPath trace, double travelled, double nextDab,
                                                                int element, unsigned dabCount)
{
    const int last = trace.elementCount() - 1;
    // A static_cast from void* adjusts no address, so OnBrush must be given a pointer that was an
    // IBrush* before it became void*.
    auto* brush = static_cast<IBrush*>(m_brush);
    if (!brush)
    {
        // A stroke without a brush paints nothing; the walk is used up.
        return Result{travelled, std::max(nextDab, travelled), std::max(element, last), dabCount};
    }
    const auto* dynamics = dynamic_cast<const IBrushShapeDynamics*>(brush);
    const bool sizeDynamics = dynamics && dynamics->GetUseSizeDynamics();
    const TraceStep step(*brush);
    const int size = brush->GetSize() < 2 ? 1 : brush->GetSize();
    const double fixedStep = step.For(size);

    while (element < last)
    {
        int next = element;
        const double length = SegmentLength(trace, element, next, nextDab, travelled);
        const int from = element;
        element = next < element ? last : next;
        // A jump or a zero-length line has nothing to paint, and SegmentPoint would divide by its
        // length.
        if (length == 0.0)
            continue;
        travelled += length;
        // With a step of 10, a first line of 25 gets dabs at 0, 10 and 20 and leaves nextDab at
        // 30. A second line of 10 raises travelled to 35, and its dab falls 30 - 25 = 5 into it,
        // so the spacing carries across corners.
        while (nextDab <= travelled)
        {
            double dabStep = fixedStep;
            if (sizeDynamics)
            {
                const int z = dynamics->GetSizeAtStep(int(dabCount));
                if (z == 0)
                {
                    // The dynamics end the stroke's dabs here; the count stays.
                    nextDab = travelled;
                    break;
                }
                dabStep = step.For(z);
            }
            const QPointF position = SegmentPoint(trace, nextDab - (travelled - length), length, from, from + 1);
            nextDab += dabStep;
            emit Invalidate(PaintDab(m_brush, position, dabCount));
            ++dabCount;
        }
    }
    return Result{travelled, nextDab, element, dabCount};
}

// The watcher reports the result before finished, so the position is stored by the time
// OnProcessingFinished starts the next walk.
void VNBrushTraceProcessor::OnProcessingReady(int index)
{
    const Result result = m_processingWatcher->resultAt(index);
    m_travelled = result.travelled;
    m_nextDab = result.nextDab;
    m_element = result.element;
    m_dabCount = result.dabCount;
}

void VNBrushTraceProcessor::OnProcessingFinished()
{
    m_processingRunning = false;
    if (m_processingPending)
        StartTraceProcessing();
    else if (m_endRequested)
        CompleteStroke();
}

void VNBrushTraceProcessor::OnInvalidate(const QRect& rect)
{
    m_pendingRect = m_pendingRect.isValid() ? (m_pendingRect | rect) : rect;
    m_invalidatePending = true;
    ScheduleInvalidate();
}

// Starts a task only if none is running and damage is waiting. If the last one started 5 ms ago,
// the timer waits another 11 ms.
void VNBrushTraceProcessor::ScheduleInvalidate()
{
    if (m_invalidateRunning || !m_invalidatePending || m_frameTimer->isActive())
        return;
    const qint64 since = m_lastInvalidate.isValid() ? m_lastInvalidate.elapsed() : FrameMs;
    if (since < FrameMs)
        m_frameTimer->start(int(FrameMs - since));
    else
        StartInvalidate();
}

void VNBrushTraceProcessor::StartInvalidate()
{
    m_frameTimer->stop();
    m_invalidateWatcher->setFuture(
        QtConcurrent::run(this, &VNBrushTraceProcessor::ProcessInvalidatedRect, m_pendingRect));
    m_lastInvalidate.start();
    m_invalidateRunning = true;
    m_invalidatePending = false;
    m_pendingRect = QRect();
}

void VNBrushTraceProcessor::OnInvalidateFinished()
{
    m_invalidateRunning = false;
    ScheduleInvalidate();
}

// The finished signals arrive only through the event loop, so this waits directly and clears the
// running flag itself. The last dabs are already in m_pendingRect, because their queued signals
// were posted before the walk's finish.
void VNBrushTraceProcessor::CompleteStroke()
{
    if (m_invalidateRunning)
    {
        m_invalidateWatcher->waitForFinished();
        m_invalidateRunning = false;
    }
    if (m_invalidatePending)
    {
        StartInvalidate();
        m_invalidateWatcher->waitForFinished();
        m_invalidateRunning = false;
    }
    QMutexLocker locker(&m_mutex);
    m_complete = true;
    m_completeCondition.wakeAll();
    emit Complete();
}
