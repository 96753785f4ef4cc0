/*
 * Computes a picture's checksum and makes its scaled preview and its centred icon. IsSame compares
 * the stored checksums and sizes but no pixels, so the checksum must be set before items are
 * compared.
 */
#include "ClipboardItem.h"

#include "KLScaleImage.h"
#include "Utils.h"

#include <QtCore/QPointF>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>
#include <vector>

namespace
{
const int kClipboardIconSide = 32;
}

bool ClipboardItem::IsSame(const ClipboardItem& other) const
{
    return checksum == other.checksum && image.GetWidth() == other.image.GetWidth()
           && image.GetHeight() == other.image.GetHeight();
}

quint32 ClipboardImageChecksum(const ClipboardItem::Image& image)
{
    unsigned crc = Utils::CRC32(0, nullptr, 0);
    const unsigned bytes = unsigned(image.GetWidth()) * unsigned(sizeof(KLRGBA32i));
    std::vector<KLRGBA32i> row(size_t(image.GetWidth()));
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        image.GetRow(unsigned(y), row.data(), bytes);
        crc = Utils::CRC32(crc, row.data(), bytes);
    }
    return quint32(crc);
}

QImage ClipboardMakePreview(const ClipboardItem::Image& image, int n)
{
    if (image.IsEmpty())
        return QImage();
    // The smaller factor makes both sides fit. A 64 x 128 image with n = 32 gives min(0.5, 0.25) =
    // 0.25 and a 16 x 32 preview, which the icon then draws at (8, 0).
    const double factor = std::min(double(n) / image.GetWidth(), double(n) / image.GetHeight());
    QImage preview(int(image.GetWidth() * factor), int(image.GetHeight() * factor), QImage::Format_ARGB32);
    // A very long, thin image can truncate to a side of 0: 1000 x 10 with n = 32 gives a height of
    // 0.32, hence a null preview.
    if (preview.isNull())
        return preview;
    preview.fill(Qt::transparent);
    ScaleImage(image, QPointF(0, 0), factor, preview);
    return preview;
}

QPixmap ClipboardIconPixmap(const QImage& picture)
{
    QPixmap pixmap(kClipboardIconSide, kClipboardIconSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawImage(QPoint((kClipboardIconSide - picture.width()) / 2, (kClipboardIconSide - picture.height()) / 2),
                      picture);
    return pixmap;
}
