// The life of an image operation and its interactive side: the base session's
// dialog, the menu action's state, the live preview written into the layer,
// accepting as one paint command, rejecting, and repeating the last accepted
// parameters. GUI thread only.
#include "KLImageOperation.h"

#include "KLDialog.h"
#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiSubWindow.h"
#include "KLOperationWidget.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "LayersWidget.h"
#include "VNAdjustmentManager.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNToolGroupManager.h"
#include "private/KLImageOperationPrivate.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QCursor>
#include <QtWidgets/QGridLayout>

#include <exception>

namespace
{
// Key of the one session that belongs to the dialog; BaseWidget, Accept and ApplyLast find its
// widget and its values under this id.
const QString ImageOperationBaseSession = QStringLiteral("BaseSession");
// Transparency, pixels and everything locked; the position lock does not matter.
constexpr uint ImageOperationPaintLocks = 0x1 | 0x2 | 0x8;
} // namespace

KLImageOperation::KLImageOperation(const QString& name, const QString& uid, const char* logPath)
    : d(new KLImageOperationPrivate(this))
{
    d->logPath = logPath;
    d->uid = uid;
    d->name = name;
    // The object listens to its own signal through the relay, which drops the changes marked by
    // SetSessionValueQuietly before they reach OnSessionDataChanged.
    connect(this, &KLImageOperation::SessionDataChanged, this, &KLImageOperation::OnRelaySessionDataChanged);
    if (VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance())
        manager->Register(this);
    if (KLDocumentArea* area = KLDocumentManager::GetDocumentArea())
        connect(area, &KLMdiAreaWidget::SubWindowActivated, this, &KLImageOperation::OnDocumentActivated);
    d->activateAction = new VNActivateActionByMember<KLImageOperation>(this, &KLImageOperation::MayChangeAction);
    VNToolGroupManager::Add(d->activateAction);
}

KLImageOperation::~KLImageOperation()
{
    VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance();
    // Another adjustment may be registered under the same uid by now; only an entry that still
    // points here is removed.
    if (manager && manager->GetAdjustment(d->uid) == this)
        manager->Unregister(d->uid);
    VNToolGroupManager::Remove(d->activateAction);
    if (d->dialog)
    {
        // The base session's widget sits in the dialog and goes with it.
        if (KLOperationSession* base = d->sessions.value(ImageOperationBaseSession))
            base->widget = nullptr;
        // The base session's pointer has to be null by now: qDeleteAll below runs the session
        // destructor, which passes its widget to FreeWidget and would otherwise touch an object
        // already deleted with the dialog.
        delete d->dialog;
        d->dialog = nullptr;
    }
    qDeleteAll(d->sessions);
    d->sessions.clear();
    {
        QWriteLocker locker(&d->jobsLock);
        d->jobs.clear();
    }
    delete d;
}

KLDialog* KLImageOperation::GetDialog() const
{
    return d->dialog;
}

KLMdiSubWindow* KLImageOperation::GetSubWindow() const
{
    return d->SubWindow();
}

KLMdiSubWindow* KLImageOperationPrivate::SubWindow() const
{
    return qobject_cast<KLMdiSubWindow*>(subWindow.data());
}

