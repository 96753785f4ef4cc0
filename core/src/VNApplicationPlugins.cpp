// Plug-in loading: the plug-in files named by "plugins.ini", one load record
// per file tried, the registration of image file plug-ins and the brush
// factory, and unloading.

#include "IBrushFactory.h"
#include "KLLog.h"
#include "VNApplication.h"
#include "VNApplication_p.h"
#include "VNIPluginContainer.h"
#include "VNImageFileManager.h"
#include "VNImageFilePlugin.h"
#include "VNPlugin.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPluginLoader>
#include <QtCore/QSettings>

namespace
{
const char* const BrushFactoryUID = "{00000000-0000-0000-0000-000000000002}";

// QPluginLoader::instance() loads the library if needed and returns its root object, so this works
// both right after loading and again in Unload().
VNIPluginContainer* ContainerOf(QPluginLoader* loader)
{
    QObject* root = loader->instance();
    // qt_metacast() looks the interface up by its id string and returns a pointer already adjusted
    // to it, so a static_cast from void* is enough. A root with another id yields null.
    return root ? static_cast<VNIPluginContainer*>(root->qt_metacast(VNIPluginContainer_iid)) : nullptr;
}

// Image file plug-ins go to the VNImageFileManager and the one with the brush factory UID becomes
// brushFactory; others are left alone.
void RegisterPlugins(const QList<VNPlugin*>& plugins)
{
    for (VNPlugin* plugin : plugins)
    {
        if (!plugin)
            continue;
        if (plugin->GetInterfaceType() == VNPlugin::ImageFile)
        {
            if (VNImageFileManager* manager = VNImageFileManager::GetInstance())
                manager->Register(qobject_cast<VNImageFilePlugin*>(plugin));
        }
        else if (plugin->GetUID() == QLatin1String(BrushFactoryUID))
            VNApplicationPrivate::brushFactory = dynamic_cast<IBrushFactory*>(plugin);
    }
}

// Mirrors RegisterPlugins() branch by branch. It calls into the plug-in objects, so it has to run
// before the container releases them.
void UnregisterPlugins(const QList<VNPlugin*>& plugins)
{
    for (VNPlugin* plugin : plugins)
    {
        if (!plugin)
            continue;
        if (plugin->GetInterfaceType() == VNPlugin::ImageFile)
        {
            if (VNImageFileManager* manager = VNImageFileManager::GetInstance())
                manager->Unregister(qobject_cast<VNImageFilePlugin*>(plugin));
        }
        else if (plugin->GetUID() == QLatin1String(BrushFactoryUID))
            VNApplicationPrivate::brushFactory = nullptr;
    }
}

// The loader's library goes away once nothing uses it any more.
void DropLoader(QPluginLoader* loader)
{
    loader->unload();
    loader->deleteLater();
}

// Tries one file and returns a record whatever the outcome. Only the fully successful path sets
// record.loader; LoadFiles() and the unload methods use that pointer to tell a loaded file from
// the rest.
VNPluginLoadRecord MakeRecord(const QString& path)
{
    VNPluginLoadRecord record;
    record.fileName = path;
    record.statusText = QStringLiteral("Plugin OK.");
    QElapsedTimer timer;
    timer.start();
    // The steps run in a lambda so that each early return still reaches the timing below; a failed
    // or missing file gets a loading time too.
    [&] {
        if (!QFile::exists(path))
        {
            record.status = VNPluginLoadRecord::FileMissing;
            record.statusText = QStringLiteral("Missing file");
            return;
        }
        auto* loader = new QPluginLoader(path);
        if (!loader->instance())
        {
            record.status = VNPluginLoadRecord::Failed;
            record.statusText = loader->errorString();
            delete loader;
            return;
        }
        VNIPluginContainer* container = ContainerOf(loader);
        if (!container)
        {
            record.status = VNPluginLoadRecord::Failed;
            record.statusText = QStringLiteral("Is not an Varnex's plugin.");
            DropLoader(loader);
            return;
        }
        container->CreatePlugins();
        const QList<VNPlugin*> plugins = container->GetPlugins();
        if (plugins.isEmpty())
        {
            record.status = VNPluginLoadRecord::Failed;
            record.statusText = QStringLiteral("Empty container.");
            DropLoader(loader);
            return;
        }
        // Comes last, once the file has passed the checks, so a file that fails leaves nothing in
        // the registries.
        RegisterPlugins(plugins);
        record.loader = loader;
        record.status = VNPluginLoadRecord::Loaded;
    }();
    record.loadingTime = qint32(timer.elapsed());
    return record;
}

// Takes the file's plug-ins out of the registries, releases them and unloads
// the file; the record keeps its status and text.
void Unload(VNPluginLoadRecord& record)
{
    if (VNIPluginContainer* container = ContainerOf(record.loader))
    {
        // The order matters: the registries first, while the objects still exist, then the
        // objects, then the library that holds their code.
        UnregisterPlugins(container->GetPlugins());
        container->ReleasePlugins();
    }
    if (record.loader->unload())
        KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("Plugin: \"%1\" is unloaded successfully.").arg(record.fileName));
    else
        KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("Plugin: \"%1\" unloading error.").arg(record.fileName));
    // Deleting a QPluginLoader does not unload its library, so unload() has to come first. The
    // null pointer keeps a later unload from touching the record again.
    delete record.loader;
    record.loader = nullptr;
}

