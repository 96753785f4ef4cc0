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

// Makes every pixel of one tile of image opaque; a shared tile is detached
// first, so the tiles of the images it shares them with stay as they are.
void CleanupTile(KLFillImage& image, quint32 tx, quint32 ty, QVector<int>& blocks)
{
    KLFillImage::Tile* slot = image.GetTile(tx, ty);
    KLTileWriteLock lock(slot->data());
    char* memory = lock.Data();
    QtConcurrent::blockingMap(blocks, KLFillTool::CleanupAlpha(memory));
}
} // namespace

void KLFillTool::CleanupAlpha::operator()(int first) const
{
    quint8* pixel = reinterpret_cast<quint8*>(m_memory) + 4 * size_t(first) + 3;
    for (int i = 0; i < BlockPixels; ++i, pixel += 4)
        *pixel = 255;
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
    QVector<int> blocks = indexes;
    if (data.boundingRect.isEmpty())
    {
        const quint32 across = data.layerImage.GetTilesAcross();
        const quint32 count = across * data.layerImage.GetTilesDown();
        for (quint32 k = 0; k < count; ++k)
            CleanupTile(data.layerImage, k % across, k / across, blocks);
        return data.layerImage;
    }
    KLFillImage work = data.layerImage;
    const QRect inLayer = data.boundingRect.translated(data.offset);
    const QRect area = inLayer & work.GetRect();
    if (!area.isEmpty())
    {
        for (int ty = area.top() / 128; ty <= area.bottom() / 128; ++ty)
            for (int tx = area.left() / 128; tx <= area.right() / 128; ++tx)
                CleanupTile(work, quint32(tx), quint32(ty), blocks);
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
