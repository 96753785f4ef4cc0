/*
 * Runs the program's start-up behind a splash window. Showing the splash queues the
 * initialization, which creates the hidden main window and starts the plug-in loading while a
 * label names the current plug-in. The end of loading, or the fallback after it, leads to
 * OnPluginsLoaded, and a flag lets that run once. It closes the splash, checks the installed
 * components, shows the main window and opens the files of the command line.
 */
#include "KLStartDlg.h"

#include "ui_Splash.h"

#include "KLApplication.h"
#include "KLDialog.h"
#include "KLFileNames.h"
#include "KLLog.h"
#include "KLMainWindow.h"
#include "KLSystemDiagnosticDlg.h"
#include "KLVersion.h"
#include "VNImageFileManager.h"
#include "mainwindow.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>
#include <QtGui/QIcon>
#include <QtGui/QImage>

namespace
{
constexpr const char* StartLogPath = "src\\dialogs\\KLStartDlg";

// True when the resource folder has the subfolder with a file of the patterns.
bool StartHasResourceFiles(const QString& folder, const QStringList& patterns)
{
    QDir dir(VNApplication::GetResourcePath());
    // A failed cd leaves dir at the resource folder, so without this return the files lying there
    // would be counted instead.
    if (!dir.cd(folder))
        return false;
    return !dir.entryList(patterns, QDir::Files, QDir::NoSort).isEmpty();
}

// The App Paths report: where the two programs are found.
void StartAddProgramPaths(QTextStream& text, const QString& program)
{
    // Looks through the directories of PATH. On Windows a find of C:/Apps/Varnex.exe is reported
    // as C:\Apps\Varnex.exe, then C:\Apps; with no find both lines read "No data".
    const QString found = QStandardPaths::findExecutable(program);
    const QString noData = QStringLiteral("No data");
    text << program << QStringLiteral(".exe keys") << '\n';
    text << (found.isEmpty() ? noData : QDir::toNativeSeparators(found)) << '\n';
    text << (found.isEmpty() ? noData : QDir::toNativeSeparators(QFileInfo(found).absolutePath())) << '\n';
}
} // namespace

// The dialog keeps the address of the caller's shared pointer and fills it during initialization.
// That pointer must therefore outlive the dialog, and the main window can live on after the
// splash.
KLStartDlg::KLStartDlg(QSharedPointer<KLMainWindow>* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::FramelessWindowHint)
    , m_pForm(new Ui::Splash)
    , m_pMainWindow(mainWindow)
{
    // On Windows this attribute takes effect only together with the frameless hint passed to
    // QDialog above.
    setAttribute(Qt::WA_TranslucentBackground);
    m_pForm->setupUi(this);
    m_pForm->m_pVersionLbl->setText(tr("Version: %1").arg(g_VarnexVersion));
    m_pForm->m_pBuildLbl->setText(tr("Build: %1").arg(GetBuildNumber()));
    m_pForm->m_pNoticeLbl->setText(tr("\u00A9 VarnexLabs"));
    FillPluginGroups();
    if (VNApplication* application = VNApplication::GetInstance())
        connect(application, &VNApplication::PluginLoading, this, &KLStartDlg::OnLoadBegin);
    // Queued, so the long initialization starts from the event loop after showEvent has returned.
    // A direct connection would run all of it inside the show event, before the splash could be
    // painted.
    connect(this, &KLStartDlg::InitializeApplication, this, &KLStartDlg::OnStartInitialization, Qt::QueuedConnection);
}

KLStartDlg::~KLStartDlg()
{
    delete m_pForm;
}

void KLStartDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    emit InitializeApplication();
}

// The keys must be in lower case, because the lookups lower the file's base name first. Several
// keys may share one label.
void KLStartDlg::FillPluginGroups()
{
    m_PluginGroups.insert(QStringLiteral("primetools"), tr("Tools"));
    m_PluginGroups.insert(QStringLiteral("edittools"), tr("Tools"));
    m_PluginGroups.insert(QStringLiteral("fsioplugin"), tr("System modules"));
    m_PluginGroups.insert(QStringLiteral("brushstore"), tr("Brushes"));
    m_PluginGroups.insert(QStringLiteral("imageadjustment"), tr("Adjustments"));
    m_PluginGroups.insert(QStringLiteral("imagefilter"), tr("Filters"));
    m_PluginGroups.insert(QStringLiteral("imagefiles"), tr("Image formats"));
}

QString KLStartDlg::PluginLabel(const QString& fileName) const
{
    // The base name ends at the first dot: "ImageFilter.dll" gives "ImageFilter", is looked up as
    // "imagefilter" and shows as "Filters". A plug-in outside the table appears under its own
    // name, with its case kept.
    const QString baseName = QFileInfo(fileName).baseName();
    return m_PluginGroups.value(baseName.toLower(), baseName);
}

void KLStartDlg::OnLoadBegin(QString fileName)
{
    m_pForm->m_pPluginName->setText(tr("Loading: %1...").arg(PluginLabel(fileName)));
}

