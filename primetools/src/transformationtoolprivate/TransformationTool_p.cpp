/*
 * Runs interactive transformations of a layer, a mask, a path or the document's selection, from
 * the menu entry that asks for one to the moment it is applied or cancelled. A mode entry first
 * checks the target, then activates the tool through the tool group, and the activation signals
 * lead to SetActivated, which locks the document, builds the handles and hands the source to the
 * thread object. Applying or resetting settles the pixels first and then closes through
 * CloseAndReturn, which releases the lock and brings back the tool used before. The flags m_open,
 * m_changed, m_finished and m_selectionTarget are shared by these steps, so the order in which
 * they are set matters. One-shot commands skip the activation and run inside RunImmediate, using
 * the same checks and the same document lock.
 */
#include "TransformationTool_p.h"

#include "DragFieldWriter.h"
#include "IDocumentView.h"
#include "ITool.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLPathSelectionModel.h"
#include "KLPathsListModel.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "ControlNode.h"
#include "TransformationThread.h"
#include "centertransform/CenterTransformItem.h"
#include "TransformationTool.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QRect>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QCheckBox>
#include <QtGui/QDoubleValidator>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#define TRANSFORMATION_TOOL_LOG_PATH "src/transformationtoolprivate/TransformationTool_p"

namespace
{
// ShowBox takes these as a plain int and treats a value that is neither information nor warning as
// critical.
enum TransformationBoxKind
{
    TransformationInformationBox,
    TransformationWarningBox,
    TransformationCriticalBox
};
} // namespace

// The order of the last calls matters: CreateShortcut connects to the first context action, so
// CreateCommands has to fill that list before it. The thread object is created and connected
// before it starts, so an error it reports early still reaches OnTransformationError.
TransformationToolPrivate::TransformationToolPrivate(TransformationTool* owner)
    : QObject(owner)
    , m_owner(owner)
{
    m_fields = new DragFieldWriter(this);
    m_thread = new TransformationThread(this);
    connect(m_thread, &TransformationThread::TransformationError, this,
            &TransformationToolPrivate::OnTransformationError);
    m_thread->start(QThread::InheritPriority);
    connect(this, &TransformationToolPrivate::TransformationChange, this, &TransformationToolPrivate::ChangeTransform);

    m_action = new VNActivateActionByMember<TransformationToolPrivate>(this, &TransformationToolPrivate::IsAllowChange);
    VNToolGroupManager::Add(m_action);
    connect(m_action, &VNActivateAction::ImplicitToggled, this, &TransformationToolPrivate::OnImplicitlyActivated);
    connect(m_action, &VNActivateAction::Toggled, this, &TransformationToolPrivate::OnExplicitlyActivated);

    CreateToolBar();
    CreateCommands();
    CreateShortcut();
}

// The source is restored before FinishTransformation because that call ends the transformation in
// the thread. Pending requests are cancelled before the thread object is deleted. The menu item
// set is cleared before the menus it points to go away, and the second "Free Transform" action and
// the context menu are deleted by hand because they were created without a parent.
TransformationToolPrivate::~TransformationToolPrivate()
{
    // A transformation still open gives its pixels and its locks back.
    if (m_open)
    {
        m_thread->RestoreSource();
        FinishTransformation();
        m_open = false;
    }
    delete m_toolBar.data();
    m_thread->CancelRequests();
    delete m_thread;
    delete m_shortcut.data();
    m_menuItems.clear();
    delete m_contextMenu;
    delete m_selectionMenu.data();
    delete m_secondFreeTransform;
    delete m_transformMenu.data();
    VNToolGroupManager::Remove(m_action);
}

