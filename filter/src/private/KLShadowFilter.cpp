/*
 * Carries one shadow layer through the life of a dialog. AttachPreviewSource pins the view and
 * document, inserts the layer and gives the widget the source pixels; each preview then goes
 * through TakeResult into that layer. Accept or reject ends with an undo command or a deletion,
 * and EndShadow drops the pinned state. m_shadowLayerIndex, m_view and m_document tie these steps
 * together, and the steps that touch the layer check them first because the view can go at any
 * time.
 */
#include "KLShadowFilter.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiSubWindow.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "NewLayerCommand.h"
#include "NewLayerData.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QLineF>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

#include <exception>

namespace
{
void ShadowShortcutsEnabled()
{
    if (KeloAppKeyHook* hook = KeloAppKeyHook::instance())
        hook->EnableAllRegisteredShortcuts();
}
} // namespace

KLShadowFilterBase::KLShadowFilterBase(const QString& name, const QString& uid, int menuKey, int separatorKey,
                                       const char* logPath)
    : KLRecordFilterBase(name, uid, Filter::FlagDialog, MenuPlace{menuKey, separatorKey, QKeySequence()})
    , m_logPath(logPath)
{
}

KLShadowFilterBase::~KLShadowFilterBase() = default;

VNAdjustmentWidget* KLShadowFilterBase::CreateSessionWidget(const QString& session)
{
    if (session != Filter::BaseSessionID)
        return nullptr;
    return KLRecordFilterBase::CreateSessionWidget(session);
}

void KLShadowFilterBase::CreateMenuAction()
{
    // The base has to run first, since GetAction is null until it has made the action. Both menus
    // show the same action, so enabling it once serves both.
    KLRecordFilterBase::CreateMenuAction();
    LayersWidget* layers = LayersWidget::GetInstance();
    QMenu* menu = layers ? layers->GetFiltersMenu() : nullptr;
    if (menu && GetAction())
        menu->addAction(GetAction());
}

int KLShadowFilterBase::GetShadowLayerIndex() const
{
    return m_shadowLayerIndex;
}

QPoint KLShadowFilterBase::ShadowDisplacement(int angle, int distance)
{
    // QLineF counts angles counter-clockwise while y grows downwards, and the half turn points the
    // line away from the light. Light at 90 degrees and distance 10 gives (0, 10), straight down;
    // 120 degrees gives (5, 8.66), rounded to (5, 9).
    QLineF line(0.0, 0.0, double(distance), 0.0);
    line.setAngle(double(angle) - 180.0);
    return line.p2().toPoint();
}

KLShadowWidgetBase* KLShadowFilterBase::ShadowWidget()
{
    QWidget* widget = GetSessionWidget(Filter::BaseSessionID);
    // The class check is what makes the unchecked casts in WidgetLook valid for the returned
    // widget.
    return widget && IsOwnWidget(widget) ? static_cast<KLShadowWidgetBase*>(widget) : nullptr;
}

