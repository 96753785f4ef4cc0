#include "KLPathFill.h"

#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDrawHelpers.h"
#include "KeloCommandData.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"

#include <cmath>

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

template <class Command, class Data>
PathFillStep PathFillMakeStep(KLDocumentInterface* document, unsigned index, const PathFillImage& old,
                                          const QRect& oldRect, const PathFillImage& result, const QRect& grown)
{
    auto data = std::make_unique<Data>();
    data->SetUndoImage(old, QRect());
    data->SetRedoImage(result, QRect());
    data->SetUndoGeometry(oldRect);
    data->SetRedoGeometry(grown);
    data->SetLayerID(index);
    PathFillStep step;
    step.command = std::make_unique<Command>(document, true);
    step.data = data.get();
    step.command->SetCommandData(data.release());
    return step;
}
} // namespace

PathFillStep MakePathFillCommand(KLDocumentInterface* document, unsigned index, bool toMask, QPainterPath path,
                                 const PathFillChoice& choice)
{
    const QRectF bounds = path.boundingRect();
    if (!document || path.isEmpty() || !PathFillBoundsUsable(bounds))
        return PathFillStep();
    const PathFillSelection selection = PathFillCopySelection(document);
    if (toMask && !document->HasMask(index))
        return PathFillStep();

    KLDocumentLayerLockerForRead locker(document, index);
    const PathFillImage* image = toMask ? document->GetMaskImage(index) : document->GetLayerImage(index);
    if (!image)
        return PathFillStep();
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
    DrawImage(result, QPainter::CompositionMode_Source, oldRect.topLeft() - grown.topLeft(), old, 1.0, false);

    const bool keepAlpha = !toMask && (document->GetLockFlags(index) & 0x1);
    if (selection.present)
        BlendMaskOn(fill, fill.GetRect(), choice.mode, result, result.GetRect(), choice.opacity, selection.mask,
                    grown.translated(-selection.geometry.topLeft()), false, keepAlpha);
    else
        BlendOn(fill, fill.GetRect(), choice.mode, result, result.GetRect(), choice.opacity, keepAlpha);
    locker.Unlock();

    if (toMask)
        return PathFillMakeStep<LayerMaskPaintCommand, LayerMaskPaintCommandData>(document, index, old, oldRect, result,
                                                                            grown);
    return PathFillMakeStep<LayerPaintCommand, LayerPaintCommandData>(document, index, old, oldRect, result, grown);
}
