#pragma once
// Changes the stacking order of the layers that its LayerMoveCommandData
// saved: each moved layer is deleted and built again at its new index from
// its record, so it comes back as it was saved, and takes its lock flags
// along (the record holds none). Redo moves them as the data
// says and undo puts them back; both keep the layers panel's selection
// through the data, redo raising the document state by one and undo
// lowering it. Without a document ("Wrong document."), with data of another
// class ("Error input data.") or with a move the document cannot take
// ("Error to get data."): a move up from the top, down from the bottom, to
// a position with other than one layer or to no place, reversing an
// adjustment layer, or a saved index the document has no layer at, a step
// only logs and changes nothing.

#include "history_export.h"

#include "KeloCommand.h"

#include <QtCore/QList>
#include <QtCore/QVector>

class KLDocumentInterface;
class LayerMoveCommandData;
struct LayerDataItem;

class HISTORY_EXPORT LayerMoveCommand : public KeloCommand
{
public:
    // flag is kept and never consulted.
    LayerMoveCommand(KLDocumentInterface* document, bool flag);
    ~LayerMoveCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    // Builds the layer of item at item.index with the lock flags it had.
    void InsertLayer(const LayerDataItem& item, unsigned int locks);
    // Puts the raster or text layer of item in place of the layer at index.
    void ReplaceLayer(LayerDataItem item, unsigned int index, unsigned int locks);
    // The lock flags of the records' layers before a reverse, in record
    // order; reversed when each stands at its partner's index.
    QList<unsigned int> ReverseLocks(const QVector<LayerDataItem>& records, bool reversed) const;
    void Redo(int type, QVector<LayerDataItem>& records, unsigned int position);
    void Undo(int type, QVector<LayerDataItem>& records, unsigned int position);

    KLDocumentInterface* m_document;
    bool m_flag;
};
