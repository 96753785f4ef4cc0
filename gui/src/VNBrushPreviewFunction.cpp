/*
 * Paints a preview stroke into a target image, dab by dab. The dabs gather in a separate stroke
 * layer, and the touched part of the target is rebuilt from base and stroke each time. SetTarget
 * comes first, then Clear, which sizes both layers to the target, then PaintDab.
 */
#include "VNBrushPreviewFunction.h"

#include "IBrush.h"
#include "IBrushShapeDynamics.h"

#include <QtGui/QPainter>

#include <cmath>

void ScatterAirbrushDab(QImage& dab, double intensity)
{
    if (intensity == 1.0)
        return;
    // A fresh seed on each call gives each dab its own pattern; with an engine passed in, the
    // pattern can be repeated.
    std::random_device source;
    std::mt19937 engine(source());
    ScatterAirbrushDab(dab, intensity, engine);
}

void ScatterAirbrushDab(QImage& dab, double intensity, std::mt19937& engine)
{
    if (intensity == 1.0 || dab.isNull())
        return;
    // The loop reads rows as QRgb, four bytes a pixel, so other depths are converted first.
    if (dab.depth() != 32)
        dab = dab.convertToFormat(QImage::Format_ARGB32);
    std::uniform_int_distribution<int> draws(0, 1000);
    for (int y = 0; y < dab.height(); ++y)
    {
        auto* row = reinterpret_cast<QRgb*>(dab.scanLine(y));
        for (int x = 0; x < dab.width(); ++x)
        {
            // Keeps about the share of pixels that intensity names. At 0.25 a draw must exceed
            // 750, which 250 of the 1001 values do; at 0 no pixel stays.
            if (!(draws(engine) / 1000.0 > 1.0 - intensity))
                row[x] = 0;
        }
    }
}

void VNBrushPreviewFunction::SetTarget(QImage* image)
{
    target = image;
}

void VNBrushPreviewFunction::Clear()
{
    if (!target || target->isNull())
    {
        stroke = QImage();
        base = QImage();
        return;
    }
    target->fill(Qt::transparent);
    stroke = QImage(target->size(), target->format());
    stroke.fill(Qt::transparent);
    base = target->copy();
}

QRect VNBrushPreviewFunction::PaintDab(const IBrush* brush, QPointF centre, int step)
{
    if (!target || target->isNull() || !brush)
        return QRect();
    QImage tip;
    const auto* dynamics = dynamic_cast<const IBrushShapeDynamics*>(brush);
    if (dynamics && dynamics->GetUseSizeDynamics())
        tip = dynamics->GetImageAtStep(step);
    else
        tip = brush->GetImage();
    if (brush->GetUseAirbrush())
        ScatterAirbrushDab(tip, brush->GetAirbrushIntensity());
    if (tip.isNull())
        return QRect();
    // Halves go up.
    const QPoint corner(int(std::floor(centre.x() - tip.width() / 2.0 + 0.5)),
                        int(std::floor(centre.y() - tip.height() / 2.0 + 0.5)));
    const QRect area(corner, tip.size());
    {
        // The inner scope ends this painter before stroke is read as a source below.
        QPainter painter(&stroke);
        painter.drawImage(corner, tip);
    }
    // The dab's rectangle of the target becomes the base with the stroke
    // over it; the rest of the target stays as it is.
    QPainter painter(target);
    // Source mode replaces what earlier dabs left here. Blending over it would count a
    // half-transparent stroke twice where dabs overlap.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(corner, base, area);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(corner, stroke, area);
    return QRect();
}

void VNBrushPreviewFunction::ProcessInvalidatedRect(QRect)
{
}