void TransformationToolPrivate::CreateToolBar()
{
    m_toolBar = new QWidget;
    // setupUi fills the m_form pointers, so it has to run before the validators and connections
    // below use them.
    m_form.setupUi(m_toolBar);
    m_toolBar->setWindowTitle(tr("Transform toolbar"));
    auto* angle = new QDoubleValidator(-180, 180, 2, this);
    auto* reference = new QDoubleValidator(-100000, 100000, 2, this);
    // The skew range stops short of 90 degrees because the tangent of the angle grows without
    // bound there.
    auto* skew = new QDoubleValidator(-89.99, 89.99, 2, this);
    m_form.m_pAngleEdit->setValidator(angle);
    m_form.m_pXReferenceEdit->setValidator(reference);
    m_form.m_pYReferenceEdit->setValidator(reference);
    m_form.m_pHSkewEdit->setValidator(skew);
    m_form.m_pVSkewEdit->setValidator(skew);
    // textChanged is also emitted when code sets the text, not only when the user types, so these
    // slots run for numbers that the tool itself writes into the fields unless signals are
    // blocked.
    connect(m_form.m_pAngleEdit, &QLineEdit::textChanged, this, &TransformationToolPrivate::AngleChanged);
    connect(m_form.m_pXReferenceEdit, &QLineEdit::textChanged, this, &TransformationToolPrivate::XRefChanged);
    connect(m_form.m_pYReferenceEdit, &QLineEdit::textChanged, this, &TransformationToolPrivate::YRefChanged);
    connect(m_form.m_pOkCommitBtn, &QPushButton::clicked, this, &TransformationToolPrivate::ApplayClicked);
    connect(m_form.m_pCancelCommitBtn, &QPushButton::clicked, this, &TransformationToolPrivate::ResetClicked);
    connect(m_form.m_pHScaleEdit, &QLineEdit::textChanged, this, &TransformationToolPrivate::HScaleTextChanged);
    connect(m_form.m_pVScaleEdit, &QLineEdit::textChanged, this, &TransformationToolPrivate::VScaleTextChanged);
    connect(m_form.m_pHSkewEdit, &QLineEdit::textChanged, this, &TransformationToolPrivate::HSkewTextChanged);
    connect(m_form.m_pVSkewEdit, &QLineEdit::textChanged, this, &TransformationToolPrivate::VSkewTextChanged);
    connect(m_form.m_pCenterTransformParent, &TransformationCenterPointControl::StateChanged, this,
            &TransformationToolPrivate::ChangeControlPointState);
    connect(m_form.m_pAspectRatioChb, &QCheckBox::toggled, this, &TransformationToolPrivate::MaintainRatio);
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

void TransformationToolPrivate::CreateCommands()
{
    using Slot = void (TransformationToolPrivate::*)();
    // An entry whose slot is null stands for a separator and creates no action.
    struct Command
    {
        QString text;
        Slot slot;
    };
    const Command commands[] = {{tr("Rotate 180"), &TransformationToolPrivate::Rotate180},
                                {tr("Rotate 90 CW"), &TransformationToolPrivate::Rotate90CW},
                                {tr("Rotate 90 CCW"), &TransformationToolPrivate::Rotate90CCW},
                                {QString(), nullptr},
                                {tr("Flip Horizontal"), &TransformationToolPrivate::FlipHorizontal},
                                {tr("Flip Vertical"), &TransformationToolPrivate::FlipVertical}};
    const QString modeTexts[] = {tr("Scale"), tr("Rotate"), tr("Skew"), tr("Distort"), tr("Perspective")};
    const Slot modeSlots[] = {&TransformationToolPrivate::ScaleActivated, &TransformationToolPrivate::RotateActivated,
                              &TransformationToolPrivate::SkewActivated, &TransformationToolPrivate::DistortActivated,
                              &TransformationToolPrivate::PerspectiveActivated};
    // Separators are not added to the list, so the five commands take consecutive places after
    // whatever the list already holds. In m_modeActions they become entries 5 to 9, after the five
    // modes; in m_contextActions they become 6 to 10, after "Free Transform" and the modes.
    auto addCommands = [&](QMenu* menu, QList<QAction*>& list) {
        menu->addSeparator();
        for (const Command& command : commands)
        {
            if (!command.slot)
            {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(command.text);
            connect(action, &QAction::triggered, this, command.slot);
            list << action;
        }
    };

    // The main menu: "Free Transform" and the "Transform" submenu.
    QAction* freeTransform = new QAction(tr("Free Transform  ") + QStringLiteral("\tCtrl+T"), this);
    // The text after the tab is only shown in the menu's shortcut column. The key itself is
    // handled by the KLShortcut made in CreateShortcut.
    freeTransform->setCheckable(true);
    freeTransform->setShortcutContext(Qt::ApplicationShortcut);
    freeTransform->setEnabled(false);
    connect(freeTransform, &QAction::triggered, this, &TransformationToolPrivate::FreeTransformActivated);
    m_freeTransformActions << freeTransform;
    m_secondFreeTransform = new QAction(tr("Free Transform"), nullptr);
    connect(m_secondFreeTransform, &QAction::triggered, freeTransform, &QAction::trigger);
    m_transformMenu = new QMenu(tr("Transform"));
    m_transformMenu->setEnabled(false);
    // The group is exclusive by default, so checking one mode unchecks the others and "Free
    // Transform". Triggering an entry that is already checked leaves it checked but still emits
    // triggered, which the mode slots rely on.
    auto* mainGroup = new QActionGroup(m_transformMenu);
    mainGroup->addAction(freeTransform);
    // The position in this loop ties a text to its slot, and the same positions 0 to 4 are used
    // later by the mode slots, by UncheckModeEntries and by the context menu. A new mode has to be
    // added at the same place in each of these arrays.
    for (int i = 0; i < 5; ++i)
    {
        QAction* action = m_transformMenu->addAction(modeTexts[i]);
        action->setCheckable(true);
        mainGroup->addAction(action);
        connect(action, &QAction::triggered, this, modeSlots[i]);
        m_modeActions << action;
    }
    // Called after the loop so that the modes keep positions 0 to 4 in m_modeActions.
    addCommands(m_transformMenu, m_modeActions);

    // The context menu: each mode entry triggers the main-menu action.
    m_contextMenu = new QMenu;
    auto* contextGroup = new QActionGroup(m_contextMenu);
    QAction* contextFree = m_contextMenu->addAction(tr("Free Transform  "));
    contextFree->setCheckable(true);
    contextGroup->addAction(contextFree);
    connect(contextFree, &QAction::triggered, freeTransform, &QAction::trigger);
    m_contextActions << contextFree;
    m_contextMenu->addSeparator();
    for (int i = 0; i < 5; ++i)
    {
        QAction* action = m_contextMenu->addAction(modeTexts[i]);
        action->setCheckable(true);
        contextGroup->addAction(action);
        QAction* main = m_modeActions.at(i);
        // Forwarding to the main-menu action keeps a single path into the mode slots, whichever
        // menu the user chose from. SetMode brings the check mark back to the context entry with
        // setChecked, which does not emit triggered, so the two menus do not call each other in a
        // loop.
        connect(action, &QAction::triggered, main, &QAction::trigger);
        m_contextActions << action;
    }
    addCommands(m_contextMenu, m_contextActions);

    // The selection submenu.
    m_selectionMenu = new QMenu(tr("Transform"));
    m_selectionMenu->setEnabled(false);
    QAction* transformSelection = m_selectionMenu->addAction(tr("Transform selection"));
    connect(transformSelection, &QAction::triggered, this, &TransformationToolPrivate::TransformSelectionActivated);
    m_selectionMenu->addSeparator();
    QAction* flipH = m_selectionMenu->addAction(tr("Flip Horizontal"));
    connect(flipH, &QAction::triggered, this, &TransformationToolPrivate::FlipHorizontalSelection);
    QAction* flipV = m_selectionMenu->addAction(tr("Flip Vertical"));
    connect(flipV, &QAction::triggered, this, &TransformationToolPrivate::FlipVerticalSelection);
    m_selectionActions = {transformSelection, flipH, flipV};
    // The entries start disabled; EnableSelectionEntries turns them on once a document with a
    // selection is in view.
    for (QAction* action : qAsConst(m_selectionActions))
        action->setEnabled(false);

    m_menuItems.insert(MainMenuItem(freeTransform, {1, 10}));
    m_menuItems.insert(MainMenuItem(m_transformMenu, {1, 9}));
    m_menuItems.insert(MainMenuItem(m_selectionMenu, {4, 5}));
}

// An existing shortcut is deleted first, so a repeated call leaves one. Without a main window none
// is created, which is why EnableFreeTransform tests the pointer. The new shortcut stays disabled
// until EnableFreeTransform finds something to transform.
void TransformationToolPrivate::CreateShortcut()
{
    delete m_shortcut.data();
    QMainWindow* window = KLMdiArea::MainWindow();
    if (!window)
        return;
    m_shortcut = new KLShortcut(window, QKeySequence(Qt::CTRL + Qt::Key_T));
    m_shortcut->SetEnabled(false);
    connect(m_shortcut, &KLShortcut::Activated, m_contextActions.first(), &QAction::trigger);
}

// The interfaces ----------------------------------------------------------------

bool TransformationToolPrivate::IsOpen() const
{
    return m_open;
}

VNActivateAction* TransformationToolPrivate::GetActivateAction() const
{
    return m_action;
}

QList<QMenu*> TransformationToolPrivate::GetMenus() const
{
    return {m_transformMenu.data()};
}

QList<int> TransformationToolPrivate::GetMenuIds() const
{
    return {1, 10};
}

std::set<MainMenuItem> TransformationToolPrivate::GetMenuItems() const
{
    return m_menuItems;
}

// Moves the tool to another view, or to none when the view is null. An open transformation is
// reset while m_view still points to the old view, since closing needs that view's scene, cursor
// and document. If it is still open afterwards, the function returns false and the old view and
// its connections stay in place.
bool TransformationToolPrivate::SetDocumentView(IDocumentView* view)
{
    if (m_open)
    {
        // The transformation ends on the view it was opened on, as a cancel.
        ResetClicked();
        if (m_open)
        {
            KL_LOG_UNKNOWN_EXCEPTION(TRANSFORMATION_TOOL_LOG_PATH);
            return false;
        }
    }
    if (m_layerSelection)
        disconnect(m_layerSelection, nullptr, this, nullptr);
    if (m_pathSelection)
        disconnect(m_pathSelection, nullptr, this, nullptr);
    if (m_viewDocument)
    {
        // The four document signals are disconnected one by one, so other connections between this
        // document and the tool are not touched here. The selection models above are cut off
        // completely, because the tool listens to them only for the view being left.
        disconnect(m_viewDocument, &KLDocumentInterface::Locked, this, &TransformationToolPrivate::DocumentLocked);
        disconnect(m_viewDocument, &KLDocumentInterface::Unlocked, this, &TransformationToolPrivate::DocumentUnlocked);
        disconnect(m_viewDocument, &KLDocumentInterface::SelectionChanged, this,
                   &TransformationToolPrivate::SelectionChanged);
        disconnect(m_viewDocument, &KLDocumentInterface::LocksChanged, this,
                   &TransformationToolPrivate::DocumentLocksChanged);
    }
    m_view = view;
    VNDocumentView* documentView = m_view ? m_view->GetView() : nullptr;
    m_layerSelection = documentView ? documentView->GetLayerSelection() : nullptr;
    m_pathSelection = documentView ? documentView->GetPathSelection() : nullptr;
    m_viewDocument = m_view ? m_view->GetDocument() : nullptr;
    if (m_layerSelection)
        connect(m_layerSelection, &QItemSelectionModel::selectionChanged, this,
                &TransformationToolPrivate::LayerSelectionChanged);
    if (m_pathSelection)
        connect(m_pathSelection, &QItemSelectionModel::selectionChanged, this,
                &TransformationToolPrivate::PathSelectionChanged);
    if (m_viewDocument)
    {
        connect(m_viewDocument, &KLDocumentInterface::Locked, this, &TransformationToolPrivate::DocumentLocked);
        connect(m_viewDocument, &KLDocumentInterface::Unlocked, this, &TransformationToolPrivate::DocumentUnlocked);
        connect(m_viewDocument, &KLDocumentInterface::SelectionChanged, this,
                &TransformationToolPrivate::SelectionChanged);
        connect(m_viewDocument, &KLDocumentInterface::LocksChanged, this,
                &TransformationToolPrivate::DocumentLocksChanged);
    }
    // The new view may differ in its layers, paths, selection and lock, so both sets of entries
    // are worked out again. With a null view there is no document and they end up disabled.
    EnableFreeTransform(CanFreeTransform());
    EnableSelectionEntries();
    return true;
}

// Rules ----------------------------------------------------------------------------

bool TransformationToolPrivate::CanFreeTransform() const
{
    // The targets are weighed in order: a selection being transformed, then paths, then layers.
    // Two or more selected paths refuse, one path is enough whatever layers are selected, and with
    // no path exactly one layer is required.
    if (m_selectionTarget)
        return true;
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return false;
    const int paths = m_pathSelection ? m_pathSelection->selectedIndexes().size() : 0;
    if (paths > 1)
        return false;
    if (paths == 1)
        return true;
    const QModelIndexList layers = m_layerSelection ? m_layerSelection->selectedIndexes() : QModelIndexList();
    // The document counts layers from 1 and the selection model counts rows from 0, so row 0 asks
    // for layer 1. Either of the bits 4 and 8 refuses the layer: flags of 0x3 give 0 under the
    // mask and pass, flags of 0x4 do not.
    return layers.size() == 1 && !(document->GetLockFlags(uint(layers.first().row() + 1)) & 0xCu);
}

// Switches the ways into a free transform together: both actions, the shortcut and the whole
// submenu. The mode actions inside the submenu are not changed one by one.
void TransformationToolPrivate::EnableFreeTransform(bool on)
{
    m_freeTransformActions.first()->setEnabled(on);
    m_secondFreeTransform->setEnabled(on);
    if (m_shortcut)
        m_shortcut->SetEnabled(on);
    if (m_transformMenu)
        m_transformMenu->setEnabled(on);
}

// The entries need a document that has a selection and is not locked, and no open transformation.
// Since m_open is part of the condition, callers that open or close a transformation run this
// after the flag has its new value.
void TransformationToolPrivate::EnableSelectionEntries()
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    const bool on = document && document->HasSelection() && !m_open && !document->GetLockState();
    for (QAction* action : qAsConst(m_selectionActions))
        action->setEnabled(on);
    if (m_selectionMenu)
        m_selectionMenu->setEnabled(on);
}

void TransformationToolPrivate::LayerSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    EnableFreeTransform(CanFreeTransform());
}

