/*
 * Shows a document's layers as a list and keeps the layer menus, shortcuts and row delegate in
 * step with it. SetDocumentView binds a view's model, shared selection and undo stack, then hooks
 * the document's signals. Lock changes and selection counts are emitted as the list's own signals,
 * which drive a state machine. Each state writes coarse enabled flags, and its entry slot then
 * refines them from the document. Rows count from 0, while document layer indices count from 1, so
 * row 0 is layer 1 and code crossing that border adds one.
 */
#include "KLLayersListView.h"

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayerDelegate.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "VNMenuManager.h"

#include <QtCore/QSignalTransition>
#include <QtCore/QState>
#include <QtCore/QStateMachine>
#include <QtGui/QCursor>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace
{
// A main-menu entry of the "&Layer" menu, or one of the list's own (in no
// menu) when the menu manager is absent or refuses the entry.
QAction* LayerListMenuAction(QObject* owner, int number, const QString& text)
{
    QAction* action = VNMenuManager::GetInstance()
                          ? VNMenuManager::CreateAction(VNMenuManager::LayerMenu, number)
                          : nullptr;
    if (!action)
        action = new QAction(owner);
    action->setText(text);
    return action;
}

// Follows the same fallback as LayerListMenuAction: without a menu manager, or when it returns
// null, the submenu is parented to the owner, so callers always get a usable pointer.
QMenu* LayerListSubMenu(QWidget* owner, int number, const QString& title)
{
    QMenu* menu = VNMenuManager::GetInstance() ? VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, number) : nullptr;
    if (!menu)
        menu = new QMenu(owner);
    menu->setTitle(title);
    return menu;
}
} // namespace