// Registers the base session, lets the operation fill in its values and widget, and wraps the
// widget in the dialog. If the id cannot be registered, nothing is created and the returned id is
// empty.
QString KLImageOperation::CreateBaseSession()
{
    const QString& base = ImageOperationBaseSession;
    {
        QWriteLocker locker(&d->sessionsLock);
        if (!d->ids.RegisterID(base))
        {
            KL_LOG_ERROR(d->logPath, QStringLiteral("The base session is not created."));
            return QString();
        }
        d->sessions.insert(base, new KLOperationSession);
    }
    // The write lock is released before these two calls, because they may store values or the
    // widget through SetSessionValue and SetSessionWidget, which take the same lock for reading
    // and would block here.
    InitSessionData(base);
    CreateSessionWidget(base);
    // The widget is read from the session record, and the return value of CreateSessionWidget is
    // ignored: an operation has to store its widget with SetSessionWidget. Without one no dialog
    // is made, and OpenDialog and ApplyLast then return at once.
    QWidget* widget = nullptr;
    {
        QReadLocker locker(&d->sessionsLock);
        KLOperationSession* record = d->sessions.value(base);
        QReadLocker widgetLocker(&record->widgetLock);
        widget = record->widget;
    }
    if (widget)
    {
        // The dialog starts without a parent; OpenDialog puts it on the target view and
        // CloseDialog takes it off again, so that one dialog serves one view after another.
        d->dialog = new KLDialog(nullptr, Qt::WindowFlags());
        d->dialog->setWindowTitle(GetAdjustmentName());
        auto* layout = new QGridLayout(d->dialog->Content());
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget, 0, 0);
        if (auto* operationWidget = qobject_cast<KLOperationWidget*>(widget))
        {
            connect(operationWidget, &KLOperationWidget::Ok, d->dialog, &KLDialog::Accept);
            connect(operationWidget, &KLOperationWidget::Cancel, d->dialog, &KLDialog::Reject);
        }
    }
    return base;
}

// Walks from the followed window to its view; a missing window, or one that holds some other kind
// of widget, gives null, which callers take as "no document".
VNDocumentView* KLImageOperationPrivate::FollowedView() const
{
    KLMdiSubWindow* followed = SubWindow();
    auto* widget = followed ? qobject_cast<VNDocumentWidget*>(followed->GetWidget()) : nullptr;
    return widget ? widget->GetView() : nullptr;
}

// Succeeds only for exactly one selected row and leaves row untouched otherwise. Rows count from 0
// and the document's layers from 1, so callers add one: row 0 is layer 1.
bool KLImageOperationPrivate::SingleRow(VNDocumentView* view, int& row)
{
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    if (rows.size() != 1)
        return false;
    row = rows.first().row();
    return true;
}

bool KLImageOperation::TakesLayer(KLDocumentInterface* document, uint layer)
{
    return document->GetLayerType(layer) != KLDocumentInterface::AdjustmentLayer;
}

// Decides whether the operation can start on the followed document: no end is pending, the
// document is not locked, and one paintable layer is selected whose mask is not. Both the menu
// action and OpenOnFollowedLayer ask here.
bool KLImageOperation::CanActivate()
{
    VNDocumentView* view = d->FollowedView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    int row = 0;
    if (d->ending || !document || document->GetLockState() || !KLImageOperationPrivate::SingleRow(view, row))
        return false;
    const uint layer = uint(row) + 1;
    // The lock mask is 0x1 | 0x2 | 0x8 = 0xB. Flags of 0x4 give 0 and pass, while flags of 0x6
    // leave 0x2 and the layer is refused.
    return TakesLayer(document, layer) && !model->GetMaskSelected(uint(row)) &&
           (document->GetLockFlags(layer) & ImageOperationPaintLocks) == 0;
}

// The dialog counts as open while the action is checked implicitly but not explicitly; OpenDialog
// sets this state and CloseDialog ends it, so no separate flag has to be kept in step.
bool KLImageOperationPrivate::IsOpen() const
{
    return activateAction && !activateAction->IsChecked() && activateAction->IsImplicitlyChecked();
}

// While the dialog holds the action the answer is no, except for the moment in which CloseDialog
// raises the releasing flag around its own uncheck. At other times the state of the followed layer
// decides.
bool KLImageOperation::MayChangeAction()
{
    if (d->activateAction && d->activateAction->IsImplicitlyChecked())
        return d->releasing;
    return CanActivate();
}

