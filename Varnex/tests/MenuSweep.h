#pragma once
// Every entry of one menu of the editor's window, used as a person uses it:
// the window with the editor's plug-ins, a small document of two layers with a
// selection, and for each enabled entry (sub-menus included) the menu opened
// and the entry chosen twice, once answering what it opens with Cancel and
// once with Ok. A settings dialog of an adjustment or a filter has a control
// stepped and its preview waited for; an adjustment layer's panel has its
// histogram counted and a control stepped; a tool opened on the canvas (a
// transformation's frame) is ended with Escape or Enter. After each answer
// the test waits for the work to end, undoes back to where the entry started,
// and checks that the document is still open with the picture it started
// with. A sanitizer report or a crash ends the test program, and with it the
// entry.
//
// The entries that leave the document or the editor are passed over by name
// (see PassedOver), each with the reason.

#include "MainWindowFixture.h"

#include "HistogramWidget.h"
#include "KLConvertImage.h"
#include "KLDialog.h"
#include "KLDocumentModel.h"
#include "KLMdiSubWindow.h"
#include "KLMessageBox.h"
#include "KLOperationWidget.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "LinkRecorder.h"
#include "VNAdjustmentManager.h"
#include "VNAdjustmentWidget.h"
#include "VNBrushToolManager.h"
#include "VNDocumentView.h"
#include "VNToolGroupManager.h"
#include "KLStyleManager.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QClipboard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <memory>

namespace MenuSweep
{
// What an entry's dialogs, questions and file dialogs are answered with.
enum class Answer
{
    Cancel,
    Ok
};

// The entries left out, as "menu/entry" with the reason.
inline const QMap<QString, QString>& PassedOver()
{
    static const QMap<QString, QString> entries{
        {QStringLiteral("&File/E&xit"), QStringLiteral("ends the editor")},
        {QStringLiteral("&File/Close"), QStringLiteral("closes the document the sweep works on")},
        {QStringLiteral("&File/Close All"), QStringLiteral("closes the document the sweep works on")},
    };
    return entries;
}

// The entries that write the clipboard a moment after they are chosen, not
// at once: the sweep waits for the write, which the entries after them
// (pasting) read.
inline const QStringList& WriteClipboard()
{
    static const QStringList entries{QStringLiteral("&Edit/Copy"), QStringLiteral("&Edit/Copy Merged"),
                                     QStringLiteral("&Edit/Cut")};
    return entries;
}

// The entries of a menu and its sub-menus, as their paths "menu/sub-menu/entry"
// and places (see FindEntry); separators and sub-menu titles are not entries.
struct Entry
{
    QString path;
    QList<int> places;
};

inline void CollectEntries(QMenu* menu, const QString& path, const QList<int>& places, QList<Entry>& out)
{
    emit menu->aboutToShow();
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i)
    {
        QAction* action = actions[i];
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        const Entry entry{path + QLatin1Char('/') + action->text(), places + QList<int>{i}};
        if (action->menu())
            CollectEntries(action->menu(), entry.path, entry.places, out);
        else
            out << entry;
    }
    emit menu->aboutToHide();
}

// The picture the document shows, as 32-bit words.
inline QImage Composite(KLDocumentInterface* document)
{
    return document->GetLayerQImage(0, QRect(QPoint(0, 0), document->GetSize())).convertToFormat(QImage::Format_ARGB32);
}

// Whether the picture the document shows is the one its layers make: the
// blending thread composes a change a while after it, and under load that
// can be long after the pool and the history have come to rest.
inline bool Composed(KLDocumentInterface* document)
{
    return !document->IsInBlending() &&
           Composite(document) ==
               ConvertImage<KLDocumentInterface::Image, QImage>(document->ComposeImage()).convertToFormat(QImage::Format_ARGB32);
}


