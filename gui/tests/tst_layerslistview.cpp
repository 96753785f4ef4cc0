// The layer list bound to real views over factory documents: the enabled
// states, texts and the "Merge down" key of its actions in each selection and
// lock situation, the layer selection keys with their wraps, the row and
// empty-space menus, and a bound view that goes away.
#include "KLDocumentModel.h"
#include "KLLayerDelegate.h"
#include "KLLayersListView.h"
#include "KeloAppKeyHook.h"
#include "LayersTestSupport.h"
#include "VNDocumentView.h"
#include "VNMenuManager.h"

#include <QtGui/QContextMenuEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace
{
// The list with a fresh menu manager whose "&Layer" menu it fills.
struct LayersListSetup
{
    // The order matters: the menu manager must exist before the list is made, because the list
    // puts its entries into the manager's "&Layer" menu, and Setup comes after the list so that
    // the menu is there to be placed on the bar.
    LayersListSetup()
    {
        VNMenuManager::InitInstance();
        list = new KLLayersListView;
        VNMenuManager::Setup(&bar);
        // An empty bar gives a null menu instead of a failing first(), so a test can report the
        // absence with its own check, as situations() does.
        layerMenu = bar.actions().isEmpty() ? nullptr : bar.actions().first()->menu();
        list->resize(300, 400);
    }
    // The list takes its "&Layer" menu with it.
    ~LayersListSetup()
    {
        // The list goes while the manager and the bar still exist. The bar is a member, so it is
        // destroyed only after this body has run.
        delete list;
        VNMenuManager::ReleaseInstance();
    }
    // The menus have no name to search by, so the number of actions tells them apart: 14 here, 4
    // for the thumbnail sizes. Separators are actions too, so adding or removing any entry in the
    // list's menu means changing this number. Searching direct children only keeps submenus of
    // other menus out. The null result is not checked by Context().
    QMenu* ContextMenu() const
    {
        for (QMenu* menu : list->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            if (menu->actions().size() == 14)
                return menu;
        return nullptr;
    }
    QMenu* ThumbnailMenu() const
    {
        for (QMenu* menu : list->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            if (menu->actions().size() == 4)
                return menu;
        return nullptr;
    }
    // Places are positions in actions(), with separators counted, so a new entry in the middle
    // shifts every place after it. The same holds for Main() and Sub(), which need the setup to
    // have found its "&Layer" menu.
    QAction* Context(int place) const { return ContextMenu()->actions().at(place); }
    QAction* Main(int place) const { return layerMenu->actions().at(place); }
    // Opens the submenu behind a "&Layer" entry, so the place must be one that carries a submenu,
    // such as 8 or 12 in State().
    QAction* Sub(int place, int entry) const { return Main(place)->menu()->actions().at(entry); }
    // Needs a bound view, since the selection model and the model come from it. After the clear,
    // each row is added with Select, so several rows add up instead of replacing one another; an
    // empty list leaves nothing selected.
    void Select(const QList<int>& rows)
    {
        QItemSelectionModel* selection = list->selectionModel();
        selection->clear();
        for (int row : rows)
            selection->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }
    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            rows.append(index.row());
        // selectedRows() promises no order, so the rows are sorted to make the comparison with an
        // expected list stable.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Every observed state in one line, to wait on and compare at once.
    QString State() const
    {
        // Turns an enabled state into one digit, 1 for enabled and 0 for disabled.
        const auto on = [](QAction* action) { return QString(action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0')); };
        QStringList parts;
        // In "new", "delete", "duplicate" and "convert" the first digit is the context menu and
        // the second the "&Layer" menu, so "delete10" would mean that the two disagree. The digits
        // of "reveal" are instead two entries of one submenu. "maskMenu" joins the enabled state
        // from the "&Layer" menu with the text from the context menu. "mergeMenu" ends with the
        // shortcut, which leaves a bare colon when there is none.
        parts << "new" + on(Context(0)) + on(Main(0)) << "delete" + on(Context(3)) + on(Main(1))
              << "duplicate" + on(Context(2)) + on(Main(2)) << "convert" + on(Context(4)) + on(Main(3))
              << "mask:" + Context(6)->text() + on(Context(6)) << "reveal" + on(Sub(8, 0)) + on(Sub(8, 1))
              << "revealSel" + on(Sub(8, 4)) << "transparency" + on(Sub(8, 2)) << "remove" + on(Main(9))
              << "maskMenu" + on(Main(10)) + ":" + Context(8)->text() << "merge:" + Context(11)->text() + on(Context(11))
              << "mergeMenu:" + Main(6)->text() + on(Main(6)) + ":" + Main(6)->shortcut().toString()
              << "visible" + on(Main(5)) << "edit" + on(Context(12)) << "reverse" + on(Sub(12, 4))
              << "arrange" + on(Main(12));
        // The texts contain spaces themselves, so the line is good for comparing and for reading
        // in a failure message, not for splitting again.
        return parts.join(QLatin1Char(' '));
    }

    QMenuBar bar;
    // Owned by this struct and deleted in its destructor.
    KLLayersListView* list = nullptr;
    // A guarded pointer, because the menu is deleted together with the list and a plain pointer
    // would then dangle.
    QPointer<QMenu> layerMenu;
};

// Kind 0 is the mixed document; any other kind gives one raster layer under one adjustment layer.
// The adjustment is passed by address, so callers declare it before the fixture: locals are
// destroyed in reverse order and it then outlives the fixture.
KLDocumentInterface* LayersListDocument(DocumentFixture& fixture, TestAdjustment& adjustment, int kind)
{
    if (kind == 0)
        return LayersTest::MixedDocument(fixture, adjustment);
    KLDocumentInterface* document = fixture.CreateWithLayers(QSize(30, 30), {0xff204060});
    document->CreateAdjustmentLayer(QStringLiteral("Adjustment"), 1, &adjustment);
    return document;
}
} // namespace

// QtTest runs the private slots as tests, and a slot with a "_data" twin runs once for each row of
// that twin. The tests build their own document, list and view, so they do not depend on the order
// they run in.
class tst_LayersListView : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests.
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    // Pins down the factory document that the other tests rely on, so a change in the factory
    // shows up here and not just as puzzling states elsewhere.
    void mixedDocumentOrder()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        // One more than the rows of the list, which go from 0 to 3 for this document.
        QCOMPARE(document->GetLayersCount(), 5u);
        QCOMPARE(int(document->GetLayerType(LayersTest::AdjustmentLayer)), 2);
        QCOMPARE(int(document->GetLayerType(LayersTest::TextLayer)), 1);
        QCOMPARE(document->GetLayerName(LayersTest::MaskedLayer), QStringLiteral("Masked"));
        QVERIFY(document->HasMask(LayersTest::MaskedLayer));
        QCOMPARE(document->GetLayerName(LayersTest::RasterLayer), QStringLiteral("Raster"));
    }

    // "hidden" holds document indices and "rows" holds list rows, and the two are one apart: row 2
    // is document index 3 and row 3 is index 4. Row 0 is the topmost layer.
    void situations_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bind");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("state");
        // The base state with every action off. It ends in a bare colon for the missing merge
        // shortcut only in the "mergeMenu" part. The "locked" row takes a copy and replaces its
        // two merge parts with the texts that a selection of row 3 leaves behind.
        const QString allOff = "new00 delete00 duplicate00 convert00 mask:Create mask0 reveal00 revealSel0 "
                               "transparency0 remove0 maskMenu0:Enable mask merge:Merge Previous0 "
                               "mergeMenu:Merge down0: visible0 edit0 reverse0 arrange0";
        // With "bind" false the rows are not used, and the test sets a null view instead.
        QTest::newRow("no document") << 0 << false << false << false << QList<int>() << QList<int>() << allOff;
        // Locked writes only the enabled states: the texts stay as the rules
        // of the first selection left them.
        QTest::newRow("locked") << 0 << true << true << false << QList<int>() << QList<int>{3}
                                << QString(allOff)
                                       .replace("merge:Merge Previous0", "merge:Merge layers0")
                                       .replace("mergeMenu:Merge down0:", "mergeMenu:Merge layers0:Ctrl+E");
        // Nothing lies below row 3, so merging is off and both entries read "Merge layers", with
        // Ctrl+E on the one in the "&Layer" menu.
        QTest::newRow("one raster without mask, lowest")
            << 0 << true << false << false << QList<int>() << QList<int>{3}
            << "new11 delete11 duplicate11 convert00 mask:Create mask1 reveal11 revealSel0 transparency1 remove0 "
               "maskMenu0:Enable mask merge:Merge layers0 mergeMenu:Merge layers0:Ctrl+E visible1 edit0 reverse0 arrange1";
        // The same as the row before except for "revealSel1": a selection in the document enables
        // just that entry.
        QTest::newRow("with a selection")
            << 0 << true << false << true << QList<int>() << QList<int>{3}
            << "new11 delete11 duplicate11 convert00 mask:Create mask1 reveal11 revealSel1 transparency1 remove0 "
               "maskMenu0:Enable mask merge:Merge layers0 mergeMenu:Merge layers0:Ctrl+E visible1 edit0 reverse0 arrange1";
        // Deleting is off although the document has two layers, because the other one is an
        // adjustment layer. Duplicating stays on.
        QTest::newRow("only non-adjustment layer")
            << 1 << true << false << false << QList<int>() << QList<int>{1}
            << "new11 delete00 duplicate11 convert00 mask:Create mask1 reveal11 revealSel0 transparency1 remove0 "
               "maskMenu0:Enable mask merge:Merge layers0 mergeMenu:Merge layers0:Ctrl+E visible1 edit0 reverse0 arrange1";
        // The one case with "edit1". An adjustment layer can merge down, and the entry then loses
        // Ctrl+E, hence the bare colon after "Merge down1".
        QTest::newRow("adjustment layer")
            << 0 << true << false << false << QList<int>() << QList<int>{0}
            << "new11 delete11 duplicate11 convert00 mask:Create mask1 reveal11 revealSel0 transparency0 remove0 "
               "maskMenu0:Enable mask merge:Merge down1 mergeMenu:Merge down1: visible1 edit1 reverse0 arrange1";
        // The one case with "convert11", which takes a text layer.
        QTest::newRow("text over masked")
            << 0 << true << false << false << QList<int>() << QList<int>{1}
            << "new11 delete11 duplicate11 convert11 mask:Create mask1 reveal11 revealSel0 transparency1 remove0 "
               "maskMenu0:Enable mask merge:Merge down1 mergeMenu:Merge down1: visible1 edit0 reverse0 arrange1";
        // An existing mask turns "Create mask" into "Remove mask", switches the reveal and
        // transparency entries off, and enables removing and disabling the mask.
        QTest::newRow("visible over visible, masked")
            << 0 << true << false << false << QList<int>() << QList<int>{2}
            << "new11 delete11 duplicate11 convert00 mask:Remove mask1 reveal00 revealSel0 transparency0 remove1 "
               "maskMenu1:Disable mask merge:Merge down1 mergeMenu:Merge down1: visible1 edit0 reverse0 arrange1";
        // Index 4 is row 3, the layer right under the selected row 2. With it hidden there is
        // nothing to merge down into, so the entry goes back to a disabled "Merge layers".
        QTest::newRow("over a hidden layer")
            << 0 << true << false << false << QList<int>{4} << QList<int>{2}
            << "new11 delete11 duplicate11 convert00 mask:Remove mask1 reveal00 revealSel0 transparency0 remove1 "
               "maskMenu1:Disable mask merge:Merge layers0 mergeMenu:Merge layers0:Ctrl+E visible1 edit0 reverse0 arrange1";
        // Indices 3 and 4 are the selected rows 2 and 3, so both are hidden and merging is off.
        // Commands for a single layer are off with two selected, while reversing the order becomes
        // available.
        QTest::newRow("two hidden")
            << 0 << true << false << false << QList<int>{3, 4} << QList<int>{2, 3}
            << "new11 delete00 duplicate00 convert00 mask:Create mask0 reveal00 revealSel0 transparency0 remove0 "
               "maskMenu0:Enable mask merge:Merge layers0 mergeMenu:Merge layers0:Ctrl+E visible1 edit0 reverse1 arrange1";
        // Only row 3 is hidden here; one visible layer among the two selected is enough to enable
        // "Merge layers".
        QTest::newRow("one visible of two")
            << 0 << true << false << false << QList<int>{4} << QList<int>{2, 3}
            << "new11 delete00 duplicate00 convert00 mask:Create mask0 reveal00 revealSel0 transparency0 remove0 "
               "maskMenu0:Enable mask merge:Merge layers1 mergeMenu:Merge layers1:Ctrl+E visible1 edit0 reverse1 arrange1";
    }
    // Brings the document into its final condition first, then makes the list and binds it, so the
    // expected line comes from the list reading the document's state and not from following its
    // changes.
    void situations()
    {
        QFETCH(int, kind);
        QFETCH(bool, bind);
        QFETCH(bool, locked);
        QFETCH(bool, selection);
        QFETCH(QList<int>, hidden);
        QFETCH(QList<int>, rows);
        QFETCH(QString, state);
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersListDocument(fixture, adjustment, kind);
        for (int index : hidden)
            document->SetVisible(uint(index), false);
        if (selection)
        {
            // The mask covers 10 by 10 pixels from (2, 2). The check after the edit makes sure
            // that the selection really exists, since otherwise "revealSel1" would fail for an
            // unrelated reason.
            document->SetSelectionMask(DocumentFixture::Filled(QSize(10, 10), 0xff000000), QPoint(2, 2));
            document->BeginEditSelection();
            document->EndEditSelection();
            QVERIFY(document->HasSelection());
        }
        // Locked before the list exists, so the list never receives the signal. That is why the
        // widget is still expected to be enabled at the end.
        if (locked)
            document->Lock();
        LayersListSetup setup;
        QVERIFY(setup.layerMenu);
        QCOMPARE(setup.layerMenu->title(), QStringLiteral("&Layer"));
        // Declared after the setup and so destroyed before it, which means the view goes away
        // while the list is still bound to it.
        VNDocumentView view;
        view.SetDocument(document);
        if (bind)
        {
            setup.list->SetDocumentView(&view);
            setup.Select(rows);
        }
        else
        {
            setup.list->SetDocumentView(nullptr);
        }
        // Retries while events are processed, so updates that arrive late still count.
        QTRY_COMPARE(setup.State(), state);
        // The thumbnail sizes stay available in every state.
        for (QAction* size : setup.ThumbnailMenu()->actions())
            QVERIFY(size->isEnabled());
        // Only the document's Locked signal disables the widget itself.
        QVERIFY(setup.list->isEnabled());
    }

    // Unlike situations(), the lock comes after the binding, so the signal reaches the list and
    // disables the widget as well as the actions.
    void unlockingRecomputes()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        LayersListSetup setup;
        VNDocumentView view;
        view.SetDocument(document);
        setup.list->SetDocumentView(&view);
        setup.Select({2});
        // Waits until the states for the masked row 2 have settled; a line recorded too early
        // would be a wrong yardstick for the comparison after unlocking.
        QTRY_VERIFY(setup.Context(6)->text() == QStringLiteral("Remove mask") && setup.Context(11)->isEnabled());
        const QString before = setup.State();
        document->Lock();
        QTRY_VERIFY(!setup.Context(0)->isEnabled() && !setup.Context(11)->isEnabled());
        QVERIFY(!setup.list->isEnabled());
        document->Unlock();
        // The whole line must come back, texts included, not just the two actions watched above.
        QTRY_COMPARE(setup.State(), before);
        QVERIFY(setup.list->isEnabled());
    }

    // The document shows rows 0 to 3 with 0 on top, so "up" means a smaller row number.
    void selectionKeys_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selected");
        QTest::newRow("lowest") << QList<int>{1} << int(Qt::Key_Comma) << 3;
        QTest::newRow("topmost") << QList<int>{2} << int(Qt::Key_Period) << 0;
        QTest::newRow("next up") << QList<int>{2} << int(Qt::Key_BracketRight) << 1;
        // Up from row 0 has no row left and continues at the lowest, 3.
        QTest::newRow("next wraps to lowest") << QList<int>{0} << int(Qt::Key_BracketRight) << 3;
        // Several selected rows count from the topmost one when going up: from {1, 3} the result
        // is 1 - 1 = 0, not 3 - 1 = 2.
        QTest::newRow("next from several") << QList<int>{1, 3} << int(Qt::Key_BracketRight) << 0;
        // With no selection the step acts like a wrap: up starts at the lowest row, down at the
        // topmost.
        QTest::newRow("next without selection") << QList<int>() << int(Qt::Key_BracketRight) << 3;
        QTest::newRow("previous down") << QList<int>{1} << int(Qt::Key_BracketLeft) << 2;
        QTest::newRow("previous wraps to topmost") << QList<int>{3} << int(Qt::Key_BracketLeft) << 0;
        // Going down counts from the lowest selected row: from {0, 2} the result is 2 + 1 = 3, not
        // 0 + 1 = 1.
        QTest::newRow("previous from several") << QList<int>{0, 2} << int(Qt::Key_BracketLeft) << 3;
        QTest::newRow("previous without selection") << QList<int>() << int(Qt::Key_BracketLeft) << 0;
    }
    void selectionKeys()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, key);
        QFETCH(int, selected);
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        LayersListSetup setup;
        VNDocumentView view;
        view.SetDocument(document);
        setup.list->SetDocumentView(&view);
        setup.Select(rows);
        // The shortcut is triggered through the application's key hook, so the list needs neither
        // focus nor to be shown. The comparison follows without waiting, so the selection has to
        // change within the call, and it has to end as exactly one row.
        KeloAppKeyHook::instance()->TriggerShortcut(QKeySequence(int(Qt::ALT) + key));
        QCOMPARE(setup.SelectedRows(), QList<int>{selected});
    }

    // The keys also reach a list that has no model or rows; they must do nothing there and leave
    // the model null.
    void selectionKeysWithoutModel()
    {
        LayersListSetup setup;
        setup.list->SetDocumentView(nullptr);
        for (int key : {Qt::Key_Comma, Qt::Key_Period, Qt::Key_BracketLeft, Qt::Key_BracketRight})
            KeloAppKeyHook::instance()->TriggerShortcut(QKeySequence(int(Qt::ALT) + key));
        QVERIFY(!setup.list->model());
    }

    void rowAndEmptySpaceMenus()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        LayersListSetup setup;
        VNDocumentView view;
        view.SetDocument(document);
        setup.list->SetDocumentView(&view);
        setup.list->show();
        // The positions below depend on the laid-out rows, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(setup.list));
        // Sends the request straight to the viewport, where an item view receives its mouse and
        // menu events, with the position in viewport coordinates and its global counterpart.
        const auto request = [list = setup.list](const QPoint& pos) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
            QApplication::sendEvent(list->viewport(), &event);
        };
        const QRect row = setup.list->visualRect(setup.list->model()->index(1, 0));
        request(row.center());
        QTRY_VERIFY(setup.ContextMenu()->isVisible());
        QVERIFY(!setup.ThumbnailMenu()->isVisible());
        // Closed before the next request, so that a menu left open cannot be mistaken for its
        // result.
        setup.ContextMenu()->hide();
        // The list is 400 pixels high, so this point near the bottom lies below the four rows.
        // Much taller rows would reach it and open the row menu instead.
        request(QPoint(20, 390));
        QTRY_VERIFY(setup.ThumbnailMenu()->isVisible());
        QVERIFY(!setup.ContextMenu()->isVisible());
        setup.ThumbnailMenu()->hide();
        // Without a model the empty space shows nothing.
        setup.list->SetDocumentView(nullptr);
        request(QPoint(20, 390));
        QVERIFY(!setup.ThumbnailMenu()->isVisible());
        QVERIFY(!setup.ContextMenu()->isVisible());
    }

    void withoutMenuManagerTheListMakesItsOwn()
    {
        // No menu manager is initialised here, so the list has to provide its actions and the
        // filter menu itself.
        KLLayersListView list;
        QCOMPARE(list.GetInvertMaskAction()->text(), QStringLiteral("Invert"));
        QVERIFY(list.GetFiltersMenu());
        QCOMPARE(list.GetFiltersMenu()->title(), QStringLiteral("Filter"));
        QVERIFY(!list.GetMetaDataDropState());
        QStringList texts;
        // The actions are looked up as direct children of the list, so this also relies on the
        // list being their parent.
        for (QAction* action : list.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            texts << action->text();
        QVERIFY(texts.contains(QStringLiteral("Flatten image")));
        QVERIFY(texts.contains(QStringLiteral("Merge visible")));
    }

    void layerMenuGoesWithTheList_data()
    {
        QTest::addColumn<bool>("madeElsewhere");
        QTest::newRow("made by the list") << false;
        QTest::newRow("made before the list") << true;
    }

    // The list deletes the "&Layer" menu it made, not one it found made,
    // and a list made later has its own again.
    void layerMenuGoesWithTheList()
    {
        QFETCH(bool, madeElsewhere);
        VNMenuManager::InitInstance();
        // Holds the menu made before the list, and stays empty in the other case. The test owns it
        // and decides when it goes.
        std::unique_ptr<QMenu> elsewhere;
        if (madeElsewhere)
            elsewhere.reset(VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, QStringLiteral("&Layer")));
        // Made before Setup, so that its menu is ready when the bar is filled. In both cases the
        // first entry must be "New layer", so the list also fills a menu it has found.
        auto list = std::make_unique<KLLayersListView>();
        QMenuBar bar;
        VNMenuManager::Setup(&bar);
        QCOMPARE(bar.actions().size(), 1);
        QPointer<QMenu> shown = bar.actions().first()->menu();
        QVERIFY(shown);
        QCOMPARE(shown->actions().first()->text(), QStringLiteral("New layer"));
        list.reset();
        // The guarded pointer turns null exactly when the menu was deleted: expected for a menu of
        // the list, not for one made elsewhere.
        QCOMPARE(shown.isNull(), !madeElsewhere);
        // A deleted menu takes its entry off the bar, so the count falls to 0; a menu that
        // survives keeps its entry.
        QCOMPARE(bar.actions().size(), madeElsewhere ? 1 : 0);
        // Removes the outside menu before the second list is made, so that this list has to make
        // its own in both cases.
        elsewhere.reset();

        list = std::make_unique<KLLayersListView>();
        QMenuBar second;
        VNMenuManager::Setup(&second);
        QCOMPARE(second.actions().size(), 1);
        QPointer<QMenu> again = second.actions().first()->menu();
        QCOMPARE(again->title(), QStringLiteral("&Layer"));
        QCOMPARE(again->actions().first()->text(), QStringLiteral("New layer"));
        list.reset();
        // The second menu belongs to the list in both cases, so it must always be gone.
        QVERIFY(!again);
        VNMenuManager::ReleaseInstance();
    }

    void thumbnailSizesAndCanvas()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = LayersTest::MixedDocument(fixture, adjustment);
        LayersListSetup setup;
        VNDocumentView view;
        view.SetDocument(document);
        setup.list->SetDocumentView(&view);
        // The delegate is fetched again after each change, so the checks look at the one in use
        // even if the list has put in a new one.
        auto* delegate = qobject_cast<KLLayerDelegate*>(setup.list->itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(int(delegate->GetType()), 2);
        QCOMPARE(delegate->GetRatio(), 1.5);
        // Choosing the fourth size changes the type from 2 to 3 and must leave the ratio alone.
        setup.ThumbnailMenu()->actions().at(3)->setChecked(true);
        delegate = qobject_cast<KLLayerDelegate*>(setup.list->itemDelegate());
        QCOMPARE(int(delegate->GetType()), 3);
        QCOMPARE(delegate->GetRatio(), 1.5);
        // The ratio is width over height, 400 / 200 = 2.0, and the chosen size has to survive the
        // new canvas.
        document->SetSize(QSize(400, 200));
        delegate = qobject_cast<KLLayerDelegate*>(setup.list->itemDelegate());
        QCOMPARE(int(delegate->GetType()), 3);
        QCOMPARE(delegate->GetRatio(), 2.0);
        // A height of 0 allows no division, so the ratio falls back to 1.0.
        setup.list->OnSetCanvasSize(QSize(10, 0));
        QCOMPARE(qobject_cast<KLLayerDelegate*>(setup.list->itemDelegate())->GetRatio(), 1.0);
    }

    // The view lives in an inner block, so it is destroyed while the list is bound to it and the
    // document's fixture still exists.
    void boundViewDestroyed()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        LayersListSetup setup;
        // Listens from before the binding, so the count may include signals from binding as well
        // as from the view going away; the check therefore asks for at least one.
        QSignalSpy locked(setup.list, &KLLayersListView::DocumentLocked);
        {
            VNDocumentView view;
            view.SetDocument(LayersTest::MixedDocument(fixture, adjustment));
            setup.list->SetDocumentView(&view);
            setup.Select({1});
        }
        QVERIFY(!setup.list->model());
        QVERIFY(locked.count() >= 1);
        // Nothing reaches the destroyed view afterwards.
        setup.list->OnSetCanvasSize(QSize(20, 20));
        KeloAppKeyHook::instance()->TriggerShortcut(QKeySequence(Qt::ALT + Qt::Key_Comma));
        // Losing the view must end in the same disabled actions as having no document.
        QTRY_VERIFY(!setup.Context(0)->isEnabled());
    }

    // The view stays bound while its document changes, and SetDocumentView is not called again, so
    // the list has to follow the view by itself to the new model and selection model.
    void documentReplacedInView()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        LayersListSetup setup;
        VNDocumentView view;
        view.SetDocument(LayersTest::MixedDocument(fixture, adjustment));
        setup.list->SetDocumentView(&view);
        view.SetDocument(fixture.CreateWithLayers(QSize(10, 40), {0xff000000, 0xffffffff}));
        QCOMPARE(setup.list->model(), view.GetModel());
        QCOMPARE(setup.list->selectionModel(), view.GetLayerSelection());
        QCOMPARE(setup.list->model()->rowCount(), 2);
        // The new canvas is 10 by 40, so the ratio must be 10 / 40 = 0.25 and not the one of the
        // first document.
        QCOMPARE(qobject_cast<KLLayerDelegate*>(setup.list->itemDelegate())->GetRatio(), 0.25);
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
VARNEX_TEST_MAIN(tst_LayersListView)
#include "tst_layerslistview.moc"
