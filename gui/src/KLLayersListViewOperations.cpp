// The layer operations of the layer list: new layers (with and without the
// dialog), new text layers, deletion, duplication, merges, flattening, the
// conversion of a text layer and the request to load an image into a layer.
#include "KLLayersListView.h"

#include "ChangeCommandHelper.h"
#include "CommandHandOver.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLDuplicateLayerDialog.h"
#include "KLMessageBox.h"
#include "KeloCommand.h"
#include "KeloUndoStack.h"
#include "LayerCreateCommand.h"
#include "LayerCreateCommandData.h"
#include "LayerRemoveCommand.h"
#include "LayerRemoveCommandData.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNNewLayerDlg.h"
#include "private/KLLayerDocumentHold.h"
#include "private/KLLayerWaitCursor.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QAction>

#include <memory>

// Takes over both pointers. The unique_ptr owns the command until HandOverCommand, which gets it
// by reference, releases it; a command that is still in it when this method returns is deleted.
// The data is attached before the hand-over, so the command is complete by the time the history
// can see it. Callers must not use the command afterwards.
void KLLayersListView::PushCommand(KeloCommand* command, KeloCommandData* data)
{
    std::unique_ptr<KeloCommand> owned(command);
    owned->SetCommandData(data);
    HandOverCommand(History(), owned, data);
}

// Commits the open work on the undo stack and then flushes the application's data. Deletion,
// duplication and merges call it before they work on the layers, so that they start from finished
// content. Without a stack the commit is skipped, but the flush still runs.
void KLLayersListView::CommitAndFlush()
{
    if (KeloUndoStack* stack = History())
        stack->commit();
    VNApplication::FlushData();
}

// Gives the row of the first entry in the selection model's list, or -1 when nothing is selected.
// Qt does not sort that list, so with several rows selected this need not be the topmost one.
int KLLayersListView::FirstSelectedRow() const
{
    QItemSelectionModel* selection = selectionModel();
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    return indexes.isEmpty() || !indexes.first().isValid() ? -1 : indexes.first().row();
}

// Takes column 0 alone, so a row selected across several columns is listed once. The rows come in
// the order of the selection model, not sorted; callers that need the topmost or lowest row sort
// the list themselves.
QList<int> KLLayersListView::SelectedRowList() const
{
    QList<int> rows;
    if (QItemSelectionModel* selection = selectionModel())
        for (const QModelIndex& index : selection->selectedIndexes())
            if (index.column() == 0)
                rows.append(index.row());
    return rows;
}

void KLLayersListView::SelectCurrentRow(int row)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !model())
        return;
    // clear() also drops the current index, so nothing of the old selection is left when the given
    // row becomes both current and selected.
    selection->clear();
    selection->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::SelectCurrent);
}

// Picks the topmost selected row, then the current row if nothing is selected, then row 0. With
// rows 4, 2 and 3 selected the result is row 2. The index is invalid without a document, and also
// when the list has no rows, so callers must test it.
QModelIndex KLLayersListView::FindTargetRow() const
{
    KLDocumentModel* layers = LayersModel();
    if (!layers || !layers->GetDocument())
        return QModelIndex();
    QItemSelectionModel* selection = selectionModel();
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    QModelIndex target = selection ? selection->currentIndex() : currentIndex();
    if (!indexes.isEmpty())
    {
        target = indexes.first();
        for (const QModelIndex& index : indexes)
            if (index.row() < target.row())
                target = index;
    }
    // Without a chosen row the new layer goes on top.
    return target.isValid() ? target : layers->index(0, 0);
}

// Counts up from 1 and returns the first name that no layer has: with "Layer 1" and "Layer 3"
// present, the prefix "Layer " gives "Layer 2". The loop ends after at most count + 1 tries, since
// count layers cannot hold more names than that. Without a document the number is 1.
QString KLLayersListView::MakeLayerName(const QString& prefix) const
{
    KLDocumentInterface* document = Document();
    const uint count = document ? document->GetLayersCount() : 0;
    for (quint64 number = 1;; ++number)
    {
        const QString name = prefix + QString::number(number);
        bool taken = false;
        for (uint index = 0; index < count && !taken; ++index)
            taken = document->GetLayerName(index) == name;
        if (!taken)
            return name;
    }
}

