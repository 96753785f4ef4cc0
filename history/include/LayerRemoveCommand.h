#pragma once
// Removes the layers its LayerRemoveCommandData records (highest index first)
// and, on undo, builds them again at their old indices (lowest first) and
// puts back their lock flags. The lock flags belong to the command and never
// go to the undo data file. Redo raises the document state by one and undo
// lowers it; both keep the layers panel's selection through the data.

#include "history_export.h"

#include "KeloCommand.h"

#include <QtCore/QList>

class KLDocumentInterface;

class HISTORY_EXPORT LayerRemoveCommand : public KeloCommand
{
public:
    // flag is kept and not consulted (every creator passes true).
    LayerRemoveCommand(KLDocumentInterface* document, bool flag);
    ~LayerRemoveCommand() override;

    // The lock flags of the layers at indices, in list order.
    void SaveFlags(const QList<unsigned int>& indices);
    // Sets the saved lock flags on the layers at indices, position by position.
    void RestoreFlags(const QList<unsigned int>& indices);

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    bool m_flag;
    QList<unsigned int> m_lockFlags;
};
