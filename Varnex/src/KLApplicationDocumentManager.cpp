/*
 * Passes each request about open documents on to the main window and hands its answer back. It
 * keeps no documents itself: every method fetches the window through Window() and gives false,
 * null or an empty name when there is none. In the other direction, the window's change of current
 * document is sent on as this manager's own signal.
 */
#include "KLApplicationDocumentManager.h"

#include "KLBatchDocument.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "mainwindow.h"

// Signal is tied to signal, so no slot lies between. The MainWindow part must already exist here;
// otherwise the cast gives null and no change is ever relayed.
KLApplicationDocumentManager::KLApplicationDocumentManager(KLDocumentArea* area, QObject* mainWindow)
    : KLDocumentManager(area, mainWindow)
    , m_pMainWindow(mainWindow)
{
    if (MainWindow* window = Window())
        connect(window, &MainWindow::CurrentDocumentChanged, this, &KLDocumentManager::CurrentDocumentChanged);
}

KLApplicationDocumentManager::~KLApplicationDocumentManager()
{
    KL_LOG_ERROR("src\\KLApplicationDocumentManager", QStringLiteral("Destroyed"));
}

// The cast is made anew for each request. While the window's QObject base is being destroyed it
// gives null, so late requests get the empty answer instead of reaching a half-destroyed window.
MainWindow* KLApplicationDocumentManager::Window() const
{
    return qobject_cast<MainWindow*>(m_pMainWindow);
}

bool KLApplicationDocumentManager::AddBatchDocument(KLBatchDocument* batch, const QString& path)
{
    MainWindow* window = Window();
    return window && window->AddBatchDocument(batch, path);
}

bool KLApplicationDocumentManager::AddDocument(KLDocumentInterface* document, const QString& path,
                                               const QByteArray& readerSettings)
{
    MainWindow* window = Window();
    return window && window->AddDocument(document, path, readerSettings);
}

bool KLApplicationDocumentManager::SetBatchDocumentPath(KLBatchDocument* batch, const QString& path)
{
    MainWindow* window = Window();
    return window && window->SetBatchDocumentPath(batch, path);
}

bool KLApplicationDocumentManager::SetDocumentPath(KLDocumentInterface* document, const QString& path,
                                                   const QByteArray& readerSettings)
{
    MainWindow* window = Window();
    return window && window->SetDocumentPath(document, path, readerSettings);
}

// Without a window, path keeps what the caller put in, so the result must be checked before path
// is used.
bool KLApplicationDocumentManager::GetBatchDocumentPath(KLBatchDocument* batch, QString& path)
{
    MainWindow* window = Window();
    return window && window->GetBatchDocumentPath(batch, path);
}

bool KLApplicationDocumentManager::GetDocumentPath(KLDocumentInterface* document, QString& path,
                                                   QByteArray& readerSettings)
{
    MainWindow* window = Window();
    return window && window->GetDocumentPath(document, path, readerSettings);
}

KLDocumentInterface* KLApplicationDocumentManager::GetCurrentDocument()
{
    MainWindow* window = Window();
    return window ? window->GetCurrentDocument() : nullptr;
}

KLBatchDocument* KLApplicationDocumentManager::GetCurrentBatchDocument()
{
    MainWindow* window = Window();
    return window ? window->GetCurrentBatchDocument() : nullptr;
}

QString KLApplicationDocumentManager::MakeNewDocumentName()
{
    MainWindow* window = Window();
    return window ? window->MakeNewDocumentName() : QString();
}
