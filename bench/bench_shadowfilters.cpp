// The shadow filters and refine selection over a 6000 x 4000 document of
// three photograph-like layers in a view. Drop and inner shadow: a preview
// taken into the shadow layer (from the settings widget's ImageReady to the
// reported styled composition) against the document's bare Recompose(QRect())
// waited for in the same way, in the same run; the synchronous writing into
// the layer (written_ms) and the whole preview from the dialog's opening are
// given beside it. Refine selection: the preview
// installed as the document's selection (SetSelectionMask, EndEditSelection)
// against a plain scan of the same alpha bytes in one buffer (the bounding
// box of the selected pixels). The counters ratio_vs_recompose and
// ratio_vs_scan are the run's time over its baseline's.
#include "BenchDocumentMain.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLDocumentSubwindow.h"
#include "KLDropShadow.h"
#include "KLFilterConstants.h"
#include "KLInnerShadow.h"
#include "VNAdjustmentManager.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNMenuManager.h"
#include "VNRefineSelection.h"
#include "VNToolGroupManager.h"

#include <QtCore/QEventLoop>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QTimer>

#include <chrono>
#include <algorithm>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using ShadowBenchImage = KLDocumentInterface::Image;

constexpr int kShadowBenchWidth = 6000;
constexpr int kShadowBenchHeight = 4000;

double ShadowBenchSeconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The milliseconds of one run of a total in seconds, as the counter name.
void ShadowBenchPerRun(benchmark::State& state, const char* name, double seconds)
{
    state.counters[name] = seconds * 1e3 / double(state.iterations());
}

// The registries a filter's dialog needs, for one benchmark.
class ShadowBenchRegistries
{
public:
    ShadowBenchRegistries()
    {
        VNAdjustmentManager::InitInstance();
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
    }
    ~ShadowBenchRegistries()
    {
        VNMenuManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
        VNAdjustmentManager::ReleaseInstance();
    }
    ShadowBenchRegistries(const ShadowBenchRegistries&) = delete;
    ShadowBenchRegistries& operator=(const ShadowBenchRegistries&) = delete;
};

