// A photo kept in its wide-gamut profile, saved in the editor's window with
// the built edit tools and image file plug-ins through File > Save As, shows
// the colours the editor shows in every format: a file that holds the
// profile carries it, and one that does not (a format without profiles, or
// settings that embed none, as TIFF's do by default) holds the picture
// converted into sRGB, which a file without a profile is taken for. The
// photo is a JPEG under Adobe RGB that Pillow writes; Pillow reads the saved
// files back, and Little CMS here takes both into sRGB as a colour-managed
// viewer does.

#include "MainWindowFixture.h"

#include "../../image/tests/ColourBlocksSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>

namespace
{
// Pillow's side: "write" makes a JPEG of raw RGB samples under a profile,
// "read" decodes a file into raw RGB samples and its profile's bytes.
const char* const ProfileSavesPillowScript = R"(
import sys
from PIL import Image
if sys.argv[1] == 'write':
    side = int(sys.argv[3])
    pixels = Image.frombytes('RGB', (side, side), open(sys.argv[2], 'rb').read())
    pixels.save(sys.argv[5], 'JPEG', quality=95, subsampling=0, icc_profile=open(sys.argv[4], 'rb').read())
else:
    image = Image.open(sys.argv[2])
    open(sys.argv[4], 'wb').write(image.info.get('icc_profile') or b'')
    open(sys.argv[3], 'wb').write(image.convert('RGB').tobytes())
)";

// The system's Python, which has Pillow where it is installed.
const char* const ProfileSavesPython = "/usr/bin/python3";

bool ProfileSavesPillow(const QStringList& arguments)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedChannels);
    python.start(QString::fromLatin1(ProfileSavesPython),
                 QStringList{QStringLiteral("-c"), QString::fromLatin1(ProfileSavesPillowScript)} + arguments);
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

QByteArray ProfileSavesRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProfileSavesWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file as Pillow decodes it, seen in sRGB through its profile (sRGB
// without one); also the profile's bytes. Empty when Pillow cannot read it.
struct ProfileSavesSeen
{
    std::vector<double> rgb;
    QByteArray icc;
};

ProfileSavesSeen ProfileSavesView(const QString& path, const QString& scratch)
{
    ProfileSavesSeen seen;
    const QString raw = scratch + QStringLiteral(".rgb");
    const QString icc = scratch + QStringLiteral(".icc");
    if (!ProfileSavesPillow({QStringLiteral("read"), path, raw, icc}))
        return seen;
    const QByteArray samples = ProfileSavesRead(raw);
    seen.icc = ProfileSavesRead(icc);
    std::vector<cmsUInt16Number> wide(size_t(samples.size()));
    for (int i = 0; i < samples.size(); ++i)
        wide[size_t(i)] = cmsUInt16Number(quint8(samples.at(i)) * 257);
    seen.rgb = ColourBlocksTest::SeenInSRGB(wide, TYPE_RGB_16, seen.icc);
    return seen;
}
} // namespace

class TestMainWindowProfileSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QProcess probe;
        probe.start(QString::fromLatin1(ProfileSavesPython), {QStringLiteral("-c"), QStringLiteral("import PIL")});
        if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("Pillow is not installed for the system's Python");
    }

    void init() { MainWindowFixture::ClearUserSettings(); }

    void savedFilesShowThePhotosColours_data()
    {
        QTest::addColumn<QString>("suffix");
        // What is set in the format's settings: "" leaves its defaults.
        QTest::addColumn<QString>("settings");
        // Whether the file carries the photo's profile.
        QTest::addColumn<bool>("carried");
        QTest::newRow("TIFF, the settings' defaults") << "tif" << "" << false;
        QTest::newRow("TIFF embedding its profile") << "tif" << "embed" << true;
        QTest::newRow("PNG without its profile") << "png" << "no profile" << false;
        QTest::newRow("PNG, the settings' defaults") << "png" << "" << true;
        QTest::newRow("BMP") << "bmp" << "" << false;
        QTest::newRow("PPM") << "ppm" << "" << false;
    }

    // File > Open files takes the photo with "Keep the embedded profile",
    // File > Save As writes it, the format's settings taken as set.
    void savedFilesShowThePhotosColours()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, settings);
        QFETCH(bool, carried);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString icc = folder.filePath(QStringLiteral("adobe.icc"));
        const QString samples = folder.filePath(QStringLiteral("photo.rgb"));
        const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
        const std::vector<unsigned char> blocks = ColourBlocksTest::Samples(3);
        QVERIFY(ProfileSavesWrite(icc, ColourBlocksTest::AdobeRGB()));
        QVERIFY(ProfileSavesWrite(samples, QByteArray(reinterpret_cast<const char*>(blocks.data()), int(blocks.size()))));
        QVERIFY(ProfileSavesPillow({QStringLiteral("write"), samples, QString::number(ColourBlocksTest::Side), icc, photo}));
        const ProfileSavesSeen source = ProfileSavesView(photo, folder.filePath(QStringLiteral("source")));
        QCOMPARE(ColourBlocksTest::Description(source.icc), QStringLiteral("Test Adobe RGB"));

        MainWindowFixture::Window window;
        const QStringList plugins = MainWindowFixture::FilePlugins();
        VNApplication::LoadPlugins(plugins);
        QCOMPARE(MainWindowFixture::NotLoaded(plugins), QStringList());
        QAction* open = window.Entry(QStringLiteral("&File"), QStringLiteral("Open files"));
        QAction* saveAs = window.Entry(QStringLiteral("&File"), QStringLiteral("Save As"));
        QVERIFY(open && saveAs);
        MainWindowFixture::FileDialogAnswerer answers;
        QStringList asked;
        answers.choose = [&](KLDialog* dialog) {
            asked << QString::fromLatin1(dialog->metaObject()->className());
            if (auto* keep = dialog->findChild<QRadioButton*>(QStringLiteral("m_pKeepEmbedded")))
                keep->setChecked(true);
            auto* embed = dialog->findChild<QCheckBox*>(QStringLiteral("m_pICCProfile"));
            if (embed && settings == QLatin1String("embed"))
                embed->setChecked(true);
            if (embed && settings == QLatin1String("no profile"))
                embed->setChecked(false);
        };

        answers.names << photo;
        open->trigger();
        QTRY_VERIFY(window.Main()->GetCurrentDocument());
        KLDocumentInterface* document = window.Main()->GetCurrentDocument();
        QVERIFY2(asked.contains(QStringLiteral("KLNotEqualProfileQuestion")), qPrintable(asked.join(QLatin1Char(' '))));
        QCOMPARE(ColourBlocksTest::Description(document->GetICCProfile().ToByteArray()),
                 QStringLiteral("Test Adobe RGB"));

        const QString saved = folder.filePath(QStringLiteral("saved.") + suffix);
        answers.names << saved;
        asked.clear();
        saveAs->trigger();
        QTRY_COMPARE(document->GetDocumentName(), QFileInfo(saved).fileName());
        // The format's settings came where there are some to set.
        if (!settings.isEmpty())
            QVERIFY2(asked.filter(QStringLiteral("CompressionDialog")).size() == 1,
                     qPrintable(asked.join(QLatin1Char(' '))));
        QCOMPARE(answers.Questions(), QStringList());

        const ProfileSavesSeen written = ProfileSavesView(saved, folder.filePath(QStringLiteral("written")));
        QCOMPARE(ColourBlocksTest::Description(written.icc),
                 carried ? QStringLiteral("Test Adobe RGB") : QString());
        // The photo's plain numbers differ from what it shows by far more
        // than this, so a file holding them untagged fails.
        const double largest = ColourBlocksTest::LargestDifference(written.rgb, source.rgb);
        QVERIFY2(largest <= 3.0, qPrintable(QStringLiteral("largest difference %1").arg(largest)));

        MainWindowFixture::DeletePopups();
        MainWindowFixture::CloseWindow(window, plugins);
    }
};

VARNEX_TEST_MAIN(TestMainWindowProfileSaves)
#include "tst_mainwindowprofilesaves.moc"
