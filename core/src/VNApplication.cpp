// The application object: construction, the settings files and user values,
// and the typed accessors of the well-known user values.

#include "VNApplication.h"

#include "KLExportResolutions.h"
#include "KLExportSizes.h"
#include "VNApplication_p.h"
#include "VNPixelRatioRound.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QAction>

namespace
{
// Both names are part of the default settings paths; changing either makes the program look for
// its files in another folder.
const char* const MakerFolder = "VarnexLabs";
const char* const ProductFolder = "Varnex";
// Written under "Version" when SetUserValues finds no user file; an existing file keeps the
// version it has.
const char* const UserFileVersion = "2.4.0";

// The order is tied to UseDataRole: role 1 is the first key, role 2 "Language/Index", role 26
// "TexturePatternIndex". An entry inserted or moved without the same change in the enum makes
// later roles read and write each other's values.
const char* const RoleKeys[] = {
    "Version",
    "Language/Index",
    "Theme/Path",
    "ColorManagement/WorkingProfileID",
    "ColorManagement/MissingPolicy",
    "ColorManagement/EqualPolicy",
    "ColorManagement/NotEqualPolicy",
    "ColorManagement/ColorSpaceMismatchPolicy",
    "MessagesAndConfirmationsSettings/ShowPNGCompressionSettings",
    "MessagesAndConfirmationsSettings/ShowJPGCompressionSettings",
    "MessagesAndConfirmationsSettings/ShowTIFFCompressionSettings",
    "Save/PathOpen",
    "Save/PathExport",
    "SaveAs/Suffix",
    "Batch/Path/Open",
    "Batch/Path/Input",
    "Batch/Path/Output",
    "Colors/Background",
    "Colors/Foreground",
    "Colors/Mask/Background",
    "Colors/Mask/Foreground",
    "StartupWindow/Show",
    "Miscellaneous/CheckForUpdate",
    "Update/Remind",
    "Update/RemindDate",
    "TexturePatternIndex",
};

// Creates the folder with all missing parents; a failure is not reported.
void MakeFolder(const QString& folder)
{
    QDir dir(folder);
    // mkpath takes a path relative to the directory, so "./" creates the directory itself together
    // with its missing parents.
    if (!dir.exists())
        dir.mkpath(QStringLiteral("./"));
}

QString SettingsPath(const QString& folder, const char* fileName)
{
    return QDir::toNativeSeparators(folder + QDir::separator() + QLatin1String(fileName));
}

// The maker and product folders below a base folder.
QString ProductFolderBelow(const QString& base)
{
    return base + QDir::toNativeSeparators(QStringLiteral("/%1/%2").arg(QLatin1String(MakerFolder),
                                                                         QLatin1String(ProductFolder)));
}

// Strings, numbers and truth values: the file keeps them as their text.
bool KeptAsText(int type)
{
    // Other types, such as QColor, answer false and are compared by type and value in
    // StoredAlready.
    switch (type)
    {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Whether writing the value would leave the stored one as it is. A value kept
// as text reads back from the file as a string, and as it was written from
// what the process still holds; every other value reads back as its type.
bool StoredAlready(const QVariant& stored, const QVariant& value)
{
    // An invalid variant means that the key is missing, so the value has to be written.
    if (!stored.isValid())
        return false;
    // The text decides, not the type: an int 7 matches the string "7" read back from the file.
    // Comparing types here would rewrite the file for values that did not change.
    if (KeptAsText(value.userType()))
        return KeptAsText(stored.userType()) && stored.toString() == value.toString();
    return stored.userType() == value.userType() && stored == value;
}

template <class T>
T ReadRole(VNApplication::UseDataRole role, const T& defaultValue)
{
    // The cast turns file text back into the type, "7" into 7 and "true" into true. The default
    // stands in for a missing key only; text that cannot be converted gives an empty T, so "abc"
    // read as an int gives 0 whatever the default.
    return qvariant_cast<T>(VNApplication::GetUserValue(VNApplication::GetName(role), QVariant::fromValue(defaultValue)));
}

template <class T>
void WriteRole(VNApplication::UseDataRole role, const T& value)
{
    VNApplication::SetUserValue(VNApplication::GetName(role), QVariant::fromValue(value));
}

// Stores the value and then emits, only when it differs from the current one
// and an application object exists to emit.
template <class T, class Emit>
void WriteRoleIfChanged(VNApplication::UseDataRole role, const T& value, const T& current, Emit emitChange)
{
    VNApplication* app = VNApplication::GetInstance();
    if (!app || value == current)
        return;
    // Stored before the signal, so that a slot asking for the value again gets the new one.
    WriteRole(role, value);
    emitChange(app);
}
} // namespace

// Static, so it can be asked for without an application object; the destructor sets it to null
// without deleting the factory.
IBrushFactory* VNApplicationPrivate::brushFactory = nullptr;
// Held in memory alone: the gradient is not written to the user file.
QBrush VNApplicationPrivate::gradient;

VNApplicationPrivate::VNApplicationPrivate(VNApplication* owner)
    : q(owner)
{
}

// The way for the static functions to reach the settings paths; null when the running application
// object is not a VNApplication or there is none, and callers then fall back to defaults or do
// nothing.
VNApplicationPrivate* VNApplicationPrivate::Get()
{
    VNApplication* app = VNApplication::GetInstance();
    return app ? app->d : nullptr;
}

void VNApplicationPrivate::InitDataFolders()
{
    // user.ini goes below the generic data location and app.ini below APPDATA, when that is set.
    // With APPDATA at C:\Roaming, app.ini is C:\Roaming\VarnexLabs\Varnex\app.ini; without it both
    // files share one folder.
    const QString userDataFolder =
        ProductFolderBelow(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    const QString appData = qEnvironmentVariable("APPDATA");
    const QString dataFolder = appData.isEmpty() ? userDataFolder : ProductFolderBelow(appData);
    appIniPath = SettingsPath(dataFolder, "app.ini");
    userIniPath = SettingsPath(userDataFolder, "user.ini");
    // The folder of app.ini is not made here; SetAppicationValue makes it when it finds no file.
    MakeFolder(userDataFolder);
}

VNApplication::VNApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , d(new VNApplicationPrivate(this))
{
    setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    setAttribute(Qt::AA_DontShowIconsInMenus, true);
    // Qt knows the screens' pixel ratio once the QApplication base is built, which is the case
    // here.
    VNPixelRatioRound::SetPixelRatio(devicePixelRatio());
    KLExportResolutions::InitInstance();
    KLExportSizes::InitInstance();
    // Sets the paths that GetUserDataFolder answers from, so it has to come before the two Load
    // calls below, which would otherwise not get the user folder.
    d->InitDataFolders();
    d->InitLanguages();
    KLExportResolutions::Load(GetUserDataFolder() + QStringLiteral("/exportandshareresolution.ini"));
    KLExportSizes::Load(GetUserDataFolder() + QStringLiteral("/exportandsharesize.ini"));
}

VNApplication::~VNApplication()
{
    // The programs unload the plug-ins before they destroy the application
    // object; the records are dropped as they are.
    VNApplicationPrivate::brushFactory = nullptr;
    // The lists go before d, through which the static functions reach the settings paths.
    KLExportResolutions::ReleaseInstance();
    KLExportSizes::ReleaseInstance();
    delete d;
}

VNApplication* VNApplication::GetInstance()
{
    // The cast already succeeds in the constructor's body, where the object has its final type;
    // the constructor relies on this when it calls GetUserDataFolder.
    return qobject_cast<VNApplication*>(QCoreApplication::instance());
}

QVariant VNApplication::GetUserValue(const QString& key, const QVariant& defaultValue)
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    if (!d)
        return defaultValue;
    QSettings settings(d->userIniPath, QSettings::IniFormat);
    if (key == GetName(LanguageIndexData))
    {
        // A code with a region ("de_AT") is answered with the language alone.
        QString code = settings.value(key, defaultValue).toString();
        // Cuts from the first underscore to the end, so "zh_Hans_CN" becomes "zh". A default
        // passed by the caller is cut the same way.
        code.remove(QRegularExpression(QStringLiteral("(_.*)$")));
        return code;
    }
    return settings.value(key, defaultValue);
}

void VNApplication::SetUserValue(const QString& key, const QVariant& value)
{
    // Goes through the map version, so a single value too is written only when it differs from the
    // stored one.
    SetUserValues({{key, value}});
}

void VNApplication::SetUserValues(const QVariantMap& values)
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    if (!d || values.isEmpty())
        return;
    // A new file gets its version first. The inner settings object ends with this block and so
    // writes the file before the values below are handled. The folder is made again in case it has
    // gone since the start.
    if (!QFile::exists(d->userIniPath))
    {
        MakeFolder(GetUserDataFolder());
        QSettings settings(d->userIniPath, QSettings::IniFormat);
        settings.setValue(GetName(VersionData), QLatin1String(UserFileVersion));
    }
    // The settings object rewrites the file once, when it goes, and only when
    // a value changed; the new file replaces the old one whole, so a program
    // that dies meanwhile leaves the old values, never part of the new ones.
    QSettings settings(d->userIniPath, QSettings::IniFormat);
    // A missing key reads as an invalid variant and is stored. When no value differs, setValue is
    // not called and the file stays untouched.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        if (!StoredAlready(settings.value(value.key()), value.value()))
            settings.setValue(value.key(), value.value());
}

QVariant VNApplication::GetApplicationValue(const QString& key, const QVariant& defaultValue)
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    if (!d)
        return defaultValue;
    return QSettings(d->appIniPath, QSettings::IniFormat).value(key, defaultValue);
}

