#pragma once
// Duplicates one layer in place (LayerDuplicateCommandData): redo inserts a
// copy at the layer's index (the source moves one place up the list) named
// after the source with " copy", " copy 1", ... (the first free one, an
// earlier copy suffix cut off); undo deletes the copy. Both keep the layers
// panel's selection through the data, redo raising the document state by
// one and undo lowering it. Without a document ("Wrong document."), with
// data of another class ("Error input data."), without an index or with one
// the document has no layer at ("Error to get data.") a step only logs; undo
// deletes only a copy its redo made.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;
class QString;

class HISTORY_EXPORT LayerDuplicateCommand : public KeloCommand
{
public:
    // flag is kept and never consulted.
    LayerDuplicateCommand(KLDocumentInterface* document, bool flag);
    ~LayerDuplicateCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    // Whether no layer of the document (the composite included) has name.
    bool NotFound(const QString& name) const;

    KLDocumentInterface* m_document;
    bool m_flag;
    bool m_duplicated = false;
};
