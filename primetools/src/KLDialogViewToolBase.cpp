/*
 * Brackets the life of a tool's dialog between OpenDialog, which takes hold of the view, the tool
 * box and the document, and CloseDialog, which returns them. A non-null m_dialog marks the open
 * state. Accepting, rejecting, closing the window and changing the view all run CloseDialog first
 * and then the matching hook, so the hooks for the outcome find the view and the document already
 * released.
 */
#include "KLDialogViewToolBase.h"

#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"
#include "VNToolGroupManager.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace
{
void DialogToolBlockView(VNDocumentView* view, bool block)
{
    view->BlockLayerOrderOperations(block);
    view->BlockPathOrderOperations(block);
    view->BlockStylizationView(block);
}
} // namespace

KLDialogViewToolBase::KLDialogViewToolBase(QObject* parent)
    : KLViewToolBase(parent, false)
{
    // Sent while the handle still wraps the old view.
    connect(this, &KLViewToolBase::OnDocumentViewChange, this, &KLDialogViewToolBase::OnViewChange);
}

KLDialogViewToolBase::~KLDialogViewToolBase() = default;

int KLDialogViewToolBase::GetToolButtonPosition()
{
    return -1;
}

QWidget* KLDialogViewToolBase::GetOpenDialog() const
{
    return m_dialog;
}

void KLDialogViewToolBase::OpenDialog()
{
    VNActivateAction* own = GetActivateAction();
    // A checked action means that the tool is already selected, so a repeated call does nothing.
    if (!own || own->IsChecked())
        return;
    // Read before Activate, which may change the answer, but stored only once the activation has
    // succeeded.
    VNActivateAction* noted = VNToolGroupManager::GetExplicitAction();
    if (!VNToolGroupManager::Activate(own))
        return;
    m_previousAction = noted;
    IDocumentView* handle = GetDocumentView();
    VNDocumentView* view = handle ? handle->GetView() : nullptr;
    if (!view)
        return;
    QWidget* dialog = GetDialog();
    if (!dialog)
        return;
    m_dialog = dialog;
    // The dialog is known only as a QWidget, so its signals are connected by name; a missing one
    // shows up only at run time.
    connect(dialog, SIGNAL(Accepted()), this, SLOT(OnAccepted()));
    connect(dialog, SIGNAL(Rejected()), this, SLOT(OnRejected()));
    // Passing the window flags along keeps the dialog a window of its own instead of a plain child
    // widget. setParent also hides it, so show must follow.
    dialog->setParent(view, dialog->windowFlags());
    dialog->installEventFilter(this);
    DialogToolBlockView(view, true);
    m_blockedView = view;
    if (OToolBoxWidget* toolBox = GetToolBoxWidget())
        toolBox->setEnabled(false);
    dialog->show();
    dialog->activateWindow();
    dialog->setFocus(Qt::OtherFocusReason);
    KLDocumentInterface* document = handle->GetDocument();
    // Remembered only if this call obtained the lock; otherwise CloseDialog leaves the lock alone.
    m_lockedDocument = document && document->Lock() ? document : nullptr;
    OnDialogOpened();
}

void KLDialogViewToolBase::CloseDialog()
{
    QWidget* dialog = m_dialog;
    if (!dialog)
        return;
    // Disconnected first, so that a signal the dialog sends during the teardown cannot start a
    // second closing.
    disconnect(dialog, SIGNAL(Accepted()), this, SLOT(OnAccepted()));
    disconnect(dialog, SIGNAL(Rejected()), this, SLOT(OnRejected()));
    // Without a parent the dialog is hidden and no longer destroyed together with the view.
    dialog->setParent(nullptr, dialog->windowFlags());
    OnDialogClosed();
    if (m_blockedView)
        DialogToolBlockView(m_blockedView, false);
    m_blockedView = nullptr;
    if (m_lockedDocument)
        m_lockedDocument->Unlock();
    m_lockedDocument = nullptr;
    // A refused re-selection leaves the tool selected, but the dialog is
    // closed all the same: the tool box comes back and the dialog is forgotten.
    if (m_previousAction)
        VNToolGroupManager::Activate(m_previousAction);
    m_previousAction = nullptr;
    if (OToolBoxWidget* toolBox = GetToolBoxWidget())
        toolBox->setEnabled(true);
    m_dialog = nullptr;
}

void KLDialogViewToolBase::OnAccepted()
{
    CloseDialog();
    OnDialogAccepted();
}

void KLDialogViewToolBase::OnRejected()
{
    CloseDialog();
    OnDialogRejected();
}

void KLDialogViewToolBase::OnViewChange()
{
    // View changes also arrive while no dialog is open, and then there is nothing to reject.
    if (!m_dialog)
        return;
    CloseDialog();
    OnDialogRejected();
}

bool KLDialogViewToolBase::eventFilter(QObject* watched, QEvent* event)
{
    if (m_dialog && watched == m_dialog)
    {
        if (event->type() == QEvent::Close)
        {
            CloseDialog();
            OnDialogRejected();
        }
        // Returning false lets the dialog process its own events, the close event included.
        return false;
    }
    return KLViewToolBase::eventFilter(watched, event);
}
