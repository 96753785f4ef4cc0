// A press on the canvas that comes while the new layer dialog closes, in the
// editor's window with the built brush and tool plug-ins, on a large photo
// opened from the command line and with every core busy: Layer > New layer,
// Return, and the drag's press delivered right behind the Return, before the
// dialog's loop has handed back and the layer is made, as the window
// system delivers input that arrived together. The brush either paints the
// whole stroke as a step of its own or nothing at all, and undoing every
// step gives back the picture as it was opened.
#include "MainWindowFixture.h"

#include "../../document/tests/CompositeProbe.h"

#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Image = KLDocumentInterface::Image;

// Spins one thread on every core until it goes.
class PressBusyCores
{
public:
    PressBusyCores()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed))
                {
                }
            });
    }
    ~PressBusyCores()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    PressBusyCores(const PressBusyCores&) = delete;
    PressBusyCores& operator=(const PressBusyCores&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// A photograph's smooth shades, no two neighbours alike.
QImage PressPhoto(const QSize& size)
{
    QImage photo(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
    {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(40 + x * 160 / size.width(), 60 + y * 150 / size.height(), 200 - (x + y) % 90);
    }
    return photo;
}

// The alpha at the point of the image placed at rect; 0 outside it.
int PressAlpha(const Image* image, const QRect& rect, const QPoint& at)
{
    quint32 pixel = 0;
    if (image && rect.contains(at))
        image->GetRow(unsigned(at.y() - rect.top()), unsigned(at.x() - rect.left()), &pixel, 4);
    return qAlpha(pixel);
}

// Whether the layer's tool layer (the stroke being painted) is opaque at
// the point.
bool PressToolLayerPainted(KLDocumentInterface* document, uint index, const QPoint& at)
{
    const QRect rect = document->GetAdditionalLayerRect(index);
    document->LockAdditionalLayerForRead(index);
    const bool painted = PressAlpha(document->GetAdditionalLayer(index), rect, at) > 128;
    document->UnlockAdditionalLayer(index);
    return painted;
}

// Whether the layer is opaque at the point.
bool PressLayerPainted(KLDocumentInterface* document, uint index, const QPoint& at)
{
    const QRect rect = document->GetLayerOffset(index);
    KLDocumentLayerLockerForRead locker(document, index);
    return PressAlpha(document->GetLayerImage(index), rect, at) > 128;
}

// Whether any layer still carries a tool layer: its pixels show on the
// picture without being the layer's.
bool PressToolLayerLeft(KLDocumentInterface* document)
{
    for (uint index = 1; index < uint(document->GetLayersCount()); ++index)
    {
        document->LockAdditionalLayerForRead(index);
        const bool left = document->GetAdditionalLayer(index) != nullptr;
        document->UnlockAdditionalLayer(index);
        if (left)
            return true;
    }
    return false;
}

Image PressLayer(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const Image* layer = document->GetLayerImage(index);
    return layer ? *layer : Image();
}
} // namespace

class tst_NewLayerPress : public QObject
{
    Q_OBJECT
private slots:
    void pressAsTheDialogClosesPaintsAWholeStrokeOrNothing()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QSize size(6000, 4000);
        const QString file = folder.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(PressPhoto(size).save(file, "JPEG", 90));

        MainWindowFixture::ClearUserSettings();
        std::unique_ptr<MainWindowFixture::Window> window = MainWindowFixture::StartWithTools();
        struct Quit
        {
            std::unique_ptr<MainWindowFixture::Window>& window;
            ~Quit() { MainWindowFixture::QuitWithTools(window); }
        } quit{window};
        QCOMPARE(MainWindowFixture::NotLoaded(MainWindowFixture::ToolPlugins()), QStringList());
        window->Top()->setGeometry(0, 0, 1600, 1000);
        QApplication::setActiveWindow(window->Top());
        QVERIFY(QTest::qWaitForWindowActive(window->Top()));

        // The photo from the command line, as the start-up hands it over.
        window->Top()->OpenFiles({file});
        QVERIFY(QTest::qWaitFor([&] { return window->Main()->GetCurrentDocument() != nullptr; }, 60000));
        KLDocumentInterface* document = window->Main()->GetCurrentDocument();
        QCOMPARE(document->GetSize(), size);
        VNDocumentView* view = nullptr;
        for (VNDocumentView* each : window->Top()->findChildren<VNDocumentView*>())
            if (each->GetModel() && each->GetModel()->GetDocument() == document)
                view = each;
        QVERIFY(view);
        KeloUndoStack* history = view->GetHistory();
        QVERIFY(MainWindowFixture::WaitHistoryIdle(document, history));
        QVERIFY(CompositeProbe::Settle(document));
        QCOMPARE(document->GetLayersCount(), 2u);
        const Image photo = PressLayer(document, 1);
        const Image picture = CompositeProbe::Composite(document);
        const int start = history->index();

        QVERIFY(MainWindowFixture::ChooseTool(*window, Qt::Key_B, "VNBrushTool"));
        // The drag across the middle of the canvas, in window points.
        QWindow* handle = window->Top()->windowHandle();
        const auto at = [&](const QPointF& canvas) {
            return view->viewport()->mapTo(window->Top(), view->mapFromScene(canvas));
        };
        QList<QPointF> drag;
        for (int i = 0; i <= 24; ++i)
            drag << QPointF(size.width() * (0.3 + 0.3 * i / 24), size.height() * (0.4 + 0.15 * i / 24));
        for (const QPointF& point : drag)
            QVERIFY2(view->viewport()->rect().contains(view->mapFromScene(point)), "the drag lies in the view");
        QTest::mouseMove(handle, at(drag.first()));

        const PressBusyCores busy;
        // Return closes the dialog; the press comes before its loop hands
        // back. A stroke that starts on the layer as it is now is given the
        // time to paint its first dab before the new layer comes, as a
        // worker on a busy machine may take it.
        bool pressed = false;
        MainWindowFixture::ModalAnswerer answer([&](QWidget* modal) {
            if (!modal->inherits("VNNewLayerDlg"))
                return;
            QTest::keyClick(modal, Qt::Key_Return);
            QSignalSpy locked(document, &KLDocumentInterface::Locked);
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at(drag.first()));
            pressed = true;
            if (!locked.isEmpty())
                QTest::qWaitFor([&] { return PressToolLayerPainted(document, 1, drag.first().toPoint()); }, 60000);
        });
        QAction* newLayer = window->Entry(QStringLiteral("&Layer"), QStringLiteral("New layer"));
        QVERIFY(newLayer && newLayer->isEnabled());
        newLayer->trigger();
        QVERIFY2(pressed, "the new layer dialog came");
        for (const QPointF& point : drag.mid(1))
            QTest::mouseMove(handle, at(point));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at(drag.last()));

        QVERIFY(MainWindowFixture::WaitHistoryIdle(document, history));
        history->commit();
        QVERIFY(CompositeProbe::Settle(document));
        QCOMPARE(document->GetLayersCount(), 3u);
        QVERIFY2(!PressToolLayerLeft(document), "no stroke's pixels are left outside a layer");
        const int steps = history->index() - start;
        QCOMPARE(history->text(start), QStringLiteral("New layer"));
        if (steps == 1)
        {
            // Nothing painted: the picture is the photo's.
            QVERIFY2(CompositeProbe::Same(CompositeProbe::Composite(document), picture), "the picture is untouched");
        }
        else
        {
            // The whole stroke, on the new layer, as its own step.
            QCOMPARE(steps, 2);
            QCOMPARE(history->undoText(), QStringLiteral("Painting"));
            QVERIFY2(CompositeProbe::Same(PressLayer(document, 2), photo), "the photo's layer is untouched");
            for (const QPointF& point : drag)
                QVERIFY2(PressLayerPainted(document, 1, point.toPoint()), "the new layer holds the whole drag");
        }

        // Every step undone gives back the photo as it was opened.
        while (history->index() > start)
        {
            history->undo();
            QVERIFY(MainWindowFixture::WaitHistoryIdle(document, history));
        }
        QVERIFY(CompositeProbe::Settle(document));
        QCOMPARE(document->GetLayersCount(), 2u);
        QVERIFY2(!PressToolLayerLeft(document), "no stroke's pixels are left outside a layer");
        QVERIFY2(CompositeProbe::Same(PressLayer(document, 1), photo), "the photo's layer is as opened");
        QVERIFY2(CompositeProbe::Same(CompositeProbe::Composite(document), picture), "the picture is as opened");
    }
};

VARNEX_TEST_MAIN(tst_NewLayerPress)
#include "tst_newlayerpress.moc"
