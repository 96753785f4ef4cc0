#include "CommandHandOver.h"

#include "KeloCommand.h"
#include "KeloUndoStack.h"

void HandOverCommand(KeloUndoStack* stack, std::unique_ptr<KeloCommand>& command, KeloCommandData* data)
{
    if (!command)
        return;
    if (stack)
    {
        stack->push(command.get());
        command.release();
        return;
    }
    command->redoExec(data);
    command.reset();
}
