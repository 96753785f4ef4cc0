#pragma once
// Support shared by the tests of the image operations (adjustments and
// filters) and of their settings widgets: session data blocks written by
// hand, a journal of triggers and signals from any thread, the dialog stage (a
// main window with the document area, the tests' document manager, the tool
// group and the operation's menu, factory documents opened in real views),
// the layer changes that decide whether an operation may open, the closing of
// modal boxes and of the progress dialog when they turn up, a settings
// widget whose computation waits at a gate, and an opening tried while Ok or
// Cancel of the dialog still waits.

#include "DocumentFixture.h"
#include "KLDialog.h"
#include "KLDocumentArea.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLImage"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KLOperationProgressDlg.h"
#include "KLOperationWidget.h"
#include "KLOperationWidgetTiming.h"
#include "KLTileManager.h"
#include "KeloUndoStack.h"
#include "TestDocumentManager.h"
#include "VNAdjustmentManager.h"
#include "VNDocumentView.h"
#include "VNMenuManager.h"
#include "VNToolGroupManager.h"
#include "VNTrigger.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QMutex>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextBrowser>

#include <memory>
#include <stdexcept>

namespace ImageOperationTest
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// The tile store and the adjustment registry for one test.
class Fixture
{
public:
    Fixture()
    {
        KLTileManager::InitInstance(true);
        VNAdjustmentManager::InitInstance();
    }
    ~Fixture()
    {
        VNAdjustmentManager::ReleaseInstance();
        KLTileManager::ReleaseInstance();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

inline Image Filled(int width, int height, quint32 word)
{
    Image image{unsigned(width), unsigned(height)};
    image.Fill(KLRGBA32i(word));
    return image;
}

inline quint32 PixelAt(const Image& image, int x, int y)
{
    quint32 word = 0;
    image.GetRow(quint32(y), quint32(x), reinterpret_cast<KLRGBA32i*>(&word), sizeof(word));
    return word;
}

inline QVector<quint32> Pixels(const Image& image)
{
    QVector<quint32> words(image.GetWidth() * image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y)
        image.GetRow(quint32(y), 0, reinterpret_cast<KLRGBA32i*>(words.data() + y * image.GetWidth()),
                     size_t(image.GetWidth()) * 4);
    return words;
}

// A session data block of the given entries, written by hand.
inline QByteArray Block(const QList<QPair<int, QVariant>>& entries)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_5);
    stream << qint32(entries.size());
    for (const auto& entry : entries)
        stream << qint32(entry.first) << entry.second;
    return bytes;
}

// The order in which triggers and signals happened, from any thread.
class Journal
{
public:
    void Add(const QString& what)
    {
        QMutexLocker locker(&m_mutex);
        m_entries << what;
    }
    QStringList Entries()
    {
        QMutexLocker locker(&m_mutex);
        return m_entries;
    }
    void Clear()
    {
        QMutexLocker locker(&m_mutex);
        m_entries.clear();
    }

private:
    QMutex m_mutex;
    QStringList m_entries;
};

class RecordingTrigger : public VNTrigger
{
public:
    RecordingTrigger(Journal& journal, const QString& name)
        : m_journal(journal)
        , m_name(name)
    {
    }
    void Fire() override { m_journal.Add(m_name); }

private:
    Journal& m_journal;
    QString m_name;
};

// The stage of the dialog tests, with the menu of the operations under test;
// each layer a document opens with holds the given pattern.
class DialogStage
{
public:
    using LayerPattern = Image (*)(int width, int height);

