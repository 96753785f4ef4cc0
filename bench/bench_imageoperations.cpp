// The one-step geometry operations of the Image menu and the transformation
// tool against the pixel work they are made of, each beside its baseline in
// the same run:
// - the crop tool's Rotate 90 CW of a four-layer 6000 x 4000 document (until
//   the step is on the stack) against QImage::transformed of the same four
//   layers by a quarter turn;
// - the transformation tool's quarter turn of 4000 x 3000 selected pixels
//   (cut, turn, both paint steps and the selection's step) against the
//   BicubicTransformImage call that turns those pixels alone;
// - auto crop (auto mode, all sides, tolerance 15) of a 10000 x 10000
//   document against one MakeImageBrightnessBorder pass over its composite,
//   with the same crop command made alone, so that the search's share shows.
// Each is timed on the wall clock and, since the undo stack compresses the
// steps' data in pooled threads meanwhile and the machine may be shared, as
// processor time of the GUI thread, on which all of the timed work runs.
#include "BenchDocumentMain.h"
#include "BenchSupport.h"
#include "BenchToolScene.h"
#include "ChangeCommandHelper.h"
#include "IDocumentView.h"
#include "KLConvertImage.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLResample.h"
#include "KLSelectionMaskHelper.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "croptoolprivate/CropTool.h"
#include "croptoolprivate/CropTool_p.h"
#include "imagemenu/AutoCropTool.h"
#include "transformationtoolprivate/TransformationTool.h"
#include "transformationtoolprivate/TransformationTool_p.h"

#include <QtCore/QDir>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QVector>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <functional>
#include <string>

