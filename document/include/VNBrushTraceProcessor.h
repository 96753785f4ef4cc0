#pragma once
// Turns a brush stroke into dabs. Lives in the worker thread of a
// VNBrushPainter and receives the stroke as queued slot calls; keeps it as a
// path (the trace), walks the trace on the global thread pool placing a dab
// every spacing step, has each dab painted by the derived class and hands the
// rectangles the dabs changed, merged while one is being processed and
// handed on at most once per display frame, back to the derived class on the
// pool. Complete() reports the end of a stroke and
// Wait() blocks another thread until then.

#include "document_export.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QTimer>
#include <QtCore/QWaitCondition>
#include <QtGui/QPainterPath>

class DOCUMENT_EXPORT VNBrushTraceProcessor : public QObject
{
    Q_OBJECT

public:
    // The walking state a processing task ends with.
    struct Result
    {
        double travelled = 0.0; // walked length of the trace
        double nextDab = 0.0;   // walked length at which the next dab goes
        int element = 0;        // trace element the next task resumes from
        unsigned dabCount = 0;  // dabs placed so far, the index of the next one
    };

    explicit VNBrushTraceProcessor(QObject* parent = nullptr);
    ~VNBrushTraceProcessor() override;

    // Blocks the calling thread until the current stroke is complete.
    void Wait();

signals:
    void Complete();
    void ErrorPaint(const QString& message);
    void Invalidate(const QRect& rect);

public slots:
    void OnBrush(void* brush);
    void OnMoveTo(const QPointF& point);
    void OnLineTo(const QPointF& point);
    // Takes over path and deletes it.
    void OnPath(QPainterPath* path);
    void OnClear();
    void OnEnd();

protected:
    // Paints one dab on a pool thread, in stroke order; returns the rectangle
    // it changed.
    virtual QRect PaintDab(void* brush, const QPointF& position, unsigned index) = 0;
    // Processes a union of changed rectangles on a pool thread, one at a time.
    virtual void ProcessInvalidatedRect(const QRect& rect) = 0;
    // Resets what the derived class keeps per stroke (worker thread).
    virtual void Clear() = 0;

private slots:
    void OnProcessingReady(int index);
    void OnProcessingFinished();
    void OnInvalidate(const QRect& rect);
    void OnInvalidateFinished();

private:
    // The painter marks a stroke as begun as soon as it starts one, so that a
    // Wait() before the queued OnClear arrives does not see the last stroke's
    // completion.
    friend class VNBrushPainter;
    void MarkStrokeBegun();

    bool IsTraceComplete() const;
    // Starts the processing of the pending rectangle on the pool when none
    // runs and a frame has passed since the last one began, or arms the
    // frame timer for then.
    void ScheduleInvalidate();
    void StartInvalidate();
    void StartTraceProcessing();
    // The trace walk of one task (pool thread), from the given walking state
    // over a copy of the trace.
    Result Processing(QPainterPath trace, double travelled, double nextDab, int element, unsigned dabCount);
    void CompleteStroke();
    // The length of the segment from element index to the next one; nextIndex
    // receives where walking goes on (index - 1 ends it), position receives
    // value where a new subpath starts.
    static double SegmentLength(const QPainterPath& path, int index, int& nextIndex, double& position, double value);
    static QPointF SegmentPoint(const QPainterPath& path, double distance, double length, int from, int to);

    QPainterPath m_trace;
    void* m_brush = nullptr;
    QFutureWatcher<Result>* m_processingWatcher;
    QFutureWatcher<void>* m_invalidateWatcher;
    double m_nextDab = 0.0;
    double m_travelled = 0.0;
    int m_element = 0;
    unsigned m_dabCount = 0;
    bool m_endRequested = true;
    bool m_processingRunning = false;
    bool m_processingPending = false;
    bool m_invalidateRunning = false;
    bool m_invalidatePending = false;
    QRect m_pendingRect;
    // When the last processing of rectangles started, and the timer that
    // starts the next one a frame after it.
    QElapsedTimer m_lastInvalidate;
    QTimer* m_frameTimer;
    QMutex m_mutex;
    QWaitCondition m_completeCondition;
    bool m_complete = false;
};