    DialogStage(VNMenuManager::MenuRole menuRole, const QString& menuTitle, LayerPattern layerPattern)
        : pattern(layerPattern)
    {
        VNAdjustmentManager::InitInstance();
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        menu.reset(VNMenuManager::CreateMenu(menuRole, menuTitle));
        mdi = new KLMdiArea(&window);
        area = new KLDocumentArea(&window);
        window.setCentralWidget(area);
        window.resize(1000, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("The stage's window was not exposed.");
        manager = std::make_unique<TestDocumentManager>(area, &list);
    }
    ~DialogStage()
    {
        delete area;
        manager.reset();
        menu.reset();
        VNMenuManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
        VNAdjustmentManager::ReleaseInstance();
    }
    DialogStage(const DialogStage&) = delete;
    DialogStage& operator=(const DialogStage&) = delete;

    // A document of one or more layers holding the pattern, opened in a view
    // that becomes the active one, its first layer row selected.
    KLDocumentInterface* Open(DocumentFixture& documents, const QSize& size, int layers = 1)
    {
        KLDocumentInterface* document = documents.Create();
        document->SetSize(size);
        for (int i = 0; i < layers; ++i)
            document->AddLayer(QStringLiteral("Layer %1").arg(i + 1), pattern(size.width(), size.height()));
        if (!manager->AddDocument(document, QString(), QByteArray()))
            return nullptr;
        SelectRows(document, {0});
        return document;
    }

    VNDocumentView* ViewOf(KLDocumentInterface* document) const
    {
        KLMdiSubWindow* subWindow = SubWindowOf(area, document);
        auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
        return widget ? widget->GetView() : nullptr;
    }

    void SelectRows(KLDocumentInterface* document, const QList<int>& rows)
    {
        VNDocumentView* view = ViewOf(document);
        QItemSelectionModel* selection = view->GetLayerSelection();
        selection->clearSelection();
        for (int row : rows)
            selection->select(view->GetModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    static Image LayerPixels(KLDocumentInterface* document, uint layer)
    {
        KLDocumentLayerLockerForRead locker(document, layer);
        return *document->GetLayerImage(layer);
    }

    static KLMdiSubWindow* SubWindowOf(KLDocumentArea* area, KLDocumentInterface* document)
    {
        for (KLMdiSubWindow* subWindow : area->SubWindows())
        {
            auto* widget = qobject_cast<VNDocumentWidget*>(subWindow->GetWidget());
            if (widget && widget->GetView()->GetModel()->GetDocument() == document)
                return subWindow;
        }
        return nullptr;
    }

    LayerPattern pattern;
    QMainWindow window;
    KLMdiArea* mdi = nullptr;
    KLDocumentArea* area = nullptr;
    KLDocumentsComboBox list;
    std::unique_ptr<TestDocumentManager> manager;
    std::unique_ptr<QMenu> menu;
};

// Makes the first layer of a document of two layers (64 x 48) what a row of
// the tests of whether an operation may open names: "text" (a text layer
// instead), "adjustment" (an adjustment layer of the operation instead, which
// the returned guard deletes again, as it holds a session of the operation),
// "mask" or "mask selected", "lock N" (the lock flags N), "hidden", "rows 0"
// or "rows 2" (no row or both rows selected instead of the first), "locked"
// (the document locked; the caller unlocks it).
inline bool ChangeFirstLayer(DialogStage& stage, KLDocumentInterface* document, const QString& change,
                             VNAdjustment* operation)
{
    if (change == QLatin1String("text") && !document->CreateTextLayer(QStringLiteral("Text"), 1))
        return false;
    if (change == QLatin1String("adjustment") &&
        !document->CreateAdjustmentLayer(QStringLiteral("Operation"), 1, operation))
        return false;
    if (change.startsWith(QLatin1String("mask")))
    {
        Image black{64u, 48u};
        black.Fill(KLRGBA32i(0xFF000000u));
        if (!document->CreateMask(1, black, false))
            return false;
        stage.ViewOf(document)->GetModel()->SetMaskSelected(0, change == QLatin1String("mask selected"));
    }
    if (change.startsWith(QLatin1String("lock ")) && !document->SetLockFlags(1, change.mid(5).toUInt()))
        return false;
    if (change == QLatin1String("hidden"))
        document->SetVisible(1, false);
    if (change == QLatin1String("rows 0"))
        stage.SelectRows(document, {});
    else if (change == QLatin1String("rows 2"))
        stage.SelectRows(document, {0, 1});
    else
        stage.SelectRows(document, {0});
    if (change == QLatin1String("locked"))
        document->Lock();
    return true;
}

// Closes every modal box that turns up and keeps its text; with
// LeaveProgress the progress dialog of a computation is left to end by itself.
class ModalCloser : public QObject
{
public:
    enum Progress
    {
        CloseProgress,
        LeaveProgress
    };

    explicit ModalCloser(Progress progress = CloseProgress)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, progress] {
            auto* dialog = qobject_cast<KLDialog*>(QApplication::activeModalWidget());
            if (!dialog || (progress == LeaveProgress && qobject_cast<KLOperationProgressDlg*>(dialog)))
                return;
            QStringList texts;
            for (QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            for (QTextBrowser* text : dialog->findChildren<QTextBrowser*>())
                texts << text->toPlainText();
            shown << texts.join(QLatin1Char('|'));
            dialog->Reject();
        });
        m_timer.start(10);
    }
    QStringList shown;

private:
    QTimer m_timer;
};

// The tile store for one settings widget test and a shorter progress
// time-out while it runs.
class WidgetFixture
{
public:
    explicit WidgetFixture(int progressTimeout = 2000)
    {
        KLTileManager::InitInstance(true);
        KLOperationWidgetTiming::SetProgressTimeout(progressTimeout);
    }
    ~WidgetFixture()
    {
        KLOperationWidgetTiming::SetProgressTimeout(-1);
        KLTileManager::ReleaseInstance();
    }
    WidgetFixture(const WidgetFixture&) = delete;
    WidgetFixture& operator=(const WidgetFixture&) = delete;