// Answers the modal widgets and pop-up menus that an entry opens, on a timer:
// message boxes, dialogs and file dialogs with Cancel or Ok as set, pop-ups
// closed. Each widget answered is named in Seen(). The answer runs from a
// queued call rather than from the timer's slot: a timer does not fire again
// while its slot runs, so a box that an answer opens (a warning after Ok)
// would wait unanswered inside the slot.
class Answerer
{
public:
    explicit Answerer(Answer answer)
        : m_answer(answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { Look(); });
        m_timer.start();
    }
    const QStringList& Seen() const { return m_seen; }

private:
    void Look()
    {
        if (m_pending)
            return;
        QWidget* widget = QApplication::activePopupWidget();
        if (!widget)
            widget = QApplication::activeModalWidget();
        if (!widget || !widget->isVisible())
            return;
        m_pending = widget;
        // Dropped with the timer when the answerer goes first.
        QMetaObject::invokeMethod(
            &m_timer,
            [this]() {
                const QPointer<QWidget> widget = m_pending;
                m_pending = nullptr;
                if (widget && widget->isVisible())
                    Respond(widget);
            },
            Qt::QueuedConnection);
    }

    void Respond(QWidget* widget)
    {
        if (widget == QApplication::activePopupWidget())
        {
            m_seen << QStringLiteral("pop-up ") + QString::fromLatin1(widget->metaObject()->className());
            widget->close();
            return;
        }
        m_seen << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->windowTitle();
        const bool ok = m_answer == Answer::Ok;
        if (auto* box = qobject_cast<KLMessageBox*>(widget))
        {
            const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
            for (QPushButton* button : buttons)
                if (button->isVisibleTo(box) && (ok ? button->isDefault() : button->text().contains(QStringLiteral("Cancel"))))
                {
                    button->click();
                    return;
                }
            box->Done(ok ? KLMessageBox::Ok : KLMessageBox::Cancel);
        }
        else if (auto* dialog = qobject_cast<KLDialog*>(widget))
        {
            if (ok)
                dialog->Accept();
            else
                dialog->Reject();
        }
        else if (auto* fileDialog = qobject_cast<QFileDialog*>(widget))
        {
            fileDialog->reject();
        }
        else if (auto* dialog = qobject_cast<QDialog*>(widget))
        {
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        }
        else
        {
            widget->close();
        }
    }

    const Answer m_answer;
    QTimer m_timer;
    QStringList m_seen;
    // The widget whose answer is queued.
    QPointer<QWidget> m_pending;
};

// The entry at the given places of the menu bar and its menus (the texts of
// some entries follow the state, as "Enable" and "Disable"), or null; the
// menus on the way are told they are about to show, as when a person opens
// them.
inline QAction* FindEntry(QMenuBar* bar, const QList<int>& places)
{
    QList<QAction*> actions = bar->actions();
    for (int i = 0; i < places.size(); ++i)
    {
        QAction* found = actions.value(places[i]);
        if (!found || i + 1 == places.size())
            return found;
        if (!found->menu())
            return nullptr;
        emit found->menu()->aboutToShow();
        actions = found->menu()->actions();
    }
    return nullptr;
}

// Steps the first enabled control of a settings widget up by one.
inline bool StepControl(QWidget* widget)
{
    for (QAbstractSpinBox* spin : widget->findChildren<QAbstractSpinBox*>())
        if (spin->isVisible() && spin->isEnabled() && !spin->isReadOnly())
        {
            spin->stepUp();
            return true;
        }
    for (QAbstractSlider* slider : widget->findChildren<QAbstractSlider*>())
        if (slider->isVisible() && slider->isEnabled())
        {
            slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return true;
        }
    return false;
}

// The settings dialog of an adjustment or a filter open over the view.
inline KLOperationWidget* OpenOperation(QWidget* window)
{
    for (KLOperationWidget* widget : window->findChildren<KLOperationWidget*>())
        if (widget->isVisible() && qobject_cast<KLDialog*>(widget->window()) && widget->window() != window)
            return widget;
    return nullptr;
}