// Common end of the three methods that add a layer. Rows count from 0, while the document index of
// a row is row + 1, so row 2 becomes layer id 3. The data object is built while the old selection
// still stands; the selection changes only after the command is pushed.
void KLLayersListView::MakeLayer(int row, int type, const QString& name, unsigned int blendMode, double opacity)
{
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    auto* data = new LayerCreateCommandData(selectionModel(), LayerCreateCommandData::LayerType(type), -1);
    data->SetLayerId(unsigned(row + 1));
    data->SetBlendMode(blendMode);
    data->SetOpacity(opacity);
    data->SetLayerName(name);
    auto* command = new LayerCreateCommand(document, true);
    command->setText(type == LayerCreateCommandData::TextLayer ? tr("New text layer") : tr("New layer"));
    PushCommand(command, data);
    SelectCurrentRow(row);
}

void KLLayersListView::OnAddLayer()
{
    KLLayerWaitCursor cursor;
    const QModelIndex target = FindTargetRow();
    if (!target.isValid())
        return;
    // Held from the dialog until the new layer's step is in: a press that
    // reaches the canvas as the dialog closes, before the layer is made,
    // starts no stroke on the layers as they were.
    const KLLayerDocumentHold hold(Document());
    if (!hold.IsHeld())
        return;
    // The row is kept as a plain number because a QModelIndex is not meant to be held while the
    // dialog runs its own event loop and the model may change.
    const int row = target.row();
    VNNewLayerDlg dialog(this, Qt::WindowFlags());
    dialog.SetName(MakeLayerName(QObject::tr("Layer ")));
    // The wait cursor is taken away while the user works in the dialog and comes back for making
    // the layer. A result other than 1 leaves the document as it was.
    cursor.Hide();
    const int result = dialog.Exec();
    cursor.Show();
    if (result == 1)
        MakeLayer(row, LayerCreateCommandData::RasterLayer, dialog.GetName(), dialog.GetBlendMode(), dialog.GetOpacity());
}

// Same target and naming as OnAddLayer, but with fixed values: blend mode 0 and opacity 1.0.
void KLLayersListView::OnAddLayerSilent()
{
    KLLayerWaitCursor cursor;
    const QModelIndex target = FindTargetRow();
    if (!target.isValid())
        return;
    MakeLayer(target.row(), LayerCreateCommandData::RasterLayer, MakeLayerName(QObject::tr("Layer ")), 0, 1.0);
}

// Chooses its place differently from FindTargetRow: it takes the last entry of the selection list,
// not the topmost row, and falls back to row 0 without looking at the current index.
void KLLayersListView::OnNewTextLayer()
{
    KLDocumentModel* layers = LayersModel();
    if (!layers || !layers->GetDocument())
        return;
    QModelIndex target = layers->index(0, 0);
    if (QItemSelectionModel* selection = selectionModel())
    {
        const QModelIndexList indexes = selection->selectedIndexes();
        if (!indexes.isEmpty())
            target = indexes.last();
    }
    // An empty list offers no place for the layer.
    if (!target.isValid())
        return;
    MakeLayer(target.row(), LayerCreateCommandData::TextLayer, MakeLayerName(QObject::tr("New text layer ")), 0, 1.0);
}

void KLLayersListView::OnDeleteLayer()
{
    KLDocumentInterface* document = Document();
    if (!m_pMenuDeleteLayer->isEnabled() || !document)
        return;
    // A tool or plug-in may still be changing the layers about to be read.
    CommitAndFlush();
    KLLayerWaitCursor cursor;
    QItemSelectionModel* selection = selectionModel();
    // Read after the flush, so that the rows match the list as it is now. If no row is selected,
    // the current row is deleted instead.
    QList<int> rows = SelectedRowList();
    if (rows.isEmpty() && currentIndex().isValid())
        rows.append(currentIndex().row());
    if (rows.isEmpty())
        return;
    // The layer details are collected while the layers still exist; once the command has been
    // pushed they can no longer be read from the document.
    auto* data = new LayerRemoveCommandData(selection);
    for (int row : rows)
        data->AddLayerInfo(unsigned(row + 1), document);
    const int last = rows.last();
    auto* command = new LayerRemoveCommand(document, true);
    command->setText(tr("Delete layer"));
    PushCommand(command, data);
    // The layer count includes index 0, which has no row. Deleting row 2 of three rows takes the
    // count from 4 to 3, which equals last + 1, so row 1 is selected. Deleting row 1 instead
    // leaves 3 against 2, and row 1 stays selected, now showing the layer that followed.
    SelectCurrentRow(document->GetLayersCount() == unsigned(last + 1) ? last - 1 : last);
}

