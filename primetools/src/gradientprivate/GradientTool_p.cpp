// The gradient tool's inner object: construction and end, settings, the
// published gradient, activation, the view binding, the cursor and the
// document lock.

#include "GradientTool_p.h"

#include "GradientPictures.h"
#include "GradientTool.h"
#include "GradientToolForms.h"
#include "ITool.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KeloAppKeyHook.h"
#include "KeloPopupDialog.h"
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNCMSManager.h"
#include "VNDocumentView.h"
#include "VNToolBarManager.h"
#include "VNToolGroupManager.h"
#include "VNToolWidgetManager.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QPixmap>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include "KLCommonComboBox.h"
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>

namespace
{
// LoadSettings and SaveSettings share these keys; a changed key makes the value already stored
// under the old one unreachable.
const char* const GradientTypeKey = "GradientTool/Type";
const char* const GradientRepeatKey = "GradientTool/Repeat";
const char* const GradientDrawOutsideKey = "GradientTool/DrawOutside";
const char* const GradientIndexKey = "GradientTool/Index";
const char* const GradientActiveKey = "GradientTool/Active";

// Either bit on the selected layer keeps CanDraw from allowing the tool: flags 0x2, 0x8 or 0xA are
// refused, while 0x4 alone passes.
constexpr uint GradientLockImagePixels = 0x2;
constexpr uint GradientLockAll = 0x8;
constexpr int GradientToolButtonPosition = 15;
} // namespace

// The watcher is declared before m_job in the class, so it already exists when the completion
// object receives it.
GradientPrivate::GradientPrivate(QObject* parent)
    : QObject(parent)
    , m_jobWatcher(new QFutureWatcher<GradientJobResult>(this))
    , m_job(m_jobWatcher, &GradientPrivate::JobStep, JobTexts(), [this] { EndJob(); })
{
    m_transparencyBrush.setTexture(GradientCheckerboard(8));
    UpdateEditorBrush();

    m_gradientListModel = new QStandardItemModel();

    // The action gets IsAllowChange as its callback, which is how a dragged line can hold the tool
    // in place.
    m_activateAction = new VNActivateActionByMember<GradientPrivate>(this, &GradientPrivate::IsAllowChange);
    VNToolGroupManager::Add(m_activateAction);
    connect(m_activateAction, &VNActivateAction::ImplicitToggled, this, &GradientPrivate::OnImplicitlyActivated);
    connect(m_activateAction, &VNActivateAction::Toggled, this, &GradientPrivate::OnExplicitlyActivated);

    InitGradientList();
    CreateToolWidget();
    SetUpGradientDialog();
    CreateToolBar();
    CreateToolButton();

    m_pickerCursor = QCursor(QPixmap(QStringLiteral("theme:picker.png")), 1, 15);
    // Comes after CreateToolBar because the type is read from the toolbar's combo box when that
    // form exists.
    PublishCurrentGradient();

    connect(m_jobWatcher, &QFutureWatcher<GradientJobResult>::resultReadyAt, this, &GradientPrivate::OnJobReady);
    connect(m_jobWatcher, &QFutureWatcher<GradientJobResult>::finished, this, &GradientPrivate::OnJobFinished);
}

GradientPrivate::~GradientPrivate()
{
    // A running job still reads its document: it ends here and its step is
    // recorded, so neither the change nor a lock is lost with the tool.
    m_job.Finish(true);
    // Cuts the watcher's signals to this object before the members their slots rely on are torn
    // down.
    m_jobWatcher->disconnect(this);
    if (m_progressDialog)
    {
        m_progressDialog->close();
        m_progressDialog->deleteLater();
        m_progressDialog = nullptr;
    }
    if (m_progressTimer != -1)
        killTimer(m_progressTimer);
    AttachScene(nullptr);
    DestroyGradientDialog();
    delete m_toolWidget;
    delete m_toolBar;
    delete m_typeMenu;
    delete m_toolButton;
    // The list model was created without a parent, so nothing else deletes it.
    delete m_gradientListModel;
    delete m_activateAction;
}

// The pointer leads into the vector's own storage, so it must not be kept across a change of the
// list. With three gradients, the indexes 0 to 2 give an entry, while -1 and 3 give null.
GradientPrivate::Gradient* GradientPrivate::CurrentGradient()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_gradients.size())
        return nullptr;
    return &m_gradients[m_currentIndex];
}

// Settings --------------------------------------------------------------------

