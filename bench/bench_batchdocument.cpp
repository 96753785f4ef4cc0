// Writing and reading a batch of 100 000 files in 1 000 folders, against the
// bare DOM calls on the same text: QDomDocument::toString(4) for writing and
// QDomDocument::setContent for reading. The "peak_MB" counter is the process's
// peak resident size after the run; run one benchmark at a time
// (--benchmark_filter) to read it per operation.

#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"

#include <QtCore/QCoreApplication>
#include <QtXml/QDomDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{
using Node = KLBatchInputModel::Node;

// Returns a heap node that the caller must hand on to InsertChild or InsertBranch. Type 0 makes a
// folder, any other value a file.
Node* BenchInputNode(const QString& name, int type)
{
    Node* node = new Node;
    node->data.roles.insert(Qt::DisplayRole, name);
    node->data.roles.insert(KLBatchInputModel::InfoRole, type == 0 ? QStringLiteral("Folder") : QStringLiteral("JPEG"));
    node->data.roles.insert(KLBatchInputModel::TypeRole, type);
    node->data.roles.insert(KLBatchInputModel::PathRole, QStringLiteral("/photos/") + name);
    node->data.roles.insert(KLBatchInputModel::ModificationRole, QStringLiteral("Sun Dec 13 12:00:00 2026"));
    // A file counts as one; a folder starts at 0 and is raised by its maker for each file put into
    // it.
    node->data.roles.insert(KLBatchInputModel::FileCountRole, type == 0 ? 0 : 1);
    return node;
}

// The batch's text, made once.
const QString& BenchBatchText()
{
    // The lambda runs on the first call only. Each benchmark asks for the text before its loop, so
    // building it stays out of the measured time.
    static const QString text = []() {
        KLBatchDocument document(nullptr);
        for (int f = 0; f < 1000; ++f)
        {
            // Padded to four digits: f = 7 gives "folder0007".
            Node* folder = BenchInputNode(QStringLiteral("folder%1").arg(f, 4, 10, QLatin1Char('0')), 0);
            for (int i = 0; i < 100; ++i)
            {
                folder->InsertChild(BenchInputNode(QStringLiteral("image%1.jpg").arg(i, 3, 10, QLatin1Char('0')), 1));
                // Keeps the folder's count in step with its children, so it stands at 100 once the
                // inner loop ends.
                KLBatchInputModel::AddFileCount(folder, 1);
            }
            // The folder goes in at the top level with its 100 files already attached, so the
            // model takes one insert per folder rather than one per file.
            document.GetInputModel()->InsertBranch(folder, QModelIndex());
        }
        return document.Serialize();
    }();
    return text;
}

void BenchPeak(benchmark::State& state)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 reads as 200 MB. The value never falls, so it
    // also holds what the set-up before the loop needed.
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_BatchSerialize(benchmark::State& state)
{
    KLBatchDocument document(nullptr);
    // Filled before the loop, so that only writing is timed.
    document.Deserialize(BenchBatchText());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.Serialize());
    BenchPeak(state);
}

void BM_DomToString(benchmark::State& state)
{
    QDomDocument dom;
    dom.setContent(BenchBatchText());
    for (auto _ : state)
        benchmark::DoNotOptimize(dom.toString(4));
    BenchPeak(state);
}

void BM_BatchDeserialize(benchmark::State& state)
{
    // One document serves every iteration, so from the second on Deserialize meets a document that
    // has been loaded before.
    KLBatchDocument document(nullptr);
    const QString& text = BenchBatchText();
    for (auto _ : state)
        benchmark::DoNotOptimize(document.Deserialize(text));
    BenchPeak(state);
}

void BM_DomSetContent(benchmark::State& state)
{
    const QString& text = BenchBatchText();
    for (auto _ : state)
    {
        // Made anew in each iteration, so its construction and destruction are timed with the
        // parsing.
        QDomDocument dom;
        benchmark::DoNotOptimize(dom.setContent(text));
    }
    BenchPeak(state);
}

BENCHMARK(BM_BatchSerialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomToString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchDeserialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomSetContent)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Constructed first, so Qt takes its own options out of argc and argv before the benchmark
    // library reads the rest.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
