// The layers panel's selection operations on large layers. Delete and Ctrl+J
// on an 8000 x 8000 layer under a feathered selection covering all of it,
// against a serial GetRow / arithmetic / SetRow loop over a copy of the same
// layer in the same run (aim: within 1.5x), with a check that both give the
// same pixels. The path fill with the foreground colour on a 6000 x 4000
// layer against a memcpy of the layer's pixels (aim: within 6x). Each
// operation runs through a real view with its undo stack and is undone
// (untimed) before the next run; the GUI thread's longest stall during the
// operations is printed beside.
#include "BenchDocumentMain.h"
#include "BenchStallWatch.h"
#include "BenchSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLPathsListModel.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "VNDocumentView.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <cstring>
#include <vector>

namespace
{
using LayersDeleteImage = KLImage<KLRGBA32i, 128, 128>;

// A selection whose value changes along both axes over the whole layer.
LayersDeleteImage LayersDeleteFeathered(int width, int height)
{
    LayersDeleteImage image{unsigned(width), unsigned(height)};
    std::vector<quint32> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = quint32(((x >> 3) + (y >> 4)) % 255 + 1) << 24;
        image.SetRow(unsigned(y), row.data(), unsigned(width * 4));
    }
    return image;
}

// A document of one layer bound to a view and the panel, the whole canvas
// selected with a feathered selection.
struct LayersDeleteScene
{
    LayersDeleteScene(int width, int height, bool select)
    {
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->SetSize(QSize(width, height));
        document->AddLayer(QStringLiteral("Layer 1"), BenchPhoto(width, height, 7));
        if (select)
        {
            document->SetSelectionMask(LayersDeleteFeathered(width, height), QPoint(0, 0));
            document->BeginEditSelection();
            document->EndEditSelection();
        }
        view.SetDocument(document);
        panel.setDocumentView(&view);
        view.GetLayerSelection()->clear();
        view.GetLayerSelection()->select(view.GetModel()->index(0, 0), QItemSelectionModel::Select);
    }
    ~LayersDeleteScene()
    {
        panel.setDocumentView(nullptr);
        view.SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
    }
    LayersDeleteImage Layer(uint index) const
    {
        const KLDocumentLayerLockerForRead locker(document, index);
        return *document->GetLayerImage(index);
    }

    KLDocumentInterface* document = nullptr;
    VNDocumentView view;
    LayersWidget panel;
};

// The serial loop: each row of the copy read, its alpha changed by the
// selection, and written back.
template <class Pixel>
LayersDeleteImage LayersDeleteSerial(const LayersDeleteImage& layer, const LayersDeleteImage& selection, Pixel pixel)
{
    LayersDeleteImage copy = layer;
    const int width = copy.GetWidth();
    std::vector<KLRGBA32i> row(static_cast<size_t>(width));
    std::vector<KLRGBA32i> mask(static_cast<size_t>(width));
    for (int y = 0; y < copy.GetHeight(); ++y)
    {
        copy.GetRow(unsigned(y), row.data(), unsigned(width * 4));
        selection.GetRow(unsigned(y), mask.data(), unsigned(width * 4));
        for (int x = 0; x < width; ++x)
            pixel(row[size_t(x)], mask[size_t(x)]);
        copy.SetRow(unsigned(y), row.data(), unsigned(width * 4));
    }
    return copy;
}

bool LayersDeleteSame(const LayersDeleteImage& a, const LayersDeleteImage& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    const int width = a.GetWidth();
    std::vector<quint32> ra(static_cast<size_t>(width));
    std::vector<quint32> rb(static_cast<size_t>(width));
    for (int y = 0; y < a.GetHeight(); ++y)
    {
        a.GetRow(unsigned(y), ra.data(), unsigned(width * 4));
        b.GetRow(unsigned(y), rb.data(), unsigned(width * 4));
        if (ra != rb)
            return false;
    }
    return true;
}

