/*
 * Passes command, stack and data on to HandOverCommand, which records the change.
 */
#include "KLRecordCommand.h"

#include "KeloCommand.h"
#include "CommandHandOver.h"

void KLRecordCommand(KeloUndoStack* stack, std::unique_ptr<KeloCommand> command, KeloCommandData* data)
{
    HandOverCommand(stack, command, data);
}
