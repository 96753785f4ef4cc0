/*
 * Runs a dialog whose input and output are the document's own selection mask. Attaching hands the
 * current mask to the widget, and each result that comes back is stored and, while previewing,
 * written straight into the document. The finish slots then either apply the stored result and
 * record it as a command, or write back the mask the widget was given; both end in EndRefine. The
 * guarded view and document pointers, the preview flag and the delivered flag carry the state
 * between these steps, so a view that closes early turns the later ones into no-ops.
 */
#include "VNRefineSelection.h"

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KLMessageBox.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNMenuManager.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QMainWindow>

#include <exception>

namespace
{
const QString RefineSelectionID = QStringLiteral("{00000000-0000-0000-0000-000000000035}");
constexpr int RefineSelectMenuKey = 20;
constexpr uint RefineOutlineMode = 1;
constexpr uint RefineShieldMode = 2;
} // namespace

VNRefineSelection::VNRefineSelection()
    : KLRecordFilter(tr("Refine selection"), RefineSelectionID, Filter::FlagDialog, MenuPlace{-1, -1, QKeySequence()})
{
}

// The entry leaves the application when it goes, with this filter or with
// its menu first.
VNRefineSelection::~VNRefineSelection()
{
    // Null when the menu has already deleted the entry, and deleting null does nothing. Otherwise
    // the deletion emits destroyed, and the handler connected in CreateMenuAction clears the
    // application's registration.
    delete m_action;
}

QAction* VNRefineSelection::GetMenuAction() const
{
    return m_action;
}

// Walks from the sub window through widget, view and model to the document; a missing link gives
// null. The view is handed out even when the document is null, so callers test the document before
// they use either.
KLDocumentInterface* VNRefineSelection::FollowedDocument(VNDocumentView** viewOut) const
{
    KLMdiSubWindow* subWindow = GetSubWindow();
    auto* documentWidget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
    VNDocumentView* view = documentWidget ? documentWidget->GetView() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    if (viewOut)
        *viewOut = view;
    return model ? model->GetDocument() : nullptr;
}

bool VNRefineSelection::CanActivate()
{
    KLDocumentInterface* document = FollowedDocument();
    return document && document->HasSelection() && !document->GetLockState();
}

void VNRefineSelection::CreateMenuAction()
{
    m_action = VNMenuManager::CreateAction(VNMenuManager::SelectMenu, RefineSelectMenuKey);
    if (!m_action)
        return;
    m_action->setText(GetAdjustmentName());
    connect(m_action, &QAction::triggered, this, &KLFilter::OnActivateFilter);
    // Stays disabled until UpdateActionState finds an unlocked document with a selection.
    m_action->setEnabled(false);
    if (VNApplication* application = VNApplication::GetInstance())
    {
        application->RegisterRefineSelectionAction(m_action);
        // The raw pointer is captured because guarded pointers are already null when destroyed is
        // emitted; it is only compared, never dereferenced. The comparison keeps the registration
        // of another action that has since taken this one's place.
        connect(m_action, &QObject::destroyed, application, [application, action = m_action.data()]() {
            if (application->GetRefineSelection() == action)
                application->RegisterRefineSelectionAction(nullptr);
        });
    }
}

void VNRefineSelection::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanActivate());
}

void VNRefineSelection::Activate()
{
    // Checks the document afresh, since the entry's enabled state dates from the last
    // UpdateActionState. Unlike CanActivate it separates the two refusals: a missing or locked
    // document returns silently, an empty selection gets a message.
    KLDocumentInterface* document = FollowedDocument();
    if (!document || document->GetLockState())
        return;
    if (document->HasSelection())
    {
        OpenOnFollowedLayer();
        return;
    }
    KLMessageBox::Information(KLMdiArea::MainWindow(), tr("Varnex"),
                              tr("Cannot apply %1 to an empty selection.").arg(GetAdjustmentName()),
                              KLMessageBox::Close, KLMessageBox::Close);
}

VNRefineSelectionWidget* VNRefineSelection::RefineWidget()
{
    // Null when the base session has no widget or one of another type, so each caller checks it.
    return qobject_cast<VNRefineSelectionWidget*>(GetSessionWidget(Filter::BaseSessionID));
}

