#pragma once
// How the selection and clipboard tools record a change: the command goes
// onto the view's undo stack, which runs its first redo; without a stack its
// redo runs at once on the data and the command is deleted.

#include <memory>

class KeloCommand;
class KeloCommandData;
class KeloUndoStack;

// data is the data the command holds. When the push or the redo throws, the
// stack never took the command: it is deleted and the exception goes on.
void KLRecordCommand(KeloUndoStack* stack, std::unique_ptr<KeloCommand> command, KeloCommandData* data);
