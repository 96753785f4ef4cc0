/*
 * Checks how the style registry is saved to and loaded from an XML file in the user's folder.
 * Tests either build presets in one ScopedStyleManager, release it and load them in another, or
 * place hand-written content before calling Deserialize; they then compare DescribePresets text,
 * logged signals or the bytes on disk. Changes are written from the event loop or on release, so a
 * test waits with QTRY_VERIFY for an expected write and runs processEvents where no write may
 * follow. A second folder can supply shipped presets, which are read while the user has no file.
 */
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "StyleManagerFixture.h"

#include <QtTest/QtTest>

namespace
{
// Has to equal the name the manager uses inside its folder, since tests place and inspect the file
// behind the manager's back.
const QString StorageTestFileName = QStringLiteral("styles.xml");

// A missing file and an empty one both give an empty array, so tests that must tell them apart ask
// QFile::exists. It also lets QTRY_VERIFY poll before the file has been created.
QByteArray StorageTestRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing check leaves only this helper: the test is marked as failed, but its caller carries
// on. The file is closed on return, so the bytes are there for the manager to read.
void StorageTestWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Builds a few groups and styles with every kind of change and returns the
// registry as text.
QStringList StorageTestBuildPresets(KLStyleManager* manager)
{
    // The ampersand and angle brackets, like the quotes in a style name below, are XML markup and
    // come back intact only if they are escaped on writing.
    KLStyleGroup* portraits = manager->CreateGroup(QStringLiteral("Portraits & <more>"));
    KLStyleGroup* landscapes = manager->CreateGroup(QStringLiteral("Landscapes"));
    KLStyleGroup* dropped = manager->CreateGroup(QStringLiteral("Dropped"));
    KLStyle* soft = manager->CreateStyle(QStringLiteral("Soft"), portraits);
    KLStyle* vivid = manager->CreateStyle(QStringLiteral("Vivid \"sky\""), landscapes);
    // Has a null name and sits in a group that is removed further down, so it ends up stored
    // without a group.
    KLStyle* loose = manager->CreateStyle(QString(), dropped);
    KLStyle* gone = manager->CreateStyle(QStringLiteral("Gone"), nullptr);

    QByteArray allBytes;
    // Covers every byte value, including zero and bytes that are not valid UTF-8, which could not
    // stand as plain text in an XML file.
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    soft->AppendEffect(QStringLiteral("{BLUR}"), allBytes, true);
    soft->AppendEffect(QStringLiteral("{LEVELS}"), QByteArray(), false);
    // Inserting at index 0 makes the order NOISE, BLUR, LEVELS, so a load that loses the order of
    // effects is noticed.
    soft->InsertEffect(0, QStringLiteral("{NOISE}"), QByteArray("VNAddNoise 1.00000"), true);
    vivid->AppendEffect(QStringLiteral("{BLUR}"), "x", true);
    vivid->AppendEffect(QStringLiteral("{CURVES}"), "y", true);
    vivid->RemoveEffects(QStringLiteral("{BLUR}"));
    vivid->SetName(QStringLiteral("Vivider"));
    vivid->SetGroup(portraits);
    // After the removals two groups and three styles remain: two styles in the first group and the
    // loose one without any.
    manager->RemoveGroup(dropped->GetUID());
    manager->RemoveStyle(gone->GetUID());
    loose->AppendEffect(QStringLiteral("{SHARPEN}"), "z", false);
    return DescribePresets(manager);
}
} // namespace

class TestStyleStorage : public QObject
{
    Q_OBJECT

private slots:
    void presetsSurviveARestart()
    {
        QTemporaryDir folder;
        QStringList built;
        {
            ScopedStyleManager scope(folder.path());
            // A folder without a file counts as a successful load of nothing, unlike a file that
            // cannot be read.
            QVERIFY(scope.manager->Deserialize());
            QVERIFY(scope.manager->GetGroups().isEmpty());
            built = StorageTestBuildPresets(scope.manager);
            // Released without returning to the event loop: release writes.
        }
        // KLStyleManager has a single instance, so the first scope must have ended before this one
        // begins.
        ScopedStyleManager scope(folder.path());
        QVERIFY(scope.manager->Deserialize());
        QCOMPARE(DescribePresets(scope.manager), built);
        // One line per entry: two groups and three styles. This keeps the comparison above from
        // passing on two empty lists.
        QCOMPARE(built.size(), 2 + 3);
    }

