/*
 * Remembers the size of the last call and lets the given function answer it.
 */
#include "ProcessFileReadSize.h"

#include <utility>

ProcessFileReadSize::ProcessFileReadSize(std::function<QSize(const QSize&)> least)
    : m_least(std::move(least))
{
}

QSize ProcessFileReadSize::LeastReadSize(const QSize& fileSize)
{
    m_fileSize = fileSize;
    return m_least(fileSize);
}