// The settings widget of the adjustment layer shown in the layers panel.
inline VNAdjustmentWidget* AdjustmentPanelWidget()
{
    LayersWidget* layers = LayersWidget::GetInstance();
    if (!layers)
        return nullptr;
    for (VNAdjustmentWidget* widget : layers->findChildren<VNAdjustmentWidget*>())
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// Nothing left open or running: no modal widget or pop-up, the document
// unlocked, no undo step pending, and the global pool idle.
inline bool Settled(KLDocumentInterface* document, KeloUndoStack* history)
{
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() && !document->GetLockState() &&
           !history->isStepPending() && QThreadPool::globalInstance()->activeThreadCount() == 0;
}

// Waits until Settled holds, and ends the first time it does. It may hold
// for a moment only: the composition thread takes a request posted earlier
// once it gets a processor, and starts its pool tasks then. QTRY's macros
// check their condition once more after their loop and would fail a wait
// whose condition held.
inline bool WaitSettled(KLDocumentInterface* document, KeloUndoStack* history)
{
    return QTest::qWaitFor([&] { return Settled(document, history); }, VARNEX_TRY_TIMEOUT_MS);
}

class Stage
{
public:
    Stage()
    {
        MainWindowFixture::ClearUserSettings();
        VNAdjustmentManager::InitInstance();
        VNBrushToolManager::InitInstance();
        KLStyleManager::InitInstance();
        m_window = std::make_unique<MainWindowFixture::Window>();
        // In the order the editor finds them in its plug-in folder.
        for (const QString& file : m_plugins)
            VNApplication::LoadPlugin(file);
    }
    ~Stage()
    {
        m_window.reset();
        VNApplication::UnloadPlugins(m_plugins);
        KLStyleManager::ReleaseInstance();
        VNBrushToolManager::ReleaseInstance();
        VNAdjustmentManager::ReleaseInstance();
    }

    QStringList NotLoaded() const { return MainWindowFixture::NotLoaded(m_plugins); }

    MainWindowFixture::Window& Window() { return *m_window; }

    // A 200 x 150 document: an opaque gradient under a half-covering,
    // half-transparent layer, a rectangle selected, the upper layer picked.
    bool OpenDocument()
    {
        const QSize size(200, 150);
        KLDocumentInterface::Image lower(unsigned(size.width()), unsigned(size.height()));
        KLDocumentInterface::Image upper(unsigned(size.width()), unsigned(size.height()));
        QVector<quint32> lowerRow(size.width());
        QVector<quint32> upperRow(size.width());
        for (int y = 0; y < size.height(); ++y)
        {
            for (int x = 0; x < size.width(); ++x)
            {
                lowerRow[x] = qRgb(x, y, (x + y) / 2);
                upperRow[x] = x < 100 ? qRgba(200, 40, 90, 128) : 0u;
            }
            const unsigned bytes = unsigned(size.width()) * 4u;
            lower.SetRow(unsigned(y), lowerRow.constData(), bytes);
            upper.SetRow(unsigned(y), upperRow.constData(), bytes);
        }
        KLDocumentInterface* document = m_window->Documents().Create();
        document->SetSize(size);
        document->AddLayer(QStringLiteral("Upper"), upper);
        document->AddLayer(QStringLiteral("Lower"), lower);
        document->SetDocumentName(QStringLiteral("sweep.png"));
        if (!m_window->Main()->AddDocument(document, QString(), QByteArray()))
            return false;
        m_document = document;
        m_view = ViewOf(document);
        if (!m_view)
            return false;
        Prepare();
        return m_document->HasSelection();
    }

    // The selection and the picked layer as the sweep wants them: an entry
    // that drops them outside the history (a new layer picked, undone) leaves
    // the next entry a different start.
    void Prepare()
    {
        if (!m_document->HasSelection())
        {
            KLDocumentInterface::Image mask(60, 50);
            mask.Fill(KLRGBA32i(0xFF000000u));
            m_document->SetSelectionMask(mask, QPoint(70, 40));
            // The document finds what the mask selects when an edit ends.
            m_document->BeginEditSelection();
            m_document->EndEditSelection();
        }
        QItemSelectionModel* selection = m_view->GetLayerSelection();
        selection->setCurrentIndex(selection->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Chooses the entry at path once, answers what it opens, waits until
    // everything has settled, undoes back to the step it started from and
    // checks that the document is open with the same layers and picture.
    void Run(const QString& path, const QList<int>& places, Answer answer)
    {
        const QString reason = PassedOver().value(path);
        if (!reason.isEmpty())
        {
            qInfo("%s: passed over, %s", qPrintable(path), qPrintable(reason));
            return;
        }
        KeloUndoStack* history = m_view->GetHistory();
        QVERIFY(WaitSettled(m_document, history));
        Prepare();
        history->commit();
        const int start = history->index();
        // The picture an entry must leave is the one the start composes to,
        // not one the composition of the start (the document's first, or
        // that of an earlier entry's undo) has not reached yet.
        QTRY_VERIFY2(Composed(m_document), qPrintable(path));
        const QImage before = Composite(m_document);
        const uint layers = m_document->GetLayersCount();
        VNActivateAction* const tool = VNToolGroupManager::GetExplicitAction();
        LinkRecorder links;
        Answerer answerer(answer);
        QAction* action = FindEntry(m_window->Bar(), places);
        QVERIFY2(action, qPrintable(path));
        if (!action->isEnabled())
        {
            qInfo("%s: disabled", qPrintable(path));
            return;
        }
        QSignalSpy clipboard(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        action->trigger();
        if (WriteClipboard().contains(path))
            QTRY_VERIFY2(clipboard.count() > 0, qPrintable(path));
        if (KLOperationWidget* operation = OpenOperation(m_window->Top()))
        {
            // The preview of a changed setting, then the dialog's own button.
            QSignalSpy ready(operation, &KLOperationWidget::ImageReady);
            StepControl(operation);
            QTRY_VERIFY2(ready.count() > 0, qPrintable(path));
            auto* buttons = operation->window()->findChild<QDialogButtonBox*>();
            QVERIFY2(buttons, qPrintable(path));
            buttons->button(answer == Answer::Ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        }
        if (m_document->GetLayersCount() > layers)
        {
            if (VNAdjustmentWidget* panel = AdjustmentPanelWidget())
            {
                // The panel of a new adjustment layer counts the picture
                // below it, then takes a changed setting.
                if (auto* histogram = panel->findChild<HistogramWidget*>())
                    QTRY_COMPARE(histogram->GetPixelsCount(), m_document->GetWidth() * m_document->GetHeight());
                StepControl(panel);
            }
        }
        if (VNToolGroupManager::GetExplicitAction() != tool)
        {
            // A tool that the entry opened on the canvas (a transformation's
            // frame) waits for the user: Escape drops what it did, Enter
            // applies it, and the tool chosen before comes back.
            QTRY_VERIFY(!QApplication::activeModalWidget() && !QApplication::activePopupWidget());
            QTest::keyClick(m_view->viewport(), answer == Answer::Ok ? Qt::Key_Return : Qt::Key_Escape);
            QTRY_VERIFY2(VNToolGroupManager::GetExplicitAction() == tool, qPrintable(path));
        }
        QVERIFY2(WaitSettled(m_document, history), qPrintable(path + QLatin1Char(' ') + answerer.Seen().join(QLatin1Char(','))));
        CloseOthers();
        QTRY_VERIFY2(m_window->Main()->GetCurrentDocument() == m_document, qPrintable(path));
        history->commit();
        history->setIndex(start);
        QVERIFY(WaitSettled(m_document, history));
        QVERIFY2(ViewOf(m_document) == m_view, "the document is still open in its view");
        QCOMPARE(m_document->GetLayersCount(), layers);
        QTRY_VERIFY2(Composite(m_document) == before, qPrintable(path));
        if (!answerer.Seen().isEmpty())
            qInfo("%s: answered %s", qPrintable(path), qPrintable(answerer.Seen().join(QStringLiteral(", "))));
    }

    // Closes, unsaved, the documents and batches that an entry opened.
    void CloseOthers()
    {
        MainWindow* main = m_window->Main();
        main->SkipCloseQuestions();
        for (VNDocumentView* view : m_window->Top()->findChildren<VNDocumentView*>())
        {
            KLDocumentInterface* other = view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
            if (other && other != m_document)
                if (KLMdiSubWindow* subWindow = main->FindDocumentSubWindow(other))
                    subWindow->close();
        }
        if (KLBatchDocument* batch = main->GetCurrentBatchDocument())
            if (KLMdiSubWindow* subWindow = main->FindBatchSubWindow(batch))
                subWindow->close();
    }

    KLDocumentInterface* Document() const { return m_document; }
    VNDocumentView* View() const { return m_view; }

    VNDocumentView* ViewOf(KLDocumentInterface* document) const
    {
        for (VNDocumentView* view : m_window->Top()->findChildren<VNDocumentView*>())
            if (view->GetModel() && view->GetModel()->GetDocument() == document)
                return view;
        return nullptr;
    }

private:
    const QStringList m_plugins{QStringLiteral(VARNEX_PLUGIN_ADJUSTMENTS), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
                                QStringLiteral(VARNEX_PLUGIN_FILTER), QStringLiteral(VARNEX_PLUGIN_IMAGEFILES),
                                QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS)};
    std::unique_ptr<MainWindowFixture::Window> m_window;
    KLDocumentInterface* m_document = nullptr;
    VNDocumentView* m_view = nullptr;
};

// Whether the entry's path lies in the menu or sub-menu of that path.
inline bool Under(const QString& path, const QString& menu)
{
    return path.startsWith(menu + QLatin1Char('/'));
}

// The test of some menus: a row per entry and answer, all on one window and
// document, which every row leaves as it found them. A menu may be named by
// its path ("&Edit/Transform") to sweep that sub-menu alone, and sub-menus
// that another test sweeps are left apart.
class Test : public QObject
{
    Q_OBJECT
public:
    explicit Test(const QStringList& menus, const QStringList& apart = {})
        : m_menus(menus)
        , m_apart(apart)
    {
    }

private slots:
    void initTestCase()
    {
        m_stage = std::make_unique<Stage>();
        QVERIFY2(m_stage->NotLoaded().isEmpty(), qPrintable(m_stage->NotLoaded().join(QLatin1Char('\n'))));
        QVERIFY(m_stage->OpenDocument());
    }
    void cleanupTestCase() { m_stage.reset(); }

    void entries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<int>("answer");
        QList<Entry> entries;
        const QList<QAction*> bar = m_stage->Window().Bar()->actions();
        for (const QString& path : m_menus)
        {
            const QString title = path.section(QLatin1Char('/'), 0, 0);
            QMenu* menu = m_stage->Window().Menu(title);
            QVERIFY2(menu, qPrintable(title));
            const int found = entries.size();
            QList<Entry> all;
            CollectEntries(menu, title, {int(bar.indexOf(menu->menuAction()))}, all);
            for (const Entry& entry : all)
                if (Under(entry.path, path)
                    && std::none_of(m_apart.begin(), m_apart.end(),
                                    [&entry](const QString& apart) { return Under(entry.path, apart); }))
                    entries << entry;
            QVERIFY2(entries.size() > found, qPrintable(path));
        }
        for (const Entry& entry : entries)
        {
            QTest::addRow("%s | Cancel", qPrintable(entry.path)) << entry.path << entry.places << int(Answer::Cancel);
            QTest::addRow("%s | Ok", qPrintable(entry.path)) << entry.path << entry.places << int(Answer::Ok);
        }
    }
    void entries()
    {
        QFETCH(QString, path);
        QFETCH(QList<int>, places);
        QFETCH(int, answer);
        m_stage->Run(path, places, Answer(answer));
    }

private:
    const QStringList m_menus;
    const QStringList m_apart;
    std::unique_ptr<Stage> m_stage;
};
} // namespace MenuSweep
