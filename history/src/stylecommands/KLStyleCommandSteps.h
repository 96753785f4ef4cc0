#pragma once
// The check every style command makes before it acts: data of its own class
// and a document; anything else is logged under the command's source path.

#include "KLCommandSupport.h"

namespace KLStyleCommandSteps
{
void LogRefused(const char* path);

template <class Data>
Data* Checked(KeloCommandData* data, KLDocumentInterface* document, const char* path)
{
    Data* values = KLCommandSupport::Cast<Data>(data);
    if (!values || !document)
    {
        LogRefused(path);
        return nullptr;
    }
    return values;
}
} // namespace KLStyleCommandSteps
