// The life of a filter and its interactive side: the base session's dialog,
// the menu action's state, the live preview written into the layer, accepting
// as one paint command, rejecting, and repeating the last accepted
// parameters. GUI thread only.
#include "KLFilter.h"

#include "KLApplyLastFilter.h"
#include "KLDialog.h"
#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLFilterConstants.h"
#include "KLFilterWidget.h"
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
#include "private/KLFilterPrivate.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QCursor>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMainWindow>

#include <exception>

namespace
{
const char* const FilterLogPath = "src/KLFilter";
// Transparency, pixels and everything locked; the position lock does not matter.
constexpr uint FilterPaintLocks = 0x1 | 0x2 | 0x8;
} // namespace

KLFilter::KLFilter(const QString& name, const QString& uid)
    : d(new KLFilterPrivate(this))
{
    d->uid = uid;
    d->name = name;
    connect(this, &KLFilter::SessionDataChanged, this, &KLFilter::OnRelaySessionDataChanged);
    if (VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance())
        manager->Register(this);
    if (KLDocumentArea* area = KLDocumentManager::GetDocumentArea())
        connect(area, &KLMdiAreaWidget::SubWindowActivated, this, &KLFilter::OnDocumentActivated);
    d->activateAction = new VNActivateActionByMember<KLFilter>(this, &KLFilter::IsAllowChange);
    VNToolGroupManager::Add(d->activateAction);
}

KLFilter::~KLFilter()
{
    VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance();
    if (manager && manager->GetAdjustment(d->uid) == this)
        manager->Unregister(d->uid);
    VNToolGroupManager::Remove(d->activateAction);
    if (d->dialog)
    {
        // The base session's widget sits in the dialog and goes with it.
        if (KLFilterSession* base = d->sessions.value(Filter::BaseSessionID))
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

KLDialog* KLFilter::GetDialog() const
{
    return d->dialog;
}

KLMdiSubWindow* KLFilter::GetSubWindow() const
{
    return d->SubWindow();
}

KLMdiSubWindow* KLFilterPrivate::SubWindow() const
{
    return qobject_cast<KLMdiSubWindow*>(subWindow.data());
}

QString KLFilter::CreateBaseSession()
{
    const QString& base = Filter::BaseSessionID;
    {
        QWriteLocker locker(&d->sessionsLock);
        if (!d->ids.RegisterID(base))
        {
            KL_LOG_ERROR(FilterLogPath, QStringLiteral("The base session is not created."));
            return QString();
        }
        d->sessions.insert(base, new KLFilterSession);
    }
    InitSessionData(base);
    CreateSessionWidget(base);
    QWidget* widget = nullptr;
    {
        QReadLocker locker(&d->sessionsLock);
        KLFilterSession* record = d->sessions.value(base);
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
        if (auto* filterWidget = qobject_cast<KLFilterWidgetBase*>(widget))
        {
            connect(filterWidget, &KLFilterWidgetBase::Ok, d->dialog, &KLDialog::Accept);
            connect(filterWidget, &KLFilterWidgetBase::Cancel, d->dialog, &KLDialog::Reject);
        }
    }
    return base;
}

void KLFilter::CreateMenuAction()
{
}

VNDocumentView* KLFilterPrivate::FollowedView() const
{
    KLMdiSubWindow* followed = SubWindow();
    auto* widget = followed ? qobject_cast<VNDocumentWidget*>(followed->GetWidget()) : nullptr;
    return widget ? widget->GetView() : nullptr;
}

bool KLFilterPrivate::SingleRow(VNDocumentView* view, int& row)
{
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    if (rows.size() != 1)
        return false;
    row = rows.first().row();
    return true;
}

bool KLFilter::CanActivate()
{
    VNDocumentView* view = d->FollowedView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    int row = 0;
    if (!document || document->GetLockState() || !KLFilterPrivate::SingleRow(view, row))
        return false;
    const uint layer = uint(row) + 1;
    return document->GetLayerType(layer) != KLDocumentInterface::AdjustmentLayer &&
           !model->GetMaskSelected(uint(row)) && (document->GetLockFlags(layer) & FilterPaintLocks) == 0;
}

bool KLFilterPrivate::IsOpen() const
{
    return activateAction && !activateAction->IsChecked() && activateAction->IsImplicitlyChecked();
}

bool KLFilter::IsAllowChange()
{
    if (d->activateAction && d->activateAction->IsImplicitlyChecked())
        return d->releasing;
    return CanActivate();
}

void KLFilter::OnDocumentActivated(KLMdiSubWindow* subWindow)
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
                disconnect(document, &KLDocumentInterface::LocksChanged, this, &KLFilter::OnLayerLocksChanged);
                disconnect(document, &KLDocumentInterface::Locked, this, &KLFilter::OnDocumentLocked);
                disconnect(document, &KLDocumentInterface::Unlocked, this, &KLFilter::OnDocumentUnlocked);
                disconnect(document, &KLDocumentInterface::SelectionChanged, this,
                           &KLFilter::OnDocumentSelectionChanged);
            }
        }
    }
    d->subWindow = subWindow;
    if (VNDocumentView* view = d->FollowedView())
    {
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            connect(selection, &QItemSelectionModel::selectionChanged, this, &KLFilter::OnCurrentLayerSelChanged);
        if (KLDocumentModel* model = view->GetModel())
        {
            connect(model, &KLDocumentModel::LayerSelectedChanged, this, &KLFilter::OnLayerSelectionChanged);
            connect(model, &KLDocumentModel::MaskSelectedChanged, this, &KLFilter::OnMaskSelectionChanged);
            if (KLDocumentInterface* document = model->GetDocument())
            {
                connect(document, &KLDocumentInterface::LocksChanged, this, &KLFilter::OnLayerLocksChanged);
                connect(document, &KLDocumentInterface::Locked, this, &KLFilter::OnDocumentLocked);
                connect(document, &KLDocumentInterface::Unlocked, this, &KLFilter::OnDocumentUnlocked);
                connect(document, &KLDocumentInterface::SelectionChanged, this,
                        &KLFilter::OnDocumentSelectionChanged);
            }
        }
    }
    UpdateActionState();
}

