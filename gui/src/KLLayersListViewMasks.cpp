// Layer masks and selections from the layer list: the six kinds of new mask,
// removal, enabling and disabling, selections made from a layer's mask or
// transparency, and the list's answers to the document's mask signals.
#include "KLLayersListView.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLSelectionMaskHelper.h"
#include "LayerMaskCreateCommand.h"
#include "LayerMaskCreateCommandData.h"
#include "LayerMaskEnable.h"
#include "LayerMaskRemoveCommand.h"
#include "LayerMaskRemoveCommandData.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "VNDocumentView.h"
#include "private/KLLayerWaitCursor.h"

#include <QtWidgets/QApplication>

#include <memory>

// Picks the kind from the document's state: an existing selection shapes the mask, otherwise the
// whole layer is revealed. Without a document it falls to RevealAll, and the overload below then
// returns without creating anything.
void KLLayersListView::OnCreateMask()
{
    KLDocumentInterface* document = Document();
    OnCreateMask(document && document->HasSelection() ? RevealSelection : RevealAll);
}

void KLLayersListView::OnCreateRevealMask()
{
    OnCreateMask(RevealAll);
}

void KLLayersListView::OnCreateHideMask()
{
    OnCreateMask(HideAll);
}

void KLLayersListView::OnMakeMaskFromTransparency()
{
    OnCreateMask(FromTransparency);
}

void KLLayersListView::OnMakeMaskFromSource()
{
    OnCreateMask(FromSource);
}

void KLLayersListView::OnCreateRevealSelectionMask()
{
    OnCreateMask(RevealSelection);
}

void KLLayersListView::OnCreateHideSelectionMask()
{
    OnCreateMask(HideSelection);
}

// Gathers the pixels or size the new mask is built from into a data object, then pushes one
// undoable command. Three sources exist: the selection mask for the two selection kinds, a bare
// size for an adjustment layer, and the layer's image for the rest. The selection test comes
// first, so an adjustment layer with a selection kind also takes the selection mask.
void KLLayersListView::OnCreateMask(KLLayersListView::MaskType type)
{
    KLLayerWaitCursor cursor;
    const int row = FirstSelectedRow();
    KLDocumentModel* layers = LayersModel();
    KLDocumentInterface* document = Document();
    if (row < 0 || !document)
        return;
    using Data = LayerMaskCreateCommandData;
    // Rows in the list count from 0 while the document numbers layers from 1, so row 2 is layer 3.
    // The model's methods take the row and the document's take this index; mixing them up hits the
    // neighbouring layer.
    const unsigned int index = unsigned(row + 1);
    // The cast goes by numeric value, so the list's MaskType and the command data's MaskType must
    // keep matching values. A kind added to one needs the same value in the other.
    const auto kind = Data::MaskType(type);
    const bool maskType = type == RevealAll || type == FromSource || type == HideSelection;
    std::unique_ptr<Data> data;
    // Starting value for the kinds that follow the layer; the selection branch replaces it,
    // because a selection mask has its own position in the document.
    QPoint offset = document->GetLayerOffset(index).topLeft();
    if (type == RevealSelection || type == HideSelection)
    {
        // Another thread may be changing the selection: copy it under its lock.
        KLDocumentSelectionLockerForRead locker(document);
        data = std::make_unique<Data>(kind, document->GetSelectionMask(), maskType);
        // Read under the same lock as the mask, so that pixels and position belong to the same
        // selection.
        offset = document->GetSelectionMaskOffset();
    }
    else if (document->GetLayerType(index) == KLDocumentInterface::AdjustmentLayer)
    {
        // No layer image is read here, so an adjustment layer cannot fail the null image test that
        // ends the other branch.
        data = std::make_unique<Data>(kind, QSize(-1, -1), maskType);
    }
    else
    {
        // The lock spans both the fetch of the image pointer and its use in the data's
        // constructor, and ends with this block, before the command is pushed.
        KLDocumentLayerLockerForRead locker(document, index);
        const KLDocumentInterface::Image* image = document->GetLayerImage(index);
        if (!image)
            return;
        data = std::make_unique<Data>(kind, *image, maskType);
    }
    data->SetLayerId(index);
    data->SetMaskOffset(offset);
    auto* command = new LayerMaskCreateCommand(document, true, layers);
    command->setText(tr("Create mask"));
    // Up to here the unique_ptr owns the data; release() hands it over together with the command.
    PushCommand(command, data.release());
}

// Reads all that describes the mask, its pixels, offset, enabled state and type, before the
// removal command is pushed, since afterwards the layer no longer has them to read.
void KLLayersListView::OnRemoveMask()
{
    const int row = FirstSelectedRow();
    KLDocumentModel* layers = LayersModel();
    KLDocumentInterface* document = Document();
    if (row < 0 || !document)
        return;
    // The mask is read next: what a tool still holds goes in first.
    CommitAndFlush();
    KLLayerWaitCursor cursor;
    const unsigned int index = unsigned(row + 1);
    KLDocumentInterface::Image mask;
    // A layer whose mask cannot be copied gets no command, so no empty step lands in the undo
    // history.
    if (!document->CopyMaskImage(index, mask))
        return;
    bool maskType = false;
    document->GetMaskType(index, maskType);
    auto* data = new LayerMaskRemoveCommandData;
    data->SetMaskImage(mask);
    data->SetLayerId(index);
    // Offset and enabled state come from the model and so take the row, unlike the calls on the
    // document above, which take row + 1.
    data->SetMaskOffset(layers->GetMaskOffset(unsigned(row)));
    data->SetMaskState(layers->GetMaskEnabled(unsigned(row)));
    data->SetMaskType(maskType);
    auto* command = new LayerMaskRemoveCommand(document, true);
    command->setText(tr("Remove mask"));
    PushCommand(command, data);
}

