// Clean up alpha: the selected layer becomes opaque where the selection
// reaches (everywhere without one), its colour bytes kept. The cleaned image
// is written at once; the undo step then records pixels already in place.
#include "KLFillToolOperations.h"

#include "CommandHandOver.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLParallelFor.h"
#include "KLUndefinedOperationProgress.h"
#include "KeloUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QMainWindow>

#include <algorithm>
#include <memory>

namespace
{
// Whether a pixel of rows top to bottom, columns left to right of a tile
// (tile coordinates) is selected (its selection value in the high byte of
// selected is not 0) and not opaque. Without a selection every pixel counts as
// selected.
bool CleanupTileNeedsWork(const quint32* pixels, const quint32* selected, const QRect& part)
{
    quint32 needs = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
    {
        for (int x = part.left(); x <= part.right(); ++x)
        {
            const int at = y * KLFillToolTiles::Side + x;
            const bool chosen = !selected || selected[at] >> 24 != 0;
            needs |= quint32(chosen) & quint32(pixels[at] >> 24 != 255);
        }
    }
    return needs != 0;
}

// Stores the tile in slot as changed by change(buffer), the buffer holding its
// pixels (original, under the caller's lock), as a new tile: the images it was
// shared with keep theirs.
template <class Change>
void CleanupStore(KLFillImage::Tile& slot, KLTileReadLock& lock, const quint32* original, Change change)
{
    KLFillToolTiles::Buffer buffer(original, original + KLFillToolTiles::Pixels);
    change(buffer);
    const KLFillImage::Tile changed = KLFillToolTiles::ChangedTile(original, buffer);
    lock.Release();
    if (changed.constData())
        slot = changed;
}

// Whether a pixel of the part (tile coordinates) has a selection value.
bool CleanupAnySelected(const KLFillToolTiles::Buffer& selected, const QRect& part)
{
    quint32 any = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            any |= selected[size_t(y * KLFillToolTiles::Side + x)] >> 24;
    return any != 0;
}
} // namespace

void KLFillTool::CleanupAlpha::operator()(int first) const
{
    // The alpha is the high byte of each little-endian pixel word.
    quint32* pixel = reinterpret_cast<quint32*>(m_memory) + first;
    for (int i = 0; i < BlockPixels; ++i)
        pixel[i] |= 0xFF000000u;
}

void KLFillTool::CleanupAlphaOperation::Process()
{
    try
    {
        KLFillToolHooks::BeforeProcess();
        QVector<int> blocks;
        for (int first = 0; first < KLTileData::Bytes / 4; first += CleanupAlpha::BlockPixels)
            blocks << first;
        result = CleanupImage(blocks, *this);
    }
    catch (...)
    {
        failed = true;
    }
}

// A tile whose pixels are all as the clean-up would leave them stays as it is
// (shared with the document), so only tiles that change are duplicated. Rows
// of tiles are cleaned on the pool at once, each tile by one thread with
// buffers of that row's own: a tile's blocks are not spread further, since
// cleaning one takes microseconds, handing it to the pool and waiting for it
// far longer on a busy machine. Without a selection every pixel of every tile
// becomes opaque, the edge padding too. With one, a pixel of the selected area
// inside the layer becomes opaque where its selection value is not 0 (or
// where the selection mask has no pixel for it), as composing the opaque
// tiles through the selection and back onto the layer would; tiles whose part
// of the area is wholly unselected are not read.
KLFillImage KLFillTool::CleanupAlphaOperation::CleanupImage(const QVector<int>& indexes, CleanupAlphaOperation data)
{
    using namespace KLFillToolTiles;
    KLFillImage& layer = data.layerImage;
    if (data.boundingRect.isEmpty())
    {
        const QRect whole(0, 0, Side, Side);
        KLParallelFor(int(layer.GetTilesDown()), [&](int row) {
            for (quint32 column = 0; column < layer.GetTilesAcross(); ++column)
            {
                KLFillImage::Tile& slot = *layer.GetTile(column, quint32(row));
                KLTileReadLock lock(slot.constData());
                const auto* original = reinterpret_cast<const quint32*>(lock.Data());
                if (!CleanupTileNeedsWork(original, nullptr, whole))
                    continue;
                CleanupStore(slot, lock, original, [&indexes](Buffer& buffer) {
                    const CleanupAlpha cleanup(reinterpret_cast<char*>(buffer.data()));
                    std::for_each(indexes.begin(), indexes.end(), cleanup);
                });
            }
        });
        return layer;
    }
    const QRect area = data.boundingRect.translated(data.offset) & layer.GetRect();
    if (area.isEmpty())
        return layer;
    const QPoint toMask = -data.offset;
    const int top = area.top() / Side;
    KLParallelFor(area.bottom() / Side - top + 1, [&](int index) {
        const int row = top + index;
        Buffer mask(Pixels);
        for (int column = area.left() / Side; column <= area.right() / Side; ++column)
        {
            const QRect part = TileRect(column, row) & area;
            const QRect inTile = part.translated(-column * Side, -row * Side);
            std::fill(mask.begin(), mask.end(), 0xFFFFFFFFu);
            GatherMask(data.selection, part, toMask, mask);
            if (!CleanupAnySelected(mask, inTile))
                continue;
            KLFillImage::Tile& slot = *layer.GetTile(quint32(column), quint32(row));
            KLTileReadLock lock(slot.constData());
            const auto* original = reinterpret_cast<const quint32*>(lock.Data());
            if (!CleanupTileNeedsWork(original, mask.data(), inTile))
                continue;
            CleanupStore(slot, lock, original, [&mask, &inTile](Buffer& buffer) {
                for (int y = inTile.top(); y <= inTile.bottom(); ++y)
                {
                    for (int x = inTile.left(); x <= inTile.right(); ++x)
                    {
                        const int at = y * Side + x;
                        buffer[size_t(at)] |= mask[size_t(at)] >> 24 != 0 ? 0xFF000000u : 0u;
                    }
                }
            });
        }
    });
    return layer;
}

