#include "KLRecordCommand.h"

#include "KeloCommand.h"
#include "KeloUndoStack.h"

void KLRecordCommand(KeloUndoStack* stack, std::unique_ptr<KeloCommand> command, KeloCommandData* data)
{
    if (!command)
        return;
    if (stack)
    {
        stack->push(command.release());
        return;
    }
    command->redoExec(data);
}