// The order of the Build calls matters. The main menu forwards to context menu actions, lists the
// navigation shortcuts in its state tables and attaches property writes to states, so all three
// must exist before BuildMainMenu. The machine starts only after its states are fully described.
KLLayersListView::KLLayersListView(QWidget* parent)
    : QListView(parent)
{
    BuildShortcuts();
    BuildThumbnailMenu();
    BuildContextMenu();
    BuildStateMachine();
    BuildMainMenu();
    // Signals reach the machine only once it runs: the lock state of what is
    // bound then is announced again.
    connect(m_pMachine, &QStateMachine::started, this, &KLLayersListView::EmitLockState, Qt::QueuedConnection);
    m_pMachine->start();

    m_pKeyHook = KeloAppKeyHook::instance();
    connect(m_pKeyHook, &KeloAppKeyHook::KeyPressed, this, &KLLayersListView::OnKeyPressed);
    connect(m_pKeyHook, &KeloAppKeyHook::KeyReleased, this, &KLLayersListView::OnKeyReleased);

    // This first delegate is medium with a ratio of 1.0 and no undo stack. SetDocumentView
    // supplies the stack, and OnSetCanvasSize later replaces the delegate with one of the real
    // canvas ratio.
    m_pDelegate = new KLLayerDelegate(1.0, KLLayerDelegate::MediumThumbnails, nullptr, this);
    setItemDelegate(m_pDelegate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &KLLayersListView::OnCustomContextMenuRequested);
    connect(this, &KLLayersListView::MakeSelectionFromLayerMask, this, &KLLayersListView::OnMakeSelectionFromLayerMask);
    connect(this, &KLLayersListView::MakeSelectionFromLayerTransparency, this,
            &KLLayersListView::OnMakeSelectionFromLayerTransparency);

    auto* duplicateSilent = new KLShortcut(this, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::ALT + Qt::Key_Slash));
    connect(duplicateSilent, &KLShortcut::Activated, this, &KLLayersListView::OnDuplicateLayerSilent);
    // With NoSelection the base class does not turn clicks or arrow keys into selection. The
    // selection model can still be changed from code, which is how SelectRow works.
    setSelectionMode(QAbstractItemView::NoSelection);
    viewport()->setAcceptDrops(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

KLLayersListView::~KLLayersListView() = default;

// These four shortcuts are kept in members because BuildMainMenu turns them off in the locked
// state and on again in the unlocked ones.
void KLLayersListView::BuildShortcuts()
{
    const auto make = [this](const QKeySequence& key, void (KLLayersListView::*slot)()) {
        auto* shortcut = new KLShortcut(this, key);
        connect(shortcut, &KLShortcut::Activated, this, slot);
        return shortcut;
    };
    m_pLowestLayer = make(QKeySequence(Qt::ALT + Qt::Key_Comma), &KLLayersListView::OnLowestLayerSelect);
    m_pTopmostLayer = make(QKeySequence(Qt::ALT + Qt::Key_Period), &KLLayersListView::OnTopmostLayerSelect);
    m_pPreviousLayer = make(QKeySequence(Qt::ALT + Qt::Key_BracketLeft), &KLLayersListView::OnPreviousLayerSelect);
    m_pNextLayer = make(QKeySequence(Qt::ALT + Qt::Key_BracketRight), &KLLayersListView::OnNextLayerSelect);
}

// The menu is offered on the empty part of the list. Each action passes its toggled signal to a
// slot that rebuilds the delegate with the chosen thumbnail type.
void KLLayersListView::BuildThumbnailMenu()
{
    m_pThumbnailMenu = new QMenu(this);
    auto* group = new QActionGroup(m_pThumbnailMenu);
    group->setExclusive(true);
    const auto add = [this, group](const QString& text, void (KLLayersListView::*slot)(bool)) {
        QAction* action = m_pThumbnailMenu->addAction(text);
        action->setCheckable(true);
        group->addAction(action);
        // The toggled signal also arrives with false when an action loses its check mark, so the
        // connected slots act on true alone.
        connect(action, &QAction::toggled, this, slot);
        return action;
    };
    add(tr("No thumbnails"), &KLLayersListView::OnNoThumbnail);
    add(tr("Small thumbnails"), &KLLayersListView::OnSmallThumbnail);
    QAction* medium = add(tr("Medium thumbnails"), &KLLayersListView::OnMediumThumbnail);
    add(tr("Large thumbnails"), &KLLayersListView::OnLargeThumbnail);
    // The list starts with its medium delegate; checking makes no second one.
    const QSignalBlocker blocker(medium);
    medium->setChecked(true);
}

// Builds the actions for a single row. Create mask, Enable mask and Merge Previous get no slot
// here, because what they do depends on the selected layer. OnCheckSubstateOne and
// OnCheckSubstate2Above connect them.
void KLLayersListView::BuildContextMenu()
{
    m_pContextMenu = new QMenu(this);
    const auto add = [this](const QString& text) { return m_pContextMenu->addAction(text); };
    m_pNewLayer = add(tr("New layer"));
    connect(m_pNewLayer, &QAction::triggered, this, &KLLayersListView::OnAddLayer);
    m_pLoadImageToLayer = add(tr("Load image to layer"));
    connect(m_pLoadImageToLayer, &QAction::triggered, this, &KLLayersListView::OnLoadImageToLayer);
    m_pDuplicateLayer = add(tr("Duplicate layer"));
    connect(m_pDuplicateLayer, &QAction::triggered, this, &KLLayersListView::OnDuplicateLayer);
    m_pDeleteLayer = add(tr("Delete layer"));
    connect(m_pDeleteLayer, &QAction::triggered, this, &KLLayersListView::OnDeleteLayer);
    m_pConvertTextLayer = add(tr("Convert Text layer to image"));
    connect(m_pConvertTextLayer, &QAction::triggered, this, &KLLayersListView::OnConvertTextToImage);
    m_pContextMenu->addSeparator();
    m_pCreateMask = add(tr("Create mask"));
    m_pLoadImageToMask = add(tr("Load image to mask"));
    connect(m_pLoadImageToMask, &QAction::triggered, this, &KLLayersListView::OnLoadImageToMask);
    m_pEnableMask = add(tr("Enable mask"));
    m_pSelectionFromMask = add(tr("Create selection from mask"));
    connect(m_pSelectionFromMask, &QAction::triggered, this, &KLLayersListView::OnCreateSelectionFromMask);
    m_pContextMenu->addSeparator();
    m_pMergePrevious = add(tr("Merge Previous"));
    m_pEditAdjustment = add(tr("Edit adjustment"));
    connect(m_pEditAdjustment, &QAction::triggered, this, &KLLayersListView::EditAdjustment);
    // The submenu is created without entries and handed out by GetFiltersMenu for others to fill.
    m_pFiltersMenu = m_pContextMenu->addMenu(tr("Filter"));
}

// Builds two top states, with three sub-states for the number of selected rows under the unlocked
// one. Transitions listen to the list's own signals, so the rest of the class steers the machine
// by emitting them and never touches a state directly.
void KLLayersListView::BuildStateMachine()
{
    m_pMachine = new QStateMachine(this);
    auto* unlocked = new QState;
    auto* locked = new QState;
    m_pMachine->addState(unlocked);
    m_pMachine->addState(locked);
    auto* noRows = new QState(unlocked);
    auto* oneRow = new QState(unlocked);
    auto* severalRows = new QState(unlocked);
    // Entering the unlocked state starts at noRows even when rows are selected. The real count is
    // announced afterwards by OnCheckDocumentUnlockSubstate, so the entry slot for zero rows runs
    // on each unlock.
    unlocked->setInitialState(noRows);
    m_pMachine->setInitialState(unlocked);

    // A transition from a state to itself still leaves and re-enters it, so repeating a signal
    // reruns the property writes and entry slots. The locked state has no transition for the
    // selection counts, so counts emitted while locked change nothing.
    unlocked->addTransition(this, &KLLayersListView::DocumentLocked, locked);
    unlocked->addTransition(this, &KLLayersListView::DocumentUnlocked, unlocked);
    locked->addTransition(this, &KLLayersListView::DocumentLocked, locked);
    locked->addTransition(this, &KLLayersListView::DocumentUnlocked, unlocked);
    for (QState* state : {noRows, oneRow, severalRows})
    {
        // Each sub-state also answers the signal that leads back to itself. Emitting SelectedOne
        // while one row is already selected is therefore the way to refresh the entries after a
        // layer changes, as OnLocksChanged does.
        state->addTransition(this, &KLLayersListView::SelectedZero, noRows);
        state->addTransition(this, &KLLayersListView::SelectedOne, oneRow);
        state->addTransition(this, &KLLayersListView::Selected2Above, severalRows);
    }
    connect(unlocked, &QState::entered, this, &KLLayersListView::OnCheckDocumentUnlockSubstate);
    connect(noRows, &QState::entered, this, &KLLayersListView::OnCheckSubstateZero);
    connect(oneRow, &QState::entered, this, &KLLayersListView::OnCheckSubstateOne);
    connect(severalRows, &QState::entered, this, &KLLayersListView::OnCheckSubstate2Above);
    // The states pass to BuildMainMenu through a dynamic property instead of members. The order is
    // a contract: locked, unlocked, noRows, oneRow, severalRows at positions 0 to 4.
    setProperty("varnexStates", QVariant::fromValue(QList<QObject*>{locked, unlocked, noRows, oneRow, severalRows}));
}

// Creates the main menu entries, then records what each state writes to them and to the context
// menu actions. It relies on the property left by BuildStateMachine and can run just once, since
// it clears that property after reading it.
void KLLayersListView::BuildMainMenu()
{
    QState* locked = nullptr;
    QState* unlocked = nullptr;
    QState* noRows = nullptr;
    QState* oneRow = nullptr;
    QState* severalRows = nullptr;
    {
        const QList<QObject*> states = property("varnexStates").value<QList<QObject*>>();
        // The casts are unchecked, so they hold only while the positions match the list stored in
        // BuildStateMachine. A state added there must be added here at the same place.
        locked = static_cast<QState*>(states.at(0));
        unlocked = static_cast<QState*>(states.at(1));
        noRows = static_cast<QState*>(states.at(2));
        oneRow = static_cast<QState*>(states.at(3));
        severalRows = static_cast<QState*>(states.at(4));
        setProperty("varnexStates", QVariant());
    }

    if (VNMenuManager::GetInstance())
        m_pLayerMenu.reset(VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, tr("&Layer")));
    // Makes an entry whose key works wherever the focus is in the application. An empty key
    // sequence means no shortcut, and a null slot leaves the connection to the caller.
    const auto entry = [this](int number, const QString& text, const QKeySequence& key,
                              void (KLLayersListView::*slot)()) {
        QAction* action = LayerListMenuAction(this, number, text);
        action->setShortcut(key);
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_pMenuNewLayer = entry(0, tr("New layer"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_N), &KLLayersListView::OnAddLayer);
    m_pSilentNewLayer = new KLShortcut(this, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::ALT + Qt::Key_N));
    connect(m_pSilentNewLayer, &KLShortcut::Activated, this, &KLLayersListView::OnAddLayerSilent);
    m_pMenuDeleteLayer = entry(1, tr("Delete layer"), QKeySequence(), &KLLayersListView::OnDeleteLayer);
    m_pMenuDuplicateLayer =
        entry(2, tr("Duplicate layer"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Slash), &KLLayersListView::OnDuplicateLayer);
    m_pMenuConvertTextLayer = entry(3, tr("Convert Text layer to image"), QKeySequence(), &KLLayersListView::OnConvertTextToImage);
    m_pMenuFlattenImage =
        entry(4, tr("Flatten image"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::ALT + Qt::Key_F), &KLLayersListView::OnFlattenImage);
    m_pMenuMergeVisible =
        entry(5, tr("Merge visible"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_E), &KLLayersListView::OnMergeVisible);
    m_pMenuMergeDown = entry(6, tr("Merge down"), QKeySequence(), nullptr);
    // The main menu entry triggers the context menu action instead of calling a slot. Whichever of
    // OnMergeDown or OnMergeLayers is connected to that action at the moment then serves both
    // menus, and only one connection has to be swapped.
    connect(m_pMenuMergeDown, &QAction::triggered, m_pMergePrevious, &QAction::trigger);
    LayerListMenuAction(this, 7, QString())->setSeparator(true);

    m_pCreateMaskMenu = LayerListSubMenu(this, 8, tr("Create layer mask"));
    const auto sub = [this](QMenu* menu, const QString& text, const QKeySequence& key, void (KLLayersListView::*slot)()) {
        QAction* action = menu->addAction(text);
        action->setShortcut(key);
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_pMenuRevealAll = sub(m_pCreateMaskMenu, tr("Reveal all"), QKeySequence(), &KLLayersListView::OnCreateRevealMask);
    m_pMenuHideAll = sub(m_pCreateMaskMenu, tr("Hide all"), QKeySequence(), &KLLayersListView::OnCreateHideMask);
    m_pMenuFromTransparency =
        sub(m_pCreateMaskMenu, tr("From transparency"), QKeySequence(), &KLLayersListView::OnMakeMaskFromTransparency);
    m_pMenuFromSource = sub(m_pCreateMaskMenu, tr("From source"), QKeySequence(), &KLLayersListView::OnMakeMaskFromSource);
    m_pMenuRevealSelection =
        sub(m_pCreateMaskMenu, tr("Reveal selection"), QKeySequence(), &KLLayersListView::OnCreateRevealSelectionMask);
    m_pMenuHideSelection =
        sub(m_pCreateMaskMenu, tr("Hide selection"), QKeySequence(), &KLLayersListView::OnCreateHideSelectionMask);
    m_pMenuRemoveMask = entry(9, tr("Remove layer mask"), QKeySequence(), &KLLayersListView::OnRemoveMask);
    m_pLayerMaskMenu = LayerListSubMenu(this, 10, tr("Layer mask"));
    m_pMenuEnableMask = sub(m_pLayerMaskMenu, tr("Enable"), QKeySequence(), nullptr);
    // Forwarded for the same reason as Merge down: OnCheckSubstateOne switches the context action
    // between enabling and disabling the mask, and this entry follows.
    connect(m_pMenuEnableMask, &QAction::triggered, m_pEnableMask, &QAction::trigger);
    // No slot is connected here. GetInvertMaskAction hands the action out so that its handler can
    // be attached elsewhere.
    m_pMenuInvertMask = sub(m_pLayerMaskMenu, tr("Invert"), QKeySequence(), nullptr);
    m_pMenuCreateSelection =
        sub(m_pLayerMaskMenu, tr("Create selection"), QKeySequence(), &KLLayersListView::OnCreateSelectionFromMask);
    LayerListMenuAction(this, 11, QString())->setSeparator(true);
    m_pArrangeMenu = LayerListSubMenu(this, 12, tr("Arrange"));
    m_pMenuBringToFront = sub(m_pArrangeMenu, tr("Bring to front"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_BracketRight),
                              &KLLayersListView::OnBringToFront);
    m_pMenuBringForward =
        sub(m_pArrangeMenu, tr("Bring forward"), QKeySequence(Qt::CTRL + Qt::Key_BracketRight), &KLLayersListView::OnBringForward);
    m_pMenuSendToBack = sub(m_pArrangeMenu, tr("Send to back"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_BracketLeft),
                            &KLLayersListView::OnSendToBack);
    m_pMenuSendBackward =
        sub(m_pArrangeMenu, tr("Send backward"), QKeySequence(Qt::CTRL + Qt::Key_BracketLeft), &KLLayersListView::OnSendBackward);
    m_pMenuReverse = sub(m_pArrangeMenu, tr("Reverse"), QKeySequence(), &KLLayersListView::OnReverse);

    // What each state writes; the rules of the entry slots do the rest.
    const auto set = [](QState* state, QObject* object, bool on) { state->assignProperty(object, "enabled", on); };
    // These are written as off for locked, no rows and several rows. The oneRow state writes none
    // of them, because OnCheckSubstateOne computes each one from the selected layer. An object
    // added here also needs a line in that slot, or it stays off after the first lock or empty
    // selection.
    const QList<QObject*> offWhenNoRowsOrMany{m_pLoadImageToLayer, m_pDeleteLayer,      m_pConvertTextLayer,
                                              m_pCreateMask,       m_pLoadImageToMask,  m_pEnableMask,
                                              m_pSelectionFromMask, m_pEditAdjustment,  m_pMenuDeleteLayer,
                                              m_pMenuConvertTextLayer, m_pCreateMaskMenu, m_pMenuRevealAll,
                                              m_pMenuHideAll,      m_pMenuFromTransparency, m_pMenuFromSource,
                                              m_pMenuRevealSelection, m_pMenuHideSelection, m_pMenuRemoveMask,
                                              m_pLayerMaskMenu,    m_pMenuEnableMask,   m_pMenuInvertMask,
                                              m_pMenuCreateSelection};
    // Arranging works on one row or several, so these need no look at the layer and the states
    // alone decide them.
    const QList<QObject*> arrange{m_pArrangeMenu, m_pMenuBringToFront, m_pMenuBringForward, m_pMenuSendToBack,
                                  m_pMenuSendBackward};
    // Creating and navigating layers needs no selection. The noRows entry slot runs after these
    // writes and can still turn the new layer entries off when there is no document.
    const QList<QObject*> alwaysOnUnlocked{m_pMenuNewLayer, m_pSilentNewLayer, m_pLowestLayer,
                                           m_pTopmostLayer, m_pPreviousLayer, m_pNextLayer};

    // The writes go by property name, so each object in these lists must have an enabled property.
    // Menus, actions and shortcuts are therefore held as plain QObject pointers.
    for (QObject* object : offWhenNoRowsOrMany + arrange + alwaysOnUnlocked)
        set(locked, object, false);
    for (QObject* object : {static_cast<QObject*>(m_pNewLayer), static_cast<QObject*>(m_pDuplicateLayer),
                            static_cast<QObject*>(m_pMergePrevious), static_cast<QObject*>(m_pMenuDuplicateLayer),
                            static_cast<QObject*>(m_pMenuFlattenImage), static_cast<QObject*>(m_pMenuMergeVisible),
                            static_cast<QObject*>(m_pMenuMergeDown), static_cast<QObject*>(m_pMenuReverse)})
        set(locked, object, false);
    set(unlocked, m_pNewLayer, true);
    // The sub-states repeat the write so that moving from noRows to another sub-state restores an
    // entry that OnCheckSubstateZero turned off. Moving between sub-states does not re-enter the
    // parent state.
    for (QObject* object : alwaysOnUnlocked)
    {
        set(unlocked, object, true);
        set(noRows, object, true);
        set(oneRow, object, true);
        set(severalRows, object, true);
    }
    for (QObject* object : offWhenNoRowsOrMany)
    {
        set(noRows, object, false);
        set(severalRows, object, false);
    }
    for (QObject* object : arrange)
    {
        set(noRows, object, false);
        set(oneRow, object, true);
        set(severalRows, object, true);
    }
    for (QObject* object : {m_pDuplicateLayer, m_pMenuDuplicateLayer})
    {
        set(noRows, object, false);
        set(oneRow, object, true);
        set(severalRows, object, false);
    }
    set(noRows, m_pMergePrevious, false);
    set(noRows, m_pMenuMergeDown, false);
    // Only the text is fixed here, because merging several rows also needs a visible one among
    // them. OnCheckSubstate2Above decides that. For one row, OnCheckSubstateOne writes the text
    // itself.
    severalRows->assignProperty(m_pMergePrevious, "text", tr("Merge layers"));
    severalRows->assignProperty(m_pMenuMergeDown, "text", tr("Merge layers"));
    set(noRows, m_pMenuReverse, false);
    set(oneRow, m_pMenuReverse, false);
    set(severalRows, m_pMenuReverse, true);
}

QMenu* KLLayersListView::GetFiltersMenu()
{
    return m_pFiltersMenu;
}

QAction* KLLayersListView::GetInvertMaskAction()
{
    return m_pMenuInvertMask;
}

bool KLLayersListView::GetMetaDataDropState()
{
    return m_drop;
}

// Returns null when no model is set or when the model is of another type, and callers use that to
// tell a bound list from an unbound one.
KLDocumentModel* KLLayersListView::LayersModel() const
{
    return qobject_cast<KLDocumentModel*>(model());
}

// Reads the document through the current model, so it follows setModel at once. After the view has
// swapped its document this may differ from m_pBoundDocument, the one whose signals are connected.
KLDocumentInterface* KLLayersListView::Document() const
{
    KLDocumentModel* layers = LayersModel();
    return layers ? layers->GetDocument() : nullptr;
}

KeloUndoStack* KLLayersListView::History() const
{
    return m_pDocumentView ? m_pDocumentView->GetHistory() : nullptr;
}

// Counts full rows, and gives 0 when there is no selection model.
int KLLayersListView::SelectedCount() const
{
    QItemSelectionModel* selection = selectionModel();
    return selection ? selection->selectedRows().size() : 0;
}

// Translates the row count into the signal the sub-states wait for: 0, 1 and 5 rows give
// SelectedZero, SelectedOne and Selected2Above. It has no effect on the menus while the machine is
// locked.
void KLLayersListView::EmitSelectionCount()
{
    const int count = SelectedCount();
    if (count == 0)
        emit SelectedZero();
    else if (count == 1)
        emit SelectedOne();
    else
        emit Selected2Above();
}

// Connects or disconnects the whole set of document signals. The two lists must stay identical,
// since a signal left connected would keep a replaced document driving this list. Connecting needs
// the new model in place, because Document reads through it.
void KLLayersListView::ConnectDocument(bool connectIt)
{
    // Disconnecting reaches the document connected last, which the view may
    // have replaced since.
    KLDocumentInterface* document = connectIt ? Document() : m_pBoundDocument.data();
    m_pBoundDocument = connectIt ? document : nullptr;
    if (!document)
        return;
    if (connectIt)
    {
        connect(document, &KLDocumentInterface::MaskEnabled, this, &KLLayersListView::OnMaskEnabled);
        connect(document, &KLDocumentInterface::LayerMaskCreated, this, &KLLayersListView::OnMaskCreated);
        connect(document, &KLDocumentInterface::VisibilityChanged, this, &KLLayersListView::OnVisibilityChanged);
        connect(document, &KLDocumentInterface::LayerMaskDeleted, this, &KLLayersListView::OnMaskDeleted);
        connect(document, &KLDocumentInterface::LocksChanged, this, &KLLayersListView::OnLocksChanged);
        connect(document, &KLDocumentInterface::Locked, this, &KLLayersListView::OnDocumentLocked);
        connect(document, &KLDocumentInterface::Unlocked, this, &KLLayersListView::OnDocumentUnlocked);
        connect(document, &KLDocumentInterface::SelectionChanged, this, &KLLayersListView::OnSelectionChanged);
        connect(document, &KLDocumentInterface::SizeChanged, this, &KLLayersListView::OnSetCanvasSize);
        return;
    }
    disconnect(document, &KLDocumentInterface::MaskEnabled, this, &KLLayersListView::OnMaskEnabled);
    disconnect(document, &KLDocumentInterface::LayerMaskCreated, this, &KLLayersListView::OnMaskCreated);
    disconnect(document, &KLDocumentInterface::VisibilityChanged, this, &KLLayersListView::OnVisibilityChanged);
    disconnect(document, &KLDocumentInterface::LayerMaskDeleted, this, &KLLayersListView::OnMaskDeleted);
    disconnect(document, &KLDocumentInterface::LocksChanged, this, &KLLayersListView::OnLocksChanged);
    disconnect(document, &KLDocumentInterface::Locked, this, &KLLayersListView::OnDocumentLocked);
    disconnect(document, &KLDocumentInterface::Unlocked, this, &KLLayersListView::OnDocumentUnlocked);
    disconnect(document, &KLDocumentInterface::SelectionChanged, this, &KLLayersListView::OnSelectionChanged);
    disconnect(document, &KLDocumentInterface::SizeChanged, this, &KLLayersListView::OnSetCanvasSize);
}

// Drops everything tied to the old binding, then builds the new one. It accepts the view already
// bound, which is how OnDocumentChanged rebinds after a document swap, and null, which empties the
// list and locks the menus. Disconnecting first keeps a repeated call from doubling the
// connections.
void KLLayersListView::SetDocumentView(VNDocumentView* view)
{
    if (m_pDocumentView)
    {
        disconnect(m_pDocumentView, &VNDocumentView::DocumentChanged, this, &KLLayersListView::OnDocumentChanged);
        disconnect(m_pDocumentView, &VNDocumentView::AboutDestroy, this, &KLLayersListView::OnViewAboutDestroy);
    }
    ConnectDocument(false);
    if (KLDocumentModel* layers = LayersModel())
    {
        disconnect(layers, &KLDocumentModel::dropMimeDataSignal, this, &KLLayersListView::OnDropMimeData);
        disconnect(layers, &QAbstractItemModel::rowsInserted, this, &KLLayersListView::OnRowsInserted);
        disconnect(layers, &QAbstractItemModel::rowsRemoved, this, &KLLayersListView::OnRowsRemoved);
        disconnect(layers, &KLDocumentModel::LayerSelectedChanged, this, &KLLayersListView::LayerFocusChanged);
    }
    else if (QItemSelectionModel* own = selectionModel())
    {
        // With no layer model bound, the selection model is the empty one Qt made inside
        // setModel(nullptr). Qt does not delete it when another one is set, so it is released
        // here. Deleting later keeps it valid while it is still installed.
        own->deleteLater();
    }
    m_pDocumentView = view;

    if (!view)
    {
        // The base class installs an empty model and a selection model of its own here, so the
        // list no longer refers to the objects of the old view.
        setModel(nullptr);
        m_pDelegate->SetHistoryStack(nullptr);
        emit DocumentLocked();
        return;
    }
    connect(view, &VNDocumentView::DocumentChanged, this, &KLLayersListView::OnDocumentChanged);
    connect(view, &VNDocumentView::AboutDestroy, this, &KLLayersListView::OnViewAboutDestroy);
    KLDocumentModel* layers = view->GetModel();
    m_pDelegate->SetHistoryStack(view->GetHistory());
    if (layers)
    {
        // The selection model is noted before and after setModel. Qt returns early when the model
        // is unchanged, so equal pointers mean nothing new was made and nothing may be deleted.
        // Different pointers mean a private selection model was created, which the view's shared
        // one then replaces.
        QItemSelectionModel* made = selectionModel();
        // This has to come before setSelectionModel, because Qt refuses a selection model that
        // works on a different model than the list.
        setModel(layers);
        QItemSelectionModel* byModel = selectionModel();
        if (QItemSelectionModel* shared = view->GetLayerSelection())
            setSelectionModel(shared);
        if (byModel && byModel != made && byModel != view->GetLayerSelection())
            byModel->deleteLater();
        connect(layers, &KLDocumentModel::dropMimeDataSignal, this, &KLLayersListView::OnDropMimeData);
        connect(layers, &QAbstractItemModel::rowsInserted, this, &KLLayersListView::OnRowsInserted);
        connect(layers, &QAbstractItemModel::rowsRemoved, this, &KLLayersListView::OnRowsRemoved);
        connect(layers, &KLDocumentModel::LayerSelectedChanged, this, &KLLayersListView::LayerFocusChanged);
        OnSelectionChanged();
        if (QItemSelectionModel* selection = selectionModel())
            selectionChanged(selection->selection(), QItemSelection());
        ApplyMergeVisibleRule();
        if (KLDocumentInterface* document = layers->GetDocument())
        {
            // The signals are connected before the current state is read, and the delegate is
            // rebuilt last, when the model, the undo stack and the canvas size are all known.
            ConnectDocument(true);
            EmitLockState();
            OnSetCanvasSize(document->GetSize());
            return;
        }
    }
    emit DocumentLocked();
}

void KLLayersListView::OnViewAboutDestroy(VNDocumentView* view)
{
    // The view deletes its model, selection and undo stack next.
    if (view == m_pDocumentView)
        SetDocumentView(nullptr);
}

// The view stays the same but its model or document may not, so the whole binding is redone
// instead of patched.
void KLLayersListView::OnDocumentChanged()
{
    SetDocumentView(m_pDocumentView);
}

// Locking takes two steps: the widget stops taking input, and the machine turns off the menu
// entries, which live outside the widget's own enabled flag.
void KLLayersListView::OnDocumentLocked()
{
    setEnabled(false);
    emit DocumentLocked();
}

void KLLayersListView::OnDocumentUnlocked()
{
    emit DocumentUnlocked();
    setEnabled(true);
}

// Enables Merge visible once two layers are visible. The loop starts at index 1, so with a layer
// count of 4 it looks at layers 1, 2 and 3. Without a document the count stays 0 and the entry is
// off.
void KLLayersListView::ApplyMergeVisibleRule()
{
    KLDocumentInterface* document = Document();
    int visible = 0;
    if (document)
        for (uint index = 1; index < document->GetLayersCount(); ++index)
            visible += document->GetVisible(index) ? 1 : 0;
    m_pMenuMergeVisible->setEnabled(visible > 1);
}

void KLLayersListView::OnRowsInserted(QModelIndex, int, int)
{
    ApplyMergeVisibleRule();
}

void KLLayersListView::OnRowsRemoved(QModelIndex, int, int)
{
    ApplyMergeVisibleRule();
}

void KLLayersListView::OnCheckVisibleLayers(uint)
{
    ApplyMergeVisibleRule();
}

void KLLayersListView::OnVisibilityChanged(uint, bool)
{
    const int count = SelectedCount();
    if (count == 1)
        emit SelectedOne();
    else if (count == 2)
        emit Selected2Above();
    ApplyMergeVisibleRule();
}

// Lock flags matter for the entries of a single selected layer. Repeating SelectedOne re-enters
// oneRow, and OnCheckSubstateOne computes them again.
void KLLayersListView::OnLocksChanged(uint, uint)
{
    if (SelectedCount() == 1)
        emit SelectedOne();
}

// Follows the document's pixel selection, not the selected rows. The Reveal all entry serves as
// the stored answer to whether a mask may be created now, so this slot need not look at the layer
// again.
void KLLayersListView::OnSelectionChanged()
{
    KLDocumentInterface* document = Document();
    const bool on = m_pMenuRevealAll->isEnabled() && document && document->HasSelection();
    m_pMenuRevealSelection->setEnabled(on);
    m_pMenuHideSelection->setEnabled(on);
}

void KLLayersListView::OnBlockChange(bool val)
{
    m_blockChange = val;
    if (val)
        setCursor(Qt::ForbiddenCursor);
    else
        unsetCursor();
}

// Qt calls this override from setModel too, so a change of model also announces the row count. The
// count is sent after the base call, since it reads the installed selection model.
void KLLayersListView::setSelectionModel(QItemSelectionModel* selectionModel)
{
    QListView::setSelectionModel(selectionModel);
    EmitSelectionCount();
}

// Copies the row selection into the model's flags and tells the machine the new count. Flags are
// cleared on every row first, and one is set again only for a single selected row, so with several
// rows none is marked.
void KLLayersListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    KLDocumentModel* layers = LayersModel();
    if (layers)
        for (int row = 0; row < layers->rowCount(); ++row)
        {
            // The model takes the row number itself, unlike the document calls in this class,
            // which take the row plus one.
            layers->SetMaskSelected(uint(row), false);
            layers->SetLayerSelected(uint(row), false);
        }
    QItemSelectionModel* selection = selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
    {
        emit SelectedZero();
    }
    else if (rows.size() == 1)
    {
        if (layers)
            layers->SetLayerSelected(uint(rows.first().row()), true);
        emit SelectedOne();
    }
    else
    {
        emit Selected2Above();
    }
    if (m_pDocumentView)
        m_pDocumentView->HideMask();
}

