/*
 * Keeps a brush tip as a black picture with its opacity in alpha, and renders it at a requested
 * size and colour. A tip comes from the constructor's square, from SetImage or from a record;
 * rendering scales it, colours the result and turns that into a new image. Outside the
 * constructors the tip is replaced under a write locker and read under a read locker. A record is
 * the complete round brush record followed by a tag, the picture and the aspect ratio, so reading
 * has to keep that order.
 */
#include "PixmapBrush_p.h"

#include "BrushRecord.h"
#include "KLColorize.h"
#include "KLStraightImage.h"

#include <QtCore/QDataStream>
#include <QtCore/QObject>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <algorithm>

namespace
{
// Stands between the round settings and the picture in a record; Deserialize gives up when ReadTag
// does not accept it.
const char* const PixmapBrushTag = "VNPixmapBrush 1.00000";
const char* const PixmapBrushLogPath = "src\\PixmapBrush_p";

// A new tip picture: its resolution is fixed (96 dpi) rather than the
// screen's, so that a record's PNG does not depend on the machine it was
// written on.
QImage PixmapNewTip(const QSize& size)
{
    QImage tip(size, QImage::Format_ARGB32);
    // 96 / 0.0254 is about 3779.5, and QImage takes whole dots per metre.
    constexpr int DotsPerMeter = 3780;
    tip.setDotsPerMeterX(DotsPerMeter);
    tip.setDotsPerMeterY(DotsPerMeter);
    return tip;
}

// Shrinks only: a picture within the limit comes back as it is, while 600 by 200 becomes 300 by
// 100. A null picture stays null, which Deserialize relies on for its final check.
QImage PixmapFitTip(const QImage& picture)
{
    if (picture.width() > PixmapBrushPrivate::TipLimit || picture.height() > PixmapBrushPrivate::TipLimit)
        return picture.scaled(PixmapBrushPrivate::TipLimit, PixmapBrushPrivate::TipLimit, Qt::KeepAspectRatio,
                              Qt::SmoothTransformation);
    return picture;
}

// The picture of a record as QDataStream's own QImage reading takes it (a
// null marker or a PNG), except that a PNG declaring a side beyond the limit
// is refused before its pixels are decoded.
QImage PixmapReadPicture(QDataStream& stream)
{
    qint32 marker = 0;
    stream >> marker;
    if (stream.status() != QDataStream::Ok || marker == 0)
        return QImage();
    // The reader goes on from the stream's own device, right behind the marker, so the marker has
    // to be taken off first.
    QImageReader reader(stream.device(), "png");
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > PixmapBrushPrivate::RecordPictureLimit
        || declared.height() > PixmapBrushPrivate::RecordPictureLimit)
        return QImage();
    return reader.read();
}
} // namespace

PixmapBrushPrivate::PixmapBrushPrivate()
    : RoundBrushPrivate(QObject::tr("Pixmap brush"))
{
    QImage tip = PixmapNewTip(QSize(16, 16));
    tip.fill(0xFF000000u);
    // Assigned as a plain QImage, so only the picture part of the shared image is replaced.
    static_cast<QImage&>(m_tip) = tip;
}

PixmapBrushPrivate::PixmapBrushPrivate(const PixmapBrushPrivate& other)
    : RoundBrushPrivate(other)
    , aspectRatio(other.aspectRatio)
{
    static_cast<QImage&>(m_tip) = other.GetTip();
}

PixmapBrushPrivate::~PixmapBrushPrivate() = default;

bool PixmapBrushPrivate::SupportsHardness() const
{
    return false;
}

QImage PixmapBrushPrivate::GetTip() const
{
    KLSharedImageLockerForRead<QImage> lock(&m_tip);
    return m_tip;
}

bool PixmapBrushPrivate::Serialize(QIODevice* device) const
{
    if (!RoundBrushPrivate::Serialize(device))
        return false;
    QDataStream stream(device);
    BrushRecord::Prepare(stream);
    if (!BrushRecord::WriteTag(stream, PixmapBrushTag))
        return false;
    KLSharedImageLockerForRead<QImage> lock(&m_tip);
    stream << static_cast<const QImage&>(m_tip) << aspectRatio;
    return stream.status() == QDataStream::Ok;
}

bool PixmapBrushPrivate::Deserialize(QIODevice* device)
{
    if (!RoundBrushPrivate::Deserialize(device))
        return false;
    QDataStream stream(device);
    BrushRecord::Prepare(stream);
    if (!BrushRecord::ReadTag(stream, PixmapBrushTag))
        return false;
    KLSharedImageLockerForWrite<QImage> lock(&m_tip);
    QImage& tip = m_tip;
    // A picture of up to 2500 a side is accepted and then reduced to a tip's 300. Its pixel format
    // is not converted here, which MakeImage has to allow for.
    tip = PixmapFitTip(PixmapReadPicture(stream));
    stream >> aspectRatio;
    return !tip.isNull() && stream.status() == QDataStream::Ok;
}