void GradientPrivate::LoadSettings()
{
    const int type = VNApplication::GetUserValue(QLatin1String(GradientTypeKey), 0).toInt();
    // The action array starts out filled with nulls, hence the test for each entry. A stored type
    // of 2 checks the third action and unchecks the others.
    for (int k = 0; k < int(m_typeActions.size()); ++k)
    {
        if (m_typeActions[size_t(k)])
            m_typeActions[size_t(k)]->setChecked(k == type);
    }
    if (m_toolBarForm)
    {
        m_toolBarForm->m_pGradientTBRepeatSpin->setValue(
            VNApplication::GetUserValue(QLatin1String(GradientRepeatKey), 1).toInt());
        m_toolBarForm->m_pGradientTBDrawOutsideCheck->setChecked(
            VNApplication::GetUserValue(QLatin1String(GradientDrawOutsideKey), true).toBool());
    }
    const int row = VNApplication::GetUserValue(QLatin1String(GradientIndexKey), 0).toInt();
    // A view has no selection model until it has been given a model. A stored row beyond the list
    // gives an invalid index here, not a wrong entry.
    if (m_gradientListView && m_gradientListView->selectionModel())
        m_gradientListView->setCurrentIndex(m_gradientListModel->index(row, 0));
    if (m_activateAction)
    {
        const bool active = VNApplication::GetUserValue(QLatin1String(GradientActiveKey), false).toBool();
        m_activateAction->SetChecked(active);
        if (m_toolButton)
            m_toolButton->setChecked(active);
    }
}

// Needs the activate action to exist; the toolbar and the list view may be missing.
void GradientPrivate::SaveSettings()
{
    VNApplication::SetUserValue(QLatin1String(GradientActiveKey), m_activateAction->IsChecked());
    VNApplication::SetUserValue(QLatin1String(GradientTypeKey), m_gradientType);
    // Without the toolbar the repeat count and the outside switch are not written, so the values
    // stored earlier stay.
    if (m_toolBarForm)
    {
        VNApplication::SetUserValue(QLatin1String(GradientRepeatKey), m_toolBarForm->m_pGradientTBRepeatSpin->value());
        VNApplication::SetUserValue(QLatin1String(GradientDrawOutsideKey),
                                    m_toolBarForm->m_pGradientTBDrawOutsideCheck->isChecked());
    }
    // A list view without a current entry gives row -1, and that is what gets stored.
    const int row = m_gradientListView ? m_gradientListView->currentIndex().row() : m_currentIndex;
    VNApplication::SetUserValue(QLatin1String(GradientIndexKey), row);
}

// The published gradient ------------------------------------------------------

QGradientStops GradientPrivate::ToGradientStops(const Gradient& gradient)
{
    QGradientStops stops;
    stops.reserve(gradient.size());
    // The effective colour is resolved now, so the result is a snapshot that later edits of the
    // gradient do not reach.
    for (const GradientStop& stop : gradient)
        stops.append(QGradientStop(stop.position, stop.EffectiveColor()));
    return stops;
}

// Sets only the kind and the stops; start, end, centre and radius stay at Qt's defaults for the
// caller to set. The result is null for an unknown type as well as for a missing current gradient.
QGradient* GradientPrivate::CreateCurrentGradient()
{
    const Gradient* current = CurrentGradient();
    if (!current)
        return nullptr;
    const int type = m_toolBarForm ? m_toolBarForm->m_pGradientTBTypeCombo->currentIndex() : m_gradientType;
    QGradient* gradient = nullptr;
    switch (type)
    {
    case 0:
    case 2:
        // The rectangular type has no brush of its own.
        gradient = new QLinearGradient;
        break;
    case 1:
        gradient = new QRadialGradient;
        break;
    case 3:
        gradient = new QConicalGradient;
        break;
    // Reached for instance with -1, the index of a combo box without a selection. Nothing has been
    // allocated yet, so returning here leaks nothing.
    default:
        return nullptr;
    }
    gradient->setStops(ToGradientStops(*current));
    return gradient;
}

// Takes ownership of the new gradient and frees it on return; the brush holds its own copy. When
// there is no gradient to publish, the application keeps the one it had.
void GradientPrivate::PublishCurrentGradient()
{
    std::unique_ptr<QGradient> gradient(CreateCurrentGradient());
    if (gradient)
        VNApplication::SetGradient(QBrush(*gradient));
}

// Activation --------------------------------------------------------------------

