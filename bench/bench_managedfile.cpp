// Explicit-offset transfers of 64 KB blocks through a managed file (queued to
// the input/output thread, as the tile swap file does) against plain pread and
// pwrite of the same file. Each iteration runs one block both ways, in
// alternating order, so both see the same page-cache state; the counters give
// the throughput of each and the ratio managed / plain.

#include "KLManagedFile.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr qint64 kBlock = 65536;
constexpr qint64 kBlocks = 256;

using Clock = std::chrono::steady_clock;

// A file of kBlocks blocks in a temporary folder, open both as a managed file
// (above-normal, as the swap file) and as a plain descriptor.
class BlockFile
{
public:
    BlockFile()
        : m_managed(m_dir.filePath(QStringLiteral("blocks.bin")), KLManagedFile::AboveNormal)
    {
        if (!m_dir.isValid() || !m_managed.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            qFatal("cannot create the benchmark file");
        const std::vector<char> block(kBlock, '\x5a');
        for (qint64 i = 0; i < kBlocks; ++i)
            m_managed.write(block.data(), kBlock, i * kBlock);
        m_fd = ::open(QFile::encodeName(m_managed.fileName()).constData(), O_RDWR);
        if (m_fd < 0)
            qFatal("cannot open the benchmark file");
    }
    ~BlockFile()
    {
        ::close(m_fd);
    }

    KLManagedFile& Managed()
    {
        return m_managed;
    }
    int Plain() const
    {
        return m_fd;
    }

private:
    QTemporaryDir m_dir;
    KLManagedFile m_managed;
    int m_fd = -1;
};

// Runs `managed` and `plain` once per iteration on the next block and reports
// MB/s of each and their ratio.
template <class Managed, class Plain>
void Compare(benchmark::State& state, Managed managed, Plain plain)
{
    BlockFile file;
    std::vector<char> buffer(kBlock, '\x33');
    Clock::duration managedTime{};
    Clock::duration plainTime{};
    qint64 block = 0;
    for (auto _ : state)
    {
        const qint64 offset = (block % kBlocks) * kBlock;
        const bool managedFirst = block % 2 == 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto start = Clock::now();
            const bool isManaged = (pass == 0) == managedFirst;
            const qint64 n = isManaged ? managed(file.Managed(), buffer.data(), offset)
                                       : plain(file.Plain(), buffer.data(), offset);
            (isManaged ? managedTime : plainTime) += Clock::now() - start;
            if (n != kBlock)
                state.SkipWithError("short transfer");
        }
        benchmark::DoNotOptimize(buffer.data());
        ++block;
    }

    const double megabytes = double(block) * kBlock / 1e6;
    const double managedRate = megabytes / std::chrono::duration<double>(managedTime).count();
    const double plainRate = megabytes / std::chrono::duration<double>(plainTime).count();
    state.counters["managed_MB/s"] = managedRate;
    state.counters["plain_MB/s"] = plainRate;
    state.counters["ratio"] = managedRate / plainRate;
    state.SetBytesProcessed(2 * block * kBlock);
}

void BM_Read64K(benchmark::State& state)
{
    Compare(
        state, [](KLManagedFile& file, char* data, qint64 offset) { return file.read(data, kBlock, offset); },
        [](int fd, char* data, qint64 offset) { return qint64(::pread(fd, data, kBlock, offset)); });
}

void BM_Write64K(benchmark::State& state)
{
    Compare(
        state, [](KLManagedFile& file, char* data, qint64 offset) { return file.write(data, kBlock, offset); },
        [](int fd, char* data, qint64 offset) { return qint64(::pwrite(fd, data, kBlock, offset)); });
}
} // namespace

BENCHMARK(BM_Read64K)->UseRealTime();
BENCHMARK(BM_Write64K)->UseRealTime();

BENCHMARK_MAIN();