void KLFillTool::OnCleanupAlpha()
{
    KLDocumentInterface* document = GetDocument();
    VNDocumentView* view = GetView();
    const QList<int> indexes = GetSelectedLayerIndexes();
    if (!document || !view || indexes.isEmpty())
        return;
    RunOnce([&] {
        const uint index = uint(indexes.first());
        const QRect layerRect = document->GetLayerOffset(index);
        CleanupAlphaOperation operation;
        KLFillImage old;
        {
            KLDocumentLayerLockerForRead locker(document, index);
            const KLFillImage* image = document->GetLayerImage(index);
            if (!image)
                return;
            old = *image;
        }
        QRect selectionRect;
        {
            const KLDocumentSelectionLockerForRead locker(document);
            selectionRect = document->GetSelectionGeometry();
            operation.selection = document->GetSelectionMask();
            if (document->HasSelection())
                operation.boundingRect = document->GetSelectionBoundingRect().translated(-selectionRect.topLeft());
        }
        operation.layerImage = old;
        operation.offset = selectionRect.topLeft() - layerRect.topLeft();
        {
            KLUndefinedOperationProgressTemplate<CleanupAlphaOperation> progress(&operation,
                                                                                 KLMdiArea::MainWindow());
            progress.SetProgressLabel(tr("Clean up alpha:"));
            progress.Execute();
        }
        if (operation.failed)
        {
            KLMessageBox::Critical(view, tr("Operation error"), tr("Cannot cleans up alpha. Unexpected error occurred."),
                                   KLMessageBox::Close, KLMessageBox::Close);
            return;
        }
        {
            KLDocumentLayerLockerForWrite locker(document, index);
            if (KLFillImage* image = document->GetLayerImage(index))
                *image = operation.result;
        }
        QRect recompose(QPoint(0, 0), document->GetSize());
        if (document->HasSelection())
            recompose = selectionRect & layerRect;
        if (!recompose.isEmpty())
            document->Recompose(recompose);
        PushLayerChange(old, tr("Clean up alpha"));
    });
}

void KLFillTool::PushLayerChange(const KLFillImage& oldImage, const QString& text)
{
    KLDocumentInterface* document = GetDocument();
    VNDocumentView* view = GetView();
    QItemSelectionModel* layers = view ? view->GetLayerSelection() : nullptr;
    const QModelIndexList rows = layers ? layers->selectedRows(0) : QModelIndexList();
    if (!document || rows.isEmpty())
        return;
    KLFillToolGuarded([&] {
        const uint index = uint(rows.first().row()) + 1;
        const QRect layerRect = document->GetLayerOffset(index);
        auto data = std::make_unique<LayerPaintCommandData>();
        data->SetLayerID(index);
        {
            KLDocumentLayerLockerForRead locker(document, index);
            const KLFillImage* current = document->GetLayerImage(index);
            if (!current)
                return;
            data->SetUndoGeometry(layerRect);
            if (document->HasSelection())
            {
                const QRect changed = document->GetSelectionGeometry() & layerRect;
                const QRect inLayer = changed.translated(-layerRect.topLeft());
                QRect undoRect;
                QRect redoRect;
                const KLFillImage undo = oldImage.GetTiles(inLayer, &undoRect);
                const KLFillImage redo = current->GetTiles(inLayer, &redoRect);
                data->SetUndoImage(undo, undoRect);
                data->SetRedoImage(redo, redoRect);
                data->SetRedoGeometry(changed);
            }
            else
            {
                data->SetRedoGeometry(layerRect);
                data->SetUndoImage(oldImage, QRect());
                data->SetRedoImage(*current, QRect());
            }
        }
        KLFillToolHooks::BeforeRecord(text);
        std::unique_ptr<KeloCommand> command = std::make_unique<LayerPaintCommand>(document, false);
        command->SetCommandData(data.release());
        command->setText(text);
        // The layer holds the result already: without a history nothing is recorded.
        if (KeloUndoStack* stack = GetHistory())
            HandOverCommand(stack, command, nullptr);
    });
}