void KLShadowFilterBase::AttachPreviewSource()
{
    KLShadowWidgetBase* widget = ShadowWidget();
    KLMdiSubWindow* subWindow = GetSubWindow();
    auto* documentWidget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
    VNDocumentView* view = documentWidget ? documentWidget->GetView() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    // Everything is checked before the first connection or change, so a return here leaves no
    // layer behind.
    if (!widget || !document || rows.isEmpty())
        return;
    connect(widget, &KLOperationWidget::ImageReady, this, &KLImageOperation::OnImageReady, Qt::UniqueConnection);
    m_view = view;
    m_document = document;
    connect(view, &VNDocumentView::AboutDestroy, this, &KLShadowFilterBase::OnShadowViewGone, Qt::UniqueConnection);
    m_delivered = false;

    // Rows count from 0 and layers from 1. With several layers selected, the first row in the list
    // is the source.
    uint source = uint(rows.first().row()) + 1;
    m_sourcePos = document->GetLayerOffset(source).topLeft();
    m_resultOffset = QPoint();
    // A layer added above takes the source's index and pushes the source up by one. For source 3
    // the shadow becomes 3 and the source 4; a layer below becomes 4 and the source stays 3. The
    // source's name and offset are therefore read with the old index, its pixels and mask with the
    // new one.
    const uint n = Above() ? source : source + 1;
    const Look look = WidgetLook(widget);
    AddShadowLayer(document, LayerName(document->GetLayerName(source)), m_sourcePos, look, n);
    m_shadowLayerIndex = int(n);
    if (Above())
        ++source;

    // The lock covers the reading of the image and mask and is released before SetImage, so the
    // widget does not work under it.
    KLDocumentLayerLockerForRead locker(document, source);
    const Image* layerImage = document->GetLayerImage(source);
    const Image image = layerImage ? *layerImage : Image();
    widget->SetCanvasSize(document->GetSize());
    const QRect geometry = document->GetSelectionGeometry();
    // The selection is given relative to the source layer, its bounding rectangle relative to the
    // selection. With the source at (10, 20), the selection at (30, 50) and the bounding rectangle
    // at (35, 52), these are (20, 30) and (5, 2).
    const QPoint selectionOffset = geometry.topLeft() - m_sourcePos;
    const QRect bounding = document->GetSelectionBoundingRect().translated(-geometry.topLeft());
    const Image selectionMask = document->GetSelectionMask();
    if (document->HasMask(source) && document->GetMaskEnabled(source))
    {
        const Image* maskImage = document->GetMaskImage(source);
        const Image mask = maskImage ? *maskImage : Image();
        bool maskType = false;
        document->GetMaskType(source, maskType);
        const QPoint maskOffset = document->GetMaskOffset(source).topLeft() - m_sourcePos;
        locker.Unlock();
        widget->SetImage(image, mask, selectionMask, maskOffset, selectionOffset, bounding, maskType);
        return;
    }
    locker.Unlock();
    widget->SetImage(image, selectionMask, selectionOffset, bounding);
}

void KLShadowFilterBase::TakePreviewResult()
{
    // Relies on sender(), so it works only as a slot; called directly it finds no widget and does
    // nothing.
    auto* widget = qobject_cast<KLShadowWidgetBase*>(sender());
    if (widget && IsOwnWidget(widget))
        TakeResult(widget);
}

void KLShadowFilterBase::TakeResult(KLShadowWidgetBase* widget)
{
    KLDocumentInterface* document = m_document;
    // Also the way out when the view has gone, or when accept finds no waiting result.
    if (!document || m_shadowLayerIndex < 1 || widget->GetProcessingResult().IsEmpty())
        return;
    const uint n = uint(m_shadowLayerIndex);
    // Blend mode, opacity and place come from the record as it is now.
    const Look look = WidgetLook(widget);
    WriteResult(widget, document, n);
    m_resultOffset = widget->GetOffset();
    ClearWidgetResult(widget);
    m_delivered = true;

    // The new pixels are announced before anything asks for a composition,
    // so that adjustment layers above know of them when it runs.
    AnnounceChange(document, n);
    // A changed place, blend mode or opacity each has the document compose
    // itself whole (the opacity once the document applies it); a second
    // request would compose everything once more. So the values that are
    // unchanged are not set again, and without any change one whole
    // composition shows the new pixels.
    const bool blocked = document->blockSignals(true);
    // The result's offset is relative to the source and the displacement comes on top. A source at
    // (100, 50), an offset of (-8, -8) and a shadow of (5, 9) place it at (97, 51).
    bool composing = Place(document, n, m_sourcePos + m_resultOffset + ShadowDisplacement(look.angle, look.distance));
    // The setter stands left of the || so that it runs even when the move already composes; the
    // other way round it would be skipped.
    if (document->GetBlendingMode(n) != uint(look.blendMode))
        composing = document->SetBlendingMode(n, uint(look.blendMode)) || composing;
    const double opacity = look.opacity / 100.0;
    // Compared with the requested opacity, as the document may not have applied the last one yet.
    if (!(document->GetRequestedOpacity(n) == opacity))
        composing = document->SetOpacity(n, opacity) || composing;
    // Restores the earlier state instead of plain false, so a block set by a caller survives.
    document->blockSignals(blocked);
    if (!composing)
        document->Recompose(QRect());
}

