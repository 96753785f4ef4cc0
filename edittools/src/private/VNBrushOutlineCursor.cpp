/*
 * Draws mouse cursors as pairs of one-bit pictures, a bitmap and a mask, which Qt combines pixel
 * by pixel: set in both is black, set only in the mask is white, set in neither is transparent.
 * The shape is therefore stroked into both pictures, and a copy set one pixel inwards into the
 * mask alone, which gives the white inner edge. Make chooses between such an outline, the arrow
 * and the two ready-made cursors its caller hands in.
 */
#include "VNBrushOutlineCursor.h"

#include "VNStringHelper.h"

#include <QtGui/QBitmap>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <cmath>

namespace
{
QPen OutlineCursorPen()
{
    // Width 0 and the cosmetic flag keep the line one pixel wide under any painter transform, such
    // as the shrinking one Make uses for the inner edge.
    QPen pen(Qt::color1, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

void OutlineCursorDraw(QBitmap& target, const QPainterPath& path, const QTransform& transform = QTransform())
{
    QPainter painter(&target);
    painter.setTransform(transform);
    painter.setPen(OutlineCursorPen());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

QBitmap OutlineCursorBitmap(int w, int h)
{
    QBitmap bitmap(w, h);
    bitmap.fill(Qt::color0);
    return bitmap;
}

// A product rounded up to an integer.
int OutlineCursorCeil(double value)
{
    // The cast cuts towards zero, so 12.0 stays 12 and 12.3 becomes 13; this rounds up only for
    // values that are not negative.
    const int whole = int(value);
    return double(whole) == value ? whole : whole + 1;
}
} // namespace

namespace VNBrushOutlineCursor
{
int BitmapSide(int side)
{
    if (side <= 16)
        return 16;
    for (int power = 32; power <= 524288; power *= 2)
    {
        if (side <= power)
            return power;
    }
    return side;
}

QCursor MakeTargetCursor()
{
    QPainterPath rings;
    for (const QRectF& r : {QRectF(0, 0, 512, 512), QRectF(128, 128, 256, 256), QRectF(192, 192, 128, 128),
                            QRectF(224, 224, 64, 64)})
        rings.addEllipse(r);
    rings.moveTo(253, 256);
    rings.lineTo(259, 256);
    rings.moveTo(256, 253);
    rings.lineTo(256, 259);
    QPainterPath inner;
    for (const QRectF& r : {QRectF(1, 1, 510, 510), QRectF(129, 129, 254, 254), QRectF(193, 193, 126, 126),
                            QRectF(225, 225, 62, 62)})
        inner.addEllipse(r);
    // Each stroke runs one unit beside an arm of the black cross. Drawn into the mask only, the
    // eight give the cross a white border.
    const int strokes[8][4] = {{253, 255, 255, 255}, {253, 257, 255, 257}, {259, 255, 257, 255},
                               {259, 257, 257, 257}, {255, 253, 255, 255}, {257, 253, 257, 255},
                               {255, 259, 255, 257}, {257, 259, 257, 257}};
    for (const auto& s : strokes)
    {
        inner.moveTo(s[0], s[1]);
        inner.lineTo(s[2], s[3]);
    }
    QBitmap bitmap = OutlineCursorBitmap(512, 512);
    QBitmap mask = OutlineCursorBitmap(512, 512);
    OutlineCursorDraw(bitmap, rings);
    OutlineCursorDraw(mask, rings);
    OutlineCursorDraw(mask, inner);
    return QCursor(bitmap, mask, 256, 256);
}

QCursor MakeSmallCursor()
{
    return QCursor(QPixmap(VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:stamp_sel_cursor.png"))), 7, 7);
}

QCursor Make(const QPainterPath& shape, double scale, const QSize& maxSize, const QCursor& small,
             const QCursor& target)
{
    const QRectF bounds = shape.boundingRect();
    const int w = OutlineCursorCeil(bounds.width() * scale);
    const int h = OutlineCursorCeil(bounds.height() * scale);
    // Because of the rounding up, 0.4 counts as 1; a straight horizontal or vertical line, with
    // one side of zero, ends here.
    if (w == 0 || h == 0)
        return QCursor();
    const int cw = BitmapSide(std::min(w, maxSize.width()));
    const int ch = BitmapSide(std::min(h, maxSize.height()));
    // The sizes are cut, not rounded up, and both must be below 6: 5.9 x 5.9 takes the small
    // cursor, 5 x 40 keeps its outline.
    if (int(bounds.width() * scale) < 6 && int(bounds.height() * scale) < 6)
        return small;
    // The sides were limited by maxSize first, so a limit of 1024 or less in either direction
    // rules the target cursor out.
    if (cw > 1024 && ch > 1024)
        return target;
    const QTransform transform(scale, 0, 0, scale, -bounds.left(), -bounds.top());
    const QPainterPath mapped = transform.map(shape);
    QBitmap bitmap = OutlineCursorBitmap(cw, ch);
    QBitmap mask = OutlineCursorBitmap(cw, ch);
    OutlineCursorDraw(bitmap, mapped);
    OutlineCursorDraw(mask, mapped);
    const QRectF m = mapped.boundingRect();
    // A side of 2 or less would give a zero or negative scale. For a shape 20 wide starting at 0,
    // x becomes 1 + 0.9x, so 0 to 20 shrinks to 1 to 19.
    if (m.width() > 2 && m.height() > 2)
    {
        QTransform inner;
        inner.translate(1, 1);
        inner.scale((m.width() - 2) / m.width(), (m.height() - 2) / m.height());
        OutlineCursorDraw(mask, mapped, inner);
    }
    // The hot spot comes from the shape's size, not the padded bitmap's: 20 wide in a 32 wide
    // bitmap gives 10.
    return QCursor(bitmap, mask, w / 2, h / 2);
}
} // namespace VNBrushOutlineCursor
