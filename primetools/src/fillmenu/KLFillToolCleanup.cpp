// Clean up alpha: the selected layer becomes opaque where the selection
// reaches (everywhere without one), its colour bytes kept. The cleaned image
// is written at once; the undo step then records pixels already in place.
#include "KLFillToolOperations.h"

#include "IDocumentView.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLUndefinedOperationProgress.h"
#include "KeloUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "VNDocumentView.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QItemSelectionModel>

#include <memory>

namespace
{
constexpr unsigned kCleanupOpaqueSource = 91;
constexpr unsigned kCleanupAlphaKeep = 92;

// Makes every pixel of the listed tiles of image opaque, the tiles spread
// over the pool. Each tile is detached first, so the images it was shared
// with keep their pixels; each call of the functor writes one block of
// pixels of its tile, blocks is the list of their first indexes.
void CleanupTiles(KLFillImage& image, QVector<QPoint> tiles, const QVector<int>& blocks)
{
    QtConcurrent::blockingMap(tiles, [&image, &blocks](const QPoint& tile) {
        KLFillImage::Tile* slot = image.GetTile(quint32(tile.x()), quint32(tile.y()));
        KLTileWriteLock lock(slot->data());
        const KLFillTool::CleanupAlpha cleanup(lock.Data());
        for (int first : blocks)
            cleanup(first);
    });
}

// The tiles of the tile rectangle, row by row.
QVector<QPoint> CleanupTileList(const QRect& tiles)
{
    QVector<QPoint> list;
    for (int ty = tiles.top(); ty <= tiles.bottom(); ++ty)
        for (int tx = tiles.left(); tx <= tiles.right(); ++tx)
            list << QPoint(tx, ty);
    return list;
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

KLFillImage KLFillTool::CleanupAlphaOperation::CleanupImage(const QVector<int>& indexes, CleanupAlphaOperation data)
{
    if (data.boundingRect.isEmpty())
    {
        const QRect all(0, 0, int(data.layerImage.GetTilesAcross()), int(data.layerImage.GetTilesDown()));
        CleanupTiles(data.layerImage, CleanupTileList(all), indexes);
        return data.layerImage;
    }
    KLFillImage work = data.layerImage;
    const QRect inLayer = data.boundingRect.translated(data.offset);
    const QRect area = inLayer & work.GetRect();
    if (!area.isEmpty())
    {
        const QRect tiles(QPoint(area.left() / 128, area.top() / 128), QPoint(area.right() / 128, area.bottom() / 128));
        CleanupTiles(work, CleanupTileList(tiles), indexes);
    }
    BlendOn(data.selection, data.boundingRect, kCleanupAlphaKeep, work, inLayer, 1.0, false);
    BlendOn(work, inLayer, kCleanupOpaqueSource, data.layerImage, inLayer, 1.0, false);
    return data.layerImage;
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
        auto command = std::make_unique<LayerPaintCommand>(document, false);
        command->SetCommandData(data.release());
        command->setText(text);
        if (KeloUndoStack* stack = GetHistory())
            stack->push(command.release());
    });
}
