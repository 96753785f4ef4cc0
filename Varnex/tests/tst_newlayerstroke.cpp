// The first brush stroke after Layer > New layer, in the editor's window on an
// X screen of its own under a window manager (skipped elsewhere), with the
// built brush and tool plug-ins. Keys and pointer go through the X server's
// test extension (xdotool), as a user types and drags: a picture opened from
// the command line or through File > Open (or a new document from Ctrl+N),
// the brush clicked in the tool box, Ctrl+Shift+N and Return in the new layer
// dialog, then a drag over the canvas. The stroke lands on the new layer
// along the drag, the picture under it stays as it was, the Edit menu offers
// to undo the painting, and undo takes the stroke away again.
#include "MainWindowFixture.h"

#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KeloUndoStack.h"
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"
#include "VNToolGroupManager.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QFileDialog>

#include <memory>

namespace
{
using Image = KLDocumentInterface::Image;

// How the document comes into the window.
enum class NewLayerSource
{
    CommandLine,
    FileOpen,
    NewDocument
};

// Runs xdotool with the arguments and waits for its end; whether it ran
// through. The events it sends reach the window while the test waits.
bool NewLayerXdotool(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(60000))
        return false;
    return QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 60000)
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Types the keys through xdotool once the modal dialog of the kind has the
// keyboard. The dialog runs its own event loop inside the key press that
// opened it, so the answer comes from a timer that runs in that loop.
class NewLayerDialogKeys
{
public:
    NewLayerDialogKeys(const char* kind, const QStringList& keys)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, kind, keys] {
            QWidget* modal = QApplication::activeModalWidget();
            if (m_sent || !modal || !modal->inherits(kind) || QApplication::activeWindow() != modal)
                return;
            m_sent = true;
            m_process.start(QStringLiteral("xdotool"), keys);
        });
        m_poll.start(20);
    }
    ~NewLayerDialogKeys() { m_process.waitForFinished(60000); }
    NewLayerDialogKeys(const NewLayerDialogKeys&) = delete;
    NewLayerDialogKeys& operator=(const NewLayerDialogKeys&) = delete;

private:
    QTimer m_poll;
    QProcess m_process;
    bool m_sent = false;
};

QStringList NewLayerAt(const QPoint& global)
{
    return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
}

// The layer's pixels in the rectangle of the canvas, transparent where the
// layer has none.
QImage NewLayerPixels(KLDocumentInterface* document, uint index, const QRect& area)
{
    QImage pixels(area.size(), QImage::Format_ARGB32);
    pixels.fill(0u);
    KLDocumentLayerLockerForRead locker(document, index);
    const QRect at = document->GetLayerOffset(index);
    const QRect shown = at & area;
    const Image* layer = static_cast<const KLDocumentInterface*>(document)->GetLayerImage(index);
    if (!layer || shown.isEmpty())
        return pixels;
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        layer->GetRow(unsigned(y - at.top()), unsigned(shown.left() - at.left()),
                      pixels.scanLine(y - area.top()) + (shown.left() - area.left()) * 4, unsigned(shown.width() * 4));
    return pixels;
}

// The index of the layer with the name, 0 when there is none.
uint NewLayerIndex(KLDocumentInterface* document, const QString& name)
{
    for (uint index = 1; index < uint(document->GetLayersCount()); ++index)
        if (document->GetLayerName(index) == name)
            return index;
    return 0;
}

// The editor's window with the plug-ins and the panels of a first start, at
// a size users paint in, active on the screen.
class NewLayerStage
{
public:
    NewLayerStage()
    {
        MainWindowFixture::ClearUserSettings();
        // No key an earlier test left held in the process's one key hook, as
        // at the editor's start.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        window = MainWindowFixture::StartWithTools();
        window->Top()->setGeometry(40, 30, 1600, 1000);
    }
    ~NewLayerStage() { MainWindowFixture::QuitWithTools(window); }
    NewLayerStage(const NewLayerStage&) = delete;
    NewLayerStage& operator=(const NewLayerStage&) = delete;

    // The window has the keyboard, as the X server and the toolkit see it.
    bool Activate()
    {
        window->Top()->activateWindow();
        return QTest::qWaitForWindowActive(window->Top(), 60000);
    }

    // The document shown: from the command line as the start-up hands its
    // files to the window, through File > Open files, or a new one from
    // Ctrl+N and Return in its dialog. Then its view, its history and the
    // document free.
    bool Bring(NewLayerSource source, const QString& file)
    {
        if (!Activate())
            return false;
        if (source == NewLayerSource::CommandLine)
        {
            window->Top()->OpenFiles({file});
        }
        else if (source == NewLayerSource::FileOpen)
        {
            QAction* open = window->Entry(QStringLiteral("&File"), QStringLiteral("Open files"));
            if (!open)
                return false;
            MainWindowFixture::ModalAnswerer answer([file](QWidget* modal) {
                if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                {
                    dialog->selectFile(file);
                    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
                }
            });
            open->trigger();
        }
        else
        {
            NewLayerDialogKeys answer("KLDialog", {QStringLiteral("key"), QStringLiteral("Return")});
            if (!NewLayerXdotool({QStringLiteral("key"), QStringLiteral("ctrl+n")}))
                return false;
        }
        if (!QTest::qWaitFor([this] { return window->Main()->GetCurrentDocument() && !QApplication::activeModalWidget(); },
                             60000))
            return false;
        document = window->Main()->GetCurrentDocument();
        for (VNDocumentView* each : window->Top()->findChildren<VNDocumentView*>())
            if (each->GetModel() && each->GetModel()->GetDocument() == document)
                view = each;
        if (!view)
            return false;
        history = view->GetHistory();
        return WaitIdle() && Activate();
    }

