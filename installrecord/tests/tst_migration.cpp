/*
 * Checks how the earlier version's data folder is moved into the current user data folder. The
 * tests share one path: init empties both folders, files are written, MigrateUserData runs, and
 * the folders or the settings are compared with what is expected. Short texts serve as file
 * contents, so a moved file can be told from one that was there already. An existing user.ini
 * marks the current folder as migrated, and the settings tests read that same file back. HOME has
 * to point into the temporary folder before the application object exists.
 */
#include "InstallRecordTestSupport.h"
#include "MigrateUserData.h"

#include <QtCore/QDirIterator>
#include <QtCore/QSettings>

namespace
{
// "path=content" entries written below a folder.
void MigrationWriteAll(const QString& folder, const QStringList& entries)
{
    for (const QString& entry : entries)
    {
        // Only the first equals sign splits, since INI content has its own: in the user.ini entry
        // the later y=2 stays in the content.
        const int split = entry.indexOf(QLatin1Char('='));
        QVERIFY2(InstallRecordTest::WriteFile(folder + QLatin1Char('/') + entry.left(split), entry.mid(split + 1).toUtf8()), qPrintable(entry));
    }
}

// "path=content" must hold that content; "path" must exist; "!path" must not.
void MigrationExpect(const QString& folder, const QStringList& expectations)
{
    for (const QString& entry : expectations)
    {
        // Tested before the split, as the mark would otherwise become part of the path.
        if (entry.startsWith(QLatin1Char('!')))
        {
            QVERIFY2(!QFileInfo::exists(folder + QLatin1Char('/') + entry.mid(1)), qPrintable(entry));
            continue;
        }
        // Without an equals sign split is -1, and left(-1) returns the whole entry, which is then
        // the path.
        const int split = entry.indexOf(QLatin1Char('='));
        const QString path = folder + QLatin1Char('/') + entry.left(split);
        // Comes before the content check, because ReadFile answers an unreadable path with a
        // placeholder text.
        QVERIFY2(QFileInfo::exists(path), qPrintable(entry));
        if (split >= 0)
            QCOMPARE(InstallRecordTest::ReadFile(path), entry.mid(split + 1).toUtf8());
    }
}

// Every path below the folder with its content, for comparing before and after.
QStringList MigrationListing(const QString& folder)
{
    QStringList listing;
    // Hidden entries and folders are listed too, so that a stray empty folder also shows up as a
    // difference.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        listing << QDir(folder).relativeFilePath(path) + QLatin1Char('=') + QString::fromUtf8(InstallRecordTest::ReadFile(path));
    }
    // The iterator promises no order, and the lists are compared item by item.
    listing.sort();
    return listing;
}

QString MigrationUserIni()
{
    return InstallRecordTest::CurrentFolder() + QStringLiteral("/user.ini");
}
} // namespace

class tst_migration : public QObject
{
    Q_OBJECT
private slots:
    void init() { InstallRecordTest::ClearFolders(); }
    void cleanupTestCase() { InstallRecordTest::ClearFolders(); }

    void noOldFolderChangesNothing()
    {
        InstallRecordTest::WriteFile(InstallRecordTest::CurrentFolder() + QStringLiteral("/gradient.dat"), "current");
        const QStringList before = MigrationListing(InstallRecordTest::CurrentFolder());
        MigrateUserData();
        QCOMPARE(MigrationListing(InstallRecordTest::CurrentFolder()), before);
        // Migration must not create the old folder while looking for it.
        QVERIFY(!QFileInfo::exists(InstallRecordTest::OldFolder()));
    }

