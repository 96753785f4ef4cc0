#include "VNStrokeCommit.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLSelectionMaskHelper.h"

namespace VNStrokeCommit
{
namespace
{
int CommitFloor(int v)
{
    return v / 128 - (v % 128 < 0 ? 1 : 0);
}

// The tiles that cover rect, in tile units.
QRect CommitTiles(const QRect& rect)
{
    return QRect(QPoint(CommitFloor(rect.left()), CommitFloor(rect.top())),
                 QPoint(CommitFloor(rect.right()), CommitFloor(rect.bottom())));
}

QPoint CommitTileOf(const QPoint& point)
{
    return QPoint(CommitFloor(point.x()), CommitFloor(point.y()));
}
} // namespace

void RemoveToolLayer(KLDocumentInterface* document, bool toMask, int index)
{
    if (!document)
        return;
    if (toMask)
    {
        document->RemoveAdditionalMask(uint(index));
        document->SetAdditionalLayerParams(uint(index), nullptr);
    }
    else
    {
        document->RemoveAdditionalLayer(uint(index));
    }
}

Change Commit(KLDocumentInterface* document, bool toMask, int index, const QRect& dirty)
{
    Change change;
    if (!document)
        return change;
    const uint i = uint(index);
    QRect r = dirty & QRect(0, 0, document->GetWidth(), document->GetHeight());
    if (!r.isEmpty() && document->HasSelection())
    {
        // The tool image lies at its own offset: the rectangle goes there and back.
        const QRect at = toMask ? document->GetAdditionalMaskRect(i) : document->GetAdditionalLayerRect(i);
        if (toMask)
            document->LockAdditionalMaskForRead(i);
        else
            document->LockAdditionalLayerForRead(i);
        const Image* image = toMask ? document->GetAdditionalMask(i) : document->GetAdditionalLayer(i);
        const QRect crossed = image ? KLSelectionMaskHelper::CrossSelection(*image, r.translated(-at.topLeft()))
                                    : QRect();
        if (toMask)
            document->UnlockAdditionalMask(i);
        else
            document->UnlockAdditionalLayer(i);
        r = crossed.isEmpty() ? QRect() : crossed.translated(at.topLeft()) & document->GetSelectionBoundingRect();
    }
    if (r.isEmpty())
    {
        RemoveToolLayer(document, toMask, index);
        return change;
    }
    const QRect L = toMask ? document->GetMaskOffset(i) : document->GetLayerOffset(i);
    // Everything that takes the layer's lock itself is read before the read
    // locker: the layer locks are not recursive.
    const Image S = toMask ? document->GetAdditionalMaskSource(i) : document->GetAdditionalLayerSource(i);
    const QRect SR = toMask ? document->GetAdditionalMaskSourceRect(i) : document->GetAdditionalLayerSourceRect(i);
    QRect redo = r;
    QPoint origin;
    if (!L.isEmpty())
    {
        const QRect tiles = CommitTiles(r.translated(-L.topLeft()));
        origin = L.topLeft();
        if (tiles.left() < 0)
            redo.setLeft(origin.rx() = L.left() + 128 * tiles.left());
        if (tiles.top() < 0)
            redo.setTop(origin.ry() = L.top() + 128 * tiles.top());
    }
    else
    {
        // A layer without pixels still has an offset (a move may have set
        // it), and the source lies on the tile grid of that offset: the new
        // origin is the corner of the source's tile under the stroke, so that
        // its tiles land where they were painted.
        origin = SR.topLeft() + 128 * CommitTileOf(r.topLeft() - SR.topLeft());
        redo.setTopLeft(origin);
    }
    r = redo;
    const QRect X = r & L;
    bool maskType = true;
    if (toMask)
        document->GetMaskType(i, maskType);
    QRect N = L.isEmpty() ? r : L.united(r);
    N.setTopLeft(origin);
    Image NI(uint(N.width()), uint(N.height()));
    if (toMask)
        NI.Fill(KLRGBA32i(maskType ? 0xFF000000u : 0u));
    {
        KLDocumentLayerLockerForRead locker(document, i);
        const Image* LI = toMask ? document->GetMaskImage(i) : document->GetLayerImage(i);
        // The layer may have lost its pixels (a mask removed) since the stroke began.
        if (!LI || S.IsEmpty())
        {
            locker.Unlock();
            RemoveToolLayer(document, toMask, index);
            return change;
        }
        if (!X.isEmpty())
            change.undoImage = LI->GetTiles(X.translated(-L.topLeft()), &change.undoImageRect);
        if (!L.isEmpty())
            NI.SetTiles(*LI, CommitTiles(QRect(QPoint(0, 0), L.size())), CommitTileOf(L.topLeft() - origin));
        NI.SetTiles(S, CommitTiles(r.translated(-SR.topLeft())), CommitTileOf(r.topLeft() - origin));
        change.redoImage = S.GetTiles(r.translated(-SR.topLeft()), &change.redoImageRect);
    }
    {
        KLDocumentLayerLockerForWrite locker(document, i);
        Image* target = toMask ? document->GetMaskImage(i) : document->GetLayerImage(i);
        if (target)
            *target = NI;
    }
    // The tool layer goes before anything asks for a composition: one that
    // merged it over the committed pixels would show the stroke twice. A
    // moved origin asks for the whole picture; the stroke's area is asked
    // for in any case, as a composition may have read the layer between the
    // new pixels and the tool layer's removal.
    RemoveToolLayer(document, toMask, index);
    if (toMask)
        document->SetMaskOffset(i, origin);
    else
        document->SetLayerOffset(i, origin);
    document->Recompose(r);
    change.committed = true;
    change.redoGeometry = r;
    change.undoGeometry = L;
    return change;
}
} // namespace VNStrokeCommit