    // The brush's button in the tool box, clicked, until the brush is the
    // tool chosen.
    bool ChooseBrush()
    {
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        OToolBoxButton* brush = nullptr;
        for (OToolBoxButton* button : box ? box->findChildren<OToolBoxButton*>() : QList<OToolBoxButton*>())
            if (button->defaultAction() && button->defaultAction()->text() == QLatin1String("Brush tool"))
                brush = button;
        if (!brush || !QTest::qWaitFor([brush] { return brush->isVisible(); }, 60000))
            return false;
        const QPoint centre = brush->mapToGlobal(brush->rect().center());
        if (!NewLayerXdotool(NewLayerAt(centre) << QStringLiteral("click") << QStringLiteral("1")))
            return false;
        return QTest::qWaitFor(
            [] {
                VNActivateAction* chosen = VNToolGroupManager::GetExplicitAction();
                return chosen && chosen->parent() && chosen->parent()->inherits("VNBrushTool");
            },
            60000);
    }

    // Ctrl+Shift+N typed, Return once the new layer dialog has the keyboard:
    // the new layer's name, once it is there and the window has the keyboard
    // back. With late release the modifiers stay down until the dialog has
    // the keyboard, otherwise they come up right after N, before the dialog
    // is on the screen.
    QString NewLayer(bool lateRelease)
    {
        const int layers = int(document->GetLayersCount());
        const int steps = history->count();
        const QStringList chord = lateRelease
            ? QStringList{QStringLiteral("keydown"), QStringLiteral("ctrl+shift"), QStringLiteral("key"), QStringLiteral("n")}
            : QStringList{QStringLiteral("key"), QStringLiteral("ctrl+shift+n")};
        const QStringList answer = lateRelease
            ? QStringList{QStringLiteral("keyup"), QStringLiteral("shift+ctrl"), QStringLiteral("key"), QStringLiteral("Return")}
            : QStringList{QStringLiteral("key"), QStringLiteral("Return")};
        NewLayerDialogKeys typist("VNNewLayerDlg", answer);
        if (!NewLayerXdotool(chord))
            return QStringLiteral("(the keys not sent)");
        const bool made = QTest::qWaitFor(
            [&] {
                return !QApplication::activeModalWidget() && int(document->GetLayersCount()) == layers + 1
                    && history->count() == steps + 1 && Idle();
            },
            60000);
        if (!made || !Activate())
            return QStringLiteral("(no new layer)");
        const QModelIndex current = view->GetLayerSelection()->currentIndex();
        return current.isValid() ? document->GetLayerName(uint(current.row()) + 1) : QStringLiteral("(none chosen)");
    }

    // The screen point over the canvas point, and the canvas point that the
    // pointer there stands for.
    QPoint Screen(const QPointF& canvas) const { return view->viewport()->mapToGlobal(view->mapFromScene(canvas)); }
    QPointF Canvas(const QPoint& screen) const { return view->mapToScene(view->viewport()->mapFromGlobal(screen)); }
    // Whether the pointer there is over the canvas, no panel above it.
    bool OverCanvas(const QPoint& screen) const { return QApplication::widgetAt(screen) == view->viewport(); }

    // The pointer pressed at the first point, moved in steps of a few
    // pixels to the last and released there.
    bool Drag(const QList<QPoint>& points)
    {
        QStringList arguments = NewLayerAt(points.first()) << QStringLiteral("mousedown") << QStringLiteral("1");
        for (const QPoint& point : points.mid(1))
            arguments << NewLayerAt(point);
        arguments << QStringLiteral("mouseup") << QStringLiteral("1");
        return NewLayerXdotool(arguments);
    }

    bool Idle() const { return MainWindowFixture::HistoryIdle(document, history); }
    bool WaitIdle() const { return MainWindowFixture::WaitHistoryIdle(document, history); }

    // Until the document is free and the history holds count steps.
    bool Settle(int count) { return MainWindowFixture::SettleHistory(document, history, count); }

    std::unique_ptr<MainWindowFixture::Window> window;
    KLDocumentInterface* document = nullptr;
    VNDocumentView* view = nullptr;
    KeloUndoStack* history = nullptr;
};
} // namespace

Q_DECLARE_METATYPE(NewLayerSource)

