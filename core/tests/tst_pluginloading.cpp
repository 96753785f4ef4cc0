// Loading real plug-in files by path: the load records and their texts, the
// signals and log lines, the registration of image file plug-ins and of the
// brush factory, and unloading.

#include "VNApplication.h"
#include "VNImageFileManager.h"

#include <QtCore/QTemporaryDir>

namespace
{
// Builds the path that is also the key of the load record: the tests pass the same string to
// LoadPlugins, GetErrorInfo and UnloadPlugins.
QString TestPlugin(const char* name)
{
    return QStringLiteral(CORE_TEST_PLUGIN_DIR "/") + QLatin1String(name) + QStringLiteral(".so");
}

// Gives a braced list the type that GetErrorPlugins is compared with. The call's parentheses also
// keep the commas from splitting the arguments of QCOMPARE.
std::vector<QString> Names(std::initializer_list<QString> names)
{
    return std::vector<QString>(names);
}
} // namespace

// One image file manager serves all the tests, and load records outlive a plain unload. A test
// therefore has to unload its files by path at its end, or the next one would find its records in
// GetErrorPlugins.
class TestPluginLoadingByPath : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { VNImageFileManager::InitInstance(); }
    void cleanupTestCase() { VNImageFileManager::ReleaseInstance(); }

    // Loaders of refused files are released later, by the event loop.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void loadsRegistersAndUnloads()
    {
        VNApplication* app = VNApplication::GetInstance();
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        QSignalSpy loading(app, &VNApplication::PluginLoading);
        QSignalSpy loaded(app, &VNApplication::PluginLoaded);
        QSignalSpy failed(app, &VNApplication::PluginLoadingError);
        QSignalSpy finished(app, &VNApplication::PluginsLoadingFinished);

        const QString images = TestPlugin("testimagefiles");
        const QString brushes = TestPlugin("testbrush");
        // Only the message of the first plug-in is announced. The time is matched by a pattern
        // that also allows an exponent, as in 5e-05, since it differs from run to run.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "Plugin: \".*testimagefiles.so\" loaded successfully\\. Loading time is "
                                             "[0-9.e-]+ sec\\.$")));
        VNApplication::LoadPlugins(QStringList{images, brushes});
        QCOMPARE(loading.count(), 2);
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(loaded.at(0).at(0).toString(), images);
        QCOMPARE(failed.count(), 0);
        // Loading by path does not send the finishing signal; that belongs to loading the plug-in
        // folders.
        QCOMPARE(finished.count(), 0);
        // Success leaves a record as well, with its own text, but GetErrorPlugins leaves such
        // records out.
        QCOMPARE(VNApplication::GetErrorInfo(images), QStringLiteral("Plugin OK."));
        QVERIFY(VNApplication::GetErrorPlugins().empty());

        QVERIFY(VNApplication::GetBrushFactory());
        QVERIFY(manager->GetPluginForRead(QStringLiteral("TPB")));
        VNImageFileReader* reader = manager->CreateReader(QStringLiteral("tpa"));
        QVERIFY(reader);
        // The reader goes back before the plug-ins are unloaded, because its code lives in the
        // plug-in library.
        manager->ReleaseReader(reader);
        QCOMPARE(manager->GetGroupName(QStringLiteral("{7e0f0000-0000-0000-0000-0000000000b1}")),
                 QStringLiteral("Test pictures"));

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "Plugin: \".*testbrush.so\" is unloaded successfully\\.$")));
        // Without arguments this unloads the plug-ins and takes back their registrations, the
        // brush factory and the formats, but keeps the load records.
        VNApplication::UnloadPlugins();
        QVERIFY(!VNApplication::GetBrushFactory());
        QVERIFY(!manager->GetPluginForRead(QStringLiteral("tpa")));
        QVERIFY(manager->GetSupportedReadFormats().isEmpty());
        // Records stay: the queries answer as before; a second unload does nothing.
        QCOMPARE(VNApplication::GetErrorInfo(brushes), QStringLiteral("Plugin OK."));
        VNApplication::UnloadPlugins();
        // Nothing is loaded any more, but naming the paths also drops their records, so the next
        // test starts with none.
        VNApplication::UnloadPlugins(QStringList{images, brushes});
    }

    // Four files are refused in four different ways within one call, and the good plug-in comes
    // last: it loads only if a refusal does not end the loop.
    void refusedFilesGetTheirRecord()
    {
        VNApplication* app = VNApplication::GetInstance();
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("notaplugin.so"));
        {
            // The inner block closes the file, so its text is on disk before the loader opens it.
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("plain text");
        }
        const QString missing = dir.filePath(QStringLiteral("missing.so"));
        const QString foreign = TestPlugin("testforeign");
        const QString empty = TestPlugin("testempty");
        const QString tool = TestPlugin("testtool");

        QSignalSpy failed(app, &VNApplication::PluginLoadingError);
        QSignalSpy loaded(app, &VNApplication::PluginLoaded);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "Plugin: \".*missing.so\" loading error\\. Loading time is [0-9.e-]+ sec\\. "
                                             "Error message is \"Missing file\"\\.$")));
        VNApplication::LoadPlugins(QStringList{missing, text, foreign, empty, tool});
        QCOMPARE(failed.count(), 4);
        QCOMPARE(loaded.count(), 1);
        // The refused paths come back in the order in which they were tried; the tool plug-in is
        // not among them.
        QCOMPARE(VNApplication::GetErrorPlugins(), Names({missing, text, foreign, empty}));
        QCOMPARE(VNApplication::GetErrorInfo(missing), QStringLiteral("Missing file"));
        // The second argument of the signal carries the same text as the record.
        QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("Missing file"));
        // For the plain text file the wording of the message is left open: it must not be empty
        // and must not be the success text.
        QVERIFY(!VNApplication::GetErrorInfo(text).isEmpty());
        QVERIFY(VNApplication::GetErrorInfo(text) != QStringLiteral("Plugin OK."));
        QCOMPARE(VNApplication::GetErrorInfo(foreign), QStringLiteral("Is not an Varnex's plugin."));
        QCOMPARE(VNApplication::GetErrorInfo(empty), QStringLiteral("Empty container."));
        QCOMPARE(VNApplication::GetErrorInfo(tool), QStringLiteral("Plugin OK."));
        // A path without a record has a text of its own, so it can be told apart from a plug-in
        // that loaded well.
        QCOMPARE(VNApplication::GetErrorInfo(QStringLiteral("never tried")), QStringLiteral("Errors not found"));

        // Refused files can be named here too, although there is nothing to unload for them; their
        // records go. The tool plug-in then also answers like a path that was never tried.
        VNApplication::UnloadPlugins(QStringList{missing, text, foreign, empty, tool});
        QVERIFY(VNApplication::GetErrorPlugins().empty());
        QCOMPARE(VNApplication::GetErrorInfo(tool), QStringLiteral("Errors not found"));
    }

    // Loading a path twice is allowed and is not an error: it gives two records and leaves the
    // formats registered.
    void secondLoadOfAPathAddsARecord()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        const QString images = TestPlugin("testimagefiles");
        VNApplication::LoadPlugin(images);
        VNApplication::LoadPlugin(images);
        QVERIFY(manager->GetPluginForRead(QStringLiteral("tpa")));
        VNApplication::LoadPlugin(QStringLiteral("/nowhere/x.so"));
        // The list holds just the failed path; the two good records for the image plug-in do not
        // show up in it.
        QCOMPARE(VNApplication::GetErrorPlugins(), Names({QStringLiteral("/nowhere/x.so")}));

        // Unloading by name forgets both records and leaves nothing registered.
        VNApplication::UnloadPlugin(images);
        // Had one of the two records been left, this would still answer "Plugin OK.".
        QCOMPARE(VNApplication::GetErrorInfo(images), QStringLiteral("Errors not found"));
        QVERIFY(!manager->GetPluginForRead(QStringLiteral("tpa")));
        VNApplication::UnloadPlugin(QStringLiteral("/nowhere/x.so"));
        QVERIFY(VNApplication::GetErrorPlugins().empty());
    }
};

VARNEX_TEST_MAIN(TestPluginLoadingByPath)
#include "tst_pluginloading.moc"