// Moves the listening from the old window's selection, model and document to the new one's. The
// target of an open dialog is kept apart in d->view, so its AboutDestroy connection is left alone
// here.
void KLImageOperation::OnDocumentActivated(KLMdiSubWindow* subWindow)
{
    if (subWindow == d->subWindow.data())
        return;
    if (VNDocumentView* old = d->FollowedView())
    {
        if (old->GetLayerSelection())
            disconnect(old->GetLayerSelection(), nullptr, this, nullptr);
        if (KLDocumentModel* model = old->GetModel())
        {
            disconnect(model, nullptr, this, nullptr);
            if (KLDocumentInterface* document = model->GetDocument())
            {
                disconnect(document, &KLDocumentInterface::LocksChanged, this, &KLImageOperation::OnLayerLocksChanged);
                disconnect(document, &KLDocumentInterface::Locked, this, &KLImageOperation::OnDocumentLocked);
                disconnect(document, &KLDocumentInterface::Unlocked, this, &KLImageOperation::OnDocumentUnlocked);
                disconnect(document, &KLDocumentInterface::SelectionChanged, this,
                           &KLImageOperation::OnDocumentSelectionChanged);
            }
        }
    }
    // FollowedView works from this pointer: the old document's signals must be cut before the
    // assignment, and the new document's can be connected only after it.
    d->subWindow = subWindow;
    if (VNDocumentView* view = d->FollowedView())
    {
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    &KLImageOperation::OnCurrentLayerSelChanged);
        if (KLDocumentModel* model = view->GetModel())
        {
            connect(model, &KLDocumentModel::LayerSelectedChanged, this, &KLImageOperation::OnLayerSelectionChanged);
            connect(model, &KLDocumentModel::MaskSelectedChanged, this, &KLImageOperation::OnMaskSelectionChanged);
            if (KLDocumentInterface* document = model->GetDocument())
            {
                connect(document, &KLDocumentInterface::LocksChanged, this, &KLImageOperation::OnLayerLocksChanged);
                connect(document, &KLDocumentInterface::Locked, this, &KLImageOperation::OnDocumentLocked);
                connect(document, &KLDocumentInterface::Unlocked, this, &KLImageOperation::OnDocumentUnlocked);
                connect(document, &KLDocumentInterface::SelectionChanged, this,
                        &KLImageOperation::OnDocumentSelectionChanged);
            }
        }
    }
    RefreshAction();
}

void KLImageOperation::OnCurrentLayerSelChanged(QItemSelection, QItemSelection)
{
    RefreshAction();
}

void KLImageOperation::OnLayerSelectionChanged(bool)
{
    RefreshAction();
}

void KLImageOperation::OnMaskSelectionChanged(bool)
{
    RefreshAction();
}

void KLImageOperation::OnLayerLocksChanged(uint, uint)
{
    RefreshAction();
}

void KLImageOperation::OnDocumentLocked()
{
    RefreshAction();
}

void KLImageOperation::OnDocumentUnlocked()
{
    RefreshAction();
}

void KLImageOperation::OnDocumentSelectionChanged()
{
    RefreshAction();
}

// Chooses the target and opens the dialog on it. A locked document or a pending end is told apart
// from an unsuitable layer, so that the caller can react differently. Asked means only that
// opening was tried; ApplyLast therefore checks IsOpen afterwards.
KLImageOperation::Opening KLImageOperation::OpenOnFollowedLayer()
{
    VNDocumentView* view = d->FollowedView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (d->ending || (document && document->GetLockState()))
        return Opening::Locked;
    int row = 0;
    // The layer checks of the menu action hold here too: "apply last" and the
    // shortcut get here without the action's state.
    if (!document || !KLImageOperationPrivate::SingleRow(view, row) || !CanActivate())
        return Opening::Refused;
    VNApplication::FlushData();
    const uint layer = uint(row) + 1;
    const QRect rect = document->GetLayerOffset(layer);
    // A layer with an empty rectangle has no pixels to compute from.
    if (rect.isEmpty())
        return Opening::Refused;
    d->view = view;
    d->document = document;
    // The layer is remembered by its UID and not by its number, since a number can come to mean
    // another layer; TargetLayer looks the current number up at each use.
    d->layerUID = document->GetLayerUID(layer);
    d->detached = false;
    OpenDialog();
    // OpenDialog can return without opening, for example when another action does not let go. The
    // target stored above, which OpenDialog needed, must not stay behind then.
    if (!d->IsOpen())
        d->ForgetTarget();
    return Opening::Asked;
}