void VNRefineSelection::AttachPreviewSource()
{
    VNRefineSelectionWidget* widget = RefineWidget();
    VNDocumentView* view = nullptr;
    KLDocumentInterface* document = FollowedDocument(&view);
    if (!widget || !document)
        return;
    // Connected before SetImage, so no result of the new source can be missed. The unique
    // connection keeps a repeated attach from delivering each result twice.
    connect(widget, &KLOperationWidget::ImageReady, this, &KLImageOperation::OnImageReady, Qt::UniqueConnection);
    m_view = view;
    m_document = document;
    connect(view, &VNDocumentView::AboutDestroy, this, &VNRefineSelection::OnRefineViewGone, Qt::UniqueConnection);
    m_previewing = true;
    // Forgets what an earlier dialog delivered; otherwise Ok before the first new result would
    // record an old mask.
    m_delivered = false;
    m_lastResult = VNRefineSelectionProcessing::VNRefineSelectionResult();
    widget->SetCanvasSize(document->GetSize());
    const QRect geometry = document->GetSelectionGeometry();
    // The widget keeps this mask and offset for the whole dialog: the finish slots read them back
    // as the selection to restore and as the undo state.
    widget->SetImage(document->GetSelectionMask(), Image(), Image(), QPoint(), geometry.topLeft(), geometry, false);
    connect(widget, &VNRefineSelectionWidget::ModeChanged, this, &VNRefineSelection::OnSelectionMode,
            Qt::UniqueConnection);
    connect(widget, &VNRefineSelectionWidget::ShieldColorChanged, this, &VNRefineSelection::OnShieldColor,
            Qt::UniqueConnection);
    ApplyViewMode();
}

void VNRefineSelection::DetachPreviewSource()
{
    // The result connection stays until the dialog has ended: a result that
    // arrives while Ok waits is the one recorded.
    m_previewing = false;
    // The preview flag is already down here, so a late mode or colour signal cannot bring the
    // shield back through ApplyViewMode.
    if (m_view)
        m_view->SetSelectionMode(RefineOutlineMode);
}

void VNRefineSelection::OnSelectionMode()
{
    ApplyViewMode();
}

void VNRefineSelection::OnShieldColor()
{
    ApplyViewMode();
}

// Sets the view from the widget's current mode and colour, which is why both change slots can
// simply call it. It does nothing once the preview is detached or the view has gone.
void VNRefineSelection::ApplyViewMode()
{
    VNRefineSelectionWidget* widget = RefineWidget();
    if (!widget || !m_view || !m_previewing)
        return;
    switch (widget->GetMode())
    {
    case VNRefineSelectionWidget::Standard:
        m_view->SetSelectionMode(RefineOutlineMode);
        break;
    case VNRefineSelectionWidget::BlackShield:
        m_view->SetSelectionMode(RefineShieldMode);
        m_view->SetSelectionShieldColor(Qt::black);
        break;
    case VNRefineSelectionWidget::WhiteShield:
        m_view->SetSelectionMode(RefineShieldMode);
        m_view->SetSelectionShieldColor(Qt::white);
        break;
    case VNRefineSelectionWidget::CustomShield:
        m_view->SetSelectionMode(RefineShieldMode);
        m_view->SetSelectionShieldColor(widget->GetCustomColor());
        break;
    }
}

void VNRefineSelection::TakePreviewResult()
{
    // sender() gives the widget only while one of its signals is being handled; a plain call ends
    // here.
    auto* widget = qobject_cast<VNRefineSelectionWidget*>(sender());
    if (!widget || !m_document)
        return;
    // Stored before the preview test, so a result that arrives after detaching still counts as
    // delivered and is applied by OnAcceptFinished.
    m_lastResult = widget->GetProcessingResult();
    m_delivered = true;
    if (m_previewing)
        ApplySelectionMask(m_lastResult.image, m_lastResult.offset);
}

// Serves the live preview, the accepted result and the restoring of the old selection. It records
// no history; that is left to CommitSelection.
void VNRefineSelection::ApplySelectionMask(const Image& image, const QPoint& offset)
{
    KLDocumentInterface* document = m_document;
    if (!document)
        return;
    document->SetSelectionMask(image, offset);
    document->EndEditSelection();
    // Nothing selected is an empty mask, never a mask of zeros.
    if (!document->HasSelection())
        document->SetSelectionMask(Image(), QPoint(0, 0));
}

void VNRefineSelection::OnAcceptFinished(int result)
{
    VNRefineSelectionWidget* widget = RefineWidget();
    if (!widget)
        return;
    // Keeps a second Finished signal from running this ending again.
    disconnect(widget, &KLOperationWidget::Finished, this, &VNRefineSelection::OnAcceptFinished);
    // Copied now because EndRefine clears the widget's data.
    const Image previous = widget->SourceImage();
    const QPoint previousOffset = widget->GetSelectionOffset();
    // Ok without any result (the computation failed) acts as Cancel.
    if (result != 0 && m_delivered)
    {
        // Applied again even if the preview showed it, since a result that came after detaching
        // was only stored. It must precede CommitSelection, which reads the redo state from the
        // document.
        ApplySelectionMask(m_lastResult.image, m_lastResult.offset);
        CommitSelection(previous, previousOffset);
    }
    else
    {
        ApplySelectionMask(previous, previousOffset);
    }
    EndRefine(widget);
}

