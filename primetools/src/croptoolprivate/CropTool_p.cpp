/*
 * Runs the crop tool as a two-state machine. In InitState the start bar is active and a first
 * rectangle can be drawn; EnterTransformState then locks the document, puts the crop frame on the
 * view and switches to the crop bar. LeaveTransformState undoes this, and applying, cancelling and
 * the clean-up of leftovers in EndLeftOvers go through it. Signals of the activation action reach
 * FollowActivation, which installs or removes the scene's event filter and the crop cursor. The
 * document lock and the disabled shortcuts form a pair, so both change only in LockDocument and
 * UnlockDocument.
 */
#include "CropTool_p.h"

#include "CropTool.h"
#include "ControlNode.h"
#include "CropOverlayItem.h"
#include "IDocumentView.h"
#include "KLCommonComboBox.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include <QtWidgets/QMainWindow>
#include "KLMessageBox.h"
#include "KeloAppKeyHook.h"
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"
#include "RectangleItem.h"
#include "VNActivateAction.h"
#include "VNIconHelper.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"
#include "centertransform/VNCenterTransformItem.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QMenu>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#define CROP_LOG_PATH "src/croptoolprivate/CropTool_p"

CropToolPrivate::CropToolPrivate(CropTool* owner)
    : QObject(owner)
    , m_owner(owner)
{
    m_action = new VNActivateActionByMember<CropToolPrivate>(this, &CropToolPrivate::IsAllowChange);
    // The action belongs to the public object, like every tool's action.
    m_action->setParent(owner);
    connect(m_action, &VNActivateAction::Toggled, this, &CropToolPrivate::OnExplicitlyActivated);
    connect(m_action, &VNActivateAction::ImplicitToggled, this, &CropToolPrivate::OnImplicitlyActivated);
    VNToolGroupManager::Add(m_action);

    // The bars come first: the colour swatch and the connections below use widgets that setupUi
    // creates.
    CreateToolBars();
    // Goes through the slot so that the stored colour and the swatch on the bar agree from the
    // start. There is no shield item yet, so nothing else is painted.
    CurrendShielColorChanged(QColor(128, 128, 128, 255));
    ConnectControls();
    CreateToolButton();
    CreateMenus();
}

CropToolPrivate::~CropToolPrivate()
{
    // Must run before the deletes below, because leaving a frame still unlocks the document and
    // activates the start bar.
    EndLeftOvers();
    if (m_view)
        FilterScene(false);
    // The entries were built from the transform menu and the image actions, so they go before the
    // menu is deleted.
    m_menuItems.clear();
    delete m_contextMenu;
    // The bars, the button and the transform menu are held by QPointer. If another owner has
    // already deleted one, data() gives null and the delete does nothing.
    delete m_startBar.data();
    delete m_cropBar.data();
    if (m_toolBox && m_toolButton)
        m_toolBox->RemoveButton(m_toolButton);
    delete m_toolButton.data();
    delete m_transformMenu.data();
    delete m_action;
}

void CropToolPrivate::CreateToolBars()
{
    m_startBar = new QWidget;
    m_startForm.setupUi(m_startBar);
    m_startBar->setWindowTitle(tr("Crop toolbar"));
    m_cropBar = new QWidget;
    m_cropForm.setupUi(m_cropBar);
    m_cropBar->setWindowTitle(tr("Crop toolbar"));
    VNToolBarManager::Add(m_startBar, m_startBar->windowTitle());
    VNToolBarManager::Add(m_cropBar, m_cropBar->windowTitle());
}

