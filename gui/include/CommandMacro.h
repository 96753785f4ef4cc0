#pragma once
// One change recorded as a macro of the undo stack, if there is one: the macro
// opens with the guard and closes on every way out, a throwing push too. A
// macro left open would take in every later command and keep undo off.

#include "KeloUndoStack.h"

#include <QtCore/QString>

class CommandMacro
{
public:
    CommandMacro(KeloUndoStack* stack, const QString& text)
        : m_stack(stack)
    {
        if (m_stack)
            m_stack->beginMacro(text);
    }
    ~CommandMacro()
    {
        if (m_stack)
            m_stack->endMacro();
    }
    CommandMacro(const CommandMacro&) = delete;
    CommandMacro& operator=(const CommandMacro&) = delete;

private:
    KeloUndoStack* m_stack;
};