    static Image Filled(int width, int height, quint32 word) { return ImageOperationTest::Filled(width, height, word); }
    static quint32 PixelAt(const Image& image, int x, int y) { return ImageOperationTest::PixelAt(image, x, y); }
};

// A settings widget over Widget (an operation widget with the layer image as
// its result) whose computations fill the source with the marker they were
// started with, once the gate lets them through; told to stop, they return at
// once. With throwing set when it starts, one throws once through the gate
// instead. A concrete gate widget starts its computation with StartGate.
template <class Widget>
class GateWidgetOf : public Widget
{
public:
    GateWidgetOf(bool dialog, const QString& title)
        : Widget(dialog)
    {
        this->GetUIContent()->setWindowTitle(title);
    }
    ~GateWidgetOf() override { gate.release(1000); }

    void Reset() override
    {
        QMutexLocker locker(&mutex);
        ++resets;
    }

    int Starts()
    {
        QMutexLocker locker(&mutex);
        return starts;
    }

    int Resets()
    {
        QMutexLocker locker(&mutex);
        return resets;
    }

    // Emits the change signal as a control would.
    void Edit() { emit this->DataChanged(); }

    QSemaphore gate;
    quint32 marker = 1;
    bool throwing = false;

protected:
    void StartGate(QFutureWatcher<Image>* watcher)
    {
        const quint32 value = marker;
        const bool fail = throwing;
        Image source = this->SourceImage();
        {
            QMutexLocker locker(&mutex);
            ++starts;
        }
        watcher->setFuture(QtConcurrent::run([this, source, value, fail]() mutable {
            while (!gate.tryAcquire(1, 5))
            {
                QReadLocker locker(&this->GetDataGuard());
                if (this->GetNewData())
                    return source;
            }
            if (fail)
                throw std::runtime_error("gate computation failed");
            source.Fill(KLRGBA32i(value));
            return source;
        }));
    }

private:
    QMutex mutex;
    int starts = 0;
    int resets = 0;
};

// Watches for the modal progress dialog; when it shows, keeps its label and
// either rejects it or lets the gate of the widget open so that the
// computation ends it.
template <class GateWidget>
class ProgressCloser : public QObject
{
public:
    enum Action
    {
        RejectIt,
        OpenGate
    };

    ProgressCloser(Action action, GateWidget* widget)
        : m_action(action)
        , m_widget(widget)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start(10);
    }

    QString label;
    int seen = 0;

private:
    void Look()
    {
        auto* dialog = qobject_cast<KLOperationProgressDlg*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_last)
            return;
        m_last = dialog;
        ++seen;
        label = dialog->GetProgressLabel();
        if (m_action == RejectIt)
            dialog->Reject();
        else
            m_widget->gate.release();
    }

    Action m_action;
    GateWidget* m_widget;
    QTimer m_timer;
    QObject* m_last = nullptr;
};

