#pragma once
// A registry from keys to creator functions; the first registration of a key wins.

#include <map>

template <class Base, class Key, class Creator>
class KLFactory
{
public:
    bool Register(const Key& key, Creator creator)
    {
        return m_creators.emplace(key, creator).second;
    }

    Base* Create(const Key& key) const
    {
        const auto found = m_creators.find(key);
        return found == m_creators.end() ? nullptr : found->second();
    }

private:
    std::map<Key, Creator> m_creators;
};
