// The life of an adjustment and its interactive side: the base session's
// dialog, the menu action's state, the live preview written into the layer,
// accepting as one paint command, rejecting, and applying the last accepted
// parameters again. GUI thread only.
#include "KLImageAdjustment.h"

#include "KLAdjustmentConstants.h"
#include "KLAdjustmentWidget.h"
#include "KLApplyLast.h"
#include "KLDialog.h"
#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KLMessageBox.h"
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
#include "private/KLImageAdjustmentPrivate.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QCursor>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMainWindow>

#include <exception>

namespace
{
const char* const ImageAdjustmentLogPath = "src/KLImageAdjustment";
// Transparency, pixels and everything locked; the position lock does not matter.
constexpr uint ImageAdjustmentPaintLocks = 0x1 | 0x2 | 0x8;
} // namespace

KLImageAdjustment::KLImageAdjustment(const QString& name, const QString& uid)
    : d(new KLImageAdjustmentPrivate(this))
{
    d->uid = uid;
    d->name = name;
    connect(this, &KLImageAdjustment::SessionDataChanged, this, &KLImageAdjustment::OnRelaySessionDataChanged);
    if (VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance())
        manager->Register(this);
    if (KLDocumentArea* area = KLDocumentManager::GetDocumentArea())
        connect(area, &KLMdiAreaWidget::SubWindowActivated, this, &KLImageAdjustment::OnDocumentActivated);
    d->activateAction = new VNActivateActionByMember<KLImageAdjustment>(this, &KLImageAdjustment::IsActionEnabled);
    VNToolGroupManager::Add(d->activateAction);
}

KLImageAdjustment::~KLImageAdjustment()
{
    VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance();
    if (manager && manager->GetAdjustment(d->uid) == this)
        manager->Unregister(d->uid);
    if (d->dialog)
    {
        // The base session's widget sits in the dialog and goes with it.
        if (KLAdjustmentSession* base = d->sessions.value(Adjustment::BaseSessionID))
            base->widget = nullptr;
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

KLDialog* KLImageAdjustment::GetDialog() const
{
    return d->dialog;
}

KLMdiSubWindow* KLImageAdjustment::GetSubWindow() const
{
    return d->SubWindow();
}

KLMdiSubWindow* KLImageAdjustmentPrivate::SubWindow() const
{
    return qobject_cast<KLMdiSubWindow*>(subWindow.data());
}

QString KLImageAdjustment::CreateBaseSession()
{
    const QString& base = Adjustment::BaseSessionID;
    {
        QWriteLocker locker(&d->sessionsLock);
        if (!d->ids.RegisterID(base))
        {
            KL_LOG_ERROR(ImageAdjustmentLogPath, QStringLiteral("The base session is not created."));
            return QString();
        }
        d->sessions.insert(base, new KLAdjustmentSession);
    }
    InitSessionData(base);
    CreateSessionWidget(base);
    QWidget* widget = nullptr;
    {
        QReadLocker locker(&d->sessionsLock);
        KLAdjustmentSession* record = d->sessions.value(base);
        QReadLocker widgetLocker(&record->widgetLock);
        widget = record->widget;
    }
    if (widget)
    {
        d->dialog = new KLDialog(nullptr, Qt::WindowFlags());
        d->dialog->setWindowTitle(GetAdjustmentName());
        auto* layout = new QGridLayout(d->dialog->Content());
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget, 0, 0);
        if (auto* adjustmentWidget = qobject_cast<KLAdjustmentWidget*>(widget))
        {
            connect(adjustmentWidget, &KLAdjustmentWidget::Ok, d->dialog, &KLDialog::Accept);
            connect(adjustmentWidget, &KLAdjustmentWidget::Cancel, d->dialog, &KLDialog::Reject);
        }
    }
    return base;
}

void KLImageAdjustment::CreateActions()
{
}

VNDocumentView* KLImageAdjustmentPrivate::FollowedView() const
{
    KLMdiSubWindow* followed = SubWindow();
    auto* widget = followed ? qobject_cast<VNDocumentWidget*>(followed->GetWidget()) : nullptr;
    return widget ? widget->GetView() : nullptr;
}

bool KLImageAdjustmentPrivate::SingleRow(VNDocumentView* view, int& row) const
{
    QItemSelectionModel* selection = view->GetLayerSelection();
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    if (rows.size() != 1)
        return false;
    row = rows.first().row();
    return true;
}

bool KLImageAdjustment::CanActivate()
{
    VNDocumentView* view = d->FollowedView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    int row = 0;
    if (!document || document->GetLockState() || !d->SingleRow(view, row))
        return false;
    const uint layer = uint(row) + 1;
    return document->GetLayerType(layer) == KLDocumentInterface::RasterLayer && !model->GetMaskSelected(uint(row)) &&
           (document->GetLockFlags(layer) & ImageAdjustmentPaintLocks) == 0;
}

bool KLImageAdjustmentPrivate::IsOpen() const
{
    return activateAction && !activateAction->IsChecked() && activateAction->IsImplicitlyChecked();
}

bool KLImageAdjustment::IsActionEnabled()
{
    if (d->activateAction && d->activateAction->IsImplicitlyChecked())
        return d->closing;
    return CanActivate();
}

void KLImageAdjustment::OnDocumentActivated(KLMdiSubWindow* subWindow)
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
                disconnect(document, &KLDocumentInterface::LocksChanged, this, &KLImageAdjustment::OnLayerLocksChanged);
                disconnect(document, &KLDocumentInterface::Locked, this, &KLImageAdjustment::OnDocumentLocked);
                disconnect(document, &KLDocumentInterface::Unlocked, this, &KLImageAdjustment::OnDocumentUnlocked);
            }
        }
    }
    d->subWindow = subWindow;
    if (VNDocumentView* view = d->FollowedView())
    {
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    &KLImageAdjustment::OnCurrentLayerSelChanged);
        if (KLDocumentModel* model = view->GetModel())
        {
            connect(model, &KLDocumentModel::LayerSelectedChanged, this, &KLImageAdjustment::OnLayerSelectionChanged);
            connect(model, &KLDocumentModel::MaskSelectedChanged, this, &KLImageAdjustment::OnMaskSelectionChanged);
            if (KLDocumentInterface* document = model->GetDocument())
            {
                connect(document, &KLDocumentInterface::LocksChanged, this, &KLImageAdjustment::OnLayerLocksChanged);
                connect(document, &KLDocumentInterface::Locked, this, &KLImageAdjustment::OnDocumentLocked);
                connect(document, &KLDocumentInterface::Unlocked, this, &KLImageAdjustment::OnDocumentUnlocked);
            }
        }
    }
    UpdateActions();
}

