#pragma once
// The front end of brush stroke painting. A brush tool gives it a brush and
// then one stroke at a time (Begin, MoveTo/LineTo/Path, End); the painter
// forwards everything as queued signals to a trace processor living in a
// worker thread that the painter owns, keeps its own copy of the brush, and
// emits PaintFinished() when the processor has completed the stroke. Changes
// of brush or processor are refused while a stroke is under way. All calls
// come from the thread the painter lives in.

#include "document_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtGui/QPainterPath>

class IBrush;
class QThread;
class VNBrushTraceProcessor;

class DOCUMENT_EXPORT VNBrushPainter : public QObject
{
    Q_OBJECT

public:
    enum State
    {
        Idle = 0,
        Painting = 1,
        Ending = 2
    };

    explicit VNBrushPainter(QObject* parent = nullptr);
    ~VNBrushPainter() override;

    // Installs processor in a new worker thread; the painter takes it over.
    void SetTraceProcessor(VNBrushTraceProcessor* processor);
    // Replaces the brush copy (made through the application's brush factory).
    void SetBrush(const IBrush* brush);

    void Begin();
    void MoveTo(const QPointF& point);
    void LineTo(const QPointF& point);
    void Path(const QPainterPath& path);
    void End();
    // Blocks until the ended stroke is complete.
    void WaitForFinished();

signals:
    void PaintFinished();
    void ErrorPaint(const QString& message);
    void InternalMoveTo(const QPointF& point);
    void InternalLineTo(const QPointF& point);
    void InternalPath(QPainterPath* path);
    void InternalClear();
    void InternalBrush(void* brush);
    void InternalEnd();

private slots:
    void OnFinished();

private:
    void StopWorker();
    void Finish();

    IBrush* m_brushClone = nullptr;
    State m_state = Idle;
    QThread* m_worker = nullptr;
    VNBrushTraceProcessor* m_processor = nullptr;
};
