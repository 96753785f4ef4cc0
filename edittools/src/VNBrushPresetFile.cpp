#include "VNBrushPresetFile.h"

#include "KLLog.h"
#include "VNBrushPresetManager.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace
{
const char* const PresetFileLogPath = "src\\VNBrushToolGeneral";

QString PresetFileUserPath(const QString& userFolder, const QString& fileName)
{
    return userFolder + QLatin1Char('/') + fileName;
}

QString PresetFileShippedPath(const QString& resourceFolder, const QString& fileName)
{
    return resourceFolder + QStringLiteral("/settings/") + fileName;
}

// Reads the file into the store; whether the file opened and read as a
// preset file.
bool PresetFileRead(VNBrushPresetManager& store, const QString& path, bool* opened)
{
    QFile file(path);
    *opened = file.open(QIODevice::ReadOnly);
    return *opened && store.Read(&file);
}
} // namespace

namespace VNBrushPresetFile
{
std::unique_ptr<VNBrushPresetManager> Load(const QString& userFolder, const QString& resourceFolder,
                                           const QString& fileName)
{
    const QString path = PresetFileUserPath(userFolder, fileName);
    const QString shipped = PresetFileShippedPath(resourceFolder, fileName);
    if (!QFile::exists(path))
        QFile::copy(shipped, path);

    auto store = std::make_unique<VNBrushPresetManager>();
    bool opened = false;
    if (PresetFileRead(*store, path, &opened) || !opened)
        return store;

    KL_LOG_ERROR(PresetFileLogPath,
                 QStringLiteral("Read brush presets \"%1\" error. Replace presets from application folder.").arg(fileName));
    // The user's file goes only once its backup exists; otherwise it stays
    // for the user to rescue and the tool starts without presets.
    const QString backup = path + QStringLiteral(".bak");
    QFile::remove(backup);
    store = std::make_unique<VNBrushPresetManager>();
    if (!QFile::copy(path, backup) || !QFile::remove(path))
        return store;
    QFile::copy(shipped, path);
    PresetFileRead(*store, path, &opened);
    return store;
}

bool Save(const VNBrushPresetManager* store, const QString& userFolder, const QString& fileName)
{
    if (!store)
        return false;
    QSaveFile file(PresetFileUserPath(userFolder, fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    {
        KL_LOG_ERROR(PresetFileLogPath, QStringLiteral("Open preset file error."));
        return false;
    }
    // Qt's commit does not notice a failed flush of its write buffer, so the
    // buffer is flushed first and checked.
    if (!store->Write(&file) || !file.flush() || !file.commit())
    {
        file.cancelWriting();
        KL_LOG_ERROR(PresetFileLogPath, QStringLiteral("Error serialize brush preset."));
        return false;
    }
    return true;
}
} // namespace VNBrushPresetFile
