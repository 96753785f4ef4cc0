// The main window as the start dialog builds it: its menus and entries, the
// event filter that guards closing, the panel toggles and its teardown.

#include "MainWindowFixture.h"

#include "KLMdiSubWindow.h"
#include "LayersWidget.h"
#include "OToolBoxWidget.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QToolBar>

namespace
{
// Entries of the bar without a menu, such as separators, are skipped, so the result lists the
// menus alone in the order they stand.
QStringList ConstructionMenuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* action : bar->actions())
        if (action->menu())
            titles << action->menu()->title();
    return titles;
}

// Sends the close event a sub-window would get and tells whether it passed.
bool ConstructionCloseAccepted(QWidget* target)
{
    // A close event starts out accepted, so the result is false only if a filter or the widget
    // ignores it. Sending the event straight to the target runs its event filters without the
    // hiding and deleting that close() would add.
    QCloseEvent event;
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}
} // namespace

// Nearly every test builds a fresh window through the fixture and drops it at the end of its
// scope, so the rows don't share documents, toggles or menus.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so settings saved by one
    // window don't change how the next one is built.
    void init() { MainWindowFixture::ClearUserSettings(); }

    // The Layer menu is created before the window builds its own, yet it must come fourth on the
    // bar: the role decides the place, not the order of creation.
    void menusInRoleOrder()
    {
        MainWindowFixture::Window window(false);
        // Starts with a new menu manager, so menus registered earlier can't take part in the
        // order. This has to happen before Build, which is why the window is made with false and
        // built by hand.
        VNMenuManager::ReleaseInstance();
        VNMenuManager::InitInstance();
        // A plug-in's menu made before the window's takes its role's place.
        QMenu* layer = VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, QStringLiteral("&Layer"));
        window.Build();
        QCOMPARE(ConstructionMenuTitles(window.Bar()),
                 (QStringList{"&File", "&Edit", "I&mage", "&Layer", "&Select", "A&djust", "Filter", "Module", "&View",
                              "Se&ttings", "&Window", "&Help"}));
        QVERIFY(layer);
    }

    // A position is an index into the actions of the menu, and separators count too. Exit
    // therefore stands at 7 in the File menu, because index 6 is the separator checked in
    // separatorsStandWhereWritten.
    void entries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        // Positions count the window's own entries in the order they stand.
        QTest::newRow("new") << "&File" << 0 << "New file" << QKeySequence(QKeySequence::New) << true;
        QTest::newRow("recent") << "&File" << 1 << "Recent files" << QKeySequence() << true;
        QTest::newRow("revert") << "&File" << 2 << "Re&vert" << QKeySequence(Qt::Key_F12) << false;
        QTest::newRow("properties") << "&File" << 3 << "File properties" << QKeySequence() << false;
        QTest::newRow("close") << "&File" << 4 << "Close" << QKeySequence("Ctrl+F4") << true;
        QTest::newRow("close all") << "&File" << 5 << "Close All" << QKeySequence("Ctrl+Alt+W") << true;
        QTest::newRow("exit") << "&File" << 7 << "E&xit" << QKeySequence("Alt+F4") << true;
        QTest::newRow("undo") << "&Edit" << 0 << "&Undo" << QKeySequence(QKeySequence::Undo) << false;
        QTest::newRow("redo") << "&Edit" << 1 << "&Redo" << QKeySequence(QKeySequence::Redo) << false;
        QTest::newRow("duplicate") << "I&mage" << 0 << "Duplicate image  " << QKeySequence("Ctrl+Shift+A") << false;
        QTest::newRow("style") << "Module" << 0 << "Image style panel   " << QKeySequence("Shift+F9") << true;
        QTest::newRow("batch") << "Module" << 2 << "Batch processing" << QKeySequence() << true;
        QTest::newRow("preferences") << "Se&ttings" << 0 << "Preferences" << QKeySequence(Qt::Key_F11) << true;
        QTest::newRow("tool panel") << "&Window" << 0 << "Tool panel" << QKeySequence() << true;
        QTest::newRow("tool property") << "&Window" << 1 << "Tool property panel" << QKeySequence() << false;
        QTest::newRow("image style") << "&Window" << 3 << "Image style panel   " << QKeySequence("Shift+F9") << true;
        QTest::newRow("main bar") << "&Window" << 4 << "Main tool bar" << QKeySequence() << true;
        QTest::newRow("option bar") << "&Window" << 5 << "Empty toolbar" << QKeySequence() << true;
        QTest::newRow("help") << "&Help" << 0 << "Help" << QKeySequence(Qt::Key_F1) << true;
        QTest::newRow("info") << "&Help" << 1 << "Info" << QKeySequence() << true;
        QTest::newRow("update") << "&Help" << 3 << "Check for update" << QKeySequence() << true;
        QTest::newRow("report") << "&Help" << 4 << "Send report" << QKeySequence() << true;
        QTest::newRow("about") << "&Help" << 6 << "A&bout" << QKeySequence("Shift+F1") << true;
    }

    // Adds no document to the window, so the entries that need one, such as Revert, Undo and
    // Duplicate image, are expected to be disabled.
    void entries()
    {
        QFETCH(QString, menu);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        MainWindowFixture::Window window;
        QMenu* found = window.Menu(menu);
        QVERIFY(found);
        const QList<QAction*> actions = found->actions();
        // Checked before at(), which requires an index inside the list.
        QVERIFY(position < actions.size());
        QAction* action = actions.at(position);
        // An entry that opens a submenu is compared by the title of that submenu, any other by its
        // own text.
        const QString shown = action->menu() ? action->menu()->title() : action->text();
        QCOMPARE(shown, text);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->isEnabled(), enabled);
        // The window's own commands work wherever the focus is; the panel
        // toggles are the docks' own actions.
        if (!shortcut.isEmpty() && !text.startsWith(QLatin1String("Image style")))
            QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    }

    // These indexes are the gaps in the rows of entries_data: 6 in File, 1 in Module, 2 and 5 in
    // Help. Moving an entry in a menu means changing both tests.
    void separatorsStandWhereWritten()
    {
        MainWindowFixture::Window window;
        QVERIFY(window.Menu("&File")->actions().at(6)->isSeparator());
        QVERIFY(window.Menu("Module")->actions().at(1)->isSeparator());
        QVERIFY(window.Menu("&Help")->actions().at(2)->isSeparator());
        QVERIFY(window.Menu("&Help")->actions().at(5)->isSeparator());
    }

    // The positions here are slots asked from the menu manager, not indexes into the visible menu:
    // "Recent files" stands at index 1 of the File menu, yet slot 1 is free for a plug-in.
    void pluginAsksTakenPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("free");
        for (int taken : {0, 3, 4, 7, 124, 125, 126, 127})
            QTest::newRow(qPrintable(QString::number(taken))) << taken << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("123") << 123 << true;
    }

    void pluginAsksTakenPositions()
    {
        QFETCH(int, position);
        QFETCH(bool, free);
        MainWindowFixture::Window window;
        // The manager answers a request for a taken slot with null instead of moving the entry
        // that holds it.
        QAction* action = VNMenuManager::CreateAction(VNMenuManager::FileMenu, position);
        QCOMPARE(action != nullptr, free);
    }

    void extraShortcutsTriggerTheirActions_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+W") << QKeySequence("Ctrl+W") << "Close";
        QTest::newRow("Ctrl+Shift+F4") << QKeySequence("Ctrl+Shift+F4") << "Close All";
        QTest::newRow("Ctrl+Q") << QKeySequence("Ctrl+Q") << "E&xit";
    }

    // An action shows one shortcut in the menu, so these second keys are separate QShortcut
    // objects under the main window. The test finds each by its key and checks that it fires the
    // menu's own action exactly once.
    void extraShortcutsTriggerTheirActions()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, text);
        MainWindowFixture::Window window;
        QShortcut* extra = nullptr;
        for (QShortcut* shortcut : window.Main()->findChildren<QShortcut*>())
            if (shortcut->key() == key)
                extra = shortcut;
        QVERIFY(extra);
        QCOMPARE(extra->context(), Qt::ApplicationShortcut);
        QAction* action = window.Entry("&File", text);
        QVERIFY(action);
        QSignalSpy triggered(action, &QAction::triggered);
        // Emitting the signal directly takes the place of a key press, so the result depends
        // neither on keyboard focus nor on an active window.
        emit extra->activated();
        QCOMPARE(triggered.count(), 1);
    }

    // QMainWindow by default offers a context menu that lists its docks and tool bars; a null
    // result means that no such menu is shown.
    void popupMenuIsNone()
    {
        MainWindowFixture::Window window;
        QVERIFY(!window.Main()->createPopupMenu());
    }

    // The filter consumes the event only when the key is Alt or Meta and the reported modifiers
    // are exactly Alt. Adding Ctrl, reporting no modifier or pressing a letter lets it through.
    void shortcutOverride_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("consumed");
        QTest::newRow("Alt, Alt") << int(Qt::Key_Alt) << int(Qt::AltModifier) << true;
        QTest::newRow("Meta, Alt") << int(Qt::Key_Meta) << int(Qt::AltModifier) << true;
        QTest::newRow("Alt, none") << int(Qt::Key_Alt) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt, Alt+Ctrl") << int(Qt::Key_Alt) << int(Qt::AltModifier | Qt::ControlModifier) << false;
        QTest::newRow("Meta, Meta") << int(Qt::Key_Meta) << int(Qt::MetaModifier) << false;
        QTest::newRow("A, Alt") << int(Qt::Key_A) << int(Qt::AltModifier) << false;
    }

    void shortcutOverride()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, consumed);
        MainWindowFixture::Window window;
        // A modifier key's event reports its own modifier flipped; the table
        // gives what the event reports.
        int raw = modifiers;
        // For the row "Alt, Alt" raw goes from Alt to none, and the event flips it back to Alt.
        // For "Meta, Alt" raw becomes Alt plus Meta, and the event takes Meta away again.
        if (key == Qt::Key_Alt)
            raw ^= Qt::AltModifier;
        if (key == Qt::Key_Meta)
            raw ^= Qt::MetaModifier;
        QKeyEvent event(QEvent::ShortcutOverride, key, Qt::KeyboardModifiers(raw));
        // Confirms that the flipping worked out; otherwise the next check would test another
        // combination than the row names.
        QCOMPARE(int(event.modifiers()), modifiers);
        // Calls the filter directly, so its return value is seen without any shortcut handling by
        // Qt in between.
        QCOMPARE(window.Main()->eventFilter(window.Main(), &event), consumed);
        // Only the window's own events are looked at.
        QCOMPARE(window.Main()->eventFilter(window.Top(), &event), false);
    }

    // Closing a sub-window: asked unless close-all runs, and a locked
    // document refuses; other contents pass.
    void subWindowClose_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("document") << true << false << true;
        QTest::newRow("locked document") << true << true << false;
        QTest::newRow("other content") << false << false << true;
    }

    // For a document, the result of close(), the life of the sub-window and the lookup through the
    // main window must all agree: a refused close leaves everything in place, an accepted one
    // removes both the sub-window and its entry.
    void subWindowClose()
    {
        QFETCH(bool, document);
        QFETCH(bool, locked);
        QFETCH(bool, accepted);
        MainWindowFixture::Window window;
        if (document)
        {
            KLDocumentInterface* opened = window.MakeDocument(QSize(20, 20), QStringLiteral("a.png"));
            QVERIFY(window.Main()->AddDocument(opened, QString(), QByteArray()));
            if (locked)
                opened->Lock();
            // The guarded pointer turns null when the sub-window is deleted, so it can be asked
            // after the close.
            QPointer<KLMdiSubWindow> subWindow = window.Main()->FindDocumentSubWindow(opened);
            QCOMPARE(subWindow->close(), accepted);
            // A closed sub-window is deleted through a deferred delete event, which would
            // otherwise wait for the event loop. Delivering it here makes the next two checks see
            // the final state.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(subWindow.isNull(), accepted);
            QCOMPARE(window.Main()->FindDocumentSubWindow(opened) == nullptr, accepted);
            // Balances the Lock above before the window goes out of scope.
            if (locked)
                opened->Unlock();
        }
        else
        {
            // This sub-window is not handed to the main window, so the test has to delete it
            // itself.
            QPointer<KLMdiSubWindow> other = new KLMdiSubWindow;
            other->SetWidget(new QWidget);
            QCOMPARE(ConstructionCloseAccepted(other), accepted);
            delete other;
        }
    }

    // Closing the whole window must stop at a document that is locked, with its sub-window still
    // there afterwards.
    void closeOfTheWindowRefusedByALockedDocument()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* opened = window.MakeDocument(QSize(20, 20), QStringLiteral("a.png"));
        QVERIFY(window.Main()->AddDocument(opened, QString(), QByteArray()));
        opened->Lock();
        QCloseEvent event;
        // A true result means the filter kept the event from the window. The event was accepted
        // when constructed, so the next check shows that the filter ignored it explicitly.
        QVERIFY(window.Main()->eventFilter(window.Main(), &event));
        QVERIFY(!event.isAccepted());
        QVERIFY(window.Main()->FindDocumentSubWindow(opened));
        opened->Unlock();
    }

    void tabTogglesBoth_data()
    {
        QTest::addColumn<bool>("tab");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }

    // Two checkable actions of the window are tied together: whichever is pressed, both must show
    // the same state afterwards.
    void tabTogglesBoth()
    {
        QFETCH(bool, tab);
        MainWindowFixture::Window window;
        QAction* all = nullptr;
        QAction* some = nullptr;
        // The actions are found by shortcut, because they are added to the window itself and are
        // looked up there rather than in a menu.
        for (QAction* action : window.Main()->actions())
        {
            if (action->shortcut() == QKeySequence(Qt::Key_Tab))
                all = action;
            if (action->shortcut() == QKeySequence(Qt::SHIFT + Qt::Key_Tab))
                some = action;
        }
        QVERIFY(all && some);
        // The two start out different, and that matters for the presses below.
        QVERIFY(all->isChecked());
        QVERIFY(!some->isChecked());
        QAction* pressed = tab ? all : some;
        pressed->trigger();
        QCOMPARE(all->isChecked(), some->isChecked());
        // A press flips the pressed action, so the first one levels the two even if the other
        // stood still: Tab takes true to false, beside false. Only this second press shows that
        // the other action follows.
        pressed->trigger();
        QCOMPARE(all->isChecked(), some->isChecked());
    }

    // Two widgets outlive the window that shows them, while the layer and tool box panels end with
    // it. Their end is checked through the pointers and through the order of the log messages
    // written during teardown.
    void teardownKeepsContentsAndLogsInOrder()
    {
        // Static, because a message handler is a plain function pointer and the lambda can't
        // capture anything. It keeps its contents between calls, hence the clear.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Takes the name between the quotes after file= and then the text behind the closing
            // quote, dot and space. A message with file="src\KLMainWindow". Destroy is stored as
            // src\KLMainWindow Destroy.
            const QString file = text.section(QStringLiteral("file=\""), 1).section(QLatin1Char('"'), 0, 0);
            const QString what = text.section(QStringLiteral("\". "), 1);
            // The prefix matches both Destroy and Destroyed, so the beginning and the end of a
            // teardown are recorded. Other messages are dropped while this handler is installed.
            if (what.startsWith(QLatin1String("Destroy")))
                logged << file + QLatin1Char(' ') + what;
        });
        // Both contents are fetched before the window exists, so the pointers do not come from the
        // window and can be compared after it is gone.
        QWidget* options = VNToolBarManager::GeneralContent();
        QWidget* properties = VNToolWidgetManager::GeneralContent();
        QVERIFY(options && properties);
        {
            MainWindowFixture::Window window;
            // While the window lives, the options content sits inside it; this makes the missing
            // parent further down a real change.
            QCOMPARE(options->window(), window.Top()->window());
            QVERIFY(LayersWidget::GetInstance());
            QVERIFY(OToolBoxWidget::GetInstance());
        }
        // Still alive and free of the window.
        QVERIFY(!options->parent());
        // Without a parent, neither widget can have been left to the window's child deletion.
        QVERIFY(!properties->parent());
        QVERIFY(!options->isVisible());
        QVERIFY(!LayersWidget::GetInstance());
        QVERIFY(!OToolBoxWidget::GetInstance());
        // Restored before the log is checked, so that messages from failing checks reach the usual
        // output again.
        qInstallMessageHandler(previous);
        // The window logs first and last; the parts it releases lie between.
        QVERIFY(logged.size() >= 4);
        QCOMPARE(logged.first(), QStringLiteral("src\\KLMainWindow Destroy"));
        // indexOf gives -1 for a missing line, so the checks for a value above 0 prove both that
        // the line exists and that it comes after the window's first one.
        const int managerLine = logged.indexOf(QStringLiteral("src\\KLApplicationDocumentManager Destroyed"));
        const int barLine = logged.indexOf(QStringLiteral("src\\KLMainToolBarManager Destroyed"));
        const int windowLine = logged.indexOf(QStringLiteral("src\\KLMainWindow Destroyed"));
        QVERIFY(managerLine > 0);
        QVERIFY(barLine > 0);
        // The manager and the tool bar may end in either order; what is fixed is that the window's
        // closing line comes after both.
        QVERIFY(windowLine > managerLine && windowLine > barLine);
    }
};

VARNEX_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
