// The installation's resource folder in a temporary installation: the
// installed languages, loading a language, the installer's default language;
// and the data folders when APPDATA is not set.

#include "CoreTestLayout.h"
#include "VNApplication.h"

namespace
{
// Given to the main macro below as its setup, because dataFoldersWithoutAppData depends on the
// variable being absent.
void UnsetAppData()
{
    qunsetenv("APPDATA");
}

// Sets up two different cases: en is a folder without any translation file, while de has one real
// translation and one broken file whose suffix is in upper case.
void InstallGermanAndEnglish(const QDir& root)
{
    QDir(root.filePath(QStringLiteral("Resources/translations"))).mkpath(QStringLiteral("en.lproj"));
    const QString german = root.filePath(QStringLiteral("Resources/translations/de.lproj"));
    QDir().mkpath(german);
    QFile::copy(QStringLiteral(CORE_TEST_TRANSLATION), german + QStringLiteral("/core_de.qm"));
    CoreTestLayout::WriteFile(german + QStringLiteral("/broken.QM"), "no translation");
}
} // namespace

class TestResourceFolder : public QObject
{
    Q_OBJECT
private slots:
    void dataFoldersWithoutAppData()
    {
        // Without the variable the common and the user's data folder are one and the same, and
        // still not empty.
        QCOMPARE(VNApplication::GetDataFolder(), VNApplication::GetUserDataFolder());
        QVERIFY(!VNApplication::GetDataFolder().isEmpty());
    }

    void resourceFolderBesideTheProgram()
    {
        CORE_IN_LAYOUT("tst_resourcefolder", [](const QDir&) {});
        QCOMPARE(VNApplication::GetResourcePath(), CoreTestLayout::Root().filePath(QStringLiteral("Resources")));
    }

    void magickPolicyOfTheInstallation()
    {
        CORE_IN_LAYOUT("tst_resourcefolder", [](const QDir&) {});
        // Cleared first, because a value inherited from the environment would be kept and the
        // installation's folder not be set.
        qunsetenv("MAGICK_CONFIGURE_PATH");
        VNApplication::UseInstallationMagickPolicy();
        QCOMPARE(QFile::decodeName(qgetenv("MAGICK_CONFIGURE_PATH")),
                 CoreTestLayout::Root().filePath(QStringLiteral("Resources/ImageMagick")));
        // A folder the environment names already stays.
        qputenv("MAGICK_CONFIGURE_PATH", "/elsewhere");
        VNApplication::UseInstallationMagickPolicy();
        QCOMPARE(qgetenv("MAGICK_CONFIGURE_PATH"), QByteArray("/elsewhere"));
    }

    void installedLanguages()
    {
        CORE_IN_LAYOUT("tst_resourcefolder", InstallGermanAndEnglish);
        // English leads the list although "de" comes first in the alphabet.
        QCOMPARE(VNApplication::GetInstance()->GetLanguages(), (QStringList{QStringLiteral("en"), QStringLiteral("de")}));
    }

    void loadingALanguage()
    {
        CORE_IN_LAYOUT("tst_resourcefolder", InstallGermanAndEnglish);
        VNApplication* app = VNApplication::GetInstance();
        // The name is empty as long as no language has been loaded.
        QCOMPARE(VNApplication::GetLanguageName(QStringLiteral("de")), QString());
        // The broken file is tried despite its upper-case suffix and is logged, but it does not
        // make the whole language fail, since core_de.qm loads.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Load translator \".*broken.QM\" error\\.$")));
        QVERIFY(app->LoadLanguage(QStringLiteral("de")));
        QCOMPARE(app->GetLanguage(), QStringLiteral("de"));
        // "Englisch" comes from the German translation. Portuguese stays in English in the next
        // check, the form a name keeps when the loaded translation has no text for it.
        QCOMPARE(VNApplication::GetLanguageName(QStringLiteral("en")), QStringLiteral("Englisch"));
        QCOMPARE(VNApplication::GetLanguageName(QStringLiteral("pt")), QStringLiteral("Portuguese"));

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "Translations for \"fr\" language not found\\.$")));
        QVERIFY(!app->LoadLanguage(QStringLiteral("fr")));
        // A language without a folder leaves the current one in place, unlike the folder without
        // files below.
        QCOMPARE(app->GetLanguage(), QStringLiteral("de"));

        // A language folder without translation files: false, yet it is the language now.
        QVERIFY(!app->LoadLanguage(QStringLiteral("en")));
        QCOMPARE(app->GetLanguage(), QStringLiteral("en"));
        // The German texts are gone again, so names appear in English; a code that is not known
        // gives an empty name.
        QCOMPARE(VNApplication::GetLanguageName(QStringLiteral("sv")), QStringLiteral("Swedish"));
        QCOMPARE(VNApplication::GetLanguageName(QStringLiteral("xx")), QString());
    }

    void defaultLanguageOfTheInstallation()
    {
        CORE_IN_LAYOUT("tst_resourcefolder", [](const QDir&) {});
        QCOMPARE(VNApplication::GetDefaultLanguage(), QStringLiteral("en"));
        // Written after the first query, so the second answer shows that the file is read anew and
        // the earlier "en" was not kept.
        CoreTestLayout::WriteFile(CoreTestLayout::Root().filePath(QStringLiteral("Resources/settings/installsettings.ini")),
                                  "[Language]\nIndex=sv\n");
        QCOMPARE(VNApplication::GetDefaultLanguage(), QStringLiteral("sv"));
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(TestResourceFolder, UnsetAppData)
#include "tst_resourcefolder.moc"
