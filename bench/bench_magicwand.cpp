// The magic wand on a 6000 x 4000 photograph-like layer at tolerance 32: a
// click through the tool, from the press on the scene to the pushed undo
// step, contiguous and anywhere, against the bare fill on the same layer in
// the same run, with the share of each step (source, fill, crop, command)
// timed alone; and the colour range accept's mask with 1 and 16 samples
// against the same test over QImage scan lines.
#include "BenchSupport.h"
#include "IDocumentView.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLFloodFillHelper.h"
#include "KeloUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"
#include "magicwand/MagicWandTool.h"
#include "magicwand/MagicWandTool_p.h"
#include "selectionmenu/ColorRangeSelect_p.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// Measures the magic wand and the colour range mask against simpler code doing the same search on
// the same photo. main builds one WandBenchScene, which holds the document, view and tool, and the
// benchmarks reach it through a global pointer. BM_WandClick first times the separate steps and
// the bare fill, then whole clicks, and has to clear the selection after each round.
// BM_ColorRangeAccept only reads the layer and compares MatchMask with a scan line loop. Both
// report medians and a ratio to their baseline.
constexpr int kWandBenchWidth = 6000;
constexpr int kWandBenchHeight = 4000;
constexpr int kWandBenchTolerance = 32;
// The middle of a pixel, (3000.5, 2000.5). The bare fill turns it into a whole position with
// toPoint, which rounds halves up here and gives (3001, 2001).
const QPointF kWandBenchSeed(kWandBenchWidth / 2 + 0.5, kWandBenchHeight / 2 + 0.5);
const KLRGBA32i kWandBenchMark(0xFF000000u);