void KLLayersListView::OnCheckDocumentUnlockSubstate()
{
    // The sub-states listen only once Unlocked is entered: announce the
    // count after this step.
    QMetaObject::invokeMethod(this, &KLLayersListView::EmitSelectionCount, Qt::QueuedConnection);
}

// Repeats the current lock state as a signal, for the moments when the document itself sends none:
// a new binding and the start of the machine. No document counts as locked.
void KLLayersListView::EmitLockState()
{
    KLDocumentInterface* document = Document();
    if (document && !document->GetLockState())
        emit DocumentUnlocked();
    else
        emit DocumentLocked();
}

// Runs after the property writes of noRows and narrows them: without a document the new layer
// entries go off again.
void KLLayersListView::OnCheckSubstateZero()
{
    const bool document = Document() != nullptr;
    m_pNewLayer->setEnabled(document);
    m_pMenuNewLayer->setEnabled(document);
    m_pSilentNewLayer->SetEnabled(document);
    m_pMenuMergeVisible->setEnabled(document);
    // The other sub-states do not write this entry. Since every unlock passes through noRows
    // first, the value set here also holds with one or several rows, until the locked state turns
    // it off.
    m_pMenuFlattenImage->setEnabled(document);
}

// Works out each entry for the one selected layer and connects the actions whose meaning depends
// on it. It runs on every entry into oneRow, including repeats, so it must leave the same result
// however often it is called.
void KLLayersListView::OnCheckSubstateOne()
{
    KLDocumentInterface* document = Document();
    QItemSelectionModel* selection = selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    // The selection may have changed or the document may have gone since the signal was sent. In
    // that case the entries keep their last values.
    if (!document || rows.isEmpty())
        return;
    // Turns the row into a document index: row 0 becomes layer 1.
    const uint i = uint(rows.first().row() + 1);
    const int kind = int(document->GetLayerType(i));
    const bool mask = document->HasMask(i);
    const bool maskEmpty = document->GetMaskOffset(i).isEmpty();
    const uint flags = document->GetLockFlags(i);
    // The two bits act differently. With flags 0x8, creating, removing and loading a mask,
    // deleting the layer and loading an image into it are all off. With flags 0x2 alone, only
    // loading an image into the layer is off.
    const bool lockAll = flags & 0x8;
    const bool pixels = flags & 0x2;
    const bool sel = document->HasSelection();

    m_pConvertTextLayer->setEnabled(kind == 1);
    m_pMenuConvertTextLayer->setEnabled(kind == 1);

    // The old connections go first. Qt allows the same pair to be connected repeatedly, so without
    // this each refresh would add a call, and an action could run both its old and its new slot.
    disconnect(m_pEnableMask, &QAction::triggered, this, &KLLayersListView::OnLayerMaskDisable);
    disconnect(m_pEnableMask, &QAction::triggered, this, &KLLayersListView::OnLayerMaskEnable);
    disconnect(m_pCreateMask, &QAction::triggered, this, qOverload<>(&KLLayersListView::OnCreateMask));
    disconnect(m_pCreateMask, &QAction::triggered, this, &KLLayersListView::OnRemoveMask);

    // A layer holds one mask, so the creating entries need a layer without one. The two selection
    // entries also need a pixel selection in the document.
    const bool canCreate = !mask && !lockAll;
    m_pMenuRevealAll->setEnabled(canCreate);
    m_pMenuHideAll->setEnabled(canCreate);
    m_pCreateMaskMenu->setEnabled(canCreate);
    m_pMenuRevealSelection->setEnabled(canCreate && sel);
    m_pMenuHideSelection->setEnabled(canCreate && sel);
    m_pMenuFromTransparency->setEnabled(canCreate && kind != 2);
    m_pMenuFromSource->setEnabled(canCreate && kind != 2);
    m_pMenuRemoveMask->setEnabled(mask && !lockAll);
    m_pCreateMask->setEnabled(!lockAll);
    m_pSelectionFromMask->setEnabled(mask && !maskEmpty);
    m_pMenuCreateSelection->setEnabled(mask && !maskEmpty);
    m_pEnableMask->setEnabled(mask);
    m_pMenuEnableMask->setEnabled(mask);
    m_pMenuInvertMask->setEnabled(mask);
    m_pLayerMaskMenu->setEnabled(mask);

    // At least one layer that is not of type 2 must remain. With types 0, 2 and 2 the count is 1,
    // so the type 0 layer cannot be deleted while either type 2 layer can. With types 0, 1 and 2
    // the count is 2 and any of them can go, unless locked.
    bool deletable = !lockAll;
    if (kind != 2)
    {
        int notAdjustment = 0;
        for (uint index = 1; index < document->GetLayersCount(); ++index)
            notAdjustment += document->GetLayerType(index) != 2 ? 1 : 0;
        deletable = deletable && notAdjustment >= 2;
    }
    m_pDeleteLayer->setEnabled(deletable);
    m_pMenuDeleteLayer->setEnabled(deletable);
    m_pLoadImageToLayer->setEnabled(kind == 0 && !pixels && !lockAll);
    m_pLoadImageToMask->setEnabled(mask && !lockAll);

    if (mask)
    {
        // With a mask present the same action changes from creating to removing, in both text and
        // slot. The two must change together.
        m_pCreateMask->setText(tr("Remove mask"));
        connect(m_pCreateMask, &QAction::triggered, this, &KLLayersListView::OnRemoveMask);
        const bool enabled = document->GetMaskEnabled(i);
        const QString text = enabled ? tr("Disable mask") : tr("Enable mask");
        m_pEnableMask->setText(text);
        m_pMenuEnableMask->setText(text);
        if (enabled)
            connect(m_pEnableMask, &QAction::triggered, this, &KLLayersListView::OnLayerMaskDisable);
        else
            connect(m_pEnableMask, &QAction::triggered, this, &KLLayersListView::OnLayerMaskEnable);
    }
    else
    {
        m_pCreateMask->setText(tr("Create mask"));
        connect(m_pCreateMask, &QAction::triggered, this, qOverload<>(&KLLayersListView::OnCreateMask));
    }

    disconnect(m_pMergePrevious, &QAction::triggered, this, &KLLayersListView::OnMergeDown);
    disconnect(m_pMergePrevious, &QAction::triggered, this, &KLLayersListView::OnMergeLayers);
    // The layer below has the next higher index. With a count of 3, layer 1 can look at layer 2,
    // while layer 2 has nothing below it. Testing this first keeps the later calls within the
    // layer range.
    const bool below = i + 1 < document->GetLayersCount();
    // Merging down needs both layers visible and a lower layer that is not of type 2, since that
    // layer receives the result.
    if (document->GetVisible(i) && below && document->GetLayerType(i + 1) != 2 && document->GetVisible(i + 1))
    {
        m_pMergePrevious->setEnabled(true);
        m_pMenuMergeDown->setEnabled(true);
        m_pMergePrevious->setText(tr("Merge down"));
        m_pMenuMergeDown->setText(tr("Merge down"));
        m_pMenuMergeDown->setShortcut(QKeySequence());
        connect(m_pMergePrevious, &QAction::triggered, this, &KLLayersListView::OnMergeDown);
    }
    else
    {
        m_pMergePrevious->setEnabled(false);
        m_pMenuMergeDown->setEnabled(false);
        m_pMergePrevious->setText(tr("Merge layers"));
        m_pMenuMergeDown->setText(tr("Merge layers"));
        m_pMenuMergeDown->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
    }

    bool adjustment = false;
    for (const QModelIndex& row : rows)
        adjustment = adjustment || document->GetLayerType(uint(row.row() + 1)) == 2;
    m_pEditAdjustment->setEnabled(adjustment);
}

