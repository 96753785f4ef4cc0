#pragma once
// The plain rule for turning premultiplied pixels straight, for tests to
// compare with: each channel times 255 over alpha, rounded half up, and 0 for
// alpha 0. Qt's own conversion may differ by one from it on some processors.

#include <QtGui/QImage>

namespace StraightReference
{
inline QRgb StraightOf(QRgb premultiplied)
{
    const int alpha = qAlpha(premultiplied);
    if (alpha == 0)
        return 0;
    const auto divide = [alpha](int c) { return (c * 510 + alpha) / (2 * alpha); };
    return qRgba(divide(qRed(premultiplied)), divide(qGreen(premultiplied)), divide(qBlue(premultiplied)), alpha);
}

// The picture as Format_ARGB32: premultiplied words by the rule above, any
// other format as Qt converts it.
inline QImage Straight(const QImage& picture)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        return picture.convertToFormat(QImage::Format_ARGB32, Qt::NoOpaqueDetection);
    QImage straight(picture.size(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
    {
        const QRgb* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            to[x] = StraightOf(from[x]);
    }
    return straight;
}
} // namespace StraightReference