// One panel operation against the serial loop; the new layer of Ctrl+J is
// read at index 1, the changed layer of Delete too.
template <class Operation, class Pixel>
void LayersDeleteCompare(benchmark::State& state, Operation operation, Pixel pixel)
{
    LayersDeleteScene scene(8000, 8000, true);
    const LayersDeleteImage layer = scene.Layer(1);
    const LayersDeleteImage selection = scene.document->GetSelectionMask();
    double ours = 0;
    double base = 0;
    bool same = true;
    BenchStallWatch watch;
    for (auto _ : state)
    {
        QElapsedTimer clock;
        clock.start();
        BenchWatched(watch, [&] { operation(scene.panel); });
        ours += double(clock.nsecsElapsed());
        state.PauseTiming();
        const LayersDeleteImage result = scene.Layer(1);
        state.ResumeTiming();

        clock.restart();
        const LayersDeleteImage serial = LayersDeleteSerial(layer, selection, pixel);
        base += double(clock.nsecsElapsed());

        state.PauseTiming();
        same = same && LayersDeleteSame(result, serial);
        scene.view.GetHistory()->undo();
        state.ResumeTiming();
    }
    state.counters["ratio_to_serial_loop"] = base > 0 ? ours / base : 0;
    state.counters["panel_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["serial_ms"] = base / 1e6 / double(state.iterations());
    state.counters["same_pixels"] = same ? 1 : 0;
    state.counters["gui_longest_stall_ms"] = watch.LongestMs();
}

void DeleteSelectionPanel(benchmark::State& state)
{
    LayersDeleteCompare(
        state, [](LayersWidget& panel) { panel.DeleteSelection(QStringLiteral("Delete selection")); },
        [](KLRGBA32i& pixel, const KLRGBA32i& selection) { LayersWidget::DeleteLayerPixel()(pixel, selection, 0, 0); });
}

void NewLayerBySelectionPanel(benchmark::State& state)
{
    LayersDeleteCompare(
        state, [](LayersWidget& panel) { panel.OnNewLayerBySelection(); },
        [](KLRGBA32i& pixel, const KLRGBA32i& selection) { LayersWidget::SelectedLayerPixels()(pixel, selection); });
}

void FillPathWithForeground6000(benchmark::State& state)
{
    LayersDeleteScene scene(6000, 4000, false);
    KLPathNodes nodes;
    nodes.append(KLPathElement(QPointF(300, 200), KLPathElement::ElementType(0)));
    nodes.append(KLPathElement(QPointF(5700, 400), KLPathElement::ElementType(1)));
    nodes.append(KLPathElement(QPointF(5200, 3800), KLPathElement::ElementType(1)));
    nodes.append(KLPathElement(QPointF(600, 3500), KLPathElement::ElementType(1)));
    nodes.append(KLPathElement(QPointF(300, 200), KLPathElement::ElementType(1)));
    KLPath path;
    path.append(qMakePair(nodes, int(KLPathsListModel::Add)));
    KLPathsListModel* paths = scene.document->GetPathListModel();
    paths->PushBackPath(path, QStringLiteral("Path 1"));
    scene.panel.setPathsModel(paths, scene.view.GetPathSelection());
    scene.view.GetPathSelection()->setCurrentIndex(paths->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                         QItemSelectionModel::Current |
                                                                         QItemSelectionModel::Rows);
    const size_t bytes = size_t(6000) * 4000 * 4;
    std::vector<char> source(bytes, 1);
    std::vector<char> target(bytes);
    double ours = 0;
    double base = 0;
    BenchStallWatch watch;
    for (auto _ : state)
    {
        QElapsedTimer clock;
        clock.start();
        BenchWatched(watch, [&] { QMetaObject::invokeMethod(&scene.panel, "FillPathWithForeground"); });
        ours += double(clock.nsecsElapsed());

        clock.restart();
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        base += double(clock.nsecsElapsed());

        state.PauseTiming();
        scene.view.GetHistory()->undo();
        state.ResumeTiming();
    }
    state.counters["ratio_to_memcpy"] = base > 0 ? ours / base : 0;
    state.counters["fill_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["memcpy_ms"] = base / 1e6 / double(state.iterations());
    state.counters["gui_longest_stall_ms"] = watch.LongestMs();
}
} // namespace

BENCHMARK(DeleteSelectionPanel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NewLayerBySelectionPanel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillPathWithForeground6000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunDocumentBenchmarks(argc, argv);
}
