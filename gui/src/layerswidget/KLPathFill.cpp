#include "KLPathFill.h"

#include "KLBandedCompositing.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDrawHelpers.h"
#include "KeloCommandData.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtGui/QPainter>

#include <cmath>
#include <exception>

namespace
{
using PathFillImage = KLImage<KLRGBA32i, 128, 128>;

// Whether QRectF::toRect can round the bounds into an int rectangle whose
// union with a layer rectangle still has an int size.
bool PathFillBoundsUsable(const QRectF& bounds)
{
    constexpr double limit = 1 << 29;
    for (double edge : {bounds.left(), bounds.top(), bounds.right(), bounds.bottom()})
        if (!std::isfinite(edge) || std::abs(edge) > limit)
            return false;
    return true;
}

// The selection mask and its rectangle, copied while the selection is read
// locked, when the document has a selection.
struct PathFillSelection
{
    bool present = false;
    PathFillImage mask;
    QRect geometry;
};

PathFillSelection PathFillCopySelection(KLDocumentInterface* document)
{
    PathFillSelection selection;
    const KLDocumentSelectionLockerForRead locker(document);
    selection.present = document->HasSelection();
    if (selection.present)
    {
        selection.mask = document->GetSelectionMask();
        selection.geometry = document->GetSelectionGeometry();
    }
    return selection;
}

// Puts the old pixels onto result (blank, of the grown rectangle) as a Source
// composition at their place would. Where the old rectangle is the grown
// one, a tile wholly inside the image is the old image's own, shared until
// the fill writes it, and the edge tiles keep the blank image's hidden
// padding, as the composition leaves it.
void PathFillPlaceOld(PathFillImage& result, const PathFillImage& old, const QRect& oldRect, const QRect& grown)
{
    if (oldRect != grown || old.GetSize() != grown.size())
        DrawImage(result, QPainter::CompositionMode_Source, oldRect.topLeft() - grown.topLeft(), old, 1.0, false);
    else
        KLPlaceSource(old, old.GetRect(), result, result.GetRect());
}

template <class Command, class Data>
PathFillStep PathFillMakeStep(KLDocumentInterface* document, unsigned index, const PathFillImage& old,
                              const QRect& oldRect, const PathFillImage& result, const QRect& grown, bool repaint)
{
    auto data = std::make_unique<Data>();
    data->SetUndoImage(old, QRect());
    data->SetRedoImage(result, QRect());
    data->SetUndoGeometry(oldRect);
    data->SetRedoGeometry(grown);
    data->SetLayerID(index);
    PathFillStep step;
    step.command = std::make_unique<Command>(document, repaint);
    step.data = data.get();
    step.command->SetCommandData(data.release());
    return step;
}

// The pixels of the step: the target before and after the fill, with their
// rectangles; made is false when there is nothing to fill.
struct PathFillPixels
{
    bool made = false;
    PathFillImage old;
    QRect oldRect;
    PathFillImage result;
    QRect grown;
    // The target's image has the size of its rectangle, so that its tiles
    // line up with the result's.
    bool fits = false;
};

// Reads the document under its locks and writes nothing to it, so it may run
// on any thread.
PathFillPixels PathFillCompute(KLDocumentInterface* document, unsigned index, bool toMask, QPainterPath path,
                               const PathFillChoice& choice)
{
    PathFillPixels pixels;
    const QRectF bounds = path.boundingRect();
    if (!document || path.isEmpty() || !PathFillBoundsUsable(bounds))
        return pixels;
    const PathFillSelection selection = PathFillCopySelection(document);
    if (toMask && !document->HasMask(index))
        return pixels;

    KLDocumentLayerLockerForRead locker(document, index);
    const PathFillImage* image = toMask ? document->GetMaskImage(index) : document->GetLayerImage(index);
    if (!image)
        return pixels;
    const QRect oldRect = toMask ? document->GetMaskOffset(index) : document->GetLayerOffset(index);
    const QRect grown = oldRect | bounds.toRect();
    path.translate(-grown.topLeft());
    const PathFillImage old = *image;

    bool inverted = false;
    if (toMask)
        document->GetMaskType(index, inverted);
    PathFillImage result(unsigned(grown.width()), unsigned(grown.height()));
    if (inverted)
        result.Fill(KLRGBA32i(0xff000000u));
    PathFillImage fill(unsigned(grown.width()), unsigned(grown.height()));
    if (toMask)
    {
        // Opaque inside the path, then the mask brush only there.
        FillPath(fill, QPainter::CompositionMode_Source, path, QBrush(QColor(0xff000000u)));
        FillPath(fill, QPainter::CompositionMode_SourceIn, path, choice.brush);
    }
    else
    {
        FillPath(fill, QPainter::CompositionMode_Source, path, choice.brush);
    }
    PathFillPlaceOld(result, old, oldRect, grown);

    const bool keepAlpha = !toMask && (document->GetLockFlags(index) & 0x1);
    if (selection.present)
        BlendMaskOn(fill, fill.GetRect(), choice.mode, result, result.GetRect(), choice.opacity, selection.mask,
                    grown.translated(-selection.geometry.topLeft()), false, keepAlpha);
    else
        BlendOn(fill, fill.GetRect(), choice.mode, result, result.GetRect(), choice.opacity, keepAlpha);
    pixels.made = true;
    pixels.fits = old.GetSize() == oldRect.size();
    pixels.old = old;
    pixels.oldRect = oldRect;
    pixels.result = result;
    pixels.grown = grown;
    return pixels;
}

// The step over the pixels; its command's first redo writes the result into
// the target when repaint is set, else only announces it.
PathFillStep PathFillStepOf(KLDocumentInterface* document, unsigned index, bool toMask, const PathFillPixels& pixels,
                            bool repaint)
{
    if (!pixels.made)
        return PathFillStep();
    if (toMask)
        return PathFillMakeStep<LayerMaskPaintCommand, LayerMaskPaintCommandData>(
            document, index, pixels.old, pixels.oldRect, pixels.result, pixels.grown, repaint);
    return PathFillMakeStep<LayerPaintCommand, LayerPaintCommandData>(document, index, pixels.old, pixels.oldRect,
                                                                      pixels.result, pixels.grown, repaint);
}

// Puts the result into the target as the command's first redo would, at the
// cost of sharing tiles: where the target keeps its rectangle, its tiles
// wholly inside take the result's and its edge tiles the visible pixels
// (their hidden padding stays, as a Source composition leaves it); where it
// grows, the result replaces it, whose padding is that of the blank grown
// image the redo would compose into.
void PathFillWrite(KLDocumentInterface* document, unsigned index, bool toMask, const PathFillPixels& pixels)
{
    {
        KLDocumentLayerLockerForWrite locker(document, index);
        PathFillImage* target = toMask ? document->GetMaskImage(index) : document->GetLayerImage(index);
        if (!target)
            return;
        if (pixels.grown == pixels.oldRect)
            PathFillPlaceOld(*target, pixels.result, pixels.grown, pixels.grown);
        else
            *target = pixels.result;
    }
    if (pixels.grown == pixels.oldRect)
        return;
    if (toMask)
        document->SetMaskOffset(index, pixels.grown.topLeft());
    else
        document->SetLayerOffset(index, pixels.grown.topLeft());
}
} // namespace

PathFillStep MakePathFillCommand(KLDocumentInterface* document, unsigned index, bool toMask, QPainterPath path,
                                 const PathFillChoice& choice)
{
    return PathFillStepOf(document, index, toMask, PathFillCompute(document, index, toMask, path, choice), true);
}

PathFillStep RunPathFillCommand(KLDocumentInterface* document, unsigned index, bool toMask,
                                const QPainterPath& path, const PathFillChoice& choice)
{
    // What the job threw, thrown again here; QtConcurrent would lose it.
    std::exception_ptr failure;
    QFutureWatcher<PathFillPixels> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&failure, document, index, toMask, path, choice] {
        try
        {
            return PathFillCompute(document, index, toMask, path, choice);
        }
        catch (...)
        {
            failure = std::current_exception();
            return PathFillPixels();
        }
    }));
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const PathFillPixels pixels = watcher.result();
    if (failure)
        std::rethrow_exception(failure);
    // A target whose tiles do not line up is left to the first redo.
    PathFillStep step = PathFillStepOf(document, index, toMask, pixels, !pixels.fits);
    if (step.command && pixels.fits)
    {
        PathFillWrite(document, index, toMask, pixels);
        document->Recompose(pixels.grown);
    }
    return step;
}