// The absolute paths of the folder's plug-in files that the filter takes; false
// when the folder (relative to the program folder) does not exist.
bool ListPluginFiles(const QString& folder, const VNApplicationPrivate::FileFilter& filter, QStringList* files)
{
    QDir dir(QCoreApplication::applicationDirPath());
    if (!dir.cd(folder))
        return false;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
    {
        // suffix() is the part after the last dot: "filter.SO" passes, while "filter.so.1" has the
        // suffix "1" and does not.
        if (filter(entry) && entry.suffix().compare(QLatin1String("so"), Qt::CaseInsensitive) == 0)
            *files << entry.absoluteFilePath();
    }
    return true;
}
} // namespace

// Brush files come before general ones, each group in name order. A missing brush folder is only
// logged; a missing general folder ends the call before anything is loaded and without
// PluginsLoadingFinished().
void VNApplicationPrivate::LoadFromFolders(bool readBrushFolder, const FileFilter& generalFilter)
{
    const QSettings settings(VNApplication::GetResourcePath() + QStringLiteral("/plugins.ini"), QSettings::IniFormat);
    const QString brushFolder = settings.value(QStringLiteral("brush")).toString();
    const QString generalFolder = settings.value(QStringLiteral("general")).toString();

    QStringList files;
    if (readBrushFolder && !ListPluginFiles(brushFolder, [](const QFileInfo&) { return true; }, &files))
        KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("Brush folder is missing"));
    if (!ListPluginFiles(generalFolder, generalFilter, &files))
    {
        // The start-up sequence handles a missing general folder itself.
        KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("The plugins folder does not exist"));
        return;
    }
    LoadFiles(files);
    emit q->PluginsLoadingFinished();
}

// Loads the files in the given order. PluginsLoadingFinished() is not sent from here, so callers
// that pass explicit paths do not get it.
void VNApplicationPrivate::LoadFiles(const QStringList& files)
{
    for (const QString& path : files)
    {
        emit q->PluginLoading(path);
        // Loading blocks this thread, so events are handled before and after each file to let
        // listeners of the signals, a progress display for example, repaint.
        QCoreApplication::processEvents();
        records.push_back(MakeRecord(path));
        const VNPluginLoadRecord& record = records.back();
        // Milliseconds to seconds with up to six significant digits: 1234 becomes "1.234", 50
        // becomes "0.05".
        const QString seconds = QString::number(record.loadingTime / 1000.0, 'g');
        if (record.loader)
        {
            KL_LOG_ERROR(VNApplicationLogPath,
                         QStringLiteral("Plugin: \"%1\" loaded successfully. Loading time is %2 sec.").arg(path, seconds));
            emit q->PluginLoaded(path);
        }
        else
        {
            KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("Plugin: \"%1\" loading error. Loading time is %2 sec. Error message is "
                                                 "\"%3\".")
                                      .arg(path, seconds, record.statusText));
            emit q->PluginLoadingError(path, record.statusText);
        }
        QCoreApplication::processEvents();
    }
}

