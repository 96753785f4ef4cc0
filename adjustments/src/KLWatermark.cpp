/*
 * Renders a text into an image of its own and repeats that image over a picture. Both Apply
 * overloads lead into Draw, which decodes the session's record, has MakeTextImage draw the text at
 * the size of the full picture, and leaves scaling, tiling and blending to KLStampPlacement. An
 * empty result from MakeTextImage means there is nothing to draw, and Draw counts that as success.
 */
#include "KLWatermark.h"

#include "KLAdjustmentConstants.h"
#include "KLDrawHelpers.h"
#include "KLWatermarkWidget.h"
#include "private/KLAdjustmentDataStream.h"
#include "private/KLStampPlacement.h"
#include "private/KLWidgetAdjustmentRows.h"

#include <QtGui/QBrush>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextOption>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

namespace
{
const char* const WatermarkLogPath = "src/KLWatermark";

const KLWidgetAdjustmentRow& WatermarkRow()
{
    // Role 0 is the session mark and role 1 the parameter record. The factory ignores its flag
    // because this widget's constructor takes only a parent and window flags. The row has no job
    // functions; drawing goes through Apply.
    static const KLWidgetAdjustmentRow row{
        {0, KLAdjustmentMenuEntry::NoSeparator, 0, "%1"},
        [](bool) -> KLAdjustmentWidget* { return new KLWatermarkWidget(nullptr, Qt::WindowFlags()); },
        {KLWidgetAdjustmentRows::MarkRole(), KLWidgetAdjustmentRows::Record<KLWatermarkWidget>::Role(1)},
        nullptr,
        nullptr};
    return row;
}

// A length in pixels from a double: its int part of value + 0.5, 0 for
// anything not a positive finite number, at most limit.
qint64 WatermarkLength(double value, qint64 limit)
{
    // Written as a negated comparison so that NaN, which fails every comparison, gives 0 as well.
    if (!(value > 0.0) || !std::isfinite(value))
        return 0;
    // The limit is applied while the value is still a double, since casting one beyond the 64-bit
    // range is undefined. 12.4 becomes 12.9 and gives 12; 12.5 gives 13.
    return std::min<qint64>(limit, qint64(std::min(value + 0.5, double(limit))));
}

bool WatermarkFontUsable(const QFont& font)
{
    // A QFont holds its size in points or in pixels and answers -1 for the other, so either one
    // being positive is enough.
    const double points = font.pointSizeF();
    return font.pixelSize() > 0 || (points > 0.0 && std::isfinite(points));
}
} // namespace

KLWatermark::KLWatermark()
    : KLStyleOnlyAdjustment(tr("Watermark"), Adjustment::WatermarkID, WatermarkRow())
{
}

KLWatermark::Image KLWatermark::MakeTextImage(const QString& text, const QFont& font, const QColor& color, int angle,
                                              const QRect& target, double s)
{
    if (text.isEmpty() || !WatermarkFontUsable(font) || !(s > 0.0))
        return Image();
    // The box that encloses the rotated text: a text of 100 by 20 turned by 90 degrees needs 20 by
    // 100.
    const QRectF bounds = QTransform().rotate(angle).mapRect(QRectF(QFontMetrics(font).boundingRect(text)));
    // The text is drawn unscaled and shrunk later by s, so its limit is the full picture: a target
    // 500 wide at s = 0.25 allows 2000.
    const qint64 fullWidth = WatermarkLength(target.width() / s, qint64(INT_MAX));
    const qint64 fullHeight = WatermarkLength(target.height() / s, qint64(INT_MAX));
    const qint64 width = WatermarkLength(bounds.width(), fullWidth);
    const qint64 height = WatermarkLength(bounds.height(), fullHeight);
    if (width == 0 || height == 0)
        return Image();
    Image image{unsigned(width), unsigned(height)};
    // The angle's sign differs from the one used for the bounds, which does not affect the size: a
    // box turned by a or by -a has the same width and height.
    DrawTextW(image, 3, 1.0, QRectF(0, 0, double(width), double(height)), text, QBrush(color), font, -double(angle),
              QTextOption(Qt::AlignCenter));
    return image;
}

bool KLWatermark::Draw(const QString& session, Image& image, const QRect& rect, const QSize& referenceSize)
{
    const KLWatermarkWidget::Params params =
        KLAdjustmentDataStream::ReadRecord<KLWatermarkWidget::Params>(RecordBytes(session));
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        return true;
    const QSize size(int(image.GetWidth()), int(image.GetHeight()));
    const double s = KLStampPlacement::ScaleFactor(size, referenceSize);
    const Image text = MakeTextImage(params.text, params.font, params.color, params.angle, QRect(QPoint(0, 0), size), s);
    if (text.GetWidth() == 0 || text.GetHeight() == 0)
        return true;
    // The text image goes in unscaled together with s, while the margins are scaled here: 40 at s
    // = 0.25 gives 10.5 and so 10.
    KLStampPlacement::DrawTiles(image, text, s, rect, KLStampPlacement::ScaleMargins(params.margins, s),
                                params.blendMode, params.opacity, params.horizontalCount, params.verticalCount);
    return true;
}

bool KLWatermark::Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize)
{
    return ThroughTiles(WatermarkLogPath, image,
                        [&](Image& tiled) { return Draw(session, tiled, rect, referenceSize); });
}

bool KLWatermark::Apply(const QString& session, Image* image, const QRect& rect, const QSize& referenceSize)
{
    return ThroughCopy(WatermarkLogPath, image,
                       [&](Image& work) { return Draw(session, work, rect, referenceSize); });
}