void CropToolPrivate::ConnectControls()
{
    connect(m_startForm.m_pSwapBtn, &QToolButton::clicked, this, &CropToolPrivate::SwapWidthAndHeight);
    connect(m_startForm.m_pClearBtn, &QToolButton::clicked, this, &CropToolPrivate::ClearProportions);
    connect(m_startForm.m_pFromImgBtn, &QToolButton::clicked, this, &CropToolPrivate::SetImageProportions);
    connect(m_cropForm.m_pShieldColor, &QToolButton::clicked, this, &CropToolPrivate::OnSelectShieldColor);
    connect(m_cropForm.m_pShieldChb, &QCheckBox::toggled, this, &CropToolPrivate::ActivateShieldColor);
    // The spin box and combo box signals are overloaded, so the version with the number has to be
    // picked by type.
    connect(m_cropForm.m_pOpacitySpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &CropToolPrivate::UpdateShadeOpacity);
    connect(m_cropForm.m_pCommitBtn, &QToolButton::clicked, this, &CropToolPrivate::CropApplay);
    connect(m_cropForm.m_pCancelBtn, &QToolButton::clicked, this, &CropToolPrivate::CropCancel);
    connect(m_cropForm.m_pGuideOverlay, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CropToolPrivate::GuidOverlayChanged);
    // Setting the angle from code fires this too, which is why EnterTransformState blocks the
    // signal while it resets the field.
    connect(m_cropForm.m_pAngle, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CropToolPrivate::AngleChanged);
    connect(m_cropForm.m_pToNewDocument, &QToolButton::clicked, this, &CropToolPrivate::OnCropToNewDocument);
}

void CropToolPrivate::CreateToolButton()
{
    m_toolButton = new OToolBoxButton(nullptr);
    connect(m_toolButton, &OToolBoxButton::LMousePressed, this, &CropToolPrivate::ToolButtonPressed);
    connect(m_toolButton, &OToolBoxButton::RMousePressed, this, &CropToolPrivate::ToolButtonPressed);
    m_toolButton->SetShortcut(QKeySequence(Qt::Key_C));
    auto* action = new QAction(tr("Crop tool"), m_owner);
    action->setCheckable(true);
    action->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:crop_tool.png")));
    action->setChecked(true);
    m_toolButton->setDefaultAction(action);
    // setDefaultAction gave the button the checked state of the action. The button starts
    // unchecked and is checked by FollowActivation.
    m_toolButton->setChecked(false);
}

void CropToolPrivate::CreateMenus()
{
    m_contextMenu = new QMenu;
    connect(m_contextMenu->addAction(tr("Crop")), &QAction::triggered, this, &CropToolPrivate::CropApplay);
    connect(m_contextMenu->addAction(tr("Cancel")), &QAction::triggered, this, &CropToolPrivate::CropCancel);

    m_menuIds = {2, 10, 2, 11, 2, 12, 2, 13, 2, 14};

    struct ImageEntry
    {
        QString text;
        void (CropToolPrivate::*slot)();
    };
    // The order matters: the first entry gets the shortcut and its own place in the menu, and the
    // rest go into the Transform submenu.
    const ImageEntry entries[] = {{tr("Reveal all"), &CropToolPrivate::RevealAll},
                                  {tr("Rotate 90 CCW"), &CropToolPrivate::Rotate90CCW},
                                  {tr("Rotate 90 CW"), &CropToolPrivate::Rotate90CW},
                                  {tr("Flip Vertical"), &CropToolPrivate::FlipV},
                                  {tr("Flip Horizontal"), &CropToolPrivate::FlipH}};
    for (const ImageEntry& entry : entries)
    {
        auto* action = new QAction(entry.text, this);
        // Stays disabled until SetDocumentView finds a document that is not locked.
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, entry.slot);
        m_imageActions << action;
    }
    m_imageActions.first()->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_R));
    m_transformMenu = new QMenu(tr("Transform"));
    // Starts at 1 because entry 0, "Reveal all", is inserted directly as a menu item below.
    // Entries 1 to 4 are the two rotations and the two flips.
    for (int i = 1; i < m_imageActions.size(); ++i)
        m_transformMenu->addAction(m_imageActions.at(i));

    auto* separator = new QAction(this);
    separator->setSeparator(true);
    auto* secondSeparator = new QAction(this);
    secondSeparator->setSeparator(true);
    m_menuItems.insert(MainMenuItem(m_imageActions.first(), {2, 1}));
    m_menuItems.insert(MainMenuItem(separator, {2, 2}));
    m_menuItems.insert(MainMenuItem(m_transformMenu, {2, 4}));
    m_menuItems.insert(MainMenuItem(secondSeparator, {2, 5}));
}