void TransformationToolPrivate::PathSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    EnableFreeTransform(CanFreeTransform());
}

// Reached for locks taken by others; BeginDocumentLock disconnects this slot while it takes the
// tool's own lock.
void TransformationToolPrivate::DocumentLocked()
{
    EnableFreeTransform(false);
    for (QAction* action : qAsConst(m_selectionActions))
        action->setEnabled(false);
    if (m_selectionMenu)
        m_selectionMenu->setEnabled(false);
}

// The state is computed afresh instead of being put back, since layers, paths or the selection may
// have changed while the document was locked.
void TransformationToolPrivate::DocumentUnlocked()
{
    EnableFreeTransform(CanFreeTransform());
    EnableSelectionEntries();
}

// The changed layer and its flags are ignored because CanFreeTransform reads the flags of the
// selected layer itself.
void TransformationToolPrivate::DocumentLocksChanged(uint, uint)
{
    EnableFreeTransform(CanFreeTransform());
}

void TransformationToolPrivate::SelectionChanged()
{
    EnableSelectionEntries();
}

void TransformationToolPrivate::ViewLocked()
{
    DocumentLocked();
}

void TransformationToolPrivate::ViewUnlocked()
{
    DocumentUnlocked();
}

void TransformationToolPrivate::ActivationToggled(bool, bool)
{
}

