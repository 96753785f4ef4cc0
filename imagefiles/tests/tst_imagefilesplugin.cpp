// The image file plug-in object and its root object: the format table, the
// creation and release of readers, writers and option widgets, ImageMagick's
// environment, and the file as the application's loader sees it.

#include "DngTestWriter.h"
#include "ImageFilesTestSupport.h"
#include "VNApplication.h"
#include "VNImageFileManager.h"
#include "VNImageFilesContainer.h"
#include "VNImageFilesPlugin.h"
#include "VNImageFilesRAWReader.h"
#include "VNImageFilesReader.h"
#include "VNImageFilesWriter.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"
#include "VNJPEGCompressionSettings.h"
#include "VNJPEGCompressionWidget.h"
#include "VNPNGCompressionWidget.h"
#include "VNTIFFCompressionWidget.h"

#include <QtCore/QDir>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <Magick++.h>

#include <memory>

namespace
{
// Ids are compared as exact text. This one names both a reader and a writer, as does the next, but
// the third names a reader alone.
const QString PluginTestGeneralId = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
// The same id stands for different things by direction: as a reader it is the RAW reader, as a
// writer it is the Varnex writer. That is why the writer rows below look up VNInternalIOWriter
// through this constant.
const QString PluginTestRawId = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
const QString PluginTestNativeId = QStringLiteral("{00000000-0000-0000-0000-000000000003}");

// Fills the last two digits of the twelve-digit tail, so the argument must have two digits: 10
// gives a tail of 000000000010, while 9 would leave the id one digit short.
QString PluginTestGroup(int last)
{
    return QStringLiteral("{00000000-0000-0000-0000-0000000000%1}").arg(last);
}

// The 38 RAW suffixes in the order the RAW group reports them, which is not sorted: crw stands
// before cr2. The group test compares this order as it is, and the read format test sorts a copy
// first.
QStringList PluginTestRawExtensions()
{
    return QStringLiteral("3fr ari arw bay crw cr2 cap dcs dcr dng drf eip erf fff iiq k25 kdc mdc mef mos mrw nef "
                          "nrw obm orf pef ptx pxn r3d raf raw rwl rw2 rwz sr2 srf srw x3f")
        .split(QLatin1Char(' '));
}

} // namespace

// Most tests share one plug-in object, built before the first test and destroyed after the last,
// so a test must hand back what it creates and leave that object unchanged. Tests that need a
// fresh object or the whole life of one build their own. The table-driven tests take their rows
// from the slot of the same name ending in _data, which Qt Test runs first.
class TestImageFilesPlugin : public QObject
{
    Q_OBJECT

    std::unique_ptr<VNImageFilesPlugin> m_plugin;

private slots:
    void initTestCase()
    {
        // The environment is set up before the plug-in exists and is released after it in
        // cleanupTestCase, so the plug-in lives wholly inside it.
        ImageFilesTest::InitEnvironment();
        m_plugin.reset(new VNImageFilesPlugin);
    }

    void cleanupTestCase()
    {
        // Reset by hand because the member would otherwise outlive this call and be destroyed only
        // after the environment is gone.
        m_plugin.reset();
        ImageFilesTest::ReleaseEnvironment();
    }

    void identity()
    {
        QCOMPARE(m_plugin->GetInterfaceType(), VNPlugin::ImageFile);
        QCOMPARE(m_plugin->GetName(), QStringLiteral("ImageFiles plugin"));
        QCOMPARE(m_plugin->GetVersion(), 100);
        QCOMPARE(m_plugin->GetUID(), PluginTestGeneralId);
        // List comparison covers order as well as content, so reordering the ids in the plug-in
        // fails here.
        QCOMPARE(m_plugin->GetReaderUIDs(), (QStringList{PluginTestGeneralId, PluginTestRawId, PluginTestNativeId}));
        QCOMPARE(m_plugin->GetWriterUIDs(), (QStringList{PluginTestGeneralId, PluginTestRawId}));
        QCOMPARE(m_plugin->GetReaderName(PluginTestGeneralId), QStringLiteral("General reader"));
        QCOMPARE(m_plugin->GetReaderName(PluginTestRawId), QStringLiteral("General RAW reader"));
        QCOMPARE(m_plugin->GetReaderName(PluginTestNativeId), QStringLiteral("Varnex reader"));
        QCOMPARE(m_plugin->GetWriterName(PluginTestGeneralId), QStringLiteral("General writer"));
        QCOMPARE(m_plugin->GetWriterName(PluginTestRawId), QStringLiteral("Varnex writer"));
        // An unknown id yields an empty name, and so does an id used in the wrong direction: the
        // next line asks for a writer under an id that only a reader has.
        QCOMPARE(m_plugin->GetReaderName(QStringLiteral("{00000000-0000-0000-0000-000000000004}")), QString());
        QCOMPARE(m_plugin->GetWriterName(PluginTestNativeId), QString());
    }

