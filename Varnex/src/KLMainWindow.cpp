#include "KLMainWindow.h"

#include "KLDialog.h"
#include "KLLog.h"
#include "mainwindow.h"

#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>

namespace
{
constexpr const char* MainWindowLogPath = "src\\KLMainWindow";
}

KLMainWindow::KLMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : KLWidget(parent, flags)
{
    setWindowTitle(QStringLiteral("Varnex"));
    m_pMenuBar = new QMenuBar(this);
    m_pMainWindow = new MainWindow(m_pMenuBar);
    auto* layout = new QVBoxLayout(Content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pMenuBar);
    layout->addWidget(m_pMainWindow, 1);
    KLDialog::SetTopLevelWidget(this);
    resize(1024, 768);
}

KLMainWindow::~KLMainWindow()
{
    KLDialog::SetTopLevelWidget(nullptr);
    KL_LOG_ERROR(MainWindowLogPath, QStringLiteral("Destroy"));
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    delete m_pMainWindow;
    m_pMainWindow = nullptr;
    KL_LOG_ERROR(MainWindowLogPath, QStringLiteral("Destroyed"));
}

MainWindow* KLMainWindow::GetMainWindow() const
{
    return m_pMainWindow;
}

void KLMainWindow::CompleteConstruction()
{
    m_pMainWindow->CompleteConstruction();
}

void KLMainWindow::RestoreWindowState()
{
}

void KLMainWindow::StartStartupTimer()
{
}

void KLMainWindow::OpenFiles(const QStringList& fileNames)
{
    m_pMainWindow->OpenFiles(fileNames);
}
