/*
 * Fades a picture by cutting each pixel's alpha to a third, and files the result under an icon's
 * disabled mode.
 */
#include "VNIconHelper.h"

#include "VNStringHelper.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

QPixmap VNIconHelper::DisabledPixmap(const QPixmap& pixmap)
{
    // Not premultiplied, so that dividing the alpha keeps every colour.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y)
    {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The division drops the remainder: alpha 255 becomes 85, while 2 becomes 0.
        for (int x = 0; x < width; ++x)
            row[x] = ((row[x] >> 24) / 3u) << 24 | (row[x] & 0x00FFFFFFu);
    }
    // The ratio has to match the source's for both pictures to have one logical size: 32 pixels at
    // ratio 2 cover 16 units.
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    return QPixmap::fromImage(image, Qt::NoOpaqueDetection);
}

QIcon VNIconHelper::DisabledIcon(const QPixmap& pixmap)
{
    QIcon icon(pixmap);
    const QPixmap disabled = DisabledPixmap(pixmap);
    icon.addPixmap(disabled, QIcon::Disabled, QIcon::On);
    icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
    return icon;
}

QIcon VNIconHelper::DisabledIcon(const QString& name)
{
    return DisabledIcon(QPixmap(VNStringHelper::DPIAdjustImageName(name)));
}
