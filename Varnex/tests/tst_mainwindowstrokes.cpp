// Brush strokes in the editor's window with the built brush and tool
// plug-ins, by the keys and the pointer as a user paints: a new image, a new
// layer moved with the move tool while still empty, then strokes of the brush
// on it. The strokes land where
// the pointer went, as the same strokes do on a layer that was never moved;
// undo and redo give back each state that was shown, and the saved file
// opens with the same picture.
#include "MainWindowFixture.h"

#include "../../document/tests/CompositeProbe.h"

#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "VNImageFileManager.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QFileDialog>

#include <memory>

namespace
{
using Image = KLDocumentInterface::Image;

// The pointer's path of one stroke, in image pixels.
using Path = QList<QPointF>;

// The index of the layer with the name, 0 when there is none.
uint StrokesLayer(KLDocumentInterface* document, const QString& name)
{
    for (uint index = 1; index < uint(document->GetLayersCount()); ++index)
        if (document->GetLayerName(index) == name)
            return index;
    return 0;
}

// The layer's pixels where they lie on the canvas, transparent elsewhere.
QImage StrokesPlaced(KLDocumentInterface* document, uint index)
{
    const QRect at = document->GetLayerOffset(index);
    QImage canvas(document->GetSize(), QImage::Format_ARGB32);
    canvas.fill(0u);
    const QRect shown = at & canvas.rect();
    KLDocumentLayerLockerForRead locker(document, index);
    const Image* layer = static_cast<const KLDocumentInterface*>(document)->GetLayerImage(index);
    if (!layer || shown.isEmpty())
        return canvas;
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        layer->GetRow(unsigned(y - at.top()), unsigned(shown.left() - at.left()),
                      canvas.scanLine(y) + shown.left() * 4, unsigned(shown.width() * 4));
    return canvas;
}

QImage StrokesComposite(KLDocumentInterface* document)
{
    return document->GetLayerQImage(0, QRect(QPoint(0, 0), document->GetSize())).convertToFormat(QImage::Format_ARGB32);
}

// How many pixels of two pictures differ, and the first of them.
QByteArray StrokesDifference(const QImage& got, const QImage& wanted)
{
    if (got.size() != wanted.size())
        return QByteArrayLiteral("sizes differ");
    int count = 0;
    QPoint first;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != wanted.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
    if (count == 0)
        return QByteArray();
    return QStringLiteral("%1 pixels differ, first at %2,%3: %4 against %5")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(got.pixel(first), 8, 16)
        .arg(wanted.pixel(first), 8, 16)
        .toLatin1();
}

// The window with the plug-ins, a new image from File > New file shown at
// 92 %, and the pointer's events sent to the window over its view.
class StrokesStage
{
public:
    StrokesStage()
    {
        MainWindowFixture::ClearUserSettings();
        // The panels of a first start, the tool box with its tools' keys.
        window = MainWindowFixture::StartWithTools();
        // A window of the size users paint in: on the offscreen screen's
        // own size the canvas between the panels is a thumbnail.
        window->Top()->setGeometry(0, 0, 1600, 1000);
    }
    ~StrokesStage() { MainWindowFixture::QuitWithTools(window); }
    StrokesStage(const StrokesStage&) = delete;
    StrokesStage& operator=(const StrokesStage&) = delete;

    // File > New file with the dialog's proposed size; the view zoomed to
    // 92 % around centre and the window active.
    bool NewImage(const QPointF& centre)
    {
        if (!MainWindowFixture::NewFileAsProposed(*window))
            return false;
        document = window->Main()->GetCurrentDocument();
        if (!document)
            return false;
        view = ViewOf(document);
        if (!view)
            return false;
        history = view->GetHistory();
        view->Scale(0.92 / view->GetScale(), centre);
        view->centerOn(centre);
        QApplication::setActiveWindow(window->Top());
        return QTest::qWaitForWindowActive(window->Top());
    }

    VNDocumentView* ViewOf(KLDocumentInterface* shown) const
    {
        for (VNDocumentView* each : window->Top()->findChildren<VNDocumentView*>())
            if (each->GetModel() && each->GetModel()->GetDocument() == shown)
                return each;
        return nullptr;
    }

