// The gradient tool's job on a 6000 x 4000 photograph-like layer: the layer
// job of a linear and of a radial request (the layer copied into the work
// image, the gradient painted over the canvas, laid over the old pixels and
// the undo image taken) against QPainter filling a 6000 x 4000 QImage with
// the same gradient in the same run (aim within 3x). Apart from it, the
// "Apply gradient" step pushed onto an undo stack (its first redo writes the
// painted image into the layer) against one composition of the same image
// onto a copy of the layer.

#include "BenchSupport.h"
#include "BenchToolScene.h"
#include "KLCompositing.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KeloUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "VNApplication.h"
#include "gradientprivate/GradientTool_p.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

namespace
{
const QSize kGradientBenchSize(6000, 4000);

// The stops as the tool sets them for a black, blue and white preset with
// transparent ends: the preset's ends moved inwards by the tool's nudge.
void GradientBenchStops(QGradient& gradient)
{
    gradient.setColorAt(0.0, QColor(0, 0, 0, 0));
    gradient.setColorAt(0.0005, QColor(0, 0, 0));
    gradient.setColorAt(0.5, QColor(20, 120, 220));
    gradient.setColorAt(0.9995, QColor(255, 255, 255));
    gradient.setColorAt(1.0, QColor(0, 0, 0, 0));
    gradient.setSpread(QGradient::PadSpread);
}

// A line dragged over most of the canvas: from a fifth to four fifths of
// the width for the linear type, from the centre to a fifth for the radial.
QBrush GradientBenchBrush(bool radial)
{
    const QPointF centre(kGradientBenchSize.width() / 2.0, kGradientBenchSize.height() / 2.0);
    if (radial)
    {
        QRadialGradient gradient(centre, centre.x() - kGradientBenchSize.width() / 5.0);
        GradientBenchStops(gradient);
        return QBrush(gradient);
    }
    QLinearGradient gradient(QPointF(kGradientBenchSize.width() / 5.0, centre.y()),
                             QPointF(kGradientBenchSize.width() * 4 / 5.0, centre.y() + 400));
    GradientBenchStops(gradient);
    return QBrush(gradient);
}

// The editor's objects the tool's private object needs, a user folder of its
// own (the tool writes its first-run preset file there) and one document of
// one photograph-like layer.
struct GradientBenchScene
{
    GradientBenchScene()
    {
        VNApplication::SetUserDataFolder(userFolder.path());
        tool.reset(new GradientPrivate(nullptr));
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->EnableStyle(false);
        document->SetSize(kGradientBenchSize);
        document->AddLayer(QStringLiteral("Photo"), BenchPhoto(kGradientBenchSize.width(), kGradientBenchSize.height(), 3));
    }
    ~GradientBenchScene()
    {
        tool.reset();
        KLDocumentFactory::Instance()->Release(document);
    }
    GradientBenchScene(const GradientBenchScene&) = delete;
    GradientBenchScene& operator=(const GradientBenchScene&) = delete;

    // The request the tool makes for a line on the layer: the whole canvas.
    GradientPrivate::GradientJobData Request(bool radial) const
    {
        GradientPrivate::GradientJobData data;
        data.layer = 1;
        data.rectangle = QRect(QPoint(0, 0), kGradientBenchSize);
        data.brush = GradientBenchBrush(radial);
        data.document = document;
        return data;
    }

    QTemporaryDir userFolder;
    BenchToolManagers managers;
    std::unique_ptr<GradientPrivate> tool;
    KLDocumentInterface* document = nullptr;
};

// The scene of the runs, made under the application and the tile store.
GradientBenchScene* g_gradientBenchScene = nullptr;

// Each iteration runs the job once and the plain QPainter fill once, into a
// transparent QImage of the layer's pixel format and into one of Qt's own
// premultiplied format.
void BM_GradientLayerJob(benchmark::State& state)
{
    const bool radial = state.range(0) != 0;
    const GradientPrivate::GradientJobData data = g_gradientBenchScene->Request(radial);
    QImage plain(kGradientBenchSize, QImage::Format_ARGB32);
    QImage premultiplied(kGradientBenchSize, QImage::Format_ARGB32_Premultiplied);
    double job = 0;
    double painter = 0;
    double premultipliedPainter = 0;
    // One untimed run first: the tile store's first blocks and Qt's gradient
    // tables are made once per program, not per job.
    benchmark::DoNotOptimize(g_gradientBenchScene->tool->PaintLayerJob(data));
    for (auto _ : state)
    {
        GradientPrivate::GradientJobResult result;
        job += BenchTimeMs([&] { result = g_gradientBenchScene->tool->PaintLayerJob(data); });
        if (result.error != 0)
            state.SkipWithError("the gradient job failed");
        benchmark::DoNotOptimize(result);
        for (QImage* image : {&plain, &premultiplied})
        {
            image->fill(Qt::transparent);
            const double ms = BenchTimeMs([&] {
                QPainter on(image);
                on.fillRect(image->rect(), data.brush);
            });
            (image == &plain ? painter : premultipliedPainter) += ms;
            benchmark::DoNotOptimize(image->constBits());
        }
    }
    const double iterations = double(state.iterations());
    state.counters["job_ms"] = job / iterations;
    state.counters["qpainter_ms"] = painter / iterations;
    state.counters["qpainter_premultiplied_ms"] = premultipliedPainter / iterations;
    state.counters["ratio_to_qpainter"] = painter > 0 ? job / painter : 0;
}

// The step the tool records: its data filled as the tool fills it, pushed
// onto an undo stack (which runs its first redo), taken back so that every
// iteration starts from the same layer.
void BM_GradientCommit(benchmark::State& state)
{
    KLDocumentInterface* document = g_gradientBenchScene->document;
    const GradientPrivate::GradientJobResult result =
        g_gradientBenchScene->tool->PaintLayerJob(g_gradientBenchScene->Request(false));
    KeloUndoStack stack(nullptr);
    double commit = 0;
    double direct = 0;
    for (auto _ : state)
    {
        commit += BenchTimeMs([&] {
            auto* data = new LayerPaintCommandData;
            data->SetUndoImage(result.undoImage, QRect());
            data->SetLayerID(result.layer);
            data->SetUndoGeometry(result.undoGeometry);
            data->SetRedoGeometry(result.redoGeometry);
            data->SetRedoImage(result.redoImage, QRect());
            auto* command = new LayerPaintCommand(document, true);
            command->SetCommandData(data);
            command->setText(QStringLiteral("Apply gradient"));
            stack.push(command);
        });
        stack.undo();
        BenchImage copy = *document->GetLayerImage(result.layer);
        direct += BenchTimeMs([&] {
            BlendOn(result.redoImage, result.redoImage.GetRect(), 3, copy, result.redoGeometry, 1.0, false);
        });
        benchmark::DoNotOptimize(copy);
    }
    const double iterations = double(state.iterations());
    state.counters["commit_ms"] = commit / iterations;
    state.counters["direct_ms"] = direct / iterations;
    state.counters["ratio_to_direct"] = direct > 0 ? commit / direct : 0;
}

BENCHMARK(BM_GradientLayerJob)
    ->ArgName("radial")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_GradientCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    return RunSceneBenchmarks<VNApplication>(argc, argv, g_gradientBenchScene);
}