// A document of three layers in a view inside a sub-window, which a filter
// follows as the active document, with the registries its dialog needs; the
// middle layer is selected.
class ShadowBenchStage
{
public:
    ShadowBenchStage(int width, int height)
    {
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->SetSize(QSize(width, height));
        for (int i = 0; i < 3; ++i)
            document->AddLayer(QStringLiteral("Layer %1").arg(i + 1), BenchPhoto(width, height, quint32(i + 1)));
        widget = new VNDocumentWidget;
        view = widget->GetView();
        view->SetDocument(document);
        QItemSelectionModel* layers = view->GetLayerSelection();
        layers->setCurrentIndex(view->GetModel()->index(1, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        subWindow = new KLDocumentSubwindow;
        subWindow->SetWidget(widget);
        Recomposed();
    }
    ~ShadowBenchStage()
    {
        view->SetDocument(nullptr);
        delete subWindow;
        KLDocumentFactory::Instance()->Release(document);
    }
    ShadowBenchStage(const ShadowBenchStage&) = delete;
    ShadowBenchStage& operator=(const ShadowBenchStage&) = delete;

    // Runs start, which arms the wait at once or later (from a slot), then
    // returns once a styled composition was reported after the arming and
    // the document's blending and styling are idle again.
    template <class Start>
    void WaitComposed(Start start)
    {
        QEventLoop loop;
        bool armed = false;
        bool reported = false;
        const auto check = [&] {
            if (reported && !document->IsInBlending() && !document->IsStylizing())
                loop.quit();
        };
        QObject::connect(document, &KLDocumentInterface::StyledCompositionChanged, &loop, [&] {
            reported = armed;
            check();
        });
        // The report may come before the blending thread is idle.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, check);
        poll.start(2);
        start(armed);
        loop.exec();
    }

    // The seconds of the document's bare whole recomposition.
    double Recomposed()
    {
        const Clock::time_point begin = Clock::now();
        WaitComposed([this](bool& armed) {
            document->Recompose(QRect());
            armed = true;
        });
        return ShadowBenchSeconds(Clock::now() - begin);
    }

    // Makes the filter's dialog session and has the filter follow the
    // stage's sub-window; the dialog's settings widget.
    KLOperationWidget* Follow(KLFilter& filter)
    {
        filter.CreateBaseSession();
        filter.OnDocumentActivated(subWindow);
        return qobject_cast<KLOperationWidget*>(filter.GetSessionWidget(Filter::BaseSessionID));
    }

    // Closes the dialog of widget by Cancel outside the timing and returns
    // once the document is unlocked again.
    void Cancel(benchmark::State& state, KLOperationWidget* widget)
    {
        state.PauseTiming();
        emit widget->Cancel();
        if (document->GetLockState())
        {
            QEventLoop loop;
            QObject::connect(document, &KLDocumentInterface::Unlocked, &loop, &QEventLoop::quit);
            loop.exec();
        }
        state.ResumeTiming();
    }

    ShadowBenchRegistries registries;
    KLDocumentInterface* document = nullptr;
    VNDocumentWidget* widget = nullptr;
    VNDocumentView* view = nullptr;
    KLDocumentSubwindow* subWindow = nullptr;
};


// Opens the filter's dialog over the stage and returns once its first
// preview was taken; taken receives the time from the widget's ImageReady to
// the composition that the taking asked for, and the return value the time
// from the opening to that composition.
double ShadowBenchPreview(KLFilter& filter, ShadowBenchStage& stage, double& taken, double& written)
{
    auto* widget = qobject_cast<KLOperationWidget*>(filter.GetSessionWidget(Filter::BaseSessionID));
    Clock::time_point ready;
    Clock::time_point returned;
    const Clock::time_point begin = Clock::now();
    QMetaObject::Connection first;
    QMetaObject::Connection last;
    stage.WaitComposed([&](bool& armed) {
        // Connected before the dialog opens, so it runs before the filter's
        // own slot, which the opening connects; the last one after it.
        first = QObject::connect(widget, &KLOperationWidget::ImageReady, [&] {
            ready = Clock::now();
            armed = true;
        });
        filter.Activate();
        last = QObject::connect(widget, &KLOperationWidget::ImageReady, [&] { returned = Clock::now(); });
    });
    const Clock::time_point end = Clock::now();
    QObject::disconnect(first);
    QObject::disconnect(last);
    taken = ShadowBenchSeconds(end - ready);
    written = ShadowBenchSeconds(returned - ready);
    return ShadowBenchSeconds(end - begin);
}

template <class ShadowFilter>
void BM_ShadowPreview(benchmark::State& state)
{
    ShadowBenchStage stage(int(state.range(0)), int(state.range(1)));
    ShadowFilter filter;
    KLOperationWidget* widget = stage.Follow(filter);
    double takenTotal = 0.0;
    double previewTotal = 0.0;
    double writtenTotal = 0.0;
    double recomposeTotal = 0.0;
    for (auto _ : state)
    {
        double taken = 0.0;
        double written = 0.0;
        previewTotal += ShadowBenchPreview(filter, stage, taken, written);
        takenTotal += taken;
        writtenTotal += written;
        recomposeTotal += stage.Recomposed();
        stage.Cancel(state, widget);
    }
    ShadowBenchPerRun(state, "taken_ms", takenTotal);
    ShadowBenchPerRun(state, "written_ms", writtenTotal);
    ShadowBenchPerRun(state, "recompose_ms", recomposeTotal);
    state.counters["ratio_vs_recompose"] = takenTotal / recomposeTotal;
    ShadowBenchPerRun(state, "whole_preview_ms", previewTotal);
}

// The bounding box of the pixels whose alpha is above zero in a buffer of
// width bytes a row.
QRect ShadowBenchScan(const std::vector<uchar>& alpha, int width, int height)
{
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    const uchar* row = alpha.data();
    for (int y = 0; y < height; ++y, row += width)
    {
        int x = 0;
        while (x < width && row[x] == 0)
            ++x;
        if (x == width)
            continue;
        int last = width - 1;
        while (row[last] == 0)
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The alpha bytes of the document's selection mask in one buffer.
std::vector<uchar> ShadowBenchSelectionAlpha(KLDocumentInterface* document, int& width, int& height)
{
    document->LockSelectionMaskForRead();
    const ShadowBenchImage mask = document->GetSelectionMask();
    document->UnlockSelectionMask();
    width = mask.GetWidth();
    height = mask.GetHeight();
    std::vector<uchar> alpha(size_t(width) * size_t(height));
    std::vector<quint32> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        mask.GetRow(unsigned(y), 0, row.data(), unsigned(width) * 4);
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = uchar(row[size_t(x)] >> 24);
    }
    return alpha;
}

// An ellipse selected in the middle of the canvas, soft at its edge.
ShadowBenchImage ShadowBenchEllipse(int width, int height)
{
    ShadowBenchImage mask{unsigned(width), unsigned(height)};
    std::vector<quint32> row(static_cast<size_t>(width));
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const double dx = (x + 0.5 - cx) / (width * 0.4);
            const double dy = (y + 0.5 - cy) / (height * 0.4);
            const double d = dx * dx + dy * dy;
            const quint32 a = d < 0.98 ? 255u : d < 1.0 ? quint32((1.0 - d) * 255.0 / 0.02) : 0u;
            row[size_t(x)] = a << 24;
        }
        mask.SetRow(unsigned(y), 0, row.data(), unsigned(width) * 4);
    }
    return mask;
}

void BM_RefinePreview(benchmark::State& state)
{
    ShadowBenchStage stage(int(state.range(0)), int(state.range(1)));
    const ShadowBenchImage selection = ShadowBenchEllipse(int(state.range(0)), int(state.range(1)));
    VNRefineSelection filter;
    KLOperationWidget* widget = stage.Follow(filter);
    double installedTotal = 0.0;
    double scanTotal = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        stage.document->SetSelectionMask(selection, QPoint());
        stage.document->EndEditSelection();
        state.ResumeTiming();
        Clock::time_point ready;
        Clock::time_point installed;
        // The first runs before the filter's slot, which the opening
        // connects; the second after it.
        const QMetaObject::Connection before =
            QObject::connect(widget, &KLOperationWidget::ImageReady, [&ready] { ready = Clock::now(); });
        filter.Activate();
        QEventLoop loop;
        const QMetaObject::Connection after = QObject::connect(widget, &KLOperationWidget::ImageReady, &loop, [&] {
            installed = Clock::now();
            loop.quit();
        });
        loop.exec();
        QObject::disconnect(before);
        QObject::disconnect(after);
        installedTotal += ShadowBenchSeconds(installed - ready);

        state.PauseTiming();
        int width = 0;
        int height = 0;
        const std::vector<uchar> alpha = ShadowBenchSelectionAlpha(stage.document, width, height);
        state.ResumeTiming();
        const Clock::time_point begin = Clock::now();
        benchmark::DoNotOptimize(ShadowBenchScan(alpha, width, height));
        scanTotal += ShadowBenchSeconds(Clock::now() - begin);

        stage.Cancel(state, widget);
    }
    ShadowBenchPerRun(state, "installed_ms", installedTotal);
    ShadowBenchPerRun(state, "scan_ms", scanTotal);
    state.counters["ratio_vs_scan"] = installedTotal / scanTotal;
}

// Each benchmark at the full size, three runs of real time.
void ShadowBenchFullSize(benchmark::internal::Benchmark* run)
{
    run->Args({kShadowBenchWidth, kShadowBenchHeight})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
}

BENCHMARK_TEMPLATE(BM_ShadowPreview, KLDropShadow)->Apply(ShadowBenchFullSize);
BENCHMARK_TEMPLATE(BM_ShadowPreview, KLInnerShadow)->Apply(ShadowBenchFullSize);
BENCHMARK(BM_RefinePreview)->Apply(ShadowBenchFullSize);
} // namespace

int main(int argc, char** argv)
{
    return RunDocumentBenchmarks(argc, argv);
}
