#pragma once
// Changes of a document's colour sample points: the class of the data
// (ColorSamplesCommandData.h) says whether a point is added at the end,
// removed, all points are cleared or a point is moved. Every redo, the
// push's included, makes the whole change and raises the document state by
// one; every undo reverts it and lowers the state. Points that redo removes
// keep their display formats in the data and get them back on undo.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT ColorSamplesCommand : public KeloCommand
{
public:
    explicit ColorSamplesCommand(KLDocumentInterface* document);
    ~ColorSamplesCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;
    // The checks both steps share; logs and answers false when they fail.
    bool Usable(KeloCommandData* data) const;

    KLDocumentInterface* m_document;
};
