/*
 * Helpers for steps that change the canvas: they create and cut images, replace the selection
 * mask, stream 32-bit values, redraw text layers and show a wait cursor. They keep no state of
 * their own and work on the document or stream passed in.
 */
#include "KLCanvasSteps.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLDocumentLockers.h"
#include "KLImageHelper.h"
#include "layerchangecommands/KLLayerOpsSupport.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMatrix4x4>

#include <cmath>

namespace
{
// A length that falls short of a whole number by no more than SizeEpsilon counts as that number,
// so rounding errors do not cost a pixel. Negative or NaN sums give 0 instead of a huge unsigned
// size.
unsigned CanvasStepsPixels(double length)
{
    const double whole = std::trunc(length + KLCanvasSteps::SizeEpsilon);
    return whole > 0.0 ? unsigned(whole) : 0u;
}
} // namespace

// Only the size of mapped is used; its position is up to the caller.
KLCanvasSteps::Image KLCanvasSteps::NewMappedImage(const QRectF& mapped, quint32 fill)
{
    Image image(CanvasStepsPixels(mapped.width()), CanvasStepsPixels(mapped.height()));
    if (fill != 0)
        image.Fill(KLRGBA32i(fill));
    return image;
}

// The early return keeps negative sizes out of the unsigned casts. Source and target rects are
// equally large, so pixels are copied without scaling.
KLCanvasSteps::Image KLCanvasSteps::PartOf(const Image& image, const QRect& rect)
{
    if (rect.isEmpty())
        return Image();
    Image part(unsigned(rect.width()), unsigned(rect.height()));
    BlendOn(image, rect, KLBlendMode::Source, part, part.GetRect(), 1.0, false);
    return part;
}

void KLCanvasSteps::CommitSelectionMask(KLDocumentInterface* document, const Image& mask)
{
    // The old mask's tiles are let go after the lock, so readers do not wait
    // for them to be freed.
    Image old;
    // old is declared before the locker and so is destroyed after it, even on an early exit.
    KLDocumentSelectionLockerForWrite locker(document);
    Image& current = document->BeginEditSelection();
    old = current;
    current = mask;
    locker.Unlock();
}

bool KLCanvasSteps::WriteLittleEndian32(IWriter* writer, quint32 value)
{
    // Shifting makes the byte order independent of the machine: 0x12345678 is written as 78 56 34
    // 12.
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char((value >> 24) & 0xFF)};
    return writer->WriteRawData(bytes, 4) == 4;
}

bool KLCanvasSteps::ReadLittleEndian32(IReader* reader, quint32& value)
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (reader->ReadRawData(reinterpret_cast<char*>(bytes), 4) != 4)
        return false;
    // Each byte is widened to quint32 before the shift, since a byte of 0x80 or more shifted by 24
    // would overflow int. A short read returns earlier and leaves value unchanged.
    value = quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
    return true;
}

void KLCanvasSteps::SetTextTransform(KLDocumentInterface* document, uint index, const QTransform& transform)
{
    document->SetTextLayerTransformation(index, QMatrix4x4(transform));
}

void KLCanvasSteps::DrawTextForCanvasChange(KLDocumentInterface* document, uint index, const QTransform& change)
{
    KLImageHelper helper;
    helper.InitHelper(document, index);
    // The new transformation must be set before rendering, because RenderTextLayer is given just
    // the document and index.
    SetTextTransform(document, index, helper.TransformForCanvasChange(document, index, change));
    KLLayerOps::RenderTextLayer(document, index);
}

// Override cursors form a stack, so nested objects work as long as each push meets its pop. The
// object needs a name: a temporary would restore the cursor at once.
KLCanvasSteps::WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

KLCanvasSteps::WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
