// The image file format registry with plug-ins made in the test: formats and
// groups of both sides, the dialog filters, lookups by suffix and uid, and the
// readers and writers it hands out and takes back.

#include "FakeImageFilePlugin.h"
#include "VNImageFileManager.h"

#include <memory>

namespace
{
// No plug-in below declares this group; the registry adds it to the read side itself.
const QString AllFormats = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
const QString BitmapGroup = QStringLiteral("{00000000-0000-0000-0000-000000000010}");
const QString JpegGroup = QStringLiteral("{00000000-0000-0000-0000-000000000011}");
const QString GifGroup = QStringLiteral("{00000000-0000-0000-0000-000000000012}");

// The number beside each format says what it can do: 1 is read, 2 is write and 3 is both. So bmp
// can only be read, gif can only be written, and the two JPEG suffixes appear on both sides.
FakeImageFileSetup PictureSpec()
{
    FakeImageFileSetup setup;
    setup.uid = QStringLiteral("{7e0f0000-0000-0000-0000-0000000000a1}");
    setup.formats = {{QStringLiteral("jpg"), 3},
                    {QStringLiteral("jpeg"), 3},
                    {QStringLiteral("bmp"), 1},
                    {QStringLiteral("gif"), 2}};
    setup.groups = {{BitmapGroup, QStringLiteral("Bitmap files"), {QStringLiteral("bmp")}},
                   {JpegGroup, QStringLiteral("JPEG files"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
                   {GifGroup, QStringLiteral("GIF files"), {QStringLiteral("gif")}}};
    setup.readerUIDs = QStringList{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000d1}")};
    setup.writerUIDs = QStringList{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000d2}")};
    return setup;
}

// A second plug-in that also reads jpg, under another name for the JPEG group.
FakeImageFileSetup SecondJpegSpec()
{
    // Shares the first reader uid and the JPEG group uid with PictureSpec to provoke both clashes.
    // Its jpg is read-only, so writing jpg must stay with the other plug-in.
    FakeImageFileSetup setup;
    setup.uid = QStringLiteral("{7e0f0000-0000-0000-0000-0000000000a2}");
    setup.formats = {{QStringLiteral("jpg"), 1}, {QStringLiteral("jfif"), 1}};
    setup.groups = {{JpegGroup, QStringLiteral("Other JPEG name"), {QStringLiteral("jfif"), QStringLiteral("jpg")}}};
    setup.readerUIDs = QStringList{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000d1}"),
                       QStringLiteral("{7e0f0000-0000-0000-0000-0000000000d3}")};
    return setup;
}
} // namespace

class TestImageFileManager : public QObject
{
    Q_OBJECT
private slots:
    void init() { VNImageFileManager::InitInstance(); }
    // Plug-ins that are locals of a test are gone before this runs, which is why the tests
    // unregister them first.
    void cleanup() { VNImageFileManager::ReleaseInstance(); }

    void instanceLifecycle()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        QVERIFY(manager);
        VNImageFileManager::InitInstance();
        QCOMPARE(VNImageFileManager::GetInstance(), manager);
        // After the release the static filter call must cope without an instance and give an empty
        // string. A second release must do no harm either.
        VNImageFileManager::ReleaseInstance();
        QCOMPARE(VNImageFileManager::GetInstance(), static_cast<VNImageFileManager*>(nullptr));
        QCOMPARE(VNImageFileManager::GetFilterForRead(), QString());
        VNImageFileManager::ReleaseInstance();
        VNImageFileManager::InitInstance();
        // Without plug-ins not even the group of all formats is listed.
        QVERIFY(VNImageFileManager::GetInstance()->GetSupportedReadGroups().isEmpty());
        QCOMPARE(VNImageFileManager::GetFilterForRead(), QString());
    }

    void formatsAndGroupsOfBothSides()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        FakeImageFilePlugin plugin(PictureSpec());
        QSignalSpy groupsChanged(manager, &VNImageFileManager::SupportedGroupsChanged);
        QVERIFY(!manager->Register(nullptr));
        QVERIFY(manager->Register(&plugin));