// Goes backwards, so the files loaded last are unloaded first. The records stay, with a null
// loader, so a second call finds nothing to do and the error queries still answer.
void VNApplicationPrivate::UnloadAll()
{
    for (auto record = records.rbegin(); record != records.rend(); ++record)
    {
        if (record->loader)
            Unload(*record);
    }
}

void VNApplicationPrivate::UnloadNamed(const QStringList& files)
{
    for (auto record = records.begin(); record != records.end();)
    {
        // Paths are compared as text, so a name must be spelled exactly as in the record, which is
        // the absolute path for files found in the folders.
        if (!files.contains(record->fileName))
        {
            ++record;
            continue;
        }
        // Unregistered like a full unload, so that no registry keeps objects
        // of a library that goes away.
        if (record->loader)
            Unload(*record);
        // erase() returns the next element, so this branch does not advance the iterator. Records
        // of failed files go as well.
        record = records.erase(record);
    }
}

void VNApplication::LoadPlugins()
{
    if (VNApplicationPrivate* d = VNApplicationPrivate::Get())
        d->LoadFromFolders(true, [](const QFileInfo&) { return true; });
}

// LoadBrushes decides on the whole brush folder; the other flags pick general files by name. A
// general file with a name not listed here is left out whatever the flags.
void VNApplication::LoadPlugins(PluginsLoadTypes flags)
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    if (!d)
        return;
    d->LoadFromFolders(flags.testFlag(LoadBrushes), [flags](const QFileInfo& file) {
        // baseName() ends at the first dot: "filter.so" gives "filter", but "libfilter.so" gives
        // "libfilter" and matches nothing.
        const QString name = file.baseName();
        return ((name == QLatin1String("primetools") || name == QLatin1String("edittools")) && flags.testFlag(LoadTools))
            || (name == QLatin1String("adjustments") && flags.testFlag(LoadAdjustments))
            || (name == QLatin1String("filter") && flags.testFlag(LoadFilters))
            || (name == QLatin1String("imagefiles") && flags.testFlag(LoadImageFiles));
    });
}

void VNApplication::LoadPlugins(const QStringList& files)
{
    if (VNApplicationPrivate* d = VNApplicationPrivate::Get())
        d->LoadFiles(files);
}

void VNApplication::LoadPlugin(const QString& file)
{
    LoadPlugins(QStringList{file});
}

void VNApplication::UnloadPlugins()
{
    if (VNApplicationPrivate* d = VNApplicationPrivate::Get())
        d->UnloadAll();
}

void VNApplication::UnloadPlugins(const QStringList& files)
{
    if (VNApplicationPrivate* d = VNApplicationPrivate::Get())
        d->UnloadNamed(files);
}

void VNApplication::UnloadPlugin(const QString& file)
{
    UnloadPlugins(QStringList{file});
}

// Lists failed and missing files. A file that loaded and was unloaded later is not among them, as
// its record keeps the status Loaded.
std::vector<QString> VNApplication::GetErrorPlugins()
{
    std::vector<QString> files;
    if (VNApplicationPrivate* d = VNApplicationPrivate::Get())
    {
        for (const VNPluginLoadRecord& record : d->records)
        {
            if (record.status != VNPluginLoadRecord::Loaded)
                files.push_back(record.fileName);
        }
    }
    return files;
}

// Answers from the first record with this path. A loaded file gives "Plugin OK."; a path without a
// record gives the text at the end.
QString VNApplication::GetErrorInfo(const QString& file)
{
    if (VNApplicationPrivate* d = VNApplicationPrivate::Get())
    {
        for (const VNPluginLoadRecord& record : d->records)
        {
            if (record.fileName == file)
                return record.statusText;
        }
    }
    return QStringLiteral("Errors not found");
}
