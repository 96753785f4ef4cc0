#pragma once

#include "utils_export.h"

#include <typeinfo>

// A copyable handle of a run-time type record, usable as a key in ordered
// containers through Before.
class UTILS_EXPORT KLTypeInfo
{
public:
    // The record of a type private to this class, so that a default value never
    // equals the type of a real object.
    KLTypeInfo();
    KLTypeInfo(const std::type_info& info);

    bool Before(const KLTypeInfo& other) const;
    const std::type_info& Get() const;
    const char* Name() const;

private:
    const std::type_info* m_info;
};
