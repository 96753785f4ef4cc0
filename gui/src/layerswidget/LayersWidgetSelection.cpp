// The layers panel's operations on the selected pixels: deleting them from a
// layer or its mask (the Delete key, the fill tools) and copying them into a
// new layer (Ctrl+J). Both work on copies of the layer or mask that share
// their tiles, change them through a selection modifier and hand the result
// to the document through undoable commands.
#include "LayersWidget.h"

#include "CommandMacro.h"
#include "KLBlender.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLLayerNameHelper.h"
#include "KLLayersListView.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLSelectionModifier.h"
#include "KLUndefinedOperationProgress.h"
#include "KeloUndoStack.h"
#include "LayerCreateCommand.h"
#include "LayerCreateCommandData.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "LayersWidgetGuard.h"
#include "VNApplication.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QMainWindow>

namespace
{
using SelectionOpsImage = KLImage<KLRGBA32i, 128, 128>;
using SelectionOpsCopyModifier = KLBlend::KLSelectionModifier<KLRGBA32i, LayersWidget::SelectedLayerPixels, KLRGBA32i>;
using SelectionOpsLayerModifier = KLBlend::KLSelectionPixelModifier<KLRGBA32i, LayersWidget::DeleteLayerPixel, KLRGBA32i>;
using SelectionOpsMaskModifier = KLBlend::KLSelectionPixelModifier<KLRGBA32i, LayersWidget::DeleteMaskPixel, KLRGBA32i>;
// The paint steps' mode: the source's pixels replace the destination's.
constexpr unsigned kSelectionOpsSourceMode = 3;

// The selection as one moment saw it: its mask (tiles shared), the mask's
// rectangle and the bounding rectangle of the selected pixels, both in
// document coordinates.
struct SelectionOpsSnapshot
{
    SelectionOpsImage mask;
    QRect geometry;
    QRect bounding;
};

SelectionOpsSnapshot SelectionOpsCopy(KLDocumentInterface* document)
{
    const KLDocumentSelectionLockerForRead locker(document);
    return {document->GetSelectionMask(), document->GetSelectionGeometry(), document->GetSelectionBoundingRect()};
}

// The one selected layer row of the view, or -1.
int SelectionOpsSelectedRow(VNDocumentView* view)
{
    QItemSelectionModel* selection = view->GetLayerSelection();
    const QModelIndexList rows = selection ? selection->selectedRows(0) : QModelIndexList();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// The rows of one selection modifier over the two images, and then the
// caller's further work on the result. A large layer takes seconds, so both
// run on the pool behind the progress dialog. False when the work did not
// end.
template <class Modifier, class Then = void (*)()>
bool SelectionOpsRun(SelectionOpsImage& modified, const SelectionOpsImage& selection, const QRect& modifiedRect,
                     const QRect& selectionRect, const Then& then = [] {})
{
    return KLRunBehindUndefinedProgress(
        [&] {
            Modifier modifier;
            const int rows = KLBlend::KLSelectionRowCount<Modifier>(modified, selection, modifiedRect, selectionRect);
            KLBlend::KLSelectionRowRunner<Modifier> runner(&modifier, modified, selection, modifiedRect,
                                                           selectionRect);
            for (int row = 0; row < rows; ++row)
                runner.Step();
            then();
        },
        KLMdiArea::MainWindow());
}

// What an operation started on: the panel, its view and the view's document.
// The wait for the operation's rows runs events, in which the panel may go or
// be given another view, the view another document, or the document may
// close; the operation goes on only while none of that happened.
class SelectionOpsWatch
{
public:
    // panelView is the panel's own view member, read only while the panel is there.
    SelectionOpsWatch(LayersWidget* panel, const QPointer<VNDocumentView>& panelView, KLDocumentInterface* document)
        : m_panel(panel)
        , m_panelView(panelView)
        , m_view(panelView)
        , m_document(document)
    {
    }

    bool Holds() const
    {
        if (!m_panel || !m_document || !m_view || m_panelView != m_view)
            return false;
        const KLDocumentModel* model = m_view->GetModel();
        return model && model->GetDocument() == m_document;
    }

private:
    const QPointer<LayersWidget> m_panel;
    const QPointer<VNDocumentView>& m_panelView;
    const QPointer<VNDocumentView> m_view;
    const QPointer<KLDocumentInterface> m_document;
};

// The tiles of image over rect, shared with it, as undo or redo pixels.
template <class Setter>
void SelectionOpsSetTiles(const SelectionOpsImage& image, const QRect& rect, Setter set)
{
    QRect inTiles;
    const SelectionOpsImage tiles = image.GetTiles(rect, &inTiles);
    set(tiles, inTiles);
}

// The stored image of a layer or of its mask, read or written under the
// layer's lock; null when it is gone.
SelectionOpsImage* SelectionOpsLayerOf(KLDocumentInterface* document, unsigned int index)
{
    return document->GetLayerImage(index);
}

SelectionOpsImage* SelectionOpsMaskOf(KLDocumentInterface* document, unsigned int index)
{
    return document->GetMaskImage(index);
}

using SelectionOpsReader = SelectionOpsImage* (*)(KLDocumentInterface*, unsigned int);

// A copy of the layer's image or mask taken under its read lock; false when
// it is gone.
bool SelectionOpsCopyImage(KLDocumentInterface* document, unsigned int index, SelectionOpsReader read,
                           SelectionOpsImage& copy)
{
    const KLDocumentLayerLockerForRead locker(document, index);
    const SelectionOpsImage* image = read(document, index);
    if (!image)
        return false;
    copy = *image;
    return true;
}

// The selection taken out of a copy of the layer's image or mask lying at
// targetRect and the copy put in the image's place, and the paint step's data
// holding the changed part before and after, for a step that does not paint
// its first redo; null when the selection misses it, the image is gone or
// the watch no longer holds.
template <class Modifier, class Data>
std::unique_ptr<Data> SelectionOpsDeleteInPlace(KLDocumentInterface* document, unsigned int index,
                                                SelectionOpsReader read, SelectionOpsImage& copy,
                                                const QRect& targetRect, const SelectionOpsSnapshot& selection,
                                                const SelectionOpsWatch& watch)
{
    const QRect changed = selection.geometry & targetRect;
    if (changed.isEmpty())
        return nullptr;
    const QPoint shift = selection.geometry.topLeft() - targetRect.topLeft();
    const QRect bounding = selection.bounding.translated(-selection.geometry.topLeft());
    if (!SelectionOpsRun<Modifier>(copy, selection.mask, bounding.translated(shift), bounding) || !watch.Holds())
        return nullptr;

    auto data = std::make_unique<Data>();
    data->SetLayerID(index);
    {
        const KLDocumentLayerLockerForRead locker(document, index);
        const SelectionOpsImage* current = read(document, index);
        if (!current)
            return nullptr;
        data->SetUndoGeometry(targetRect);
        const QRect inTarget = changed.translated(-targetRect.topLeft());
        SelectionOpsSetTiles(*current, inTarget, [&](const SelectionOpsImage& tiles, const QRect& rect) {
            data->SetUndoImage(tiles, rect);
        });
        SelectionOpsSetTiles(copy, inTarget, [&](const SelectionOpsImage& tiles, const QRect& rect) {
            data->SetRedoImage(tiles, rect);
        });
        data->SetRedoGeometry(changed);
    }
    // The copy differs from the image only where the step changes it, so it
    // is the step's result: its tiles take the image's place and the changed
    // part is recomposed, and the step's first redo need not copy every
    // changed pixel again on the GUI thread.
    {
        const KLDocumentLayerLockerForWrite locker(document, index);
        SelectionOpsImage* current = read(document, index);
        if (!current)
            return nullptr;
        *current = copy;
    }
    document->Recompose(changed);
    return data;
}

// The new layer, still empty, takes the pixels its paint step would give it
// (made, lying at rect) and that part is recomposed, so that the step need
// not paint its first redo on the GUI thread. False, with nothing done, when
// the layer is not the empty one the step expects.
bool SelectionOpsPlaceNewLayer(KLDocumentInterface* document, unsigned int index, const SelectionOpsImage& made,
                               const QRect& rect)
{
    {
        const KLDocumentLayerLockerForWrite locker(document, index);
        SelectionOpsImage* pixels = document->GetLayerImage(index);
        if (!pixels || !pixels->GetSize().isEmpty() ||
            document->GetLayerType(index) != KLDocumentInterface::RasterLayer)
            return false;
        *pixels = made;
    }
    document->SetLayerOffset(index, rect.topLeft());
    document->Recompose(rect);
    return true;
}
} // namespace

void LayersWidget::PushOrRun(std::unique_ptr<KeloCommand> command, std::unique_ptr<KeloCommandData> data)
{
    KeloUndoStack* stack = m_pDocumentView ? m_pDocumentView->GetHistory() : nullptr;
    if (!stack)
    {
        command->redoExec(data.get());
        return;
    }
    command->SetCommandData(data.release());
    // The stack stores a command only after its first redo ran: when that
    // throws, the command is still ours to delete.
    stack->push(command.get());
    command.release();
}

bool LayersWidget::DeleteSelection(const QString& text)
{
    VNDocumentView* view = m_pDocumentView;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document || document->GetLockState() || !document->HasSelection())
        return false;
    const int row = SelectionOpsSelectedRow(view);
    if (row < 0)
        return false;
    const uint index = uint(row) + 1;
    if (model->GetMaskSelected(uint(row)))
        return DeleteSelectionFromMask(document, index, text);
    if (document->GetLayerType(index) != KLDocumentInterface::RasterLayer)
        return true;
    return DeleteSelectionFromLayer(document, index, text);
}

