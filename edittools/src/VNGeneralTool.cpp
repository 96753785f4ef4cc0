/*
 * Keeps each tool tied to the active sub-window. An activation signal runs OnDocumentActivated,
 * which moves the signal connections from the old document to the new one and calls the detach and
 * attach hooks around the change. The hooks do nothing here, so a subclass overrides just those it
 * needs.
 */
#include "VNGeneralTool.h"

#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLMdiSubWindow.h"
#include "VNDocumentView.h"
#include "VNEditToolViews.h"

#include <QtCore/QItemSelectionModel>

VNGeneralTool::VNGeneralTool(const QString& uid, const QString& name, int version)
    : QObject(nullptr)
    , m_uid(uid)
    , m_name(name)
    , m_version(version)
{
    // The tool is the receiver of the connection, so Qt drops it when the tool is destroyed.
    if (KLDocumentArea* area = KLDocumentManager::GetDocumentArea())
        connect(area, &KLMdiAreaWidget::SubWindowActivated, this, &VNGeneralTool::OnDocumentActivated);
}

VNGeneralTool::~VNGeneralTool() = default;

VNPlugin::InterfaceType VNGeneralTool::GetInterfaceType() const
{
    return VNPlugin::Tool;
}

QString VNGeneralTool::GetName() const
{
    return m_name;
}

int VNGeneralTool::GetVersion() const
{
    return m_version;
}

QString VNGeneralTool::GetUID() const
{
    return m_uid;
}

void VNGeneralTool::Initialize()
{
}

void VNGeneralTool::SaveSettings()
{
}

void VNGeneralTool::LoadSettings()
{
}

void VNGeneralTool::UpdateState()
{
}

void VNGeneralTool::OnDocumentStateChanged(int)
{
}

void VNGeneralTool::OnDocumentAttached(KLMdiSubWindow*)
{
}

void VNGeneralTool::OnDocumentDetached(KLMdiSubWindow*)
{
}

KLMdiSubWindow* VNGeneralTool::GetSubWindow() const
{
    return m_subWindow;
}

int VNGeneralTool::GetSelectedLayerIndex() const
{
    VNDocumentView* view = EditToolViewOf(m_subWindow);
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection)
        return -1;
    // A single selected index in row 2 gives 3; an empty or multiple selection gives -1.
    const QModelIndexList indexes = selection->selectedIndexes();
    // Row 0 of the layers panel is the document's layer 1: index 0 is the composite.
    return indexes.size() == 1 ? indexes.first().row() + 1 : -1;
}

void VNGeneralTool::FollowDocument(KLDocumentInterface* document)
{
    // The old connections go first, so activating the same document again does not connect a slot
    // twice. A document destroyed meanwhile reads as null, and Qt has already dropped its
    // connections.
    if (m_document)
    {
        disconnect(m_document, &KLDocumentInterface::Locked, this, &VNGeneralTool::OnDocumentLocked);
        disconnect(m_document, &KLDocumentInterface::Unlocked, this, &VNGeneralTool::OnDocumentUnlocked);
        disconnect(m_document, &KLDocumentInterface::DocumentStateChanged, this,
                   &VNGeneralTool::OnDocumentStateChanged);
    }
    m_document = document;
    if (m_document)
    {
        connect(m_document, &KLDocumentInterface::Locked, this, &VNGeneralTool::OnDocumentLocked);
        connect(m_document, &KLDocumentInterface::Unlocked, this, &VNGeneralTool::OnDocumentUnlocked);
        connect(m_document, &KLDocumentInterface::DocumentStateChanged, this, &VNGeneralTool::OnDocumentStateChanged);
    }
}

// The order matters to overrides: during OnDocumentDetached GetSubWindow still returns the old
// window, during OnDocumentAttached the new one. Either hook can receive null, when no window was
// followed, when the old one is gone or when none became active. UpdateState comes last and sees
// the finished change.
void VNGeneralTool::OnDocumentActivated(KLMdiSubWindow* subWindow)
{
    FollowDocument(nullptr);
    OnDocumentDetached(m_subWindow);
    m_subWindow = subWindow;
    FollowDocument(EditToolDocumentOf(EditToolViewOf(subWindow)));
    OnDocumentAttached(m_subWindow);
    UpdateState();
}

void VNGeneralTool::OnDocumentLocked()
{
    UpdateState();
}

void VNGeneralTool::OnDocumentUnlocked()
{
    UpdateState();
}
