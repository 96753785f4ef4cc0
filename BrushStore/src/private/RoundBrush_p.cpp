/*
 * Draws an elliptical brush tip as an antialiased path filled with a radial gradient, and stores
 * the settings as a tagged record through the base class. MakeImage takes its outline from
 * MakeShape and passes it with the gradient to PaintOutline. The RoundBrushTip functions get the
 * brush or the fill as an argument, so a brush type not derived from this one can use them too.
 */
#include "RoundBrush_p.h"

#include "BrushRecord.h"

#include <QtCore/QObject>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

#include <algorithm>

namespace
{
const char* const RoundBrushTag = "VNRoundBrush 1.00000";
const char* const RoundBrushLogPath = "src\\RoundBrush_p";
} // namespace

namespace RoundBrushTip
{
QPainterPath MakeEllipse(const BrushPrivate& brush, int size)
{
    if (size <= 0)
        return QPainterPath();
    int height = BrushRecord::IntegerPart(brush.roundness / 100.0 * size);
    // Keeps a very flat brush visible: roundness 5 at size 10 gives 0.5, whose integer part is 0.
    if (height == 0)
        height = 1;
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, size, height));
    return brush.Orient(path);
}

QImage PaintOutline(const QPainterPath& outline, int drawnSize, const QBrush& fill)
{
    const QRectF bounds = outline.boundingRect();
    // Room for a fractional edge, but never more than the drawn size: bounds 12.4 wide at drawn
    // size 20 give 13 pixels.
    const int width = drawnSize > bounds.width() ? BrushRecord::IntegerPart(bounds.width() + 1) : drawnSize;
    const int height = drawnSize > bounds.height() ? BrushRecord::IntegerPart(bounds.height() + 1) : drawnSize;
    if (!BrushRecord::Drawable(width, height))
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(outline);
    return image;
}
} // namespace RoundBrushTip

RoundBrushPrivate::RoundBrushPrivate()
    : BrushPrivate(QObject::tr("Round brush"))
{
}

RoundBrushPrivate::RoundBrushPrivate(const QString& name)
    : BrushPrivate(name)
{
}

RoundBrushPrivate::~RoundBrushPrivate() = default;

bool RoundBrushPrivate::SupportsHardness() const
{
    return true;
}

bool RoundBrushPrivate::Serialize(QIODevice* device) const
{
    return WriteSettings(device, RoundBrushTag, RoundBrushLogPath);
}

bool RoundBrushPrivate::Deserialize(QIODevice* device)
{
    return ReadSettings(device, RoundBrushTag, RoundBrushLogPath);
}

QImage RoundBrushPrivate::MakeImage(int size, const QColor& color) const
{
    if (size <= 0)
        return QImage();
    const QPainterPath outline = MakeShape(size);
    const QRectF bounds = outline.boundingRect();
    // The gradient is a circle even for a flat ellipse, so at size 100 and roundness 20 the top
    // edge lies only 10 of 50 along the fall-off.
    QRadialGradient gradient(bounds.width() / 2, bounds.height() / 2, size / 2.0);
    QColor centre = color;
    centre.setAlpha(255);
    QColor edge = color;
    edge.setAlpha(std::clamp(BrushRecord::IntegerPart(hardness / 100.0 * 255), 0, 255));
    gradient.setColorAt(0, centre);
    gradient.setColorAt(1, edge);
    return RoundBrushTip::PaintOutline(outline, size, gradient);
}

QPainterPath RoundBrushPrivate::MakeShape(int size) const
{
    return RoundBrushTip::MakeEllipse(*this, size);
}
