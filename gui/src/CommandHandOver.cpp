/*
 * Passes a command to an undo stack, or runs and destroys it when there is no stack.
 */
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

void HandOverDelayedCommand(KeloUndoStack& stack, std::unique_ptr<KeloCommand>& command)
{
    if (!command)
        return;
    try
    {
        stack.pushDelayed(command.get());
    }
    catch (...)
    {
        // Whatever threw after the stack took the command, it is the stack's.
        if (stack.delayedCommand() == command.get())
            command.release();
        // Rethrown so that the caller learns of the failure; a command the stack did not keep
        // still belongs to the caller.
        throw;
    }
    command.release();
}
