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
#include "VNDocumentView.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QPolygonF>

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
    GradientImage work(unsigned(area.width()), unsigned(area.height()));
    BlendOn(*layer, layer->GetRect(), GradientCopyMode, work, layerRect.translated(-area.topLeft()), 1.0, false);
    GradientImage painted = work;
    GradientPaint(data, painted, area.topLeft());
    // The painted copy is laid over the old pixels in place: nothing reads
    // them afterwards, and one more image of the area's size would cost a
    // full copy and crowd the tile store's memory into its swap file.
    // The transparency lock keeps the layer's alpha, unless a selection
    // decides what changes.
    const bool keepAlpha = (document->GetLockFlags(data.layer) & 0xfu) & 0x1u;
    GradientCompose(painted, work, GradientSourceOverMode, selection, area.topLeft(), keepAlpha);
    GradientPrivate::GradientJobResult result;
    result.layer = data.layer;
    result.undoGeometry = layerRect;
    result.redoGeometry = area;
    result.undoImage = *layer;
    result.redoImage = work;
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
    m_job.Finish(false);
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    const bool mask = model && data.layer >= 1 && model->GetMaskSelected(data.layer - 1);
    m_job.Start(QtConcurrent::run(this, mask ? &GradientPrivate::PaintMaskJob : &GradientPrivate::PaintLayerJob, data),
                data.document, m_view ? m_view->GetHistory() : nullptr, view);
    m_progressTimer = startTimer(GradientProgressDelay, Qt::CoarseTimer);
    LockDocument();
    m_idle = false;
}

void GradientPrivate::OnJobReady(int index)
{
    m_job.OnReady(index);
}

void GradientPrivate::OnJobFinished()
{
    m_job.OnFinished();
}

PaintJobStep GradientPrivate::JobStep(const GradientJobResult& result)
{
    return {result.undoImage, result.redoImage, result.undoGeometry, result.redoGeometry,
            result.layer,     result.mask,      result.error};
}

PaintJobTexts GradientPrivate::JobTexts()
{
    const QString step = tr("Apply gradient");
    return {GradientJobLogPath,
            QStringLiteral("Gradient job failed."),
            tr("Operation error"),
            tr("Cannot complete the fill operation. Unexpected error occurred."),
            QStringLiteral("The painted document or its history is gone."),
            step,
            step};
}

void GradientPrivate::EndJob()
{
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
}
