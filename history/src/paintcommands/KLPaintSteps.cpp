/*
 * Replays a paint change by placing stored pixels into the image that a KLPixelTarget gives access
 * to. Both steps fetch the data they need before touching the document, so data that fails the
 * checks changes nothing. If the changed area lies inside the target, its pixels are overwritten
 * in place under the write lock. Otherwise a new image is built under the read lock, swapped in,
 * and the target's position is moved to match. A finished step announces the change and shifts the
 * document state by one.
 */
#include "KLPaintSteps.h"

#include "KLBandedCompositing.h"
#include "KLDocumentLockers.h"
#include "KLDrawHelpers.h"
#include "KLLog.h"
#include "KLPaintCommandData.h"

namespace
{
using KLPaintImage = KLPixelTarget::Image;

constexpr unsigned kPaintSourceMode = 3;

// The checks before either step: a document and data of the command's type.
KLPaintCommandData* PaintStepData(KLDocumentInterface* document, KeloCommandData* data, unsigned int dataType,
                                  const char* logPath)
{
    if (!document)
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Wrong document."));
        return nullptr;
    }
    // The layer move data shares the mask paint data's number: the class
    // tells them apart.
    auto* paint = dynamic_cast<KLPaintCommandData*>(data);
    // Null data gives a null cast result, so the test stops before data is dereferenced.
    if (!paint || data->GetDataType() != dataType)
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Error input data."));
        return nullptr;
    }
    return paint;
}

// Redo passes 1 and Undo passes -1, so a redo followed by its undo brings the state back to the
// same number.
void PaintStepShiftState(KLDocumentInterface* document, int delta)
{
    document->SetDocumentState(document->GetDocumentState() + delta);
}

KLPaintImage PaintStepNewImage(const QRect& rect, KLRGBA32i background)
{
    KLPaintImage image(unsigned(rect.width()), unsigned(rect.height()));
    // A new image is all zero already.
    if (background.argb != 0)
        image.Fill(background);
    return image;
}

// Replaces the target's image, under the layer's write lock.
void PaintStepReplace(KLDocumentInterface* document, uint index, const KLPixelTarget& target,
                      const KLPaintImage& image)
{
    // The callers finish the new image beforehand, which keeps the write lock down to one
    // assignment.
    KLDocumentLayerLockerForWrite locker(document, index);
    if (KLPaintImage* pixels = target.Pixels(document, index))
        *pixels = image;
}
} // namespace

void KLPaintSteps::Redo(KLDocumentInterface* document, KeloCommandData* data, unsigned int dataType,
                        const KLPixelTarget& target, bool& repaint, const char* logPath)
{
    KLPaintCommandData* values = PaintStepData(document, data, dataType, logPath);
    if (!values)
        return;
    uint index = 0;
    if (!values->GetLayerID(index))
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Error to get data."));
        return;
    }
    // The flag is the caller's variable, so this branch runs once: the next Redo, after an Undo,
    // has to place the pixels.
    if (!repaint)
    {
        repaint = true;
        target.Announce(document, index);
        PaintStepShiftState(document, 1);
        return;
    }
    QRect changed;
    KLPaintImage redoImage;
    QRect redoRect;
    if (!values->GetRedoGeometry(changed) || !values->GetRedoImage(redoImage, redoRect))
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Error to get data."));
        return;
    }
    const QRect current = target.Rect(document, index);
    // Example in document coordinates: current (0,0 100x100) and changed (80,80 40x40) give inside
    // (80,80 20x20), which differs from changed, so the target has to grow.
    const QRect inside = current & changed;
    if (inside == changed)
    {
        {
            // Subtracting the target's corner turns document into image coordinates: with the
            // target at (10,10), an area at (30,40) is written at (20,30).
            KLDocumentLayerLockerForWrite locker(document, index);
            if (KLPaintImage* pixels = target.Pixels(document, index))
                KLPlaceSource(redoImage, redoRect, *pixels, inside.translated(-current.topLeft()));
        }
        target.Announce(document, index);
        document->Recompose(inside);
    }
    else
    {
        // The change reaches beyond the target: it grows to hold both.
        const QRect grown = current | changed;
        // In the example grown is (0,0 120x120): the old pixels go to (0,0), the stored ones to
        // (80,80), and the background stays in the rest.
        KLPaintImage image = PaintStepNewImage(grown, target.Background(document, index));
        {
            // The scope ends the read lock before PaintStepReplace takes the write lock on the
            // same layer.
            KLDocumentLayerLockerForRead locker(document, index);
            if (const KLPaintImage* pixels = target.Pixels(document, index))
                DrawImage(image, int(kPaintSourceMode), current.topLeft() - grown.topLeft(), *pixels, 1.0, false);
            KLPlaceSource(redoImage, redoRect, image, changed.translated(-grown.topLeft()));
        }
        PaintStepReplace(document, index, target, image);
        // The new image begins at grown's corner; without this the old pixels would shift whenever
        // the target grew to the left or upwards.
        target.SetPosition(document, index, grown.topLeft());
        target.Announce(document, index);
        document->Recompose(grown);
    }
    PaintStepShiftState(document, 1);
}

void KLPaintSteps::Undo(KLDocumentInterface* document, KeloCommandData* data, unsigned int dataType,
                        const KLPixelTarget& target, const char* logPath)
{
    KLPaintCommandData* values = PaintStepData(document, data, dataType, logPath);
    if (!values)
        return;
    QRect before;
    QRect changed;
    KLPaintImage undoImage;
    QRect undoRect;
    uint index = 0;
    if (!values->GetUndoGeometry(before) || !values->GetRedoGeometry(changed)
        || !values->GetUndoImage(undoImage, undoRect) || !values->GetLayerID(index))
    {
        KL_LOG_ERROR(logPath, QStringLiteral("Error to get data."));
        return;
    }
    // This tests the rect from before the painting, not the present one, to find out whether the
    // redo had to grow the target.
    const QRect inside = before & changed;
    if (inside == changed)
    {
        {
            KLDocumentLayerLockerForWrite locker(document, index);
            if (KLPaintImage* pixels = target.Pixels(document, index))
                KLPlaceSource(undoImage, undoRect, *pixels, inside.translated(-before.topLeft()));
        }
        target.Announce(document, index);
        document->Recompose(changed);
    }
    else
    {
        // The change had made the target grow: it shrinks back to before.
        KLPaintImage image = PaintStepNewImage(before, target.Background(document, index));
        const QRect current = target.Rect(document, index);
        {
            // Copies the part of the grown image that lies under before: with before at (0,0
            // 100x100) and current at (0,0 120x120), that is its top left 100x100.
            KLDocumentLayerLockerForRead locker(document, index);
            if (const KLPaintImage* pixels = target.Pixels(document, index))
                KLPlaceSource(*pixels, before.translated(-current.topLeft()), image, image.GetRect());
            // Just the overlap needs the stored pixels, since the rest of the change falls outside
            // the smaller image.
            KLPlaceSource(undoImage, undoRect, image, inside.translated(-before.topLeft()));
        }
        PaintStepReplace(document, index, target, image);
        target.SetPosition(document, index, before.topLeft());
        target.Announce(document, index);
        // The area the target gives up must be recomposed as well, or the painted pixels would
        // stay visible there.
        document->Recompose(before | changed);
    }
    PaintStepShiftState(document, -1);
}