void PixmapBrushPrivate::SetImage(const QImage& picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return;
    const QImage fitted = KLStraightImage(PixmapFitTip(picture));
    QImage tip = PixmapNewTip(fitted.size());
    for (int y = 0; y < fitted.height(); ++y)
    {
        const QRgb* source = reinterpret_cast<const QRgb*>(fitted.constScanLine(y));
        QRgb* target = reinterpret_cast<QRgb*>(tip.scanLine(y));
        for (int x = 0; x < fitted.width(); ++x)
        {
            const QRgb value = source[x];
            const int lightness = QColor(value).lightness();
            // Dark and opaque makes a strong tip: black at alpha 255 gives 255, white gives 0, and
            // lightness 55 at alpha 128 gives 200 / 255 * 128, about 100.4, so 100.
            const double alpha = (255 - lightness) / 255.0 * (qAlpha(value) / 255.0 * 255.0);
            target[x] = qRgba(0, 0, 0, BrushRecord::IntegerPart(alpha));
        }
    }
    {
        // The new tip is finished before the lock is taken, so readers wait only for the
        // assignment.
        KLSharedImageLockerForWrite<QImage> lock(&m_tip);
        static_cast<QImage&>(m_tip) = tip;
        aspectRatio = static_cast<double>(fitted.width()) / fitted.height();
    }
    SetSize(std::min(RecordPictureLimit, std::max(fitted.width(), fitted.height())));
    MarkStale(StaleAll);
}

// Roundness flattens the height alone, whichever side is longer. At size 100 and roundness 50, a
// ratio of 2 gives 100 by 25 and a ratio of 0.5 gives 50 by 50.
QSizeF PixmapBrushPrivate::TipSize(int size) const
{
    if (aspectRatio > 1)
        return QSizeF(size, roundness * (size / aspectRatio) / 100.0);
    return QSizeF(BrushRecord::IntegerPart(size * aspectRatio), BrushRecord::IntegerPart(roundness * size / 100.0));
}

QPainterPath PixmapBrushPrivate::MakeShape(int size) const
{
    if (size <= 0)
        return QPainterPath();
    QPainterPath path;
    path.addRect(QRectF(QPointF(0, 0), TipSize(size)));
    return Orient(path);
}

QImage PixmapBrushPrivate::MakeImage(int size, const QColor& color) const
{
    if (size <= 0)
        return QImage();
    const QSizeF target = TipSize(size);
    const int width = BrushRecord::IntegerPart(target.width());
    const int height = BrushRecord::IntegerPart(target.height());
    if (!BrushRecord::Drawable(width, height))
        return QImage();
    QImage scaled;
    {
        KLSharedImageLockerForRead<QImage> lock(&m_tip);
        if (m_tip.isNull())
            return QImage();
        scaled = m_tip.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (scaled.isNull())
        return QImage();
    if (color != QColor(Qt::black))
    {
        // A tip read from a record can have another pixel format, and the loop below treats a row
        // as 32-bit pixels.
        if (scaled.format() != QImage::Format_ARGB32)
            scaled = scaled.convertToFormat(QImage::Format_ARGB32);
        const KLColorize<KLRGBA32i> colorize(KLRGBA32i(color.rgba()));
        for (int y = 0; y < scaled.height(); ++y)
        {
            auto* pixel = reinterpret_cast<KLRGBA32i*>(scaled.scanLine(y));
            for (int x = 0; x < scaled.width(); ++x)
                colorize(pixel[x]);
        }
    }
    const double cx = scaled.width() / 2.0;
    const double cy = scaled.height() / 2.0;
    const QTransform transform = Orientation(QPointF(cx, cy));
    const QRectF mapped = transform.mapRect(QRectF(0, 0, scaled.width(), scaled.height()));
    const int resultWidth = BrushRecord::IntegerPart(mapped.width());
    const int resultHeight = BrushRecord::IntegerPart(mapped.height());
    if (!BrushRecord::Drawable(resultWidth, resultHeight))
        return QImage();
    QImage result(resultWidth, resultHeight, QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    // A new QImage has uninitialised pixels, and the corners that a turned tip leaves free must be
    // transparent.
    result.fill(0);
    QPainter painter(&result);
    // Moves the tip's centre to the middle of the result. A 100 by 20 tip turned by 90 degrees
    // about its centre maps to 20 by 100, so the shift is -40, 40 and the centre goes from 50, 10
    // to 10, 50.
    painter.translate(mapped.width() / 2 - cx, mapped.height() / 2 - cy);
    painter.setTransform(transform, true);
    painter.drawImage(0, 0, scaled);
    return result;
}
