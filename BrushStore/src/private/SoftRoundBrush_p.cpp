/*
 * Draws a round tip that fades out through several gradient stops and grows beyond the brush size
 * as the hardness falls. MakeImage first derives the drawn size, then asks MakeShape for an
 * outline of that size and places the stops as fractions of its radius. The outline and the
 * painting are shared with the round brush.
 */
#include "SoftRoundBrush_p.h"

#include "BrushRecord.h"
#include "RoundBrush_p.h"

#include <QtCore/QObject>
#include <QtGui/QRadialGradient>

#include <algorithm>

namespace
{
const char* const SoftRoundBrushTag = "VNSoftRoundBrush 1.00000";
const char* const SoftRoundBrushLogPath = "src\\SoftRoundBrush_p";

// A stop of the colour at an alpha; a position outside the gradient (a
// hardness beyond 100 read from a record) adds nothing.
void SoftRoundStop(QGradient& gradient, double position, const QColor& color, double alpha)
{
    // Negating the range test also drops a NaN position, for which both comparisons are false.
    if (!(position >= 0.0 && position <= 1.0))
        return;
    QColor stop = color;
    stop.setAlpha(std::clamp(BrushRecord::IntegerPart(alpha), 0, 255));
    gradient.setColorAt(position, stop);
}
} // namespace

SoftRoundBrushPrivate::SoftRoundBrushPrivate()
    : BrushPrivate(QObject::tr("Soft round brush"))
{
}

SoftRoundBrushPrivate::~SoftRoundBrushPrivate() = default;

bool SoftRoundBrushPrivate::SupportsHardness() const
{
    return true;
}

bool SoftRoundBrushPrivate::Serialize(QIODevice* device) const
{
    return WriteSettings(device, SoftRoundBrushTag, SoftRoundBrushLogPath);
}

bool SoftRoundBrushPrivate::Deserialize(QIODevice* device)
{
    return ReadSettings(device, SoftRoundBrushTag, SoftRoundBrushLogPath);
}

int SoftRoundBrushPrivate::DrawnSize(int size) const
{
    // Size 100 is drawn at 143 for hardness 0, 121 for hardness 50 and 100 for hardness 100.
    return BrushRecord::IntegerPart((100.0 - hardness) / 100.0 * (size * 0.43) + size);
}

QImage SoftRoundBrushPrivate::MakeImage(int size, const QColor& color) const
{
    if (size <= 0)
        return QImage();
    const int drawn = DrawnSize(size);
    // A hardness far above 100 turns the result negative: 500 at size 100 gives -72.
    if (drawn <= 0)
        return QImage();
    const QPainterPath outline = MakeShape(drawn);
    const QRectF bounds = outline.boundingRect();
    QRadialGradient gradient(bounds.width() / 2, bounds.height() / 2, drawn / 2.0);
    const double k = 255.0 - hardness * 255.0 / 100.0;
    const int inner = BrushRecord::IntegerPart(255.0 - k * 0.7);
    if (inner < 256)
    {
        // Positions count from the brush size, not the drawn one. At size 100 and hardness 0 this
        // stop is at 30 / 143, about 0.21, with alpha 76; the centre has 153, and the stop near
        // 0.49 has 25.
        SoftRoundStop(gradient, size * 0.3 / drawn, color, inner);
        SoftRoundStop(gradient, 0, color, 255.0 - k * 0.4);
        SoftRoundStop(gradient, size * 0.7 / drawn, color, 255.0 - k * 0.9);
    }
    else
    {
        SoftRoundStop(gradient, 0, color, 255);
    }
    SoftRoundStop(gradient, 1, color, hardness / 100.0 * 255.0);
    return RoundBrushTip::PaintOutline(outline, drawn, gradient);
}

QPainterPath SoftRoundBrushPrivate::MakeShape(int size) const
{
    return RoundBrushTip::MakeEllipse(*this, size);
}