// Activation --------------------------------------------------------------

bool CropToolPrivate::SetActivated(bool on)
{
    // A second switch-on must not run the code below, or the crop cursor would be saved as the one
    // to restore later.
    if (on && m_activated)
        return true;
    if (on)
    {
        // Comes before the state is reset, since EndLeftOvers reads m_cropState to tell whether a
        // frame must be ended.
        EndLeftOvers();
        m_cropState = InitState;
        if (m_view)
        {
            // A view with this state bit set refuses the tool. The return comes before the filter
            // and the cursor are touched, and m_activated stays false.
            if (m_view->GetState() & 1u)
                return false;
            FilterScene(true);
            // The view's own cursor has to be read before SetCropCursor replaces it.
            m_savedCursor = m_view->GetCursor();
            SetCropCursor();
        }
    }
    else if (m_activated && m_view)
    {
        FilterScene(false);
        m_view->SetCursor(m_savedCursor);
    }
    // Activation also succeeds without a view; SetDocumentView then installs the filter and the
    // cursor when a view arrives.
    m_activated = on;
    return true;
}

bool CropToolPrivate::IsActivated() const
{
    return m_activated;
}

VNActivateAction* CropToolPrivate::GetActivateAction() const
{
    return m_action;
}

void CropToolPrivate::AttachToolBox(OToolBoxWidget* toolBox)
{
    if (toolBox == m_toolBox)
        return;
    // The button leaves the old box before it joins the new one. A null toolBox therefore just
    // detaches it.
    if (m_toolBox && m_toolButton)
        m_toolBox->RemoveButton(m_toolButton);
    m_toolBox = toolBox;
    if (m_toolBox && m_toolButton)
        m_toolBox->AddToolButton(m_toolButton, 4);
}

void CropToolPrivate::OnExplicitlyActivated(bool)
{
    FollowActivation();
}

void CropToolPrivate::OnImplicitlyActivated(bool)
{
    FollowActivation();
}

// Reads the state from the action and ignores the signal's argument, so both signals can share it.
// Unchecked: the button is released and the tool deactivated. Checked and implicitly checked:
// SetActivated switches the tool on. Checked but not implicitly: the button and the start bar show
// the tool, yet the scene is not filtered, because control falls through to Deactivate.
void CropToolPrivate::FollowActivation()
{
    if (m_action->IsChecked())
    {
        if (m_toolButton)
            m_toolButton->setChecked(true);
        VNToolWidgetManager::Activate(nullptr);
        VNToolBarManager::Activate(m_startBar);
        if (m_action->IsImplicitlyChecked())
        {
            SetActivated(true);
            return;
        }
    }
    else if (m_toolButton)
    {
        m_toolButton->setChecked(false);
    }
    Deactivate();
}

// Takes back only the event filter and the cursor. A frame and its document lock are not touched
// here; IsAllowChange asks about them beforehand, and EndLeftOvers ends what remains at the next
// activation or view change.
void CropToolPrivate::Deactivate()
{
    // The saved cursor belongs to the view only while the tool is active, so it is not written
    // back otherwise.
    if (m_activated && m_view)
    {
        FilterScene(false);
        m_view->SetCursor(m_savedCursor);
    }
    m_activated = false;
}

// Asks the group manager for the switch and leaves m_activated alone; that follows when the
// action's signals reach FollowActivation.
void CropToolPrivate::ToolButtonPressed(OToolBoxButton*)
{
    if (!m_action->IsChecked())
        VNToolGroupManager::Activate(m_action);
}

