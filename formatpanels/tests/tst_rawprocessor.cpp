// The raw processor interface through the fake processor that later tests
// reuse: the slot order, the settings record, scale, presets, white balance
// triples and the run's steps.

#include "FakeRAWProcessor.h"
#include "FormatPanelsTestAbi.h"
#include "VarnexTestLog.h"
#include "KLTileManager.h"
#include "VNRAWProcessor.h"

#include <QtCore/QtEndian>


namespace
{
// Gives the settings values other than the defaults, so a restore that resets, skips or mixes up a
// field shows in a comparison. The three custom multipliers differ from each other for the same
// reason. A new setting needs a line here and a check in restoreBringsBackEveryParameter, or these
// tests won't notice its loss.
void RawChangeEveryParameter(VNRAWProcessor& processor)
{
    processor.SetCustomWhiteBalance(2.0, 1.5, 3.5);
    processor.SetBrightness(1.8);
    processor.SetGammaPower(2.4);
    processor.SetGammaSlope(12.92);
    processor.SetWhiteBalanceMode(3);
    processor.SetGreyCardRect(QRect(5, 6, 70, 80));
    processor.SetNoiseReductionEnabled(true);
    processor.SetNoiseThreshold(250.0);
    processor.SetAberrationsEnabled(true);
    processor.SetAberrationRed(1.002);
    processor.SetAberrationBlue(0.998);
}
} // namespace

// Each test builds its own processors on the stack, so no settings, counters or images carry over
// from one test to the next. The tile manager is the one thing they share. Q_OBJECT in a source
// file is why the generated moc file is included at the end.
class tst_RawProcessor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the first test and cleanupTestCase after the last, so the tile
    // manager outlives every processor the tests create.
    void initTestCase() { KLTileManager::InitInstance(true); }
    void cleanupTestCase() { KLTileManager::ReleaseInstance(); }
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row, so the two names must change together.
    void operationsInSlotOrder_data();
    void operationsInSlotOrder();
    void newProcessorSavesTheDefaults();
    void restoreBringsBackEveryParameter();
    void restoreIgnoresEmptyAndForeignRecords_data();
    void restoreIgnoresEmptyAndForeignRecords();
    void switchesAreOnForAnyNonZero();
    void scaleFollowsTheMode();
    void presetsAndTheirLimits();
    void asShotWhiteBalance_data();
    void asShotWhiteBalance();
    void runOpensOnceAndDevelopsEachTime();
    void failuresAndCancelLeaveTheirStatus();
};