void VNRefineSelection::OnRejectFinished(int)
{
    VNRefineSelectionWidget* widget = RefineWidget();
    if (!widget)
        return;
    disconnect(widget, &KLOperationWidget::Finished, this, &VNRefineSelection::OnRejectFinished);
    ApplySelectionMask(widget->SourceImage(), widget->GetSelectionOffset());
    EndRefine(widget);
}

void VNRefineSelection::EndRefine(VNRefineSelectionWidget* widget)
{
    // Disconnected before the data is cleared, so that clearing cannot deliver one more result.
    disconnect(widget, &KLOperationWidget::ImageReady, this, &KLImageOperation::OnImageReady);
    widget->ClearData();
    UnlockDocument();
    if (KeloAppKeyHook* hook = KeloAppKeyHook::instance())
        hook->EnableAllRegisteredShortcuts();
    if (m_view)
        disconnect(m_view, &VNDocumentView::AboutDestroy, this, &VNRefineSelection::OnRefineViewGone);
    m_view = nullptr;
    // From here TakePreviewResult and ApplySelectionMask return at once, until the next attach
    // sets the document again.
    m_document = nullptr;
    m_delivered = false;
    m_lastResult = VNRefineSelectionProcessing::VNRefineSelectionResult();
}

void VNRefineSelection::OnRefineViewGone()
{
    // The dialog may still be open. With the document pointer cleared, its ending skips both the
    // mask and the command, and only EndRefine's cleanup remains.
    m_previewing = false;
    m_view = nullptr;
    m_document = nullptr;
}

// Expects the accepted selection to be in the document already; previous is the mask from the
// opening and becomes the undo side.
void VNRefineSelection::CommitSelection(const Image& previous, const QPoint& previousOffset)
{
    KLDocumentInterface* document = m_document;
    VNDocumentView* view = m_view;
    if (!document)
        return;
    // Each pointer is non-null only while this method owns the object. It is reset once ownership
    // passes on, so the handlers below can delete both without freeing anything twice.
    MWSelectionCommandData* data = nullptr;
    MWSelectionCommand* command = nullptr;
    try
    {
        data = new MWSelectionCommandData;
        data->SetNoUndoSelection(false);
        data->SetUndoSel(previousOffset, previous);
        // Read from the document and not from the last result, because ApplySelectionMask may have
        // replaced a mask of zeros with an empty one. Redo then stores an empty image at (0, 0).
        if (document->HasSelection())
            data->SetRedoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask(),
                             SelectionCommandData::Replace);
        else
            data->SetRedoSel(QPoint(0, 0), Image(), SelectionCommandData::Replace);
        command = new MWSelectionCommand(document, false);
        command->setText(GetAdjustmentName());
        command->SetCommandData(data);
        data = nullptr;
        // The stack takes ownership of the command. Without a history the command is dropped, but
        // the selection stays applied.
        if (KeloUndoStack* history = view ? view->GetHistory() : nullptr)
            history->push(command);
        else
            delete command;
        command = nullptr;

        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        if (document->HasSelection())
        {
            // Of a full value of 255, 127 is 49.8% and 128 is 50.2%, so 127 is the highest value
            // that is not more than half. The warning only informs: the command is already
            // recorded.
            const bool visible = document->HasAboveSelected(127);
            QGuiApplication::restoreOverrideCursor();
            if (!visible)
                KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Varnex"),
                                      tr("Warning. No pixels are more than 50% selected.\nThe selection edges will "
                                         "not be visible."),
                                      KLMessageBox::Close, KLMessageBox::Close);
        }
        else
        {
            QGuiApplication::restoreOverrideCursor();
            KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Varnex"), tr("Warning. No pixels selected."),
                                  KLMessageBox::Close, KLMessageBox::Close);
        }
        // The member is tested instead of the local pointer, because the document can go while a
        // message box is open and only the guarded pointer notices.
        if (m_document)
            m_document->EndEditSelection();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION("src/VNRefineSelection", e);
        delete command;
        delete data;
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred."), KLMessageBox::Close,
                              KLMessageBox::Close);
        if (m_document)
            m_document->EndEditSelection();
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("src/VNRefineSelection");
        delete command;
        delete data;
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred.\nApplication will stop!"),
                              KLMessageBox::Close, KLMessageBox::Close);
        // An exception of unknown type is passed on after the cleanup, whereas a standard one ends
        // in the handler above and lets the caller go on to EndRefine.
        throw;
    }
}