// Works on the scene of the current m_view, so a caller must switch the filter off before it
// replaces m_view. Repeated calls do no harm: Qt keeps one entry per filter object and ignores the
// removal of one that is not installed.
void CropToolPrivate::FilterScene(bool on)
{
    QGraphicsScene* scene = m_view ? m_view->GetScene() : nullptr;
    if (!scene)
        return;
    if (on)
        scene->installEventFilter(this);
    else
        scene->removeEventFilter(this);
}

void CropToolPrivate::SetCropCursor()
{
    if (m_view)
        m_view->SetCursor(QCursor(QPixmap(QStringLiteral("theme:crop_tool_cursor.png")), 7, 7));
}

// Views and document locks ---------------------------------------------------

bool CropToolPrivate::SetDocumentView(IDocumentView* view)
{
    // Setting the same view again leaves a frame on it untouched.
    if (view == m_view)
        return true;
    // Must run while m_view is still the old view, because the view lock is released on that view.
    EndLeftOvers();
    // Null if the document has been destroyed meanwhile, in which case Qt has already dropped its
    // connections.
    if (m_viewDocument)
    {
        disconnect(m_viewDocument, &KLDocumentInterface::Locked, this, &CropToolPrivate::DocumentLocked);
        disconnect(m_viewDocument, &KLDocumentInterface::Unlocked, this, &CropToolPrivate::DocumentUnlocked);
    }
    m_viewDocument = nullptr;
    if (m_activated)
    {
        if (m_view)
        {
            FilterScene(false);
            m_view->SetCursor(m_savedCursor);
        }
        // Cleared so that the old view's cursor cannot be put on the new one.
        m_savedCursor = QCursor();
        m_view = view;
        m_cropState = InitState;
        if (m_view)
        {
            if (m_view->GetState() & 1u)
                return false;
            FilterScene(true);
            m_savedCursor = m_view->GetCursor();
            SetCropCursor();
        }
    }
    else
    {
        // While the tool is inactive the view is only remembered; SetActivated installs the filter
        // and the cursor later.
        m_view = view;
    }
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (document)
    {
        m_viewDocument = document;
        connect(document, &KLDocumentInterface::Locked, this, &CropToolPrivate::DocumentLocked);
        connect(document, &KLDocumentInterface::Unlocked, this, &CropToolPrivate::DocumentUnlocked);
        // The signals report only later changes, so the present lock state has to be read once
        // here.
        EnableImageActions(!document->GetLockState());
    }
    else
    {
        EnableImageActions(false);
    }
    return true;
}

void CropToolPrivate::EnableImageActions(bool on)
{
    for (QAction* action : qAsConst(m_imageActions))
        action->setEnabled(on);
    m_startForm.m_pFromImgBtn->setEnabled(on);
}

void CropToolPrivate::DocumentLocked()
{
    EnableImageActions(false);
}

void CropToolPrivate::DocumentUnlocked()
{
    EnableImageActions(true);
}

// Ends an unfinished first rectangle or a frame, then the view lock. With nothing left over it
// changes nothing, so it can be called before any change of view or activation.
void CropToolPrivate::EndLeftOvers()
{
    // The document has been locked since the press that started the rectangle, so the band and the
    // lock go together.
    if (m_rubberBand)
    {
        delete m_rubberBand.data();
        UnlockDocument();
    }
    // Any one trace of a frame is enough, so that a partly removed frame is cleared as well.
    if (m_cropState == TransformState || !m_nodes.empty() || m_frameItem)
        LeaveTransformState();
    ReleaseViewLock("Unlock view failed.");
}

// Returns false for a null document or a refused lock, and then changes nothing. Shortcuts are
// disabled only once the lock is held, which keeps them in step with UnlockDocument.
bool CropToolPrivate::LockDocument(KLDocumentInterface* document)
{
    if (!document || !document->Lock())
        return false;
    m_lockedDocument = document;
    KeloAppKeyHook::instance()->DisableAllRegisteredShortcuts();
    return true;
}

