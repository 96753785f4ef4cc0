// Closing and quitting with unsaved work: the question of a document and of
// a batch, close-all, quitting by Exit, by the top-level window and at the
// end of the session, and closing a document whose blending failed.

#include "MainWindowFixture.h"
#include "MainWindowImageFiles.h"
#include "QuestionAnswerer.h"

#include "KLBatchDocument.h"
#include "KLBatchView.h"
#include "KLDialog.h"
#include "KLDocumentModel.h"
#include "KLMdiAreaWidget.h"
#include "KLMdiSubWindow.h"
#include "KeloCommand.h"
#include "KeloCommandData.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

namespace
{
// A step that marks its document changed when it runs.
class CloseStateCommand : public KeloCommand
{
public:
    // The document is held as a plain pointer and not owned, so it has to outlive this step for as
    // long as the step can run or be undone.
    explicit CloseStateCommand(KLDocumentInterface* document)
        : m_document(document)
    {
        setText(QStringLiteral("Paint"));
        // RedoExecute and UndoExecute are both handed a data object and ignore it, so an empty one
        // is enough.
        SetCommandData(new EmptyCommandData);
    }

protected:
    // The change is relative, so an undo restores whatever was there: 0 becomes 1 and goes back to
    // 0. A document at 0 counts as unchanged, so one run of this step is enough to make a close
    // ask.
    void RedoExecute(KeloCommandData*) override { m_document->SetDocumentState(m_document->GetDocumentState() + 1); }
    void UndoExecute(KeloCommandData*) override { m_document->SetDocumentState(m_document->GetDocumentState() - 1); }

private:
    KLDocumentInterface* m_document;
};

// Null comes back when the document has no sub window or when that window holds another kind of
// widget. Callers here use the result without a check, so call it just for documents that CloseAdd
// has shown.
VNDocumentWidget* CloseWidget(MainWindow* window, KLDocumentInterface* document)
{
    KLMdiSubWindow* subWindow = window->FindDocumentSubWindow(document);
    return subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
}

// A document shown in the window under the name, with the state.
KLDocumentInterface* CloseAdd(MainWindowFixture::Window& window, const QString& name, int state)
{
    // Null tells the caller that the window refused the document. The name serves as the
    // document's name, and a whole path is allowed, as in documentQuestion.
    KLDocumentInterface* document = window.MakeDocument(QSize(16, 16), name);
    if (!window.Main()->AddDocument(document, QString(), QByteArray()))
        return nullptr;
    // Set after the document is added, so whatever adding does to the state is overwritten and the
    // test starts from the number it asked for.
    document->SetDocumentState(state);
    return document;
}

// Run this after a close and before checking that a window is gone. processEvents alone does not
// carry out a deleteLater, so the deferred deletes are sent first; without that a QPointer to a
// closed window could still be set.
void CloseFlush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A missing area gives -1, which matches no expected count, so it fails the comparison instead of
// passing for "no windows open".
int CloseOpenCount(MainWindow* window)
{
    KLMdiAreaWidget* area = window->findChild<KLMdiAreaWidget*>();
    return area ? area->SubWindows().size() : -1;
}

// The part before the bar is the title of the box and the part after it is its text. The name is
// the bare file name, even when the document was named with its folder.
QString CloseQuestion(const QString& name)
{
    return QStringLiteral("Warning|Image \"%1\" has not been saved!").arg(name);
}

// Tests that the key is present, whatever its value. It can thus show that a quit wrote its
// settings only if the key was absent before, which init sees to.
bool CloseUserValueWritten(const QString& key)
{
    return QSettings(MainWindowFixture::UserIni(), QSettings::IniFormat).contains(key);
}
} // namespace