// Pins the binary layout of the interface: inserting, removing or reordering a virtual function
// shifts the entries after it and fails their rows. The second argument is the slot number counted
// from the destructor, and the macro adds one for the destructor's extra entry, so SetMode in slot
// 1 is expected at table index 2.
void tst_RawProcessor::operationsInSlotOrder_data()
{
    QTest::addColumn<std::ptrdiff_t>("index");
    QTest::addColumn<int>("slot");

    // Slot 0 is the destructor, which takes two entries of the table.
#define RAW_SLOT(op, slot) QTest::newRow(#op) << FormatPanelsTest::VirtualIndex(&VNRAWProcessor::op) << (slot + 1)
    RAW_SLOT(SetMode, 1);
    RAW_SLOT(Process, 2);
    RAW_SLOT(ReadThumbnail, 3);
    RAW_SLOT(Cancel, 4);
    RAW_SLOT(GetImage, 5);
    RAW_SLOT(GetThumbnail, 6);
    RAW_SLOT(GetStatus, 7);
    RAW_SLOT(IsCancelled, 8);
    RAW_SLOT(GetVendor, 9);
    RAW_SLOT(GetModel, 10);
    RAW_SLOT(GetISO, 11);
    RAW_SLOT(GetAperture, 12);
    RAW_SLOT(GetShutter, 13);
    RAW_SLOT(GetFocalLength, 14);
    RAW_SLOT(SetWhiteBalanceMode, 15);
    RAW_SLOT(SetGreyCardRect, 16);
    RAW_SLOT(SetCustomWhiteBalance, 17);
    RAW_SLOT(SetBrightness, 18);
    RAW_SLOT(SetGammaPower, 19);
    RAW_SLOT(SetGammaSlope, 20);
    RAW_SLOT(SetNoiseReductionEnabled, 21);
    RAW_SLOT(SetNoiseThreshold, 22);
    RAW_SLOT(SetAberrationsEnabled, 23);
    RAW_SLOT(SetAberrationRed, 24);
    RAW_SLOT(SetAberrationBlue, 25);
    RAW_SLOT(GetRawWidth, 26);
    RAW_SLOT(GetWidth, 27);
    RAW_SLOT(GetRawHeight, 28);
    RAW_SLOT(GetHeight, 29);
    RAW_SLOT(GetScale, 30);
    RAW_SLOT(GetAsShotWhiteBalance, 31);
    RAW_SLOT(GetDaylightWhiteBalance, 32);
    RAW_SLOT(GetAppliedWhiteBalance, 33);
    RAW_SLOT(GetBlackLevel, 34);
    RAW_SLOT(Reset, 35);
    RAW_SLOT(Clear, 36);
    RAW_SLOT(SaveSettings, 37);
    RAW_SLOT(RestoreSettings, 38);
    RAW_SLOT(GetFileName, 39);
    RAW_SLOT(SetColorProfile, 40);
    RAW_SLOT(SetExif, 41);
    RAW_SLOT(GetWhiteBalancePresetCount, 42);
    RAW_SLOT(GetWhiteBalancePresetName, 43);
    // The highest slot listed, expected at index 45. A function appended after it leaves the
    // existing rows valid.
    RAW_SLOT(GetWhiteBalancePreset, 44);
#undef RAW_SLOT
}

void tst_RawProcessor::operationsInSlotOrder()
{
    QFETCH(std::ptrdiff_t, index);
    QFETCH(int, slot);
    QCOMPARE(index, std::ptrdiff_t(slot));
}

// Fixes the byte format of the record, not just a round trip, since a matching change in both
// saving and restoring would pass a round trip unnoticed.
void tst_RawProcessor::newProcessorSavesTheDefaults()
{
    FakeRAWProcessor processor;
    const QByteArray record = processor.SaveSettings();
    QCOMPARE(record.size(), 168);
    // The record opens with a big-endian byte count, 0x40 or 64, followed by the tag in two-byte
    // characters, here the first one, "V". The tag therefore ends at 4 + 64 = 68, where the
    // settings begin.
    QCOMPARE(record.left(6).toHex(' '), QByteArray("00 00 00 40 00 56"));
    // The big-endian double 1.0, the first value after the tag.
    QCOMPARE(record.mid(68, 8).toHex(' '), QByteArray("3f f0 00 00 00 00 00 00"));
    // Two 32-bit values of -1, the right and bottom edges of an empty QRect, which Qt streams as
    // its corners and not as a width and height.
    QCOMPARE(record.mid(128, 8).toHex(' '), QByteArray("ff ff ff ff ff ff ff ff"));

    FakeRAWProcessor other(QStringLiteral("other.cr2"));
    other.RestoreSettings(record);
    // Saving again must give identical bytes, while the file name stays that of the receiving
    // processor because the record doesn't carry it.
    QCOMPARE(other.SaveSettings(), record);
    QCOMPARE(other.Settings().m_gammaPower, 2.222);
    QCOMPARE(other.GetFileName(), QStringLiteral("other.cr2"));
}

