/*
 * Shows a sample stroke of a brush, painted in the background. SetBrush takes a private copy with
 * a capped size, CalcPath lays a sine curve across the widget, and UpdateCanvas hands both to the
 * painter, whose function writes into canvas. On completion the result is copied to shown, the
 * only image that paintEvent draws. One painting runs at a time: a request made during it, or
 * while the widget is hidden, sets dirty and is served by a later completion or show.
 */
#include "BrushPreview.h"

#include "IBrush.h"
#include "IBrushFactory.h"
#include "KLLog.h"
#include "KLMessageBox.h"
#include "VNApplication.h"
#include "VNBrushPainter.h"
#include "VNBrushPreviewFunction.h"
#include "VNBrushTracePaintProcessor.h"

#include <QtGui/QPainter>

#include <cmath>

namespace
{
const char* const brushPreviewLogPath = "src\\BrushPreview";
}

BrushPreview::BrushPreview(QWidget* parent)
    : QWidget(parent)
{
}

BrushPreview::~BrushPreview()
{
    if (painter)
    {
        // Cut the painter off first: the PaintFinished of the wait must not
        // start a new painting whose function is deleted below.
        painter->disconnect(this);
        if (painting)
            painter->WaitForFinished();
        delete painter;
    }
    // The function goes only after the painter that calls it, and the brush copy last, because the
    // painter was given its pointer.
    delete function;
    ReleaseCopy();
}

void BrushPreview::SetBrush(const IBrush* source)
{
    ReleaseCopy();
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    if (factory && source)
    {
        // Working on a clone lets the cap apply without touching the caller's brush: with maxSize
        // 40, a source of size 90 is previewed at 40 and one of size 12 stays at 12.
        brush = factory->CloneBrush(source);
        if (brush)
            brush->SetSize(qMin(maxSize, source->GetSize()));
    }
    if (!painter)
        BuildPaintingSet();
    if (isVisible())
        UpdateCanvas();
    else
        dirty = true;
}

void BrushPreview::SetMaxSize(int size)
{
    if (size == maxSize)
        return;
    maxSize = size;
    // The curve is inset by half the cap, so it follows a new cap even when there is no brush yet.
    CalcPath(width(), height());
    if (!brush)
        return;
    brush->SetSize(qMin(maxSize, brush->GetSize()));
    if (isVisible())
        UpdateCanvas();
    else
        dirty = true;
}

void BrushPreview::setVisible(bool visible)
{
    if (visible && dirty)
        UpdateCanvas();
    QWidget::setVisible(visible);
}

void BrushPreview::showEvent(QShowEvent* event)
{
    if (dirty)
        UpdateCanvas();
    QWidget::showEvent(event);
}

void BrushPreview::resizeEvent(QResizeEvent* event)
{
    CalcPath(width(), height());
    if (isVisible())
        UpdateCanvas();
    else
        dirty = true;
    QWidget::resizeEvent(event);
}

void BrushPreview::paintEvent(QPaintEvent* event)
{
    {
        QPainter p(this);
        p.fillRect(rect(), palette().brush(QPalette::Window));
        p.drawImage(QPoint(0, 0), shown);
    }
    QWidget::paintEvent(event);
}

void BrushPreview::PaintComplete()
{
    // A deep copy, because the next painting writes into canvas on other threads while paintEvent
    // reads shown.
    shown = canvas.copy();
    // Reset before UpdateCanvas, which would otherwise just set dirty again and start nothing.
    painting = false;
    if (dirty && isVisible())
        UpdateCanvas();
    update();
}

void BrushPreview::OnErrorPaint(const QString& reason)
{
    KLMessageBox::Critical(this, tr("Operation error."), tr("Cannot complete the operation. Reason: '%1'").arg(reason),
                           KLMessageBox::Close, KLMessageBox::Close);
    if (!painter)
        return;
    // Disconnected before the wait so that the failed stroke cannot reach PaintComplete; shown
    // keeps the last finished picture.
    painter->disconnect(this);
    painter->End();
    painter->WaitForFinished();
    painting = false;
    // The painter may be inside its own signal: it goes once that returns.
    painter->deleteLater();
    painter = nullptr;
    delete function;
    function = nullptr;
    BuildPaintingSet();
}

void BrushPreview::BuildPaintingSet()
{
    painter = new VNBrushPainter(this);
    function = new VNBrushPreviewFunction;
    function->SetTarget(&canvas);
    painter->SetTraceProcessor(new VNBrushTracePaintProcessor<VNBrushPreviewFunction>(function));
    connect(painter, &VNBrushPainter::PaintFinished, this, &BrushPreview::PaintComplete);
    connect(painter, &VNBrushPainter::ErrorPaint, this, &BrushPreview::OnErrorPaint);
}

void BrushPreview::ReleaseCopy()
{
    if (!brush)
        return;
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    // A failed release is only logged. The pointer is dropped either way, so the same copy is not
    // released twice.
    if (!factory || !factory->ReleaseBrush(brush))
        KL_LOG_ERROR(brushPreviewLogPath, QStringLiteral("Error to release brush."));
    brush = nullptr;
}

void BrushPreview::CalcPath(int width, int height)
{
    path = QPainterPath();
    // With maxSize 40 and width 200, c is 20 and e is 180: x runs from 20 to 180 in steps of one,
    // and the sine goes from 40 to 360 degrees, swinging a tenth of the height about the middle.
    // If e is less than c + 1, only the starting point is set.
    const double c = maxSize * 0.5;
    const double e = width - c;
    // A widget no wider than the tip has no stroke (and no period to divide by).
    if (e <= 0)
        return;
    const double twoPi = 6.283185307179586;
    auto y = [height, e, twoPi](double x) { return height * 0.5 - std::sin(x * twoPi / e) * height * 0.1; };
    path.moveTo(c, y(c));
    for (double x = c + 1; x <= e; x += 1)
        path.lineTo(x, y(x));
}

void BrushPreview::UpdateCanvas()
{
    if (painting)
    {
        dirty = true;
        return;
    }
    if (!painter)
        return;
    // Replaced only past the check of painting, so the image is not swapped under a running
    // stroke; the function then needs the new target.
    if (canvas.size() != size())
    {
        canvas = QImage(size(), QImage::Format_ARGB32);
        function->SetTarget(&canvas);
    }
    if (canvas.isNull() || !brush)
        return;
    painter->SetBrush(brush);
    painter->Begin();
    painter->Path(path);
    painter->End();
    painting = true;
    dirty = false;
}
