/*
 * Take copies the document's state into parallel lists, where entry i of each per-layer list
 * belongs to layer i + 1. Images are cloned under read locks, so a snapshot taken before a command
 * can be set against one taken after it. The comparison goes through the plain values and the
 * selection first and reaches the layers' pixels only when those agree.
 */
#pragma once
// Everything of a test document that the canvas commands change: canvas
// size, resolution, state, every layer's rectangle, pixels, mask rectangle
// and mask pixels, the text transformations, the selection and the paths.
// Two snapshots compare equal when all of it is the same.

#include "HistoryFixture.h"
#include "KLDocumentLockers.h"
#include "KLPathsListModel.h"

#include <QtGui/QMatrix4x4>

struct DocumentSnapshot
{
    using Image = HistoryFixture::Image;

    QSize canvas;
    int dpi = 0;
    int state = 0;
    QList<QRect> rects;
    QList<QRect> maskRects;
    QList<Image> images;
    QList<Image> masks;
    QList<QMatrix4x4> textTransforms;
    Image selection;
    QPoint selectionOffset;
    QList<KLPath> paths;

    static DocumentSnapshot Take(KLDocumentInterface* document)
    {
        DocumentSnapshot taken;
        taken.canvas = document->GetSize();
        taken.dpi = document->GetDPI();
        taken.state = document->GetDocumentState();
        // Index 0 is left out: with a count of 3, layers 1 and 2 become entries 0 and 1.
        for (uint index = 1; index < document->GetLayersCount(); ++index)
        {
            taken.rects << document->GetLayerOffset(index);
            taken.maskRects << document->GetMaskOffset(index);
            taken.textTransforms << document->GetTextLayerTransformation(index);
            // Held to the end of this pass, so both image pointers are fetched and cloned under
            // the lock.
            KLDocumentLayerLockerForRead locker(document, index);
            const KLDocumentInterface* reader = document;
            const Image* image = reader->GetLayerImage(index);
            const Image* mask = reader->GetMaskImage(index);
            // A missing image still adds an empty one; otherwise later entries would shift and no
            // longer match their layer.
            taken.images << (image ? image->Clone() : Image());
            taken.masks << (mask ? mask->Clone() : Image());
        }
        {
            KLDocumentSelectionLockerForRead locker(document);
            taken.selection = document->GetSelectionMask().Clone();
            taken.selectionOffset = document->GetSelectionMaskOffset();
        }
        taken.paths = document->GetPathListModel()->GetPaths();
        return taken;
    }

    bool operator==(const DocumentSnapshot& other) const
    {
        if (canvas != other.canvas || dpi != other.dpi || state != other.state || rects != other.rects
            || maskRects != other.maskRects || textTransforms != other.textTransforms || paths != other.paths
            || selectionOffset != other.selectionOffset || !HistoryFixture::SamePixels(selection, other.selection))
            return false;
        // Equal rects already mean equal layer counts, so for snapshots made by Take the index is
        // in range in other's lists too.
        for (int i = 0; i < images.size(); ++i)
        {
            if (!HistoryFixture::SamePixels(images[i], other.images[i])
                || !HistoryFixture::SamePixels(masks[i], other.masks[i]))
                return false;
        }
        return true;
    }
};