void KLStartDlg::OnStartInitialization()
{
    KLApplication* application = qobject_cast<KLApplication*>(VNApplication::GetInstance());
    if (!application)
        return;
    // Connected before StartInitialization, since the signal may be sent while that call is still
    // running. The main window must be stored by then too, because OnPluginsLoaded fetches it
    // through m_pMainWindow.
    connect(application, &VNApplication::PluginsLoadingFinished, this, &KLStartDlg::OnPluginsLoaded);
    // Created without a parent, so that the shared pointer is its sole owner.
    KLMainWindow* window = new KLMainWindow(nullptr, Qt::WindowFlags());
    *m_pMainWindow = QSharedPointer<KLMainWindow>(window);
    window->setVisible(false);
    window->CompleteConstruction();
    application->StartInitialization();
    // Without the general plug-in folder the loading announces no end; the
    // start-up finishes all the same.
    if (!m_PluginsLoadedDone)
        OnPluginsLoaded();
}

void KLStartDlg::OnPluginsLoaded()
{
    if (m_PluginsLoadedDone)
        return;
    // Set before the work begins: the diagnostic dialog below runs its own event loop, and a
    // finish signal arriving meanwhile must not start the sequence again.
    m_PluginsLoadedDone = true;
    KLApplication* application = qobject_cast<KLApplication*>(VNApplication::GetInstance());
    application->LoadStyleData();
    application->StartIPCServer();
    VNImageFileManager::InitReadersPool();
    // The splash goes away before a diagnostic dialog can appear. The object is still used below,
    // so closing must not delete it.
    close();
    // The result is ignored on purpose of the flow: missing components are reported, but the
    // start-up goes on.
    CheckComponents();
    KLMainWindow* window = m_pMainWindow->data();
    if (!window)
        return;
    // The saved state is applied while the window is still hidden, so it does not jump after
    // appearing. Files are opened last, into a window that is already visible.
    window->RestoreWindowState();
    window->StartStartupTimer();
    window->show();
    window->GetMainWindow()->TakeKeyboardFocus();
    window->OpenFiles(GetCommandLineFiles());
}

void KLStartDlg::AddLoadingErrors(const std::vector<QString>& paths, ProblemTable& problems,
                                  const QMap<QString, QString>& groups)
{
    for (const QString& path : paths)
    {
        // Uses the same lookup as PluginLabel, so the report and the splash name a plug-in alike.
        // Different plug-ins can get the same label: primetools and edittools both give "Tools".
        const QString baseName = QFileInfo(path).baseName();
        const QString label = groups.value(baseName.toLower(), baseName);
        problems.insert(label, qMakePair(tr("Loading error"), VNApplication::GetErrorInfo(path)));
    }
}

bool KLStartDlg::CheckComponents()
{
    ProblemTable problems;
    AddLoadingErrors(VNApplication::GetErrorPlugins(), problems, m_PluginGroups);

    // Support is tested by really loading a picture of each format. A null result can mean a
    // missing decoder or a missing file, and "theme:" must already be set up as a search prefix.
    const bool noPng = QImage(QStringLiteral("theme:varnex.PNG")).isNull();
    const bool noJpg = QImage(QStringLiteral("theme:varnex.jpg")).isNull();
    const bool noIco = QIcon(QStringLiteral("theme:Varnex.ico")).isNull();
    if (noPng || noJpg || noIco)
    {
        // One entry stands for all three formats; the log lines tell which of them failed.
        problems.insert(tr("Internal image plugins."), qMakePair(tr("Internal image format plugins are missing."), QString()));
        if (noPng)
            KL_LOG_ERROR(StartLogPath, QStringLiteral("No PNG support."));
        if (noJpg)
            KL_LOG_ERROR(StartLogPath, QStringLiteral("No JPG support."));
        if (noIco)
            KL_LOG_ERROR(StartLogPath, QStringLiteral("No ICO support."));
    }
    if (!StartHasResourceFiles(QStringLiteral("ColorManagement"), {QStringLiteral("*.icc"), QStringLiteral("*.icm")}))
        problems.insert(tr("Color management system"), qMakePair(tr("Color management system is missing"), QString()));
    if (!StartHasResourceFiles(QStringLiteral("styles"), {QStringLiteral("*.ini")}))
        problems.insert(tr("Styles"), qMakePair(tr("System styles are missing"), QString()));
    if (!StartHasResourceFiles(QStringLiteral("texture"), {QStringLiteral("*.jpg")}))
        problems.insert(tr("Brush patterns"), qMakePair(tr("Brush patterns are missing"), QString()));

    // This report is logged at every check, even when no problem was found, so its presence in the
    // error log does not by itself mean a failure.
    QString report;
    QTextStream text(&report);
    text << '\n' << '\n';
    StartAddProgramPaths(text, QStringLiteral("Varnex"));
    StartAddProgramPaths(text, QStringLiteral("VarnexBatch"));
    text << '\n';
    text.flush();
    KL_LOG_ERROR(StartLogPath, report);

    if (problems.isEmpty())
        return true;
    // Reached only with at least one problem; false is returned after the user has closed the
    // dialog.
    KLSystemDiagnosticDlg dialog(this, Qt::WindowFlags());
    dialog.SetProblems(problems);
    dialog.Exec();
    return false;
}