void KLFilter::OnCurrentLayerSelChanged(QItemSelection, QItemSelection)
{
    UpdateActionState();
}

void KLFilter::OnLayerSelectionChanged(bool)
{
    UpdateActionState();
}

void KLFilter::OnMaskSelectionChanged(bool)
{
    UpdateActionState();
}

void KLFilter::OnLayerLocksChanged(uint, uint)
{
    UpdateActionState();
}

void KLFilter::OnDocumentLocked()
{
    UpdateActionState();
}

void KLFilter::OnDocumentUnlocked()
{
    UpdateActionState();
}

void KLFilter::OnDocumentSelectionChanged()
{
    UpdateActionState();
}

void KLFilter::OnActivateFilter()
{
    Activate();
}

void KLFilter::Activate()
{
    VNDocumentView* view = d->FollowedView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (document && document->GetLockState())
        return;
    int row = 0;
    // The layer checks of the menu action hold here too: "Last filter" and the
    // shortcut reach this slot without the action's state.
    if (document && KLFilterPrivate::SingleRow(view, row) && CanActivate())
    {
        VNApplication::FlushData();
        const uint layer = uint(row) + 1;
        const QRect rect = document->GetLayerOffset(layer);
        if (rect.right() >= rect.left() && rect.bottom() >= rect.top())
        {
            d->view = view;
            d->document = document;
            d->layerUID = document->GetLayerUID(layer);
            d->detached = false;
            OpenDialog();
            if (!d->IsOpen())
                d->ForgetTarget();
            return;
        }
    }
    KLMessageBox::Information(KLMdiArea::MainWindow(), tr("Varnex"),
                              tr("Cannot apply %1 to an empty area.").arg(GetAdjustmentName()), KLMessageBox::Close,
                              KLMessageBox::Close);
}

KLFilterWidgetBase* KLFilterPrivate::BaseWidget()
{
    QReadLocker locker(&sessionsLock);
    KLFilterSession* record = sessions.value(Filter::BaseSessionID);
    if (!record)
        return nullptr;
    QReadLocker widgetLocker(&record->widgetLock);
    return qobject_cast<KLFilterWidgetBase*>(record->widget);
}

void KLFilter::OpenDialog()
{
    VNDocumentView* view = d->view;
    if (!d->dialog || !view || d->activateAction->IsChecked() || d->activateAction->IsImplicitlyChecked())
        return;
    if (VNActivateAction* implicit = VNToolGroupManager::GetImplicitAction())
    {
        if (!implicit->IsAllowChange())
        {
            KL_LOG_ERROR(FilterLogPath, QStringLiteral("Error to activate."));
            return;
        }
        implicit->SetImplicitChecked(false);
    }
    // Also without another active action: CloseDialog runs only for an
    // implicitly checked action.
    d->activateAction->SetImplicitChecked(true);
    if (!d->activateAction->IsImplicitlyChecked())
        return;
    connect(view, &VNDocumentView::AboutDestroy, this, &KLFilter::OnViewAboutDestroy, Qt::UniqueConnection);

    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(true);
    view->SetOverrideCursor(QCursor());
    connect(d->dialog, &KLDialog::Accepted, this, &KLFilter::OnAccepted);
    connect(d->dialog, &KLDialog::Rejected, this, &KLFilter::OnRejected);
    d->dialog->setParent(view, d->dialog->windowFlags() | Qt::Tool);
    d->dialog->show();
    d->dialog->activateWindow();
    d->dialog->setFocus(Qt::OtherFocusReason);
    LockDocument();
    AttachPreviewSource();
}