void KLImageAdjustment::OnCurrentLayerSelChanged(QItemSelection, QItemSelection)
{
    UpdateActions();
}

void KLImageAdjustment::OnLayerSelectionChanged(bool)
{
    UpdateActions();
}

void KLImageAdjustment::OnMaskSelectionChanged(bool)
{
    UpdateActions();
}

void KLImageAdjustment::OnLayerLocksChanged(uint, uint)
{
    UpdateActions();
}

void KLImageAdjustment::OnDocumentLocked()
{
    UpdateActions();
}

void KLImageAdjustment::OnDocumentUnlocked()
{
    UpdateActions();
}

void KLImageAdjustment::ShowEmptyAreaMessage()
{
    KLMessageBox::Information(KLMdiArea::MainWindow(), tr("Varnex"),
                              tr("Cannot apply %1 to an empty area.").arg(GetAdjustmentName()), KLMessageBox::Close,
                              KLMessageBox::Close);
}

void KLImageAdjustment::OnActivateAdjustment()
{
    VNDocumentView* view = d->FollowedView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    int row = 0;
    // The layer checks of the menu action hold here too: apply-last reaches
    // this slot without the action.
    if (document && !document->GetLockState() && d->SingleRow(view, row) && CanActivate())
    {
        VNApplication::FlushData();
        const uint layer = uint(row) + 1;
        const QRect rect = document->GetLayerOffset(layer);
        if (rect.right() >= rect.left() && rect.bottom() >= rect.top() && !rect.isEmpty())
        {
            d->OpenDialog(view, document, layer);
            return;
        }
    }
    ShowEmptyAreaMessage();
}

KLAdjustmentWidget* KLImageAdjustmentPrivate::BaseWidget()
{
    QReadLocker locker(&sessionsLock);
    KLAdjustmentSession* record = sessions.value(Adjustment::BaseSessionID);
    if (!record)
        return nullptr;
    QReadLocker widgetLocker(&record->widgetLock);
    return qobject_cast<KLAdjustmentWidget*>(record->widget);
}

