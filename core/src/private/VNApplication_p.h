#pragma once
// The private record of the application object: settings file paths, the
// installation's languages, the loaded theme and language, the plug-in load
// records and the pattern files.

#include "VNApplication.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

QT_BEGIN_NAMESPACE
class QPluginLoader;
QT_END_NAMESPACE

// The source path that the application object's log lines name.
inline constexpr const char* VNApplicationLogPath = "src\\VNApplication";

// One plug-in file that was tried, in load order.
struct VNPluginLoadRecord
{
    enum Status : qint32
    {
        Loading = 1,
        Failed = 2,
        Loaded = 3,
        FileMissing = 7
    };

    qint32 status = Loading;
    // The path exactly as it was handed to the loader.
    QString fileName;
    QString statusText;
    // Milliseconds.
    qint32 loadingTime = 0;
    // Held only while the file is loaded (status Loaded).
    QPluginLoader* loader = nullptr;
};

class VNApplicationPrivate
{
public:
    explicit VNApplicationPrivate(VNApplication* owner);

    // The record of the running application object, or null.
    static VNApplicationPrivate* Get();

    // Works out the two settings folders and file paths and creates the user
    // data folder.
    void InitDataFolders();
    // Lists the installed languages below the resource folder.
    void InitLanguages();

    // Plug-in loading (see VNApplicationPlugins.cpp).
    using FileFilter = std::function<bool(const QFileInfo&)>;
    void LoadFromFolders(bool readBrushFolder, const FileFilter& generalFilter);
    void LoadFiles(const QStringList& files);
    void UnloadAll();
    void UnloadNamed(const QStringList& files);

    VNApplication* q;
    QString appIniPath;
    QString userIniPath;
    QString translationsFolder;
    QStringList languages;
    QString language;
    QMap<QString, QString> languageNames;
    VNApplication::ThemeType theme = VNApplication::ThemeType(0);
    std::vector<VNPluginLoadRecord> records;
    QStringList patterns;
    // Guarded: the plug-in that registered the action may delete it first.
    QPointer<QAction> refineSelection;

    // Process-wide, outside any application object: the brush factory that
    // plug-in loading keeps, and the gradient of the gradient tool.
    static IBrushFactory* brushFactory;
    static QBrush gradient;
};