// Takes the session map's lock first and the widget's lock second, the order used throughout. Null
// means that there is no base session or that its widget is not a KLOperationWidget.
KLOperationWidget* KLImageOperationPrivate::BaseWidget()
{
    QReadLocker locker(&sessionsLock);
    KLOperationSession* record = sessions.value(ImageOperationBaseSession);
    if (!record)
        return nullptr;
    QReadLocker widgetLocker(&record->widgetLock);
    return qobject_cast<KLOperationWidget*>(record->widget);
}

// Takes the action over from another operation, puts the dialog on the view, locks the document
// and starts the preview. Each early return comes before the dialog is connected or the document
// locked, so a refused opening has nothing of that to undo.
void KLImageOperation::OpenDialog()
{
    VNDocumentView* view = d->view;
    if (!d->dialog || !view || d->activateAction->IsChecked() || d->activateAction->IsImplicitlyChecked())
        return;
    // Another implicitly checked action has to be released first; if it does not allow that, this
    // dialog stays shut and the refusal is logged.
    if (VNActivateAction* implicit = VNToolGroupManager::GetImplicitAction())
    {
        if (!implicit->IsAllowChange())
        {
            KL_LOG_ERROR(d->logPath, QStringLiteral("Error to activate."));
            return;
        }
        implicit->SetImplicitChecked(false);
    }
    // Also without another active action: CloseDialog runs only for an
    // implicitly checked action.
    d->activateAction->SetImplicitChecked(true);
    // The setter may be refused, so the state is read back before anything is connected or shown.
    if (!d->activateAction->IsImplicitlyChecked())
        return;
    connect(view, &VNDocumentView::AboutDestroy, this, &KLImageOperation::OnViewAboutDestroy, Qt::UniqueConnection);

    // The preview is written into the layer and composed as any change: the
    // document's style stays on, so that the canvas shows the result.
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->HoldStyleSwitch(true);
    view->SetOverrideCursor(QCursor());
    connect(d->dialog, &KLDialog::Accepted, this, &KLImageOperation::OnAccepted);
    connect(d->dialog, &KLDialog::Rejected, this, &KLImageOperation::OnRejected);
    // Changing the parent hides a widget in Qt, so show has to come after it. The Tool flag keeps
    // the dialog a window of its own above the view instead of a child drawn inside it.
    d->dialog->setParent(view, d->dialog->windowFlags() | Qt::Tool);
    d->dialog->show();
    d->dialog->activateWindow();
    d->dialog->setFocus(Qt::OtherFocusReason);
    // The lock comes before the preview source, so the document is already closed to other
    // operations when the first result is written into the layer.
    LockDocument();
    AttachPreviewSource();
}

// Gives the widget the layer's pixels and the selection, all in coordinates relative to the
// layer's corner. With a layer at (10,20) and a selection geometry at (30,50), the offset is
// (20,30).
void KLImageOperation::AttachPreviewSource()
{
    KLOperationWidget* widget = d->BaseWidget();
    const uint layer = d->TargetLayer();
    if (!widget || layer == 0)
        return;
    KLDocumentInterface* document = d->document;
    connect(widget, &KLOperationWidget::ImageReady, this, &KLImageOperation::OnImageReady, Qt::UniqueConnection);
    connect(widget, &KLOperationWidget::DataChanged, this, &KLImageOperation::OnPreviewDataChanged,
            Qt::UniqueConnection);
    KLDocumentLayerLockerForRead locker(document, layer);
    const QRect layerRect = document->GetLayerOffset(layer);
    QPoint offset;
    QRect bounding;
    // A result may grow over the canvas, as far as the selection lets it
    // change pixels.
    QRect limit(QPoint(0, 0), document->GetSize());
    if (document->HasSelection())
    {
        const QRect geometry = document->GetSelectionGeometry();
        offset = geometry.topLeft() - layerRect.topLeft();
        bounding = document->GetSelectionBoundingRect().translated(-geometry.topLeft());
        // With a canvas of 100 by 80 and selection bounds at (30,50) sized 40 by 40, the limit
        // becomes 40 by 30 at (30,50); for a layer at (10,20) the widget gets it at (20,30).
        limit &= document->GetSelectionBoundingRect();
    }
    const Image* image = document->GetLayerImage(layer);
    const Image source = image ? *image : Image();
    const Image selection = document->GetSelectionMask();
    // The images are taken under the read lock, which is given up before SetImage: a result
    // arriving during that call needs the write lock of the same layer in WriteToLayer.
    locker.Unlock();
    // The layer's rectangle before any preview. Previews may move or resize the layer, so results
    // are placed, pixels restored and the undo geometry recorded from this value and not from the
    // current one.
    d->sourceRect = layerRect;
    d->ShowViewTo(widget, layerRect);
    widget->SetGrowthLimit(limit.translated(-layerRect.topLeft()));
    widget->SetImage(source, selection, offset, bounding);
}

