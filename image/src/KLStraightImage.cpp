#include "KLStraightImage.h"

QImage KLStraightImage(const QImage& picture)
{
    if (picture.isNull() || picture.format() == QImage::Format_ARGB32)
        return picture;
    if (picture.pixelFormat().premultiplied() != QPixelFormat::Premultiplied)
        return picture.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    // Between premultiplied formats Qt only repacks or rescales channels,
    // which is integer arithmetic; the division is done here.
    QImage straight = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (straight.isNull())
        return straight;
    const int width = straight.width();
    for (int y = 0; y < straight.height(); ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qUnpremultiply(line[x]);
    }
    straight.reinterpretAsFormat(QImage::Format_ARGB32);
    return straight;
}