// Offers Merge layers when at least one selected row is visible. Everything is switched off and
// disconnected first, so the early return and a selection of hidden layers both leave the action
// without a slot.
void KLLayersListView::OnCheckSubstate2Above()
{
    disconnect(m_pMergePrevious, &QAction::triggered, this, &KLLayersListView::OnMergeDown);
    disconnect(m_pMergePrevious, &QAction::triggered, this, &KLLayersListView::OnMergeLayers);
    m_pMergePrevious->setEnabled(false);
    m_pMenuMergeDown->setEnabled(false);
    m_pMenuMergeDown->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
    KLDocumentInterface* document = Document();
    QItemSelectionModel* selection = selectionModel();
    if (!document || !selection)
        return;
    for (const QModelIndex& row : selection->selectedRows())
        if (document->GetVisible(uint(row.row() + 1)))
        {
            m_pMergePrevious->setEnabled(true);
            m_pMenuMergeDown->setEnabled(true);
            connect(m_pMergePrevious, &QAction::triggered, this, &KLLayersListView::OnMergeLayers);
            // One visible row is enough. Leaving here also keeps the slot connected once, where
            // going on would connect it again for each visible row.
            return;
        }
}

// A click on a row opens the layer menu, and a click below the rows opens the thumbnail menu.
// Without a layer model nothing opens. The position is relative to the viewport, so it is mapped
// from there.
void KLLayersListView::OnCustomContextMenuRequested(QPoint pos)
{
    if (indexAt(pos).isValid())
        m_pContextMenu->popup(viewport()->mapToGlobal(pos));
    else if (LayersModel())
        m_pThumbnailMenu->popup(viewport()->mapToGlobal(pos));
}