void KLFilter::AttachPreviewSource()
{
    KLFilterWidgetBase* widget = d->BaseWidget();
    const uint layer = d->TargetLayer();
    if (!widget || layer == 0)
        return;
    KLDocumentInterface* document = d->document;
    connect(widget, &KLFilterWidgetBase::ImageReady, this, &KLFilter::OnImageReady, Qt::UniqueConnection);
    KLDocumentLayerLockerForRead locker(document, layer);
    const QRect layerRect = document->GetLayerOffset(layer);
    const QRect geometry = document->GetSelectionGeometry();
    const QPoint offset = geometry.topLeft() - layerRect.topLeft();
    const QRect bounding = document->GetSelectionBoundingRect().translated(-geometry.topLeft());
    const Image* image = document->GetLayerImage(layer);
    const Image source = image ? *image : Image();
    const Image selection = document->GetSelectionMask();
    locker.Unlock();
    widget->SetImage(source, selection, offset, bounding);
}

void KLFilter::DetachPreviewSource()
{
    if (KLFilterWidgetBase* widget = d->BaseWidget())
        disconnect(widget, &KLFilterWidgetBase::ImageReady, this, &KLFilter::OnImageReady);
}

void KLFilter::CloseDialog()
{
    if (!d->IsOpen())
        return;
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(false);
    disconnect(d->dialog, &KLDialog::Accepted, this, &KLFilter::OnAccepted);
    disconnect(d->dialog, &KLDialog::Rejected, this, &KLFilter::OnRejected);
    d->dialog->setParent(nullptr, d->dialog->windowFlags());
    DetachPreviewSource();
    UnlockDocument();
    d->releasing = true;
    d->activateAction->SetImplicitChecked(false);
    d->releasing = false;
}

void KLFilter::LockDocument()
{
    if (d->document && !d->document->GetLockState())
        d->document->Lock();
}

void KLFilter::UnlockDocument()
{
    if (d->document && d->document->GetLockState())
        d->document->Unlock();
}

uint KLFilterPrivate::TargetLayer() const
{
    if (detached || !view || !document)
        return 0;
    const int index = document->GetLayerIndex(layerUID);
    return index > 0 ? uint(index) : 0;
}

void KLFilterPrivate::SetShortcutsEnabled(bool enabled)
{
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    if (!hook)
        return;
    if (enabled)
        hook->EnableAllRegisteredShortcuts();
    else
        hook->DisableAllRegisteredShortcuts();
}

void KLFilter::WriteToLayer(const Image& image)
{
    const uint layer = d->TargetLayer();
    if (layer == 0)
        return;
    KLDocumentInterface* document = d->document;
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
        if (area.isValid())
            document->Recompose(area);
    }
    else
    {
        document->Recompose(layerRect);
    }
}

void KLFilter::OnImageReady()
{
    TakePreviewResult();
}

void KLFilter::TakePreviewResult()
{
    auto* widget = qobject_cast<KLFilterWidget*>(sender());
    if (!widget)
        return;
    const Image result = widget->GetProcessingResult();
    if (result.GetWidth() > 0 && result.GetHeight() > 0)
        WriteToLayer(result);
}

void KLFilterPrivate::Accept(KLFilterWidgetBase* widget, int result)
{
    const Image source = widget->SourceImage();
    auto* imageWidget = qobject_cast<KLFilterWidget*>(widget);
    const Image filtered = imageWidget ? imageWidget->GetProcessingResult() : Image();
    // Without a result (the computation failed) the layer gets its pixels
    // back and nothing is recorded.
    if (result == 0 || filtered.GetWidth() == 0 || filtered.GetHeight() == 0)
    {
        q->WriteToLayer(source);
        return;
    }
    if (TargetLayer() == 0 || source.GetWidth() == 0 || source.GetHeight() == 0)
        return;
    if (Filter::KLApplyLast* applyLast = Filter::KLApplyLast::Instance())
    {
        lastData = q->GetSessionData(Filter::BaseSessionID);
        applyLast->Remember(q);
    }
    q->WriteToLayer(filtered);
    q->PushPaintCommand(source);
}

