/*
 * Tool bar that lines up a main container, the export settings and the export actions, and can
 * take a document list in front of them. One shared object is made by InitInstance, handed out by
 * Instance and destroyed by ReleaseInstance; Instance returns null before the first and after the
 * last of these. Other code adds its widgets and actions through the two containers, and the
 * export getters read straight from the settings widget.
 */
#include "KLMainToolBarManager.h"

#include "KLDocumentsComboBox.h"
#include "KLExportActionContainer.h"
#include "KLExportSettings.h"
#include "KLLog.h"
#include "KLToolBarContainer.h"

KLMainToolBarManager* KLMainToolBarManager::m_pInstance = nullptr;

void KLMainToolBarManager::InitInstance(const QString& title, QWidget* parent)
{
    if (m_pInstance)
        return;
    m_pInstance = new KLMainToolBarManager(title, parent);
    m_pInstance->setObjectName(QStringLiteral("KLMAINTOOLBARMANAGER"));
}

KLMainToolBarManager* KLMainToolBarManager::Instance()
{
    return m_pInstance;
}

// Does not reset the pointer itself; the destructor does that, so InitInstance can make a new
// object afterwards. Calling it without an instance is harmless, as deleting null does nothing.
void KLMainToolBarManager::ReleaseInstance()
{
    delete m_pInstance;
}

KLMainToolBarManager::KLMainToolBarManager(const QString& title, QWidget* parent)
    : KLToolBar(title, parent)
    , m_mainContainer(new KLToolBarContainer)
    , m_exportSettings(new KLExportSettings)
    , m_exportActionContainer(new KLExportActionContainer)
{
    Build();
}

// Builds the same bar without a title and adds a spacer at 650, after the last separator. It does
// not register the object as the shared instance.
KLMainToolBarManager::KLMainToolBarManager(QWidget* parent)
    : KLToolBar(parent)
    , m_mainContainer(new KLToolBarContainer)
    , m_exportSettings(new KLExportSettings)
    , m_exportActionContainer(new KLExportActionContainer)
{
    Build();
    AddSpacer(650);
}

// The second argument is a position, and the values rise in the order of the calls. A new entry
// needs a value between those of its intended neighbours; the document list later uses 1, below
// all of these.
void KLMainToolBarManager::Build()
{
    setAllowedAreas(Qt::TopToolBarArea);
    AddSeparator(150);
    AddWidget(m_mainContainer, 200);
    AddSeparator(250);
    AddWidget(m_exportSettings, 300);
    AddWidget(m_exportActionContainer, 400);
    AddSeparator(550);
}

KLMainToolBarManager::~KLMainToolBarManager()
{
    KL_LOG_ERROR("src\\KLMainToolBarManager", "Destroy");
    // Tested because an object made directly through a constructor is not the shared one and must
    // not clear the pointer to it.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete m_mainContainer;
    delete m_exportActionContainer;
    delete m_exportSettings;
    KL_LOG_ERROR("src\\KLMainToolBarManager", "Destroyed");
}

// Takes over the list: the one it replaces is removed, hidden and deleted once control is back in
// the event loop, so a caller must not keep using it. Setting the same list again returns early,
// otherwise the list would be deleted while still in use. Null just removes the present list.
void KLMainToolBarManager::SetDocumentList(KLDocumentsComboBox* list)
{
    if (list == m_documentList)
        return;
    if (m_documentList)
    {
        RemoveWidget(m_documentList);
        m_documentList->hide();
        m_documentList->deleteLater();
    }
    m_documentList = list;
    if (m_documentList)
        AddWidget(m_documentList, 1);
}

KLDocumentsComboBox* KLMainToolBarManager::GetDocumentList() const
{
    return m_documentList;
}

void KLMainToolBarManager::AddToMainContainer(QWidget* widget, int position)
{
    m_mainContainer->AddWidget(widget, position);
}

void KLMainToolBarManager::AddToMainContainer(QAction* action, int position)
{
    m_mainContainer->AddAction(action, position);
}

void KLMainToolBarManager::AddToExportContainer(QWidget* widget, int position)
{
    m_exportActionContainer->AddWidget(widget, position);
}

void KLMainToolBarManager::AddToExportContainer(QAction* action, int position)
{
    m_exportActionContainer->AddAction(action, position);
}

QSize KLMainToolBarManager::GetExportSize() const
{
    return m_exportSettings->GetExportSize();
}

int KLMainToolBarManager::GetExportFileLimit() const
{
    return m_exportSettings->GetExportFileLimit();
}

QString KLMainToolBarManager::GetExportFileFormat() const
{
    return m_exportSettings->GetExportFileFormat();
}

QString KLMainToolBarManager::GetDefaultExportFileFormat() const
{
    return m_exportSettings->GetDefaultExportFileFormat();
}