void VNApplication::SetAppicationValue(const QString& key, const QVariant& value)
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    if (!d)
        return;
    if (!QFile::exists(d->appIniPath))
        MakeFolder(GetDataFolder());
    QSettings settings(d->appIniPath, QSettings::IniFormat);
    // Stored without the comparison that SetUserValues makes.
    settings.setValue(key, value);
}

QString VNApplication::GetName(UseDataRole role)
{
    const int count = int(sizeof(RoleKeys) / sizeof(RoleKeys[0]));
    // Roles count from 1, so role 0 and numbers above the table give an empty name instead of
    // reading outside it.
    if (role < 1 || role > count)
        return QString();
    return QLatin1String(RoleKeys[role - 1]);
}

QString VNApplication::GetDataFolder()
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    // Derived from the file path, so there is no second folder variable to keep in step. Qt
    // returns it with forward slashes.
    return d ? QFileInfo(d->appIniPath).absolutePath() : QString();
}

QString VNApplication::GetUserDataFolder()
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    return d ? QFileInfo(d->userIniPath).absolutePath() : QString();
}

void VNApplication::SetDataFolder(const QString& folder)
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    // A comparison of plain text: the current folder written with a trailing slash counts as
    // different, and its path is simply set again.
    if (!d || folder == GetDataFolder())
        return;
    // Later reads and writes use the new file; values in the old one are not carried over.
    d->appIniPath = SettingsPath(folder, "app.ini");
    MakeFolder(folder);
}

