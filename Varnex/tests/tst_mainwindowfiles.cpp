// Files opened from outside the window: names handed over by a second
// instance, the recent files menu, and reverting a document to its file.

#include "MainWindowFixture.h"
#include "MainWindowImageFiles.h"
#include "QuestionAnswerer.h"

#include "KLDocumentModel.h"
#include "KLMdiSubWindow.h"
#include "KeloCommand.h"
#include "KeloCommandData.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNRecentManager.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QTemporaryDir>

namespace
{
// Calls the main window's slots by name and triggers a menu entry, then checks which files were
// opened or read, which questions were asked and what became of the document. The fixture window
// comes first; MainWindowImageFiles::Setup then logs opens and scripted reads, and
// QuestionAnswerer, created before the slot runs, answers and logs message boxes. Two of the tests
// take their inputs and expected logs from tables. FilesStep is an undo step without effect, there
// to give a document a history that a revert has to clear.
class FilesStep : public KeloCommand
{
public:
    FilesStep()
    {
        setText(QStringLiteral("Paint"));
        SetCommandData(new EmptyCommandData);
    }

protected:
    // Redo and undo leave the document alone, so the step shows up in the history's count and
    // nowhere else.
    void RedoExecute(KeloCommandData*) override {}
    void UndoExecute(KeloCommandData*) override {}
};

// Gives null when the document has no sub window or the widget in it is of another type. revert()
// uses the result unchecked, so the document must have been added to the window first.
VNDocumentView* FilesView(MainWindow* window, KLDocumentInterface* document)
{
    KLMdiSubWindow* subWindow = window->FindDocumentSubWindow(document);
    auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
    return widget ? widget->GetView() : nullptr;
}

// Matches the submenu by its exact title and gives null when no entry of the File menu has it.
QMenu* FilesRecentMenu(MainWindowFixture::Window& window)
{
    for (QAction* action : window.Menu(QStringLiteral("&File"))->actions())
        if (action->menu() && action->menu()->title() == QLatin1String("Recent files"))
            return action->menu();
    return nullptr;
}
} // namespace