    void files_data()
    {
        QTest::addColumn<QStringList>("oldFiles");
        QTest::addColumn<QStringList>("currentFiles");
        QTest::addColumn<QStringList>("expectCurrent");
        QTest::addColumn<QStringList>("expectOld");

        // The folders themselves stay behind empty, while the files vanish.
        // batchexceptionpolicy.ini also changes its case on the way; the check that the lower-case
        // name is absent needs a case-sensitive file system.
        QTest::newRow("folders and files move")
            << QStringList{"BatchProcessingLogs/run.log=log", "BrushPresets/round.brush=brush", "styles/warm.xml=style",
                           "batchexceptionpolicy.ini=policy", "gradient.dat=gradients", "newfiledialog.ini=sizes",
                           "stylesettings.ini=styles"}
            << QStringList{}
            << QStringList{"BatchProcessingLogs/run.log=log", "BrushPresets/round.brush=brush", "styles/warm.xml=style",
                           "BatchExceptionPolicy.ini=policy", "!batchexceptionpolicy.ini", "gradient.dat=gradients",
                           "newfiledialog.ini=sizes", "stylesettings.ini=styles"}
            << QStringList{"BatchProcessingLogs", "BrushPresets", "styles", "!BatchProcessingLogs/run.log",
                           "!BrushPresets/round.brush", "!styles/warm.xml", "!batchexceptionpolicy.ini", "!gradient.dat",
                           "!newfiledialog.ini", "!stylesettings.ini"};
        // user.ini is the sign of a finished migration, so not even files without a counterpart,
        // such as gradient.dat, are moved.
        QTest::newRow("existing user.ini stops everything")
            << QStringList{"BrushPresets/round.brush=brush", "gradient.dat=old", "varnex.ini=[General]\nx=1\n"}
            << QStringList{"user.ini=[General]\ny=2\n"}
            << QStringList{"user.ini=[General]\ny=2\n", "!BrushPresets", "!gradient.dat"}
            << QStringList{"BrushPresets/round.brush=brush", "gradient.dat=old", "varnex.ini"};
        // The brush presets are all or nothing: round.brush stays behind although it would not
        // clash with mine.brush. The styles folder moves regardless.
        QTest::newRow("existing brush presets folder keeps the old ones")
            << QStringList{"BrushPresets/round.brush=old", "styles/warm.xml=style"}
            << QStringList{"BrushPresets/mine.brush=mine"}
            << QStringList{"BrushPresets/mine.brush=mine", "!BrushPresets/round.brush", "styles/warm.xml=style"}
            << QStringList{"BrushPresets/round.brush=old", "!styles/warm.xml"};
        // Unlike the brush presets, a clashing single file is deleted from the old folder, so its
        // content "old" is gone afterwards.
        QTest::newRow("current file wins, old one removed")
            << QStringList{"gradient.dat=old"} << QStringList{"gradient.dat=current"}
            << QStringList{"gradient.dat=current"} << QStringList{"!gradient.dat"};
        // Only visible files directly in a known folder move: top.xml does, .hidden and
        // sub/deep.xml do not, and neither do names outside the known ones.
        QTest::newRow("hidden files, subfolders and other files stay")
            << QStringList{"styles/.hidden=h", "styles/sub/deep.xml=d", "styles/top.xml=t", "notes.txt=n", "other/x=x"}
            << QStringList{}
            << QStringList{"styles/top.xml=t", "!styles/.hidden", "!styles/sub", "!notes.txt", "!other"}
            << QStringList{"styles/.hidden", "styles/sub/deep.xml", "!styles/top.xml", "notes.txt", "other/x"};
        // The current styles is a plain file here, so no folder of that name can be made; warm.xml
        // must then stay where it was.
        QTest::newRow("a file where a folder should be is left alone")
            << QStringList{"styles/warm.xml=style"} << QStringList{"styles=a file"}
            << QStringList{"styles=a file"} << QStringList{"styles/warm.xml=style"};
    }

