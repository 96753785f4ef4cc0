/*
 * Maps the pool's memory in the constructor and unmaps the same range in the destructor, logging a
 * failed unmap.
 */
#include "KLTilePoolPrivate.h"

#include "KLLog.h"

#include <sys/mman.h>

#include <new>

KLTilePoolPrivate::KLTilePoolPrivate(qint64 bytes)
    : m_base(nullptr)
    , m_bytes(bytes)
{
    void* base = ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    if (base == MAP_FAILED)
        throw std::bad_alloc();
    m_base = static_cast<char*>(base);
}

KLTilePoolPrivate::~KLTilePoolPrivate()
{
    if (::munmap(m_base, size_t(m_bytes)) != 0)
        KL_LOG_ERROR("src\\KLTileManager", QStringLiteral("Release memory fault."));
}