// Tells whether the chosen target can be transformed: 0 means yes, -1 that there is no usable
// target, 1 that its bounds are empty, 2 that the layer is locked, and 10 that the document's
// selection is empty. CheckStart turns these codes into messages.
int TransformationToolPrivate::CheckTarget() const
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return -1;
    if (m_selectionTarget)
    {
        const QRect selection = document->GetSelectionGeometry();
        // QRect keeps its right and bottom edges inclusive, so a single pixel has right equal to
        // left and passes, while a width of 0 at left 5 gives right 4 and yields 10.
        return selection.right() < selection.left() || selection.bottom() < selection.top() ? 10 : 0;
    }
    // The current index and the selection are separate in a QItemSelectionModel, so a path can be
    // current without being selected. Both are checked before the path counts as the target.
    if (CurrentPathRow() >= 0 && m_pathSelection && m_pathSelection->selectedIndexes().size() == 1)
    {
        KLPathsListModel* paths = document->GetPathListModel();
        // The whole path is measured here, even when one subpath is chosen; StartTransformation
        // measures the chosen part. Bounds of 30 by 0 count as empty.
        const QRectF bounds = paths ? paths->CalcShape(paths->GetPath(CurrentPathRow())).boundingRect() : QRectF();
        return bounds.width() <= 0 || bounds.height() <= 0 ? 1 : 0;
    }
    const QModelIndexList layers = m_layerSelection ? m_layerSelection->selectedIndexes() : QModelIndexList();
    if (layers.size() != 1)
        return -1;
    const int row = layers.first().row();
    const uint index = uint(row + 1);
    KLDocumentModel* model = m_view->GetView() ? m_view->GetView()->GetModel() : nullptr;
    QRect rect;
    // A selected mask is asked about first, so an adjustment layer can be transformed through its
    // mask but not by itself. The model takes the row here, while the document takes the row plus
    // one.
    if (model && model->GetMaskSelected(uint(row)))
        rect = document->GetMaskOffset(index);
    else if (document->GetLayerType(index) == KLDocumentInterface::AdjustmentLayer)
        return 1;
    else
        rect = document->GetLayerOffset(index);
    if (!rect.isValid())
        return 1;
    // The lock is tested after the bounds, so a layer that is both empty and locked is reported as
    // empty.
    if (document->GetLockFlags(index) & 0xCu)
        return 2;
    return 0;
}

// Returns true only when the transformation may go on. Otherwise it tells the user why, except for
// -1, and undoes the check mark that the click has already set on the mode entry.
bool TransformationToolPrivate::CheckStart()
{
    const int result = CheckTarget();
    if (result == -1)
    {
        // Silent, but the entry the user chose does not stay checked.
        UncheckModeEntries();
        return false;
    }
    if (result != 1 && result != 2 && result != 10)
        return true;
    ShowBox(TransformationInformationBox, KLMdiArea::MainWindow(), tr("Varnex"),
            result == 2 ? tr("Cannot transform. Layer is locked.")
                        : tr("Cannot transform. Initial bounding rectangle is empty."));
    // Code 10 arises only for the selection target, so the mode entries are left as they are.
    if (result != 10)
        UncheckModeEntries();
    return false;
}

// Connects or disconnects the application's key hook, and does nothing if it is already in the
// wanted state. A second connect would deliver each key press twice. Note the sense of the
// argument: true disconnects, so callers pass !m_open to have keys handled only while a
// transformation is open.
void TransformationToolPrivate::SyncKeyHook(bool disconnectHook)
{
    if (disconnectHook == !m_keyHookConnected)
        return;
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    if (disconnectHook)
        disconnect(hook, &KeloAppKeyHook::KeyPressed, this, &TransformationToolPrivate::KeyPressed);
    else
        connect(hook, &KeloAppKeyHook::KeyPressed, this, &TransformationToolPrivate::KeyPressed);
    m_keyHookConnected = !disconnectHook;
}

// The key hook is off while the box is shown, so the Enter or Escape that closes the box does not
// also apply or reset the transformation. Afterwards the hook follows m_open, which means it stays
// off when the box came up during a start that has not yet succeeded.
void TransformationToolPrivate::ShowBox(int kind, QWidget* parent, const QString& title, const QString& text)
{
    SyncKeyHook(true);
    // The wait cursor is lifted while the box asks for the user's click.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    if (kind == TransformationInformationBox)
        KLMessageBox::Information(parent, title, text, KLMessageBox::Close, KLMessageBox::Close);
    else if (kind == TransformationWarningBox)
        KLMessageBox::Warning(parent, title, text, KLMessageBox::Close, KLMessageBox::Close);
    else
        KLMessageBox::Critical(parent, title, text, KLMessageBox::Close, KLMessageBox::Close);
    if (waiting)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SyncKeyHook(!m_open);
}

// The document bracket -----------------------------------------------------------

bool TransformationToolPrivate::BeginDocumentLock()
{
    // Takes the document for the tool: swaps the cursor, locks and begins a modification. Each
    // failure after the swap puts the old cursor back, and m_document is set only once the lock is
    // held, so it also tells EndDocumentLock whether there is anything to release.
    if (!m_view)
        return false;
    m_savedCursor = m_view->GetCursor();
    m_view->SetCursor(QCursor());
    KLDocumentInterface* document = m_view->GetDocument();
    if (!document || document->GetLockState())
    {
        m_view->SetCursor(m_savedCursor);
        return false;
    }
    // The tool's own lock does not switch its entries off.
    disconnect(document, &KLDocumentInterface::Locked, this, &TransformationToolPrivate::DocumentLocked);
    const bool locked = document->Lock();
    // The slot is reconnected only for the document that SetDocumentView is listening to, because
    // only that connection is removed again when the view changes.
    if (document == m_viewDocument)
        connect(document, &KLDocumentInterface::Locked, this, &TransformationToolPrivate::DocumentLocked);
    if (!locked)
    {
        m_view->SetCursor(m_savedCursor);
        return false;
    }
    m_document = document;
    // The unique connection keeps a close request from being delivered twice if the signal is
    // already connected.
    connect(document, &KLDocumentInterface::WantToClose, this, &TransformationToolPrivate::OnWantToClose,
            Qt::UniqueConnection);
    document->BeginModification();
    return true;
}

// Undoes BeginDocumentLock in reverse: the modification ends and the image change is announced
// while the lock is still held, then the document is unlocked. With no document held it only
// restores the cursor.
void TransformationToolPrivate::EndDocumentLock()
{
    if (m_document)
    {
        KLDocumentInterface* document = m_document;
        document->EndModification();
        const QSize size = document->GetSize();
        // A QRect made from two points includes both corners, hence the minus one: a document of
        // 800 by 600 gives the corners (0, 0) and (799, 599).
        document->StyleAttachedImageChanged(QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)));
        // The tool's own unlock does not run DocumentUnlocked in the middle of a close. Callers
        // refresh the entries themselves when the state is settled.
        disconnect(document, &KLDocumentInterface::Unlocked, this, &TransformationToolPrivate::DocumentUnlocked);
        disconnect(document, &KLDocumentInterface::WantToClose, this, &TransformationToolPrivate::OnWantToClose);
        document->Unlock();
        if (document == m_viewDocument)
            connect(document, &KLDocumentInterface::Unlocked, this, &TransformationToolPrivate::DocumentUnlocked);
        m_document = nullptr;
    }
    if (m_view)
        m_view->SetCursor(m_savedCursor);
}