// Needs a selected row and a layer model. The pending work is committed before the dialog opens,
// because the dialog works on the same model and selection.
void KLLayersListView::OnDuplicateLayer()
{
    if (FirstSelectedRow() < 0 || !LayersModel())
        return;
    CommitAndFlush();
    KLDuplicateLayerDialog dialog(LayersModel(), selectionModel(), this, Qt::Tool);
    dialog.activateWindow();
    dialog.Exec();
}

// Needs the document view rather than a selected row, since the duplication without a dialog is
// given the view alone.
void KLLayersListView::OnDuplicateLayerSilent()
{
    if (!m_pDocumentView)
        return;
    CommitAndFlush();
    KLDuplicateLayerDialog::Duplicate(m_pDocumentView);
}

// Shared path of the merges and of flattening. It takes document indexes, not rows, and passes
// them on in the order given, without checking how many there are.
void KLLayersListView::RunMerge(const QList<unsigned int>& indexes)
{
    KLDocumentModel* layers = LayersModel();
    if (!layers || !layers->GetDocument())
        return;
    KLLayerWaitCursor cursor;
    CommitAndFlush();
    ChangeCommandHelper::MakeMergeCommand(indexes, selectionModel(), layers, History());
}

// Merges the first selected row with the one below it: row 2 gives the document indexes 3 and 4.
void KLLayersListView::OnMergeDown()
{
    const int row = FirstSelectedRow();
    if (row >= 0)
        RunMerge({unsigned(row + 1), unsigned(row + 2)});
}

void KLLayersListView::OnMergeLayers()
{
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    QList<unsigned int> indexes;
    bool hidden = false;
    for (int row : SelectedRowList())
    {
        indexes.append(unsigned(row + 1));
        hidden = hidden || !document->GetVisible(unsigned(row + 1));
    }
    // One question covers all hidden layers in the selection. No is the default button, and any
    // answer but Yes leaves the layers untouched.
    if (hidden && KLMessageBox::Question(this, tr("Warning"), tr("Remove invisible layers"),
                                         KLMessageBox::Yes | KLMessageBox::No, KLMessageBox::No) != KLMessageBox::Yes)
        return;
    RunMerge(indexes);
}

void KLLayersListView::OnMergeVisible()
{
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    QList<unsigned int> indexes;
    // Starts at 1 because index 0 is not one of the list's rows. Hidden layers are left out of the
    // merge list, and no question is asked about them.
    for (unsigned int index = 1; index < document->GetLayersCount(); ++index)
        if (document->GetVisible(index))
            indexes.append(index);
    RunMerge(indexes);
}

// Passes on all indexes from 1 upwards, hidden layers included, and unlike OnMergeLayers does not
// ask about them.
void KLLayersListView::OnFlattenImage()
{
    KLDocumentInterface* document = Document();
    if (!document)
        return;
    QList<unsigned int> indexes;
    for (unsigned int index = 1; index < document->GetLayersCount(); ++index)
        indexes.append(index);
    RunMerge(indexes);
}

// Converts the first selected row only. The type of the layer is not tested here.
void KLLayersListView::OnConvertTextToImage()
{
    const int row = FirstSelectedRow();
    KLDocumentModel* layers = LayersModel();
    if (row < 0 || !layers || !layers->GetDocument())
        return;
    KLLayerWaitCursor cursor;
    ChangeCommandHelper::MakeRasterLayerFromTextLayer(History(), layers, selectionModel(), unsigned(row + 1),
                                                      tr("Convert text layer"));
}

// Does no loading itself: it emits the document index for a receiver to act on. Nothing is emitted
// unless exactly one row is selected and its layer is a raster layer.
void KLLayersListView::OnLoadImageToLayer()
{
    const QList<int> rows = SelectedRowList();
    KLDocumentInterface* document = Document();
    if (rows.size() == 1 && document && document->GetLayerType(unsigned(rows.first() + 1)) == KLDocumentInterface::RasterLayer)
        emit LoadImageToLayer(unsigned(rows.first() + 1));
}