void GradientPrivate::OnExplicitlyActivated(bool on)
{
    UpdatePreviews();
    OnImplicitlyActivated(on);
}

// The argument is ignored: the state comes from the action itself, so both signals end in the same
// result.
void GradientPrivate::OnImplicitlyActivated(bool)
{
    // The lookup by interface id returns the address of the parent's ITool part, or null if it has
    // none. Casting the QObject pointer straight to ITool would not adjust the address under
    // multiple inheritance.
    ITool* tool = parent() ? static_cast<ITool*>(parent()->qt_metacast("ITool/1.0")) : nullptr;
    if (m_activateAction->IsChecked())
    {
        if (m_toolButton)
            m_toolButton->setChecked(true);
        VNToolWidgetManager::Activate(m_toolWidget);
        VNToolBarManager::Activate(m_toolBar);
        if (tool)
            tool->SetActivated(m_activateAction->IsImplicitlyChecked());
        return;
    }
    if (m_toolButton)
        m_toolButton->setChecked(false);
    if (tool)
        tool->SetActivated(false);
}

// Pressing the button of a tool that is already active changes nothing. Otherwise the request goes
// through the group manager, and the button's checked state follows in OnImplicitlyActivated.
void GradientPrivate::ToolButtonPressed(OToolBoxButton*)
{
    if (!m_activateAction->IsChecked())
        VNToolGroupManager::Activate(m_activateAction);
}

bool GradientPrivate::IsAllowChange()
{
    // A line on the canvas keeps the tool.
    return !m_lineItem;
}

// View binding ------------------------------------------------------------------

void GradientPrivate::SetDocumentView(IDocumentView* view)
{
    if (view == m_view)
        return;
    // Reset first, so that a view without a document, or a missing colour manager, does not leave
    // the previous document's transform in use.
    m_colorTransform = VNCMSTransform();
    m_view = view;
    KLDocumentInterface* document = view ? view->GetDocument() : nullptr;
    if (document)
    {
        // The transform leads from the working RGB profile to the document's own profile.
        if (VNCMSManager* manager = VNCMSManager::GetInstance())
            m_colorTransform =
                VNCMSTransform(manager->GetRGBProfile(manager->GetWorkingRGBIndex()), document->GetICCProfile());
    }
    // The picker reads the document's pixels.
    if (m_gradientDialog)
    {
        if (auto* picker = m_gradientDialog->findChild<QAbstractButton*>(QStringLiteral("m_pEditTabPickUpBtn")))
            picker->setEnabled(document != nullptr);
    }
}

// Null only detaches. The button leaves the old box before it enters the new one; a box deleted
// meanwhile reads as null here and is skipped.
void GradientPrivate::AttachToolBox(OToolBoxWidget* toolBox)
{
    if (toolBox == m_toolBox)
        return;
    if (m_toolBox)
        m_toolBox->RemoveButton(m_toolButton);
    m_toolBox = toolBox;
    if (toolBox)
        toolBox->AddToolButton(m_toolButton, GradientToolButtonPosition);
}

// Cursor --------------------------------------------------------------------------

void GradientPrivate::OnSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    UpdateCursor();
}

void GradientPrivate::OnMaskSelectionChanged(bool)
{
    UpdateCursor();
}

// The flags passed in are not needed, since CanDraw reads the current ones from the model.
void GradientPrivate::OnLayerLocksChanged(uint, uint)
{
    UpdateCursor();
}

void GradientPrivate::PickUpBtnToggled(bool on)
{
    // Must be set before the call below, which chooses the cursor by it.
    m_pickUpMode = on;
    UpdateCursor();
}

// The order sets the priority: picking a colour wins even over a locked layer, but only while the
// dialog is visible. After that, CanDraw decides between the gradient cursor and the forbidden
// one.
void GradientPrivate::UpdateCursor()
{
    if (m_pickUpMode && m_gradientDialog && m_gradientDialog->isVisible())
        SetViewCursor(m_pickerCursor);
    else if (CanDraw())
        SetViewCursor(QCursor(QPixmap(QStringLiteral("theme:gradient_cursor.png")), 7, 7));
    else
        SetViewCursor(QCursor(Qt::ForbiddenCursor));
}