// Activation ----------------------------------------------------------------------

void TransformationToolPrivate::OnExplicitlyActivated(bool)
{
    OnImplicitlyActivated(false);
}

// The signal's argument is ignored, and the state is read from the action: the tool is active only
// when it is checked both explicitly and implicitly. The explicit signal ends here too, so
// whichever arrives second completes the activation. The request goes through the owner's ITool
// interface, the owner being this object's parent.
void TransformationToolPrivate::OnImplicitlyActivated(bool)
{
    auto* tool = qobject_cast<ITool*>(parent());
    if (!tool)
        return;
    tool->SetActivated(m_action->IsChecked() && m_action->IsImplicitlyChecked());
}

// Opens or closes the transformation; asking for the state it is already in returns true and
// changes nothing.
bool TransformationToolPrivate::SetActivated(bool on)
{
    if (on)
    {
        if (m_open)
            return true;
        if (!StartTransformation())
            return false;
        // Set before the trigger below, because that trigger reaches FreeTransformActivated.
        // Finding the transformation open, that slot only sets the mode instead of starting a
        // second activation.
        m_open = true;
        m_contextActions.first()->trigger();
        return true;
    }
    if (!m_open)
        return true;
    // m_finished is still false when the tool is switched off without going through
    // CloseAndReturn. The source is then restored here, which makes such a switch a cancel.
    if (!m_finished)
    {
        try
        {
            if (!m_thread->RestoreSource())
                ShowBox(TransformationWarningBox, KLMdiArea::MainWindow(), tr("Oparation error"),
                        tr("Cannot cancel the transformation. Unexpected error occurred."));
        }
        catch (...)
        {
            // The transformation is closed completely before the exception goes on, so the
            // document does not stay locked and m_open does not stay set.
            KL_LOG_UNKNOWN_EXCEPTION(TRANSFORMATION_TOOL_LOG_PATH);
            m_finished = true;
            m_previousAction = nullptr;
            FinishTransformation();
            m_open = false;
            throw;
        }
    }
    FinishTransformation();
    m_open = false;
    // Has to follow the clearing of m_open, which the entries depend on.
    EnableSelectionEntries();
    return true;
}

// The explicit action is read before Activate replaces it. Opening happens inside Activate through
// the action's signals, so m_open tells afterwards whether it worked. Only then is the former
// action remembered, for CloseAndReturn to bring back.
void TransformationToolPrivate::ActivateExplicitly()
{
    VNActivateAction* current = VNToolGroupManager::GetExplicitAction();
    if (!VNToolGroupManager::Activate(m_action) || current == m_action)
        return;
    if (m_open)
    {
        m_previousAction = current;
        return;
    }
    // The opening failed: an action left checked would make the next entry
    // find the tool active and open nothing, so the tool that was active
    // before stays so.
    m_action->SetChecked(false);
    if (current)
        VNToolGroupManager::Activate(current);
}

// The order of the modes matches the first six context actions: SkewMode is found at index 3, and
// m_contextActions holds "Skew" there. A mode outside the table is stored without moving the check
// mark.
void TransformationToolPrivate::SetMode(int mode)
{
    static const int modes[] = {FreeTransformMode, ScaleMode, RotateMode, SkewMode, DistortMode, PerspectiveMode};
    m_mode = mode;
    for (int i = 0; i < 6; ++i)
    {
        if (modes[i] == mode)
            m_contextActions.at(i)->setChecked(true);
    }
}

// Serves both the user's click, which may have to open a transformation, and the trigger sent by
// SetActivated, which arrives with m_open already set and only chooses the mode.
void TransformationToolPrivate::FreeTransformActivated()
{
    if (!m_view)
        return;
    if (!m_open)
    {
        if (!CheckStart())
            return;
        ActivateExplicitly();
        EnableSelectionEntries();
    }
    if (m_open)
        SetMode(FreeTransformMode);
}

// m_selectionTarget has to be set before CheckStart, since CheckTarget and StartTransformation
// read it to choose their target. It is cleared here if nothing opens; after a successful opening
// FinishTransformation clears it.
void TransformationToolPrivate::TransformSelectionActivated()
{
    if (!m_open)
    {
        m_selectionTarget = true;
        if (!CheckStart())
        {
            m_selectionTarget = false;
            return;
        }
        ActivateExplicitly();
        if (!m_open)
            m_selectionTarget = false;
        EnableSelectionEntries();
        // While m_selectionTarget is set this enables the free transform entries even if no single
        // layer or path is selected.
        EnableFreeTransform(CanFreeTransform());
    }
    if (m_open)
        SetMode(FreeTransformMode);
}

// A click on "Scale" with nothing open goes through this slot twice. Opening triggers "Free
// Transform", which takes the check mark and the mode, so the "Scale" action is then triggered
// again; this time m_open is true and the slot only sets ScaleMode. The other four modes work the
// same way with their own index in m_modeActions.
void TransformationToolPrivate::ScaleActivated()
{
    if (m_open)
        return SetMode(ScaleMode);
    if (CheckStart())
        ActivateExplicitly();
    if (m_open)
        m_modeActions.at(0)->activate(QAction::Trigger);
}

void TransformationToolPrivate::RotateActivated()
{
    if (m_open)
        return SetMode(RotateMode);
    if (CheckStart())
        ActivateExplicitly();
    if (m_open)
        m_modeActions.at(1)->activate(QAction::Trigger);
}

void TransformationToolPrivate::SkewActivated()
{
    if (m_open)
        return SetMode(SkewMode);
    if (CheckStart())
        ActivateExplicitly();
    if (m_open)
        m_modeActions.at(2)->activate(QAction::Trigger);
}

void TransformationToolPrivate::DistortActivated()
{
    if (m_open)
        return SetMode(DistortMode);
    if (CheckStart())
        ActivateExplicitly();
    if (m_open)
        m_modeActions.at(3)->activate(QAction::Trigger);
}

void TransformationToolPrivate::PerspectiveActivated()
{
    if (m_open)
        return SetMode(PerspectiveMode);
    if (CheckStart())
        ActivateExplicitly();
    if (m_open)
        m_modeActions.at(4)->activate(QAction::Trigger);
}

// The life of a transformation --------------------------------------------------------

