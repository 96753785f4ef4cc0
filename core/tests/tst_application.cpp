// The application object with a temporary user folder: the settings files and
// folders, user values and their signals, the theme, patterns, the
// process-wide values and a deleted refine selection action.

#include "CoreTestLayout.h"
#include "IBrushFactory.h"
#include "VNApplication.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAction>

#include <sys/stat.h>

namespace
{
// "app.ini" goes below APPDATA, which the test points at a folder of its own.
void PointAppDataAtTemporaryFolder()
{
    // The cases build their expected "app.ini" path from the same QDir::tempPath(), so the folder
    // name here and the one in foldersAreCreatedAsWritten must stay equal.
    qputenv("APPDATA", (QDir::tempPath() + QStringLiteral("/appdata")).toLocal8Bit());
}

// Worked out from QStandardPaths alone, without asking VNApplication, so that comparing the two
// means something.
QString ExpectedUserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/VarnexLabs/Varnex");
}

// Asks for the folder on each call instead of keeping the path, because dataFolderCanMove moves
// the user folder for a while and then puts it back.
QString UserIni()
{
    return VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini");
}

// The file's identity on its device: a file replaced whole gets a new one.
QPair<quint64, quint64> FileIdentity(const QString& path)
{
    // A missing file gives the pair (0, 0). Callers that compare two identities must first rule
    // that value out, or two failed calls would look like an untouched file.
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // The inode number alone is unique only within one device, so both go into the pair. Writing
    // into the existing file keeps the pair; renaming a new file over it changes the inode.
    return {quint64(status.st_dev), quint64(status.st_ino)};
}
} // namespace

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row too, so a row never sees the values of the row before it. Only the
    // file is reset: patterns, the gradient and other values held in the process carry over
    // between cases.
    void init()
    {
        // Each case starts without "user.ini".
        QFile::remove(UserIni());
    }

    void foldersAreCreatedAsWritten()
    {
        QVERIFY(VNApplication::GetInstance());
        QCOMPARE(VNApplication::GetUserDataFolder(), ExpectedUserDataFolder());
        QVERIFY(QFileInfo(ExpectedUserDataFolder()).isDir());
        // The part after "/appdata" is added by the application below APPDATA; the user folder
        // above ends in the same two names but starts from another root.
        const QString dataFolder = QDir::tempPath() + QStringLiteral("/appdata/VarnexLabs/Varnex");
        QCOMPARE(VNApplication::GetDataFolder(), dataFolder);
        // The data folder is made when "app.ini" is first written.
        QDir(dataFolder).removeRecursively();
        // With the folder just removed, this one call has to make the folder as well as the file.
        VNApplication::SetAppicationValue(QStringLiteral("Some/Key"), 5);
        QSettings app(dataFolder + QStringLiteral("/app.ini"), QSettings::IniFormat);
        QCOMPARE(app.value(QStringLiteral("Some/Key")).toInt(), 5);
        // Only "user.ini" gets a "Version" key when it is made; firstWriteCreatesUserIni checks
        // that side.
        QVERIFY(!app.contains(QStringLiteral("Version")));
        QCOMPARE(VNApplication::GetApplicationValue(QStringLiteral("Some/Key"), 0).toInt(), 5);
        // A key that was never written gives back the caller's own default, here 7.
        QCOMPARE(VNApplication::GetApplicationValue(QStringLiteral("Missing"), 7).toInt(), 7);
    }

    void firstWriteCreatesUserIni()
    {
        QSignalSpy changed(VNApplication::GetInstance(), &VNApplication::BackgroundChanged);
        // White comes from the built-in default, and asking for it must not create the file, which
        // the next check confirms.
        QCOMPARE(VNApplication::GetBackground(), QColor(Qt::white));
        QVERIFY(!QFile::exists(UserIni()));

        // Also when the folder went away since start-up.
        QDir(VNApplication::GetUserDataFolder()).removeRecursively();
        // Red differs from the default white, so this call emits and writes; setting white here
        // would do neither, as colourSettersEmitOnlyOnChange shows.
        VNApplication::SetBackground(QColor(Qt::red));
        QCOMPARE(changed.count(), 1);
        QSettings user(UserIni(), QSettings::IniFormat);
        // The test sets only the colour, so the version key must come from the write that makes
        // the file.
        QCOMPARE(user.value(QStringLiteral("Version")).toString(), QStringLiteral("2.4.0"));
        QCOMPARE(qvariant_cast<QColor>(user.value(QStringLiteral("Colors/Background"))), QColor(Qt::red));
        QCOMPARE(VNApplication::GetBackground(), QColor(Qt::red));
    }

    void colourSettersEmitOnlyOnChange_data()
    {
        // The number is an index into the accessors array of the test function, so rows and array
        // entries must keep the same order.
        QTest::addColumn<int>("which");
        QTest::newRow("background") << 0;
        QTest::newRow("foreground") << 1;
        QTest::newRow("mask background") << 2;
        QTest::newRow("mask foreground") << 3;
    }

    void colourSettersEmitOnlyOnChange()
    {
        QFETCH(int, which);
        // The getters and setters are static and fit plain function pointers, while the signals
        // are members of VNApplication and need the member pointer that QSignalSpy takes.
        struct Accessor
        {
            QColor (*get)();
            void (*set)(const QColor&);
            void (VNApplication::*signal)();
            QColor byDefault;
        };
        const Accessor accessors[] = {
            {&VNApplication::GetBackground, &VNApplication::SetBackground, &VNApplication::BackgroundChanged, Qt::white},
            {&VNApplication::GetForeground, &VNApplication::SetForeground, &VNApplication::ForegroundChanged, Qt::black},
            {&VNApplication::GetMaskBackground, &VNApplication::SetMaskBackground,
             &VNApplication::MaskBackgroundChanged, Qt::black},
            {&VNApplication::GetMaskForeground, &VNApplication::SetMaskForeground,
             &VNApplication::MaskForegroundChanged, Qt::white},
        };
        const Accessor& accessor = accessors[which];
        QSignalSpy changed(VNApplication::GetInstance(), accessor.signal);
        QCOMPARE(accessor.get(), accessor.byDefault);
        // Nothing is stored yet, so the setter must compare with the value in effect, default
        // included. A comparison with the stored value alone would see a change here, emit and
        // create the file.
        accessor.set(accessor.byDefault);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(UserIni()));
        // The first call changes the colour and emits; the second finds it already set, so the
        // count stops at 1.
        accessor.set(QColor(10, 20, 30));
        accessor.set(QColor(10, 20, 30));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(accessor.get(), QColor(10, 20, 30));
    }

    void userValuesRoundTrip()
    {
        VNApplication::SetPathOpen(QStringLiteral("/pictures/in"));
        VNApplication::SetPathExport(QStringLiteral("/pictures/out"));
        VNApplication::SetBatchPathOpen(QStringLiteral("/batch/open"));
        VNApplication::SetBatchPathInput(QStringLiteral("/batch/in"));
        VNApplication::SetBatchPathOutput(QStringLiteral("/batch/out"));
        // The four policies get the different numbers 2, 3, 4 and 5, so two setters or getters
        // that shared a key by mistake would show up below.
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(2));
        VNApplication::SetColorManagementEqualPolicy(VNApplication::ColorManagementEqualPolicy(3));
        VNApplication::SetColorManagementNotEqualPolicy(VNApplication::ColorManagementNotEqualPolicy(4));
        VNApplication::SetColorManagementColorSpaceMismatchPolicy(
            VNApplication::ColorManagementColorSpaceMismatchPolicy(5));
        // False is the telling value: with no file the PNG flag reads true, so a setter that
        // stored nothing would be noticed.
        VNApplication::SetPNGCompressionVisible(false);
        VNApplication::SetJPGCompressionVisible(false);
        VNApplication::SetTIFCompressionVisible(false);

        QCOMPARE(VNApplication::GetPathOpen(), QStringLiteral("/pictures/in"));
        QCOMPARE(VNApplication::GetPathExport(), QStringLiteral("/pictures/out"));
        QCOMPARE(VNApplication::GetBatchPathOpen(), QStringLiteral("/batch/open"));
        QCOMPARE(VNApplication::GetBatchPathInput(), QStringLiteral("/batch/in"));
        QCOMPARE(VNApplication::GetBatchPathOutput(), QStringLiteral("/batch/out"));
        QCOMPARE(int(VNApplication::GetColorManagementMissingPolicy()), 2);
        QCOMPARE(int(VNApplication::GetColorManagementEqualPolicy()), 3);
        QCOMPARE(int(VNApplication::GetColorManagementNotEqualPolicy()), 4);
        QCOMPARE(int(VNApplication::GetColorManagementColorSpaceMismatchPolicy()), 5);
        QVERIFY(!VNApplication::IsPNGCompressionVisible());
        QVERIFY(!VNApplication::IsJPGCompressionVisible());
        QVERIFY(!VNApplication::IsTIFCompressionVisible());

        // The keys are those of the name table.
        QSettings user(UserIni(), QSettings::IniFormat);
        // Reading through QSettings goes round the getters. A setter and getter that agree on a
        // wrong key would pass the checks above but fail here, and users' existing files would
        // lose that value.
        QCOMPARE(user.value(QStringLiteral("Batch/Path/Input")).toString(), QStringLiteral("/batch/in"));
        QCOMPARE(user.value(QStringLiteral("ColorManagement/EqualPolicy")).toInt(), 3);
        QCOMPARE(user.value(QStringLiteral("MessagesAndConfirmationsSettings/ShowTIFFCompressionSettings")).toBool(),
                 false);
    }

    void defaultsWithoutUserIni()
    {
        QCOMPARE(VNApplication::GetPathOpen(), QString());
        // The defaults differ by policy, 0 for a missing profile and 1 for an equal one, so one
        // common fallback would not do.
        QCOMPARE(int(VNApplication::GetColorManagementMissingPolicy()), 0);
        QCOMPARE(int(VNApplication::GetColorManagementEqualPolicy()), 1);
        QVERIFY(VNApplication::IsPNGCompressionVisible());
        QCOMPARE(VNApplication::GetTexturePatternIndex(), 0);
        QCOMPARE(VNApplication::GetApplicationTheme(), VNApplication::DarkTheme);
        // A stored value of the wrong type converts as QVariant converts it.
        VNApplication::SetUserValue(QStringLiteral("ColorManagement/MissingPolicy"), QStringLiteral("many"));
        // The text names no colour, so the conversion yields an invalid QColor. The default black
        // is used only when the key is absent, not when its value cannot be converted.
        VNApplication::SetUserValue(QStringLiteral("Colors/Foreground"), QStringLiteral("no colour"));
        // "many" is not a number and converts to 0, which is also this key's default.
        QCOMPARE(int(VNApplication::GetColorManagementMissingPolicy()), 0);
        QVERIFY(!VNApplication::GetForeground().isValid());
        // User values must not end up beside "app.ini": the data folder and the user folder are
        // separate places.
        QVERIFY(!QFile::exists(QDir::tempPath() + QStringLiteral("/appdata/VarnexLabs/Varnex/user.ini")));
    }

    // Writing the value the file holds leaves the file untouched; a value
    // that changes what the file holds replaces the file whole.
    void unchangedValueWritesNothing_data()
    {
        // Each row first stores one value, then sets the second over it, and says whether that
        // second call must replace the file.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("written");
        QTest::newRow("same truth value") << QVariant(true) << QVariant(true) << false;
        QTest::newRow("other truth value") << QVariant(true) << QVariant(false) << true;
        QTest::newRow("same number") << QVariant(-42) << QVariant(-42) << false;
        // In an ini file the number 42 and the text "42" are written alike, so the file would not
        // change and must not be rewritten.
        QTest::newRow("same number as text") << QVariant(42) << QVariant(QStringLiteral("42")) << false;
        QTest::newRow("other number") << QVariant(42) << QVariant(43) << true;
        QTest::newRow("same fraction") << QVariant(0.1) << QVariant(0.1) << false;
        // A bare comma separates list entries in an ini file, so this text has to be quoted when
        // written and still compare as equal to itself.
        QTest::newRow("same text") << QVariant(QStringLiteral("a, b")) << QVariant(QStringLiteral("a, b")) << false;
        // QSettings marks its typed values with a leading @ and escapes a text that begins with
        // one, so the stored form differs from the text given.
        QTest::newRow("same text with a leading @") << QVariant(QStringLiteral("@x")) << QVariant(QStringLiteral("@x"))
                                                   << false;
        QTest::newRow("text in other case") << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("ABC")) << true;
        QTest::newRow("same colour") << QVariant(QColor(1, 2, 3)) << QVariant(QColor(1, 2, 3)) << false;
        QTest::newRow("other colour") << QVariant(QColor(1, 2, 3)) << QVariant(QColor(1, 2, 4)) << true;
        // The explicit length 3 keeps the zero byte and the "b" after it; without it the array
        // would end at "a".
        QTest::newRow("same bytes") << QVariant(QByteArray("a\0b", 3)) << QVariant(QByteArray("a\0b", 3)) << false;
        // QSettings writes a byte array as @ByteArray(abc) and a string as abc. The characters
        // agree but the file's content does not, so this counts as a change.
        QTest::newRow("bytes over the same text") << QVariant(QStringLiteral("abc")) << QVariant(QByteArray("abc"))
                                                  << true;
        QTest::newRow("same rectangle") << QVariant(QRect(1, 2, 3, 4)) << QVariant(QRect(1, 2, 3, 4)) << false;
        QTest::newRow("same moment") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59), Qt::UTC))
                                     << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59), Qt::UTC)) << false;
        // A stored list has to be told apart from a single value, even though its first entry is
        // the same 1.
        QTest::newRow("number over a list")
            << QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")}) << QVariant(1) << true;
    }

    void unchangedValueWritesNothing()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, value);
        QFETCH(bool, written);
        const QString key = QStringLiteral("Test/Value");
        // init has removed the file, so this call creates it and gives the identity to compare
        // with.
        VNApplication::SetUserValue(key, stored);
        const auto before = FileIdentity(UserIni());
        // Guards against a failed stat: two pairs of zeros would be equal and make each row that
        // expects no write pass for nothing.
        QVERIFY(before != decltype(before)());
        VNApplication::SetUserValue(key, value);
        // Rows with false need the same inode after the second call, rows with true a new one.
        QCOMPARE(FileIdentity(UserIni()) != before, written);
        // Either way the file answers with the value last given.
        QVariant read = VNApplication::GetUserValue(key);
        // The type is checked before the conversion below, which would turn a plain string into a
        // byte array and hide that the type was lost.
        if (value.userType() == QMetaType::QByteArray)
            QCOMPARE(read.userType(), int(QMetaType::QByteArray));
        QCOMPARE(read.toString(), value.toString());
        // Numbers and truth values can come back from an ini file as text, so the value is brought
        // to the type that was given before the two are compared.
        QVERIFY(read.convert(value.userType()));
        QCOMPARE(read, value);
    }

    // Values saved together are written with one replacement of the file,
    // which holds them all, and the "Version" key when it makes the file.
    void valuesSetTogether()
    {
        // The mix covers values that are easy to damage on the way: a text with a comma, and three
        // bytes with a zero in the middle and one beyond ASCII.
        const QVariantMap values{{QStringLiteral("Group/Shown"), true},
                                 {QStringLiteral("Group/Width"), 640},
                                 {QStringLiteral("Other/Name"), QStringLiteral("one, two")},
                                 {QStringLiteral("Other/State"), QByteArray("\x01\x00\xff", 3)}};
        VNApplication::SetUserValues(values);
        // A copy elsewhere is read from the disk, past what the process keeps.
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("copy.ini"));
        QVERIFY(QFile::copy(UserIni(), copy));
        QSettings disk(copy, QSettings::IniFormat);
        QCOMPARE(disk.value(QStringLiteral("Version")).toString(), QStringLiteral("2.4.0"));
        for (auto value = values.cbegin(); value != values.cend(); ++value)
        {
            QVariant read = disk.value(value.key());
            // The conversion works on read in place, and a failure names the key, since the loop
            // would not otherwise show which entry broke.
            QVERIFY2(read.convert(value.value().userType()), qPrintable(value.key()));
            QCOMPARE(read, value.value());
        }

        // Saved again unchanged, they leave the file as it is; one change
        // among them replaces it, with the others kept.
        const auto first = FileIdentity(UserIni());
        VNApplication::SetUserValues(values);
        QVERIFY(FileIdentity(UserIni()) == first);
        QVariantMap changed = values;
        // insert replaces the 640 under this key, so exactly one of the four values differs from
        // what the file holds.
        changed.insert(QStringLiteral("Group/Width"), 800);
        VNApplication::SetUserValues(changed);
        QVERIFY(FileIdentity(UserIni()) != first);
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("Group/Width")).toInt(), 800);
        // This value was not changed, so finding its three bytes again shows that the replacement
        // carried the others over.
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("Other/State")).toByteArray(), QByteArray("\x01\x00\xff", 3));
    }

    void languageKeyDropsRegion()
    {
        const QString key = VNApplication::GetName(VNApplication::LanguageIndexData);
        QCOMPARE(key, QStringLiteral("Language/Index"));
        // Nothing is stored yet, so the caller's default "en" comes back.
        QCOMPARE(VNApplication::GetUserValue(key, QStringLiteral("en")).toString(), QStringLiteral("en"));
        VNApplication::SetUserValue(key, QStringLiteral("de_AT"));
        // Only the part before the underscore is handed out: "de_AT" gives "de". The next two
        // lines show that the cut is tied to this key and that other keys keep the full text.
        QCOMPARE(VNApplication::GetUserValue(key, QStringLiteral("en")).toString(), QStringLiteral("de"));
        VNApplication::SetUserValue(QStringLiteral("Other/Key"), QStringLiteral("de_AT"));
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("Other/Key")).toString(), QStringLiteral("de_AT"));
    }

    void nameTable_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("key");
        // The rows sample the table at both ends and in between, so an entry added or dropped in
        // the middle shifts a later row. Roles 0 and 27 lie just outside the named ones and must
        // give an empty string.
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("1") << 1 << QStringLiteral("Version");
        QTest::newRow("4") << 4 << QStringLiteral("ColorManagement/WorkingProfileID");
        QTest::newRow("14") << 14 << QStringLiteral("SaveAs/Suffix");
        QTest::newRow("21") << 21 << QStringLiteral("Colors/Mask/Foreground");
        QTest::newRow("25") << 25 << QStringLiteral("Update/RemindDate");
        QTest::newRow("26") << 26 << QStringLiteral("TexturePatternIndex");
        QTest::newRow("27") << 27 << QString();
    }

    void nameTable()
    {
        QFETCH(int, role);
        QFETCH(QString, key);
        // The cast also picks the overload, since GetName takes theme numbers as well.
        QCOMPARE(VNApplication::GetName(VNApplication::UseDataRole(role)), key);
    }

    void texturePatternIndexEmitsOnce()
    {
        QSignalSpy changed(VNApplication::GetInstance(), &VNApplication::TexturePatternChanged);
        // 3 differs from the default 0, so the first call is a change and the second is not; the
        // signal carries the new index as its argument.
        VNApplication::SetTexturePatternIndex(3);
        VNApplication::SetTexturePatternIndex(3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 3);
        QCOMPARE(VNApplication::GetTexturePatternIndex(), 3);
    }

    void dataFolderCanMove()
    {
        const QString before = VNApplication::GetDataFolder();
        // Setting the folder already in use must be harmless and leave the path as it was.
        VNApplication::SetDataFolder(before);
        QCOMPARE(VNApplication::GetDataFolder(), before);

        QTemporaryDir moved;
        // Neither "new" nor "data" exists yet, so SetDataFolder has to create the whole chain of
        // folders, not just the last one.
        const QString folder = moved.path() + QStringLiteral("/new/data");
        VNApplication::SetDataFolder(folder);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(VNApplication::GetDataFolder(), folder);
        VNApplication::SetAppicationValue(QStringLiteral("Moved"), true);
        // Finding the key in the new folder shows that later writes follow the move.
        QVERIFY(QSettings(folder + QStringLiteral("/app.ini"), QSettings::IniFormat).value(QStringLiteral("Moved")).toBool());

        const QString userFolder = moved.path() + QStringLiteral("/user");
        const QString userBefore = VNApplication::GetUserDataFolder();
        VNApplication::SetUserDataFolder(userFolder);
        VNApplication::SetPathOpen(QStringLiteral("/moved"));
        // The file is read by its full path, so a value still written to the old user folder would
        // not be found.
        QCOMPARE(QSettings(userFolder + QStringLiteral("/user.ini"), QSettings::IniFormat)
                     .value(QStringLiteral("Save/PathOpen"))
                     .toString(),
                 QStringLiteral("/moved"));
        // Both folders are process-wide, and the temporary one is deleted when this case returns,
        // so the old paths must be back before the next case runs.
        VNApplication::SetUserDataFolder(userBefore);
        VNApplication::SetDataFolder(before);
    }

    void themeFromStoredPath_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("theme");
        // A null string means that the test stores nothing at all, which is not the same as
        // storing an empty path.
        QTest::newRow("nothing stored") << QString() << int(VNApplication::DarkTheme);
        QTest::newRow("light") << QStringLiteral(":/Light") << int(VNApplication::LightTheme);
        QTest::newRow("dark") << QStringLiteral(":/Dark") << int(VNApplication::DarkTheme);
    }

    // Theme search paths stay for the life of the process, so each case runs in
    // a process of its own.
    void themeFromStoredPath()
    {
        // The macro starts the separate process; the lambda does nothing because this case needs
        // no files prepared in the layout.
        CORE_IN_LAYOUT("tst_application", [](const QDir&) {});
        QFETCH(QString, stored);
        QFETCH(int, theme);
        // Tests for null, not for empty, to match the first data row, where the key has to stay
        // absent.
        if (!stored.isNull())
            VNApplication::SetUserValue(QStringLiteral("Theme/Path"), stored);
        VNApplication* app = VNApplication::GetInstance();
        QVERIFY(app->LoadTheme());
        QCOMPARE(int(app->GetTheme()), theme);
        // The theme's name doubles as its resource folder, so the light theme's sheet is read from
        // ":/Light/pixel.qss" and must reach the application unaltered.
        QFile sheet(VNApplication::GetName(VNApplication::ThemeType(theme)) + QStringLiteral("/pixel.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        QCOMPARE(app->styleSheet(), QString::fromLatin1(sheet.readAll()));
    }

    void missingStyleSheetKeepsTheme()
    {
        CORE_IN_LAYOUT("tst_application", [](const QDir&) {});
        VNApplication* app = VNApplication::GetInstance();
        // The folder exists but holds no "pixel.qss", so the load fails on the sheet and not on
        // the path.
        QTemporaryDir elsewhere;
        VNApplication::SetUserValue(QStringLiteral("Theme/Path"), elsewhere.path());
        // Must come before LoadTheme. It also makes the message a requirement, because QtTest
        // fails the case when an expected message does not appear.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Load theme error\\.$")));
        QVERIFY(!app->LoadTheme());
        // No theme was loaded in this new process, so the value is still 0, which is neither the
        // light nor the dark theme.
        QCOMPARE(int(app->GetTheme()), 0);
        QCOMPARE(app->styleSheet(), QString());
    }

    void laterThemeFoldersComeAfterEarlierOnes()
    {
        CORE_IN_LAYOUT("tst_application", [](const QDir&) {});
        VNApplication* app = VNApplication::GetInstance();
        // Nothing is stored, so this loads the dark theme and puts its folder first in the search
        // path.
        QVERIFY(app->LoadTheme());
        const QString dark = app->styleSheet();
        VNApplication::SetApplicationTheme(VNApplication::LightTheme);
        QVERIFY(app->LoadTheme());
        QCOMPARE(app->GetTheme(), VNApplication::LightTheme);
        // The theme number follows the setting while the sheet stays the dark one: Qt searches the
        // folders in the order they were added and finds the dark "pixel.qss" first.
        QCOMPARE(app->styleSheet(), dark);
    }

    void themeNames()
    {
        VNApplication::SetApplicationTheme(VNApplication::LightTheme);
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("Theme/Path")).toString(), QStringLiteral(":/Light"));
        QCOMPARE(VNApplication::GetApplicationTheme(), VNApplication::LightTheme);
        // 5 is no known theme and has no path, so an empty text replaces the stored ":/Light".
        VNApplication::SetApplicationTheme(VNApplication::ThemeType(5));
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("Theme/Path")).toString(), QString());
        // With that empty text stored the answer is light, whereas with no key at all it is dark,
        // as defaultsWithoutUserIni checks.
        QCOMPARE(VNApplication::GetApplicationTheme(), VNApplication::LightTheme);
        QCOMPARE(VNApplication::GetName(VNApplication::DarkTheme), QStringLiteral(":/Dark"));
        QCOMPARE(VNApplication::GetName(VNApplication::ThemeType(0)), QString());
    }

    void patterns()
    {
        VNApplication* app = VNApplication::GetInstance();
        // The list is shared by the whole process and may already hold entries, so the checks
        // below count from this number instead of from 0.
        const int before = VNApplication::GetPatternCount();
        QTemporaryDir folder;
        // Three of the five names count as patterns: "b.JPG", "a.png" and "c.bmp". The suffix is
        // matched without regard to case, and "jpeg" is not among those accepted.
        for (const char* name : {"b.JPG", "a.png", "c.bmp", "d.jpeg", "notes.txt"})
        {
            QFile file(folder.filePath(QLatin1String(name)));
            // The files stay empty, so the list must go by file name alone and cannot depend on
            // reading the images.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(app->LoadPatterns(folder.path() + QStringLiteral("/missing")), 0);
        QCOMPARE(app->LoadPatterns(folder.path()), 3);
        QCOMPARE(VNApplication::GetPatternCount(), before + 3);
        // The new entries are sorted by name: "a.png" comes first although "b.JPG" was created
        // before it.
        QCOMPARE(VNApplication::GetPatternFile(before), folder.filePath(QStringLiteral("a.png")));
        QCOMPARE(VNApplication::GetPatternFile(before + 1), folder.filePath(QStringLiteral("b.JPG")));
        QCOMPARE(VNApplication::GetPatternFile(before + 2), folder.filePath(QStringLiteral("c.bmp")));
        // Valid indexes run from 0 to the count less one; the values just outside either end give
        // an empty string.
        QCOMPARE(VNApplication::GetPatternFile(-1), QString());
        QCOMPARE(VNApplication::GetPatternFile(VNApplication::GetPatternCount()), QString());
        // The list only grows: loading again lists the images twice.
        QCOMPARE(app->LoadPatterns(folder.path()), 3);
        QCOMPARE(VNApplication::GetPatternCount(), before + 6);
    }

    void processWideValues()
    {
        VNApplication* app = VNApplication::GetInstance();
        QCOMPARE(VNApplication::GetProgressTimeout(), 2000);
        // No brush plug-in is loaded in this program, so there is no factory. The cast gives
        // QCOMPARE two operands of the same pointer type.
        QCOMPARE(VNApplication::GetBrushFactory(), static_cast<IBrushFactory*>(nullptr));
        QCOMPARE(VNApplication::GetGradient(), QBrush());
        VNApplication::SetGradient(QBrush(Qt::blue));
        QCOMPARE(VNApplication::GetGradient(), QBrush(Qt::blue));

        QSignalSpy flushed(app, &VNApplication::FlushPluginData);
        VNApplication::FlushData();
        QCOMPARE(flushed.count(), 1);

        // The spy stores signal arguments as QVariant, so the pointer type has to be registered
        // before the argument can be read back below.
        qRegisterMetaType<QAction*>();
        QSignalSpy registered(app, &VNApplication::RefineSelectionRegistered);
        QAction action(nullptr);
        app->RegisterRefineSelectionAction(&action);
        // Registering the same action again is not announced, which keeps the count at 1.
        app->RegisterRefineSelectionAction(&action);
        QCOMPARE(registered.count(), 1);
        QCOMPARE(app->GetRefineSelection(), &action);
        app->RegisterRefineSelectionAction(nullptr);
        // Null is announced like any other change, so listeners learn that the action has been
        // withdrawn.
        QCOMPARE(registered.count(), 2);
        QCOMPARE(registered.at(1).at(0).value<QAction*>(), static_cast<QAction*>(nullptr));
        QCOMPARE(app->GetRefineSelection(), static_cast<QAction*>(nullptr));
    }

    // A registered action that is deleted is no longer handed out, and the
    // action registered after it is announced.
    void deletedRefineSelectionAction()
    {
        VNApplication* app = VNApplication::GetInstance();
        qRegisterMetaType<QAction*>();
        QSignalSpy registered(app, &VNApplication::RefineSelectionRegistered);
        // Made on the heap so that the case can delete it while it is still registered.
        auto* action = new QAction(nullptr);
        app->RegisterRefineSelectionAction(action);
        delete action;
        QCOMPARE(app->GetRefineSelection(), static_cast<QAction*>(nullptr));
        QAction replacement(nullptr);
        app->RegisterRefineSelectionAction(&replacement);
        // One signal came from the first action and one from the replacement; the deletion itself
        // sends none, so listeners are not told of it.
        QCOMPARE(registered.count(), 2);
        QCOMPARE(app->GetRefineSelection(), &replacement);
        // The replacement is a local object, so it is withdrawn before it goes out of scope.
        app->RegisterRefineSelectionAction(nullptr);
    }
};

// The setup function is passed in so that APPDATA points at the temporary folder before the cases
// use "app.ini"; otherwise the expected data folder would not match.
VARNEX_TEST_MAIN_WITH_SETUP(TestApplication, PointAppDataAtTemporaryFolder)
#include "tst_application.moc"
