// The layers panel: its form (names, tips, sizes, enabled states, the linked
// slider and spin box), the one instance, binding to views A, A, B and none,
// a bound view destroyed or given another document, the stored geometry of
// the adjustment panel, the swallowed Tab key, the path menu and the style
// click after its action is gone.
#include "KLChannelModel.h"
#include "KLChannelsListView.h"
#include "KLDocumentModel.h"
#include "KLLayersListView.h"
#include "KLPathsListModel.h"
#include "KLWidget.h"
#include "KeloUndoStack.h"
#include "LayersTestSupport.h"
#include "LayersWidget.h"
#include "PathListView.h"
#include "VNApplication.h"
#include "VNDocumentView.h"

#include <QtGui/QContextMenuEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

namespace
{
// Looks through the panel's whole child tree for a T with the given object name. The result is
// null when either the name or the type does not match, so a form child that was renamed or
// promoted to an unrelated class shows up here as a missing widget.
template <class T>
T* PanelChild(const QWidget& panel, const char* name)
{
    return panel.findChild<T*>(QLatin1String(name));
}

// Tells the separate adjustment window from an embedded KLWidget by isWindow(): a widget can have
// the panel as its parent and still be a top-level window. Null when the panel has no such child.
KLWidget* PanelAdjustmentWindow(const QWidget& panel)
{
    for (KLWidget* widget : panel.findChildren<KLWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (widget->isWindow())
            return widget;
    return nullptr;
}

// The menu is recognised by its contents, not by an object name: exactly five actions, the first
// reading "Duplicate path". A separator counts as an action too, so adding one to the menu makes
// this return null and fails the tests that use it.
QMenu* PanelPathMenu(const QWidget& panel)
{
    for (QMenu* menu : panel.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (menu->actions().size() == 5 && menu->actions().first()->text() == QStringLiteral("Duplicate path"))
            return menu;
    return nullptr;
}

// One subpath of two nodes, combined with Add. Both points, (2.5, 2.5) and (20.5, 12.5), lie
// inside the 30 x 20 document that pathMenuOverRowOnly() puts the path into.
KLPath PanelLinePath()
{
    KLPathNodes nodes;
    nodes.append(KLPathElement(QPointF(2.5, 2.5), KLPathElement::ElementType(0)));
    nodes.append(KLPathElement(QPointF(20.5, 12.5), KLPathElement::ElementType(1)));
    KLPath path;
    path.append(qMakePair(nodes, int(KLPathsListModel::Add)));
    return path;
}
} // namespace

// Apart from instance(), the tests build their panel on the stack and do not go through
// InitInstance(), so no binding or widget state passes from one test to the next.
class tst_LayersWidget : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the first test function, so each panel below is built under the
    // same look and theme.
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    // One row for each tool button of the form. "enabled" is the state in a new panel with no view
    // bound; "fixed" tells whether the maximum size is 24 x 24 like the minimum.
    void formButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("fixed");
        // The lock buttons start out enabled in a new panel, whereas unbinding a view disables
        // them, as the end of bindingViews() checks. The two states differ, so these rows do not
        // describe a panel whose view was taken away.
        QTest::newRow("lock transparent") << "m_pLockTransparent" << "Lock transparent pixels" << true << true;
        QTest::newRow("lock image") << "m_pLockImage" << "Lock image pixels" << true << true;
        QTest::newRow("lock position") << "m_pLockPosition" << "Lock position" << true << true;
        QTest::newRow("lock all") << "m_pLockAll" << "Lock all" << true << true;
        QTest::newRow("mask as selection") << "m_pLoadMaskAsSelection" << "Load the mask as a selection" << false << true;
        // The three layer buttons with "fixed" false share the 24 x 24 minimum but have another
        // maximum, so a layout can stretch them.
        QTest::newRow("new layer") << "m_pNewLayer" << "Create New Layer" << false << false;
        QTest::newRow("create mask") << "m_pCreateMask" << "Create Layer Mask" << false << false;
        QTest::newRow("delete layer") << "m_pDeleteLayer" << "Remove Layer" << false << false;
        QTest::newRow("channel as selection") << "m_pLoadChannelAsSelection" << "Load the channel as a selection" << false << true;
        QTest::newRow("save as channel") << "m_pSaveSelectionAsChannel" << "Save the selection as a channel" << false << true;
        QTest::newRow("new channel") << "m_pNewChannel" << "Add a channel" << false << true;
        QTest::newRow("delete channel") << "m_pDeleteCurrentChannel" << "Delete the selected channel" << false << true;
        QTest::newRow("fill path") << "m_pFillWithForeground" << "Fill the path with the foreground color" << false << true;
        QTest::newRow("stroke path") << "m_pStrokeWithBrush" << "Stroke the path with the brush" << false << true;
        QTest::newRow("path as selection") << "m_pLoadAsSelection" << "Load the path as a selection" << false << true;
        QTest::newRow("new path") << "m_pMakeNewPath" << "Create a new path" << false << true;
        QTest::newRow("delete path") << "m_pDeletePath" << "Delete the selected path" << false << true;
        QTest::newRow("paste to active") << "m_pPasteToActiveBtn" << "Paste to the current image" << true << true;
        QTest::newRow("paste to new") << "m_pPasteToNewBtn" << "Paste as a new image" << true << true;
        QTest::newRow("copy to system") << "m_pCopyToSystemClipboard" << "Copy an item to the system clipboard" << true << true;
        QTest::newRow("remove buffer") << "m_pDeleteBufferBtn" << "Remove" << true << true;
    }
    void formButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        QFETCH(bool, enabled);
        QFETCH(bool, fixed);
        LayersWidget panel;
        // The name comes from the data row, so a renamed button fails its own row at the next
        // check and leaves the other rows running.
        auto* button = panel.findChild<QToolButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), tip);
        QCOMPARE(button->isEnabled(), enabled);
        // The buttons carry an icon and no text, which makes the tool tip the one place where
        // their wording can be checked.
        QCOMPARE(button->text(), QString());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->minimumSize(), QSize(24, 24));
        // Compares two booleans: for a row with "fixed" false this proves just that the maximum is
        // not 24 x 24, not what it is.
        QCOMPARE(button->maximumSize() == QSize(24, 24), fixed);
        QVERIFY(!button->icon().isNull());
    }

    // Checks the parts of the form that are set up before any view is bound: texts, ranges,
    // default values, hidden labels, and the actions and menus handed out to the main window's
    // side.
    void formTextsAndControls()
    {
        // Declared before the panel so that the panel is destroyed first and takes itself off its
        // parent's child list. The other way round the parent would delete a child that lives on
        // the stack.
        QWidget parent;
        LayersWidget panel(&parent);
        QCOMPARE(panel.objectName(), QStringLiteral("LayersWidget"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
        auto* tabs = PanelChild<QTabWidget>(panel, "m_pTabWidget");
        QVERIFY(tabs);
        // The tab order matters to other tests, which switch by number: 1 is Channels in
        // tabKeySwallowed() and 2 is Paths in pathMenuOverRowOnly().
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Layers"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Channels"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Paths"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("Clipboard"));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(tabs->isMovable());
        auto* combo = PanelChild<QComboBox>(panel, "m_pBlendCombo");
        // With 13 entries the indexes run from 0 to 12, so the two texts below are the middle
        // entry and the last one. An entry added or moved in front of them shifts both.
        QCOMPARE(combo->count(), 13);
        QCOMPARE(combo->itemText(6), QStringLiteral("Lighten colours"));
        QCOMPARE(combo->itemText(12), QStringLiteral("Addition"));
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->maxVisibleItems(), 30);
        auto* spin = PanelChild<QSpinBox>(panel, "m_pOpacitySpin");
        QCOMPARE(spin->suffix(), QStringLiteral("%"));
        QCOMPARE(spin->maximum(), 100);
        QCOMPARE(spin->value(), 100);
        auto* opacity = PanelChild<QLabel>(panel, "m_pOpacityLabel");
        QVERIFY(opacity);
        // The lookup as QLabel would accept a plain label as well; the class name from the meta
        // object proves that the form really creates the eliding subclass.
        QCOMPARE(opacity->metaObject()->className(), "KLElidedTextLabel");
        QCOMPARE(PanelChild<QLabel>(panel, "label")->text(), QStringLiteral("Type:"));
        QCOMPARE(PanelChild<QLabel>(panel, "m_pLockLabel")->text(), QStringLiteral("Lock: "));
        QCOMPARE(PanelChild<QSlider>(panel, "m_pOpacitySlider")->toolTip(),
                 QStringLiteral("Shift the slider to change the opacity"));
        QCOMPARE(PanelChild<QToolButton>(panel, "m_pLockTransparent")->shortcut(), QKeySequence(Qt::Key_Slash));
        // isHidden() is asked instead of isVisible() because the panel is never shown here:
        // isVisible() would be false for each child, while isHidden() tells the ones that were
        // hidden explicitly.
        QVERIFY(PanelChild<QLabel>(panel, "m_pBlendingState")->isHidden());
        QVERIFY(PanelChild<QWidget>(panel, "m_pStyleName")->isHidden());
        QVERIFY(PanelChild<PathListView>(panel, "m_pPathList"));
        // Exactly one list view may carry this name, otherwise a lookup by name could return a
        // different list from the one the panel fills.
        QCOMPARE(panel.findChildren<QListView*>(QStringLiteral("m_pPathList")).size(), 1);
        QCOMPARE(panel.GetVisibilityAction()->text(), QStringLiteral("Layers panel"));
        QCOMPARE(panel.GetVisibilityAction()->shortcut(), QKeySequence(Qt::Key_F7));
        QCOMPARE(panel.GetFiltersMenu()->title(), QStringLiteral("Filter"));
        QCOMPARE(panel.GetInvertMaskAction()->text(), QStringLiteral("Invert"));
        QVERIFY(!panel.GetMetaDataDropState());
        // With no view bound there is nothing to delete from, and the call has to report that with
        // false.
        QVERIFY(!panel.DeleteSelection(QStringLiteral("Delete selection")));
        QMenu* paths = PanelPathMenu(panel);
        QVERIFY(paths);
        // The texts are compared as one list, so their order counts as much as their wording.
        QStringList texts;
        for (QAction* action : paths->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"Duplicate path", "Delete path", "Make selection", "Fill path", "Stroke path"}));
    }

    // The slider and the spin box follow each other with no view bound, so the link does not
    // depend on a document. The two-way connection settles by itself because Qt emits valueChanged
    // only when the value really changes: 40 goes to the spin box, comes back as 40 and stops.
    void sliderAndSpinLinkedUnbound()
    {
        LayersWidget panel;
        auto* spin = PanelChild<QSpinBox>(panel, "m_pOpacitySpin");
        auto* slider = PanelChild<QSlider>(panel, "m_pOpacitySlider");
        slider->setValue(40);
        QCOMPARE(spin->value(), 40);
        spin->setValue(70);
        QCOMPARE(slider->value(), 70);
    }

    // Walks the single instance through both ways it can end, by ReleaseInstance() and by its
    // parent's deletion, and checks that it can be created again afterwards.
    void instance()
    {
        QVERIFY(!LayersWidget::GetInstance());
        // Releasing with no instance has to be harmless; the same call is repeated below after the
        // parent has deleted the panel, where a stale pointer would mean a second delete.
        LayersWidget::ReleaseInstance();
        auto* parent = new QWidget;
        LayersWidget::InitInstance(parent);
        LayersWidget* first = LayersWidget::GetInstance();
        QVERIFY(first);
        QCOMPARE(first->parentWidget(), parent);
        // A second InitInstance() keeps the existing panel, even though it names a different
        // parent.
        LayersWidget::InitInstance(nullptr);
        QCOMPARE(LayersWidget::GetInstance(), first);
        // Deleted with its parent, the panel leaves no dangling instance.
        delete parent;
        QVERIFY(!LayersWidget::GetInstance());
        LayersWidget::ReleaseInstance();
        // Without a parent nothing else deletes the panel, so the ReleaseInstance() below is what
        // frees it.
        LayersWidget::InitInstance(nullptr);
        QVERIFY(LayersWidget::GetInstance());
        LayersWidget::ReleaseInstance();
        QVERIFY(!LayersWidget::GetInstance());
    }

    // Takes one panel through views A, A, B and none, and checks after each step that the lists,
    // the delete action and the controls belong to the view that is bound now.
    void bindingViews()
    {
        // Locals die in reverse order: the panel goes first, then the views, then the fixture with
        // the documents and the adjustment. The panel is therefore destroyed while the view it was
        // last bound to would still exist.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        VNDocumentView viewA;
        viewA.SetDocument(LayersTest::MixedDocument(fixture, adjustment));
        VNDocumentView viewB;
        viewB.SetDocument(fixture.CreateWithLayers(QSize(10, 20), {0xff000000}));
        LayersWidget panel;
        auto* list = panel.findChild<KLLayersListView*>();
        auto* channels = panel.findChild<KLChannelsListView*>();
        auto* newLayer = PanelChild<QToolButton>(panel, "m_pNewLayer");
        // The action has no name to search for, so it is found by its Delete shortcut among the
        // panel's own actions.
        QAction* deleteAction = nullptr;
        for (QAction* action : panel.actions())
            if (action->shortcut() == QKeySequence(QKeySequence::Delete))
                deleteAction = action;
        QVERIFY(deleteAction);

        // Binding gives the layers list the view's model and the channels list the channel model
        // of that view's document, and adds the panel's delete action to the view so that the
        // shortcut works there too.
        panel.setDocumentView(&viewA);
        QVERIFY(newLayer->isEnabled());
        QCOMPARE(list->model(), viewA.GetModel());
        QCOMPARE(channels->model(), viewA.GetModel()->GetDocument()->GetChannelModel());
        QVERIFY(viewA.actions().contains(deleteAction));
        // Binding the view that is already bound must change nothing: same model, and the action
        // present exactly once.
        panel.setDocumentView(&viewA);
        QCOMPARE(list->model(), viewA.GetModel());
        QCOMPARE(viewA.actions().count(deleteAction), 1);

        // The old view has to lose the delete action when the new one gets it. Left on both, the
        // key pressed in view A would act on the document of view B.
        panel.setDocumentView(&viewB);
        QCOMPARE(list->model(), viewB.GetModel());
        QCOMPARE(channels->model(), viewB.GetModel()->GetDocument()->GetChannelModel());
        QVERIFY(!viewA.actions().contains(deleteAction));
        QVERIFY(viewB.actions().contains(deleteAction));

        // Both controls are moved off their defaults first, so that 100 and 0 after the unbinding
        // prove a reset and not an untouched control.
        PanelChild<QSpinBox>(panel, "m_pOpacitySpin")->setValue(30);
        PanelChild<QComboBox>(panel, "m_pBlendCombo")->setCurrentIndex(4);
        panel.setDocumentView(nullptr);
        QVERIFY(!newLayer->isEnabled());
        QVERIFY(!list->model());
        QVERIFY(!channels->model());
        QVERIFY(!viewB.actions().contains(deleteAction));
        QCOMPARE(PanelChild<QSpinBox>(panel, "m_pOpacitySpin")->value(), 100);
        QCOMPARE(PanelChild<QComboBox>(panel, "m_pBlendCombo")->currentIndex(), 0);
        // The control's name is passed on as the failure message, since the line number is the
        // same for all seven.
        for (const char* name : {"m_pBlendCombo", "m_pOpacitySpin", "m_pOpacitySlider", "m_pLockAll", "m_pLockImage",
                                 "m_pLockPosition", "m_pLockTransparent"})
            QVERIFY2(!PanelChild<QWidget>(panel, name)->isEnabled(), name);
        QVERIFY(PanelChild<QWidget>(panel, "m_pStyleName")->isHidden());
    }

    // Deletes a view while the panel is bound to it, then uses the lists as a user could, to show
    // that the panel let go of the view, its model and its undo stack.
    void boundViewDestroyed()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        LayersWidget panel;
        auto* list = panel.findChild<KLLayersListView*>();
        auto* channels = panel.findChild<KLChannelsListView*>();
        auto* view = new VNDocumentView;
        view->SetDocument(LayersTest::MixedDocument(fixture, adjustment));
        panel.setDocumentView(view);
        // A selected row gives the list a live selection in the view's model at the moment the
        // view dies, which is the case where a late selection change could still reach it.
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        // The panel is not told beforehand; it has to notice the destruction itself and drop the
        // model.
        delete view;
        QVERIFY(!list->model());
        // No channel operation reaches the freed stack; no selection change
        // reaches the freed view.
        channels->OnNewChannel();
        channels->OnDeleteCurrentChannel();
        // With no model there is no document to resize, so the call must simply return.
        list->OnSetCanvasSize(QSize(30, 30));
        // A new view binds as usual afterwards.
        VNDocumentView next;
        // Declared after the panel, so this view dies first at the end of the scope, once more
        // while it is bound.
        next.SetDocument(fixture.CreateWithLayers(QSize(10, 10), {0xff000000}));
        panel.setDocumentView(&next);
        QCOMPARE(list->model(), next.GetModel());
        QCOMPARE(channels->model(), next.GetModel()->GetDocument()->GetChannelModel());
    }

    // The view stays bound and changes its document underneath the panel. The panel has to move
    // its lists and connections to the new document without another setDocumentView().
    void documentReplacedInBoundView()
    {
        TestAdjustment adjustment;
        DocumentFixture fixture;
        LayersWidget panel;
        auto* list = panel.findChild<KLLayersListView*>();
        auto* channels = panel.findChild<KLChannelsListView*>();
        VNDocumentView view;
        KLDocumentInterface* first = LayersTest::MixedDocument(fixture, adjustment);
        view.SetDocument(first);
        panel.setDocumentView(&view);
        KLDocumentInterface* second = fixture.CreateWithLayers(QSize(40, 10), {0xff000000, 0xffffffff});
        // The second document has two layers, which is where the row count of 2 below comes from.
        view.SetDocument(second);
        QCOMPARE(channels->model(), second->GetChannelModel());
        QCOMPARE(list->model()->rowCount(), 2);
        // The first document's signals no longer reach the lists.
        QVERIFY(list->isEnabled());
        // The first document still exists and still emits, so a connection left behind would
        // disable the list here. The events are processed before the check so that a queued signal
        // has been delivered too.
        first->Lock();
        QCoreApplication::processEvents();
        QVERIFY(list->isEnabled());
        second->Lock();
        // Polls because the lock may reach the list through the event loop. This is also the
        // counter-check to the one above: it proves that locking disables the list when the right
        // document does it.
        QTRY_VERIFY(!list->isEnabled());
        second->Unlock();
        // The new stack takes the channel operations.
        channels->OnNewChannel();
        // One operation, one entry: the new channel landed in the history the view has now, after
        // the document was exchanged.
        QCOMPARE(view.GetHistory()->count(), 1);
    }

    void adjustmentPanelWithoutStoredGeometry()
    {
        // Without an application object no user value is read or written:
        // the window stays where the window system puts it.
        LayersWidget panel;
        // The window is a child of the panel, so it is deleted with it, yet it stays hidden until
        // something asks for it.
        KLWidget* window = PanelAdjustmentWindow(panel);
        QVERIFY(window);
        QVERIFY(window->isHidden());
        QCOMPARE(window->parentWidget(), &panel);
        // An invalid QVariant is what reading the key gives, so building the panel has not stored
        // a geometry of its own.
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("LayersWidget/AdjustmentPanelGeometry")), QVariant());
    }

    // The panel intercepts Tab on its tab widget: the event is reported as handled, so the tab
    // widget does not act on it, but is left ignored.
    void tabKeySwallowed()
    {
        LayersWidget panel;
        auto* tabs = PanelChild<QTabWidget>(panel, "m_pTabWidget");
        // Starts on a middle tab so that a step in either direction, to 0 or to 2, would be
        // noticed.
        tabs->setCurrentIndex(1);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // Accepted beforehand, so the ignored state found afterwards must come from the handling
        // of the event.
        tab.accept();
        QVERIFY(QApplication::sendEvent(tabs, &tab));
        QVERIFY(!tab.isAccepted());
        QCOMPARE(tabs->currentIndex(), 1);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(tabs, &other);
        QCOMPARE(tabs->currentIndex(), 1);
    }

    // A context menu request opens the path menu over a row, and does nothing over the empty part
    // of the list or with no paths model set.
    void pathMenuOverRowOnly()
    {
        DocumentFixture fixture;
        VNDocumentView view;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(30, 20), {0xff000000});
        document->GetPathListModel()->PushBackPath(PanelLinePath(), QStringLiteral("Line"));
        view.SetDocument(document);
        LayersWidget panel;
        // The test works with real positions, so the panel is shown and the Paths tab made current
        // before any row rectangle is used: a list on a hidden page need not be laid out.
        panel.resize(358, 506);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        PanelChild<QTabWidget>(panel, "m_pTabWidget")->setCurrentIndex(2);
        auto* paths = PanelChild<PathListView>(panel, "m_pPathList");
        QMenu* menu = PanelPathMenu(panel);
        // Takes a point in viewport coordinates, as visualRect() returns it, and maps it to the
        // list, because the event is sent to the list and not to its viewport. The global position
        // goes along for placing the menu.
        const auto request = [&](const QPoint& inViewport) {
            const QPoint pos = paths->viewport()->mapTo(paths, inViewport);
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, paths->mapToGlobal(pos));
            QApplication::sendEvent(paths, &event);
        };
        // Computed before the list has a model, so it serves just for the first request; the
        // rectangle is asked for again once the row is there.
        const QPoint row = paths->visualRect(document->GetPathListModel()->index(0, 0)).center();
        // Without a paths model nothing shows.
        request(row);
        QVERIFY(!menu->isVisible());
        // The list takes over the view's own selection model along with the paths, so a path
        // selected in the panel is selected in the view as well.
        panel.setPathsModel(document->GetPathListModel(), view.GetPathSelection());
        QCOMPARE(paths->model(), document->GetPathListModel());
        QCOMPARE(paths->selectionModel(), view.GetPathSelection());
        // Five pixels above the bottom edge, well below the single row.
        request(QPoint(10, paths->viewport()->height() - 5));
        QVERIFY(!menu->isVisible());
        request(paths->visualRect(document->GetPathListModel()->index(0, 0)).center());
        // The request has returned by now, so the menu must open without running an event loop of
        // its own; a blocking menu would hold up the test inside sendEvent().
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        panel.setPathsModel(nullptr, nullptr);
        QVERIFY(!paths->model());
    }

    // Clicks on the style labels trigger the action set by the caller. The panel does not own the
    // action's lifetime, so it has to cope with the action being deleted first.
    void styleClickAfterActionDied()
    {
        LayersWidget panel;
        auto* name = PanelChild<QLabel>(panel, "m_pStyleName");
        auto* action = new QAction(&panel);
        QSignalSpy triggered(action, &QAction::triggered);
        panel.SetStyleVisibilityAction(action);
        // Set twice on purpose: if the second call connected the action again, one click would
        // count as two triggers.
        panel.SetStyleVisibilityAction(action);
        QTest::mouseClick(name, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        QTest::mouseClick(name, Qt::RightButton);
        QCOMPARE(triggered.count(), 1);
        // Disabling the thumbnail also silences the name label, although the label that is clicked
        // stays enabled itself.
        PanelChild<QLabel>(panel, "m_pStyledThumbnail")->setEnabled(false);
        QTest::mouseClick(name, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        PanelChild<QLabel>(panel, "m_pStyledThumbnail")->setEnabled(true);
        // Deleting the action takes it off the panel's child list, so the panel does not delete it
        // again. The clicks that follow have nothing to compare: passing means they did not touch
        // the freed action.
        delete action;
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::mouseClick(PanelChild<QLabel>(panel, "m_pStyledThumbnail"), Qt::LeftButton);
    }

    // Showing and hiding the panel updates the check mark of its visibility action, whoever caused
    // the change.
    void visibilityActionFollowsShowAndHide()
    {
        LayersWidget panel;
        QAction* visibility = panel.GetVisibilityAction();
        // QAction ignores setChecked() while it is not checkable, so without this the check mark
        // could not follow.
        visibility->setCheckable(true);
        QSignalSpy toggled(visibility, &QAction::toggled);
        panel.show();
        QVERIFY(visibility->isChecked());
        panel.hide();
        QVERIFY(!visibility->isChecked());
        // The mark changed twice without a toggled signal. A signal here could send a listener
        // back to show or hide the panel while it is already doing so.
        QCOMPARE(toggled.count(), 0);
    }
};

VARNEX_TEST_MAIN(tst_LayersWidget)
#include "tst_layerswidget.moc"