int TransformationToolPrivate::CurrentPathRow() const
{
    // Returns -1 when there is no selection model or no current path.
    if (!m_pathSelection)
        return -1;
    const QModelIndex current = m_pathSelection->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Returns -1 if the selection model is missing or of another type. Callers read a negative value
// as the path as a whole.
int TransformationToolPrivate::CurrentSubpath() const
{
    auto* paths = qobject_cast<KLPathSelectionModel*>(m_pathSelection.data());
    return paths ? paths->CurrentSubpath() : -1;
}

// Gives the bounds of the chosen subpath, or of all subpaths together when none is chosen. A
// missing path or a subpath index beyond the end gives an empty rectangle, which
// StartTransformation refuses.
QRectF TransformationToolPrivate::SelectedPathRect() const
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    KLPathsListModel* paths = document ? document->GetPathListModel() : nullptr;
    const int row = CurrentPathRow();
    if (!paths || row < 0)
        return QRectF();
    const KLPath path = paths->GetPath(row);
    const int subpath = CurrentSubpath();
    if (subpath >= 0)
        return subpath < path.size() ? ConvertFrom(path.at(subpath).first).boundingRect() : QRectF();
    // Uniting with a null rectangle returns the other one, so the starting value does not pull the
    // point (0, 0) into the bounds.
    QRectF bounds;
    for (const auto& part : path)
        bounds |= ConvertFrom(part.first).boundingRect();
    return bounds;
}

// Unblocking without an earlier block occurs when a selection transform closes; disconnecting a
// signal that was not connected has no effect.
void TransformationToolPrivate::BlockViewOperations(bool block)
{
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (!view)
        return;
    view->BlockLayerOrderOperations(block);
    view->BlockPathOrderOperations(block);
    view->BlockStylizationView(block);
    if (block)
        connect(view, &VNDocumentView::PanningEnabled, this, &TransformationToolPrivate::OnPanningEnabled,
                Qt::UniqueConnection);
    else
        disconnect(view, &VNDocumentView::PanningEnabled, this, &TransformationToolPrivate::OnPanningEnabled);
}

// Prepares everything a transformation needs and returns true only if all of it succeeded.
// SetActivated sets m_open afterwards, so each failure exit here has to undo its own steps:
// operations unblocked, handles deleted, document unlocked, thread's transformation ended.
bool TransformationToolPrivate::StartTransformation()
{
    if (!BeginDocumentLock())
        return false;
    m_cursorKind = 0;
    m_centerDrag = false;
    m_finished = false;
    m_pathTarget = false;
    m_pressed = false;
    FollowGesture();
    SetMode(RotateMode);
    m_dragKind = m_mode;
    // No handles means there is nothing to take hold of, so the start is given up before the
    // thread is involved.
    CreateHandles();
    if (m_nodes.empty())
    {
        EndDocumentLock();
        return false;
    }
    UpdateCursor(m_view->MapToScene(m_view->MapFromGlobal(QCursor::pos())));
    m_form.m_pCenterTransformParent->SetState(5);

    KLDocumentInterface* document = m_document;
    bool begun = false;
    try
    {
        begun = m_thread->BeginTransformation(m_view->GetView(), m_selectionTarget);
    }
    catch (...)
    {
        ShowBox(TransformationWarningBox, KLMdiArea::MainWindow(), tr("Init operation error"),
                tr("Cannot perform operation. Unexpected unknown error occurred."));
        DeleteHandles();
        EndDocumentLock();
        m_thread->EndTransformation();
        throw;
    }
    // A selection transform leaves the layer and path operations of the view available. The
    // blocking comes before the test of the result, so the failure branches below lift it again.
    if (!m_selectionTarget)
        BlockViewOperations(true);
    if (!begun)
    {
        ShowBox(TransformationWarningBox, KLMdiArea::MainWindow(), tr("Init operation error"),
                tr("Cannot perform operation. Unexpected error occurred."));
        BlockViewOperations(false);
        DeleteHandles();
        EndDocumentLock();
        m_thread->EndTransformation();
        return false;
    }
    m_transform = QTransform();
    m_oldTransform = QTransform();
    // The handles are placed at the top left corner of the target in document coordinates, while
    // the transformation itself starts as identity.
    QPointF origin;
    if (m_selectionTarget)
    {
        origin = document->GetSelectionGeometry().topLeft();
    }
    else if (m_pathTarget)
    {
        // CheckTarget accepted the path by its full bounds, but a chosen subpath can still be
        // empty, so the part that will be transformed is measured here.
        const QRectF bounds = SelectedPathRect();
        if (bounds.width() <= 0 || bounds.height() <= 0)
        {
            ShowBox(TransformationInformationBox, m_view->GetView(), tr("Varnex"),
                    tr("Cannot transform the path.\nSelected part of the path does not contain any pixels."));
            BlockViewOperations(false);
            DeleteHandles();
            EndDocumentLock();
            m_thread->EndTransformation();
            return false;
        }
        origin = bounds.topLeft();
    }
    else
    {
        const QModelIndexList layers = m_layerSelection ? m_layerSelection->selectedIndexes() : QModelIndexList();
        KLDocumentModel* model = m_view->GetView()->GetModel();
        if (!layers.isEmpty() && model)
        {
            // The model is addressed by row and the document by row plus one, so row 2 is the
            // document's layer 3.
            const uint row = uint(layers.first().row());
            origin = model->GetMaskSelected(row) ? model->GetMaskOffset(row) : model->GetLayerOffset(row);
            // When the document has a selection, the handles start at the selection's corner
            // instead of the layer's or mask's. Text layers are the exception and keep their own
            // offset.
            if (document->HasSelection() && document->GetLayerType(row + 1) != KLDocumentInterface::TextLayer)
                origin = document->GetSelectionGeometry().topLeft();
        }
    }
    MoveHandles(QPointF(), origin);
    // Cleared after the handles are placed, so that the starting position does not count as an
    // edit when IsAllowChange or ApplayClicked looks at the flag.
    m_changed = false;
    // From here on scene events pass through this object first; FinishTransformation removes the
    // filter.
    if (QGraphicsScene* scene = m_view->GetScene())
        scene->installEventFilter(this);
    ShowNumbers(0, 100, 100, 0, 0);
    VNToolBarManager::Activate(m_toolBar);
    VNToolWidgetManager::Activate(nullptr);
    // The hook is connected directly and not by way of m_open, which is still false at this point.
    SyncKeyHook(false);
    m_scaleEntry = 0;
    return true;
}

