/*
 * Wraps a pointer to a type_info record, which lives until the program ends, so copied handles
 * stay valid.
 */
#include "KLTypeInfo.h"

KLTypeInfo::KLTypeInfo()
{
    class Nil
    {
    };
    m_info = &typeid(Nil);
}

KLTypeInfo::KLTypeInfo(const std::type_info& info)
    : m_info(&info)
{
}

bool KLTypeInfo::Before(const KLTypeInfo& other) const
{
    return m_info->before(*other.m_info);
}

const std::type_info& KLTypeInfo::Get() const
{
    return *m_info;
}

const char* KLTypeInfo::Name() const
{
    return m_info->name();
}