bool LayersWidget::DeleteSelectionFromLayer(KLDocumentInterface* document, unsigned int index, const QString& text)
{
    VNApplication::FlushData();
    const SelectionOpsWatch watch(this, m_pDocumentView, document);
    LayersWidgetGuard::Run([&] {
        const QRect layerRect = document->GetLayerOffset(index);
        const SelectionOpsSnapshot selection = SelectionOpsCopy(document);
        SelectionOpsImage layer;
        if (!SelectionOpsCopyImage(document, index, SelectionOpsLayerOf, layer))
            return;
        auto data = SelectionOpsDeleteInPlace<SelectionOpsLayerModifier, LayerPaintCommandData>(
            document, index, SelectionOpsLayerOf, layer, layerRect, selection, watch);
        if (!data)
            return;
        auto command = std::make_unique<LayerPaintCommand>(document, false);
        command->setText(text);
        PushOrRun(std::move(command), std::move(data));
    });
    return true;
}

bool LayersWidget::DeleteSelectionFromMask(KLDocumentInterface* document, unsigned int index, const QString& text)
{
    VNApplication::FlushData();
    const SelectionOpsWatch watch(this, m_pDocumentView, document);
    LayersWidgetGuard::Run([&] {
        if (!document->HasMask(index))
            return;
        const QRect maskRect = document->GetMaskOffset(index);
        const SelectionOpsSnapshot selection = SelectionOpsCopy(document);
        SelectionOpsImage mask;
        if (!SelectionOpsCopyImage(document, index, SelectionOpsMaskOf, mask))
            return;
        bool grows = false;
        document->GetMaskType(index, grows);

        if (!grows)
        {
            auto data = SelectionOpsDeleteInPlace<SelectionOpsMaskModifier, LayerMaskPaintCommandData>(
                document, index, SelectionOpsMaskOf, mask, maskRect, selection, watch);
            if (!data)
                return;
            auto command = std::make_unique<LayerMaskPaintCommand>(document, false);
            command->setText(text);
            PushOrRun(std::move(command), std::move(data));
            return;
        }

        // The mask first grows to cover the selection; its new area starts
        // fully opaque.
        const QRect canvas(QPoint(0, 0), document->GetSize());
        const QRect grown = ((canvas | maskRect) & selection.geometry) | maskRect;
        SelectionOpsImage enlarged;
        try
        {
            enlarged = SelectionOpsImage(unsigned(grown.width()), unsigned(grown.height()));
            enlarged.Fill(KLRGBA32i(0xff000000u));
            BlendOn(mask, mask.GetRect(), 3u, enlarged, QRect(maskRect.topLeft() - grown.topLeft(), maskRect.size()),
                    1.0, false);
        }
        catch (const std::exception&)
        {
            KLMessageBox::Warning(this, tr("Operation error"), tr("Cannot remove mask pixels. Unexpected error occurred."),
                                  KLMessageBox::Close, KLMessageBox::Close);
            return;
        }
        const QRect bounding = selection.bounding.translated(-selection.geometry.topLeft());
        const QPoint shift = selection.geometry.topLeft() - grown.topLeft();
        const QRect inEnlarged = bounding.translated(shift);
        if (!SelectionOpsRun<SelectionOpsMaskModifier>(enlarged, selection.mask, inEnlarged, bounding) ||
            !watch.Holds())
            return;

        SelectionOpsImage old;
        {
            const KLDocumentLayerLockerForWrite locker(document, index);
            SelectionOpsImage* current = document->GetMaskImage(index);
            if (!current)
                return;
            old = *current;
            *current = enlarged;
        }
        document->SetMaskOffset(index, grown.topLeft());
        const QRect changed = selection.geometry & grown;
        if (!changed.isEmpty())
            document->Recompose(changed);

        auto data = std::make_unique<LayerMaskPaintCommandData>();
        data->SetLayerID(index);
        {
            const KLDocumentLayerLockerForRead locker(document, index);
            const SelectionOpsImage* current = document->GetMaskImage(index);
            if (!current)
                return;
            data->SetUndoGeometry(maskRect);
            // The old mask's pixels sit where the grown mask's did: the undo
            // lays the cut's corner on that of the changed part of the old
            // rectangle.
            const QRect inGrown = changed.translated(-grown.topLeft());
            SelectionOpsSetTiles(old, inGrown, [&](const SelectionOpsImage& tiles, const QRect& rect) {
                data->SetUndoImage(tiles, rect);
            });
            SelectionOpsSetTiles(*current, inGrown, [&](const SelectionOpsImage& tiles, const QRect& rect) {
                data->SetRedoImage(tiles, rect);
            });
            data->SetRedoGeometry(changed);
        }
        auto command = std::make_unique<LayerMaskPaintCommand>(document, false);
        command->setText(text);
        PushOrRun(std::move(command), std::move(data));
    });
    return true;
}

