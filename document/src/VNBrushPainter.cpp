/*
 * Runs a brush stroke by passing its steps to a processor that lives in its own worker thread. A
 * stroke goes from Idle to Painting in Begin, to Ending in End and back to Idle in Finish; calls
 * that do not suit the current state have no effect on it. Stroke steps travel as queued signals,
 * so they reach the processor in the order they were made.
 */
#include "VNBrushPainter.h"

#include "IBrushFactory.h"
#include "KLLog.h"
#include "VNApplication.h"
#include "VNBrushTraceProcessor.h"

#include <QtCore/QThread>

VNBrushPainter::VNBrushPainter(QObject* parent)
    : QObject(parent)
{
}

VNBrushPainter::~VNBrushPainter()
{
    // The processor was handed the brush clone's pointer, so its thread must end before the clone
    // is released.
    StopWorker();
    if (m_brushClone)
    {
        if (IBrushFactory* factory = VNApplication::GetBrushFactory())
            factory->ReleaseBrush(m_brushClone);
    }
}

void VNBrushPainter::StopWorker()
{
    if (!m_worker)
        return;
    // The processor living in the thread is deleted as the thread finishes.
    m_worker->quit();
    // A QThread must not be deleted while it runs.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
}

// Takes over the processor, which is deleted when its thread finishes. A change is refused during
// a stroke; null just removes the current processor.
void VNBrushPainter::SetTraceProcessor(VNBrushTraceProcessor* processor)
{
    if (processor == m_processor || m_state != Idle)
        return;
    StopWorker();
    m_processor = nullptr;
    if (!processor)
        return;
    m_worker = new QThread;
    m_worker->start();
    while (!m_worker->isRunning())
        QThread::yieldCurrentThread();

    m_processor = processor;
    connect(this, &VNBrushPainter::InternalBrush, processor, &VNBrushTraceProcessor::OnBrush, Qt::QueuedConnection);
    connect(this, &VNBrushPainter::InternalMoveTo, processor, &VNBrushTraceProcessor::OnMoveTo, Qt::QueuedConnection);
    connect(this, &VNBrushPainter::InternalLineTo, processor, &VNBrushTraceProcessor::OnLineTo, Qt::QueuedConnection);
    connect(this, &VNBrushPainter::InternalPath, processor, &VNBrushTraceProcessor::OnPath, Qt::QueuedConnection);
    connect(this, &VNBrushPainter::InternalClear, processor, &VNBrushTraceProcessor::OnClear, Qt::QueuedConnection);
    connect(this, &VNBrushPainter::InternalEnd, processor, &VNBrushTraceProcessor::OnEnd, Qt::QueuedConnection);
    connect(processor, &VNBrushTraceProcessor::ErrorPaint, this, &VNBrushPainter::ErrorPaint);
    connect(processor, &QObject::destroyed, m_worker, &QThread::quit);
    connect(processor, &VNBrushTraceProcessor::Complete, this, &VNBrushPainter::OnFinished);
    // Called directly while the processor is still in this thread, so the current brush is in
    // place before any queued step.
    processor->OnBrush(m_brushClone);
    processor->moveToThread(m_worker);
    connect(m_worker, &QThread::finished, processor, &QObject::deleteLater);
}

void VNBrushPainter::SetBrush(const IBrush* brush)
{
    if (m_state != Idle)
    {
        KL_LOG_ERROR("src\\VNBrushPainter", QStringLiteral("Unable to set brush while processing."));
        return;
    }
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    if (!factory)
        return;
    if (m_brushClone)
    {
        factory->ReleaseBrush(m_brushClone);
        m_brushClone = nullptr;
    }
    if (brush)
        m_brushClone = factory->CloneBrush(brush);
    // Sent for a null brush too, so the processor is told that the old clone is gone.
    emit InternalBrush(m_brushClone);
}

void VNBrushPainter::Begin()
{
    if (m_state != Idle)
        return;
    m_state = Painting;
    if (m_processor)
        m_processor->MarkStrokeBegun();
    emit InternalClear();
}

void VNBrushPainter::MoveTo(const QPointF& point)
{
    if (m_state == Painting)
        emit InternalMoveTo(point);
}

void VNBrushPainter::LineTo(const QPointF& point)
{
    if (m_state == Painting)
        emit InternalLineTo(point);
}

void VNBrushPainter::Path(const QPainterPath& path)
{
    // Without a processor nobody would take over (and delete) the copy.
    if (m_state == Painting && m_processor)
        emit InternalPath(new QPainterPath(path));
}

void VNBrushPainter::End()
{
    if (m_state != Painting)
        return;
    // Set before finishing, as Finish acts only in this state.
    m_state = Ending;
    if (!m_processor)
    {
        // Nothing will report completion: the stroke ends here.
        Finish();
        return;
    }
    emit InternalEnd();
}

void VNBrushPainter::WaitForFinished()
{
    if (m_state != Ending)
        return;
    if (m_processor)
        m_processor->Wait();
    // Completes the stroke without waiting for the Complete signal; if that arrives while the
    // state is Idle, Finish ignores it.
    Finish();
}

void VNBrushPainter::OnFinished()
{
    Finish();
}

void VNBrushPainter::Finish()
{
    if (m_state != Ending)
        return;
    // Idle before the signal, so a directly connected slot can already call Begin or SetBrush.
    m_state = Idle;
    emit PaintFinished();
}
