// A round brush of radius 50 along a 5000-pixel stroke on a 6000 x 4000
// layer, painted by the brush tool's stroke machinery: the painter's worker
// places the dabs and the brush paint function lays them into the tool layer
// and merges them into its source, then the stroke is committed by whole
// tiles. Beside it, the same dabs laid by a bare BlendOn loop into a tiled
// image of the same size, in the same run; the figure is the ratio of the
// two dab rates, each also as milliseconds. Also printed: the time from the
// press to the first dab merged into the document's picture, the commit's
// time and the calling (GUI) thread's longest stall in one painter call.

#include "BenchSupport.h"
#include "BenchToolScene.h"
#include "IBrush.h"
#include "IBrushFactory.h"
#include "KLCompositing.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNApplication.h"
#include "VNBrushPaintFunction.h"
#include "VNBrushPainter.h"
#include "VNBrushTracePaintProcessor.h"
#include "private/VNStrokeCommit.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <atomic>
#include <cstdio>
#include <memory>

namespace
{
const QSize kStrokeLayer(6000, 4000);
const double kStrokeLength = 5000.0;
const QPointF kStrokeStart(500, 2000);

// The brush paint function, noting when the first merge of the stroke is done.
class StrokeTimedFunction : public VNBrushPaintFunction
{
public:
    void ProcessInvalidatedRect(const QRect& rect)
    {
        VNBrushPaintFunction::ProcessInvalidatedRect(rect);
        qint64 expected = -1;
        firstMergeNs.compare_exchange_strong(expected, clock.nsecsElapsed());
    }
    QRect PaintDab(const IBrush* brush, const QPointF& position, int index)
    {
        dabs.push_back(position);
        return VNBrushPaintFunction::PaintDab(brush, position, index);
    }

    QElapsedTimer clock;
    std::atomic<qint64> firstMergeNs{-1};
    std::vector<QPointF> dabs; // the worker's task writes them one at a time
};

IBrush* StrokeBrush()
{
    static IBrush* brush = nullptr;
    if (brush)
        return brush;
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    brush = factory ? factory->CreateBrush(QStringLiteral("{00000000-0000-0000-0000-000000000001}")) : nullptr;
    if (brush)
    {
        brush->SetSize(100);
        brush->SetHardness(100);
        brush->SetSpacing(25);
    }
    return brush;
}

KLDocumentInterface* StrokeDocument()
{
    KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
    document->EnableStyle(false);
    document->SetSize(kStrokeLayer);
    document->AddLayer(QStringLiteral("Photo"), BenchPhoto(kStrokeLayer.width(), kStrokeLayer.height(), 3));
    return document;
}

double g_toolDabsPerSecond = 0;
double g_toolStrokeMs = 0;

void BM_ToolStroke(benchmark::State& state)
{
    IBrush* brush = StrokeBrush();
    if (!brush)
    {
        state.SkipWithError("no brush factory");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        KLDocumentInterface* document = StrokeDocument();
        StrokeTimedFunction function;
        function.SetDocument(document);
        function.SetLayerIndex(1);
        function.SetPaintColor(QColor(200, 30, 40));
        function.SetMode(0);
        VNBrushPainter painter;
        painter.SetTraceProcessor(new VNBrushTracePaintProcessor<StrokeTimedFunction>(&function));
        painter.SetBrush(brush);
        // A user paints on a document composed long before: the new
        // document's first composition must not run into the stroke.
        BenchSettle(document);
        state.ResumeTiming();

        QElapsedTimer clock;
        BenchStallClock stalls;
        clock.start();
        function.clock.start();
        stalls.Time([&] { painter.Begin(); });
        stalls.Time([&] { painter.MoveTo(kStrokeStart); });
        stalls.Time([&] { painter.LineTo(kStrokeStart + QPointF(0.01, 0.01)); });
        stalls.Time([&] { painter.LineTo(kStrokeStart + QPointF(kStrokeLength, 0)); });
        stalls.Time([&] { painter.End(); });
        painter.WaitForFinished();
        const double strokeS = clock.nsecsElapsed() / 1e9;
        QElapsedTimer commitClock;
        commitClock.start();
        const VNStrokeCommit::Change change = VNStrokeCommit::Commit(document, false, 1, function.GetStrokeRect());
        const double commitMs = commitClock.nsecsElapsed() / 1e6;

        state.PauseTiming();
        g_toolDabsPerSecond = double(function.dabs.size()) / strokeS;
        g_toolStrokeMs = strokeS * 1e3;
        state.counters["dabs"] = double(function.dabs.size());
        state.counters["dabs_per_s"] = g_toolDabsPerSecond;
        state.counters["press_to_first_merge_ms"] = function.firstMergeNs.load() / 1e6;
        state.counters["commit_ms"] = commitMs;
        state.counters["gui_stall_ms"] = stalls.longest;
        std::printf("brush stroke: %zu dabs in %.1f ms, press to first merged dab %.2f ms (aim under 16), commit %.2f ms%s, "
                    "longest GUI stall %.2f ms (aim under 50)\n",
                    function.dabs.size(), strokeS * 1e3, function.firstMergeNs.load() / 1e6, commitMs,
                    change.committed ? "" : " (nothing committed)", stalls.longest);
        KLDocumentFactory::Instance()->Release(document);
        state.ResumeTiming();
    }
}

// The same dabs, coloured the same way, laid by a bare BlendOn loop.
void BM_BareBlendOn(benchmark::State& state)
{
    IBrush* brush = StrokeBrush();
    if (!brush)
    {
        state.SkipWithError("no brush factory");
        return;
    }
    QImage dab = brush->GetImage().convertToFormat(QImage::Format_ARGB32);
    VNBrushPaintFunction colouring;
    colouring.SetPaintColor(QColor(200, 30, 40));
    colouring.PrepareColoring();
    colouring.ColorDab(dab, kStrokeStart, 0, 0);
    const double step = 25.0;
    std::vector<QPointF> positions;
    for (double d = 0; d <= kStrokeLength; d += step)
        positions.push_back(kStrokeStart + QPointF(d, 0));
    for (auto _ : state)
    {
        state.PauseTiming();
        BenchImage target{uint(kStrokeLayer.width()), uint(kStrokeLayer.height())};
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        for (const QPointF& p : positions)
            BlendOn(dab, dab.rect(), 0, target, VNPaintFunction::PlaceDab(dab.size(), p), 1.0, false);
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double rate = positions.size() / seconds;
        state.counters["dabs_per_s"] = rate;
        if (g_toolDabsPerSecond > 0)
        {
            state.counters["bare_over_tool"] = rate / g_toolDabsPerSecond;
            std::printf("bare BlendOn: %.0f dabs/s (%.1f ms), tool %.0f dabs/s (%.1f ms): ratio %.2fx (aim within 1.2x)\n",
                        rate, seconds * 1e3, g_toolDabsPerSecond, g_toolStrokeMs, rate / g_toolDabsPerSecond);
        }
    }
}

BENCHMARK(BM_ToolStroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareBlendOn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VNApplication application(argc, argv);
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    for (const QString& file : {QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/brush/BrushStore.so"),
                                QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/plugins/brush/BrushStore.so")})
        if (QFile::exists(file) && !VNApplication::GetBrushFactory())
            VNApplication::LoadPlugin(file);
    RunBenchmarks(argc, argv);
    if (IBrushFactory* factory = VNApplication::GetBrushFactory())
        factory->ReleaseBrush(StrokeBrush());
    VNApplication::UnloadPlugins();
    KLDocumentFactory::ReleaseInstance();
    return 0;
}
