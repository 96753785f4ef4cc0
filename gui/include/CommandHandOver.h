#pragma once
// How a finished change is recorded: with an undo stack the command is pushed,
// which runs its first redo; without one its redo runs at once on its data and
// the command is deleted. A change still being made becomes the stack's
// delayed command instead. The layers panel, the edit tools and the prime
// tools all hand their changes over through it.

#include "gui_export.h"

#include <memory>

class KeloCommand;
class KeloCommandData;
class KeloUndoStack;

// command holds data. It is released only once the stack has taken it: when
// the push or the redo throws, the command is still the caller's to delete.
GUI_EXPORT void HandOverCommand(KeloUndoStack* stack, std::unique_ptr<KeloCommand>& command, KeloCommandData* data);

// command (with its data) becomes the stack's delayed command. It is released
// only once the stack holds it: when pushing the older delayed command throws,
// command is still the caller's to delete.
GUI_EXPORT void HandOverDelayedCommand(KeloUndoStack& stack, std::unique_ptr<KeloCommand>& command);
