// The text tool typing into a text layer of 1000 characters warped as a flag
// (bend 50): the GUI thread's processor time per key (a character typed,
// then taken back with Backspace, so the text keeps its length) against
// binding a text layer renderer to the same layer and drawing it, timed the
// same way in the same run; and, to show where a key's time goes, the caret
// outline of the same renderer; the longest stall of the GUI thread over the
// keys is printed beside.
#include "BenchDocumentMain.h"
#include "BenchStallWatch.h"
#include "BenchSupport.h"
#include "IDocumentView.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLImageHelper.h"
#include "KLViewTool.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNMenuManager.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"
#include "texttoolprivate/TextTool_p.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <ctime>
#include <memory>

namespace
{
const int kTextKeys = 20;

double TextGuiMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool TextSendKey(QGraphicsScene* scene, int key, const QString& text)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    return QCoreApplication::sendEvent(scene, &event);
}

// A shown view of a 2000 x 1000 document with one flag-warped text layer of
// 1000 characters, selected, and the active text tool editing it with the
// caret at its end.
struct TextScene
{
    TextScene()
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        VNToolGroupManager::InitInstance();
        VNToolBarManager::InitInstance();
        VNToolWidgetManager::InitInstance();
        VNMenuManager::InitInstance();
        document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->EnableStyle(false);
        document->SetSize(QSize(2000, 1000));
        document->CreateTextLayer(QStringLiteral("Flag"), 1);
        QString text;
        for (int i = 0; i < 1000; ++i)
            text += QChar(QLatin1Char(char('a' + i % 26)));
        document->SetLayerText(1, text);
        document->SetLayerFont(1, QFont(QStringLiteral("DejaVu Sans"), 9));
        document->SetLayerBrush(1, QBrush(Qt::black));
        document->SetTextLayerOffset(1, QPoint(20, 400));
        document->SetTextLayerRenderMode(1, 2);
        document->SetTextLayerStyle(1, 1);
        document->SetTextLayerBend(1, 50.0);
        Draw();
        widget.resize(1200, 800);
        widget.show();
        widget.GetView()->SetDocument(document);
        tool = new TextToolPrivate(nullptr);
        adaptor.reset(new KLViewTool(tool));
        handle.SetWidget(&widget);
        adaptor->SetDocumentView(&handle);
        VNToolGroupManager::Activate(adaptor->GetActivateAction());
        View()->GetLayerSelection()->select(View()->GetModel()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setScenePos(QRectF(document->GetLayerOffset(1)).center());
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        QCoreApplication::sendEvent(Scene(), &press);
        TextSendKey(Scene(), Qt::Key_End, QString());
        QCoreApplication::processEvents();
    }
    ~TextScene()
    {
        TextSendKey(Scene(), Qt::Key_Escape, QString());
        adaptor.reset();
        widget.GetView()->SetDocument(nullptr);
        KLDocumentFactory::Instance()->Release(document);
        VNMenuManager::ReleaseInstance();
        VNToolWidgetManager::ReleaseInstance();
        VNToolBarManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }

    VNDocumentView* View() { return widget.GetView(); }
    QGraphicsScene* Scene() { return widget.GetView()->scene(); }
    // The baseline: a renderer bound to the layer draws it.
    void Draw()
    {
        helper.InitHelper(document, 1);
        helper.SetRenderMode(document->GetTextLayerRenderMode(1));
        QTransform used;
        helper.drawImage(document, 1, QTransform(), used, false, false);
    }
    // The caret at the end of the text drawn last.
    void Caret() { helper.GetVerticalAndUnderLine(QPoint(20, 400), uint(document->GetLayerText(1).size()), 10); }

    KLImageHelper helper;

    KLDocumentInterface* document = nullptr;
    VNDocumentWidget widget;
    IDocumentView handle;
    TextToolPrivate* tool = nullptr;
    std::unique_ptr<KLViewTool> adaptor;
};

void BM_TextKeystroke(benchmark::State& state)
{
    TextScene scene;
    double keys = 0;
    double baseline = 0;
    double caret = 0;
    BenchStallWatch watch;
    for (auto _ : state)
    {
        for (int i = 0; i < kTextKeys; ++i)
        {
            const bool type = i % 2 == 0;
            double before = TextGuiMs();
            BenchWatched(watch, [&] {
                if (type)
                    TextSendKey(scene.Scene(), Qt::Key_X, QStringLiteral("x"));
                else
                    TextSendKey(scene.Scene(), Qt::Key_Backspace, QString());
            });
            keys += TextGuiMs() - before;
            before = TextGuiMs();
            scene.Draw();
            baseline += TextGuiMs() - before;
            before = TextGuiMs();
            scene.Caret();
            caret += TextGuiMs() - before;
            QCoreApplication::processEvents();
        }
    }
    const double count = double(state.iterations()) * kTextKeys;
    state.counters["gui_ms_per_key"] = keys / count;
    state.counters["draw_ms"] = baseline / count;
    state.counters["caret_ms"] = caret / count;
    state.counters["ratio_to_draw"] = baseline > 0 ? keys / baseline : 0;
    state.counters["gui_longest_stall_ms"] = watch.LongestMs();
}

BENCHMARK(BM_TextKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    return RunDocumentBenchmarks(argc, argv);
}
