#pragma once
// The slot of a virtual operation, for the tests that keep the interfaces'
// operations in their order.

#include <cstddef>
#include <cstring>

namespace FormatPanelsTest
{
// The index of a virtual operation in the table of the 64-bit Itanium C++ ABI:
// a pointer to a virtual member holds 1 plus the byte offset of its entry.
template <class F>
std::ptrdiff_t VirtualIndex(F function)
{
    std::ptrdiff_t words[2] = {0, 0};
    static_assert(sizeof(function) == sizeof(words), "a pointer to member is two words");
    std::memcpy(words, &function, sizeof(words));
    return (words[0] - 1) / std::ptrdiff_t(sizeof(void*));
}
} // namespace FormatPanelsTest