// Tells the widget which part of the layer is visible, so without a target it gets an empty area
// and default sampling. The visible rectangle is rounded outwards, so that partly shown pixels
// count too.
void KLImageOperationPrivate::ShowViewTo(KLOperationWidget* widget, const QRect& layerRect) const
{
    if (!view || !document)
    {
        widget->SetViewArea(QRect());
        widget->SetViewSampling(KLOperationWidget::ViewSampling());
        return;
    }
    const QRect shown = view->mapToScene(view->viewport()->rect()).boundingRect().toAlignedRect();
    const QRect canvas(QPoint(0, 0), document->GetSize());
    // Example: a layer of 100 by 50 at (-20,10), a canvas of 200 by 100 and a shown area of 80 by
    // 60 at (0,0) give 80 by 60 at (20,-10), counted from the layer's corner.
    widget->SetViewArea((shown & (layerRect | canvas)).translated(-layerRect.topLeft()));
    widget->SetViewSampling({document->GetSize(), layerRect.topLeft(), view->GetScale()});
}

void KLImageOperation::OnPreviewDataChanged()
{
    auto* widget = qobject_cast<KLOperationWidget*>(sender());
    const uint layer = d->TargetLayer();
    if (!widget || layer == 0)
        return;
    d->ShowViewTo(widget, d->document->GetLayerOffset(layer));
}

void KLImageOperation::DetachPreviewSource()
{
    if (KLOperationWidget* widget = d->BaseWidget())
    {
        disconnect(widget, &KLOperationWidget::ImageReady, this, &KLImageOperation::OnImageReady);
        disconnect(widget, &KLOperationWidget::DataChanged, this, &KLImageOperation::OnPreviewDataChanged);
    }
}

// Undoes OpenDialog, and does nothing when the dialog is not open. The target and its AboutDestroy
// connection stay, because an accept or reject still has to write to that layer; ForgetTarget
// drops them later.
void KLImageOperation::CloseDialog()
{
    if (!d->IsOpen())
        return;
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->HoldStyleSwitch(false);
    // The next opening connects these two again without a uniqueness check; left in place, they
    // would run each handler twice.
    disconnect(d->dialog, &KLDialog::Accepted, this, &KLImageOperation::OnAccepted);
    disconnect(d->dialog, &KLDialog::Rejected, this, &KLImageOperation::OnRejected);
    // Besides hiding the dialog, this takes it out of the view, which would otherwise delete it as
    // a child.
    d->dialog->setParent(nullptr, d->dialog->windowFlags());
    // From here on a late ImageReady no longer reaches the layer; the pixels that stay are written
    // by the accept or the reject.
    DetachPreviewSource();
    UnlockDocument();
    // MayChangeAction refuses changes while the action is implicitly checked, so the flag must be
    // up exactly for this uncheck.
    d->releasing = true;
    d->activateAction->SetImplicitChecked(false);
    d->releasing = false;
}

void KLImageOperation::LockDocument()
{
    if (d->document && !d->document->GetLockState())
        d->document->Lock();
}

void KLImageOperation::UnlockDocument()
{
    if (d->document && d->document->GetLockState())
        d->document->Unlock();
}

