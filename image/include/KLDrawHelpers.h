#pragma once
// Drawing into a tiled RGBA image: images through the compositing, vector
// shapes and text through QPainter directly on the tiles.
//
// The painting helpers (DrawPath, FillPath, DrawTextW) paint every tile of the
// destination, each as a 128 x 128 premultiplied copy whose changed pixels are
// divided back by alpha exactly (to the nearest value, the same on every
// processor; a pixel the painting leaves alone keeps its value), with the
// painter moved so that the tile shows its own part of the image. They therefore detach every shared tile of the
// destination, also those the shape does not reach, and they paint the hidden
// pixels beyond the image's right and bottom edges as well; their cost grows
// with the destination's size, not with the shape's. Tile store exceptions and
// std::bad_alloc pass through to the caller.

#include "image_export.h"

class QBrush;
class QFont;
class QImage;
class QPainterPath;
class QPen;
class QPoint;
class QRectF;
class QString;
class QTextOption;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

// Composes the whole source with its top-left corner at position (BlendOn):
// mode is a blend mode number of KLBlendModes.h, opacity 1.0 is opaque,
// preserveAlpha keeps the destination's alpha where the mode allows it.
IMAGE_EXPORT void DrawImage(KLImage<KLRGBA32i, 128, 128>& destination, int mode, const QPoint& position,
                            const KLImage<KLRGBA32i, 128, 128>& source, double opacity, bool preserveAlpha);
// The same with a QImage source, which must be of QImage::Format_ARGB32.
IMAGE_EXPORT void DrawImage(KLImage<KLRGBA32i, 128, 128>& destination, int mode, const QPoint& position,
                            const QImage& source, double opacity, bool preserveAlpha);

// Strokes the path with the pen, without filling it and without antialiasing.
// mode is a QPainter::CompositionMode.
IMAGE_EXPORT void DrawPath(KLImage<KLRGBA32i, 128, 128>& destination, int mode, const QPainterPath& path,
                           const QPen& pen);
// Fills the path with the brush, without antialiasing; a texture brush is
// sampled smoothly. mode is a QPainter::CompositionMode.
IMAGE_EXPORT void FillPath(KLImage<KLRGBA32i, 128, 128>& destination, int mode, const QPainterPath& path,
                           const QBrush& brush);
// Draws text in the font, its outline painted with a 1-pixel pen of the brush,
// turned by angle degrees about the centre of rectangle. A turned text is laid
// out in the bounding box of the turned rectangle, so lines keep the room the
// rectangle gives them in the turned direction. mode is a
// QPainter::CompositionMode.
IMAGE_EXPORT void DrawTextW(KLImage<KLRGBA32i, 128, 128>& destination, int mode, double opacity,
                            const QRectF& rectangle, const QString& text, const QBrush& brush, const QFont& font,
                            double angle, const QTextOption& option);