class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each table row, so settings stored by one
    // row do not reach the next.
    void init() { MainWindowFixture::ClearUserSettings(); }

    void incomingNames_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("questions");
        // The space in "a b.png" matters: a name split at spaces on its way would give other calls
        // than these two.
        const QStringList opened{"open /in/a b.png", "open /in/c.tif"};
        QTest::newRow("no document") << false << false << opened << QStringList();
        QTest::newRow("current document") << true << false << opened << QStringList();
        // A locked current document stops both files: nothing is opened, and one message covers
        // the two names.
        QTest::newRow("current document locked")
            << true << true << QStringList() << QStringList{"Varnex|Could not open files. Operation is not allowed."};
    }

    void incomingNames()
    {
        QFETCH(bool, document);
        QFETCH(bool, locked);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, questions);
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        KLDocumentInterface* shown = nullptr;
        if (document)
        {
            shown = window.MakeDocument(QSize(8, 8), QStringLiteral("shown.png"));
            QVERIFY(window.Main()->AddDocument(shown, QString(), QByteArray()));
            if (locked)
                QVERIFY(shown->Lock());
        }
        QuestionAnswerer answerer;
        // Window and test share a thread, so the slot has finished when this returns and the logs
        // can be compared at once. The extra parentheses keep the macro from splitting the list at
        // its comma.
        QMetaObject::invokeMethod(window.Main(), "OnIncomingFileNames",
                                  Q_ARG(QStringList, (QStringList{"/in/a b.png", "/in/c.tif"})));
        QCOMPARE(setup.calls, calls);
        QCOMPARE(answerer.Questions(), questions);
        if (shown)
            shown->Unlock();
    }

    void recentEntriesOpenTheirPath()
    {
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        QTemporaryDir folder;
        // The path has a space in its folder and two in its file name; an entry that trimmed or
        // simplified its text to get the path back would open something else. The files are not
        // created, as only their names count here.
        const QString inner = folder.filePath(QStringLiteral("a b/x  y.png"));
        const QString other = folder.filePath(QStringLiteral("z.tif"));
        VNRecentManager::Add(other);
        VNRecentManager::Add(inner);
        QMenu* menu = FilesRecentMenu(window);
        QVERIFY(menu);
        QStringList texts;
        QStringList tips;
        for (QAction* action : menu->actions())
            texts << action->text(), tips << action->toolTip();
        // The expected order comes from the manager instead of being assumed. Comparing the whole
        // lists also proves that entry n of the menu belongs to path n, which the lookup by index
        // below relies on.
        const QStringList recent = VNRecentManager::GetRecent();
        QVERIFY(recent.contains(inner));
        QStringList expected;
        for (const QString& path : recent)
            expected << path + QStringLiteral("   ");
        QCOMPARE(texts, expected);
        QCOMPARE(tips, recent);
        menu->actions().at(recent.indexOf(inner))->trigger();
        QCOMPARE(setup.calls, QStringList{QStringLiteral("open ") + inner});
    }

    void revert_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("reverted");
        QTest::newRow("Revert anyway") << "Revert anyway" << "png" << 0 << true << true;
        // A failed read leaves the document as it was: the reader runs, but code 16 keeps name,
        // history, state and selection.
        QTest::newRow("read error") << "Revert anyway" << "png" << 16 << true << false;
        // The question is still asked and answered with yes; having no reader for the suffix
        // matters after that, so no read is logged.
        QTest::newRow("no reader") << "Revert anyway" << "xyz" << 0 << false << false;
        QTest::newRow("Return back") << "Return back" << "png" << 0 << false << false;
        QTest::newRow("box closed") << "" << "png" << 0 << false << false;
    }

    void revert()
    {
        QFETCH(QString, answer);
        QFETCH(QString, suffix);
        QFETCH(int, code);
        QFETCH(bool, read);
        QFETCH(bool, reverted);
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        const QString path = QStringLiteral("/in/raw photo.") + suffix;
        // The script has to be in place before the slot runs, since the path names no real file.
        setup.Script(path, MainWindowImageFiles::ScriptedRead{MainWindowImageFiles::Picture(), code, false});
        KLDocumentInterface* document = window.MakeDocument(QSize(8, 8), QStringLiteral("photo.png"));
        document->AddLayer(QStringLiteral("Top"), MainWindowImageFiles::Filled(QSize(8, 8), 0xFF000000u));
        QVERIFY(window.Main()->AddDocument(document, path, QByteArray("raw settings")));
        VNDocumentView* view = FilesView(window.Main(), document);
        // One step, state 3 and row 1 all differ from the 0 that a revert leaves, so the checks
        // below can tell a revert from none. The state is set after the push so that 3 is what
        // stands.
        view->GetHistory()->push(new FilesStep);
        document->SetDocumentState(3);
        view->GetLayerSelection()->setCurrentIndex(view->GetModel()->index(1, 0), QItemSelectionModel::ClearAndSelect);

        QuestionAnswerer answerer({answer});
        QStringList buttons;
        // Copies the button texts while the box exists, as it need not outlive the slot.
        answerer.onBox = [&buttons](KLMessageBox* box) { buttons = QuestionAnswerer::ButtonsOf(box); };
        QMetaObject::invokeMethod(window.Main(), "OnDocumentRevert");
        QCOMPARE(answerer.Questions(), QStringList{QStringLiteral("Revert image|Document has not been saved.")});
        QCOMPARE(buttons, (QStringList{"Return back", "Revert anyway"}));
        const QString profile = MainWindowImageFiles::Describe(window.Main()->GetWorkingProfile());
        // For "png" the one expected entry starts "into /in/raw photo.png settings=raw settings":
        // the path and settings given to AddDocument come back in the read, with the window's
        // working profile.
        QCOMPARE(setup.shared->Reads(),
                 read ? QStringList{QStringLiteral("into %1 settings=raw settings profile=%2").arg(path, profile)} : QStringList());
        QCOMPARE(document->GetDocumentName(), reverted ? QStringLiteral("reverted") : QStringLiteral("photo.png"));
        QCOMPARE(view->GetHistory()->count(), reverted ? 0 : 1);
        QCOMPARE(document->GetDocumentState(), reverted ? 0 : 3);
        QCOMPARE(view->GetLayerSelection()->currentIndex().row(), reverted ? 0 : 1);
        // Holds for each row, the failed read included: no reader may be left behind.
        QCOMPARE(setup.plugin.LiveReaders(), 0);
    }

    void revertWithoutDocumentAsksNothing()
    {
        MainWindowFixture::Window window;
        // The answer is ready so that a box shown by mistake would be logged and fail the test.
        QuestionAnswerer answerer({QStringLiteral("Revert anyway")});
        QMetaObject::invokeMethod(window.Main(), "OnDocumentRevert");
        QVERIFY(answerer.Questions().isEmpty());
    }
};

VARNEX_TEST_MAIN(TestMainWindowFiles)
#include "tst_mainwindowfiles.moc"