bool KLImageAdjustmentPrivate::OpenDialog(VNDocumentView* targetView, KLDocumentInterface* targetDocument,
                                          uint targetLayer)
{
    KLAdjustmentWidget* widget = BaseWidget();
    if (!dialog || !widget || activateAction->IsChecked() || activateAction->IsImplicitlyChecked())
        return false;
    if (VNActivateAction* implicit = VNToolGroupManager::GetImplicitAction())
    {
        if (!implicit->IsAllowChange())
        {
            KL_LOG_ERROR(ImageAdjustmentLogPath, QStringLiteral("Error to activate."));
            return false;
        }
        implicit->SetImplicitChecked(false);
    }
    // Also without another active action: CloseDialog runs only for an
    // implicitly checked action.
    activateAction->SetImplicitChecked(true);
    if (!activateAction->IsImplicitlyChecked())
        return false;

    view = targetView;
    document = targetDocument;
    layer = targetLayer;
    detached = false;
    QObject::connect(targetView, &VNDocumentView::AboutDestroy, q, &KLImageAdjustment::OnViewAboutDestroy,
                     Qt::UniqueConnection);

    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(true);
    targetView->SetOverrideCursor(QCursor());
    QObject::connect(dialog, &KLDialog::Accepted, q, &KLImageAdjustment::OnAccepted);
    QObject::connect(dialog, &KLDialog::Rejected, q, &KLImageAdjustment::OnRejected);
    dialog->setParent(targetView, dialog->windowFlags() | Qt::Tool);
    dialog->show();
    dialog->activateWindow();
    dialog->setFocus(Qt::OtherFocusReason);
    LockTarget();

    QObject::connect(widget, &KLAdjustmentWidget::ImageReady, q, &KLImageAdjustment::OnImageReady);
    KLDocumentLayerLockerForRead locker(targetDocument, targetLayer);
    const QRect layerRect = targetDocument->GetLayerOffset(targetLayer);
    QPoint offset;
    QRect bounding;
    if (targetDocument->HasSelection())
    {
        const QRect geometry = targetDocument->GetSelectionGeometry();
        offset = geometry.topLeft() - layerRect.topLeft();
        bounding = targetDocument->GetSelectionBoundingRect().translated(-geometry.topLeft());
    }
    const Image* image = targetDocument->GetLayerImage(targetLayer);
    const Image source = image ? *image : Image();
    const Image selection = targetDocument->GetSelectionMask();
    locker.Unlock();
    widget->SetImage(source, selection, offset, bounding);
    return true;
}

void KLImageAdjustmentPrivate::CloseDialog()
{
    if (!IsOpen())
        return;
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(false);
    QObject::disconnect(dialog, &KLDialog::Accepted, q, &KLImageAdjustment::OnAccepted);
    QObject::disconnect(dialog, &KLDialog::Rejected, q, &KLImageAdjustment::OnRejected);
    dialog->setParent(nullptr, dialog->windowFlags() | Qt::Tool);
    if (KLAdjustmentWidget* widget = BaseWidget())
        QObject::disconnect(widget, &KLAdjustmentWidget::ImageReady, q, &KLImageAdjustment::OnImageReady);
    UnlockTarget();
    closing = true;
    activateAction->SetImplicitChecked(false);
    closing = false;
}

bool KLImageAdjustmentPrivate::HasTarget() const
{
    return !detached && view && document;
}

void KLImageAdjustmentPrivate::LockTarget()
{
    if (document && !document->GetLockState())
        document->Lock();
}

void KLImageAdjustmentPrivate::UnlockTarget()
{
    if (document && document->GetLockState())
        document->Unlock();
}

void KLImageAdjustmentPrivate::SetShortcutsEnabled(bool enabled)
{
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    if (!hook)
        return;
    if (enabled)
        hook->EnableAllRegisteredShortcuts();
    else
        hook->DisableAllRegisteredShortcuts();
}

void KLImageAdjustmentPrivate::WriteIntoLayer(const Image& image)
{
    if (!HasTarget())
        return;
    {
        KLDocumentLayerLockerForWrite locker(document, layer);
        if (Image* target = document->GetLayerImage(layer))
            *target = image;
    }
    document->LayerDataChangedExternal(layer);
    const QRect layerRect = document->GetLayerOffset(layer);
    if (document->HasSelection())
    {
        const QRect area = layerRect & document->GetSelectionGeometry();
        if (!area.isEmpty())
            document->Recompose(area);
    }
    else
    {
        document->Recompose(layerRect);
    }
}

void KLImageAdjustment::OnImageReady()
{
    if (auto* widget = qobject_cast<KLAdjustmentWidget*>(sender()))
        d->WriteIntoLayer(widget->AdjustedImage());
}

void KLImageAdjustmentPrivate::RememberForApplyLast()
{
    Adjustment::KLApplyLast* applyLast = Adjustment::KLApplyLast::Instance();
    if (!applyLast)
        return;
    lastSessionData = q->GetSessionData(Adjustment::BaseSessionID);
    applyLast->SetLastAdjustment(q);
}

void KLImageAdjustmentPrivate::RecordAccepted(KLAdjustmentWidget* widget)
{
    const Image source = widget->SourceImage();
    if (!HasTarget() || source.GetWidth() == 0 || source.GetHeight() == 0)
        return;
    RememberForApplyLast();
    q->PushLayerPaintCommand(source);
}

void KLImageAdjustmentPrivate::ForgetTarget()
{
    if (view)
        QObject::disconnect(view, &VNDocumentView::AboutDestroy, q, &KLImageAdjustment::OnViewAboutDestroy);
    view = nullptr;
    document = nullptr;
    layer = 0;
    detached = false;
}

