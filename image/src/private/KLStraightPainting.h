#pragma once
// QPainter on pixels that are stored straight (not premultiplied), such as the
// tiles of KLImage<KLRGBA32i>, with the same result on every processor.
//
// Painting a QImage::Format_ARGB32 directly makes Qt divide each painted
// pixel by its alpha when it stores the pixel, and on processors with SSE4.1
// it divides by an estimate of the reciprocal (RCPPS) whose low bits differ
// between processor models, so that a channel of a partly transparent pixel
// may come out one higher or lower from one machine to the next. Here the
// painter works on a premultiplied copy instead (premultiplying is exact
// integer arithmetic), and each pixel the painting changed is divided back
// with Qt's exact integer rule; a pixel it left alone keeps its straight
// value exactly.

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace KLStraightPainting
{
// The width x height straight ARGB32 words at memory (bytesPerLine a row),
// premultiplied into an image of their own.
QImage Premultiplied(const uchar* memory, int width, int height, int bytesPerLine);
// Writes back each pixel of painted (a premultiplied copy of the straight
// words at memory) that differs from the premultiplied straight word.
void StoreChanged(const QImage& painted, uchar* memory, int bytesPerLine);

// Paints with draw(QPainter&) on the straight ARGB32 words at memory.
template <class Draw>
void Paint(uchar* memory, int width, int height, int bytesPerLine, Draw&& draw)
{
    QImage premultiplied = Premultiplied(memory, width, height, bytesPerLine);
    {
        QPainter painter(&premultiplied);
        draw(painter);
    }
    StoreChanged(premultiplied, memory, bytesPerLine);
}
} // namespace KLStraightPainting
