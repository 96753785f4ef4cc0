#pragma once
// Undoable edits of the document's style, its stack of effects: adding one
// effect, removing one, and moving one to another row after the style
// panel's list has already made the move by drag and drop (so the move's
// first redo lets the push pass). Each redo that changes the stack raises
// the document state by one and each undo lowers it.

#include "history_export.h"

#include "KeloCommand.h"

class KLDocumentInterface;

class HISTORY_EXPORT KLStyleEffectInsertCommand : public KeloCommand
{
public:
    explicit KLStyleEffectInsertCommand(KLDocumentInterface* document);
    ~KLStyleEffectInsertCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
};

class HISTORY_EXPORT KLStyleEffectRemoveCommand : public KeloCommand
{
public:
    explicit KLStyleEffectRemoveCommand(KLDocumentInterface* document);
    ~KLStyleEffectRemoveCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
};

class HISTORY_EXPORT KLStyleEffectMoveCommand : public KeloCommand
{
public:
    // passed: whether the first redo has gone by; the panel builds it false.
    KLStyleEffectMoveCommand(KLDocumentInterface* document, bool passed);
    ~KLStyleEffectMoveCommand() override;

private:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

    KLDocumentInterface* m_document;
    bool m_passed;
};