// Gives the target's current layer number, or 0 when the view is closing, no target is set or the
// layer is gone. WriteToLayer and PushPaintCommand stop at 0, which is how setting detached holds
// back later writes.
uint KLImageOperationPrivate::TargetLayer() const
{
    if (detached || !view || !document)
        return 0;
    const int index = document->GetLayerIndex(layerUID);
    return index > 0 ? uint(index) : 0;
}

void KLImageOperationPrivate::SetShortcutsEnabled(bool enabled)
{
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    if (!hook)
        return;
    if (enabled)
        hook->EnableAllRegisteredShortcuts();
    else
        hook->DisableAllRegisteredShortcuts();
}

// Replaces the layer's pixels and repaints what changed; previews, accepting and rejecting all
// write through here. The write lock covers just the assignment and is released before the
// document is told of the change.
void KLImageOperation::WriteToLayer(const Image& image, const QPoint& position)
{
    const uint layer = d->TargetLayer();
    if (layer == 0)
        return;
    KLDocumentInterface* document = d->document;
    const QRect before = document->GetLayerOffset(layer);
    {
        KLDocumentLayerLockerForWrite locker(document, layer);
        if (Image* target = document->GetLayerImage(layer))
            *target = image;
    }
    // A layer that grows or shrinks back on its left or top moves its
    // corner, and the document then composes itself whole.
    const bool moved = position != before.topLeft();
    if (moved)
        document->SetLayerOffset(layer, position);
    document->LayerDataChangedExternal(layer);
    if (moved)
        return;
    // The union of the old and new rectangles also covers what a shrinking layer leaves: going
    // from 100 to 80 pixels in width repaints all 100. With a selection, only the part inside it
    // is composed again.
    const QRect changed = before | document->GetLayerOffset(layer);
    if (document->HasSelection())
    {
        const QRect area = changed & document->GetSelectionGeometry();
        if (!area.isEmpty())
            document->Recompose(area);
    }
    else
    {
        document->Recompose(changed);
    }
}

// Result rectangles count from the source's corner: a source at (10,20) whose result starts at
// (-5,-5) is placed at (5,15).
QPoint KLImageOperationPrivate::ResultPosition(KLOperationWidget* widget) const
{
    return sourceRect.topLeft() + widget->GetResultRect().topLeft();
}

void KLImageOperation::OnImageReady()
{
    TakePreviewResult();
}

// Works only when called from a signal of the widget, which it finds through sender(). An empty
// result is skipped, and the layer keeps what it showed before.
void KLImageOperation::TakePreviewResult()
{
    auto* widget = qobject_cast<KLOperationWidget*>(sender());
    if (!widget)
        return;
    const Image result = widget->GetResultImage();
    if (result.GetWidth() > 0 && result.GetHeight() > 0)
        WriteToLayer(result, d->ResultPosition(widget));
}

// Makes the result final. The parameters are remembered for ApplyLast only when there is a result
// and the target layer still exists.
void KLImageOperationPrivate::Accept(KLOperationWidget* widget, int result)
{
    const Image source = widget->SourceImage();
    const Image changed = widget->GetResultImage();
    // Without a result (the computation failed or was cancelled) the layer
    // gets its pixels back and nothing is recorded.
    if (result == 0 || changed.GetWidth() == 0 || changed.GetHeight() == 0)
    {
        q->WriteToLayer(source, sourceRect.topLeft());
        return;
    }
    if (TargetLayer() == 0 || source.GetWidth() == 0 || source.GetHeight() == 0)
        return;
    lastData = q->GetSessionData(ImageOperationBaseSession);
    q->RememberAccepted();
    // The result has to be in the layer before the command is made, because PushLayerPaintCommand
    // reads the redo pixels from there; the source image supplies the undo pixels.
    q->WriteToLayer(changed, ResultPosition(widget));
    q->PushPaintCommand(source);
}

void KLImageOperationPrivate::ForgetTarget()
{
    if (view)
        QObject::disconnect(view, &VNDocumentView::AboutDestroy, q, &KLImageOperation::OnViewAboutDestroy);
    view = nullptr;
    document = nullptr;
    layerUID.clear();
    sourceRect = QRect();
    detached = false;
}