void tst_RawProcessor::restoreBringsBackEveryParameter()
{
    FakeRAWProcessor processor;
    RawChangeEveryParameter(processor);
    const QByteArray changed = processor.SaveSettings();
    // Going through the defaults first proves that the values checked below come from the record
    // and are not left over from the setters.
    processor.RestoreSettings(VNRAWSettingsRecord().Serialize());
    QCOMPARE(processor.SaveSettings(), VNRAWSettingsRecord().Serialize());
    processor.RestoreSettings(changed);

    const VNRAWSettingsRecord& s = processor.Settings();
    QCOMPARE(s.m_customRed, 2.0);
    QCOMPARE(s.m_customGreen, 1.5);
    QCOMPARE(s.m_customBlue, 3.5);
    QCOMPARE(s.m_brightness, 1.8);
    QCOMPARE(s.m_gammaPower, 2.4);
    QCOMPARE(s.m_gammaSlope, 12.92);
    QCOMPARE(s.m_whiteBalanceMode, 3);
    QCOMPARE(s.m_greyCardRect, QRect(5, 6, 70, 80));
    QVERIFY(s.m_noiseReduction);
    QCOMPARE(s.m_noiseThreshold, 250.0);
    QVERIFY(s.m_aberrations);
    QCOMPARE(s.m_aberrationRed, 1.002);
    QCOMPARE(s.m_aberrationBlue, 0.998);
}

void tst_RawProcessor::restoreIgnoresEmptyAndForeignRecords_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("log");

    const QByteArray defaults = VNRAWSettingsRecord().Serialize();
    QByteArray tag20 = defaults;
    // The last character of the tag: "1.0" becomes "2.0".
    tag20[4 + 2 * 29 + 1] = '2';
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("tag ending in 2.0") << tag20 << QStringList{QStringLiteral("Unpack data error.")};
    // Drops the final 8 of the 168 bytes. The tag and the earlier fields are still readable, so
    // this row catches a restore that applies fields before it knows the whole record is good.
    QTest::newRow("cut inside the last field") << defaults.left(160) << QStringList{QStringLiteral("Unpack data error.")};
    QTest::newRow("tag only") << defaults.left(68) << QStringList{QStringLiteral("Unpack data error.")};
    // The explicit length is needed because the data starts with a zero byte, which would
    // otherwise end the string. The count promises 2 bytes and only 1 follows.
    QTest::newRow("garbage") << QByteArray("\x00\x00\x00\x02\x00", 5) << QStringList{QStringLiteral("Unpack data error.")};
}

// A rejected record must leave all settings as they were, neither partly applied nor reset to the
// defaults. An empty record is skipped without a message; the other rows log exactly one.
void tst_RawProcessor::restoreIgnoresEmptyAndForeignRecords()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, log);

    FakeRAWProcessor processor;
    RawChangeEveryParameter(processor);
    const QByteArray before = processor.SaveSettings();
    // Created after the setup and just before the restore, so the messages compared below are
    // those of the restore.
    VarnexTestLog capture;
    processor.RestoreSettings(record);
    QCOMPARE(VarnexTestLog::Messages(), log);
    QCOMPARE(processor.SaveSettings(), before);
}

void tst_RawProcessor::switchesAreOnForAnyNonZero()
{
    QByteArray record = VNRAWSettingsRecord().Serialize();
    // The two switches are stored as 32-bit integers at offsets 136 and 148. Writing 7 tells a
    // test for non-zero apart from a comparison with 1.
    qToBigEndian<qint32>(7, record.data() + 136);
    qToBigEndian<qint32>(7, record.data() + 148);
    FakeRAWProcessor processor;
    processor.RestoreSettings(record);
    QVERIFY(processor.Settings().m_noiseReduction);
    QVERIFY(processor.Settings().m_aberrations);
    // Written back as 1.
    QCOMPARE(processor.SaveSettings().mid(136, 4).toHex(), QByteArray("00000001"));
    QCOMPARE(processor.SaveSettings().mid(148, 4).toHex(), QByteArray("00000001"));
}