// Expects the document's layer number, counted from 1. The command holds the layer and the new
// state itself, which is why no data object goes with it.
void KLLayersListView::PushMaskEnable(bool enable, uint layer)
{
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    auto* command = new LayerMaskEnable(document, layer, enable);
    command->setText(enable ? tr("Enable mask") : tr("Disable mask"));
    PushCommand(command, nullptr);
}

// These act on the row shown as selected, as the other layer commands do:
// a layer that a command selected (a duplicate, an undone removal) is not
// made the list's current row.
void KLLayersListView::OnLayerMaskEnable()
{
    const int row = FirstSelectedRow();
    if (row >= 0)
        PushMaskEnable(true, uint(row + 1));
}

void KLLayersListView::OnLayerMaskDisable()
{
    const int row = FirstSelectedRow();
    if (row >= 0)
        PushMaskEnable(false, uint(row + 1));
}

void KLLayersListView::OnCreateSelectionFromMask()
{
    const int row = FirstSelectedRow();
    if (row >= 0)
        emit MakeSelectionFromLayerMask(uint(row + 1));
}

// Stricter than the other mask slots, which take the first of several selected rows: exactly one
// row must be selected, and its layer must already have a mask.
void KLLayersListView::OnLoadImageToMask()
{
    const QList<int> rows = SelectedRowList();
    KLDocumentInterface* document = Document();
    if (rows.size() == 1 && document && document->HasMask(uint(rows.first() + 1)))
        emit LoadImageToMask(uint(rows.first() + 1));
}

void KLLayersListView::OnMakeSelectionFromLayerMask(uint layer)
{
    MakeSelectionFromLayer(layer, true);
}

void KLLayersListView::OnMakeSelectionFromLayerTransparency(uint layer)
{
    MakeSelectionFromLayer(layer, false);
}

// Builds a selection image from the layer's mask or its alpha, then combines it with the current
// selection as the keys held at this moment ask. The result goes through a command that also keeps
// the previous selection for undo.
void KLLayersListView::MakeSelectionFromLayer(uint layer, bool fromMask)
{
    KLDocumentInterface* document = Document();
    if (!m_pDocumentView || !document)
        return;
    KLSelectionMaskHelper helper(document);
    QRect rect;
    const KLDocumentInterface::Image image =
        fromMask ? helper.MakeSelectionFromMaskData(layer, rect) : helper.MakeSelectionMaskFromAlpha(layer, rect);
    const bool hadSelection = document->HasSelection();
    // An empty result still matters when something is selected: with plain Replace it clears the
    // selection. With nothing selected there is nothing to change, so no command is pushed.
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
    {
        if (!hadSelection)
            return;
        rect = QRect();
    }
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // The comparisons are exact. Ctrl alone, as in a plain Ctrl+click on a thumbnail, stays
    // Replace; Ctrl+Shift adds, Ctrl+Alt subtracts and all three intersect. One further modifier
    // on top brings it back to Replace.
    SelectionCommandData::LogicalOp operation = SelectionCommandData::Replace;
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        operation = SelectionCommandData::Add;
    else if (modifiers == (Qt::ControlModifier | Qt::AltModifier))
        operation = SelectionCommandData::Subtract;
    else if (modifiers == (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        operation = SelectionCommandData::Intersect;

    auto* data = new MWSelectionCommandData;
    // Tells undo that there was no earlier selection to bring back; otherwise the block below
    // stores its position and mask, read under the selection lock.
    data->SetNoUndoSelection(!hadSelection);
    if (hadSelection)
    {
        KLDocumentSelectionLockerForRead locker(document);
        data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
    }
    data->SetRedoSel(rect.topLeft(), image, operation);
    auto* command = new MWSelectionCommand(document, true);
    command->setText(fromMask ? tr("Select from mask") : tr("Select from transparency"));
    PushCommand(command, data);
}

// Stays silent for no rows and for three or more, so listeners hear only of exactly one or exactly
// two.
void KLLayersListView::AnnounceOneOrTwoRows()
{
    const int count = SelectedCount();
    if (count == 1)
        emit SelectedOne();
    else if (count == 2)
        emit Selected2Above();
}

void KLLayersListView::OnMaskEnabled(uint, bool)
{
    AnnounceOneOrTwoRows();
}

void KLLayersListView::OnMaskCreated(uint layer, bool)
{
    AnnounceOneOrTwoRows();
    const QList<int> rows = SelectedRowList();
    KLDocumentModel* layers = LayersModel();
    // The focus moves to the new mask only when its layer is the sole selected one: layer 3 needs
    // row 2 selected. A mask made elsewhere leaves the focus alone.
    if (rows.size() != 1 || !layers || layer != uint(rows.first() + 1))
        return;
    layers->SetMaskSelected(uint(rows.first()), true);
    layers->SetLayerSelected(uint(rows.first()), false);
}

void KLLayersListView::OnMaskDeleted(uint layer)
{
    AnnounceOneOrTwoRows();
    const QList<int> rows = SelectedRowList();
    KLDocumentModel* layers = LayersModel();
    KLDocumentInterface* document = Document();
    if (rows.size() != 1 || !layers || !document)
        return;
    // A view still showing the deleted mask must leave that mode. Layers are compared by UID here,
    // not by number, as the view remembers its mask's layer that way.
    if (m_pDocumentView && m_pDocumentView->IsMaskVisible() &&
        m_pDocumentView->GetVisibleMaskLayer() == document->GetLayerUID(layer))
        m_pDocumentView->HideMask();
    // With its mask gone, the selected layer itself takes the focus back.
    if (layer == uint(rows.first() + 1))
        layers->SetLayerSelected(uint(rows.first()), true);
}
