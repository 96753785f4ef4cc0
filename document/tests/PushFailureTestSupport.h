#pragma once
// A stack that throws out of its pushes, for the tests of every deliverable
// that hands its changes to the undo stack.

#include "KeloUndoStack.h"

#include <QtCore/QObject>

#include <stdexcept>

namespace PushFailureTest
{
// Makes the stack's pushes throw before the stack takes the command, until
// the connection is broken: a std::exception, or an int for anything else.
inline QMetaObject::Connection ThrowOnPush(KeloUndoStack* stack, bool standard)
{
    return QObject::connect(stack, &KeloUndoStack::aboutIndexChanged, [standard]() {
        if (standard)
            throw std::runtime_error("push refused");
        throw 7;
    });
}
} // namespace PushFailureTest