void CropToolPrivate::UnlockDocument()
{
    // Without a held lock this returns at once, so the shortcuts are not enabled a second time.
    if (!m_lockedDocument)
        return;
    // After a failed unlock m_lockedDocument is kept and the shortcuts stay disabled, so that a
    // later call can try again.
    if (!m_lockedDocument->Unlock())
    {
        KL_LOG_ERROR(CROP_LOG_PATH, QStringLiteral("Error to unlock the document"));
        return;
    }
    m_lockedDocument = nullptr;
    KeloAppKeyHook::instance()->EnableAllRegisteredShortcuts();
}

void CropToolPrivate::ReleaseViewLock(const char* failure)
{
    if (!m_viewLockHeld)
        return;
    // The owner is passed to identify the holder of the lock. If the view refuses, the flag stays
    // set for another try; without a view only the flag is cleared.
    if (m_view && !m_view->Unlock(m_owner))
    {
        KL_LOG_ERROR(CROP_LOG_PATH, QLatin1String(failure));
        return;
    }
    m_viewLockHeld = false;
}

// Settings -------------------------------------------------------------------

QList<int> CropToolPrivate::GetMenuIds() const
{
    return m_menuIds;
}

std::set<MainMenuItem> CropToolPrivate::GetMenuItems() const
{
    return m_menuItems;
}

// Questions, the transform state and the apply step ----------------------------

int CropToolPrivate::AskLeave(const QString& noText)
{
    // Returns the result of Exec. Callers word only the No button: "Leave without cropping" on a
    // tool change, "Do not crop" when the document wants to close.
    KLMessageBox box(KLMdiArea::MainWindow());
    box.setWindowTitle(tr("Varnex"));
    box.SetText(tr("You are about to leave cropping without applying it.\nHow do you want to proceed?"));
    box.AddButton(tr("Crop"), KLMessageBox::Yes);
    box.AddButton(noText, KLMessageBox::No);
    box.AddButton(tr("Return back"), KLMessageBox::Cancel);
    box.SetDefaultButton(KLMessageBox::Yes);
    box.SetIcon(KLMessageBox::QuestionIcon);
    return box.Exec();
}

bool CropToolPrivate::IsAllowChange()
{
    // While the first rectangle is being drawn the document is locked by that press, so the tool
    // may not change until the release.
    if (m_cropState == InitState && m_rubberBand)
        return false;
    if (m_cropState != TransformState)
        return true;
    const int answer = AskLeave(tr("Leave without cropping"));
    // A result of 0 counts as Cancel: the frame stays and the change is refused.
    if (answer == KLMessageBox::Cancel || answer == 0)
        return false;
    // The change is allowed only if the crop succeeds. Otherwise the warning is shown and the
    // frame stays for correction.
    if (answer == KLMessageBox::Yes)
        return ApplyCrop();
    LeaveTransformState();
    return true;
}

void CropToolPrivate::OnWantToClose(KLDocumentInterface*)
{
    // The signal is connected only while a frame is on the view, so a call to an inactive tool is
    // logged as an error.
    if (!m_activated)
    {
        KL_LOG_ERROR(CROP_LOG_PATH, QStringLiteral("Error to call slot."));
        return;
    }
    if (m_cropState != TransformState)
        return;
    // Any answer other than Yes or No leaves the frame and its document lock as they are.
    const int answer = AskLeave(tr("Do not crop"));
    if (answer == KLMessageBox::Yes)
        CropApplay();
    else if (answer == KLMessageBox::No)
        LeaveTransformState();
}

// The hook is connected for the time of a frame. Escape drops the frame without a question; Return
// and the keypad's Enter apply it.
void CropToolPrivate::KeyPressed(int key)
{
    if (m_cropState != TransformState)
        return;
    if (key == Qt::Key_Escape)
        LeaveTransformState();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        CropApplay();
}

