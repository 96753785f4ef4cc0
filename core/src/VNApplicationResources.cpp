// The application object's view of the installation: the resource folder, the
// theme and its style sheet, the installed languages and the pattern images.

#include "KLLog.h"
#include "VNApplication.h"
#include "VNApplication_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTranslator>

namespace
{

// The code names the translation folder and is the key for the display name; the name is the
// English source text, marked here for translation and passed to tr() in LoadLanguage().
struct Language
{
    const char* code;
    const char* name;
};

// In the order in which they are looked for.
const Language Languages[] = {
    {"en", QT_TRANSLATE_NOOP("VNApplication", "English")},
    {"de", QT_TRANSLATE_NOOP("VNApplication", "German")},
    {"ru", QT_TRANSLATE_NOOP("VNApplication", "Russian")},
    {"sv", QT_TRANSLATE_NOOP("VNApplication", "Swedish")},
    {"fr", QT_TRANSLATE_NOOP("VNApplication", "French")},
    {"pt", QT_TRANSLATE_NOOP("VNApplication", "Portuguese")},
};

QString LanguageFolderName(const QString& code)
{
    return code + QStringLiteral(".lproj");
}

QString StoredThemePath()
{
    return VNApplication::GetUserValue(VNApplication::GetName(VNApplication::ThemePathData),
                                       VNApplication::GetName(VNApplication::DarkTheme))
        .toString();
}

// Any path other than the dark theme's, an unknown one included, counts as the light theme.
VNApplication::ThemeType ThemeOfPath(const QString& path)
{
    return path == VNApplication::GetName(VNApplication::DarkTheme) ? VNApplication::DarkTheme
                                                                      : VNApplication::LightTheme;
}
} // namespace

// Keeps the languages whose folder exists, for example "de.lproj" for "de", in the order of the
// table and not of the file system. Sets translationsFolder, which LoadLanguage() needs.
void VNApplicationPrivate::InitLanguages()
{
    translationsFolder = QDir(VNApplication::GetResourcePath() + QStringLiteral("/translations")).absolutePath();
    const QDir folder(translationsFolder);
    for (const Language& entry : Languages)
    {
        const QString code = QLatin1String(entry.code);
        if (folder.exists(LanguageFolderName(code)))
            languages << code;
        else
            KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("No %1 translations.").arg(code));
    }
}

QString VNApplication::GetResourcePath()
{
    QDir dir(QCoreApplication::applicationDirPath());
    // A failed cd() leaves the QDir unchanged, so without the Resources folder the result is the
    // program folder.
    if (!dir.cd(QStringLiteral("../Resources")))
        KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("The Resouces folder does not exist"));
    return dir.absolutePath();
}

void VNApplication::UseInstallationMagickPolicy()
{
    // A value already set in the environment wins. To have an effect, the variable must be set
    // before ImageMagick reads its configuration.
    if (qEnvironmentVariableIsSet("MAGICK_CONFIGURE_PATH"))
        return;
    // The program's own folder, known before any application object exists.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // canonicalPath() gives the folder of the program file with links resolved: for
    // /opt/app/bin/app it is /opt/app/bin, and cleanPath() turns the joined path into
    // /opt/app/Resources/ImageMagick.
    qputenv("MAGICK_CONFIGURE_PATH", QFile::encodeName(QDir::cleanPath(program + QStringLiteral("/../Resources/ImageMagick"))));
}

// The same string serves as the stored setting and as the folder LoadTheme() reads, so changing it
// also affects settings already stored.
QString VNApplication::GetName(ThemeType theme)
{
    switch (theme)
    {
    case DarkTheme:
        return QStringLiteral(":/Dark");
    case LightTheme:
        return QStringLiteral(":/Light");
    }
    return QString();
}

VNApplication::ThemeType VNApplication::GetApplicationTheme()
{
    return ThemeOfPath(StoredThemePath());
}

// Stores the choice only. GetApplicationTheme() sees it at once, while GetTheme() and the style
// sheet stay as they are until LoadTheme() runs.
void VNApplication::SetApplicationTheme(ThemeType theme)
{
    SetUserValue(GetName(ThemePathData), GetName(theme));
}

bool VNApplication::LoadTheme()
{
    const QString path = StoredThemePath();
    QDir::addSearchPath(QStringLiteral("theme"), path);
    QFile styleSheet(QStringLiteral("theme:pixel.qss"));
    if (!styleSheet.open(QIODevice::ReadOnly))
    {
        // On failure the current style sheet and d->theme stay as they were.
        KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("Load theme error."));
        return false;
    }
    setStyleSheet(QString::fromLatin1(styleSheet.readAll()));
    d->theme = ThemeOfPath(path);
    return true;
}

VNApplication::ThemeType VNApplication::GetTheme() const
{
    return d->theme;
}

QStringList VNApplication::GetLanguages()
{
    return d->languages;
}

bool VNApplication::LoadLanguage(const QString& code)
{
    QDir folder(d->translationsFolder);
    if (!folder.cd(LanguageFolderName(code)))
    {
        KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("Translations for \"%1\" language not found.").arg(code));
        return false;
    }
    // Qt asks the translator installed last first, so for a text found in several of these files
    // the last one in name order wins.
    const QStringList files =
        folder.entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    int installed = 0;
    for (const QString& file : files)
    {
        const QString path = folder.absolutePath() + QDir::separator() + file;
        // Installed for the life of the application object, which deletes it.
        auto* translator = new QTranslator(this);
        if (translator->load(path))
        {
            installTranslator(translator);
            ++installed;
        }
        else
        {
            KL_LOG_ERROR(VNApplicationLogPath, QStringLiteral("Load translator \"%1\" error.").arg(path));
            delete translator;
        }
    }
    // Has to follow the installation above, because tr() gives each name as the translators
    // installed by now have it.
    for (const Language& entry : Languages)
        d->languageNames.insert(QLatin1String(entry.code), tr(entry.name));
    // The code is kept even if no file could be installed; only the return value tells the two
    // cases apart.
    d->language = code;
    return installed > 0;
}

QString VNApplication::GetLanguage() const
{
    return d->language;
}

// Empty for an unknown code, before LoadLanguage() has filled the names, and while there is no
// application object.
QString VNApplication::GetLanguageName(const QString& code)
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    return d ? d->languageNames.value(code) : QString();
}

QString VNApplication::GetDefaultLanguage()
{
    const QSettings settings(GetResourcePath() + QStringLiteral("/settings/installsettings.ini"),
                             QSettings::IniFormat);
    return settings.value(GetName(LanguageIndexData), QStringLiteral("en")).toString();
}

// Adds to the patterns already there and returns only the number added. After 3 images from one
// folder and 2 from another, the second call returns 2, and those have the indexes 3 and 4.
int VNApplication::LoadPatterns(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    const QFileInfoList images = dir.entryInfoList(
        {QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp")}, QDir::AllEntries,
        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& image : images)
        d->patterns << image.absoluteFilePath();
    return images.size();
}

int VNApplication::GetPatternCount()
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    return d ? d->patterns.size() : 0;
}

QString VNApplication::GetPatternFile(int index)
{
    VNApplicationPrivate* d = VNApplicationPrivate::Get();
    // value() gives an empty string for an index out of range, negative ones included.
    return d ? d->patterns.value(index) : QString();
}
