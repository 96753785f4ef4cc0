// The gradient job: paints the request into a copy of the layer or of its
// mask on the global pool, and the tool turns the result into one undoable
// "Apply gradient" step on the document and the undo stack the job was
// started for. The busy dialog shows when a job outlasts a second.

#include "GradientTool_p.h"

#include "IDocumentView.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLDrawHelpers.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KeloUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "VNDocumentView.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QPolygonF>
#include <QtWidgets/QMainWindow>

#include <memory>
#include <stdexcept>

namespace
{
using GradientImage = GradientPrivate::Image;

const char* const GradientJobLogPath = "src/gradientprivate/GradientTool_p";
constexpr int GradientProgressDelay = 1000;
constexpr unsigned GradientSourceOverMode = 0;
constexpr unsigned GradientCopyMode = 3;
constexpr unsigned GradientMaskPaintMode = 64;
const KLRGBA32i GradientMaskBackground(0xff000000u);

// The selection, copied under its own lock: the GUI thread may change it.
struct GradientSelection
{
    GradientImage mask;
    QRect rect;
    bool present = false;
};

GradientSelection GradientCopySelection(KLDocumentInterface* document)
{
    GradientSelection selection;
    KLDocumentSelectionLockerForRead locker(document);
    selection.present = document->HasSelection();
    if (selection.present)
    {
        selection.mask = document->GetSelectionMask();
        selection.rect = document->GetSelectionGeometry();
    }
    return selection;
}

// Composes source onto destination, both with their pixel (0, 0) at the
// canvas point origin: through the selection when there is one, else whole.
void GradientCompose(const GradientImage& source, GradientImage& destination, unsigned mode,
                     const GradientSelection& selection, const QPoint& origin, bool keepAlpha)
{
    if (!selection.present)
    {
        BlendOn(source, source.GetRect(), mode, destination, destination.GetRect(), 1.0, keepAlpha);
        return;
    }
    const QRect selected = selection.rect.translated(-origin);
    BlendMaskOn(source, selected, mode, destination, selected, 1.0, selection.mask, selection.mask.GetRect(), false,
                false);
}

// Paints the request into image, whose pixel (0, 0) lies at the canvas point
// imageOrigin: the brush over path and the whole image, or the four triangles
// of the rectangular type.
void GradientPaint(const GradientPrivate::GradientJobData& data, GradientImage& image, const QPoint& imageOrigin)
{
    const QPointF shift = data.origin - imageOrigin;
    if (!data.rectangular)
    {
        QPainterPath path = data.path;
        path.addRect(QRectF(0, 0, image.GetWidth(), image.GetHeight()));
        QBrush brush = data.brush;
        if (!shift.isNull())
            brush.setTransform(QTransform::fromTranslate(shift.x(), shift.y()));
        FillPath(image, int(GradientSourceOverMode), path, brush);
        return;
    }
    QLinearGradient gradient = data.gradient;
    gradient.setStart(gradient.start() + shift);
    for (int k = 0; k < data.triangles.size() && k < data.midpoints.size(); ++k)
    {
        const QVector<int>& t = data.triangles.at(k);
        if (t.size() < 6)
            continue;
        QPolygonF triangle;
        triangle << QPointF(t[0], t[1]) + shift << QPointF(t[2], t[3]) + shift << QPointF(t[4], t[5]) + shift;
        gradient.setFinalStop(data.midpoints.at(k) + shift);
        QPainterPath path;
        path.addPolygon(triangle);
        FillPath(image, int(GradientSourceOverMode), path, QBrush(gradient));
    }
}

GradientPrivate::GradientJobResult GradientLayerRun(const GradientPrivate::GradientJobData& data)
{
    KLDocumentInterface* document = data.document;
    if (!document)
        throw std::invalid_argument("The gradient has no document.");
    const GradientSelection selection = GradientCopySelection(document);
    KLDocumentLayerLockerForRead locker(document, data.layer);
    const GradientImage* layer = document->GetLayerImage(data.layer);
    if (!layer)
        throw std::invalid_argument("The gradient's layer has no pixels.");
    const QRect layerRect = document->GetLayerOffset(data.layer);
    const QRect area = data.rectangle | layerRect;
    GradientImage old(unsigned(area.width()), unsigned(area.height()));
    BlendOn(*layer, layer->GetRect(), GradientCopyMode, old, layerRect.translated(-area.topLeft()), 1.0, false);
    GradientImage painted = old;
    GradientPaint(data, painted, area.topLeft());
    GradientImage composed = old;
    // The transparency lock keeps the layer's alpha, unless a selection
    // decides what changes.
    const bool keepAlpha = (document->GetLockFlags(data.layer) & 0xfu) & 0x1u;
    GradientCompose(painted, composed, GradientSourceOverMode, selection, area.topLeft(), keepAlpha);
    GradientPrivate::GradientJobResult result;
    result.layer = data.layer;
    result.undoGeometry = layerRect;
    result.redoGeometry = area;
    result.undoImage = *layer;
    result.redoImage = composed;
    return result;
}

GradientPrivate::GradientJobResult GradientMaskRun(const GradientPrivate::GradientJobData& data)
{
    KLDocumentInterface* document = data.document;
    if (!document)
        throw std::invalid_argument("The gradient has no document.");
    const GradientSelection selection = GradientCopySelection(document);
    KLDocumentLayerLockerForRead locker(document, data.layer);
    const GradientImage* mask = document->GetMaskImage(data.layer);
    if (!mask)
        throw std::invalid_argument("The gradient's layer has no mask.");
    const QRect maskRect = document->GetMaskOffset(data.layer);
    bool maskType = false;
    document->GetMaskType(data.layer, maskType);
    // The rectangular type paints the canvas only, on an opaque ground.
    const QRect area = data.rectangular ? data.rectangle : (data.rectangle | maskRect);
    GradientImage painted(unsigned(area.width()), unsigned(area.height()));
    if (data.rectangular || maskType)
        painted.Fill(GradientMaskBackground);
    BlendOn(*mask, mask->GetRect(), GradientCopyMode, painted, maskRect.translated(-area.topLeft()), 1.0, false);
    GradientImage gradient(unsigned(area.width()), unsigned(area.height()));
    GradientPaint(data, gradient, area.topLeft());
    GradientCompose(gradient, painted, GradientMaskPaintMode, selection, area.topLeft(), false);
    // Undo puts the whole old mask back at its own rectangle; redo writes
    // the painted area at its own.
    GradientPrivate::GradientJobResult result;
    result.layer = data.layer;
    result.mask = true;
    result.undoGeometry = maskRect;
    result.redoGeometry = area;
    result.undoImage = *mask;
    result.redoImage = painted;
    return result;
}

template <class Run>
GradientPrivate::GradientJobResult GradientGuardedRun(const GradientPrivate::GradientJobData& data, bool mask, Run run)
{
    try
    {
        return run(data);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(GradientJobLogPath, e);
        GradientPrivate::GradientJobResult failed;
        failed.layer = data.layer;
        failed.mask = mask;
        failed.error = 1;
        return failed;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(GradientJobLogPath);
        GradientPrivate::GradientJobResult failed;
        failed.layer = data.layer;
        failed.mask = mask;
        failed.error = 2;
        return failed;
    }
}
} // namespace