// Returns true when the computation is over and the caller can finish at once. False means that
// the given end method will run on the Finished signal, with the shortcuts switched off until
// EndWaiting.
bool KLImageOperationPrivate::Wait(KLOperationWidget* widget, bool cancel, void (KLImageOperation::*finished)(int))
{
    if (widget->WaitForProcessingFinished(cancel))
        return true;
    // Opening meanwhile would take the target from under the pending end: its
    // result would land on the newly opened layer and the waiting document
    // would stay locked. So the operation stays shut, its menu action too (the
    // shortcuts' switch does not reach it), until the end comes, whichever end
    // the operation has. Connected before finished: the end's unlock then
    // refreshes what follows the ended document ("apply last" too), and the
    // refresh here covers a followed document that is another one.
    ending = true;
    endConnection = QObject::connect(widget, &KLOperationWidget::Finished, q, [this] {
        QObject::disconnect(endConnection);
        ending = false;
        q->RefreshAction();
    });
    QObject::connect(widget, &KLOperationWidget::Finished, q, finished, Qt::UniqueConnection);
    SetShortcutsEnabled(false);
    q->RefreshAction();
    return false;
}

// The last step of every accept and reject, waited for or not. The document must be unlocked
// before ForgetTarget clears the pointer to it, and the images are dropped only after the end
// method has used them.
void KLImageOperationPrivate::EndWaiting(KLOperationWidget* widget)
{
    widget->ClearData();
    q->UnlockDocument();
    SetShortcutsEnabled(true);
    ForgetTarget();
}

// Lets a running computation finish, since its result is wanted, whereas OnRejected cancels it.
void KLImageOperation::OnAccepted()
{
    CloseDialog();
    KLOperationWidget* widget = d->BaseWidget();
    if (!widget)
        return;
    if (!d->Wait(widget, false, &KLImageOperation::OnAcceptFinished))
    {
        // CloseDialog has just unlocked the document; while the result is pending it is locked
        // again, so that nobody edits the layer before EndWaiting.
        LockDocument();
        return;
    }
    OnAcceptFinished(1);
}

void KLImageOperation::OnAcceptFinished(int result)
{
    KLOperationWidget* widget = d->BaseWidget();
    if (!widget)
        return;
    // Cut first, so that Finished signals of later computations do not accept again.
    disconnect(widget, &KLOperationWidget::Finished, this, &KLImageOperation::OnAcceptFinished);
    d->Accept(widget, result);
    d->EndWaiting(widget);
}

void KLImageOperation::OnRejected()
{
    CloseDialog();
    KLOperationWidget* widget = d->BaseWidget();
    if (!widget)
        return;
    if (!d->Wait(widget, true, &KLImageOperation::OnRejectFinished))
    {
        LockDocument();
        return;
    }
    OnRejectFinished(0);
}

// The preview has overwritten the layer, so the source pixels go back to their original corner.
// Nothing is recorded, since the layer ends as it began.
void KLImageOperation::OnRejectFinished(int)
{
    KLOperationWidget* widget = d->BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KLOperationWidget::Finished, this, &KLImageOperation::OnRejectFinished);
    WriteToLayer(widget->SourceImage(), d->sourceRect.topLeft());
    d->EndWaiting(widget);
}

void KLImageOperation::OnViewAboutDestroy(VNDocumentView* destroyed)
{
    if (destroyed != d->view)
        return;
    // The dialog must not go with the view, and nothing reaches the layer or
    // the undo stack of a view that is closing.
    d->detached = true;
    KLOperationWidget* widget = d->BaseWidget();
    if (d->IsOpen())
    {
        CloseDialog();
        d->dialog->hide();
        // Nothing of the closing view is kept, so its preview is dropped at
        // once rather than waited for: a wait would end only after the
        // progress time-out and then clear whatever the dialog was opened on
        // meanwhile.
        if (widget)
            widget->ClearData();
        // Also resets detached, so the next opening starts with a clear state.
        d->ForgetTarget();
        return;
    }
    // An accept or reject still waits: its end writes nothing now.
    if (widget)
        widget->CancelProcessing();
}