        // Formats come back in alphabetical order, not in the order the plug-in declared them, so
        // jpeg stands before jpg.
        QCOMPARE(manager->GetSupportedReadFormats(),
                 (QStringList{QStringLiteral("bmp"), QStringLiteral("jpeg"), QStringLiteral("jpg")}));
        QCOMPARE(manager->GetSupportedWriteFormats(),
                 (QStringList{QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("jpg")}));
        // Only the read side starts with the group of all formats. Each side lists just the groups
        // that have a format for it, so GIF is missing from reading and bitmap from writing.
        QCOMPARE(manager->GetSupportedReadGroups(), (QStringList{AllFormats, BitmapGroup, JpegGroup}));
        QCOMPARE(manager->GetSupportedWriteGroups(), (QStringList{JpegGroup, GifGroup}));
        // The plain group list covers both sides, so gif appears in it although nothing can read
        // it.
        QCOMPARE(manager->GetGroupFormats(GifGroup), QStringList{QStringLiteral("gif")});
        QCOMPARE(manager->GetGroupReadFormats(GifGroup), QStringList());
        QCOMPARE(manager->GetGroupName(AllFormats), QStringLiteral("All"));
        QCOMPARE(manager->GetGroupName(JpegGroup), QStringLiteral("JPEG files"));
        QCOMPARE(manager->GetGroupName(QStringLiteral("{nothing}")), QStringLiteral("Unknown"));
        QCOMPARE(groupsChanged.count(), 3);

        // The first entry uses the sorted list of formats, while each group keeps its declared
        // order. That is why jpeg leads in one and jpg in the other.
        QCOMPARE(VNImageFileManager::GetFilterForRead(),
                 QStringLiteral("All (*.bmp *.jpeg *.jpg);;Bitmap files (*.bmp);;JPEG files (*.jpg *.jpeg)"));
        QCOMPARE(VNImageFileManager::GetFilterForWrite(), QStringLiteral("JPEG files (*.jpg *.jpeg);;GIF files (*.gif)"));