// Makes the given row the whole selection. The index is checked before clearing, so a row out of
// range, such as -1 from an empty model, leaves the old selection alone. Clearing and selecting
// are separate changes, so listeners may see an empty selection in between.
void KLLayersListView::SelectRow(int row)
{
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex index = model() ? model()->index(row, 0) : QModelIndex();
    if (!selection || !index.isValid())
        return;
    selection->clear();
    selection->select(index, QItemSelectionModel::Select);
}

// Row 0 is the top layer, so the lowest one is the last row.
void KLLayersListView::OnLowestLayerSelect()
{
    if (selectionModel() && model())
        SelectRow(model()->rowCount() - 1);
}

void KLLayersListView::OnTopmostLayerSelect()
{
    if (selectionModel() && model())
        SelectRow(0);
}

// Moves up by one row, starting from the topmost selected row. With rows 2 and 4 selected it goes
// to row 1, and from row 0 of 5 it wraps to row 4. With nothing selected it starts at the lowest
// layer.
void KLLayersListView::OnNextLayerSelect()
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !model())
        return;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
    {
        OnLowestLayerSelect();
        return;
    }
    int smallest = rows.first().row();
    for (const QModelIndex& index : rows)
        smallest = std::min(smallest, index.row());
    const int row = smallest - 1 < 0 ? model()->rowCount() - 1 : smallest - 1;
    SelectRow(row);
}