void VNApplication::SetUserDataFolder(const QString& folder)
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    if (!d || folder == GetUserDataFolder())
        return;
    // Takes effect at the next call, since each read or write opens its own settings object on
    // this path. The export lists were loaded in the constructor and are not loaded again here.
    d->userIniPath = SettingsPath(folder, "user.ini");
    MakeFolder(folder);
}

QColor VNApplication::GetBackground()
{
    return ReadRole(BackgroundData, QColor(Qt::white));
}

void VNApplication::SetBackground(const QColor& color)
{
    // Compared with what GetBackground answers, default included: setting white while nothing is
    // stored neither writes nor emits. QColor also compares the colour model, so the same shade
    // given as HSV counts as a change.
    WriteRoleIfChanged(BackgroundData, color, GetBackground(), [](VNApplication* app) { emit app->BackgroundChanged(); });
}

QColor VNApplication::GetForeground()
{
    return ReadRole(ForegroundData, QColor(Qt::black));
}

void VNApplication::SetForeground(const QColor& color)
{
    WriteRoleIfChanged(ForegroundData, color, GetForeground(), [](VNApplication* app) { emit app->ForegroundChanged(); });
}

QColor VNApplication::GetMaskBackground()
{
    // The mask defaults are the reverse of the normal ones: black background, white foreground.
    return ReadRole(MaskBackgroundData, QColor(Qt::black));
}

void VNApplication::SetMaskBackground(const QColor& color)
{
    WriteRoleIfChanged(MaskBackgroundData, color, GetMaskBackground(),
                       [](VNApplication* app) { emit app->MaskBackgroundChanged(); });
}

QColor VNApplication::GetMaskForeground()
{
    return ReadRole(MaskForegroundData, QColor(Qt::white));
}

void VNApplication::SetMaskForeground(const QColor& color)
{
    WriteRoleIfChanged(MaskForegroundData, color, GetMaskForeground(),
                       [](VNApplication* app) { emit app->MaskForegroundChanged(); });
}

QString VNApplication::GetPathOpen()
{
    return ReadRole(PathOpenData, QString());
}

void VNApplication::SetPathOpen(const QString& path)
{
    // The path setters emit no signal, so a user of the path has to ask for it again.
    WriteRole(PathOpenData, path);
}

QString VNApplication::GetPathExport()
{
    return ReadRole(PathExportData, QString());
}

void VNApplication::SetPathExport(const QString& path)
{
    WriteRole(PathExportData, path);
}

QString VNApplication::GetBatchPathOpen()
{
    return ReadRole(BatchPathOpenData, QString());
}

void VNApplication::SetBatchPathOpen(const QString& path)
{
    WriteRole(BatchPathOpenData, path);
}

