#pragma once
// A registry from classes (their run-time type information) to cloner functions;
// an object is cloned by the cloner of its dynamic class, the first registration
// of a class wins.

#include <map>
#include <typeindex>
#include <typeinfo>

template <class Base, class Cloner>
class KLCloneFactory
{
public:
    bool Register(const std::type_info& type, Cloner cloner)
    {
        return m_cloners.emplace(std::type_index(type), cloner).second;
    }

    Base* Clone(const Base* item) const
    {
        if (!item)
            return nullptr;
        const auto found = m_cloners.find(std::type_index(typeid(*item)));
        return found == m_cloners.end() ? nullptr : found->second(item);
    }

private:
    std::map<std::type_index, Cloner> m_cloners;
};