// The mirror of OnNextLayerSelect, starting from the lowest selected row. Of 5 rows, a selection
// of 1 and 2 leads to row 3, and row 4 wraps to row 0. With nothing selected it starts at the top.
void KLLayersListView::OnPreviousLayerSelect()
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !model())
        return;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty())
    {
        OnTopmostLayerSelect();
        return;
    }
    int largest = rows.first().row();
    for (const QModelIndex& index : rows)
        largest = std::max(largest, index.row());
    const int row = largest + 1 >= model()->rowCount() ? 0 : largest + 1;
    SelectRow(row);
}

// Tells whether Control is held with the pointer over a layer or mask thumbnail. The delegate
// draws the row, so it is asked which zone the point falls in, with the point given relative to
// the row's corner.
bool KLLayersListView::IsSelectionHotSpot() const
{
    if (!(QApplication::keyboardModifiers() & Qt::ControlModifier) || !LayersModel())
        return false;
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const QModelIndex index = indexAt(point);
    auto* delegate = qobject_cast<KLLayerDelegate*>(itemDelegate(index));
    if (!index.isValid() || !delegate)
        return false;
    const QRect rect = visualRect(index);
    const int zone = delegate->MouseClick(index, point - rect.topLeft(), rect);
    return zone == KLLayerDelegate::LayerThumbnailZone || zone == KLLayerDelegate::MaskThumbnailZone;
}