void tst_RawProcessor::scaleFollowsTheMode()
{
    FakeRAWProcessor processor;
    QCOMPARE(processor.Mode(), 3);
    QCOMPARE(processor.GetScale(), 1);
    // The scale follows the mode at once, before any run, while the image changes only with the
    // next Process.
    processor.SetMode(7);
    QCOMPARE(processor.GetScale(), 2);
    processor.Process();
    QCOMPARE(processor.GetStatus(), 0);
    // A development at half size halves the visible size, rounded up.
    QCOMPARE(processor.GetWidth(), 150);
    QCOMPARE(processor.GetHeight(), 101);
    QCOMPARE(processor.GetImage().GetSize(), QSize(150, 101));
    QCOMPARE(processor.GetRawWidth(), 320);
    processor.SetMode(3);
    QCOMPARE(processor.GetScale(), 1);
    processor.Process();
    QCOMPARE(processor.GetImage().GetSize(), QSize(300, 201));
    QCOMPARE(processor.GetWidth(), 300);
}

void tst_RawProcessor::presetsAndTheirLimits()
{
    FakeRAWProcessor processor;
    // The presets come from the file, so there are none before the first run.
    QCOMPARE(processor.GetWhiteBalancePresetCount(), 0);
    processor.Process();
    const int count = processor.GetWhiteBalancePresetCount();
    QCOMPARE(count, 2);
    QCOMPARE(processor.GetWhiteBalancePresetName(1), QStringLiteral("5500 K"));
    double r = -1.0, g = -1.0, b = -1.0;
    QVERIFY(processor.GetWhiteBalancePreset(1, r, g, b));
    QCOMPARE(r, 2.0);
    QCOMPARE(g, 1.0);
    QCOMPARE(b, 1.5);

    // The outputs are set to -1 again so that the checks below can show that a refused index, one
    // past the end or negative, leaves them untouched.
    r = g = b = -1.0;
    QCOMPARE(processor.GetWhiteBalancePresetName(count), QString());
    QVERIFY(!processor.GetWhiteBalancePreset(count, r, g, b));
    QVERIFY(!processor.GetWhiteBalancePreset(-1, r, g, b));
    QCOMPARE(r, -1.0);
    QCOMPARE(g, -1.0);
    QCOMPARE(b, -1.0);
}

void tst_RawProcessor::asShotWhiteBalance_data()
{
    QTest::addColumn<double>("recordedRed");
    QTest::addColumn<double>("recordedGreen");
    QTest::addColumn<double>("recordedBlue");
    QTest::addColumn<bool>("result");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");

    // The triple is divided by its green value: 4/2, 2/2 and 3/2 give 2, 1 and 1.5.
    QTest::newRow("4 2 3") << 4.0 << 2.0 << 3.0 << true << 2.0 << 1.0 << 1.5;
    // A false result still fills in the outputs, so a caller has to look at the return value and
    // not at the numbers.
    QTest::newRow("1 1 5.5") << 1.0 << 1.0 << 5.5 << false << 1.0 << 1.0 << 5.5;
    // Nothing recorded: the daylight multipliers 2.2, 1.0, 1.3.
    QTest::newRow("zero falls back to daylight") << 0.0 << 1.0 << 1.0 << true << 2.2 << 1.0 << 1.3;
}

void tst_RawProcessor::asShotWhiteBalance()
{
    QFETCH(double, recordedRed);
    QFETCH(double, recordedGreen);
    QFETCH(double, recordedBlue);
    QFETCH(bool, result);
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);

    FakeRAWProcessor processor;
    // Set before the first call, since the as-shot balance can be asked for without a run.
    processor.m_recordedMultipliers = {{recordedRed, recordedGreen, recordedBlue}};
    double r = -1.0, g = -1.0, b = -1.0;
    QCOMPARE(processor.GetAsShotWhiteBalance(r, g, b), result);
    QCOMPARE(r, red);
    QCOMPARE(g, green);
    QCOMPARE(b, blue);

    // Developing as shot applies them.
    processor.Process();
    r = g = b = -1.0;
    QCOMPARE(processor.GetAppliedWhiteBalance(r, g, b), result);
    QCOMPARE(r, red);
    QCOMPARE(b, blue);
}