void LayersWidget::OnNewLayerBySelection()
{
    VNDocumentView* view = m_pDocumentView;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document || document->GetLockState())
        return;
    if (!document->HasSelection())
    {
        m_pLayersList->OnDuplicateLayerSilent();
        return;
    }
    const int row = SelectionOpsSelectedRow(view);
    if (row < 0)
        return;
    const uint index = uint(row) + 1;
    if (document->GetLayerType(index) != KLDocumentInterface::RasterLayer)
        return;
    VNApplication::FlushData();

    const SelectionOpsWatch watch(this, m_pDocumentView, document);
    LayersWidgetGuard::Run([&] {
        const QRect layerRect = document->GetLayerOffset(index);
        const SelectionOpsSnapshot selection = SelectionOpsCopy(document);
        const QRect copied = layerRect & selection.bounding;
        if (copied.isEmpty())
            return;
        const QRect bounding = selection.bounding.translated(-selection.geometry.topLeft());
        const QPoint shift = selection.geometry.topLeft() - layerRect.topLeft();
        SelectionOpsImage layer;
        {
            const KLDocumentLayerLockerForRead locker(document, index);
            const SelectionOpsImage* image = document->GetLayerImage(index);
            if (!image)
                return;
            layer = *image;
        }
        // The step's data keeps the copied part as tiles shared with the
        // layer copy; the new layer's own pixels are made from them on the
        // pool as the paint step's first redo would make them.
        SelectionOpsImage tiles;
        QRect inTiles;
        SelectionOpsImage made;
        const auto make = [&] {
            tiles = layer.GetTiles(copied.translated(-layerRect.topLeft()), &inTiles);
            made = SelectionOpsImage(unsigned(copied.width()), unsigned(copied.height()));
            BlendOn(tiles, inTiles, kSelectionOpsSourceMode, made, made.GetRect(), 1.0, false);
        };
        if (!SelectionOpsRun<SelectionOpsCopyModifier>(layer, selection.mask, bounding.translated(shift), bounding,
                                                       make) ||
            !watch.Holds())
            return;

        QItemSelectionModel* layerSelection = view->GetLayerSelection();
        auto createData =
            std::make_unique<LayerCreateCommandData>(layerSelection, LayerCreateCommandData::RasterLayer, -1);
        createData->SetLayerId(index);
        createData->SetBlendMode(0);
        createData->SetOpacity(1.0);
        createData->SetLayerName(KLLayerNameHelper::MakeDefaultName(document, KLLayerNameHelper::MakeNew, index));
        auto create = std::make_unique<LayerCreateCommand>(document, true);

        auto paintData = std::make_unique<LayerPaintCommandData>();
        paintData->SetLayerID(index);
        paintData->SetUndoGeometry(QRect());
        paintData->SetUndoImage(SelectionOpsImage(), QRect());
        paintData->SetRedoImage(tiles, inTiles);
        paintData->SetRedoGeometry(copied);

        {
            const CommandMacro macro(view->GetHistory(), tr("Past selection as new layer"));
            PushOrRun(std::move(create), std::move(createData));
            const bool placed = SelectionOpsPlaceNewLayer(document, index, made, copied);
            PushOrRun(std::make_unique<LayerPaintCommand>(document, !placed), std::move(paintData));
        }

        if (layerSelection)
        {
            layerSelection->clear();
            layerSelection->setCurrentIndex(model->index(int(index) - 1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Current);
        }
    });
}
