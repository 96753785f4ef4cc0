#pragma once
// Hands a finished change of the move tool to the undo stack, or applies it
// at once when the view has no stack.

class KeloCommand;
class KeloCommandData;
class KeloUndoStack;

// Takes the command, which already holds data. With a stack the command is
// pushed; without one its redo step runs on data and the command is deleted.
void MoveToolPushOrApply(KeloUndoStack* stack, KeloCommand* command, KeloCommandData* data);