class tst_NewLayerStroke : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen of its own (xvfb-test.sh)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
    }

    void firstStrokePaintsTheNewLayer_data()
    {
        QTest::addColumn<NewLayerSource>("source");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("lateRelease");
        QTest::newRow("command line, 1024 x 683") << NewLayerSource::CommandLine << QSize(1024, 683) << false;
        QTest::newRow("File > Open, 1024 x 683") << NewLayerSource::FileOpen << QSize(1024, 683) << false;
        QTest::newRow("command line, 3000 x 2000") << NewLayerSource::CommandLine << QSize(3000, 2000) << false;
        QTest::newRow("File > Open, 3000 x 2000") << NewLayerSource::FileOpen << QSize(3000, 2000) << false;
        QTest::newRow("command line, keys up in the dialog")
            << NewLayerSource::CommandLine << QSize(1024, 683) << true;
        QTest::newRow("new document from Ctrl+N") << NewLayerSource::NewDocument << QSize() << false;
    }

    void firstStrokePaintsTheNewLayer()
    {
        QFETCH(NewLayerSource, source);
        QFETCH(QSize, size);
        QFETCH(bool, lateRelease);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("photo.jpg"));
        if (source != NewLayerSource::NewDocument)
        {
            // A photograph's smooth shades, no two neighbours alike.
            QImage photo(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
            {
                auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
                for (int x = 0; x < size.width(); ++x)
                    row[x] = qRgb(40 + x * 160 / size.width(), 60 + y * 150 / size.height(), 200 - (x + y) % 90);
            }
            QVERIFY(photo.save(file, "JPEG", 90));
        }

        NewLayerStage stage;
        QCOMPARE(MainWindowFixture::NotLoaded(MainWindowFixture::ToolPlugins()), QStringList());
        QVERIFY(stage.Bring(source, file));
        KLDocumentInterface* document = stage.document;
        if (source != NewLayerSource::NewDocument)
            QCOMPARE(document->GetSize(), size);
        QVERIFY(stage.ChooseBrush());

        const QString name = stage.NewLayer(lateRelease);
        QVERIFY2(NewLayerIndex(document, name) > 0, qPrintable(name));
        const int steps = stage.history->count();

        // A drag across the middle of the canvas as it shows in the view.
        const QSize canvas = document->GetSize();
        const QPoint from = stage.Screen(QPointF(canvas.width() * 0.3, canvas.height() * 0.4));
        const QPoint to = stage.Screen(QPointF(canvas.width() * 0.6, canvas.height() * 0.55));
        QList<QPoint> points;
        const int moves = qMax(2, int(QLineF(from, to).length() / 6));
        for (int i = 0; i <= moves; ++i)
            points << from + (to - from) * i / moves;
        for (const QPoint& point : points)
            QVERIFY2(stage.OverCanvas(point), "the drag lies over the canvas");
        QRect touched;
        for (const QPoint& point : points)
            touched |= QRect(stage.Canvas(point).toPoint(), QSize(1, 1));
        // Room for the brush around the path, and where nothing was painted.
        const QRect around = touched.adjusted(-120, -120, 120, 120) & QRect(QPoint(0, 0), canvas);
        const uint layer = NewLayerIndex(document, name);
        const uint picture = layer == 1 ? 2 : 1;
        const QImage background = NewLayerPixels(document, picture, around);

        QVERIFY(stage.Drag(points));
        QVERIFY(stage.Settle(steps + 1));
        QCOMPARE(stage.history->undoText(), QStringLiteral("Painting"));
        QAction* undo = stage.window->Menu(QStringLiteral("&Edit"))->actions().at(0);
        QCOMPARE(undo->text().trimmed(), QStringLiteral("Undo Painting"));

        QCOMPARE(NewLayerIndex(document, name), layer);
        const QImage painted = NewLayerPixels(document, layer, around);
        for (const QPoint& point : points)
        {
            const QPoint at = stage.Canvas(point).toPoint() - around.topLeft();
            QVERIFY2(qAlpha(painted.pixel(at)) > 128,
                     qPrintable(QStringLiteral("%1,%2 painted").arg(at.x() + around.left()).arg(at.y() + around.top())));
        }
        // Away from the drag (the corners off its diagonal) nothing is painted.
        QCOMPARE(qAlpha(painted.pixel(around.width() - 1, 0)), 0);
        QCOMPARE(qAlpha(painted.pixel(0, around.height() - 1)), 0);
        QVERIFY2(NewLayerPixels(document, picture, around) == background, "the picture under the new layer is untouched");

        // Undo takes the stroke away and leaves the new layer.
        undo->trigger();
        QVERIFY(QTest::qWaitFor([&] { return stage.Idle() && stage.history->index() == steps; }, 60000));
        QCOMPARE(NewLayerIndex(document, name), layer);
        const QImage undone = NewLayerPixels(document, layer, around);
        for (const QPoint& point : points)
            QCOMPARE(qAlpha(undone.pixel(stage.Canvas(point).toPoint() - around.topLeft())), 0);
        QCOMPARE(stage.history->undoText(), QStringLiteral("New layer"));
    }
};

VARNEX_TEST_MAIN(tst_NewLayerStroke)
#include "tst_newlayerstroke.moc"