void KLShadowFilterBase::OnAcceptFinished(int result)
{
    KLShadowWidgetBase* widget = ShadowWidget();
    if (!widget)
        return;
    disconnect(widget, &KLOperationWidget::Finished, this, &KLShadowFilterBase::OnAcceptFinished);
    // A result that came in while the accept waited is the last preview.
    TakeResult(widget);
    // An accept without any delivered preview would record an empty layer, so the layer is deleted
    // as on reject.
    if (result == 0 || !m_delivered)
        DeleteShadowLayer();
    else
        PushNewLayerCommand();
    EndShadow(widget);
}

void KLShadowFilterBase::OnRejectFinished(int)
{
    KLShadowWidgetBase* widget = ShadowWidget();
    if (!widget)
        return;
    disconnect(widget, &KLOperationWidget::Finished, this, &KLShadowFilterBase::OnRejectFinished);
    DeleteShadowLayer();
    EndShadow(widget);
}

void KLShadowFilterBase::DeleteShadowLayer()
{
    if (m_document && m_shadowLayerIndex > 0)
        m_document->DeleteLayer(uint(m_shadowLayerIndex));
    // Reset even when the document is gone, since the index means nothing without it.
    m_shadowLayerIndex = -1;
}

// Must follow the delete or the command, because both still need the pinned document, and the
// command the view as well.
void KLShadowFilterBase::EndShadow(KLShadowWidgetBase* widget)
{
    widget->ClearData();
    UnlockDocument();
    ShadowShortcutsEnabled();
    if (m_view)
        disconnect(m_view, &VNDocumentView::AboutDestroy, this, &KLShadowFilterBase::OnShadowViewGone);
    m_view = nullptr;
    m_document = nullptr;
    m_delivered = false;
}

void KLShadowFilterBase::OnShadowViewGone()
{
    // A QPointer clears itself only when its object is destroyed; clearing here stops later
    // previews, accept and reject from using a view or document that is going away.
    m_view = nullptr;
    m_document = nullptr;
    m_shadowLayerIndex = -1;
}

void KLShadowFilterBase::PushNewLayerCommand()
{
    KLDocumentInterface* document = m_document;
    VNDocumentView* view = m_view;
    if (!document || !view || m_shadowLayerIndex < 1)
    {
        m_shadowLayerIndex = -1;
        return;
    }
    const uint n = uint(m_shadowLayerIndex);
    // Both pointers are owned here until handed on: the data to the command, the command to the
    // history. Each is set to null once handed on, so that the handlers below do not delete it a
    // second time.
    NewRasterLayerData* data = nullptr;
    NewLayerCommand* command = nullptr;
    try
    {
        data = new NewRasterLayerData;
        data->SetLayerID(n);
        // Redo makes the layer again: it keeps its name.
        data->SetName(document->GetLayerName(n));
        data->SetBlendMode(document->GetBlendingMode(n));
        // The opacity of the last preview, also while the document still
        // applies it.
        data->SetOpacity(document->GetRequestedOpacity(n));
        Record(document, n, *data);
        data->SetLocks(document->GetLockFlags(n));
        command = new NewLayerCommand(view->GetModel(), view->GetLayerSelection(), false);
        command->setText(GetAdjustmentName());
        command->SetCommandData(data);
        data = nullptr;
        if (KeloUndoStack* history = view->GetHistory())
            history->push(command);
        else
            delete command;
        command = nullptr;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(m_logPath, e);
        delete command;
        delete data;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(m_logPath);
        delete command;
        delete data;
        // The rethrow skips the reset at the end of the method, so it is done here as well.
        // Standard exceptions are logged and end here.
        m_shadowLayerIndex = -1;
        throw;
    }
    // Only the index is forgotten; the layer itself stays in the document.
    m_shadowLayerIndex = -1;
}