// The key hook reports keys to this list whether or not it has the focus, so keys pressed while
// the pointer is elsewhere are ignored.
void KLLayersListView::OnKeyPressed(int key)
{
    if (!m_mouseInside)
        return;
    setAttribute(Qt::WA_MouseTracking, true);
    if (key == Qt::Key_Control && IsSelectionHotSpot())
        setCursor(Qt::PointingHandCursor);
}

void KLLayersListView::OnKeyReleased(int key)
{
    if (!m_mouseInside)
        return;
    setAttribute(Qt::WA_MouseTracking, false);
    if (key == Qt::Key_Control)
        unsetCursor();
}

// Swaps in a new delegate for a changed ratio or thumbnail type and carries over the undo stack
// and width, which the new one does not know. Callers read the old ratio or type before the call.
void KLLayersListView::ReplaceDelegate(double ratio, int type)
{
    if (m_pDelegate)
        m_pDelegate->deleteLater();
    m_pDelegate = new KLLayerDelegate(ratio, KLLayerDelegate::Type(type), nullptr, this);
    if (m_pDocumentView)
        m_pDelegate->SetHistoryStack(m_pDocumentView->GetHistory());
    m_pDelegate->SetWidth(viewport()->width());
    setItemDelegate(m_pDelegate);
    if (QAbstractItemModel* current = model())
    {
        // Calls the view's own slot to refresh all rows without the model having changed. The
        // layout is scheduled as well, since another thumbnail type can change the row height.
        if (current->rowCount() > 0)
            dataChanged(current->index(0, 0), current->index(current->rowCount() - 1, 0));
        scheduleDelayedItemsLayout();
    }
    scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

void KLLayersListView::OnNoThumbnail(bool checked)
{
    if (checked)
        ReplaceDelegate(m_pDelegate ? m_pDelegate->GetRatio() : 1.0, KLLayerDelegate::NoThumbnails);
}

void KLLayersListView::OnSmallThumbnail(bool checked)
{
    if (checked)
        ReplaceDelegate(m_pDelegate ? m_pDelegate->GetRatio() : 1.0, KLLayerDelegate::SmallThumbnails);
}

void KLLayersListView::OnMediumThumbnail(bool checked)
{
    if (checked)
        ReplaceDelegate(m_pDelegate ? m_pDelegate->GetRatio() : 1.0, KLLayerDelegate::MediumThumbnails);
}

void KLLayersListView::OnLargeThumbnail(bool checked)
{
    if (checked)
        ReplaceDelegate(m_pDelegate ? m_pDelegate->GetRatio() : 1.0, KLLayerDelegate::LargeThumbnails);
}

// Keeps the chosen thumbnail type and takes the ratio from the canvas: 800 by 400 gives 2.0. The
// cast avoids integer division, which would turn 400 by 800 into 0 instead of 0.5. A height of
// zero gives 1.0.
void KLLayersListView::OnSetCanvasSize(QSize size)
{
    const int type = m_pDelegate ? int(m_pDelegate->GetType()) : int(KLLayerDelegate::SmallThumbnails);
    const double ratio = size.height() == 0 ? 1.0 : double(size.width()) / size.height();
    ReplaceDelegate(ratio, type);
}

// The delegate learns the new width before the base class handles the resize, so rows laid out
// there use it.
void KLLayersListView::resizeEvent(QResizeEvent* event)
{
    if (m_pDelegate)
        m_pDelegate->SetWidth(event->size().width());
    QListView::resizeEvent(event);
}