GradientPrivate::GradientJobResult GradientPrivate::PaintLayerJob(const GradientJobData& data) const
{
    return GradientGuardedRun(data, false, GradientLayerRun);
}

GradientPrivate::GradientJobResult GradientPrivate::PaintMaskJob(const GradientJobData& data) const
{
    return GradientGuardedRun(data, true, GradientMaskRun);
}

// Start and end -------------------------------------------------------------------

void GradientPrivate::StartJob(const GradientJobData& data)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // One job at a time: an earlier one ends, and its step is recorded,
    // before this one starts.
    FinishRunningJob(false);
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    const bool mask = model && data.layer >= 1 && model->GetMaskSelected(data.layer - 1);
    m_jobTarget.document = data.document;
    m_jobTarget.stack = m_view ? m_view->GetHistory() : nullptr;
    m_jobTarget.hadStack = m_jobTarget.stack != nullptr;
    m_jobOpen = true;
    m_jobCommitted = false;
    m_jobWatcher->setFuture(
        QtConcurrent::run(this, mask ? &GradientPrivate::PaintMaskJob : &GradientPrivate::PaintLayerJob, data));
    m_progressTimer = startTimer(GradientProgressDelay, Qt::CoarseTimer);
    LockDocument();
    m_idle = false;
}

void GradientPrivate::OnJobReady(int index)
{
    // Signals of an earlier future may still arrive after the watcher moved
    // on: only the running job's own result counts, and only once.
    if (!m_jobOpen || m_jobCommitted || !m_jobWatcher->future().isResultReadyAt(index))
        return;
    CommitResult(m_jobWatcher->future().resultAt(index), false);
}