        // A second registration changes nothing and emits nothing.
        QSignalSpy groupChanged(manager, &VNImageFileManager::SupportedGroupChanged);
        // Registering a known plug-in again still reports success, and one Unregister is enough to
        // remove it.
        QVERIFY(manager->Register(&plugin));
        QCOMPARE(groupChanged.count(), 0);
        QVERIFY(manager->Unregister(&plugin));
    }

    void laterPluginServesFirstAndKeepsEarlierNames()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        FakeImageFilePlugin first(PictureSpec());
        FakeImageFilePlugin second(SecondJpegSpec());
        manager->Register(&first);
        // Must be set before the registration that prints the message; Qt Test fails the test if
        // the message never comes. The braces are escaped because they have a meaning of their own
        // in a regular expression.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "\\{7e0f0000-0000-0000-0000-0000000000d1\\} uid is not unique\\.$")));
        manager->Register(&second);

        // The plug-in registered last is asked first, and suffixes match in either case. For
        // writing, the first plug-in remains, as the second can only read jpg.
        QCOMPARE(manager->GetPluginForRead(QStringLiteral("JPG")), &second);
        QCOMPARE(manager->GetPluginForWrite(QStringLiteral("jpg")), &first);
        QCOMPARE(manager->GetPluginForRead(QStringLiteral("png")), static_cast<VNImageFilePlugin*>(nullptr));
        // The group keeps its first name and its order, with the new format appended.
        QCOMPARE(manager->GetGroupName(JpegGroup), QStringLiteral("JPEG files"));
        QCOMPARE(manager->GetGroupReadFormats(JpegGroup),
                 (QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jfif")}));
        QCOMPARE(manager->GetSupportedReadFormats(),
                 (QStringList{QStringLiteral("bmp"), QStringLiteral("jfif"), QStringLiteral("jpeg"),
                              QStringLiteral("jpg")}));

        // The duplicate reader uid stays with the first plug-in; uids are exact.
        std::unique_ptr<VNImageFileReader, std::function<void(VNImageFileReader*)>> reader(
            manager->CreateReaderByUID(QStringLiteral("{7e0f0000-0000-0000-0000-0000000000d1}")),
            [manager](VNImageFileReader* r) { manager->ReleaseReader(r); });
        QVERIFY(reader);
        QCOMPARE(first.LiveReaders(), 1);
        // Unlike a suffix, a uid in upper case finds nothing.
        QVERIFY(!manager->CreateReaderByUID(QStringLiteral("{7E0F0000-0000-0000-0000-0000000000D1}")));
        reader.reset();
        QCOMPARE(first.LiveReaders(), 0);

        // With the second plug-in gone, jpg falls back to the first, and jfif, which only the
        // second had, leaves both the group and the format list. Unregistering it again reports
        // false.
        QVERIFY(manager->Unregister(&second));
        QVERIFY(!manager->Unregister(&second));
        QCOMPARE(manager->GetPluginForRead(QStringLiteral("jpg")), &first);
        QCOMPARE(manager->GetGroupReadFormats(JpegGroup), (QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg")}));
        QVERIFY(!manager->GetSupportedReadFormats().contains(QStringLiteral("jfif")));
        manager->Unregister(&first);
    }

    void lastPluginOfAFormatLeavesTheGroups()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        FakeImageFilePlugin plugin(PictureSpec());
        manager->Register(&plugin);
        // The spies start after the registration, so they count only what Unregister emits.
        QSignalSpy groupsChanged(manager, &VNImageFileManager::SupportedGroupsChanged);
        QSignalSpy groupChanged(manager, &VNImageFileManager::SupportedGroupChanged);
        QVERIFY(manager->Unregister(&plugin));

        // Emptied groups stay listed with their names.
        QCOMPARE(manager->GetSupportedReadGroups(), (QStringList{AllFormats, BitmapGroup, JpegGroup}));
        QVERIFY(manager->GetGroupReadFormats(BitmapGroup).isEmpty());
        QVERIFY(manager->GetSupportedReadFormats().isEmpty());
        QCOMPARE(manager->GetGroupName(BitmapGroup), QStringLiteral("Bitmap files"));
        // bitmap, jpeg (read and write) and gif groups became empty.
        QCOMPARE(groupsChanged.count(), 4);
        QVERIFY(groupChanged.count() > 0);
        QVERIFY(!manager->CreateReader(QStringLiteral("jpg")));
        // An emptied group still gets its place in the filter, with nothing between the brackets.
        QCOMPARE(VNImageFileManager::GetFilterForWrite(), QStringLiteral("JPEG files ();;GIF files ()"));
    }

    void readersAndWritersGoBackToTheirPlugin()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        FakeImageFilePlugin plugin(PictureSpec());
        manager->Register(&plugin);

        VNImageFileReader* reader = manager->CreateReader(QStringLiteral("JPEG"));
        VNImageFileWriter* writer = manager->CreateWriter(QStringLiteral("Gif"));
        VNImageFileWriter* byUID = manager->CreateWriterByUID(QStringLiteral("{7e0f0000-0000-0000-0000-0000000000d2}"));
        QVERIFY(reader && writer && byUID);
        // The only plug-in can read bmp but not write it, so there is no writer to hand out.
        QVERIFY(!manager->CreateWriter(QStringLiteral("bmp")));
        QCOMPARE(plugin.LiveReaders(), 1);
        // The writer made by suffix and the one made by uid come from the same plug-in, so both
        // are counted here.
        QCOMPARE(plugin.LiveWriters(), 2);

        manager->ReleaseReader(reader);
        // The first release already dropped the record of this reader, so the second finds nothing
        // and must not reach the plug-in again.
        manager->ReleaseReader(reader);
        manager->ReleaseWriter(writer);
        manager->ReleaseWriter(byUID);
        QCOMPARE(plugin.LiveReaders(), 0);
        QCOMPARE(plugin.LiveWriters(), 0);

        // Objects the registry did not hand out are ignored.
        FakeReader foreign(QString(), {});
        manager->ReleaseReader(&foreign);
        manager->Unregister(&plugin);
    }

    void destroyedPluginIsDropped()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        // Made on the heap so that it can be deleted while still registered. Nothing calls
        // Unregister first, so the registry has to notice the deletion itself.
        auto* plugin = new FakeImageFilePlugin(PictureSpec());
        manager->Register(plugin);
        VNImageFileReader* reader = manager->CreateReader(QStringLiteral("jpg"));
        QVERIFY(reader);
        // The reader dies with its plug-in; the registry keeps no record of either.
        delete plugin;
        QCOMPARE(manager->GetPluginForRead(QStringLiteral("jpg")), static_cast<VNImageFilePlugin*>(nullptr));
        QVERIFY(manager->GetSupportedReadFormats().isEmpty());
        // Both pointers dangle by now. The registry may compare them with its records but must not
        // follow them.
        manager->ReleaseReader(reader);
        QVERIFY(!manager->Unregister(plugin));
    }

    void createsAndReleasesFromSeveralThreads()
    {
        VNImageFileManager* manager = VNImageFileManager::GetInstance();
        FakeImageFilePlugin plugin(PictureSpec());
        manager->Register(&plugin);
        // The values are not used; the eight elements only make eight work items of 200 rounds
        // each. How many run at once depends on the thread pool.
        QVector<int> rounds(8);
        // The call returns only when every item is done, so the plug-in is not unregistered while
        // a thread still uses it.
        QtConcurrent::blockingMap(rounds, [manager](int&) {
            for (int i = 0; i < 200; ++i)
            {
                VNImageFileReader* reader = manager->CreateReader(QStringLiteral("jpg"));
                VNImageFileWriter* writer = manager->CreateWriter(QStringLiteral("jpg"));
                manager->ReleaseWriter(writer);
                manager->ReleaseReader(reader);
            }
        });
        // There is no count to compare; the test passes when the rounds end without a crash or a
        // hang.
        manager->Unregister(&plugin);
    }
};

VARNEX_TEST_MAIN(TestImageFileManager)
#include "tst_imagefilemanager.moc"
