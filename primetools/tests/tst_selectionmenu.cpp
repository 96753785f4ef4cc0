// The Select menu tool on real document views: its entries, their enabling,
// select all, deselect, invert and the align moves with their undo, and the
// error handling of a failing command.
#include "SelectionClipboardTestSupport.h"
#include "selectionmenu/SelectMenuTool_p.h"
#include "selectionmenu/SelectionMenuTool.h"

#include <QtWidgets/QAction>

#include <new>

namespace SelectionMenuTest
{
using namespace SelectionClipboardTest;

// The eleven selection entries: the three actions, the submenu and its seven.
QList<QAction*> SelectionEntries(SelectionMenuTool& tool)
{
    // Position 3 is left out because it is a separator. The order fixes how a mask reads:
    // characters 0 to 2 are the plain actions, 3 is the submenu, 4 to 10 its entries from "Center"
    // to "Align bottom".
    QList<QAction*> entries{EntryAction(tool, 4, 0), EntryAction(tool, 4, 1), EntryAction(tool, 4, 2),
                            EntryAction(tool, 4, 4)};
    for (QAction* action : tool.GetMenus().first()->actions())
    {
        if (!action->isSeparator())
            entries << action;
    }
    return entries;
}

// Writes one character per action in list order, so a failed comparison shows at once which entry
// differs.
QString EnabledMask(const QList<QAction*>& actions)
{
    QString mask;
    for (QAction* action : actions)
        mask += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return mask;
}

// Finds a submenu entry by its exact text and gives null when no entry has it, so the caller has
// to check before using the result.
QAction* ArrangeEntry(SelectionMenuTool& tool, const QString& text)
{
    for (QAction* action : tool.GetMenus().first()->actions())
    {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Resets the hook when the test ends, however it ends.
struct HookGuard
{
    // The hook is static and would outlive the test that set it. QCOMPARE and QVERIFY return from
    // the slot on failure, so a reset written at the end of the test could be skipped; a
    // destructor runs on those paths too.
    ~HookGuard() { SelectionMenuToolPrivate::SetRecordHook(nullptr); }
};
} // namespace SelectionMenuTest

using namespace SelectionMenuTest;

// Drives SelectionMenuTool through its menu entries and, where an entry may be disabled, through
// the private object's slots by name. The tests declare Panels first and the tool after any
// document, so the tool is destroyed before the view it points to. Results are read back as
// enabled masks, selection snapshots and the undo history.
class tst_SelectionMenu : public QObject
{
    Q_OBJECT
private slots:
    void entries()
    {
        Panels panels;
        SelectionMenuTool tool;
        QCOMPARE(tool.GetMenuIds(), (QList<int>{4, 0}));
        QCOMPARE(tool.GetMenus().size(), 1);
        QMenu* arrange = tool.GetMenus().first();
        QCOMPARE(arrange->title(), QStringLiteral("Arrange Selection"));
        // Without a QObject parent the submenu is not deleted through Qt's parent and child
        // ownership.
        QCOMPARE(arrange->parent(), nullptr);

        std::vector<std::vector<int>> paths;
        for (const MainMenuItem& item : tool.GetMenuItems())
            paths.push_back(item.GetPath());
        // Key 5 is unused. Keys 3, 6 and 9 are the separators, which is why the list below has "-"
        // in its fourth, sixth and ninth places.
        QCOMPARE(paths, (std::vector<std::vector<int>>{{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 6}, {4, 7}, {4, 8}, {4, 9}}));

        // The Select menu shows them in key order, separators included.
        QStringList shown;
        for (QAction* action : panels.select.actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(shown, (QStringList{"Select all", "Deselect", "Invert selection", "-", "Arrange Selection", "-",
                                     "All layers", "Deselect layers", "-"}));
        QCOMPARE(EntryAction(tool, 4, 0)->shortcut(), QKeySequence(QKeySequence::SelectAll));
        QCOMPARE(EntryAction(tool, 4, 1)->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
        QCOMPARE(EntryAction(tool, 4, 2)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+I")));
        QCOMPARE(EntryAction(tool, 4, 7)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+A")));
        QVERIFY(EntryAction(tool, 4, 8)->shortcut().isEmpty());
        // Position 8 is missing here because it has no shortcut. The application context lets the
        // others fire whichever window of the program is active.
        for (int position : {0, 1, 2, 7})
            QCOMPARE(EntryAction(tool, 4, position)->shortcutContext(), Qt::ApplicationShortcut);

        QStringList arranged;
        for (QAction* action : arrange->actions())
            arranged << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(arranged, (QStringList{"Center", "Horizontal center", "Vertical center", "-", "Align left",
                                        "Align right", "Align top", "Align bottom"}));
        // Everything starts disabled.
        QCOMPARE(EnabledMask(SelectionEntries(tool)), QStringLiteral("00000000000"));
        // The two layer entries are not part of the mask and are checked separately throughout.
        QVERIFY(!EntryAction(tool, 4, 7)->isEnabled());
        QVERIFY(!EntryAction(tool, 4, 8)->isEnabled());
    }

    void enabling()
    {
        Panels panels;
        DocumentFixture fixture;
        // Three layers with one selected make both layer entries useful at the start: there is
        // more to select and something to deselect.
        Shown shown(fixture, QSize(20, 10), {0xFF102030u, 0xFF405060u, 0xFF708090u});
        SelectionMenuTool tool;
        QAction* all = EntryAction(tool, 4, 7);
        QAction* none = EntryAction(tool, 4, 8);

        tool.SetDocumentView(&shown.handle);
        // No selection: only Select all; one of three layers selected.
        QCOMPARE(EnabledMask(SelectionEntries(tool)), QStringLiteral("10000000000"));
        QVERIFY(all->isEnabled());
        QVERIFY(none->isEnabled());

        SelectRect(shown.document, QRect(2, 2, 5, 5));
        QCOMPARE(EnabledMask(SelectionEntries(tool)), QStringLiteral("11111111111"));

        // Every layer selected, then none.
        all->trigger();
        QCOMPARE(shown.Layers()->selectedRows(0).size(), 3);
        QVERIFY(!all->isEnabled());
        QVERIFY(none->isEnabled());
        none->trigger();
        QCOMPARE(shown.Layers()->selectedRows(0).size(), 0);
        QVERIFY(all->isEnabled());
        QVERIFY(!none->isEnabled());

        // A lock disables all thirteen; the unlock re-evaluates both groups.
        QVERIFY(shown.document->Lock());
        QCOMPARE(EnabledMask(SelectionEntries(tool)), QStringLiteral("00000000000"));
        QVERIFY(!all->isEnabled());
        QVERIFY(!none->isEnabled());
        QVERIFY(shown.document->Unlock());
        // The selection survived the lock, so the mask returns to all ones. No layer has been
        // selected since the deselect, so only "All layers" comes back in the other group.
        QCOMPARE(EnabledMask(SelectionEntries(tool)), QStringLiteral("11111111111"));
        QVERIFY(all->isEnabled());
        QVERIFY(!none->isEnabled());

        // A blocked layer order disables both layer entries.
        shown.View()->BlockLayerOrderOperations(true);
        QVERIFY(!all->isEnabled());
        QVERIFY(!none->isEnabled());
        shown.View()->BlockLayerOrderOperations(false);
        QVERIFY(all->isEnabled());
        // Ending the block turns on both entries, although no layer has been selected since the
        // deselect. This differs from the unlock above, which left this entry off.
        QVERIFY(none->isEnabled());

        // A locked document given to the tool disables the selection entries.
        QVERIFY(shown.document->Lock());
        // The view is detached and attached again while the document stays locked. No lock change
        // happens after the attach, so SetDocumentView itself has to look at the lock state.
        tool.SetDocumentView(nullptr);
        QCOMPARE(EnabledMask(SelectionEntries(tool)), QStringLiteral("00000000000"));
        QVERIFY(!all->isEnabled());
        tool.SetDocumentView(&shown.handle);
        QCOMPARE(EnabledMask(SelectionEntries(tool)), QStringLiteral("00000000000"));
        QVERIFY(shown.document->Unlock());

        // No view: nothing, and the old document's signals no longer reach it.
        tool.SetDocumentView(nullptr);
        shown.document->Unlock();
        // The document is unlocked and has a selection, the state that gave a full mask earlier,
        // so a connection left over from the old view could show up as enabled entries.
        SelectRect(shown.document, QRect(1, 1, 2, 2));
        QCOMPARE(EnabledMask(SelectionEntries(tool)), QStringLiteral("00000000000"));
        QVERIFY(!all->isEnabled());
        QVERIFY(!none->isEnabled());
    }

    void selectAllDeselectInvert_data()
    {
        // A null "before" means no prior selection, and "alpha" is the strength of the one that is
        // made. "pushed" tells whether an undo command is expected; "geometryAfter" and "probe"
        // count only when "selectedAfter" is true.
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QRect>("before");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<bool>("selectedAfter");
        QTest::addColumn<QRect>("geometryAfter");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<int>("probeAlpha");

        QTest::newRow("select all 1 x 1, none before")
            << QSize(1, 1) << QRect() << 0 << "Select all" << true << true << QRect(0, 0, 1, 1) << QPoint(0, 0) << 255;
        QTest::newRow("select all over a selection")
            << QSize(30, 20) << QRect(3, 4, 5, 6) << 80 << "Select all" << true << true << QRect(0, 0, 30, 20)
            << QPoint(29, 19) << 255;
        QTest::newRow("deselect") << QSize(30, 20) << QRect(3, 4, 5, 6) << 255 << "Deselect" << true << false
                                  << QRect() << QPoint() << 0;
        QTest::newRow("deselect without selection")
            << QSize(30, 20) << QRect() << 0 << "Deselect" << false << false << QRect() << QPoint() << 0;
        // Inverting works on the alpha value rather than on or off: 255 - 100 = 155.
        QTest::newRow("invert alpha 100")
            << QSize(30, 20) << QRect(0, 0, 30, 20) << 100 << "Invert selection" << true << true
            << QRect(0, 0, 30, 20) << QPoint(7, 7) << 155;
        // 255 - 255 = 0 in every pixel, so no selection is left, yet the change still has to be
        // undoable.
        QTest::newRow("invert the whole image")
            << QSize(30, 20) << QRect(0, 0, 30, 20) << 255 << "Invert selection" << true << false << QRect()
            << QPoint() << 0;
        QTest::newRow("invert inside") << QSize(30, 20) << QRect(5, 5, 10, 10) << 255 << "Invert selection" << true
                                       << true << QRect(0, 0, 30, 20) << QPoint(5, 5) << 0;
        // The rectangle covers x -10 to 9 and y -5 to 4. Pixel (10, 5) is the first one beyond it
        // on both axes, and the remaining L shape still spans the full canvas.
        QTest::newRow("invert off the left and top edges")
            << QSize(30, 20) << QRect(-10, -5, 20, 10) << 255 << "Invert selection" << true << true
            << QRect(0, 0, 30, 20) << QPoint(10, 5) << 255;
        // On the canvas this covers columns 10 to 29 in full height. Only columns 0 to 9 remain,
        // so the geometry has to shrink to 10 x 20, with (9, 19) as its last pixel.
        QTest::newRow("invert off the right and bottom edges")
            << QSize(30, 20) << QRect(10, 0, 40, 40) << 255 << "Invert selection" << true << true
            << QRect(0, 0, 10, 20) << QPoint(9, 19) << 255;
        QTest::newRow("invert without selection")
            << QSize(30, 20) << QRect() << 0 << "Invert selection" << false << false << QRect() << QPoint() << 0;
    }

    void selectAllDeselectInvert()
    {
        QFETCH(QSize, canvas);
        QFETCH(QRect, before);
        QFETCH(int, alpha);
        QFETCH(QString, entry);
        QFETCH(bool, pushed);
        QFETCH(bool, selectedAfter);
        QFETCH(QRect, geometryAfter);
        QFETCH(QPoint, probe);
        QFETCH(int, probeAlpha);

        Panels panels;
        DocumentFixture fixture;
        Shown shown(fixture, canvas, {0xFF102030u});
        SelectionMenuTool tool;
        tool.SetDocumentView(&shown.handle);
        if (!before.isNull())
            SelectRect(shown.document, before, quint8(alpha));
        const SelectionState start = ReadSelection(shown.document);
        QAction* action = nullptr;
        for (int position : {0, 1, 2})
        {
            if (EntryAction(tool, 4, position)->text() == entry)
                action = EntryAction(tool, 4, position);
        }
        // The lookup only proves that a menu entry with this text exists; the command itself is
        // started below by slot name.
        QVERIFY(action);
        // Triggered directly: a disabled entry's slot checks for itself.
        QMetaObject::invokeMethod(tool.findChild<SelectionMenuToolPrivate*>(),
                                  entry == "Select all" ? "SelectAll" : entry == "Deselect" ? "Deselect" : "InvertSelection");
        QVERIFY(!QGuiApplication::overrideCursor());
        // SelectRect adds nothing to the history, so the count is exactly the tool's own command
        // even in rows with a prior selection.
        QCOMPARE(shown.History()->count(), pushed ? 1 : 0);
        if (!pushed)
        {
            QCOMPARE(ReadSelection(shown.document), start);
            return;
        }
        QCOMPARE(shown.History()->undoText(), entry);
        QCOMPARE(shown.document->HasSelection(), selectedAfter);
        if (selectedAfter)
        {
            QCOMPARE(shown.document->GetSelectionGeometry(), geometryAfter);
            // The mask is addressed from the top left corner of the selection's geometry, not of
            // the canvas, so the probe has to be shifted first.
            const QPoint at = probe - geometryAfter.topLeft();
            QCOMPARE(int(shown.document->GetSelectionMask().GetColor(at.x(), at.y()).a), probeAlpha);
        }
        const SelectionState done = ReadSelection(shown.document);
        shown.History()->undo();
        // The snapshot was taken before the command, so undo must bring back the old mask values
        // as well as the outline.
        QCOMPARE(ReadSelection(shown.document), start);
        shown.History()->redo();
        QCOMPARE(ReadSelection(shown.document), done);
    }

    void align_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QPoint>("move");

        // A null move means the selection is already in place, and then no undo command may
        // appear.
        QTest::newRow("left at the edge") << QSize(10, 10) << QRect(0, 2, 3, 3) << "Align left" << QPoint();
        QTest::newRow("left") << QSize(10, 10) << QRect(4, 2, 3, 3) << "Align left" << QPoint(-4, 0);
        // The selection ends at 4 + 3 = 7, which leaves 10 - 7 = 3 to the right edge. In the same
        // way "bottom" moves by 10 - (2 + 3) = 5.
        QTest::newRow("right") << QSize(10, 10) << QRect(4, 2, 3, 3) << "Align right" << QPoint(3, 0);
        QTest::newRow("top") << QSize(10, 10) << QRect(4, 2, 3, 3) << "Align top" << QPoint(0, -2);
        QTest::newRow("bottom") << QSize(10, 10) << QRect(4, 2, 3, 3) << "Align bottom" << QPoint(0, 5);
        QTest::newRow("bottom at the edge") << QSize(10, 10) << QRect(4, 7, 3, 3) << "Align bottom" << QPoint();
        // The centre rows fit (first + last) / 2 in whole numbers, canvas minus selection. Here
        // that is (0 + 9) / 2 = 4 minus 0, so the column moves by 4.
        QTest::newRow("horizontal centre of a column")
            << QSize(10, 10) << QRect(0, 0, 1, 10) << "Horizontal center" << QPoint(4, 0);
        QTest::newRow("horizontal centre truncated to nothing")
            << QSize(4, 4) << QRect(1, 0, 2, 4) << "Horizontal center" << QPoint();
        // The selection spans -5 to 0, and -5 / 2 is cut towards zero to -2, so the move is 4 -
        // (-2) = 6. Rounding down to -3 would give 7.
        QTest::newRow("horizontal centre from off the edge")
            << QSize(10, 10) << QRect(-5, 0, 6, 3) << "Horizontal center" << QPoint(6, 0);
        // Rows 0 to 8 have their centre at 4 and rows 0 to 1 at 0, after cutting 0.5. Halving the
        // free space instead, (9 - 2) / 2, would give 3.
        QTest::newRow("vertical centre") << QSize(10, 9) << QRect(0, 0, 2, 2) << "Vertical center" << QPoint(0, 4);
        QTest::newRow("centre") << QSize(11, 7) << QRect(6, 4, 3, 3) << "Center" << QPoint(-2, -2);
    }

    void align()
    {
        QFETCH(QSize, canvas);
        QFETCH(QRect, selection);
        QFETCH(QString, entry);
        QFETCH(QPoint, move);

        Panels panels;
        DocumentFixture fixture;
        Shown shown(fixture, canvas, {0xFF102030u, 0xFF405060u});
        SelectionMenuTool tool;
        tool.SetDocumentView(&shown.handle);
        SelectRect(shown.document, selection);
        const SelectionState start = ReadSelection(shown.document);
        const LayerState layer = ReadLayer(shown.document, 1);
        QAction* action = ArrangeEntry(tool, entry);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        action->trigger();
        if (move.isNull())
        {
            // An align without effect must leave the history empty, so the user gets no undo step
            // that does nothing.
            QCOMPARE(shown.History()->count(), 0);
            QCOMPARE(ReadSelection(shown.document), start);
            return;
        }
        QCOMPARE(shown.History()->count(), 1);
        // The undo text starts with "Align" in each case: "Align left" is kept as it is, while
        // "Horizontal center" becomes "Align horizontal center".
        QCOMPARE(shown.History()->undoText(), entry == "Center" ? QStringLiteral("Align center")
                                               : entry.startsWith("Align") ? entry
                                                                          : QStringLiteral("Align ") + entry.toLower());
        QCOMPARE(shown.document->GetSelectionGeometry(), selection.translated(move));
        // The mask pixels stay the same although the geometry moved, because they are stored
        // relative to it.
        QCOMPARE(Pixels(shown.document->GetSelectionMask()), start.pixels);
        // Only the outline moves.
        QCOMPARE(ReadLayer(shown.document, 1), layer);
        shown.History()->undo();
        QCOMPARE(ReadSelection(shown.document), start);
        shown.History()->redo();
        QCOMPARE(shown.document->GetSelectionGeometry(), selection.translated(move));
    }

    void withoutViewLogs()
    {
        Panels panels;
        SelectionMenuTool tool;
        auto* d = tool.findChild<SelectionMenuToolPrivate*>();
        QVERIFY(d);
        for (const char* slot : {"SelectAll", "Deselect", "InvertSelection"})
        {
            // Registered once per slot, since each registration covers one message. Qt Test fails
            // the test if an expected message does not arrive, so this also proves that each slot
            // logs.
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral(
                                     "file=\"src/selectionmenu/SelectMenuTool_p\"\\. Error in state machine\\.$")));
            QMetaObject::invokeMethod(d, slot);
        }
        // The align and layer entries find nothing to do.
        for (QAction* action : tool.GetMenus().first()->actions())
            action->trigger();
        // Nothing is compared after these triggers; the check is that they return without a view
        // to work on.
        EntryAction(tool, 4, 7)->trigger();
        EntryAction(tool, 4, 8)->trigger();
    }

    void failingCommand_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("withSelection");
        QTest::addColumn<QString>("text");
        QTest::newRow("select all") << "SelectAll" << false << "Cannot select all pixels. Unexpected error occurred.";
        // Deselect and invert need a selection here. Without one they push no command, as the rows
        // without a selection above show, so there would be nothing to fail.
        QTest::newRow("deselect") << "Deselect" << true << "Cannot deselect all pixels. Unexpected error occurred.";
        QTest::newRow("invert") << "InvertSelection" << true << "Cannot invert selection. Unexpected error occurred.";
    }

    void failingCommand()
    {
        QFETCH(QString, slot);
        QFETCH(bool, withSelection);
        QFETCH(QString, text);

        Panels panels;
        DocumentFixture fixture;
        Shown shown(fixture, QSize(16, 12), {0xFF102030u});
        SelectionMenuTool tool;
        tool.SetDocumentView(&shown.handle);
        if (withSelection)
            SelectRect(shown.document, QRect(2, 2, 4, 4));
        const SelectionState start = ReadSelection(shown.document);
        auto* d = tool.findChild<SelectionMenuToolPrivate*>();
        HookGuard guard;
        // Has to exist before the slot runs, because it deals with the message boxes and records
        // each one as title, "|" and text.
        BoxAnswerer answerer;

        // An exception derived from std::exception is reported in a box and goes no further: the
        // call below has no try block around it.
        SelectionMenuToolPrivate::SetRecordHook([](const QString&) { throw std::bad_alloc(); });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Unexpected exception: .*std::bad_alloc")));
        QMetaObject::invokeMethod(d, slot.toLatin1().constData());
        QCOMPARE(answerer.boxes, QStringList{QStringLiteral("Operation error|") + text});
        // The failure must also restore the cursor, push no command and leave the selection as it
        // was.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(shown.History()->count(), 0);
        QCOMPARE(ReadSelection(shown.document), start);

        // An int is not a std::exception, so it takes the other path: the box announces that the
        // application will stop, and the exception is passed on to the caller.
        SelectionMenuToolPrivate::SetRecordHook([](const QString&) { throw 7; });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Unexpected unknown exception: ")));
        bool thrown = false;
        try
        {
            QMetaObject::invokeMethod(d, slot.toLatin1().constData());
        }
        catch (int value)
        {
            // Comparing the value shows that the original exception arrives here, not a
            // replacement.
            thrown = value == 7;
        }
        QVERIFY(thrown);
        QCOMPARE(answerer.boxes.size(), 2);
        QCOMPARE(answerer.boxes.at(1), QStringLiteral("Operation error|") + text + "\nApplication will stop!");
        QVERIFY(!QGuiApplication::overrideCursor());
        // Even when the exception leaves the slot, the cleanup has to be complete: no override
        // cursor, no undo step and an unchanged selection.
        QCOMPARE(shown.History()->count(), 0);
        QCOMPARE(ReadSelection(shown.document), start);
    }
};

VARNEX_TEST_MAIN(tst_SelectionMenu)
#include "tst_selectionmenu.moc"