// The part of closing shared by the ways out once a transformation is open. It neither applies nor
// restores pixels, so the caller has to settle them first: EndTransformation ends the thread's
// work on them. Setting NoMode makes IsAllowChange agree to a tool switch without asking.
void TransformationToolPrivate::FinishTransformation()
{
    SyncKeyHook(true);
    m_selectionTarget = false;
    DeleteHandles();
    if (m_view)
    {
        BlockViewOperations(false);
        if (QGraphicsScene* scene = m_view->GetScene())
            scene->removeEventFilter(this);
    }
    EndDocumentLock();
    m_mode = NoMode;
    m_dragKind = NoMode;
    m_thread->EndTransformation();
    UncheckModeEntries();
    m_savedSubpaths.clear();
}

void TransformationToolPrivate::UncheckModeEntries()
{
    // Only the first five entries are modes; the rotate and flip commands behind them are not
    // checkable.
    QList<QAction*> entries = m_modeActions.mid(0, 5);
    entries << m_freeTransformActions.first();
    for (QAction* action : qAsConst(entries))
    {
        // The check marks are removed without emitting toggled.
        const QSignalBlocker blocker(action);
        action->setChecked(false);
    }
}

// Both flags are set before the action is unchecked, because unchecking can close the
// transformation through the activation signals. With m_changed cleared, IsAllowChange does not
// ask about unapplied work, and with m_finished set, SetActivated(false) skips its own
// RestoreSource.
void TransformationToolPrivate::CloseAndReturn()
{
    m_changed = false;
    m_finished = true;
    if (!m_view)
        return;
    m_action->SetChecked(false);
    // An action that was not checked closes nothing by itself.
    if (m_open)
        SetActivated(false);
    // The remembered action is forgotten only once it is active again; if the group refuses, the
    // pointer is kept and the failure is logged.
    if (m_previousAction)
    {
        if (VNToolGroupManager::Activate(m_previousAction))
            m_previousAction = nullptr;
        else
            KL_LOG_ERROR(TRANSFORMATION_TOOL_LOG_PATH, QStringLiteral("Deactivate a tool error"));
    }
}

// Only a false result is reported here; an exception passes on to the caller, which words its own
// message.
bool TransformationToolPrivate::RestoreOrWarn(const QString& text)
{
    if (m_thread->RestoreSource())
        return true;
    ShowBox(TransformationWarningBox, KLMdiArea::MainWindow(), tr("Operation error"), text);
    return false;
}

// Applies the corners' transformation, then closes. An unchanged transformation, a result that is
// too large and a failed application all fall back to restoring the source, and each of them still
// ends in CloseAndReturn.
void TransformationToolPrivate::ApplayClicked()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_thread)
    {
        const QString resetFailure = tr("Cannot reset the transformation. Unexpected error occurred.");
        const QString applyFailure = tr("Cannot transform the image. Unexpected error occurred.");
        // Names the step in progress, so the handler below can show the message that fits the call
        // that threw.
        QString failure = resetFailure;
        try
        {
            if (!m_changed)
            {
                RestoreOrWarn(resetFailure);
            }
            else
            {
                const QTransform transform = CornersTransform();
                // mapRect gives the upright rectangle around the transformed one: 100 by 50 turned
                // by 90 degrees becomes 50 by 100. Either side beyond three times the largest
                // document dimension refuses the result; a side exactly at the limit passes.
                const QRectF bounds = transform.mapRect(QRectF(QPointF(0, 0), m_initialSize));
                const double limit = 3.0 * KLDocumentInterface::MAX_DOC_DIMENSION;
                if (bounds.width() > limit || bounds.height() > limit)
                {
                    const QString text = m_pathTarget ? tr("Cannot transform the image. Result of transformation is infinity.")
                                                      : tr("Cannot transform the image. Result of transformation is infinity");
                    ShowBox(TransformationInformationBox, KLMdiArea::MainWindow(), tr("Operation incomplete"), text);
                    RestoreOrWarn(resetFailure);
                }
                else
                {
                    failure = applyFailure;
                    // A subpath index is passed only when a path is being transformed, and -1
                    // otherwise.
                    const bool applied = m_thread->ApplyTransformation(
                        transform, m_view ? m_view->GetHistory() : nullptr, m_pathTarget ? CurrentSubpath() : -1);
                    failure = resetFailure;
                    if (!applied)
                    {
                        ShowBox(TransformationWarningBox, KLMdiArea::MainWindow(), tr("Operation error"),
                                applyFailure);
                        RestoreOrWarn(resetFailure);
                    }
                }
            }
        }
        catch (...)
        {
            KL_LOG_UNKNOWN_EXCEPTION(TRANSFORMATION_TOOL_LOG_PATH);
            ShowBox(TransformationWarningBox, KLMdiArea::MainWindow(), tr("Operation error"),
                    failure + tr("\nApplication will stop!"));
            // The override cursors form a stack, so the one pushed at the top has to be popped on
            // this way out as well.
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        CloseAndReturn();
    }
    // Runs after the close, when m_selectionTarget is cleared, so the entries depend on the
    // selected layer or path again.
    EnableFreeTransform(CanFreeTransform());
    QGuiApplication::restoreOverrideCursor();
}

// Cancels the transformation. It serves the toolbar's cancel button, the Escape key, a change of
// view, a thread error and the "Do not apply" answer. If the source cannot be restored, the user
// is warned and the transformation is closed all the same.
void TransformationToolPrivate::ResetClicked()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_thread)
    {
        const QString resetFailure = tr("Cannot reset the transformation. Unexpected error occurred.");
        try
        {
            RestoreOrWarn(resetFailure);
        }
        catch (...)
        {
            KL_LOG_UNKNOWN_EXCEPTION(TRANSFORMATION_TOOL_LOG_PATH);
            ShowBox(TransformationWarningBox, KLMdiArea::MainWindow(), tr("Operation error"),
                    resetFailure + tr("\nApplication will stop!"));
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        CloseAndReturn();
    }
    EnableFreeTransform(CanFreeTransform());
    QGuiApplication::restoreOverrideCursor();
}

// This is the question the constructor hands to m_action. It returns true at once when nothing is
// open or nothing was changed. Otherwise the user decides, and by the time it returns true the
// transformation has been applied or reset.
bool TransformationToolPrivate::IsAllowChange()
{
    if (m_mode == NoMode || !m_changed)
        return true;
    // As in ShowBox, the keys that answer the box do not reach KeyPressed.
    SyncKeyHook(true);
    KLMessageBox box(KLMdiArea::MainWindow());
    box.setWindowTitle(tr("Varnex"));
    box.SetText(tr("Transformation has not been applied.\nHow do you want to proceed?"));
    box.AddButton(tr("Apply"), KLMessageBox::Yes);
    box.AddButton(tr("Do not apply"), KLMessageBox::No);
    box.AddButton(tr("Return back"), KLMessageBox::Cancel);
    box.SetDefaultButton(KLMessageBox::Yes);
    box.SetIcon(KLMessageBox::QuestionIcon);
    const int answer = box.Exec();
    SyncKeyHook(!m_open);
    // Closing the box without choosing counts as "Return back": the transformation stays open and
    // the switch is refused.
    if (answer != KLMessageBox::Yes && answer != KLMessageBox::No)
        return false;
    // The tool group is switching to the tool the user chose: the tool
    // active before the transformation does not come back.
    m_previousAction = nullptr;
    if (answer == KLMessageBox::Yes)
        ApplayClicked();
    else
        ResetClicked();
    return true;
}