void tst_RawProcessor::runOpensOnceAndDevelopsEachTime()
{
    FakeRAWProcessor processor;
    QCOMPARE(processor.GetVendor(), QStringLiteral("Unknown"));
    QCOMPARE(processor.GetISO(), 0.0);
    QVERIFY(processor.GetImage().IsEmpty());

    processor.Process();
    QCOMPARE(processor.m_opens, 1);
    QCOMPARE(processor.m_developments, 1);
    QCOMPARE(processor.GetVendor(), QStringLiteral("Fake Camera Co."));
    QCOMPARE(processor.GetModel(), QStringLiteral("Model 1"));
    QCOMPARE(processor.GetISO(), 200.0);
    QCOMPARE(processor.GetImage().GetSize(), QSize(300, 201));

    processor.SetWhiteBalanceMode(3);
    processor.SetCustomWhiteBalance(3.0, 1.5, 6.0);
    // Reset keeps both the settings and the unpacked data: the next run develops with the custom
    // balance without opening the file again. The triple 3, 1.5, 6 is divided by its green 1.5,
    // giving 2, 1, 4.
    processor.Reset();
    processor.Process();
    QCOMPARE(processor.m_opens, 1);
    QCOMPARE(processor.m_developments, 2);
    double r = 0.0, g = 0.0, b = 0.0;
    QVERIFY(processor.GetAppliedWhiteBalance(r, g, b));
    QCOMPARE(r, 2.0);
    QCOMPARE(g, 1.0);
    QCOMPARE(b, 4.0);

    // Developing alone does nothing before the file is unpacked again.
    processor.Clear();
    QVERIFY(processor.GetImage().IsEmpty());
    processor.SetMode(2);
    processor.Process();
    QCOMPARE(processor.m_developments, 2);
    processor.SetMode(3);
    processor.Process();
    QCOMPARE(processor.m_opens, 2);
    QCOMPARE(processor.GetVendor(), QStringLiteral("Fake Camera Co."));
}

void tst_RawProcessor::failuresAndCancelLeaveTheirStatus()
{
    FakeRAWProcessor broken;
    // A failed open ends the run before development, and its code stays readable through GetStatus
    // until Reset sets it back to 0.
    broken.m_openStatus = 32;
    broken.Process();
    QCOMPARE(broken.GetStatus(), 32);
    QCOMPARE(broken.m_developments, 0);
    QCOMPARE(broken.GetVendor(), QStringLiteral("Unknown"));
    broken.Reset();
    QCOMPARE(broken.GetStatus(), 0);

    FakeRAWProcessor processor;
    // Cancels from inside the development step, the point where a run has already opened the file
    // but has no finished image. The run must end with status 1 and no image.
    processor.m_duringDevelopment = [](FakeRAWProcessor& p) { p.Cancel(); };
    processor.Process();
    QVERIFY(processor.IsCancelled());
    QCOMPARE(processor.GetStatus(), 1);
    QVERIFY(processor.GetImage().IsEmpty());
    processor.Reset();
    QVERIFY(!processor.IsCancelled());
    // Without removing the hook the next run would cancel itself again, hiding whether Reset made
    // the processor usable.
    processor.m_duringDevelopment = nullptr;
    processor.Process();
    QCOMPARE(processor.GetStatus(), 0);
    QCOMPARE(processor.GetImage().GetSize(), QSize(300, 201));

    // The preview is read only while the raw data is not unpacked.
    FakeRAWProcessor preview;
    preview.m_fileThumbnail = QImage(8, 6, QImage::Format_RGB32);
    preview.ReadThumbnail();
    QCOMPARE(preview.GetThumbnail().size(), QSize(8, 6));
    FakeRAWProcessor noPreview;
    noPreview.m_thumbnailStatus = 128;
    noPreview.ReadThumbnail();
    QCOMPARE(noPreview.GetStatus(), 128);
    QVERIFY(noPreview.GetThumbnail().isNull());
}

VARNEX_TEST_MAIN(tst_RawProcessor)
#include "tst_rawprocessor.moc"