    void files()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, currentFiles);
        QFETCH(QStringList, expectCurrent);
        QFETCH(QStringList, expectOld);

        MigrationWriteAll(InstallRecordTest::OldFolder(), oldFiles);
        MigrationWriteAll(InstallRecordTest::CurrentFolder(), currentFiles);
        MigrateUserData();
        MigrationExpect(InstallRecordTest::CurrentFolder(), expectCurrent);
        MigrationExpect(InstallRecordTest::OldFolder(), expectOld);
    }

    void currentFolderIsCreated()
    {
        // init has just created this folder, so it is removed again to make the migration create
        // it.
        QDir(InstallRecordTest::CurrentFolder()).removeRecursively();
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/gradient.dat"), "g");
        MigrateUserData();
        QCOMPARE(InstallRecordTest::ReadFile(InstallRecordTest::CurrentFolder() + QStringLiteral("/gradient.dat")), QByteArray("g"));
    }

    void unwritableCurrentFolderLosesNothing()
    {
        // A folder that nobody may write into, the super-user included.
        const QString unwritable = QStringLiteral("/proc/self");
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/gradient.dat"), "g");
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/styles/warm.xml"), "s");
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/varnex.ini"), "[Language]\nIndex=de_DE\n");
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/settings.ini"), "[General]\nState=1\n");
        const QString current = InstallRecordTest::CurrentFolder();
        VNApplication::SetUserDataFolder(unwritable);
        MigrateUserData();
        // Put back before the checks: a failing check returns at once and would leave the later
        // tests with the unwritable folder.
        VNApplication::SetUserDataFolder(current);
        MigrationExpect(InstallRecordTest::OldFolder(), {"gradient.dat=g", "styles/warm.xml=s", "varnex.ini", "settings.ini"});
        QVERIFY(!QFileInfo::exists(unwritable + QStringLiteral("/user.ini")));
    }

    void programSettings_data()
    {
        QTest::addColumn<QByteArray>("varnexIni");
        QTest::addColumn<QString>("language");

        // The part from the underscore on is cut, so de_DE gives de; fr in the next row has
        // nothing to cut.
        QTest::newRow("language and region") << QByteArray("[Language]\nIndex=de_DE\n[Other]\nkey=kept\n") << "de";
        QTest::newRow("language only") << QByteArray("[Language]\nIndex=fr\n[Other]\nkey=kept\n") << "fr";
        // Without a stored language en is written, whether or not varnex.ini exists.
        QTest::newRow("no language") << QByteArray("[Other]\nkey=kept\n") << "en";
        QTest::newRow("no program settings") << QByteArray() << "en";
    }

    void programSettings()
    {
        QFETCH(QByteArray, varnexIni);
        QFETCH(QString, language);

        // Made explicitly because the last row writes no file, and without an old folder the
        // migration would do nothing at all.
        QDir().mkpath(InstallRecordTest::OldFolder());
        if (!varnexIni.isEmpty())
            InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/varnex.ini"), varnexIni);
        MigrateUserData();
        const QSettings settings(MigrationUserIni(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Language/Index")).toString(), language);
        // The other settings come along exactly when there was a varnex.ini to take them from.
        QCOMPARE(settings.contains(QStringLiteral("Other/key")), !varnexIni.isEmpty());
        QVERIFY(!QFileInfo::exists(InstallRecordTest::OldFolder() + QStringLiteral("/varnex.ini")));
    }

    void windowSettings_data()
    {
        QTest::addColumn<bool>("withProgramSettings");
        QTest::newRow("into the program settings") << true;
        QTest::newRow("into a new user.ini") << false;
    }

    void windowSettings()
    {
        QFETCH(bool, withProgramSettings);

        if (withProgramSettings)
            InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/varnex.ini"), "[General]\nVersion=2.3\n");
        {
            // QSettings writes its file at the latest when destroyed, so this block must close
            // before the migration reads it.
            QDir().mkpath(InstallRecordTest::OldFolder());
            QSettings old(InstallRecordTest::OldFolder() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
            // Bytes 1 and 2 are not printable: the state must survive the INI file's escaping as
            // binary data.
            old.setValue(QStringLiteral("State"), QByteArray("\x01\x02state", 7));
            old.setValue(QStringLiteral("PanelState"), QByteArray("panels"));
            old.setValue(QStringLiteral("ShowAllState"), QByteArray("all"));
            // The dot is part of the key's name here, not a group; the migration turns it into
            // one, so MainWindow.Width arrives as MainWindow/Width.
            old.setValue(QStringLiteral("MainWindow.Width"), 1200);
            old.setValue(QStringLiteral("MainWindow.Height"), 800);
            old.setValue(QStringLiteral("MainWindow.XPos"), 10);
            old.setValue(QStringLiteral("MainWindow.YPos"), 20);
            old.setValue(QStringLiteral("MainWindow.Maximized"), true);
            old.setValue(QStringLiteral("MainWindow.Minimized"), false);
            // These lose their group: Recent/RecentLimit arrives as plain RecentLimit.
            old.setValue(QStringLiteral("Recent/RecentLimit"), 7);
            old.setValue(QStringLiteral("Recent/RecentFiles"), QStringList{"/a.varnx", "/b.png"});
            // Not among the keys carried over, so it must be missing afterwards.
            old.setValue(QStringLiteral("Unlisted/Key"), 1);
        }
        MigrateUserData();

        const QSettings settings(MigrationUserIni(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("MainWindow/State")).toByteArray(), QByteArray("\x01\x02state", 7));
        QCOMPARE(settings.value(QStringLiteral("MainWindow/PanelState")).toByteArray(), QByteArray("panels"));
        QCOMPARE(settings.value(QStringLiteral("MainWindow/ShowAllState")).toByteArray(), QByteArray("all"));
        QCOMPARE(settings.value(QStringLiteral("MainWindow/Width")).toInt(), 1200);
        QCOMPARE(settings.value(QStringLiteral("MainWindow/Height")).toInt(), 800);
        QCOMPARE(settings.value(QStringLiteral("MainWindow/XPos")).toInt(), 10);
        QCOMPARE(settings.value(QStringLiteral("MainWindow/YPos")).toInt(), 20);
        QCOMPARE(settings.value(QStringLiteral("MainWindow/Maximized")).toBool(), true);
        QCOMPARE(settings.value(QStringLiteral("MainWindow/Minimized")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("RecentLimit")).toInt(), 7);
        QCOMPARE(settings.value(QStringLiteral("RecentFiles")).toStringList(), (QStringList{"/a.varnx", "/b.png"}));
        QVERIFY(!settings.contains(QStringLiteral("Unlisted/Key")));
        QVERIFY(!settings.contains(QStringLiteral("Recent/RecentFiles")));
        // The version is raised from 2.3 to 2.4 where the program settings had one, but not added
        // to a new user.ini.
        QCOMPARE(settings.contains(QStringLiteral("Version")), withProgramSettings);
        if (withProgramSettings)
            QCOMPARE(settings.value(QStringLiteral("Version")).toString(), QStringLiteral("2.4"));
        QCOMPARE(settings.value(QStringLiteral("Language/Index")).toString(), QStringLiteral("en"));
        QVERIFY(!QFileInfo::exists(InstallRecordTest::OldFolder() + QStringLiteral("/settings.ini")));
        QVERIFY(QFileInfo::exists(InstallRecordTest::OldFolder()));
    }

    void secondRunDoesNothing()
    {
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/varnex.ini"), "[Language]\nIndex=de_DE\n");
        MigrateUserData();
        // The first run made user.ini, so these late files must stay where they are, and sv_SE
        // must not replace de.
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/gradient.dat"), "later");
        InstallRecordTest::WriteFile(InstallRecordTest::OldFolder() + QStringLiteral("/varnex.ini"), "[Language]\nIndex=sv_SE\n");
        MigrateUserData();
        MigrationExpect(InstallRecordTest::OldFolder(), {"gradient.dat=later", "varnex.ini"});
        QCOMPARE(QSettings(MigrationUserIni(), QSettings::IniFormat).value(QStringLiteral("Language/Index")).toString(), QStringLiteral("de"));
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_migration, InstallRecordTest::UseTemporaryHome)
#include "tst_migration.moc"
