#pragma once
// Adds one layer of any kind (NewRasterLayerData, NewTextLayerData,
// NewAdjustmentLayerData) at the data's index: redo creates it with its
// name, opacity, blend mode, locks and mask and selects its row; undo deletes
// it and selects the rows that were selected before. With the create-on-redo
// flag clear the layer already exists (its creator made it): the next redo
// only counts the document state and sets the flag. As the stack's delayed
// command it clears the flag; at the commit a text layer's values are read
// back into the data and the layer is named after its text. Redo raises the
// document state by one, undo lowers it; a delayed command raises it while
// pending and lowers it at the commit.
//
// Data of another class changes nothing. A layers model without a document
// logs "Wrong document."; an adjustment the adjustment manager does not know
// logs "Error to get data." and creates nothing. Undo deletes only the layer
// that the last redo created or recorded.

#include "history_export.h"

#include "KeloCommand.h"

#include <QtCore/QList>

class KLDocumentInterface;
class KLDocumentModel;
class NewLayerData;
class QItemSelectionModel;

class HISTORY_EXPORT NewLayerCommand : public KeloCommand
{
public:
    // Neither model is owned; both must outlive the command. selection may
    // be null.
    NewLayerCommand(KLDocumentModel* model, QItemSelectionModel* selection, bool createOnRedo);
    ~NewLayerCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    void EndTransaction(KeloCommandData* data) override;
    void BeginTransaction() override;

    // The rows selected now, shifted down past the new layer's row.
    void SaveSelection(int layerIndex);
    void RestoreSelection();
    // Creates the layer from data; false when nothing was created.
    bool CreateLayer(KLDocumentInterface* document, NewLayerData& data);
    // The document, logging "Wrong document." when there is none.
    KLDocumentInterface* Document() const;

    KLDocumentModel* m_model;
    QItemSelectionModel* m_selection;
    QList<int> m_savedRows;
    bool m_savedLayerPart = false;
    bool m_createOnRedo;
    // The index of the layer the last redo created or recorded; -1 for none.
    long long m_placed = -1;
};
