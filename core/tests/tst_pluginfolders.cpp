// Loading the plug-in folders that "plugins.ini" names, in a temporary
// installation: selection by flags and base names, the brush folder, and the
// missing folders.

#include "CoreTestLayout.h"
#include "IBrushFactory.h"
#include "VNApplication.h"
#include "VNImageFileManager.h"

namespace
{
// Copies a built test library into the layout under any file name the test needs. QFile::copy does
// not overwrite, so a target name has to be new in the layout.
void CopyTestPlugin(const char* name, const QString& to)
{
    // The target's folder is made first, because QFile::copy does not create missing folders.
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::copy(QStringLiteral(CORE_TEST_PLUGIN_DIR "/") + QLatin1String(name) + QStringLiteral(".so"), to);
}

// "plugins.ini" with folders relative to the program folder.
void WritePluginsIni(const QDir& root, const QByteArray& general, const QByteArray& brush)
{
    CoreTestLayout::WriteFile(root.filePath(QStringLiteral("Resources/plugins.ini")),
                              "general=" + general + "\nbrush=" + brush + "\n");
}

// Takes the path from the first argument of each recorded signal and keeps the order of emission,
// so a comparison checks the loading order as well as the set of files.
QStringList LoadedNames(const QSignalSpy& loaded)
{
    QStringList names;
    for (const QList<QVariant>& arguments : loaded)
        names << QFileInfo(arguments.at(0).toString()).fileName();
    return names;
}
} // namespace

// The tests fill a layout, call LoadPlugins without paths and read the outcome from signal spies.
// A spy records only what is emitted after its construction, so it has to exist before the call it
// watches.
class TestPluginFolders : public QObject
{
    Q_OBJECT
private slots:
    void init() { VNImageFileManager::InitInstance(); }
    // Plug-ins are unloaded while the image file manager still exists, because image file plug-ins
    // are registered in it. Objects left to deleteLater are then deleted here, before the next
    // test starts.
    void cleanup()
    {
        VNApplication::UnloadPlugins();
        VNImageFileManager::ReleaseInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void flagsSelectByBaseName()
    {
        // All these files are copies of one library, so only the file name can decide what a flag
        // selects. Three names differ in case alone, which needs a case-sensitive file system.
        CORE_IN_LAYOUT("tst_pluginfolders", [](const QDir& root) {
            WritePluginsIni(root, "../plugins", "../brushes");
            for (const char* name : {"adjustments.so", "filter.so", "filter.SO", "Filter.so", "primetools.so",
                                     "edittools.so", "imagefiles.so"})
                CopyTestPlugin("testtool", root.filePath(QStringLiteral("plugins/") + QLatin1String(name)));
            CoreTestLayout::WriteFile(root.filePath(QStringLiteral("plugins/adjustments.txt")), "notes");
        });
        VNApplication* app = VNApplication::GetInstance();
        QSignalSpy loaded(app, &VNApplication::PluginLoaded);
        QSignalSpy failed(app, &VNApplication::PluginLoadingError);
        QSignalSpy finished(app, &VNApplication::PluginsLoadingFinished);

        // The brush folder is missing, but without LoadBrushes it is not even read.
        VNApplication::LoadPlugins(VNApplication::LoadAdjustments);
        // adjustments.txt has the right base name but not the suffix of a library, so it is
        // neither loaded nor reported as an error.
        QCOMPARE(LoadedNames(loaded), QStringList{QStringLiteral("adjustments.so")});
        QCOMPARE(finished.count(), 1);

        // The spy keeps adding up over the calls, so it is emptied before the next flag is tried.
        // The other two spies are left alone and count over all three calls.
        loaded.clear();
        VNApplication::LoadPlugins(VNApplication::LoadFilters);
        // The suffix is matched in any case but the base name is not: filter.SO is taken and
        // Filter.so is left out. In the order of names 'S' comes before 's'.
        QCOMPARE(LoadedNames(loaded), (QStringList{QStringLiteral("filter.SO"), QStringLiteral("filter.so")}));

        loaded.clear();
        VNApplication::LoadPlugins(VNApplication::LoadTools | VNApplication::LoadImageFiles);
        // Combined flags give one list ordered by file name, not one group per flag: imagefiles.so
        // stands between the two tool plug-ins.
        QCOMPARE(LoadedNames(loaded), (QStringList{QStringLiteral("edittools.so"), QStringLiteral("imagefiles.so"),
                                                   QStringLiteral("primetools.so")}));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 3);
    }