// True for exactly one selected layer that carries neither lock bit and is either of type 0 or has
// its mask selected.
bool GradientPrivate::CanDraw()
{
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!model || !selection)
        return false;
    const QModelIndexList indexes = selection->selectedIndexes();
    if (indexes.size() != 1)
        return false;
    const uint row = uint(indexes.first().row());
    if (model->GetLockFlags(row) & (GradientLockImagePixels | GradientLockAll))
        return false;
    KLDocumentInterface* document = model->GetDocument();
    // The model counts layers from 0 but the document index is one higher, so row 2 is asked for
    // as layer 3. The mask test takes the model's row again.
    return !document || int(document->GetLayerType(row + 1)) == 0 || model->GetMaskSelected(row);
}

void GradientPrivate::SetViewCursor(const QCursor& cursor)
{
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (!view)
        return;
    // The cursor is saved once per view. Saving on every call would record the tool's own cursor
    // as the one to restore. On a change of view, the earlier view gets its cursor back first.
    if (!m_viewCursorSaved || view != m_cursorView)
    {
        RestoreViewCursor();
        m_savedViewCursor = view->cursor();
        m_viewCursorSaved = true;
        m_cursorView = view;
    }
    view->setCursor(cursor);
}

void GradientPrivate::RestoreViewCursor()
{
    if (!m_viewCursorSaved)
        return;
    // The guarded pointer is null if the view has been destroyed; the saved state is cleared even
    // then, so that the next view starts afresh.
    if (m_cursorView)
        m_cursorView->setCursor(m_savedViewCursor);
    m_savedViewCursor = QCursor();
    m_viewCursorSaved = false;
    m_cursorView = nullptr;
}

// Document lock -----------------------------------------------------------------

void GradientPrivate::LockDocument()
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    // The lock does not nest: a second call while it is held does nothing, and one UnlockDocument
    // releases it.
    if (!document || m_documentLocked)
        return;
    if (document->Lock())
    {
        // Remembered separately because m_view may show another document by the time of the
        // unlock.
        m_lockedDocument = document;
        m_documentLocked = true;
        // With its signals blocked, the button cannot announce a press while the document is
        // locked.
        if (m_toolButton)
            m_toolButton->blockSignals(true);
        m_view->Lock(parent());
        KeloAppKeyHook::instance()->DisableAllRegisteredShortcuts();
        return;
    }
    // The document refused the lock: m_documentLocked stays false, so a later UnlockDocument
    // returns at once.
    KeloAppKeyHook::instance()->EnableAllRegisteredShortcuts();
}

void GradientPrivate::UnlockDocument()
{
    // While m_idle is false the lock is kept, so the caller has to ask again once it is true.
    if (!m_documentLocked || !m_idle)
        return;
    m_documentLocked = false;
    // A view that closed took its document along; the rest is released all
    // the same.
    if (m_lockedDocument)
        m_lockedDocument->Unlock();
    m_lockedDocument = nullptr;
    if (m_toolButton)
        m_toolButton->blockSignals(false);
    if (m_view)
        m_view->Unlock(parent());
    KeloAppKeyHook::instance()->EnableAllRegisteredShortcuts();
}

// Geometry helpers --------------------------------------------------------------

int GradientPrivate::GetLayerIndex()
{
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection)
        return -1;
    const QModelIndexList indexes = selection->selectedIndexes();
    if (indexes.isEmpty())
        return -1;
    // Converts the model's row to the document index, so row 0 gives 1. With several layers
    // selected, the first in the selection's list counts, whereas CanDraw refuses that case.
    return indexes.first().row() + 1;
}

void GradientPrivate::ClampToCanvas(QPointF& point)
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    const QSize size = document ? document->GetSize() : QSize(0, 0);
    // Both edges are included: on an 800 by 600 canvas (-5, 700) becomes (0, 600). Without a
    // document the size is 0 by 0, and each point ends at the origin.
    point.setX(qBound(0.0, point.x(), double(size.width())));
    point.setY(qBound(0.0, point.y(), double(size.height())));
}

// Scales the alpha the stops already have, so a second call on the same gradient fades it further.
void GradientPrivate::ApplyOpacity(QGradient& gradient)
{
    const int opacity = m_toolWidgetForm ? m_toolWidgetForm->m_pGradientOptOpacitySpin->value() : 100;
    QGradientStops stops = gradient.stops();
    // Multiplying before the integer division keeps the precision: 50 percent of alpha 255 is
    // 12750 / 100 = 127, while 50 / 100 alone would be 0.
    for (QGradientStop& stop : stops)
        stop.second.setAlpha(opacity * stop.second.alpha() / 100);
    // stops() returned a copy, so the changed list has to be set back.
    gradient.setStops(stops);
}