// Slot form for the button, the menu entry and the Enter key. The result can be dropped because
// ApplyCrop itself reports a failure.
void CropToolPrivate::CropApplay()
{
    ApplyCrop();
}

void CropToolPrivate::CropCancel()
{
    LeaveTransformState();
}

// Leaves the transform state only after Crop succeeded. On failure the frame and the lock remain,
// so the user can move the corners and try again.
bool CropToolPrivate::ApplyCrop()
{
    if (Crop())
    {
        LeaveTransformState();
        return true;
    }
    KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Varnex"),
                          tr("Cannot crop. The corners are not properly selected."), KLMessageBox::Close,
                          KLMessageBox::Close);
    return false;
}

void CropToolPrivate::EnterTransformState(const QRect& r)
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    // Also covers a missing view: document is null then and the lock fails, so m_view can be used
    // without a test further down.
    if (!LockDocument(document))
        return;
    m_pressedNode = -1;
    m_centerPressed = false;
    m_centerFollowsFrame = true;
    m_cursorKind = ArrowCursor;
    m_dragMode = DragPending;

    m_cropForm.m_pDeleteChb->setEnabled(true);
    m_cropForm.m_pHideChb->setEnabled(true);
    m_cropForm.m_pWidth->setValue(r.width());
    m_cropForm.m_pHeight->setValue(r.height());
    {
        // The angle field is connected to AngleChanged. Without the blocker the reset to 0 would
        // be taken for a rotation before the new frame exists.
        const QSignalBlocker blocker(m_cropForm.m_pAngle);
        m_cropForm.m_pAngle->setValue(0);
    }
    VNToolBarManager::Activate(m_cropBar);

    BuildFrame(r);
    if (m_cropForm.m_pShieldChb->isChecked())
        CreateShield();
    // Set after the frame is built, so that code testing for this state finds a complete frame.
    m_cropState = TransformState;

    m_keyHook = KeloAppKeyHook::instance();
    // The unique connection keeps a key press from being handled twice if an earlier connection is
    // still there.
    connect(m_keyHook, &KeloAppKeyHook::KeyPressed, this, &CropToolPrivate::KeyPressed, Qt::UniqueConnection);

    m_view->SetCursor(QCursor());
    connect(document, &KLDocumentInterface::WantToClose, this, &CropToolPrivate::OnWantToClose,
            Qt::UniqueConnection);
    // Takes the pointer from screen to view to scene coordinates, so the cursor is right at once
    // and not only after the next mouse move.
    UpdateHoverCursor(m_view->MapToScene(m_view->MapFromGlobal(QCursor::pos())));
}

void CropToolPrivate::LeaveTransformState()
{
    // Kept in a local because UnlockDocument clears m_lockedDocument, while the disconnect at the
    // end still needs the document.
    KLDocumentInterface* document = m_lockedDocument;
    UnlockDocument();
    if (m_viewLockHeld)
        ReleaseViewLock("Unlock view failed.");
    DeleteFrame();
    m_cropState = InitState;
    VNToolBarManager::Activate(m_startBar);
    if (m_keyHook)
        disconnect(m_keyHook, &KeloAppKeyHook::KeyPressed, this, &CropToolPrivate::KeyPressed);
    m_keyHook = nullptr;
    if (document)
        disconnect(document, &KLDocumentInterface::WantToClose, this, &CropToolPrivate::OnWantToClose);
    // The crop cursor returns only while the tool is active; an inactive tool has already given
    // the view its own cursor back.
    if (m_view && m_activated)
        SetCropCursor();
}

