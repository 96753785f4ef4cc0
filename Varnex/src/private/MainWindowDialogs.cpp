// The commands of the main window that run the application's dialogs.
#include "mainwindow.h"

void MainWindow::OnFileNew()
{
}

void MainWindow::showAboutDlg()
{
}

void MainWindow::showPreferences()
{
}

void MainWindow::OnSendReport()
{
}

void MainWindow::OnShowInfo()
{
}