void KLFilterPrivate::ForgetTarget()
{
    if (view)
        QObject::disconnect(view, &VNDocumentView::AboutDestroy, q, &KLFilter::OnViewAboutDestroy);
    view = nullptr;
    document = nullptr;
    layerUID.clear();
    detached = false;
}

void KLFilterPrivate::EndWaiting(KLFilterWidgetBase* widget)
{
    widget->ClearData();
    q->UnlockDocument();
    SetShortcutsEnabled(true);
    ForgetTarget();
}

void KLFilter::OnAccepted()
{
    CloseDialog();
    KLFilterWidgetBase* widget = d->BaseWidget();
    if (!widget)
        return;
    if (!widget->WaitForProcessingFinished(false))
    {
        connect(widget, &KLFilterWidgetBase::Finished, this, &KLFilter::OnAcceptFinished, Qt::UniqueConnection);
        LockDocument();
        d->SetShortcutsEnabled(false);
        return;
    }
    OnAcceptFinished(1);
}

void KLFilter::OnAcceptFinished(int result)
{
    KLFilterWidgetBase* widget = d->BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KLFilterWidgetBase::Finished, this, &KLFilter::OnAcceptFinished);
    d->Accept(widget, result);
    d->EndWaiting(widget);
}

void KLFilter::OnRejected()
{
    CloseDialog();
    KLFilterWidgetBase* widget = d->BaseWidget();
    if (!widget)
        return;
    if (!widget->WaitForProcessingFinished(true))
    {
        connect(widget, &KLFilterWidgetBase::Finished, this, &KLFilter::OnRejectFinished, Qt::UniqueConnection);
        LockDocument();
        d->SetShortcutsEnabled(false);
        return;
    }
    OnRejectFinished(0);
}

void KLFilter::OnRejectFinished(int)
{
    KLFilterWidgetBase* widget = d->BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KLFilterWidgetBase::Finished, this, &KLFilter::OnRejectFinished);
    WriteToLayer(widget->SourceImage());
    d->EndWaiting(widget);
}

void KLFilter::OnViewAboutDestroy(VNDocumentView* destroyed)
{
    if (destroyed != d->view)
        return;
    // The dialog must not go with the view, and nothing reaches the layer or
    // the undo stack of a view that is closing.
    d->detached = true;
    KLFilterWidgetBase* widget = d->BaseWidget();
    if (d->IsOpen())
    {
        CloseDialog();
        d->dialog->hide();
        if (widget && !widget->WaitForProcessingFinished(true))
        {
            connect(widget, &KLFilterWidgetBase::Finished, this, &KLFilter::OnRejectFinished, Qt::UniqueConnection);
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

void KLFilter::PushPaintCommand(const Image& source)
{
    const uint layer = d->TargetLayer();
    if (layer == 0)
        return;
    KLDocumentInterface* document = d->document;
    LayerPaintCommandData* data = nullptr;
    LayerPaintCommand* command = nullptr;
    try
    {
        const QRect layerRect = document->GetLayerOffset(layer);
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
        data->SetUndoGeometry(layerRect);
        if (selection)
        {
            const QRect local = area.translated(-layerRect.topLeft());
            QRect undoPart;
            QRect redoPart;
            const Image undo = source.GetTiles(local, &undoPart);
            const Image redo = current.GetTiles(local, &redoPart);
            data->SetUndoImage(undo, undoPart);
            data->SetRedoImage(redo, redoPart);
            data->SetRedoGeometry(area);
        }
        else
        {
            data->SetRedoGeometry(layerRect);
            data->SetUndoImage(source, QRect());
            data->SetRedoImage(current, QRect());
        }
        locker.Unlock();
        command = new LayerPaintCommand(document, false);
        command->SetCommandData(data);
        data = nullptr;
        command->setText(GetAdjustmentName());
        KeloUndoStack* history = d->view ? d->view->GetHistory() : nullptr;
        if (history)
            history->push(command);
        else
            delete command;
        command = nullptr;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(FilterLogPath, e);
        delete command;
        delete data;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(FilterLogPath);
        delete command;
        delete data;
        throw;
    }
}

void KLFilter::ApplyLast()
{
    if (!d->dialog)
        return;
    const bool wasOpen = d->IsOpen();
    SetSessionData(Filter::BaseSessionID, d->lastData);
    Activate();
    // Only a dialog this call opened is accepted: a message instead of the
    // dialog leaves nothing to accept.
    if (!wasOpen && d->IsOpen())
        d->dialog->Accept();
}

void KLFilter::OnApplyLast()
{
    ApplyLast();
}