class TestMainWindowClose : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row. Keys left by an earlier quit would otherwise make
    // CloseUserValueWritten report a save that did not happen in this row.
    void init() { MainWindowFixture::ClearUserSettings(); }

    // The first four columns set the document up, "answer" and "saveResult" say how the box and
    // the save end, and the last three are what is expected: a question, a call to save, and the
    // window gone.
    void documentQuestion_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saveResult");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("closed");

        QTest::newRow("clean") << 0 << false << false << true << "" << true << false << false << true;
        // The state is 0 when the close begins, but the delayed CloseStateCommand takes it to 1
        // when it runs, so this document has to be asked about although it looks unchanged.
        QTest::newRow("clean with a pending step") << 0 << true << false << true << "Don't save" << true << true << false << true;
        // A lock refuses the close before any question, even with unsaved changes (state 3). The
        // next row expects the same when the locked document is not the current one.
        QTest::newRow("locked current") << 3 << false << true << true << "" << true << false << false << false;
        QTest::newRow("locked behind another") << 3 << false << true << false << "" << true << false << false << false;
        QTest::newRow("Save") << 2 << false << false << true << "Save" << true << true << true << true;
        // A failed save counts as a refusal: the question is asked and the save is called, yet the
        // window stays and the state is still 2.
        QTest::newRow("Save fails") << 2 << false << false << true << "Save" << false << true << true << false;
        QTest::newRow("Don't save") << 2 << false << false << true << "Don't save" << true << true << false << true;
        QTest::newRow("Return back") << 2 << false << false << true << "Return back" << true << true << false << false;
        // A box that goes away without a chosen button counts as "Return back". This row also puts
        // another document in front, so the question does not depend on being current.
        QTest::newRow("box closed") << 2 << false << false << false << "" << true << true << false << false;
    }

    void documentQuestion()
    {
        QFETCH(int, state);
        QFETCH(bool, pending);
        QFETCH(bool, locked);
        QFETCH(bool, current);
        QFETCH(QString, answer);
        QFETCH(bool, saveResult);
        QFETCH(bool, asked);
        QFETCH(bool, saved);
        QFETCH(bool, closed);

        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup files;
        files.saveResult = saveResult;
        // The folder has a space and the name is a whole path: the question must show just
        // "p.png", while the save must receive the path unshortened.
        const QString path = QDir::tempPath() + QStringLiteral("/a b/p.png");
        KLDocumentInterface* document = CloseAdd(window, path, state);
        QVERIFY(document);
        // The document added last becomes the current one, which puts the tested document behind
        // it. Its state is 0, so it brings no question of its own.
        if (!current)
            QVERIFY(CloseAdd(window, QStringLiteral("other.png"), 0));
        QCOMPARE(window.Main()->GetCurrentDocument() == document, current);
        VNDocumentWidget* widget = CloseWidget(window.Main(), document);
        // The title gets a zoom suffix like that of a real view. The question expected below holds
        // neither the suffix nor the folder.
        widget->setWindowTitle(path + QStringLiteral(" @ 50%"));
        // The pushed step stays delayed in this history, so it has not changed the state when the
        // close starts.
        KeloUndoStack* history = widget->GetView()->GetHistory();
        if (pending)
            history->pushDelayed(new CloseStateCommand(document));
        if (locked)
            QVERIFY(document->Lock());
        QSignalSpy wanted(document, &KLDocumentInterface::WantToClose);

        // The answerer must exist before the close, because close() does not return until the
        // question has been answered.
        QuestionAnswerer answerer({answer});
        QStringList buttons;
        // The buttons are read while the box is up, since the box need not exist any more once
        // close() has returned.
        answerer.onBox = [&buttons](KLMessageBox* box) { buttons = QuestionAnswerer::ButtonsOf(box); };
        // A QPointer turns null when the window is deleted, which is how the test tells a closed
        // window from one that stayed. A plain pointer would dangle.
        QPointer<KLMdiSubWindow> subWindow = window.Main()->FindDocumentSubWindow(document);
        QCOMPARE(subWindow->close(), closed);
        CloseFlush();

        // The signal is expected exactly once in each row, also where the lock or the answer then
        // refuses the close.
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(answerer.Questions(), asked ? QStringList{CloseQuestion(QStringLiteral("p.png"))} : QStringList());
        if (asked)
            QCOMPARE(buttons, (QStringList{"Don't save", "Return back", "Save"}));
        QCOMPARE(files.calls, saved ? QStringList{QStringLiteral("save ") + path} : QStringList());
        QCOMPARE(subWindow.isNull(), closed);
        // In rows that closed, the document and its history may be gone with the window, so
        // nothing below may touch them.
        if (closed)
            return;
        // A refused close must leave things as they were: no step waiting, the same state and the
        // same lock. After "Return back" with state 2, for example, the state is still 2.
        QVERIFY(!history->hasDelayed());
        QCOMPARE(document->GetDocumentState(), state);
        QCOMPARE(document->GetLockState(), locked);
        // A locked document refuses to close, so the lock is taken off before the window is torn
        // down at the end of the scope. Rows that never locked it pass here too.
        document->Unlock();
    }

    // The state must still be 5 while the save runs and drop to 0 only afterwards, so a save can
    // see that the document had changes.
    void savedDocumentCountsUnchanged()
    {
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup files;
        KLDocumentInterface* document = CloseAdd(window, QStringLiteral("kept.png"), 5);
        // The value -1 is not the state set above, so if the save were never called the comparison
        // with 5 would fail.
        int stateInSave = -1;
        files.onSave = [&stateInSave](KLDocumentInterface* saving) { stateInSave = saving->GetDocumentState(); };
        QuestionAnswerer answerer({QStringLiteral("Save")});
        // The question is put directly instead of closing the window, so the document is still
        // there for its state to be read afterwards.
        QVERIFY(window.Main()->AskCloseDocument(CloseWidget(window.Main(), document)));
        QCOMPARE(stateInSave, 5);
        QCOMPARE(document->GetDocumentState(), 0);
    }

    // Just the "Save" row reaches the batch's file. The other rows are settled by the modification
    // state and the answer alone.
    void batchQuestion_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("idle and saved") << false << "" << false << true;
        QTest::newRow("Don't save") << true << "Don't save" << true << true;
        QTest::newRow("Return back") << true << "Return back" << true << false;
        QTest::newRow("box closed") << true << "" << true << false;
        // The batch's file lies in a "folder" that is a file: its save fails.
        QTest::newRow("Save fails") << true << "Save" << true << false;
    }

    void batchQuestion()
    {
        QFETCH(bool, modified);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        MainWindowFixture::Window window;
        KLBatchDocument* batch = new KLBatchDocument(nullptr);
        batch->SetDocumentName(QStringLiteral("Nightly"));
        QTemporaryDir folder;
        // A path that runs through a regular file cannot be opened, whatever rights the test runs
        // with, so the failure needs no change of permissions. The file has to exist for this; a
        // folder that was merely missing could be created by a save.
        QFile notAFolder(folder.filePath(QStringLiteral("file")));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        batch->SetFileName(folder.filePath(QStringLiteral("file/Nightly.batch")));
        QVERIFY(window.Main()->AddBatchDocument(batch, QString()));
        // Set after the batch is added, so that adding it cannot change the state the row asks
        // for.
        batch->SetModificationState(modified ? 1 : 0);
        QPointer<KLMdiSubWindow> subWindow = window.Main()->FindBatchSubWindow(batch);
        QuestionAnswerer answerer({answer});
        QStringList buttons;
        answerer.onBox = [&buttons](KLMessageBox* box) { buttons = QuestionAnswerer::ButtonsOf(box); };
        // close() returns false when the close was refused. That includes the failed save, where
        // the batch stays open with its changes.
        QCOMPARE(subWindow->close(), closed);
        CloseFlush();
        const QStringList expected{QStringLiteral("Warning|Batch \"Nightly\" has not been saved!\nHow do you want to proceed?")};
        QCOMPARE(answerer.Questions(), asked ? expected : QStringList());
        if (asked)
            QCOMPARE(buttons, (QStringList{"Don't save", "Return back", "Save"}));
        QCOMPARE(subWindow.isNull(), closed);
    }

    // Three changed documents are closed with the answers "Don't save" and "Return back": the
    // first goes, the second refuses and ends the run, so two stay open. A second run then closes
    // both.
    void closeAllStopsAtReturnBack()
    {
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup files;
        for (const QString& name : {QStringLiteral("one.png"), QStringLiteral("two.png"), QStringLiteral("three.png")})
            QVERIFY(CloseAdd(window, name, 1));
        // The order is read from the area instead of being taken from the order of creation, and
        // the names are copied now because the documents go away as they are closed.
        QStringList order;
        for (KLMdiSubWindow* subWindow : window.Main()->findChild<KLMdiAreaWidget*>()->SubWindows())
            order << qobject_cast<VNDocumentWidget*>(subWindow->GetWidget())->GetView()->GetModel()->GetDocument()->GetDocumentName();
        {
            // This answerer lives in a scope of its own, so it is gone before the next one is made
            // and the two never compete for the same box.
            QuestionAnswerer answerer({QStringLiteral("Don't save"), QStringLiteral("Return back")});
            QVERIFY(!window.Main()->CloseAllWithPrompts());
            CloseFlush();
            // Asked in the area's order, each once, and the one after the
            // refusal not at all.
            QCOMPARE(answerer.Questions(), (QStringList{CloseQuestion(order.at(0)), CloseQuestion(order.at(1))}));
            QCOMPARE(CloseOpenCount(window.Main()), 2);
        }

        QuestionAnswerer rest({QStringLiteral("Don't save"), QStringLiteral("Don't save")});
        QVERIFY(window.Main()->CloseAllWithPrompts());
        CloseFlush();
        // The refusal is not remembered: the document that answered "Return back" is asked about
        // again, together with the one not reached before.
        QCOMPARE(rest.Questions().size(), 2);
        QCOMPARE(CloseOpenCount(window.Main()), 0);
        // No answer was "Save", so neither run may have called the save.
        QVERIFY(files.calls.isEmpty());
    }

    void closeAllAsksWindowClosedDuringQuestion()
    {
        // The first window is closed by close-all; while the second is asked
        // about, the third is closed elsewhere and is asked about too.
        MainWindowFixture::Window window;
        for (const QString& name : {QStringLiteral("one.png"), QStringLiteral("two.png"), QStringLiteral("three.png")})
            QVERIFY(CloseAdd(window, name, 1));
        // The list is copied before anything closes. Its plain pointers go stale as windows are
        // deleted, so the two that are looked at later are put into QPointers first.
        const QList<KLMdiSubWindow*> order = window.Main()->findChild<KLMdiAreaWidget*>()->SubWindows();
        QPointer<KLMdiSubWindow> second = order.at(1);
        QPointer<KLMdiSubWindow> third = order.at(2);
        QuestionAnswerer answerer({QStringLiteral("Don't save"), QStringLiteral("Return back")});
        bool closedElsewhere = false;
        QStringList nestedQuestions;
        int boxes = 0;
        answerer.onBox = [&](KLMessageBox*) {
            // The third window is closed just from the second box. A further box, such as the one
            // this nested close raises, would leave here instead of closing the window again.
            if (++boxes != 2)
                return;
            // The inner answerer takes the question of the third window, so the outer one counts
            // two questions and this one counts one.
            QuestionAnswerer nested({QStringLiteral("Don't save")});
            closedElsewhere = third->close();
            nestedQuestions = nested.Questions();
        };
        QVERIFY(!window.Main()->CloseAllWithPrompts());
        CloseFlush();
        QCOMPARE(answerer.Questions().size(), 2);
        QCOMPARE(nestedQuestions.size(), 1);
        QVERIFY(closedElsewhere);
        QVERIFY(third.isNull());
        QVERIFY(!second.isNull());
        // One window is left: close-all took the first, the nested close took the third, and the
        // second was refused.
        QCOMPARE(CloseOpenCount(window.Main()), 1);
    }

    // Each way of quitting gets two rows. With "Return back" at the second question the first
    // document is already closed, so two are left and the quit does not happen.
    void quit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("quit");
        for (const QString how : {QStringLiteral("exit"), QStringLiteral("top"), QStringLiteral("session")})
        {
            QTest::addRow("%s, all not saved", qPrintable(how)) << how << QStringList{"Don't save", "Don't save", "Don't save"} << 3 << 0 << true;
            QTest::addRow("%s, Return back at the second", qPrintable(how)) << how << QStringList{"Don't save", "Return back"} << 2 << 2 << false;
        }
    }

    void quit()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, answers);
        QFETCH(int, questions);
        QFETCH(int, left);
        QFETCH(bool, quit);
        MainWindowFixture::Window window;
        for (const QString& name : {QStringLiteral("one.png"), QStringLiteral("two.png"), QStringLiteral("three.png")})
            QVERIFY(CloseAdd(window, name, 1));
        QuestionAnswerer answerer(answers);
        bool result = false;
        if (how == QLatin1String("exit"))
        {
            window.Entry(QStringLiteral("&File"), QStringLiteral("E&xit"))->trigger();
            // For Exit the main window is hidden by the time the trigger returns, so its
            // visibility tells whether the quit went through.
            result = !window.Main()->isVisible();
        }
        else if (how == QLatin1String("top"))
        {
            // The window fades out before it closes: the quit has passed
            // when the tool bar keys are written.
            window.Top()->close();
            // The result of close() itself is no use here: while the window fades it is false even
            // for a quit that was accepted, as quitSavesOnce shows.
            result = CloseUserValueWritten(QStringLiteral("ToolbarButton/NewFile"));
        }
        else
        {
            // DecideCommitData answers the other way round: true means that the end of the session
            // is held up, so the result is negated.
            result = !window.Top()->DecideCommitData(true);
        }
        CloseFlush();
        QCOMPARE(result, quit);
        QCOMPARE(answerer.Questions().size(), questions);
        QCOMPARE(CloseOpenCount(window.Main()), left);
        if (how != QLatin1String("session"))
            QCOMPARE(CloseUserValueWritten(QStringLiteral("ToolbarButton/NewFile")), quit);
        // After Exit the window's state must be written as well. For the other ways just its
        // absence after a refused quit is checked.
        if (how == QLatin1String("exit"))
            QCOMPARE(CloseUserValueWritten(QStringLiteral("MainWindow/State")), quit);
        if (!quit)
            QVERIFY(!CloseUserValueWritten(QStringLiteral("MainWindow/State")));
    }

    void quitSavesOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("exit") << QStringLiteral("exit");
        QTest::newRow("top") << QStringLiteral("top");
    }

    // A quit saves the tool bar once, at its check, although the check is
    // reached from both windows' close handlers and again as the top-level
    // window's fade ends: a button changed while the window fades out keeps
    // the value saved at the check, and the next window reads it back.
    void quitSavesOnce()
    {
        QFETCH(QString, how);
        {
            MainWindowFixture::Window window;
            // Shown whole, the window fades out before it closes.
            QTRY_COMPARE(window.Top()->windowOpacity(), 1.0);
            QToolButton* newFile = window.ToolBarButton(QStringLiteral("New file"));
            QVERIFY(newFile && !newFile->isHidden());
            // Hidden, the button is saved as false. It is shown again during the fade, so a second
            // save would store true and be caught by the comparison below.
            newFile->hide();
            if (how == QLatin1String("exit"))
                window.Entry(QStringLiteral("&File"), QStringLiteral("E&xit"))->trigger();
            else
                QVERIFY(!window.Top()->close());
            // The window is still visible while the key is already there: the settings were
            // written at the check, not at the end of the fade.
            QVERIFY(window.Top()->isVisible());
            QVERIFY(CloseUserValueWritten(QStringLiteral("ToolbarButton/NewFile")));
            newFile->show();
            QTRY_VERIFY_WITH_TIMEOUT(!window.Top()->isVisible(), 30000);
        }
        QSettings settings(MainWindowFixture::UserIni(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("ToolbarButton/NewFile")).toBool(), false);
        // The other button was left visible and must read true, so the false above comes from the
        // hidden button and not from all of them being saved as false.
        QCOMPARE(settings.value(QStringLiteral("ToolbarButton/NewBatch")).toBool(), true);
        MainWindowFixture::Window reopened;
        QVERIFY(reopened.ToolBarButton(QStringLiteral("New file"))->isHidden());
        QVERIFY(!reopened.ToolBarButton(QStringLiteral("Batch processing"))->isHidden());
    }

    // The window closed while a notice of its own runs its event loop (the
    // start-up notice and a close arriving in the same round of timers): the
    // notice ends with the window instead of holding the program's loop with
    // no window behind it.
    void closeUnderNoticeEndsIt()
    {
        MainWindowFixture::Window window;
        window.Top()->show();
        // The call is queued so that it is not carried out here but by the event loop that the
        // notice runs once OnShowInfo has opened it.
        QMetaObject::invokeMethod(window.Top(), "close", Qt::QueuedConnection);
        // Should the notice outlive the window, the test ends it and fails
        // rather than wait forever.
        bool forced = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&forced]() {
            if (KLDialog* notice = qobject_cast<KLDialog*>(QApplication::activeModalWidget()))
            {
                forced = true;
                notice->Done(0);
            }
        });
        // Two minutes, far longer than the close should need, so the guard acts only when the
        // notice really hangs.
        guard.start(120000);
        // The call is direct, so it returns only when the notice's loop has ended, whether by the
        // window's close or by the guard. The flag checked next tells which it was.
        QVERIFY(QMetaObject::invokeMethod(window.Main(), "OnShowInfo", Qt::DirectConnection));
        QVERIFY(!forced);
        QVERIFY(CloseUserValueWritten(QStringLiteral("ToolbarButton/NewFile")));
    }

    // The locked document was added last and is therefore current. It must stop both the window's
    // close and the end of the session before the first document, changed too, is asked about.
    void lockedCurrentStopsQuitUnasked()
    {
        MainWindowFixture::Window window;
        QVERIFY(CloseAdd(window, QStringLiteral("one.png"), 1));
        KLDocumentInterface* locked = CloseAdd(window, QStringLiteral("two.png"), 1);
        QVERIFY(locked->Lock());
        // No question is expected, but if one came up it would be answered and recorded, and the
        // test would fail instead of waiting on it.
        QuestionAnswerer answerer({QStringLiteral("Don't save")});
        QVERIFY(!window.Top()->close());
        QVERIFY(window.Top()->DecideCommitData(true));
        CloseFlush();
        QVERIFY(answerer.Questions().isEmpty());
        QCOMPARE(CloseOpenCount(window.Main()), 2);
        QVERIFY(!CloseUserValueWritten(QStringLiteral("ToolbarButton/NewFile")));
        locked->Unlock();
    }

    // A close refused because a document is still locked (an operation
    // finishing, as a filter's preview computed to its end after a cancel)
    // is made again once the document is unlocked: the editor still ends,
    // asking what a close asks.
    void lockedCloseGoesOnOnceUnlocked()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* locked = CloseAdd(window, QStringLiteral("one.png"), 1);
        QVERIFY(locked->Lock());
        QuestionAnswerer answerer({QStringLiteral("Don't save")});
        QVERIFY(!window.Top()->close());
        CloseFlush();
        QVERIFY(answerer.Questions().isEmpty());
        QCOMPARE(CloseOpenCount(window.Main()), 1);
        // close() is not called again. Unlocking alone has to bring the close back, and this
        // happens through the event loop, hence the wait below.
        locked->Unlock();
        QTRY_VERIFY_WITH_TIMEOUT(CloseUserValueWritten(QStringLiteral("ToolbarButton/NewFile")), 30000);
        // The single question comes from the repeated close; the refused one asked nothing.
        QCOMPARE(answerer.Questions().size(), 1);
        CloseFlush();
        QCOMPARE(CloseOpenCount(window.Main()), 0);
    }

    // The first answer is for the error box and the second, where there is one, for the usual
    // question about unsaved changes.
    void blendingErrorClosesAfterOneBox_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("closed");
        QTest::newRow("clean") << 0 << false << QStringList{"Close"} << true;
        // Unlike in documentQuestion, the lock does not keep the window open here: a document
        // whose blending failed is closed all the same.
        QTest::newRow("locked") << 0 << true << QStringList{"Close"} << true;
        // The close still asks: a changed document may be saved.
        QTest::newRow("changed, Return back") << 2 << false << QStringList{"Close", "Return back"} << false;
        QTest::newRow("changed, Don't save") << 2 << false << QStringList{"Close", "Don't save"} << true;
    }

    void blendingErrorClosesAfterOneBox()
    {
        QFETCH(int, state);
        QFETCH(bool, locked);
        QFETCH(QStringList, answers);
        QFETCH(bool, closed);
        MainWindowFixture::Window window;
        KLDocumentInterface* document = CloseAdd(window, QStringLiteral("blend.png"), state);
        if (locked)
            QVERIFY(document->Lock());
        QPointer<KLMdiSubWindow> subWindow = window.Main()->FindDocumentSubWindow(document);
        QuestionAnswerer answerer(answers);
        // A second failure while the box is shown gets no box of its own.
        answerer.onBox = [document](KLMessageBox* box) {
            // The title is checked because the later question about unsaved changes passes here
            // too and must not set off another failure.
            if (box->windowTitle() == QLatin1String("Blending error"))
                QMetaObject::invokeMethod(document, "Exception", Q_ARG(QString, QStringLiteral("second")));
        };
        QMetaObject::invokeMethod(document, "Exception", Q_ARG(QString, QStringLiteral("first")));
        CloseFlush();
        // The box shows a fixed text, so neither "first" nor "second" appears in it. A box for the
        // second failure would make the list one entry longer.
        QStringList expected{QStringLiteral("Blending error|Unexpected blending error. Document will be closed without saving.")};
        if (state != 0)
            expected << CloseQuestion(QStringLiteral("blend.png"));
        QCOMPARE(answerer.Questions(), expected);
        QCOMPARE(subWindow.isNull(), closed);
        // When the user returns to the document, the handling of the error must not leave it
        // locked.
        if (!closed)
            QVERIFY(!document->GetLockState());
    }

    void blendingErrorOfWindowGoneMeanwhile()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = CloseAdd(window, QStringLiteral("gone.png"), 0);
        QPointer<KLMdiSubWindow> subWindow = window.Main()->FindDocumentSubWindow(document);
        // An answer is ready although no box is expected, so a box shown by mistake would be
        // closed and recorded instead of blocking the test.
        QuestionAnswerer answerer({QStringLiteral("Close")});
        // The window goes while the pending events are processed, before the box.
        QMetaObject::invokeMethod(subWindow, "close", Qt::QueuedConnection);
        QMetaObject::invokeMethod(document, "Exception", Q_ARG(QString, QStringLiteral("late")));
        CloseFlush();
        QVERIFY(subWindow.isNull());
        QVERIFY(answerer.Questions().isEmpty());
        QCOMPARE(CloseOpenCount(window.Main()), 0);
    }

    void blendingErrorWithoutDocument()
    {
        // A call that no document sent is logged and changes nothing.
        MainWindowFixture::Window window;
        QVERIFY(CloseAdd(window, QStringLiteral("shown.png"), 0));
        QuestionAnswerer answerer;
        QMetaObject::invokeMethod(window.Main(), "OnBlendingError", Q_ARG(QString, QStringLiteral("direct")));
        CloseFlush();
        QVERIFY(answerer.Questions().isEmpty());
        QCOMPARE(CloseOpenCount(window.Main()), 1);
    }
};

// The test class has Q_OBJECT in a source file, so the moc output has to be included after it.
VARNEX_TEST_MAIN(TestMainWindowClose)
#include "tst_mainwindowclose.moc"
