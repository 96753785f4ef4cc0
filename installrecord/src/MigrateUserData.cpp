/*
 * Moves folders, then single files, then settings from the old folder to the current one, each
 * step skipping what is not there. The presence of "user.ini" marks the work as done, so it is
 * tested before anything moves and written only after the folders and files. The settings steps
 * all work on that one file: the old program settings become it, the language is shortened in it,
 * and the window settings are added to it.
 */
#include "MigrateUserData.h"

#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>

namespace
{
struct MigratedFile
{
    const char* oldName;
    const char* newName;
};

const char* const MigratedFolders[] = {"BatchProcessingLogs", "BrushPresets", "styles"};

// The batch manager reads its policies under the capitalised name.
const MigratedFile MigratedFiles[] = {
    {"batchexceptionpolicy.ini", "BatchExceptionPolicy.ini"},
    {"gradient.dat", "gradient.dat"},
    {"newfiledialog.ini", "newfiledialog.ini"},
    {"stylesettings.ini", "stylesettings.ini"},
};

// Old key, new key. The first nine go into the MainWindow group, and the last two leave the Recent
// group for the top level. QSettings separates groups by '/', so the dot in "MainWindow.Width" is
// just part of a key's name.
const char* const MigratedKeys[][2] = {
    {"State", "MainWindow/State"},
    {"PanelState", "MainWindow/PanelState"},
    {"ShowAllState", "MainWindow/ShowAllState"},
    {"MainWindow.Width", "MainWindow/Width"},
    {"MainWindow.Height", "MainWindow/Height"},
    {"MainWindow.XPos", "MainWindow/XPos"},
    {"MainWindow.YPos", "MainWindow/YPos"},
    {"MainWindow.Maximized", "MainWindow/Maximized"},
    {"MainWindow.Minimized", "MainWindow/Minimized"},
    {"Recent/RecentLimit", "RecentLimit"},
    {"Recent/RecentFiles", "RecentFiles"},
};

QString MigrationPath(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(folder + QDir::separator() + name);
}

// Copies without overwriting and removes the source. A file of that name in the
// target wins and the source goes; a copy that fails otherwise keeps the source.
void MigrateOneFile(const QString& source, const QString& target)
{
    // The target is tested first because QFile::copy also returns false for an existing target,
    // which could then not be told from a real failure.
    if (QFileInfo::exists(target) || QFile::copy(source, target))
        QFile::remove(source);
}

void MigrateFolderFiles(const QString& source, const QString& target)
{
    const QDir sourceFolder(source);
    if (!sourceFolder.exists())
        return;
    QDir targetFolder(target);
    if (!targetFolder.exists())
        targetFolder.mkpath(QStringLiteral("."));
    // Takes only the files directly in the folder: subfolders, links and hidden files stay behind.
    const QStringList names = sourceFolder.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        MigrateOneFile(sourceFolder.filePath(name), targetFolder.filePath(name));
}

// Keeps only the language of a language and region code ("de_DE" gives "de").
void MigrateLanguage(const QString& settingsPath)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    QString language = settings.value(QStringLiteral("Language/Index"), QStringLiteral("en")).toString();
    // Cuts from the first underscore on; a plain "en", also the default for a missing value, stays
    // as it is. The value is written in either case, which creates the file if there was none.
    language.remove(QRegularExpression(QStringLiteral("_.*")));
    settings.setValue(QStringLiteral("Language/Index"), language);
}

// Copies the window and recent-file values under their new keys; the old file
// goes only when the new values were written.
void MigrateWindowSettings(const QString& oldPath, const QString& settingsPath)
{
    {
        const QSettings old(oldPath, QSettings::IniFormat);
        QSettings settings(settingsPath, QSettings::IniFormat);
        for (const auto& keys : MigratedKeys)
        {
            const QString oldKey = QLatin1String(keys[0]);
            // A key missing from the old file leaves the current value alone.
            if (old.contains(oldKey))
                settings.setValue(QLatin1String(keys[1]), old.value(oldKey));
        }
        if (settings.contains(QStringLiteral("Version")))
            settings.setValue(QStringLiteral("Version"), QStringLiteral("2.4"));
        // Forces the write now, so that the status tells whether it worked. On an error the return
        // leaves the old file in place; otherwise the scope closes both settings objects before
        // the file is removed.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return;
    }
    QFile::remove(oldPath);
}
} // namespace

void MigrateUserData()
{
    const QString oldFolder = QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/AppData/Local/Varnex"));
    if (!QDir(oldFolder).exists())
        return;
    const QString currentFolder = VNApplication::GetUserDataFolder();
    if (currentFolder.isEmpty())
        return;
    const QString settingsPath = MigrationPath(currentFolder, QStringLiteral("user.ini"));
    QDir current(currentFolder);
    if (!current.exists() && !current.mkpath(QStringLiteral(".")))
        return;
    if (QFileInfo::exists(settingsPath))
        return;

    const QDir old(oldFolder);
    for (const char* folder : MigratedFolders)
    {
        const QString name = QLatin1String(folder);
        // mkdir returns false for a folder that exists already, so such a folder is passed over
        // and its old files stay.
        if (old.exists(name) && QFileInfo(old.filePath(name)).isDir() && current.mkdir(name))
            MigrateFolderFiles(old.filePath(name), current.filePath(name));
    }
    for (const MigratedFile& file : MigratedFiles)
    {
        const QString source = old.filePath(QLatin1String(file.oldName));
        if (QFileInfo(source).isFile())
            MigrateOneFile(source, current.filePath(QLatin1String(file.newName)));
    }

    const QString oldProgramSettings = old.filePath(QStringLiteral("varnex.ini"));
    // Has to come before the two steps below: they create "user.ini" when it is missing, and
    // QFile::copy does not overwrite.
    if (QFileInfo(oldProgramSettings).isFile() && QFile::copy(oldProgramSettings, settingsPath))
        QFile::remove(oldProgramSettings);
    MigrateLanguage(settingsPath);

    const QString oldWindowSettings = old.filePath(QStringLiteral("settings.ini"));
    if (QFileInfo(oldWindowSettings).isFile())
        MigrateWindowSettings(oldWindowSettings, settingsPath);
}