void KLImageAdjustmentPrivate::EndWaiting(KLAdjustmentWidget* widget)
{
    widget->ClearData();
    UnlockTarget();
    SetShortcutsEnabled(true);
    ForgetTarget();
}

void KLImageAdjustment::OnAccepted()
{
    d->CloseDialog();
    KLAdjustmentWidget* widget = d->BaseWidget();
    if (!widget)
        return;
    if (!widget->WaitForProcessingFinished(false))
    {
        connect(widget, &KLAdjustmentWidget::Finished, this, &KLImageAdjustment::OnAcceptFinished);
        d->LockTarget();
        d->SetShortcutsEnabled(false);
        return;
    }
    d->RecordAccepted(widget);
    widget->ClearData();
    d->ForgetTarget();
}

void KLImageAdjustment::OnAcceptFinished(int result)
{
    KLAdjustmentWidget* widget = d->BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KLAdjustmentWidget::Finished, this, &KLImageAdjustment::OnAcceptFinished);
    if (result != 0)
    {
        d->WriteIntoLayer(widget->AdjustedImage());
        d->RecordAccepted(widget);
    }
    else
    {
        d->WriteIntoLayer(widget->SourceImage());
    }
    d->EndWaiting(widget);
}

void KLImageAdjustment::OnRejected()
{
    d->CloseDialog();
    KLAdjustmentWidget* widget = d->BaseWidget();
    if (!widget)
        return;
    if (!widget->WaitForProcessingFinished(true))
    {
        connect(widget, &KLAdjustmentWidget::Finished, this, &KLImageAdjustment::OnRejectFinished);
        d->LockTarget();
        d->SetShortcutsEnabled(false);
        return;
    }
    d->WriteIntoLayer(widget->SourceImage());
    widget->ClearData();
    d->ForgetTarget();
}

void KLImageAdjustment::OnRejectFinished(int)
{
    KLAdjustmentWidget* widget = d->BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KLAdjustmentWidget::Finished, this, &KLImageAdjustment::OnRejectFinished);
    d->WriteIntoLayer(widget->SourceImage());
    d->EndWaiting(widget);
}

void KLImageAdjustment::OnViewAboutDestroy(VNDocumentView* destroyed)
{
    if (destroyed != d->view)
        return;
    // The dialog must not go with the view, and nothing reaches the layer or
    // the undo stack of a view that is closing.
    d->detached = true;
    KLAdjustmentWidget* widget = d->BaseWidget();
    if (d->IsOpen())
    {
        d->CloseDialog();
        d->dialog->hide();
        if (widget && !widget->WaitForProcessingFinished(true))
        {
            connect(widget, &KLAdjustmentWidget::Finished, this, &KLImageAdjustment::OnRejectFinished);
            d->SetShortcutsEnabled(false);
            return;
        }
        if (widget)
            widget->ClearData();
        d->ForgetTarget();
        return;
    }
    // An accept or reject still waits: its end writes nothing now.
    if (widget)
        widget->CancelProcessing();
}

void KLImageAdjustment::PushLayerPaintCommand(const Image& undoImage)
{
    if (d->HasTarget())
        PushLayerPaintCommand(d->view, d->document, d->layer, undoImage);
}

void KLImageAdjustment::PushLayerPaintCommand(VNDocumentView* view, KLDocumentInterface* document, uint layer,
                                              const Image& undoImage)
{
    LayerPaintCommandData* data = nullptr;
    LayerPaintCommand* command = nullptr;
    try
    {
        const QRect layerRect = document->GetLayerOffset(layer);
        QRect area = layerRect;
        if (document->HasSelection())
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
        data->SetUndoGeometry(layerRect);
        if (document->HasSelection())
        {
            const QRect local = area.translated(-layerRect.topLeft());
            QRect undoPart;
            QRect redoPart;
            const Image undo = undoImage.GetTiles(local, &undoPart);
            const Image redo = current.GetTiles(local, &redoPart);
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
        data = nullptr;
        command->setText(GetAdjustmentName());
        KeloUndoStack* history = view ? view->GetHistory() : nullptr;
        if (history)
            history->push(command);
        else
            delete command;
        command = nullptr;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(ImageAdjustmentLogPath, e);
        delete command;
        delete data;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(ImageAdjustmentLogPath);
        delete command;
        delete data;
        throw;
    }
}

void KLImageAdjustment::ApplyLast()
{
    if (!d->dialog)
        return;
    const bool wasOpen = d->IsOpen();
    SetSessionData(Adjustment::BaseSessionID, d->lastSessionData);
    OnActivateAdjustment();
    // Only a dialog this call opened is accepted: a message instead of the
    // dialog leaves nothing to accept.
    if (!wasOpen && d->IsOpen())
        d->dialog->Accept();
}

void KLImageAdjustment::OnApplyLast()
{
    ApplyLast();
}
