// The clipboard and Select menu tools on a 6000 x 4000 document, with the
// whole canvas selected and with an ellipse inside it: Copy (the slot, with
// its checksum, list entry and system clipboard write), Cut, Paste into the
// layer, Paste into the layer's mask, Ctrl+Z right after a paste and once its
// undo data is in its file, and Invert selection, each against
// QImage::copy() of the same pixels in the same run. The checksum's share of
// a copy is printed beside, and the longest stall of the GUI thread during
// each operation.
#include "BenchStallWatch.h"
#include "BenchSupport.h"
#include "IDocumentView.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "OToolBoxWidget.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNMenuManager.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"
#include "clipboardprivate/clipboardtool.h"
#include "selectionmenu/SelectMenuTool_p.h"
#include "selectionmenu/SelectionMenuTool.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QThreadPool>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace
{
const QSize kClipboardBenchSize(6000, 4000);

// Until the pool's work (the undo data written) is done, the event loop
// running meanwhile as the editor's does, so that only the operation's own
// stalls of the GUI thread show.
void ClipboardBenchSettle()
{
    for (int i = 0; i < 3; ++i)
    {
        while (!QThreadPool::globalInstance()->waitForDone(1))
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The selection: the whole canvas, or an ellipse inscribed in its middle half.
BenchImage ClipboardBenchSelection(bool ellipse, QPoint& offset)
{
    if (!ellipse)
    {
        offset = QPoint();
        BenchImage mask(unsigned(kClipboardBenchSize.width()), unsigned(kClipboardBenchSize.height()));
        mask.Fill(KLRGBA32i(0xFF000000u));
        return mask;
    }
    const QRect box(kClipboardBenchSize.width() / 4, kClipboardBenchSize.height() / 4,
                    kClipboardBenchSize.width() / 2, kClipboardBenchSize.height() / 2);
    QImage shape(box.size(), QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(QPoint(), box.size()));
    painter.end();
    BenchImage mask(unsigned(box.width()), unsigned(box.height()));
    for (int y = 0; y < box.height(); ++y)
        mask.SetRow(unsigned(y), shape.constScanLine(y), unsigned(box.width() * 4));
    offset = box.topLeft();
    return mask;
}

struct ClipboardBenchScene
{
    explicit ClipboardBenchScene(bool ellipse)
    {
        VNToolGroupManager::InitInstance();
        VNToolBarManager::InitInstance();
        VNToolWidgetManager::InitInstance();
        VNMenuManager::InitInstance();
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->EnableStyle(false);
        document->SetSize(kClipboardBenchSize);
        const BenchImage photo = BenchPhoto(kClipboardBenchSize.width(), kClipboardBenchSize.height(), 1);
        document->AddLayer(QStringLiteral("Photo"), photo);
        BenchImage mask(unsigned(kClipboardBenchSize.width()), unsigned(kClipboardBenchSize.height()));
        mask.Fill(KLRGBA32i(0x80000000u));
        document->CreateMask(1, mask, true);
        picture = QImage(kClipboardBenchSize, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            photo.GetRow(unsigned(y), picture.scanLine(y), unsigned(picture.width() * 4));
        QPoint offset;
        const BenchImage selection = ClipboardBenchSelection(ellipse, offset);
        document->SetSelectionMask(selection, offset);
        document->BeginEditSelection();
        document->EndEditSelection();
        selectionRect = QRect(offset, selection.GetSize());
        widget.resize(400, 300);
        widget.show();
        widget.GetView()->SetDocument(document);
        handle.SetWidget(&widget);
        clipboard.SetDocumentView(&handle);
        menu.SetDocumentView(&handle);
        ClipboardBenchSettle();
    }
    ~ClipboardBenchScene()
    {
        clipboard.SetDocumentView(nullptr);
        menu.SetDocumentView(nullptr);
        handle.SetWidget(nullptr);
        widget.GetView()->SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
        VNMenuManager::ReleaseInstance();
        VNToolWidgetManager::ReleaseInstance();
        VNToolBarManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }

    // QImage::copy() of the selection's rectangle, the baseline.
    double Baseline() const
    {
        return BenchTimeMs([this] { benchmark::DoNotOptimize(picture.copy(selectionRect)); });
    }
    void Undo()
    {
        widget.GetView()->GetHistory()->undo();
        ClipboardBenchSettle();
    }
    void MaskSelected(bool selected) { widget.GetView()->GetModel()->SetMaskSelected(0, selected); }
    // The milliseconds of an operation, its stalls watched.
    template <class Operation>
    double Timed(Operation operation)
    {
        return BenchWatched(watch, [&] { return BenchTimeMs(operation); });
    }

    KLDocumentInterface* document = nullptr;
    QImage picture;
    QRect selectionRect;
    VNDocumentWidget widget;
    IDocumentView handle;
    ClipboardTool clipboard;
    SelectionMenuTool menu;
    BenchStallWatch watch;
};

// Each iteration runs the operation once and the baseline once.
template <class Operation>
void ClipboardBenchRun(benchmark::State& state, Operation operation)
{
    ClipboardBenchScene scene(state.range(0) != 0);
    double spent = 0;
    double baseline = 0;
    double checksum = 0;
    for (auto _ : state)
    {
        spent += operation(scene, checksum);
        baseline += scene.Baseline();
    }
    const double iterations = double(state.iterations());
    state.counters["ms"] = spent / iterations;
    state.counters["qimage_copy_ms"] = baseline / iterations;
    state.counters["ratio_to_qimage_copy"] = baseline > 0 ? spent / baseline : 0;
    if (checksum > 0)
        state.counters["checksum_share"] = checksum / spent;
    state.counters["gui_longest_stall_ms"] = scene.watch.LongestMs();
    state.SetLabel(state.range(0) ? "ellipse" : "whole");
}

void BM_ClipboardCopy(benchmark::State& state)
{
    ClipboardBenchRun(state, [](ClipboardBenchScene& scene, double& checksum) {
        const double spent = scene.Timed([&] { QMetaObject::invokeMethod(&scene.clipboard, "Copy"); });
        const ClipboardItem& item = scene.clipboard.GetItems().first();
        checksum += BenchTimeMs([&] { benchmark::DoNotOptimize(ClipboardImageChecksum(item.image)); });
        return spent;
    });
}

void BM_ClipboardCut(benchmark::State& state)
{
    ClipboardBenchRun(state, [](ClipboardBenchScene& scene, double&) {
        const double spent = scene.Timed([&] {
            QMetaObject::invokeMethod(&scene.clipboard, "Cut");
            ClipboardBenchSettle();
        });
        scene.Undo();
        return spent;
    });
}

void BM_ClipboardPaste(benchmark::State& state)
{
    ClipboardBenchRun(state, [](ClipboardBenchScene& scene, double&) {
        if (scene.clipboard.GetItems().isEmpty())
            QMetaObject::invokeMethod(&scene.clipboard, "Copy");
        const double spent = scene.Timed([&] {
            QMetaObject::invokeMethod(&scene.clipboard, "Paste");
            ClipboardBenchSettle();
        });
        scene.Undo();
        return spent;
    });
}

void BM_ClipboardPasteMask(benchmark::State& state)
{
    ClipboardBenchRun(state, [](ClipboardBenchScene& scene, double&) {
        if (scene.clipboard.GetItems().isEmpty())
            QMetaObject::invokeMethod(&scene.clipboard, "Copy");
        scene.MaskSelected(true);
        const double spent = scene.Timed([&] {
            QMetaObject::invokeMethod(&scene.clipboard, "Paste");
            ClipboardBenchSettle();
        });
        scene.MaskSelected(false);
        scene.Undo();
        return spent;
    });
}

// Ctrl+Z after a paste: at once, while the paste's undo data is still being
// written, or once that data is in its file (settled) and must be read back:
// from the undo until the view's composition of the change ended.
void ClipboardPasteUndo(benchmark::State& state, bool settled)
{
    ClipboardBenchRun(state, [settled](ClipboardBenchScene& scene, double&) {
        if (scene.clipboard.GetItems().isEmpty())
            QMetaObject::invokeMethod(&scene.clipboard, "Copy");
        QMetaObject::invokeMethod(&scene.clipboard, "Paste");
        if (settled)
            ClipboardBenchSettle();
        int composed = 0;
        const QMetaObject::Connection counting = QObject::connect(
            scene.document, &KLDocumentInterface::CompositionChanged, [&composed] { ++composed; });
        const double spent = scene.Timed([&] {
            scene.widget.GetView()->GetHistory()->undo();
            composed = 0;
            while (composed == 0 || scene.document->IsInBlending())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
        QObject::disconnect(counting);
        ClipboardBenchSettle();
        return spent;
    });
}

void BM_ClipboardPasteUndo(benchmark::State& state)
{
    ClipboardPasteUndo(state, false);
}

void BM_ClipboardPasteUndoLater(benchmark::State& state)
{
    ClipboardPasteUndo(state, true);
}

void BM_InvertSelection(benchmark::State& state)
{
    ClipboardBenchRun(state, [](ClipboardBenchScene& scene, double&) {
        auto* d = scene.menu.findChild<SelectionMenuToolPrivate*>();
        const double spent = scene.Timed([&] {
            QMetaObject::invokeMethod(d, "InvertSelection");
            ClipboardBenchSettle();
        });
        scene.Undo();
        return spent;
    });
}

BENCHMARK(BM_ClipboardCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ClipboardCut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ClipboardPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ClipboardPasteMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ClipboardPasteUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ClipboardPasteUndoLater)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InvertSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchTileStore tiles;
    KLDocumentFactory::InitInstance();
    RunBenchmarks(argc, argv);
    KLDocumentFactory::ReleaseInstance();
    QGuiApplication::clipboard()->clear();
    return 0;
}