    void everyChangeIsWrittenBack()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(StorageTestFileName);
        ScopedStyleManager scope(folder.path());
        QVERIFY(scope.manager->Deserialize());
        QVERIFY(!QFile::exists(path));

        // Each change is awaited on disk before the next is made. Otherwise a change that triggers
        // no write of its own could be carried along by a later one and go unnoticed.
        KLStyleGroup* group = scope.manager->CreateGroup(QStringLiteral("Written"));
        QTRY_VERIFY(StorageTestRead(path).contains(group->GetUID().toUtf8()));
        KLStyle* style = scope.manager->CreateStyle(QStringLiteral("Style"), nullptr);
        QTRY_VERIFY(StorageTestRead(path).contains(style->GetUID().toUtf8()));
        style->AppendEffect(QStringLiteral("{EFFECT-ID}"), "p", true);
        QTRY_VERIFY(StorageTestRead(path).contains("{EFFECT-ID}"));
        style->SetName(QStringLiteral("Renamed"));
        QTRY_VERIFY(StorageTestRead(path).contains("Renamed"));
        style->SetGroup(group);
        QTRY_VERIFY(StorageTestRead(path).contains(QStringLiteral("group=\"%1\"").arg(group->GetUID()).toUtf8()));
        style->Clear();
        QTRY_VERIFY(!StorageTestRead(path).contains("{EFFECT-ID}"));
        scope.manager->RemoveStyle(style->GetUID());
        QTRY_VERIFY(!StorageTestRead(path).contains("Renamed"));
        scope.manager->RemoveGroup(group->GetUID());
        QTRY_VERIFY(!StorageTestRead(path).contains("Written"));
    }

    void scratchStylesAreNotStored()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(StorageTestFileName);
        ScopedStyleManager scope(folder.path());
        scope.manager->CreateGroup(QStringLiteral("G"));
        QTRY_VERIFY(QFile::exists(path));
        // Taken once the group has been written, so a later difference could come only from the
        // scratch style.
        const QByteArray before = StorageTestRead(path);
        // Constructed directly instead of through CreateStyle, so the registry does not know it.
        KLStyle scratch(QStringLiteral("Scratch"), QStringLiteral("{SCRATCH}"), nullptr, nullptr);
        scratch.AppendEffect(QStringLiteral("{E}"), "d", true);
        // Gives a wrongly scheduled write the chance to run before the bytes are compared.
        QCoreApplication::processEvents();
        QCOMPARE(StorageTestRead(path), before);
    }

    void unreadableFileLoadsEmptyAndIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        static const char garbage[] = "\x00\xff\x13 not xml at all";
        // The length is passed explicitly because the text starts with a zero byte, at which a
        // plain C string would end and make this row equal to the empty one. The subtraction drops
        // the terminator.
        QTest::newRow("garbage") << QByteArray(garbage, sizeof(garbage) - 1);
        // The group is complete before the input ends, so this row shows that entries read ahead
        // of an error are discarded too.
        QTest::newRow("cut off") << QByteArray("<?xml version=\"1.0\"?><styles version=\"1\"><group uid=\"{G}\" name=\"G\"/>");
        QTest::newRow("broken inside a style")
            << QByteArray("<styles version=\"1\"><style uid=\"{S}\" name=\"S\"><effect uid=\"{E}\"></style></styles>");
        QTest::newRow("other root") << QByteArray("<batch/>");
        // This row and the next are well-formed XML with a valid group; the version attribute
        // alone makes them unreadable.
        QTest::newRow("newer version") << QByteArray("<styles version=\"2\"><group uid=\"{G}\" name=\"G\"/></styles>");
        QTest::newRow("no version") << QByteArray("<styles><group uid=\"{G}\" name=\"G\"/></styles>");
    }

    void unreadableFileLoadsEmptyAndIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(StorageTestFileName);
        StorageTestWrite(path, content);
        // Occupies the first backup name, which forces the damaged file to become ".1.bak" and
        // shows that an older copy is not overwritten.
        StorageTestWrite(path + QStringLiteral(".bak"), "an older copy");

        ScopedStyleManager scope(folder.path());
        StyleSignalLog log(scope.manager);
        QVERIFY(!scope.manager->Deserialize());
        QVERIFY(scope.manager->GetGroups().isEmpty());
        QVERIFY(scope.manager->GetStyles().isEmpty());
        // Nothing may be announced for a failed load, even where valid groups came before the
        // error.
        QVERIFY(log.lines.isEmpty());
        // The damaged file is moved, not copied, which frees its name for the next write.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(StorageTestRead(path + QStringLiteral(".1.bak")), content);
        QCOMPARE(StorageTestRead(path + QStringLiteral(".bak")), QByteArray("an older copy"));

        // The next change starts a fresh file and leaves the kept copies alone.
        KLStyleGroup* group = scope.manager->CreateGroup(QStringLiteral("Fresh"));
        QTRY_VERIFY(StorageTestRead(path).contains(group->GetUID().toUtf8()));
        QCOMPARE(StorageTestRead(path + QStringLiteral(".1.bak")), content);
    }

    void unknownAndIncompleteEntriesAreSkipped()
    {
        QTemporaryDir folder;
        // Entries without a uid are dropped, a style together with its effects. Of two entries
        // with the same uid the first wins, and a style naming an absent group loads without one.
        // Among the effects, the one whose payload is not valid Base64 is dropped, and one without
        // an enabled attribute loads as disabled.
        StorageTestWrite(QDir(folder.path()).filePath(StorageTestFileName),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<styles version=\"1\">\n"
                 "  <future-thing a=\"1\"><nested/></future-thing>\n"
                 "  <group name=\"no uid\"/>\n"
                 "  <group uid=\"{G}\" name=\"Group\"/>\n"
                 "  <group uid=\"{G}\" name=\"Same uid again\"/>\n"
                 "  <style name=\"no uid\"><effect uid=\"{E}\" enabled=\"1\">AA==</effect></style>\n"
                 "  <style uid=\"{S1}\" name=\"Lost group\" group=\"{MISSING}\"/>\n"
                 "  <style uid=\"{S2}\" name=\"Mixed\" group=\"{G}\">\n"
                 "    <effect uid=\"{A}\" enabled=\"1\">AQ==</effect>\n"
                 "    <effect enabled=\"1\">Ag==</effect>\n"
                 "    <effect uid=\"{B}\" enabled=\"0\">#bad#</effect>\n"
                 "    <unknown/>\n"
                 "    <effect uid=\"{C}\">Aw==</effect>\n"
                 "  </style>\n"
                 "  <style uid=\"{S2}\" name=\"Same uid again\"/>\n"
                 "</styles>\n");
        ScopedStyleManager scope(folder.path());
        QVERIFY(scope.manager->Deserialize());
        // Effects read as uid, payload in hex and enabled flag: "AQ==" decodes to byte 01, giving
        // {A}:01:1, and "Aw==" to 03, giving {C}:03:0.
        QCOMPARE(DescribePresets(scope.manager),
                 QStringList({QStringLiteral("group {G} Group"),
                              QStringLiteral("style {S1} Lost group in -"),
                              QStringLiteral("style {S2} Mixed in {G} {A}:01:1 {C}:03:0")}));
    }

    void loadingAnnouncesEveryEntryWithItsGroupSet()
    {
        QTemporaryDir folder;
        QStringList built;
        {
            ScopedStyleManager scope(folder.path());
            built = StorageTestBuildPresets(scope.manager);
        }
        const QString path = QDir(folder.path()).filePath(StorageTestFileName);

        ScopedStyleManager scope(folder.path());
        // Attached before loading, so that it hears every entry being registered.
        StyleSignalLog log(scope.manager);
        QVERIFY(scope.manager->Deserialize());
        QStringList expected;
        // All groups are expected ahead of all styles, so a style's group already exists when the
        // style is announced.
        for (const KLStyleGroup* group : scope.manager->GetGroups())
            expected << QStringLiteral("GroupRegistered %1 found=1").arg(group->GetUID());
        for (const KLStyle* style : scope.manager->GetStyles())
            expected << QStringLiteral("StyleRegistered %1 found=1 group=%2")
                            .arg(style->GetUID(), style->GetGroup() ? style->GetGroup()->GetUID() : QStringLiteral("-"));
        QCOMPARE(log.lines, expected);
        QCOMPARE(expected.size(), built.size());

        // Loading changes nothing, so nothing is written back.
        QFile::remove(path);
        // The file was deleted first because rewriting it with the same content would otherwise go
        // unseen; if it reappears, loading has scheduled a write.
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(path));
    }

    void shippedPresetsServeUntilTheUserHasAFile()
    {
        QTemporaryDir user;
        QTemporaryDir shipped;
        QStringList built;
        {
            ScopedStyleManager scope(shipped.path());
            built = StorageTestBuildPresets(scope.manager);
        }
        const QString shippedFile = QDir(shipped.path()).filePath(StorageTestFileName);
        // Kept to show at the end that the user's change went to the user's folder and left the
        // shipped file as it was.
        const QByteArray shippedBytes = StorageTestRead(shippedFile);
        const QString userFile = QDir(user.path()).filePath(StorageTestFileName);

        {
            // The settings folder is handed over with a trailing separator.
            ScopedStyleManager scope(user.path(), shipped.path() + QDir::separator());
            // The user's folder is still empty, so the presets come from the shipped one. Loading
            // them does not create a user file; the first change does.
            QVERIFY(scope.manager->Deserialize());
            QCOMPARE(DescribePresets(scope.manager), built);
            QCoreApplication::processEvents();
            QVERIFY(!QFile::exists(userFile));
            scope.manager->GetStyles().first()->SetName(QStringLiteral("Mine"));
            QTRY_VERIFY(StorageTestRead(userFile).contains("Mine"));
        }
        QCOMPARE(StorageTestRead(shippedFile), shippedBytes);

        // From now on the user's file wins over the shipped one.
        ScopedStyleManager scope(user.path(), shipped.path());
        QVERIFY(scope.manager->Deserialize());
        QCOMPARE(scope.manager->GetStyles().first()->GetName(), QStringLiteral("Mine"));
    }

    void damagedShippedPresetsAreLeftInPlace()
    {
        QTemporaryDir user;
        QTemporaryDir shipped;
        const QString shippedFile = QDir(shipped.path()).filePath(StorageTestFileName);
        StorageTestWrite(shippedFile, "<styles version=\"1\"><group");
        ScopedStyleManager scope(user.path(), shipped.path());
        // The load fails as with a damaged user file, but a shipped file is neither moved nor
        // backed up.
        QVERIFY(!scope.manager->Deserialize());
        QVERIFY(scope.manager->GetGroups().isEmpty());
        QCOMPARE(StorageTestRead(shippedFile), QByteArray("<styles version=\"1\"><group"));
        QVERIFY(!QFile::exists(shippedFile + QStringLiteral(".bak")));
    }

    void withoutUserFolderNothingIsLoadedOrWritten()
    {
        // Braces are needed here: with parentheses the line would declare a function instead of an
        // object.
        ScopedStyleManager scope{QString()};
        QVERIFY(!scope.manager->Deserialize());
        // Without a folder the registry still works in memory, although loading reports failure.
        QVERIFY(scope.manager->CreateGroup(QStringLiteral("Memory only")));
        QCoreApplication::processEvents();
        QCOMPARE(scope.manager->GetGroups().size(), 1);
    }

    void missingUserFolderIsCreatedOnWrite()
    {
        QTemporaryDir folder;
        // Neither of the two directory levels exists yet. Loading treats that as nothing stored,
        // and the first write has to create both.
        const QString nested = QDir(folder.path()).filePath(QStringLiteral("VarnexLabs/Varnex"));
        ScopedStyleManager scope(nested);
        QVERIFY(scope.manager->Deserialize());
        scope.manager->CreateGroup(QStringLiteral("G"));
        QTRY_VERIFY(QFile::exists(QDir(nested).filePath(StorageTestFileName)));
    }
};

VARNEX_TEST_MAIN(TestStyleStorage)
#include "tst_stylestorage.moc"
