/*
 * Serves byte ranges of one open file on demand, in blocks of 64 KiB that stay in memory once
 * read. Open must succeed first: it records the file's status, whose size bounds the later reads.
 * At checks a range against that size and takes its bytes from Block, which reads only blocks not
 * yet kept. Unchanged, asked after the reads, compares the file's present status with the recorded
 * one.
 */
#include "VNImageFilesFileParts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace
{
// Reads are made in blocks of this size, so that walking a structure of
// small fields costs few reads.
constexpr quint64 FilePartBlock = 1 << 16;
} // namespace

VNImageFilesReadFile::Opened VNImageFilesFileParts::Open(const QString& fileName, QString& reason)
{
    m_file.setFileName(VNImageFilesReadFile::LocalName(fileName));
    const VNImageFilesReadFile::Opened opened = VNImageFilesReadFile::Open(m_file, reason);
    if (opened != VNImageFilesReadFile::Opened::Open)
        return opened;
    if (::fstat(m_file.handle(), &m_opened) != 0)
    {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return VNImageFilesReadFile::Opened::Failed;
    }
    if (m_opened.st_size <= 0)
    {
        reason = QStringLiteral("the file is empty");
        return VNImageFilesReadFile::Opened::Failed;
    }
    return opened;
}

// The index must lie within the file, as At ensures, or the subtraction from Size wraps. The last
// block is shorter: 70000 bytes give block 1 a length of 4464. Only blocks read whole are kept, so
// a failed one is tried again.
const unsigned char* VNImageFilesFileParts::Block(quint64 index)
{
    const auto found = m_blocks.find(index);
    if (found != m_blocks.end())
        return found->second.data();
    const quint64 at = index * FilePartBlock;
    std::vector<unsigned char> block(size_t(std::min(FilePartBlock, Size() - at)));
    for (size_t read = 0; read < block.size();)
    {
        const ssize_t step =
            ::pread(m_file.handle(), block.data() + read, block.size() - read, off_t(at + read));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
        {
            // A file cut short meanwhile ends early; Unchanged tells that.
            m_error = step < 0 ? errno : 0;
            return nullptr;
        }
        read += size_t(step);
    }
    return m_blocks.emplace(index, std::move(block)).first->second.data();
}

const unsigned char* VNImageFilesFileParts::At(quint64 at, quint64 count)
{
    // Subtracting, rather than adding at and count, keeps a huge count from wrapping past the
    // check.
    if (at > Size() || count > Size() - at)
        return nullptr;
    // No bytes at all are there wherever the file has any.
    static const unsigned char none = 0;
    if (count == 0)
        return &none;
    const quint64 first = at / FilePartBlock;
    const quint64 last = (at + count - 1) / FilePartBlock;
    if (first == last)
    {
        const unsigned char* block = Block(first);
        return block ? block + (at - first * FilePartBlock) : nullptr;
    }
    m_joined.resize(size_t(count));
    for (quint64 index = first; index <= last; ++index)
    {
        const unsigned char* block = Block(index);
        if (!block)
            return nullptr;
        // For 10 bytes at 65530, block 0 gives 6 bytes to the start of m_joined and block 1 gives
        // 4 bytes from offset 6 on.
        const quint64 from = std::max(at, index * FilePartBlock);
        const quint64 to = std::min(at + count, (index + 1) * FilePartBlock);
        std::memcpy(m_joined.data() + (from - at), block + (from - index * FilePartBlock), size_t(to - from));
    }
    return m_joined.data();
}

VNImageFilesTiffEntry::BytesAt VNImageFilesFileParts::Bytes()
{
    // The function holds this object's address, so it must not outlive it.
    return [this](quint64 at, quint64 count) { return At(at, count); };
}

bool VNImageFilesFileParts::Unchanged() const
{
    struct stat now;
    // The change time tells a write even where the modification time was set back afterwards.
    return ::fstat(m_file.handle(), &now) == 0 && now.st_ino == m_opened.st_ino && now.st_size == m_opened.st_size &&
           now.st_mtim.tv_sec == m_opened.st_mtim.tv_sec && now.st_mtim.tv_nsec == m_opened.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == m_opened.st_ctim.tv_sec && now.st_ctim.tv_nsec == m_opened.st_ctim.tv_nsec;
}