// The document, its view and the wand on it, for the whole program.
struct WandBenchScene
{
    WandBenchScene()
    {
        // The managers and the factory come first, because the document and the tool created below
        // rely on them.
        VNToolGroupManager::InitInstance();
        VNToolBarManager::InitInstance();
        VNToolWidgetManager::InitInstance();
        KLDocumentFactory::InitInstance();
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->SetSize(QSize(kWandBenchWidth, kWandBenchHeight));
        document->AddLayer(QStringLiteral("Photo"), BenchPhoto(kWandBenchWidth, kWandBenchHeight, 7));
        widget = new VNDocumentWidget;
        widget->GetView()->SetDocument(document);
        QItemSelectionModel* layers = widget->GetView()->GetLayerSelection();
        // Makes the first row both current and selected, so that the photo is the layer the tool
        // works on.
        layers->setCurrentIndex(layers->model()->index(0, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        handle.SetWidget(widget);
        tool = new MagicWandTool;
        tool->SetDocumentView(&handle);
        VNToolGroupManager::Activate(tool->GetActivateAction());
        // The settings are reached by object name. The results of findChild are used unchecked, so
        // renaming one of these widgets makes the program crash here rather than measure with
        // wrong settings.
        QWidget* settings = tool->findChild<MagicWandPrivate*>()->GetToolWidget();
        // With this off the wand reads the single layer, which is also what the bare fill gets.
        settings->findChild<QCheckBox*>(QStringLiteral("m_pSampleAllLayers"))->setChecked(false);
        settings->findChild<QSpinBox*>(QStringLiteral("m_pToleranceSpin"))->setValue(kWandBenchTolerance);
        contiguous = settings->findChild<QCheckBox*>(QStringLiteral("m_pContiguousAreas"));
    }
    ~WandBenchScene()
    {
        // Takes things down from the user to the used: the tool holds the address of handle,
        // handle refers to the widget, and the view shows the document. Each link is cut before
        // its target goes, and the managers are released in the reverse order of their creation.
        delete tool;
        handle.SetWidget(nullptr);
        widget->GetView()->SetDocument(nullptr);
        delete widget;
        KLDocumentFactory::Instance()->Release(document);
        KLDocumentFactory::ReleaseInstance();
        VNToolWidgetManager::ReleaseInstance();
        VNToolBarManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }

    const BenchImage& Layer() const
    {
        // Reading through a const pointer selects the const GetLayerImage. The reference returned
        // points into the document, so it must not be kept beyond the scene.
        const KLDocumentInterface* reader = document;
        return *reader->GetLayerImage(1);
    }

    void Deselect() const
    {
        document->SetSelectionMask(BenchImage(), QPoint());
        document->EndEditSelection();
    }

    void Click() const
    {
        // sendEvent delivers at once instead of queueing, so the handlers for press and release
        // have both returned when Click does, and a timer around it covers their work. The release
        // leaves buttons() empty, since no button is held any more.
        QGraphicsScene* scene = handle.GetScene();
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setScenePos(kWandBenchSeed);
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        QCoreApplication::sendEvent(scene, &press);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setScenePos(kWandBenchSeed);
        release.setButton(Qt::LeftButton);
        QCoreApplication::sendEvent(scene, &release);
    }

    KLDocumentInterface* document = nullptr;
    VNDocumentWidget* widget = nullptr;
    IDocumentView handle;
    MagicWandTool* tool = nullptr;
    // Borrowed from the tool's settings widget; not deleted here.
    QCheckBox* contiguous = nullptr;
};

// Benchmark functions receive nothing but their state, so the scene comes to them this way. It is
// set only while RunBenchmarks runs.
WandBenchScene* g_wandBenchScene = nullptr;

// Takes a copy because it sorts. Three times give index 1 and five give index 2, the true middle;
// an even count would give the upper of the two middle values. An empty list makes at() throw.
double WandBenchMedian(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// The bare fill into a fresh canvas-sized mask, as the tool calls it.
QRect WandBenchFill(const BenchImage& source, BenchImage& result, bool contiguous)
{
    // Repeats the tolerance in all four bytes: 32 becomes 0x20202020, so alpha is held to the same
    // limit as the colours.
    const KLRGBA32i tolerance(quint32(kWandBenchTolerance) * 0x01010101u);
    QRect bounds;
    if (contiguous)
        KLFloodFillHelper::FloodFill(source, result, kWandBenchSeed.toPoint(), tolerance, kWandBenchMark, &bounds);
    else
        KLFloodFillHelper::ColorRangeFill(source, result, kWandBenchSeed.toPoint(), tolerance, kWandBenchMark,
                                          &bounds);
    return bounds;
}

void BM_WandClick(benchmark::State& state)
{
    WandBenchScene& scene = *g_wandBenchScene;
    // The argument 1 stands for the contiguous fill, 0 for matching pixels anywhere.
    const bool contiguous = state.range(0) != 0;
    scene.contiguous->setChecked(contiguous);
    const BenchImage& layer = scene.Layer();
    KeloUndoStack* stack = scene.widget->GetView()->GetHistory();

    // The steps alone, each the median of three: the source (the layer
    // covers the canvas, so it is shared), the fill, the crop and the
    // command's first redo.
    std::vector<double> source, fill, crop, command;
    for (int i = 0; i < 3; ++i)
    {
        BenchImage shared;
        source.push_back(BenchTimeMs([&] { shared = layer; }));
        // Created outside the timed call, so fill_share leaves out the construction of the mask.
        BenchImage result{unsigned(kWandBenchWidth), unsigned(kWandBenchHeight)};
        QRect bounds;
        fill.push_back(BenchTimeMs([&] { bounds = WandBenchFill(shared, result, contiguous); }));
        crop.push_back(BenchTimeMs([&] {
            // A fill that reaches every edge needs no crop, and the step then costs only this
            // comparison.
            if (bounds != result.GetRect())
                result = result.Copy(bounds);
        }));
        command.push_back(BenchTimeMs([&] {
            auto* data = new MWSelectionCommandData;
            data->SetNoUndoSelection(true);
            data->SetUndoSel(QPoint(), BenchImage());
            // The cropped mask has lost its place on the canvas, so the top left corner goes with
            // it: a region starting at (1200, 800) is stored from its own (0, 0) and put back at
            // that point.
            data->SetRedoSel(bounds.topLeft(), result, SelectionCommandData::Replace);
            auto* step = new MWSelectionCommand(scene.document, true);
            step->SetCommandData(data);
            stack->push(step);
        }));
        // Undone outside the timing, so that each round pushes its command onto an empty stack
        // with nothing selected.
        stack->clear();
        scene.Deselect();
    }
    // The bare fill on a fresh mask: the baseline.
    std::vector<double> bare;
    for (int i = 0; i < 3; ++i)
    {
        BenchImage result{unsigned(kWandBenchWidth), unsigned(kWandBenchHeight)};
        bare.push_back(BenchTimeMs([&] { WandBenchFill(layer, result, contiguous); }));
    }

    std::vector<double> clicks;
    for (auto _ : state)
    {
        const double ms = BenchTimeMs([&] { scene.Click(); });
        clicks.push_back(ms);
        // Manual timing expects seconds. Only the click is reported, so the clearing below does
        // not count although it is inside the loop.
        state.SetIterationTime(ms / 1000.0);
        // Back to no selection, so that the next click selects again.
        stack->clear();
        scene.Deselect();
    }
    const double baseline = WandBenchMedian(bare);
    const double click = WandBenchMedian(clicks);
    state.counters["baseline_ms"] = baseline;
    state.counters["click_ms"] = click;
    state.counters["ratio"] = click / baseline;
    // Shares are medians of separate runs divided by the median click, so they need not add up to
    // 1. What remains is event handling and other work of the tool, plus the noise between runs.
    state.counters["source_share"] = WandBenchMedian(source) / click;
    state.counters["fill_share"] = WandBenchMedian(fill) / click;
    state.counters["crop_share"] = WandBenchMedian(crop) / click;
    state.counters["command_share"] = WandBenchMedian(command) / click;
}
BENCHMARK(BM_WandClick)->Arg(1)->Arg(0)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same rule over QImage scan lines, one thread: the baseline.
void WandBenchScanLines(const QImage& image, const std::vector<quint32>& samples, int tolerance, QImage& mask)
{
    for (int y = 0; y < image.height(); ++y)
    {
        const quint32* in = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint32* out = reinterpret_cast<quint32*>(mask.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
        {
            const quint32 p = in[x];
            bool on = false;
            for (quint32 s : samples)
            {
                // The limit is inclusive and applies to each channel by itself: with tolerance 32
                // a sample red of 100 accepts 68 to 132. One channel out of range rejects the
                // sample.
                if (std::abs(int(qRed(s)) - int(qRed(p))) <= tolerance &&
                    std::abs(int(qGreen(s)) - int(qGreen(p))) <= tolerance &&
                    std::abs(int(qBlue(s)) - int(qBlue(p))) <= tolerance &&
                    std::abs(int(qAlpha(s)) - int(qAlpha(p))) <= tolerance)
                {
                    on = true;
                    // One matching sample is enough. A pixel that matches none is tested against
                    // all of them, so 16 samples cost the most where little is selected.
                    break;
                }
            }
            // Every pixel is written, on or off, so the same mask can be reused between runs
            // without clearing it.
            out[x] = on ? 0xFF000000u : 0u;
        }
    }
}

void BM_ColorRangeAccept(benchmark::State& state)
{
    const int count = int(state.range(0));
    const BenchImage& layer = g_wandBenchScene->Layer();
    ColorRangeSelectPrivate::ColorPairs pairs;
    std::vector<quint32> samples;
    for (int i = 0; i < count; ++i)
    {
        // Samples spread over the picture, none repeated.
        const quint32 colour =
            layer.GetColor((i * 997 + 13) % kWandBenchWidth, (i * 613 + 7) % kWandBenchHeight).argb;
        // Both halves of the pair get the same colour, the one that the baseline receives in
        // samples.
        pairs << qMakePair(QColor::fromRgba(colour), QColor::fromRgba(colour));
        samples.push_back(colour);
    }
    QImage image(kWandBenchWidth, kWandBenchHeight, QImage::Format_ARGB32);
    // Copies the layer row by row, 24000 bytes each, so that both sides search identical pixels.
    for (int y = 0; y < kWandBenchHeight; ++y)
        layer.GetRow(unsigned(y), image.scanLine(y), unsigned(kWandBenchWidth * 4));
    QImage mask(kWandBenchWidth, kWandBenchHeight, QImage::Format_ARGB32);
    std::vector<double> bare;
    for (int i = 0; i < 3; ++i)
        bare.push_back(BenchTimeMs([&] { WandBenchScanLines(image, samples, kWandBenchTolerance, mask); }));

    std::vector<double> accepts;
    for (auto _ : state)
    {
        const double ms = BenchTimeMs([&] {
            // The mask is local to the timed call, so its destruction is part of the measured
            // time.
            BenchImage result = ColorRangeSelectPrivate::MatchMask(pairs, kWandBenchTolerance, layer);
            benchmark::DoNotOptimize(result);
        });
        accepts.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const double baseline = WandBenchMedian(bare);
    const double accept = WandBenchMedian(accepts);
    state.counters["baseline_ms"] = baseline;
    state.counters["accept_ms"] = accept;
    state.counters["ratio"] = accept / baseline;
}
BENCHMARK(BM_ColorRangeAccept)->Arg(1)->Arg(16)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
    // The store is declared outside the block below, so the scene and its images are gone before
    // the store and the application are destroyed.
    BenchTileStore store;
    {
        WandBenchScene scene;
        g_wandBenchScene = &scene;
        RunBenchmarks(argc, argv);
        g_wandBenchScene = nullptr;
    }
    return 0;
}
