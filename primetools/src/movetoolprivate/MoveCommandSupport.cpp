#include "MoveCommandSupport.h"

#include "KeloCommand.h"
#include "KeloUndoStack.h"

#include <memory>

void MoveToolPushOrApply(KeloUndoStack* stack, KeloCommand* command, KeloCommandData* data)
{
    std::unique_ptr<KeloCommand> owned(command);
    if (!owned)
        return;
    if (stack)
    {
        stack->push(owned.release());
        return;
    }
    // An unpushed command still holds its data: its step runs on it.
    owned->redoExec(data);
}