QString VNApplication::GetBatchPathInput()
{
    return ReadRole(BatchPathInputData, QString());
}

void VNApplication::SetBatchPathInput(const QString& path)
{
    WriteRole(BatchPathInputData, path);
}

QString VNApplication::GetBatchPathOutput()
{
    return ReadRole(BatchPathOutputData, QString());
}

void VNApplication::SetBatchPathOutput(const QString& path)
{
    WriteRole(BatchPathOutputData, path);
}

VNApplication::ColorManagementMissingPolicy VNApplication::GetColorManagementMissingPolicy()
{
    return ColorManagementMissingPolicy(ReadRole(MissingPolicyData, 0));
}

void VNApplication::SetColorManagementMissingPolicy(ColorManagementMissingPolicy policy)
{
    // Policies are stored as plain numbers, which makes the enum values part of the file format:
    // renumbering them would change the meaning of stored settings.
    WriteRole(MissingPolicyData, int(policy));
}

VNApplication::ColorManagementEqualPolicy VNApplication::GetColorManagementEqualPolicy()
{
    // This policy starts from 1 when nothing is stored; the other three start from 0.
    return ColorManagementEqualPolicy(ReadRole(EqualPolicyData, 1));
}

void VNApplication::SetColorManagementEqualPolicy(ColorManagementEqualPolicy policy)
{
    WriteRole(EqualPolicyData, int(policy));
}

VNApplication::ColorManagementNotEqualPolicy VNApplication::GetColorManagementNotEqualPolicy()
{
    return ColorManagementNotEqualPolicy(ReadRole(NotEqualPolicyData, 0));
}

void VNApplication::SetColorManagementNotEqualPolicy(ColorManagementNotEqualPolicy policy)
{
    WriteRole(NotEqualPolicyData, int(policy));
}

VNApplication::ColorManagementColorSpaceMismatchPolicy VNApplication::GetColorManagementColorSpaceMismatchPolicy()
{
    return ColorManagementColorSpaceMismatchPolicy(ReadRole(ColorSpaceMismatchPolicyData, 0));
}

void VNApplication::SetColorManagementColorSpaceMismatchPolicy(ColorManagementColorSpaceMismatchPolicy policy)
{
    WriteRole(ColorSpaceMismatchPolicyData, int(policy));
}

bool VNApplication::IsPNGCompressionVisible()
{
    // The compression settings count as visible until false is stored for their format.
    return ReadRole(ShowPNGCompressionData, true);
}

void VNApplication::SetPNGCompressionVisible(bool visible)
{
    WriteRole(ShowPNGCompressionData, visible);
}

bool VNApplication::IsJPGCompressionVisible()
{
    return ReadRole(ShowJPGCompressionData, true);
}

void VNApplication::SetJPGCompressionVisible(bool visible)
{
    WriteRole(ShowJPGCompressionData, visible);
}

bool VNApplication::IsTIFCompressionVisible()
{
    return ReadRole(ShowTIFCompressionData, true);
}

void VNApplication::SetTIFCompressionVisible(bool visible)
{
    WriteRole(ShowTIFCompressionData, visible);
}

int VNApplication::GetTexturePatternIndex()
{
    return ReadRole(TexturePatternIndexData, 0);
}

void VNApplication::SetTexturePatternIndex(int index)
{
    // The new index is captured for the signal, so receivers need not read it back from the file.
    WriteRoleIfChanged(TexturePatternIndexData, index, GetTexturePatternIndex(),
                       [index](VNApplication* app) { emit app->TexturePatternChanged(index); });
}

QBrush VNApplication::GetGradient()
{
    return VNApplicationPrivate::gradient;
}

void VNApplication::SetGradient(const QBrush& brush)
{
    VNApplicationPrivate::gradient = brush;
}

IBrushFactory* VNApplication::GetBrushFactory()
{
    return VNApplicationPrivate::brushFactory;
}

int VNApplication::GetProgressTimeout()
{
    return 2000;
}

void VNApplication::FlushData()
{
    // Receivers connected directly have finished when this returns; queued ones run later.
    if (VNApplication* app = GetInstance())
        emit app->FlushPluginData();
}

void VNApplication::RegisterRefineSelectionAction(QAction* action)
{
    // Registering the same action again emits nothing. Null is accepted: it clears a registered
    // action and is announced like any other change.
    if (action == d->refineSelection)
        return;
    d->refineSelection = action;
    // The action is already stored here, so a slot that calls GetRefineSelection gets the new one.
    emit RefineSelectionRegistered(action);
}

QAction* VNApplication::GetRefineSelection() const
{
    return d->refineSelection;
}
