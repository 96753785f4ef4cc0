#pragma once
// What the sample, channel, path, style, move and size commands share: the
// record that a data object creates on its first setter, the check of the
// data that the serializer lends, the document state counter, and the
// guards that log exceptions of stream operations and steps.

#include "KLDocumentInterface.h"
#include "KeloCommandData.h"

#include <memory>

namespace KLCommandSupport
{
// The record behind holder, made when there is none yet.
template <class Values>
Values& Record(std::unique_ptr<Values>& holder)
{
    if (!holder)
        holder = std::make_unique<Values>();
    return *holder;
}

// data as its class when it is not null and carries that class's number.
template <class Data>
Data* Cast(KeloCommandData* data)
{
    return data && data->GetDataType() == Data::DataType ? static_cast<Data*>(data) : nullptr;
}

// Moves the document's change counter by step.
void MoveState(KLDocumentInterface* document, int step);

// Inside a catch block: logs the exception in flight under path; answers
// true for a std::exception and false for anything else.
bool LogCurrentException(const char* path);

// Runs step; a std::exception is logged and answers false, anything else is
// logged and thrown on.
template <class Step>
bool Guarded(const char* path, Step step)
{
    try
    {
        return step();
    }
    catch (...)
    {
        if (LogCurrentException(path))
            return false;
        throw;
    }
}

// Runs step; whatever it throws is logged and thrown on.
template <class Step>
void Logged(const char* path, Step step)
{
    try
    {
        step();
    }
    catch (...)
    {
        LogCurrentException(path);
        throw;
    }
}
} // namespace KLCommandSupport