void KLImageOperation::PushPaintCommand(const Image& source)
{
    const uint layer = d->TargetLayer();
    if (layer != 0)
        PushLayerPaintCommand(d->view, d->document, layer, source, d->sourceRect);
}

// Records a change already made to the layer as one undo step: undoImage and undoRect describe the
// layer before, and the redo side is read from the document. An invalid undoRect means that the
// layer kept its rectangle.
void KLImageOperation::PushLayerPaintCommand(VNDocumentView* view, KLDocumentInterface* document, uint layer,
                                             const Image& undoImage, const QRect& undoRect)
{
    LayerPaintCommandData* data = nullptr;
    LayerPaintCommand* command = nullptr;
    try
    {
        const QRect layerRect = document->GetLayerOffset(layer);
        const QRect before = undoRect.isValid() ? undoRect : layerRect;
        QRect area = layerRect;
        const bool selection = document->HasSelection();
        if (selection)
        {
            area = document->GetSelectionGeometry() & layerRect;
            // The selection misses the layer: nothing changed, nothing to record.
            if (area.isEmpty())
                return;
        }
        data = new LayerPaintCommandData;
        data->SetLayerID(layer);
        KLDocumentLayerLockerForRead locker(document, layer);
        const Image* image = document->GetLayerImage(layer);
        const Image current = image ? *image : Image();
        data->SetUndoGeometry(before);
        if (selection)
        {
            // The old pixels of the part of the area the layer had before;
            // what it grew by had none.
            const QRect had = area & before;
            QRect undoPart;
            QRect redoPart;
            const Image undo =
                had.isEmpty() ? Image() : undoImage.GetTiles(had.translated(-before.topLeft()), &undoPart);
            // Example: a layer of 50 by 50 at (10,10) grew to 60 by 60 at (5,5), with a selection
            // of 20 by 20 at (0,0). The redo part is 15 by 15 at (0,0) of the new layer, and the
            // undo part 10 by 10 at (0,0) of the old one.
            const Image redo = current.GetTiles(area.translated(-layerRect.topLeft()), &redoPart);
            data->SetUndoImage(undo, undoPart);
            data->SetRedoImage(redo, redoPart);
            data->SetRedoGeometry(area);
        }
        else
        {
            data->SetRedoGeometry(layerRect);
            data->SetUndoImage(undoImage, QRect());
            data->SetRedoImage(current, QRect());
        }
        locker.Unlock();
        command = new LayerPaintCommand(document, false);
        command->SetCommandData(data);
        // The command owns the data from here on; the null keeps the handlers below from deleting
        // it a second time.
        data = nullptr;
        command->setText(GetAdjustmentName());
        KeloUndoStack* history = view ? view->GetHistory() : nullptr;
        // The history takes over the command; without a view or history it is deleted, and the
        // changed layer stays without an undo step.
        if (history)
            history->push(command);
        else
            delete command;
        command = nullptr;
    }
    catch (const std::exception& e)
    {
        // Standard exceptions end here after being logged; unknown ones are passed on once the
        // objects are freed.
        KL_LOG_EXCEPTION(d->logPath, e);
        delete command;
        delete data;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(d->logPath);
        delete command;
        delete data;
        throw;
    }
}

// Repeats the operation with the last accepted values by opening the dialog and accepting it at
// once, the same way as its Ok button. The values are stored before opening, so the computation
// starts from them.
void KLImageOperation::ApplyLast()
{
    if (!d->dialog)
        return;
    const bool wasOpen = d->IsOpen();
    SetSessionData(ImageOperationBaseSession, d->lastData);
    OpenFromAction();
    // Only a dialog this call opened is accepted: a message instead of the
    // dialog leaves nothing to accept.
    if (!wasOpen && d->IsOpen())
        d->dialog->Accept();
}

void KLImageOperation::OnApplyLast()
{
    ApplyLast();
}
