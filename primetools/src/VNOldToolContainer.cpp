/*
 * Keeps a list of tool objects in step with the active document sub-window. An activation signal
 * from the document area unhooks the old document and takes the view handle from the tools, then
 * hooks the new document and hands the handle out again. Tools are reached by qobject_cast to
 * ITool or IDocumentViewTool, so an object without the interface is passed over for that service.
 * The followed document's signals end in the virtual UpdateState and UpdateStateFlags, which do
 * nothing here.
 */
#include "VNOldToolContainer.h"

#include "IDocumentView.h"
#include "IDocumentViewTool.h"
#include "ITool.h"
#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLMdiSubWindow.h"
#include "LayersWidget.h"
#include "OToolBoxWidget.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNToolGroupManager.h"

namespace
{
// Null for a null sub-window and for one that holds a widget of another kind, since qobject_cast
// then yields null.
VNDocumentWidget* ContainerDocumentWidget(KLMdiSubWindow* subWindow)
{
    return subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
}

// Walks from widget to view to model to document and gives null at the first missing link.
KLDocumentInterface* ContainerDocumentOf(VNDocumentWidget* widget)
{
    VNDocumentView* view = widget ? widget->GetView() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}
} // namespace

VNOldToolContainer::VNOldToolContainer()
    : QObject(nullptr)
    , m_documentView(new IDocumentView)
{
    if (KLDocumentArea* area = KLDocumentManager::GetDocumentArea())
        connect(area, &KLMdiAreaWidget::SubWindowActivated, this, &VNOldToolContainer::OnDocumentActivated);
}

VNOldToolContainer::~VNOldToolContainer()
{
    delete m_documentView;
    m_documentView = nullptr;
}

void VNOldToolContainer::AddTool(QObject* tool)
{
    m_tools.append(tool);
}

void VNOldToolContainer::AttachTools()
{
    for (QObject* object : qAsConst(m_tools))
    {
        ITool* tool = qobject_cast<ITool*>(object);
        if (!tool)
            continue;
        tool->AttachToolBox(OToolBoxWidget::GetInstance());
        tool->SetLayersWidget(LayersWidget::GetInstance());
        if (VNActivateAction* action = tool->GetActivateAction())
            VNToolGroupManager::Add(action);
    }
}

void VNOldToolContainer::LoadSettings()
{
    for (QObject* object : qAsConst(m_tools))
    {
        if (ITool* tool = qobject_cast<ITool*>(object))
            tool->LoadSettings();
    }
}

void VNOldToolContainer::SaveSettings()
{
    for (QObject* object : qAsConst(m_tools))
    {
        if (ITool* tool = qobject_cast<ITool*>(object))
            tool->SaveSettings();
    }
}

IDocumentView* VNOldToolContainer::GetDocumentView() const
{
    return m_documentView;
}

QList<QObject*> VNOldToolContainer::GetTools() const
{
    return m_tools;
}

void VNOldToolContainer::UpdateState()
{
}

void VNOldToolContainer::UpdateStateFlags(int)
{
}

void VNOldToolContainer::HandOut(IDocumentView* handle)
{
    for (QObject* object : qAsConst(m_tools))
    {
        if (IDocumentViewTool* tool = qobject_cast<IDocumentViewTool*>(object))
            tool->SetDocumentView(handle);
    }
}

void VNOldToolContainer::AttachDocumentView(KLMdiSubWindow* subWindow)
{
    if (!subWindow)
        return;
    // A sub-window without a document widget makes the tools get null. A null sub-window returns
    // above without telling them, which suffices in OnDocumentActivated because the detach step
    // has already handed out null.
    if (VNDocumentWidget* widget = ContainerDocumentWidget(subWindow))
    {
        // The handle is re-targeted first, so a tool that reads it inside SetDocumentView finds
        // the new widget.
        m_documentView->SetWidget(widget);
        HandOut(m_documentView);
        return;
    }
    HandOut(nullptr);
}

void VNOldToolContainer::DetachDocumentView(KLMdiSubWindow*)
{
    // The tools are told while the handle still wraps the old view, so that a
    // tool can give back what it holds there.
    HandOut(nullptr);
    m_documentView->SetWidget(nullptr);
}

void VNOldToolContainer::FollowDocument(KLMdiSubWindow* subWindow)
{
    // The QPointer is null once the document is destroyed, so a dead object is not disconnected.
    if (m_followedDocument)
    {
        disconnect(m_followedDocument, &KLDocumentInterface::Locked, this, &VNOldToolContainer::OnDocumentLocked);
        disconnect(m_followedDocument, &KLDocumentInterface::Unlocked, this, &VNOldToolContainer::OnDocumentUnlocked);
        disconnect(m_followedDocument, &KLDocumentInterface::DocumentStateChanged, this,
                   &VNOldToolContainer::OnDocumentStateChanged);
    }
    m_followedDocument = ContainerDocumentOf(ContainerDocumentWidget(subWindow));
    if (m_followedDocument)
    {
        connect(m_followedDocument, &KLDocumentInterface::Locked, this, &VNOldToolContainer::OnDocumentLocked);
        connect(m_followedDocument, &KLDocumentInterface::Unlocked, this, &VNOldToolContainer::OnDocumentUnlocked);
        connect(m_followedDocument, &KLDocumentInterface::DocumentStateChanged, this,
                &VNOldToolContainer::OnDocumentStateChanged);
    }
}

void VNOldToolContainer::OnDocumentActivated(KLMdiSubWindow* subWindow)
{
    // The old document is unhooked first, so signals it emits while the tools let go of its view
    // no longer reach the hooks. m_currentSubWindow must still name the old sub-window for the
    // detach, and UpdateState comes last, when document and handle are both new.
    FollowDocument(nullptr);
    DetachDocumentView(m_currentSubWindow);
    m_currentSubWindow = subWindow;
    FollowDocument(subWindow);
    AttachDocumentView(subWindow);
    UpdateState();
}

void VNOldToolContainer::OnDocumentLocked()
{
    UpdateState();
}

void VNOldToolContainer::OnDocumentUnlocked()
{
    UpdateState();
}

void VNOldToolContainer::OnDocumentStateChanged(int state)
{
    UpdateStateFlags(state);
}
