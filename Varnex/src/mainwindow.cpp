#include "mainwindow.h"

#include "KLApplication.h"
#include "KLDocumentUtilizer.h"
#include "VNImageFileManager.h"

#include <QtWidgets/QMenuBar>

MainWindow::MainWindow(QMenuBar* menuBar)
    : QMainWindow(nullptr)
    , m_pMenuBar(menuBar)
{
    // The document disposal thread starts with the main window.
    KLDocumentUtilizer::InitInstance();
    setCentralWidget(new QWidget(this));
    setMenuBar(nullptr);
}

MainWindow::~MainWindow()
{
    // The disposal thread finishes before the plug-ins whose code may still
    // free a closed document are unloaded.
    KLDocumentUtilizer::ReleaseInstance();
    VNImageFileManager::ReleaseReadersPool();
    VNApplication::UnloadPlugins();
}

void MainWindow::CompleteConstruction()
{
    if (KLApplication* application = qobject_cast<KLApplication*>(QCoreApplication::instance()))
        connect(application, &KLApplication::IncomingFileNames, this, &MainWindow::OnIncomingFileNames);
}

void MainWindow::OpenFiles(const QStringList& fileNames)
{
    if (fileNames.isEmpty())
        return;
    if (VNImageFileManager* manager = VNImageFileManager::GetInstance())
        manager->Open(fileNames);
}

void MainWindow::OnIncomingFileNames(QStringList fileNames)
{
    OpenFiles(fileNames);
}