void GradientPrivate::OnJobFinished()
{
    if (!m_jobOpen || !m_jobWatcher->future().isFinished())
        return;
    if (!m_jobCommitted && m_jobWatcher->future().resultCount() > 0)
        CommitResult(m_jobWatcher->future().resultAt(0), false);
    EndJob();
}

void GradientPrivate::FinishRunningJob(bool quiet)
{
    if (!m_jobOpen)
        return;
    m_jobWatcher->waitForFinished();
    if (!m_jobCommitted && m_jobWatcher->future().resultCount() > 0)
        CommitResult(m_jobWatcher->future().resultAt(0), quiet);
    EndJob();
}

void GradientPrivate::CommitResult(const GradientJobResult& result, bool quiet)
{
    m_jobCommitted = true;
    if (result.error != 0)
    {
        if (quiet)
            KL_LOG_ERROR(GradientJobLogPath, QStringLiteral("Gradient job failed."));
        else
            KLMessageBox::Critical(KLMdiArea::MainWindow(), tr("Operation error"),
                                   tr("Cannot complete the fill operation. Unexpected error occurred."),
                                   KLMessageBox::Close, KLMessageBox::Close);
        return;
    }
    try
    {
        RecordStep(result);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(GradientJobLogPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(GradientJobLogPath);
    }
}

void GradientPrivate::RecordStep(const GradientJobResult& result)
{
    KLDocumentInterface* document = m_jobTarget.document;
    KeloUndoStack* stack = m_jobTarget.stack;
    if (!document || (m_jobTarget.hadStack && !stack))
    {
        KL_LOG_ERROR(GradientJobLogPath, QStringLiteral("The painted document or its history is gone."));
        return;
    }
    std::unique_ptr<KLPaintCommandData> data;
    std::unique_ptr<KeloCommand> command;
    if (result.mask)
    {
        data.reset(new LayerMaskPaintCommandData);
        command.reset(new LayerMaskPaintCommand(document, true));
    }
    else
    {
        data.reset(new LayerPaintCommandData);
        command.reset(new LayerPaintCommand(document, true));
    }
    data->SetUndoImage(result.undoImage, QRect());
    data->SetLayerID(result.layer);
    data->SetUndoGeometry(result.undoGeometry);
    data->SetRedoGeometry(result.redoGeometry);
    data->SetRedoImage(result.redoImage, QRect());
    KLPaintCommandData* values = data.get();
    command->SetCommandData(data.release());
    command->setText(tr("Apply gradient"));
    if (stack)
    {
        stack->push(command.release());
        return;
    }
    // No history: the gradient is applied and cannot be undone.
    command->redoExec(values);
}

void GradientPrivate::EndJob()
{
    m_jobOpen = false;
    if (m_progressTimer != -1)
    {
        killTimer(m_progressTimer);
        m_progressTimer = -1;
        QGuiApplication::restoreOverrideCursor();
    }
    if (m_progressDialog)
        m_progressDialog->close();
    m_idle = true;
    UnlockDocument();
    m_jobTarget = JobTarget();
}