void TransformationToolPrivate::KeyPressed(int key)
{
    if (!m_view)
        return;
    // While a number field has the focus, Enter and Escape belong to the editing of that number,
    // so the tool does not act on them.
    QLineEdit* const fields[] = {m_form.m_pXReferenceEdit, m_form.m_pYReferenceEdit, m_form.m_pHScaleEdit,
                                 m_form.m_pVScaleEdit,     m_form.m_pAngleEdit,      m_form.m_pHSkewEdit,
                                 m_form.m_pVSkewEdit};
    for (QLineEdit* field : fields)
    {
        if (field->hasFocus())
            return;
    }
    if (key == Qt::Key_Escape)
        ResetClicked();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ApplayClicked();
}

void TransformationToolPrivate::OnWantToClose(KLDocumentInterface* document)
{
    if (!m_open)
    {
        KL_LOG_ERROR(TRANSFORMATION_TOOL_LOG_PATH, QStringLiteral("Call a slot error."));
        return;
    }
    // A close request from a document other than the one in the current view is ignored.
    if (!m_view || document != m_view->GetDocument())
        return;
    m_finished = false;
    CloseAndReturn();
}

// The message box runs its own event loop, so more errors can arrive while it is open. They are
// only added to the list, and the first call, the one that sees a size of 1, shows the single box
// and cancels the transformation.
void TransformationToolPrivate::OnTransformationError(int code)
{
    m_pendingErrors << code;
    if (m_pendingErrors.size() > 1)
        return;
    // A drag in progress is ended before the box appears, because the box takes the mouse away
    // from the scene.
    if (m_pressed)
    {
        m_thread->PostLevelTransform(m_transform);
        EndDrag();
    }
    KL_LOG_ERROR(TRANSFORMATION_TOOL_LOG_PATH, QStringLiteral("error in transformation thread"));
    ShowBox(TransformationCriticalBox, KLMdiArea::MainWindow(), tr("Operation error"),
            tr("Cannot complete the transformation. Unexpected error occurred."));
    // Emptied before the reset, so that an error raised later is reported again.
    m_pendingErrors.clear();
    SyncKeyHook(!m_open);
    ResetClicked();
}

// While the view is being panned the handles cannot be selected and the centre cannot be dragged,
// so a mouse drag does not move them. Ending the panning sets the default cursor.
void TransformationToolPrivate::OnPanningEnabled(bool panning)
{
    for (const NodeEntry& entry : m_nodes)
        entry.node->setFlag(QGraphicsItem::ItemIsSelectable, !panning);
    if (m_centerItem)
        m_centerItem->setFlag(QGraphicsItem::ItemIsMovable, !panning);
    if (!panning && m_view)
        m_view->SetCursor(QCursor());
}

// The immediate operations' frame ---------------------------------------------------

void TransformationToolPrivate::RunImmediate(void (TransformationToolPrivate::*operation)(), bool selection,
                                             bool waitCursor)
{
    // Runs one operation, such as a rotation by 90 degrees, under the document lock without
    // opening the tool. The selection flag is set before CheckStart because CheckTarget reads it.
    // If the lock cannot be taken, the operation is skipped without a message.
    if (selection)
        m_selectionTarget = true;
    // Called on the normal way out and on the exception path, so the selection flag does not
    // outlive the operation.
    auto end = [this, selection] {
        if (selection)
        {
            m_selectionTarget = false;
            EnableSelectionEntries();
        }
    };
    if (CheckStart())
    {
        // Set after CheckStart, so a refusal is shown before the wait cursor appears.
        if (waitCursor)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try
        {
            if (BeginDocumentLock())
            {
                (this->*operation)();
                EndDocumentLock();
            }
        }
        catch (...)
        {
            // The document is unlocked and the cursor popped before the exception goes on. If the
            // lock was not taken, m_document is null and only the view's cursor is set.
            EndDocumentLock();
            if (waitCursor)
                QGuiApplication::restoreOverrideCursor();
            end();
            throw;
        }
        if (waitCursor)
            QGuiApplication::restoreOverrideCursor();
    }
    end();
}

// What the tool shows -------------------------------------------------------------

int TransformationToolPrivate::GetMode() const
{
    return m_mode;
}

int TransformationToolPrivate::GetDragKind() const
{
    return m_dragKind;
}

int TransformationToolPrivate::GetCursorKind() const
{
    return m_cursorKind;
}

bool TransformationToolPrivate::IsChanged() const
{
    return m_changed;
}

QWidget* TransformationToolPrivate::GetToolBar() const
{
    return m_toolBar;
}

const TransformationToolBarWidget& TransformationToolPrivate::GetForm() const
{
    return m_form;
}

// The menu has no parent and is deleted by the destructor, so callers must not delete it.
QMenu* TransformationToolPrivate::GetContextMenu() const
{
    return m_contextMenu;
}

// Entry 0 is "Free Transform", entries 1 to 5 are the modes in the order SetMode uses, and the
// commands follow.
QList<QAction*> TransformationToolPrivate::GetContextActions() const
{
    return m_contextActions;
}

// Entries 0 to 4 are the modes and 5 to 9 the rotate and flip commands; "Free Transform" is not
// among them, so an index here is one less than in the context list.
QList<QAction*> TransformationToolPrivate::GetModeActions() const
{
    return m_modeActions;
}

QAction* TransformationToolPrivate::GetFreeTransformAction() const
{
    return m_freeTransformActions.first();
}

QList<QAction*> TransformationToolPrivate::GetSelectionActions() const
{
    return m_selectionActions;
}

QGraphicsPathItem* TransformationToolPrivate::GetFrameItem() const
{
    return m_frameItem;
}

// Can be null, as OnPanningEnabled allows for.
CenterTransformItem* TransformationToolPrivate::GetCenterItem() const
{
    return m_centerItem;
}

// StartTransformation sets this to identity each time, so it describes the change since the
// transformation was opened.
QTransform TransformationToolPrivate::GetTransform() const
{
    return m_transform;
}

QPointF TransformationToolPrivate::GetReferencePoint() const
{
    return m_referencePoint;
}

// The thread object belongs to this class, which creates it in the constructor and deletes it in
// the destructor.
TransformationThread* TransformationToolPrivate::GetThread() const
{
    return m_thread;
}
