// The commands of the main window that run the application's dialogs.
#include "mainwindow.h"

#include "AboutDlg.h"
#include "KLDocumentFactory.h"
#include "KLDocumentManager.h"
#include "KLInfoDlg.h"
#include "KLLegalNoticesDlg.h"
#include "KLLicenseDlg.h"
#include "KLNewFileDialog.h"
#include "KLSystemReportDlg.h"
#include "SettingsDialog.h"
#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

// Runs the application's modal dialogs and acts on the code each one returns. A new image goes
// from its dialog through the document factory to the document manager, while the about and
// start-up dialogs lead on to a further dialog, a web link or a local file. The dialogs live on
// the stack, so their answers must be read before they go out of scope.
void MainWindow::OnFileNew()
{
    KLDocumentManager* manager = KLDocumentManager::Instance();
    KLDocumentFactory* factory = KLDocumentFactory::Instance();
    if (!manager || !factory)
        return;
    KLNewFileDialog dialog(this);
    dialog.SetName(MakeNewDocumentName());
    if (dialog.Exec() != 1)
        return;
    const int width = dialog.GetWidthInPixels();
    const int height = dialog.GetHeightInPixels();
    // A negative size is clamped before the cast: -5 becomes 0, where the cast alone would give
    // 4294967291.
    KLDocumentInterface::Image image(unsigned(qMax(width, 0)), unsigned(qMax(height, 0)));
    image.Fill(KLRGBA32i(dialog.GetBackgroundColor().rgba()));
    const VNCMSProfile profile = GetWorkingProfile();
    image.SetProfile(profile);

    KLDocumentInterface* document = factory->Create(KLDocumentInterface::FormatRGBA32i);
    if (!document)
        return;
    document->SetDocumentName(dialog.GetName());
    document->SetSize(QSize(width, height));
    document->SetDPI(dialog.GetResolution());
    // Without this layer the document would hold only its composite, and MainWindow::AddDocument
    // refuses a layer count below 2.
    document->AddLayer(QStringLiteral("Background layer"), image);
    document->SetICCProfile(profile);
    // A refused document has no other owner, so it returns to the factory.
    if (!manager->AddDocument(document, QString(), QByteArray()))
        factory->Release(document);
}

void MainWindow::showAboutDlg()
{
    // The inner block destroys the about dialog before the next one opens; only its result code
    // outlives it.
    int result = 0;
    {
        AboutDlg about(this);
        result = about.Exec();
    }
    if (result == 11)
    {
        KLLicenseDlg license(nullptr);
        license.Exec();
    }
    else if (result == 12)
    {
        KLLegalNoticesDlg notices(nullptr);
        notices.Exec();
        const QString link = notices.GetLink();
        const QString path = QDir::toNativeSeparators(VNApplication::GetResourcePath() + QDir::separator() + link);
        // An empty link would leave just the resource folder, which exists() accepts, so the link
        // is tested as well.
        if (!link.isEmpty() && QFile::exists(path))
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

void MainWindow::showPreferences()
{
    SettingsDialog settings(this);
    settings.Exec();
}

void MainWindow::OnSendReport()
{
    KLSystemReportDlg report(this);
    report.Exec();
}

void MainWindow::OnShowInfo()
{
    KLInfoDlg info(this);
    info.LoadShowOnStartup();
    d->m_notice = &info;
    switch (info.Exec())
    {
    case 1:
        showPreferences();
        break;
    case 2:
    case 3:
    case 4:
    case 7:
        QDesktopServices::openUrl(QUrl(info.GetLink()));
        break;
    case 5:
        showHelp();
        break;
    default:
        break;
    }
    // Saved after the switch, so the box's state is kept whichever way the dialog was left.
    info.SaveShowOnStartup();
}