namespace
{
using OperationImage = KLDocumentInterface::Image;

// Milliseconds on the wall clock and of the GUI thread's processor time.
struct OperationTimes
{
    double wall = 0;
    double cpu = 0;
    OperationTimes& operator+=(const OperationTimes& other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

OperationTimes OperationTime(const std::function<void()>& step)
{
    const double cpu = BenchThreadMs();
    const double wall = BenchTimeMs(step);
    return {wall, BenchThreadMs() - cpu};
}

// The counters of a run against its baseline: both times of each, per
// iteration, and their ratios.
void OperationCounters(benchmark::State& state, const char* run, const OperationTimes& measured,
                       const char* base, const OperationTimes& baseline)
{
    const double n = double(state.iterations());
    state.counters[std::string(run) + "_ms"] = measured.wall / n;
    state.counters[std::string(run) + "_cpu_ms"] = measured.cpu / n;
    state.counters[std::string(base) + "_ms"] = baseline.wall / n;
    state.counters[std::string(base) + "_cpu_ms"] = baseline.cpu / n;
    state.counters[std::string("ratio_to_") + base] = measured.wall / baseline.wall;
    state.counters[std::string("cpu_ratio_to_") + base] = measured.cpu / baseline.cpu;
}

// The tool managers, a shown view over a new document of the given layers (the
// first is the top one) with the top layer selected, and its handle.
struct OperationScene
{
    OperationScene(const QSize& canvas, const QList<OperationImage>& layers, const QList<QPoint>& offsets = {})
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->SetSize(canvas);
        // Each added layer goes below the others.
        for (int i = 0; i < layers.size(); ++i)
        {
            document->AddLayer(QStringLiteral("Layer %1").arg(i + 1), layers.at(i));
            if (i < offsets.size())
                document->SetLayerOffset(uint(i + 1), offsets.at(i));
        }
        widget.resize(800, 600);
        widget.show();
        widget.GetView()->SetDocument(document);
        handle.SetWidget(&widget);
        widget.GetView()->GetLayerSelection()->select(widget.GetView()->GetModel()->index(0, 0),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
        document->Recompose(QRect());
        BenchSettle(document);
    }
    ~OperationScene()
    {
        widget.GetView()->SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
    }
    OperationScene(const OperationScene&) = delete;
    OperationScene& operator=(const OperationScene&) = delete;

    KeloUndoStack* Stack() { return handle.GetHistory(); }
    OperationImage Layer(uint index)
    {
        KLDocumentLayerLockerForRead locker(document, index);
        const KLDocumentInterface* reading = document;
        return *reading->GetLayerImage(index);
    }
    // Times one step, then lets the document compose it and takes it back.
    OperationTimes TimedStep(const std::function<void()>& step)
    {
        const OperationTimes times = OperationTime(step);
        BenchSettle(document);
        Stack()->undo();
        BenchSettle(document);
        return times;
    }

    BenchToolManagers managers;
    KLDocumentInterface* document = nullptr;
    VNDocumentWidget widget;
    IDocumentView handle;
};

// Every iteration the baseline, then each step on the scene taken back;
// the steps' times in their order.
QVector<OperationTimes> OperationRuns(benchmark::State& state, OperationScene& scene, OperationTimes& baseline,
                                      const std::function<void()>& base,
                                      const QVector<std::function<void()>>& steps)
{
    QVector<OperationTimes> times(steps.size());
    for (auto _ : state)
    {
        baseline += OperationTime(base);
        for (int i = 0; i < steps.size(); ++i)
            times[i] += scene.TimedStep(steps.at(i));
    }
    return times;
}

void BM_Rotate90CWOf4x6000x4000(benchmark::State& state)
{
    const QSize canvas(6000, 4000);
    QList<OperationImage> layers;
    for (quint32 variant = 1; variant <= 4; ++variant)
        layers << BenchPhoto(canvas.width(), canvas.height(), variant * 40);
    OperationScene scene(canvas, layers);
    layers.clear();
    QList<QImage> pictures;
    for (uint index = 1; index <= 4; ++index)
        pictures << ConvertImage<OperationImage, QImage>(scene.Layer(index));
    CropTool tool;
    tool.SetDocumentView(&scene.handle);
    auto* crop = tool.findChild<CropToolPrivate*>();
    const QTransform quarter = QTransform().rotate(90);
    OperationTimes baseline;
    const QVector<OperationTimes> rotate = OperationRuns(
        state, scene, baseline,
        [&] {
            // Held until all are made, as the document holds its layers.
            QList<QImage> turned;
            for (const QImage& picture : pictures)
                turned << picture.transformed(quarter);
            benchmark::DoNotOptimize(turned);
        },
        {[&] { QMetaObject::invokeMethod(crop, "Rotate90CW"); }});
    OperationCounters(state, "rotate", rotate.first(), "qimage", baseline);
}

void BM_SelectedPixelsRotate90CWOf4000x3000(benchmark::State& state)
{
    const QSize canvas(5000, 5000);
    const QRect selection(500, 1000, 4000, 3000);
    OperationScene scene(canvas, {BenchPhoto(canvas.width(), canvas.height(), 3)});
    OperationImage mask(unsigned(selection.width()), unsigned(selection.height()));
    mask.Fill(KLRGBA32i(0xFF000000u));
    scene.document->SetSelectionMask(mask, selection.topLeft());
    // Ending an edit is what marks the document as having a selection.
    scene.document->BeginEditSelection();
    scene.document->EndEditSelection();
    BenchSettle(scene.document);
    const OperationImage selected = scene.Layer(1).Copy(selection);
    TransformationTool tool;
    tool.SetDocumentView(&scene.handle);
    auto* transformation = tool.findChild<TransformationToolPrivate*>();
    const QTransform quarter = QTransform().translate(selection.height(), 0).rotate(90);
    OperationTimes baseline;
    const QVector<OperationTimes> rotate = OperationRuns(
        state, scene, baseline,
        [&] {
            OperationImage turned(unsigned(selection.height()), unsigned(selection.width()));
            BicubicTransformImage(selected, quarter, turned, QRect());
            benchmark::DoNotOptimize(turned);
        },
        {[&] { QMetaObject::invokeMethod(transformation, "Rotate90CW"); }});
    OperationCounters(state, "rotate", rotate.first(), "bicubic", baseline);
}

void BM_AutoCropOf10000x10000(benchmark::State& state)
{
    const QSize canvas(10000, 10000);
    const QRect content(1000, 1000, 8000, 8000);
    OperationImage white(unsigned(canvas.width()), unsigned(canvas.height()));
    white.Fill(KLRGBA32i(0xFFFFFFFFu));
    // Every pixel of the photograph is far darker than the white border.
    OperationScene scene(canvas, {BenchPhoto(content.width(), content.height(), 5), white},
                         {content.topLeft(), QPoint(0, 0)});
    AutoCropTool dialog(&scene.handle, nullptr);
    OperationTimes baseline;
    const QVector<OperationTimes> crops = OperationRuns(
        state, scene, baseline,
        [&] {
            // A fresh copy (its tiles shared), as the dialog takes one: tiles
            // the store has swapped out meanwhile would make the pass slower.
            const OperationImage composite = scene.Layer(0);
            benchmark::DoNotOptimize(
                KLSelectionMaskHelper::MakeImageBrightnessBorder(composite, 15, KLRGBA32i(0xFFFFFFFFu)));
        },
        {[&] { QMetaObject::invokeMethod(&dialog, "OnAccepted"); },
         [&] {
             ChangeCommandHelper::MakeCropCommand(scene.document, QStringLiteral("Auto crop"),
                                                  QTransform::fromTranslate(-content.left(), -content.top()),
                                                  content.size(), false, false, scene.Stack());
         }});
    const OperationTimes& autoCrop = crops.at(0);
    const OperationTimes& alone = crops.at(1);
    OperationCounters(state, "autocrop", autoCrop, "border", baseline);
    const double n = double(state.iterations());
    state.counters["crop_alone_ms"] = alone.wall / n;
    state.counters["crop_alone_cpu_ms"] = alone.cpu / n;
    state.counters["search_cpu_ratio_to_border"] = (autoCrop.cpu - alone.cpu) / baseline.cpu;
}

BENCHMARK(BM_Rotate90CWOf4x6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SelectedPixelsRotate90CWOf4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AutoCropOf10000x10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    return RunDocumentBenchmarks(argc, argv);
}