    // The expected value is 3 where a format can be both read and written, 1 where it can only be
    // read and 0 where it can be neither. For example psd gives 1, and the creation table
    // accordingly finds a reader but no writer for it.
    void formatCapabilities_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("capabilities");
        QTest::newRow("JPG in capitals") << "JPG" << 3;
        QTest::newRow("psd") << "psd" << 1;
        QTest::newRow("nef") << "nef" << 1;
        QTest::newRow("NEF") << "NEF" << 1;
        QTest::newRow("varnx") << "varnx" << 3;
        QTest::newRow("xpm") << "xpm" << 3;
        QTest::newRow("tif") << "tif" << 3;
        // gif and exr have named groups in the plug-in but no reader or writer, so they count the
        // same as an unknown format.
        QTest::newRow("gif") << "gif" << 0;
        QTest::newRow("exr") << "exr" << 0;
        QTest::newRow("empty") << "" << 0;
        // Ids are accepted as keys when a reader or writer is created, but they are not formats
        // and so have no capabilities.
        QTest::newRow("an id") << PluginTestGeneralId << 0;
    }

    void formatCapabilities()
    {
        QFETCH(QString, format);
        QFETCH(int, capabilities);
        QCOMPARE(m_plugin->GetFormatCapabilities(format), capabilities);
    }

    void readFormatsAscending()
    {
        const QStringList formats = m_plugin->GetReadFormats();
        // These 14 general suffixes and the 38 RAW ones make the 52 checked below. A format added
        // to the plug-in must be added here, and the count must change both here and in the loader
        // test.
        QStringList expected = QStringLiteral("bmp pbm pgm ppm xbm xpm jpg jpeg jpe png tiff tif psd varnx").split(' ');
        expected += PluginTestRawExtensions();
        // The order is by character code, so digits come before letters: 3fr is first, and x3f and
        // xbm both come before xpm, which is last.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(formats, expected);
        QCOMPARE(formats.size(), 52);
        QCOMPARE(formats.first(), QStringLiteral("3fr"));
        QCOMPARE(formats.last(), QStringLiteral("xpm"));
    }

    void groups()
    {
        // Groups 12 and 17 are missing from this list because they hold no formats. They can still
        // be asked for by id: the checks below get their names and an empty format list.
        QCOMPARE(m_plugin->GetGroups(), (QStringList{PluginTestGroup(10), PluginTestGroup(11), PluginTestGroup(13),
                                                      PluginTestGroup(14), PluginTestGroup(15), PluginTestGroup(16),
                                                      PluginTestGroup(18)}));
        QCOMPARE(m_plugin->GetGroupName(PluginTestGroup(12)), QStringLiteral("GIF files"));
        QVERIFY(m_plugin->GetGroupFormats(PluginTestGroup(12)).isEmpty());
        QCOMPARE(m_plugin->GetGroupName(PluginTestGroup(17)), QStringLiteral("EXR files"));
        QVERIFY(m_plugin->GetGroupFormats(PluginTestGroup(17)).isEmpty());
        QCOMPARE(m_plugin->GetGroupName(PluginTestGroup(10)), QStringLiteral("Varnex files"));
        QCOMPARE(m_plugin->GetGroupFormats(PluginTestGroup(10)), QStringList{QStringLiteral("varnx")});
        QCOMPARE(m_plugin->GetGroupFormats(PluginTestGroup(11)),
                 QStringLiteral("bmp pbm pgm ppm xbm xpm").split(' '));
        QCOMPARE(m_plugin->GetGroupFormats(PluginTestGroup(13)), QStringLiteral("jpg jpeg jpe").split(' '));
        QCOMPARE(m_plugin->GetGroupFormats(PluginTestGroup(15)), QStringLiteral("tiff tif").split(' '));
        QCOMPARE(m_plugin->GetGroupName(PluginTestGroup(16)), QStringLiteral("Adobe files"));
        QCOMPARE(m_plugin->GetGroupFormats(PluginTestGroup(16)), QStringList{QStringLiteral("psd")});
        QCOMPARE(m_plugin->GetGroupName(PluginTestGroup(18)), QStringLiteral("RAW files"));
        QCOMPARE(m_plugin->GetGroupFormats(PluginTestGroup(18)), PluginTestRawExtensions());
        // An id outside the table gives an empty name and an empty list, so an empty format list
        // alone does not tell an unknown group from a named one without formats. The name does.
        QCOMPARE(m_plugin->GetGroupName(PluginTestGroup(19)), QString());
        QVERIFY(m_plugin->GetGroupFormats(PluginTestGroup(19)).isEmpty());
    }

    // Each key, through the lower-casing and the exact operation: the class
    // made (empty for none), and every object made goes back through its
    // release.
    void createAndRelease_data()
    {
        QTest::addColumn<bool>("writer");
        QTest::addColumn<bool>("byUID");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("className");
        QTest::newRow("reader NEF") << false << false << "NEF" << "VNImageFilesRAWReader";
        // This row and the next show the difference between the two calls: creation by id matches
        // the key exactly, so NEF finds nothing and nef finds the RAW reader, while plain creation
        // also accepts NEF.
        QTest::newRow("reader by id NEF") << false << true << "NEF" << "";
        QTest::newRow("reader by id nef") << false << true << "nef" << "VNImageFilesRAWReader";
        QTest::newRow("reader x3f") << false << false << "x3f" << "VNImageFilesRAWReader";
        QTest::newRow("reader Png") << false << false << "Png" << "VNImageFilesReader";
        QTest::newRow("reader psd") << false << false << "psd" << "VNImageFilesReader";
        QTest::newRow("reader varnx") << false << false << "varnx" << "VNInternalIOReader";
        QTest::newRow("reader gif") << false << false << "gif" << "";
        QTest::newRow("reader general id") << false << true << PluginTestGeneralId << "VNImageFilesReader";
        // Plain creation takes ids as well as suffixes. The ids used here hold only digits and
        // punctuation, so lower-casing leaves them unchanged.
        QTest::newRow("reader raw id") << false << false << PluginTestRawId << "VNImageFilesRAWReader";
        QTest::newRow("reader native id") << false << true << PluginTestNativeId << "VNInternalIOReader";
        QTest::newRow("writer psd") << true << false << "psd" << "";
        QTest::newRow("writer nef") << true << false << "nef" << "";
        QTest::newRow("writer JPE") << true << false << "JPE" << "VNImageFilesWriter";
        QTest::newRow("writer by id JPE") << true << true << "JPE" << "";
        QTest::newRow("writer varnx") << true << true << "varnx" << "VNInternalIOWriter";
        QTest::newRow("writer native id") << true << false << PluginTestRawId << "VNInternalIOWriter";
        QTest::newRow("writer general id") << true << true << PluginTestGeneralId << "VNImageFilesWriter";
        // The key is a valid reader id, but no writer is registered under it, so nothing is made.
        QTest::newRow("writer reader-only id") << true << true << PluginTestNativeId << "";
    }

    void createAndRelease()
    {
        QFETCH(bool, writer);
        QFETCH(bool, byUID);
        QFETCH(QString, key);
        QFETCH(QString, className);
        // Held as the common base class so that one variable serves readers and writers. The
        // writer flag later decides which type it is cast back to, and must be the same flag that
        // chose the create call.
        QObject* made = nullptr;
        if (writer)
            made = byUID ? m_plugin->CreateWriterByUID(key) : m_plugin->CreateWriter(key);
        else
            made = byUID ? m_plugin->CreateReaderByUID(key) : m_plugin->CreateReader(key);
        if (className.isEmpty())
        {
            QVERIFY(!made);
            return;
        }
        QVERIFY(made);
        QCOMPARE(QString::fromLatin1(made->metaObject()->className()), className);
        // Without a parent no other QObject deletes the object, so the release call below is what
        // ends its life.
        QVERIFY(!made->parent());
        // QPointer turns null when its object is destroyed. Finding it null straight after the
        // release shows that the object was deleted during the call and not queued for later
        // deletion.
        QPointer<QObject> watch(made);
        if (writer)
            QVERIFY(m_plugin->ReleaseWriter(static_cast<VNImageFileWriter*>(made)));
        else
            QVERIFY(m_plugin->ReleaseReader(static_cast<VNImageFileReader*>(made)));
        QVERIFY(watch.isNull());
    }

    void releaseRefusesNullAndForeign()
    {
        QVERIFY(!m_plugin->ReleaseReader(nullptr));
        QVERIFY(!m_plugin->ReleaseWriter(nullptr));

        // Readers of this file's classes go back through any plug-in object of
        // the file.
        VNImageFilesPlugin other;
        // The smart pointer frees the reader if a check below ends the test early. It is declared
        // after the plug-in that made it and so is destroyed before it.
        std::unique_ptr<VNImageFileReader> reader(other.CreateReader(QStringLiteral("png")));
        QVERIFY(reader);
        // A class derived elsewhere is foreign, even without a meta-object of
        // its own.
        class ForeignReader : public VNImageFilesRAWReader
        {
        };
        class ForeignWriter : public VNInternalIOWriter
        {
        };
        // With no Q_OBJECT macro these objects report the class name of their base, so a check of
        // that name alone would accept them. They also live on the stack, where a release that
        // deleted them would be an error.
        ForeignReader foreignReader;
        ForeignWriter foreignWriter;
        QVERIFY(!m_plugin->ReleaseReader(&foreignReader));
        QVERIFY(!m_plugin->ReleaseWriter(&foreignWriter));
        // The reader made by the other plug-in object is accepted here. release() gives up
        // ownership first, so the reader is not deleted a second time when the smart pointer goes
        // out of scope.
        QVERIFY(m_plugin->ReleaseReader(reader.release()));
    }

    void compressionWidgets_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("className");
        QTest::newRow("bmp") << "bmp" << "";
        QTest::newRow("nef") << "nef" << "";
        QTest::newRow("varnx") << "varnx" << "";
        QTest::newRow("JPE") << "JPE" << "VNJPEGCompressionWidget";
        QTest::newRow("jpeg") << "jpeg" << "VNJPEGCompressionWidget";
        QTest::newRow("png") << "png" << "VNPNGCompressionWidget";
        QTest::newRow("TIF") << "TIF" << "VNTIFFCompressionWidget";
        QTest::newRow("tiff") << "tiff" << "VNTIFFCompressionWidget";
    }

    void compressionWidgets()
    {
        QFETCH(QString, format);
        QFETCH(QString, className);
        // The caller owns the widget, which has no parent, so the smart pointer deletes it on
        // every way out of the test.
        std::unique_ptr<QWidget> widget(m_plugin->GetCompressionWidget(format, QByteArray()));
        if (className.isEmpty())
        {
            QVERIFY(!widget);
            return;
        }
        QVERIFY(widget);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QVERIFY(!widget->parent());
        // The flags must equal those of a newly made plain widget, meaning the plug-in sets no
        // window type or hints of its own.
        QCOMPARE(widget->windowFlags(), QWidget().windowFlags());
        // Empty settings show the record's defaults, and the record read back
        // describes itself as the general writer describes it.
        bool ok = false;
        const QByteArray settings = m_plugin->SerializeCompressionSettings(widget.get(), &ok);
        QVERIFY(ok);
        QVERIFY(!settings.isEmpty());
        // The plug-in is given the format as typed, such as JPE or TIF, while the writer's own
        // function gets it in lower case. Equal texts show that the plug-in ignores case here too.
        QCOMPARE(m_plugin->DecodeCompressionSettings(format, settings),
                 VNImageFilesWriter::DescribeSettings(format.toLower(), settings));
        QVERIFY(!m_plugin->DecodeCompressionSettings(format, settings).isEmpty());
        QVERIFY(m_plugin->RestoreCompressionSettings(widget.get(), settings));
        // Restoring and serializing again must give the same bytes, so a record survives the trip
        // through the widget without loss.
        QCOMPARE(m_plugin->SerializeCompressionSettings(widget.get(), &ok), settings);
    }

    void jpegWidgetShowsDefaults()
    {
        std::unique_ptr<QWidget> widget(m_plugin->GetCompressionWidget(QStringLiteral("JPE"), QByteArray()));
        QVERIFY(widget);
        bool ok = false;
        QCOMPARE(m_plugin->SerializeCompressionSettings(widget.get(), &ok), VNJPEGCompressionSettings().Serialize());
        QVERIFY(ok);
    }

    void plainWidgetsAreNotOptionWidgets()
    {
        QWidget plain;
        // Starts as true so that the check after the call proves the plug-in wrote false, and did
        // not just leave the flag alone.
        bool ok = true;
        QCOMPARE(m_plugin->SerializeCompressionSettings(&plain, &ok), QByteArray());
        QVERIFY(!ok);
        QVERIFY(!m_plugin->RestoreCompressionSettings(&plain, QByteArray()));
        QCOMPARE(m_plugin->SerializeCompressionSettings(nullptr, &ok), QByteArray());
        QVERIFY(!ok);
        // Formats without an option widget have no settings to describe, so the text is empty
        // whether the record holds bytes or not.
        QCOMPARE(m_plugin->DecodeCompressionSettings(QStringLiteral("bmp"), QByteArray("xyz")), QString());
        QCOMPARE(m_plugin->DecodeCompressionSettings(QStringLiteral("nef"), QByteArray()), QString());
    }

    // Setting the ImageMagick variables is the program's, before it starts
    // threads: a plug-in made while threads run leaves the environment as
    // it is.
    void pluginLeavesTheEnvironmentAlone()
    {
        const QStringList before = QProcessEnvironment::systemEnvironment().toStringList();
        {
            // The inner scope ends the plug-in's life before the second snapshot, so the
            // comparison covers its construction, its use and its destruction.
            VNImageFilesPlugin plugin;
            QVERIFY(!plugin.GetReadFormats().isEmpty());
        }
        QCOMPARE(QProcessEnvironment::systemEnvironment().toStringList(), before);
    }

    // The test program has no "IM" folder beside it: ImageMagick keeps the
    // system's coders and a PNG still reads through the plug-in's reader.
    void magickStillReadsWithoutIMFolder()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("small.png"));
        const QImage picture = ImageFilesTest::Pattern(5, 3, 4);
        ImageFilesTest::WritePicture(picture, path, "PNG");
        std::unique_ptr<VNImageFileReader> reader(m_plugin->CreateReader(QStringLiteral("PNG")));
        const auto image = reader->Read(path, false, nullptr);
        QCOMPARE(reader->GetLastError(), 0);
        // PNG is lossless, so the picture read back must match the written one exactly and no
        // tolerance is allowed.
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(image), picture), 0);
        QVERIFY(m_plugin->ReleaseReader(reader.release()));
    }

    void fatalErrorsAreOnlyLogged()
    {
        // Registered before the call because Qt Test matches messages as they arrive, and it fails
        // the test if this one never comes. The four backslashes in the source reach the
        // expression as two, which match one backslash in the logged file name. The part between
        // the build date and the file name is left open.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "^Build date=.*file=\"src\\\\VNImageFilesPlugin\"\\. "
                                             "reason=\"broken coder\"\ndescription=\"no memory\"$")));
        // ImageMagick's default handler for fatal errors ends the process. Returning from this
        // call is therefore part of the test: the handler in place must log and come back.
        MagickCore::MagickFatalError(MagickCore::ResourceLimitFatalError, "broken coder", "no memory");
    }

    void containerBuildsOnePlugin()
    {
        // Declared outside the container's scope so that it can still be asked after the container
        // is destroyed whether the plug-in went with it.
        QPointer<VNImageFilesPlugin> made;
        {
            VNImageFilesContainer container;
            // Qt finds an interface on a plug-in's root object through this cast by identifier, so
            // a null result would mean the container does not declare the interface.
            QVERIFY(container.qt_metacast(VNIPluginContainer_iid));
            QVERIFY(container.GetPlugins().isEmpty());
            container.CreatePlugins();
            QCOMPARE(container.GetPlugins().size(), 1);
            made = qobject_cast<VNImageFilesPlugin*>(container.GetPlugins().first());
            QVERIFY(made);
            QVERIFY(!made->parent());
            container.ReleasePlugins();
            QVERIFY(made.isNull());
            QVERIFY(container.GetPlugins().isEmpty());
            // Creation must work again after a release. This second plug-in is deliberately not
            // released by hand, which leaves it to the destructor.
            container.CreatePlugins();
            made = qobject_cast<VNImageFilesPlugin*>(container.GetPlugins().first());
        }
        // The container's destructor releases what is left.
        QVERIFY(made.isNull());
    }

    // The built plug-in file through the application's loader: the image file
    // manager reports its formats and opens a PNG and a DNG by their suffixes.
    void loaderOpensByFileSuffix()
    {
        // The build tree keeps test programs in tests/ and plug-ins in bin/plugins/.
        const QString file = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/../bin/plugins/imagefiles.so"));
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        // The manager instance must exist before the plug-in is loaded, since it is then asked for
        // the plug-in's formats. The end of the test goes in reverse: readers back, plug-in
        // unloaded, manager released.
        VNImageFileManager::InitInstance();
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        QVERIFY(manager);
        VNApplication::LoadPlugin(file);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        VNImageFilePlugin* plugin = manager->GetPluginForRead(QStringLiteral("png"));
        QVERIFY(plugin);
        QCOMPARE(plugin->GetReadFormats().size(), 52);
        QVERIFY(manager->GetPluginForRead(QStringLiteral("nef")));
        QVERIFY(manager->GetPluginForWrite(QStringLiteral("varnx")));

        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("opened.png"));
        const QImage picture = ImageFilesTest::Pattern(7, 4, 5);
        ImageFilesTest::WritePicture(picture, path, "PNG");
        VNImageFileReader* reader = manager->CreateReader(QFileInfo(path).suffix());
        QVERIFY(reader);
        QCOMPARE(reader->GetUID(), PluginTestGeneralId);
        const auto image = reader->Read(path, false, nullptr);
        QCOMPARE(reader->GetLastError(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(ImageFilesTest::ToQImage(image), picture), 0);
        // The reader runs code from the plug-in file, so it goes back to the manager before the
        // file is unloaded.
        manager->ReleaseReader(reader);

        // A camera raw file by its suffix, developed with the stored defaults.
        DngTest::Mosaic mosaic;
        // Orientation 6 in TIFF and DNG means a quarter turn for display, so the developed picture
        // has its sides swapped. The size check below therefore expects the mosaic's height as the
        // width.
        mosaic.orientation = 6;
        const QString raw = QDir(dir.path()).filePath(QStringLiteral("opened.dng"));
        QVERIFY(DngTest::WriteFile(mosaic, raw));
        reader = manager->CreateReader(QFileInfo(raw).suffix());
        QVERIFY(reader);
        QCOMPARE(reader->GetUID(), PluginTestRawId);
        const auto developed = reader->Read(raw, false, nullptr);
        QCOMPARE(reader->GetLastError(), 0);
        QCOMPARE(developed.GetSize(), QSize(mosaic.height, mosaic.width));
        manager->ReleaseReader(reader);

        VNApplication::UnloadPlugin(file);
        // Unloading must also remove the plug-in from the manager's lookup. The plugin pointer
        // obtained above must not be used from here on.
        QVERIFY(!manager->GetPluginForRead(QStringLiteral("png")));
        VNImageFileManager::ReleaseInstance();
    }
};

VARNEX_TEST_MAIN(TestImageFilesPlugin)
#include "tst_imagefilesplugin.moc"