void CropToolPrivate::OnFrameSceneDestroyed()
{
    // The view went with its items; what is left is the lock and the bars.
    m_nodes.clear();
    // The scene deletes its items, and these plain pointers would dangle. They are cleared before
    // LeaveTransformState, which calls DeleteFrame.
    m_frameItem = nullptr;
    m_overlayItem = nullptr;
    m_shieldItem = nullptr;
    m_frameScene = nullptr;
    if (m_cropState == TransformState)
        LeaveTransformState();
}

// The start bar and the shield colour ------------------------------------------

void CropToolPrivate::SwapWidthAndHeight()
{
    // The old width is saved first because the next line overwrites it: 4 by 3 becomes 3 by 3,
    // then 3 by 4.
    const int width = m_startForm.m_pWidthSpn->value();
    m_startForm.m_pWidthSpn->setValue(m_startForm.m_pHeightSpn->value());
    m_startForm.m_pHeightSpn->setValue(width);
}

void CropToolPrivate::ClearProportions()
{
    m_startForm.m_pWidthSpn->setValue(0);
    m_startForm.m_pHeightSpn->setValue(0);
}

void CropToolPrivate::SetImageProportions()
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return;
    // The size goes in unreduced: an 800 by 600 document gives 800 and 600, not 4 and 3. The spin
    // boxes limit it to their own range.
    const QSize size = document->GetSize();
    m_startForm.m_pWidthSpn->setValue(size.width());
    m_startForm.m_pHeightSpn->setValue(size.height());
}

// Without a shield on the scene only the stored colour and the swatch change; an existing shield
// is repainted at once.
void CropToolPrivate::CurrendShielColorChanged(QColor color)
{
    m_shieldColor = color;
    QPixmap swatch(m_cropForm.m_pShieldColor->iconSize());
    swatch.fill(color);
    m_cropForm.m_pShieldColor->setIcon(QIcon(swatch));
    if (m_shieldItem)
        m_shieldItem->setBrush(QBrush(color, Qt::SolidPattern));
}

// What the tool shows ------------------------------------------------------------

QWidget* CropToolPrivate::GetStartToolBar() const
{
    return m_startBar;
}

QWidget* CropToolPrivate::GetCropToolBar() const
{
    return m_cropBar;
}

OToolBoxButton* CropToolPrivate::GetToolButton() const
{
    return m_toolButton.data();
}

QMenu* CropToolPrivate::GetContextMenu() const
{
    return m_contextMenu;
}

QList<QAction*> CropToolPrivate::GetImageActions() const
{
    return m_imageActions;
}

int CropToolPrivate::GetCropState() const
{
    return m_cropState;
}

int CropToolPrivate::GetDragMode() const
{
    return m_dragMode;
}

int CropToolPrivate::GetCursorKind() const
{
    return m_cursorKind;
}

QColor CropToolPrivate::GetShieldColor() const
{
    return m_shieldColor;
}

KLDocumentInterface* CropToolPrivate::GetLockedDocument() const
{
    return m_lockedDocument;
}

// The list keeps the order and length of m_nodes. A node that has been destroyed appears as null,
// so callers have to check each entry.
std::vector<ControlNode*> CropToolPrivate::GetNodes() const
{
    std::vector<ControlNode*> nodes;
    for (const QPointer<ControlNode>& node : m_nodes)
        nodes.push_back(node.data());
    return nodes;
}

QPolygonF CropToolPrivate::GetReferenceQuad() const
{
    return m_reference;
}

QGraphicsPathItem* CropToolPrivate::GetFrameItem() const
{
    return m_frameItem;
}

QGraphicsPathItem* CropToolPrivate::GetShieldItem() const
{
    return m_shieldItem;
}

QGraphicsPathItem* CropToolPrivate::GetOverlayItem() const
{
    return m_overlayItem;
}

VNCenterTransformItem* CropToolPrivate::GetCenterItem() const
{
    return m_centerItem;
}

// Reads null as soon as the band is deleted, since it is held by QPointer.
RectangleItem* CropToolPrivate::GetRubberBand() const
{
    return m_rubberBand;
}