    // Layer > New layer, its dialog taken with Enter: the new layer's name.
    QString NewLayer()
    {
        const int layers = document->GetLayersCount();
        const int steps = history->count();
        QAction* entry = window->Entry(QStringLiteral("&Layer"), QStringLiteral("New layer"));
        if (!entry || !entry->isEnabled())
            return QString();
        {
            MainWindowFixture::ModalAnswerer answer([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
            entry->trigger();
        }
        if (!Settle(steps + 1) || document->GetLayersCount() != layers + 1)
            return QString();
        const QModelIndex current = view->GetLayerSelection()->currentIndex();
        return current.isValid() ? document->GetLayerName(uint(current.row()) + 1) : QString();
    }

    // The window point over image point at (the view's own rounding may
    // land a pixel off: the nearest is taken).
    QPoint At(const QPointF& at) const
    {
        const QPoint guess = view->mapFromScene(at);
        QPoint best = guess;
        double bestDistance = -1;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const QPointF back = view->mapToScene(guess + QPoint(dx, dy)) - at;
                const double distance = back.x() * back.x() + back.y() * back.y();
                if (bestDistance < 0 || distance < bestDistance)
                {
                    best = guess + QPoint(dx, dy);
                    bestDistance = distance;
                }
            }
        return view->viewport()->mapTo(window->Top(), best);
    }
    bool InView(const QPointF& at) const { return view->viewport()->rect().contains(view->mapFromScene(at)); }

    // The tool's key typed where the keyboard is, until the tool of the
    // class named is the one chosen.
    bool Choose(Qt::Key key, const char* tool) { return MainWindowFixture::ChooseTool(*window, key, tool); }

    // The pointer pressed at the path's first point, moved through the
    // others in steps of a few pixels and released at the last.
    void Drag(const Path& path)
    {
        QWindow* handle = window->Top()->windowHandle();
        QTest::mouseMove(handle, At(path.first()));
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, At(path.first()));
        for (int i = 1; i < path.size(); ++i)
        {
            const QPointF from = path.at(i - 1);
            const QPointF to = path.at(i);
            const int steps = qMax(1, int(QLineF(from, to).length() / 6));
            for (int step = 1; step <= steps; ++step)
                QTest::mouseEvent(QTest::MouseMove, handle, Qt::NoButton, Qt::NoModifier,
                                  At(from + (to - from) * step / steps));
        }
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, At(path.last()));
    }

    // Until the document is free and the history holds count steps, the
    // last one pushed.
    bool Settle(int count) { return MainWindowFixture::SettleHistory(document, history, count); }

    // Until the history's step is done and the document free: an undo or a
    // redo has put its pixels back.
    bool Idle() const { return MainWindowFixture::HistoryIdle(document, history); }
    bool WaitIdle() const { return MainWindowFixture::WaitHistoryIdle(document, history); }

    std::unique_ptr<MainWindowFixture::Window> window;
    KLDocumentInterface* document = nullptr;
    VNDocumentView* view = nullptr;
    KeloUndoStack* history = nullptr;
};

// Answers the next file dialog with the name and the filter entry.
class StrokesFileAnswer
{
public:
    StrokesFileAnswer(const QString& name, const QString& filter)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, name, filter]() {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            dialog->selectNameFilter(filter);
            dialog->selectFile(name);
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
} // namespace