// The rows of OpenDuringTheEnd: Ok or Cancel, and whether the other document
// became the current one before Ok or Cancel or only during the wait.
inline void OpenDuringTheEndRows()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("otherCurrentFirst");
    QTest::newRow("ok") << true << false;
    QTest::newRow("cancel") << false << false;
    QTest::newRow("ok, other document current") << true << true;
    QTest::newRow("cancel, other document current") << false << true;
}

// Ok or Cancel of the operation's dialog on a first document waits for the
// gated preview while the operation is tried on a second one, through its menu
// action and through activate (the way "apply last" reaches it): nothing
// opens, and the first document gets the step (Ok) or stays as it was
// (Cancel) and is unlocked at the end. Then the operation opens on the second
// document as usual and its preview comes. The "apply last" entry that
// repeats the operation is off during the wait and on again after it.
template <class Operation, class Gate, class Activate>
void OpenDuringTheEnd(DialogStage& stage, DocumentFixture& documents, Operation& operation, Gate* gate,
                      Activate activate, QAction* lastAction)
{
    QFETCH(bool, accept);
    QFETCH(bool, otherCurrentFirst);
    auto dialogIsOpen = [&operation] { return operation.GetDialog() && operation.GetDialog()->isVisible(); };
    KLDocumentInterface* first = stage.Open(documents, QSize(200, 150));
    KLDocumentInterface* second = stage.Open(documents, QSize(200, 150));
    KLMdiSubWindow* secondWindow = DialogStage::SubWindowOf(stage.area, second);
    stage.area->SetActiveSubWindow(DialogStage::SubWindowOf(stage.area, first));
    const QVector<quint32> original = Pixels(DialogStage::LayerPixels(first, 1));
    const QVector<quint32> secondBefore = Pixels(DialogStage::LayerPixels(second, 1));
    gate->marker = 0xFF00FF00u;
    activate();
    QVERIFY(dialogIsOpen());
    if (otherCurrentFirst)
        stage.area->SetActiveSubWindow(secondWindow);
    QSignalSpy finished(gate, &KLOperationWidget::Finished);
    if (accept)
    {
        operation.GetDialog()->Accept();
        // The computation may end now; the wait still ends on its own time.
        gate->gate.release();
    }
    else
    {
        operation.GetDialog()->Reject();
    }
    QVERIFY(first->GetLockState());

    // Tried while the wait is still pending.
    stage.area->SetActiveSubWindow(secondWindow);
    QVERIFY(finished.isEmpty());
    QVERIFY(!operation.GetAction()->isEnabled());
    QVERIFY(!lastAction->isEnabled());
    {
        ModalCloser closer(ModalCloser::LeaveProgress);
        activate();
    }
    QVERIFY(!dialogIsOpen());
    QVERIFY(!second->GetLockState());

    QVERIFY(!finished.isEmpty() || finished.wait(10000));
    QTRY_VERIFY(!first->GetLockState());
    QCOMPARE(stage.ViewOf(first)->GetHistory()->count(), accept ? 1 : 0);
    QCOMPARE(Pixels(DialogStage::LayerPixels(first, 1)),
             accept ? QVector<quint32>(original.size(), 0xFF00FF00u) : original);
    QCOMPARE(Pixels(DialogStage::LayerPixels(second, 1)), secondBefore);
    QCOMPARE(stage.ViewOf(second)->GetHistory()->count(), 0);
    QVERIFY(!second->GetLockState());

    // Once the end is done.
    QVERIFY(operation.GetAction()->isEnabled());
    QVERIFY(lastAction->isEnabled());
    gate->marker = 0xFF123456u;
    QSignalSpy ready(gate, &KLOperationWidget::ImageReady);
    operation.GetAction()->trigger();
    QVERIFY(dialogIsOpen());
    QVERIFY(second->GetLockState());
    gate->gate.release();
    QVERIFY(!ready.isEmpty() || ready.wait());
    QCOMPARE(PixelAt(DialogStage::LayerPixels(second, 1), 5, 5), 0xFF123456u);
    operation.GetDialog()->Accept();
    QTRY_COMPARE(stage.ViewOf(second)->GetHistory()->count(), 1);
    QTRY_VERIFY(!second->GetLockState());
    QCOMPARE(stage.ViewOf(first)->GetHistory()->count(), accept ? 1 : 0);
}
} // namespace ImageOperationTest
