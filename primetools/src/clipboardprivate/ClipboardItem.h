#pragma once
// One stored clipboard picture and the pixel helpers of the clipboard list:
// the checksum that tells pictures apart and the small previews.

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QString>
#include <QtGui/QImage>

class QPixmap;

struct ClipboardItem
{
    using Image = KLImage<KLRGBA32i, 128, 128>;

    Image image;
    // "ARGB32", a line break and "Copied" or "Cut" when it was stored.
    QString status;
    quint32 checksum = 0;

    // Two pictures are the same when size and checksum agree: the checksum
    // alone does not see the shape (one plain colour in 100 x 50 and in
    // 50 x 100 gives the same bytes).
    bool IsSame(const ClipboardItem& other) const;
};

// CRC-32 over the rows top to bottom, each row's bytes blue, green, red, alpha.
quint32 ClipboardImageChecksum(const ClipboardItem::Image& image);

// The image scaled by min(n / width, n / height) (which may enlarge it) into
// a QImage::Format_ARGB32 of the truncated size; a null image for an empty one.
QImage ClipboardMakePreview(const ClipboardItem::Image& image, int n);

// A 32 x 32 transparent pixmap with the picture (at most 32 x 32) drawn
// centred, (32 - w) / 2 and (32 - h) / 2 truncated.
QPixmap ClipboardIconPixmap(const QImage& picture);
