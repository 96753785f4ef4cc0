/*
 * Owns the single style manager and passes its work to KLStyleManagerPrivate, which holds the
 * lists, the uid lookups and the save timer. InitInstance comes first, then the folder paths, then
 * Deserialize, which picks a preset file by those paths and registers what it holds. Later changes
 * are saved through the private object, and ReleaseInstance writes a save that is still pending
 * before everything is freed.
 */
#include "KLStyleManager.h"

#include "KLLog.h"
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManagerPrivate.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace
{
const char* const ManagerLogPath = "src\\KLStyleManager";
KLStyleManager* s_styleManager = nullptr;
} // namespace

void KLStyleManager::InitInstance()
{
    if (!s_styleManager)
        s_styleManager = new KLStyleManager;
}

KLStyleManager* KLStyleManager::Instance()
{
    return s_styleManager;
}

void KLStyleManager::ReleaseInstance()
{
    delete s_styleManager;
    // Cleared only after the destructor has run, so Instance() still answers during it and gives
    // null afterwards.
    s_styleManager = nullptr;
}

KLStyleManager::KLStyleManager()
    : d(new KLStyleManagerPrivate(this))
{
}

KLStyleManager::~KLStyleManager()
{
    // Must come first, because Save reads the live styles and groups that the next lines delete.
    d->FlushSave();
    // Styles before groups, so no style is moved out of a dying group.
    qDeleteAll(d->styles);
    qDeleteAll(d->groups);
    delete d;
}

void KLStyleManager::SetSettingsPath(const QString& path)
{
    d->settingsPath = path;
}

void KLStyleManager::SetAppDataPath(const QString& path)
{
    d->appDataPath = path;
}

bool KLStyleManager::Deserialize()
{
    if (d->appDataPath.isEmpty())
    {
        KL_LOG_ERROR(ManagerLogPath, QStringLiteral("No user data folder for the style file."));
        return false;
    }
    KLStylePresets presets;
    QString error;
    const QString userFile = d->UserFile();
    // The user's file wins over the shipped one. If it does not read, the call ends without
    // falling back to the shipped presets and registers nothing.
    if (QFileInfo::exists(userFile))
    {
        if (!KLStylePresetFile::Read(userFile, presets, error))
        {
            KL_LOG_ERROR(ManagerLogPath, QStringLiteral("The style file \"%1\" cannot be read (%2). It is kept aside.").arg(userFile, error));
            if (!KLStylePresetFile::KeepAside(userFile))
                KL_LOG_ERROR(ManagerLogPath, QStringLiteral("The style file \"%1\" cannot be renamed.").arg(userFile));
            return false;
        }
    }
    else if (!d->settingsPath.isEmpty())
    {
        // The presets shipped with the program, until the user changes them.
        const QString shipped = QDir(d->settingsPath).filePath(QLatin1String(KLStylePresetFile::FileName));
        // A missing shipped file is no error: presets stays empty and the call still returns true.
        if (QFileInfo::exists(shipped) && !KLStylePresetFile::Read(shipped, presets, error))
        {
            KL_LOG_ERROR(ManagerLogPath, QStringLiteral("The style file \"%1\" cannot be read (%2).").arg(shipped, error));
            return false;
        }
    }
    d->Load(presets);
    return true;
}

QList<KLStyleGroup*> KLStyleManager::GetGroups() const
{
    return d->groups;
}

QList<KLStyle*> KLStyleManager::GetStyles() const
{
    return d->styles;
}

KLStyleGroup* KLStyleManager::GetGroup(const QString& uid) const
{
    return d->groupsByUid.value(uid);
}

KLStyle* KLStyleManager::GetStyle(const QString& uid) const
{
    return d->stylesByUid.value(uid);
}

bool KLStyleManager::IsStyleRegistered(const QString& uid) const
{
    return d->stylesByUid.contains(uid);
}

KLStyleGroup* KLStyleManager::CreateGroup(const QString& name)
{
    return d->RegisterGroup(name, d->ids.GenerateID());
}

KLStyle* KLStyleManager::CreateStyle(const QString& name, KLStyleGroup* group)
{
    // Null means no group and is accepted; another pointer is only compared with the registered
    // ones, not dereferenced.
    if (group && !d->groups.contains(group))
    {
        KL_LOG_ERROR(ManagerLogPath, QStringLiteral("The style \"%1\" cannot join a group that is not registered.").arg(name));
        return nullptr;
    }
    return d->RegisterStyle(name, d->ids.GenerateID(), group, {});
}

bool KLStyleManager::RemoveGroup(const QString& uid)
{
    return d->UnregisterGroup(uid);
}

bool KLStyleManager::RemoveStyle(const QString& uid)
{
    return d->UnregisterStyle(uid);
}

QString KLStyleManager::GetStyleNameTemplate() const
{
    // Takes the lowest free number: with "Preset 1" and "Preset 3" in use it returns "Preset 2".
    // Nothing is reserved, so the same name comes back until a style bears it.
    for (int n = 1;; ++n)
    {
        const QString name = tr("Preset %1").arg(n);
        const bool taken = std::any_of(d->styles.cbegin(), d->styles.cend(),
                                       [&name](const KLStyle* style) { return style->GetName() == name; });
        if (!taken)
            return name;
    }
}