    void everyFileOfBothFolders()
    {
        CORE_IN_LAYOUT("tst_pluginfolders", [](const QDir& root) {
            // The brush folder is given as an absolute path here while the general folder stays
            // relative; both forms have to work.
            WritePluginsIni(root, "../plugins", root.filePath(QStringLiteral("brushes")).toUtf8());
            CopyTestPlugin("testbrush", root.filePath(QStringLiteral("brushes/BrushStore.so")));
            CopyTestPlugin("testimagefiles", root.filePath(QStringLiteral("plugins/imagefiles.so")));
            CopyTestPlugin("testtool", root.filePath(QStringLiteral("plugins/anything.so")));
            CoreTestLayout::WriteFile(root.filePath(QStringLiteral("plugins/readme.txt")), "notes");
        });
        VNApplication* app = VNApplication::GetInstance();
        QSignalSpy loaded(app, &VNApplication::PluginLoaded);
        QSignalSpy finished(app, &VNApplication::PluginsLoadingFinished);
        VNApplication::LoadPlugins();
        // Without arguments the base name does not matter, so anything.so is loaded too, while
        // readme.txt is still passed over.
        QCOMPARE(LoadedNames(loaded), (QStringList{QStringLiteral("BrushStore.so"), QStringLiteral("anything.so"),
                                                   QStringLiteral("imagefiles.so")}));
        // The signal comes once for the whole call, not once for each folder.
        QCOMPARE(finished.count(), 1);
        QVERIFY(VNApplication::GetBrushFactory());
        QVERIFY(VNImageFileManager::GetInstance()->GetPluginForRead(QStringLiteral("tpa")));

        // The brush folder is read only with LoadBrushes.
        loaded.clear();
        // BrushStore.so is already loaded at this point, yet loading its folder again reports it
        // again.
        VNApplication::LoadPlugins(VNApplication::LoadBrushes);
        QCOMPARE(LoadedNames(loaded), QStringList{QStringLiteral("BrushStore.so")});
    }

    void missingGeneralFolderLoadsNothing()
    {
        // The brush folder exists and holds a plug-in, but the general folder does not. The
        // missing general folder ends the call before that brush plug-in is loaded.
        CORE_IN_LAYOUT("tst_pluginfolders", [](const QDir& root) {
            WritePluginsIni(root, "../missing", "../brushes");
            CopyTestPlugin("testbrush", root.filePath(QStringLiteral("brushes/BrushStore.so")));
        });
        VNApplication* app = VNApplication::GetInstance();
        QSignalSpy loading(app, &VNApplication::PluginLoading);
        QSignalSpy finished(app, &VNApplication::PluginsLoadingFinished);
        // An expected message has to be announced before the call that logs it, and the test fails
        // if it does not arrive.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("The plugins folder does not exist$")));
        VNApplication::LoadPlugins();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Brush folder is missing$")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("The plugins folder does not exist$")));
        // The folders are read from the file at each call, so this rewrite takes effect without a
        // restart. Now both folders are missing and both messages are due.
        WritePluginsIni(CoreTestLayout::Root(), "../missing", "../nobrushes");
        VNApplication::LoadPlugins(VNApplication::LoadBrushes | VNApplication::LoadTools);
        // The spies cover both calls: no file was even tried, and a call that stops at a missing
        // folder does not report that loading has finished.
        QCOMPARE(loading.count(), 0);
        QCOMPARE(finished.count(), 0);
        QVERIFY(!VNApplication::GetBrushFactory());
    }

    void withoutPluginsIniBothFoldersAreTheProgramFolder()
    {
        // No "plugins.ini" is written here, and the file that cannot be loaded lies in the program
        // folder itself.
        CORE_IN_LAYOUT("tst_pluginfolders", [](const QDir& root) {
            CoreTestLayout::WriteFile(root.filePath(QStringLiteral("bin/broken.so")), "not a library");
        });
        VNApplication* app = VNApplication::GetInstance();
        QSignalSpy failed(app, &VNApplication::PluginLoadingError);
        QSignalSpy finished(app, &VNApplication::PluginsLoadingFinished);
        VNApplication::LoadPlugins();
        // The same folder serves as brush folder and as general folder, so the one file is tried
        // twice and fails twice.
        QCOMPARE(failed.count(), 2);
        // Failed files do not hold back the finishing signal, unlike a missing general folder.
        QCOMPARE(finished.count(), 1);
        const QString broken = CoreTestLayout::Root().filePath(QStringLiteral("bin/broken.so"));
        // Each attempt leaves its own record, so the path is listed twice and not merged.
        QCOMPARE(VNApplication::GetErrorPlugins(), (std::vector<QString>{broken, broken}));
    }
};

VARNEX_TEST_MAIN(TestPluginFolders)
#include "tst_pluginfolders.moc"
