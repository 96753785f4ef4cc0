#pragma once
// Changes of the document's whole style made over a stretch of time, pushed
// as the undo stack's delayed command before the change: picking another
// style (KLStyleChangeModelCommand) or editing the effects' parameters and
// flags (KLStyleChangeModelParamsCommand). The caller fills the state before
// the change; when the stack pushes the command, it takes the state after
// the change from the document's style. Undo and redo rebuild the style from
// the two halves, lowering and raising the document state by one.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT KLStyleChangeModelCommand : public KeloCommand
{
public:
    // skipRedo: the next redo (the push's, after the panel loaded the new
    // style) only clears the flag.
    KLStyleChangeModelCommand(KLDocumentInterface* document, bool skipRedo);
    ~KLStyleChangeModelCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;
    void EndTransaction(KeloCommandData* data) override;
    void BeginTransaction() override;

    KLDocumentInterface* m_document;
    bool m_skipRedo;
};

class HISTORY_EXPORT KLStyleChangeModelParamsCommand : public KeloCommand
{
public:
    explicit KLStyleChangeModelParamsCommand(KLDocumentInterface* document);
    ~KLStyleChangeModelParamsCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;
    void EndTransaction(KeloCommandData* data) override;
    void BeginTransaction() override;

    KLDocumentInterface* m_document;
};