class tst_MainWindowStrokes : public QObject
{
    Q_OBJECT
private slots:
    // Each row: where the move tool takes the empty layer (from, to) and the
    // two strokes drawn on it afterwards.
    void strokesOnAMovedEmptyLayer_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<Path>("first");
        QTest::addColumn<Path>("second");
        const Path first{{270, 300}, {330, 302}, {400, 312}, {470, 330}};
        const Path second{{300, 380}, {380, 392}, {460, 366}};
        QTest::newRow("right and down") << QPointF(360, 290) << QPointF(508, 388) << first << second;
        QTest::newRow("left and up") << QPointF(480, 400) << QPointF(410, 339) << first << second;
    }

    void strokesOnAMovedEmptyLayer()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(Path, first);
        QFETCH(Path, second);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        StrokesStage stage;
        QCOMPARE(MainWindowFixture::NotLoaded(MainWindowFixture::ToolPlugins()), QStringList());
        QVERIFY(stage.NewImage(QPointF(390, 340)));
        KLDocumentInterface* document = stage.document;
        QCOMPARE(document->GetSize(), QSize(1024, 768));
        for (const Path& path : {first, second, Path{from, to}})
            for (const QPointF& point : path)
                QVERIFY2(stage.InView(point), "the pointer's path lies in the view");

        const QString moved = stage.NewLayer();
        QVERIFY(!moved.isEmpty());
        int steps = stage.history->count();
        QVERIFY2(stage.Choose(Qt::Key_V, "MoveToolPrivate"), "V chose the move tool");
        stage.Drag({from, to});
        QVERIFY(stage.Settle(++steps));
        const uint layer = StrokesLayer(document, moved);
        const QRect offset = document->GetLayerOffset(layer);
        QVERIFY2(offset.isEmpty(), "the layer is still empty");
        // Moved off the tiles' grid, as a user's drag mostly is.
        QVERIFY2(offset.left() % 128 != 0 && offset.top() % 128 != 0, "the layer moved off the tile grid");
        QVERIFY((QPointF(offset.topLeft()) - (to - from)).manhattanLength() < 4);

        const QImage blank = StrokesComposite(document);
        QList<QImage> shown{blank};
        QList<QImage> placed{StrokesPlaced(document, layer)};
        for (const Path& path : {first, second})
        {
            QVERIFY2(stage.Choose(Qt::Key_B, "VNBrushTool"), "B chose the brush");
            stage.Drag(path);
            QVERIFY(stage.Settle(++steps));
            placed << StrokesPlaced(document, StrokesLayer(document, moved));
            // The brush covers every point the pointer went through.
            for (const QPointF& point : path)
                QVERIFY2(qAlpha(placed.last().pixel(point.toPoint())) > 128,
                         qPrintable(QStringLiteral("%1,%2 painted").arg(point.x()).arg(point.y())));
            // What the canvas shows once the stroke is composed.
            QVERIFY(CompositeProbe::Settle(document));
            shown << StrokesComposite(document);
        }

        // Two undos and two redos give back each state shown.
        for (int back = 1; back <= 2; ++back)
        {
            stage.history->undo();
            QVERIFY(stage.WaitIdle());
            const QImage layerNow = StrokesPlaced(document, StrokesLayer(document, moved));
            QVERIFY2(layerNow == placed.at(2 - back), StrokesDifference(layerNow, placed.at(2 - back)).constData());
            QVERIFY(CompositeProbe::Settle(document));
            const QImage composite = StrokesComposite(document);
            QVERIFY2(composite == shown.at(2 - back), StrokesDifference(composite, shown.at(2 - back)).constData());
        }
        QCOMPARE(document->GetLayerOffset(StrokesLayer(document, moved)), offset);
        for (int forth = 1; forth <= 2; ++forth)
        {
            stage.history->redo();
            QVERIFY(stage.WaitIdle());
            const QImage layerNow = StrokesPlaced(document, StrokesLayer(document, moved));
            QVERIFY2(layerNow == placed.at(forth), StrokesDifference(layerNow, placed.at(forth)).constData());
            QVERIFY(CompositeProbe::Settle(document));
            const QImage composite = StrokesComposite(document);
            QVERIFY2(composite == shown.at(forth), StrokesDifference(composite, shown.at(forth)).constData());
        }

        // The same strokes on a new layer that was never moved give the very
        // pixels on the canvas.
        const QString unmoved = stage.NewLayer();
        QVERIFY(!unmoved.isEmpty());
        steps = stage.history->count();
        QCOMPARE(document->GetLayerOffset(StrokesLayer(document, unmoved)).topLeft(), QPoint(0, 0));
        for (int i = 0; i < 2; ++i)
        {
            QVERIFY(stage.Choose(Qt::Key_B, "VNBrushTool"));
            stage.Drag(i == 0 ? first : second);
            QVERIFY(stage.Settle(++steps));
            const QImage reference = StrokesPlaced(document, StrokesLayer(document, unmoved));
            QVERIFY2(placed.at(i + 1) == reference, StrokesDifference(placed.at(i + 1), reference).constData());
        }

        // Saved and opened again: the same picture.
        const QString file = folder.filePath(QStringLiteral("strokes.varnx"));
        {
            StrokesFileAnswer answer(file, QStringLiteral("Varnex files (*.varnx)"));
            QAction* saveAs = stage.window->Entry(QStringLiteral("&File"), QStringLiteral("Save As"));
            QVERIFY(saveAs && saveAs->isEnabled());
            saveAs->trigger();
        }
        QTRY_VERIFY(QFileInfo::exists(file));
        QTRY_COMPARE(document->GetDocumentState(), 0);
        QVERIFY(CompositeProbe::Settle(document));
        const QImage last = StrokesComposite(document);
        stage.window->Main()->FindDocumentSubWindow(document)->close();
        QTRY_COMPARE(KLMdiArea::Documents().size(), 0);
        VNImageFileManager::GetInstance()->Open(QStringList{file});
        QTRY_COMPARE(KLMdiArea::Documents().size(), 1);
        KLDocumentInterface* reopened = KLMdiArea::Documents().first();
        QTRY_VERIFY(!reopened->GetLockState());
        QTRY_VERIFY2(StrokesPlaced(reopened, StrokesLayer(reopened, moved)) == placed.last(),
                     StrokesDifference(StrokesPlaced(reopened, StrokesLayer(reopened, moved)), placed.last()).constData());
        QVERIFY(CompositeProbe::Settle(reopened));
        const QImage again = StrokesComposite(reopened);
        QVERIFY2(again == last, StrokesDifference(again, last).constData());
    }

    // Quitting with a document open and the brush over its canvas: the
    // views go with the window while the brush still watches them.
    void closingWithTheBrushOverTheCanvas()
    {
        StrokesStage stage;
        QCOMPARE(MainWindowFixture::NotLoaded(MainWindowFixture::ToolPlugins()), QStringList());
        QVERIFY(stage.NewImage(QPointF(390, 340)));
        QVERIFY2(stage.Choose(Qt::Key_B, "VNBrushTool"), "B chose the brush");
        QWindow* handle = stage.window->Top()->windowHandle();
        QTest::mouseMove(handle, stage.At(QPointF(300, 300)));
        QTest::mouseMove(handle, stage.At(QPointF(320, 310)));
        QVERIFY(stage.WaitIdle());
        QPointer<VNDocumentView> view = stage.view;
        stage.window->Main()->SkipCloseQuestions();
        stage.window.reset();
        QVERIFY(!view);
    }
};

VARNEX_TEST_MAIN(tst_MainWindowStrokes)
#include "tst_mainwindowstrokes.moc"
