#pragma once
// Steps that the selection, transformation and crop commands share: the
// size of a resampled image, parts of images, the commit of a new selection
// mask under the selection lock, the raw little-endian fields of their
// records, the wait cursor and text layer transformations.

#include "KLDocumentInterface.h"

#include <QtCore/QRectF>
#include <QtGui/QTransform>

class IReader;
class IWriter;

namespace KLCanvasSteps
{
using Image = KLDocumentInterface::Image;

// Added to a mapped width or height before it is cut to whole pixels, so that
// a size one unit in the last place below a whole number keeps that number.
constexpr double SizeEpsilon = 2.220446049250313e-16;

// A new image as large as mapped (width and height plus the epsilon, cut
// toward zero), every pixel fill.
Image NewMappedImage(const QRectF& mapped, quint32 fill);
// A new image of rect's size holding image's pixels inside rect; rect lies
// inside image. An empty rect gives an empty image.
Image PartOf(const Image& image, const QRect& rect);

// Replaces the selection mask while holding the selection write lock, so
// that threads reading it under the read lock never see it half changed.
void CommitSelectionMask(KLDocumentInterface* document, const Image& mask);

// A 32-bit field written and read as four raw bytes, least significant
// first; true only when all four bytes went through.
bool WriteLittleEndian32(IWriter* writer, quint32 value);
bool ReadLittleEndian32(IReader* reader, quint32& value);

void SetTextTransform(KLDocumentInterface* document, uint index, const QTransform& transform);
// Draws the text layer at index anew where change, a mapping of the
// document's coordinates (a crop, a turn, a scaling of the canvas), puts the
// text it shows, and keeps the transformation it is drawn with, so that drawn
// again from its parameters it gives the pixels it shows.
void DrawTextForCanvasChange(KLDocumentInterface* document, uint index, const QTransform& change);

// Shows the wait cursor for its lifetime.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace KLCanvasSteps
