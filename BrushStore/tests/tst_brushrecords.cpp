// The brushes' stored records: the bytes of the defaults, round trips of every
// field and flag, records offered to the wrong kind, pictures in pixmap
// records, unsuitable devices, and values outside the setters' ranges.
#include "BrushStoreFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <climits>
#include <cmath>
#include <limits>

using BrushStoreTest::LoadedBrushStore;

namespace
{
// Tests stored records by writing brushes to memory, in places patching or cutting the bytes, and
// reading them into another brush. A round record is a 20-byte tag, six big-endian doubles from
// offset 20, three 32-bit integers from 68, the name's byte length at 80, the UTF-16 name from 84
// and four bytes of flags. A soft round record has a 24-byte tag, which moves its offsets up by 4.
// A pixmap record is a round record followed by a second tag, a picture and a ratio. The tests use
// these offsets as plain numbers, so they depend on this layout.
QByteArray RecordsWrite(const IBrush* brush)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A refused write comes back as a text that matches no record, so the caller's comparison
    // fails instead of passing on two empty arrays.
    if (!brush->Serialize(&buffer))
        return QByteArray("failed");
    return bytes;
}

// Reads from a copy of the bytes and reports through position where the brush stopped, so that a
// caller can tell whether the record was used up exactly.
bool RecordsRead(IBrush* brush, const QByteArray& bytes, qint64* position = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool ok = brush->Deserialize(&buffer);
    if (position)
        *position = buffer.pos();
    return ok;
}

// Gives the numbers and the name values that differ from the defaults, so a field lost between
// writing and reading shows up as a default in RecordsSettings.
void RecordsSetEverything(IBrush* brush)
{
    brush->SetAngle(12.5);
    brush->SetAirbrushIntensity(0.75);
    brush->SetHardness(33);
    brush->SetRoundness(80);
    brush->SetSpacing(42);
    brush->SetSize(57);
    // The accented letter lies outside ASCII. The name has 12 UTF-16 units and so takes 24 bytes
    // in the record.
    brush->SetName(QStringLiteral("Everything \u00e9"));
    brush->SetUseAirbrush(true);
    brush->SetFlipX(true);
    brush->SetFlipY(true);
    // Roundness is on by default, so this value alone can't show that its flag travels;
    // roundTripsEveryField also turns it off and reads it again.
    brush->SetUseRoundness(true);
    BrushStoreTest::Shape(brush)->SetUseSizeDynamics(true);
    BrushStoreTest::Shape(brush)->SetSizeDynamicsSteps(6);
    BrushStoreTest::Shape(brush)->SetSizeDynamicsMinSize(25);
    BrushStoreTest::Colors(brush)->SetUseColorDynamics(true);
    BrushStoreTest::Colors(brush)->SetColorDynamicsSteps(4);
}

// The settings that a record carries, as text for comparisons.
QString RecordsSettings(IBrush* brush)
{
    IBrushShapeDynamics* shape = BrushStoreTest::Shape(brush);
    IBrushColorDynamics* colors = BrushStoreTest::Colors(brush);
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 [%10] %11%12%13%14%15%16")
        .arg(brush->GetAngle())
        .arg(brush->GetAirbrushIntensity())
        .arg(shape->GetSizeDynamicsMinSize())
        .arg(brush->GetHardness())
        .arg(brush->GetRoundness())
        .arg(brush->GetSpacing())
        .arg(brush->GetSize())
        .arg(shape->GetSizeDynamicsSteps())
        .arg(colors->GetColorDynamicsSteps())
        .arg(brush->GetName())
        .arg(int(brush->GetUseAirbrush()))
        .arg(int(shape->GetUseSizeDynamics()))
        .arg(int(colors->GetUseColorDynamics()))
        .arg(int(brush->GetFlipX()))
        .arg(int(brush->GetFlipY()))
        .arg(int(brush->GetUseRoundness()));
}

// QDataStream writes a double as 8 big-endian bytes by default, the form in which the records hold
// it, so the result can be pasted straight into one.
QByteArray RecordsDouble(double value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

// Four big-endian bytes, used for sizes, step counts, lengths and flags, and for the fields of a
// PNG header, which have the same byte order.
QByteArray RecordsInt(qint32 value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

// The round record of a default round brush written by hand.
QByteArray RecordsDefaultBytes(const char* tag, const QString& name)
{
    // For the round brush this adds up to 20 for the tag, 48 for the doubles, 12 for the integers,
    // 4 for the length, 22 for the 11 letters and 4 for the flags: 110 bytes.
    QByteArray bytes(tag);
    // In record order: angle, airbrush intensity, final size of the size dynamics, hardness,
    // roundness and spacing.
    for (double value : {0.0, 0.5, 0.0, 100.0, 100.0, 10.0})
        bytes += RecordsDouble(value);
    bytes += RecordsInt(16) + RecordsInt(0) + RecordsInt(0);
    // The length counts bytes, not characters, and the high byte of each character goes first, as
    // in a QString written by QDataStream.
    bytes += RecordsInt(name.size() * 2);
    for (QChar c : name)
        bytes += QByteArray(1, char(c.unicode() >> 8)) + QByteArray(1, char(c.unicode() & 0xFF));
    // 32 is one set bit, the flag for roundness, which is the one that a new brush has on.
    bytes += RecordsInt(32);
    return bytes;
}

// The part that follows the round record in a pixmap record. Append keeps the tag that is already
// in the array, and the fixed stream version pins the form in which the picture is written.
QByteArray RecordsPixmapPart(const QImage& picture, double ratio)
{
    QByteArray bytes("VNPixmapBrush 1.00000");
    QDataStream stream(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    stream.setVersion(QDataStream::Qt_5_5);
    stream << picture << ratio;
    return bytes;
}
} // namespace

class tst_brushrecords : public QObject
{
    Q_OBJECT

private slots:
    void goldenDefaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("round: 110 bytes")
            << BrushStoreTest::RoundKind << RecordsDefaultBytes("VNRoundBrush 1.00000", QStringLiteral("Round brush"));
        QTest::newRow("soft round: 124 bytes")
            << BrushStoreTest::SoftRoundKind
            << RecordsDefaultBytes("VNSoftRoundBrush 1.00000", QStringLiteral("Soft round brush"));
    }
    void goldenDefaults()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, expected);
        LoadedBrushStore store;
        const QByteArray bytes = RecordsWrite(store.Make(kind));
        // Compared as hex so that a failure prints readable bytes instead of raw binary.
        QCOMPARE(bytes.toHex(), expected.toHex());
        QCOMPARE(bytes.size(), kind == BrushStoreTest::RoundKind ? 110 : 124);
        // The flags end the record, so these four bytes are the 32 that RecordsDefaultBytes puts
        // last.
        QCOMPARE(bytes.right(4), QByteArray::fromHex("00000020"));
    }

    void roundTripsEveryField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("round") << BrushStoreTest::RoundKind;
        QTest::newRow("pixmap") << BrushStoreTest::PixmapKind;
        QTest::newRow("soft round") << BrushStoreTest::SoftRoundKind;
    }
    void roundTripsEveryField()
    {
        QFETCH(QString, kind);
        LoadedBrushStore store;
        IBrush* source = store.Make(kind);
        if (IPixmapBrush* pixmap = BrushStoreTest::Pixmap(source))
        {
            QImage picture(60, 30, QImage::Format_ARGB32);
            // Each channel stays within a byte: red reaches 236, green 232, and alpha falls from
            // 255 to 196. Colours change along both axes, so moved or swapped pixels would differ,
            // and the 60 x 30 shape gives a ratio other than 1.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 60; ++x)
                    picture.setPixel(x, y, qRgba(x * 4, y * 8, 0, 255 - x));
            // The picture has to go in before the settings: taking one also sets the size, here to
            // its longer side of 60, and that would replace the 57 set by RecordsSetEverything.
            pixmap->SetImage(picture);
        }
        RecordsSetEverything(source);
        const QByteArray bytes = RecordsWrite(source);
        // All six flags are set.
        const int flagsAt = (kind == BrushStoreTest::SoftRoundKind ? 88 : 84) + source->GetName().size() * 2;
        // The flags follow the name. With its 24 bytes they lie at 108 in round and pixmap records
        // and at 112 in soft round ones. Hex 3f is the six lowest bits.
        QCOMPARE(bytes.mid(flagsAt, 4), QByteArray::fromHex("0000003f"));

        IBrush* target = store.Make(kind);
        qint64 position = 0;
        QVERIFY(RecordsRead(target, bytes, &position));
        // The reader must stop exactly at the end of its record, because preset files hold several
        // records one after another.
        QCOMPARE(position, qint64(bytes.size()));
        QCOMPARE(RecordsSettings(target), RecordsSettings(source));
        // Writing the copy again must give the same bytes, which for a pixmap brush also covers
        // the picture and its ratio.
        QCOMPARE(RecordsWrite(target), bytes);
        QCOMPARE(target->GetImage(), source->GetImage());
        QCOMPARE(target->GetShape().boundingRect(), source->GetShape().boundingRect());

        // Flags off read back off.
        target->SetFlipX(false);
        target->SetUseRoundness(false);
        IBrush* again = store.Make(kind);
        QVERIFY(RecordsRead(again, RecordsWrite(target)));
        // FlipY was left on, so this also shows that clearing two flags does not disturb a
        // neighbouring one.
        QVERIFY(!again->GetFlipX() && !again->GetUseRoundness() && again->GetFlipY());
    }

    // The columns tell apart two kinds of failure. A wrong first tag leaves the reader as it was,
    // while a pixmap brush given a round record has already taken the settings when it misses the
    // second tag.
    void crossKinds_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("settingsTaken");
        QTest::newRow("soft round record to a round brush") << BrushStoreTest::SoftRoundKind << BrushStoreTest::RoundKind << false << false;
        QTest::newRow("round record to a soft round brush") << BrushStoreTest::RoundKind << BrushStoreTest::SoftRoundKind << false << false;
        QTest::newRow("round record to a pixmap brush: settings, then no pixmap tag")
            << BrushStoreTest::RoundKind << BrushStoreTest::PixmapKind << false << true;
        // A pixmap record begins with a complete round record under the round tag, so a round
        // brush reads that part with success and ignores the rest.
        QTest::newRow("pixmap record to a round brush: its round part") << BrushStoreTest::PixmapKind << BrushStoreTest::RoundKind << true << true;
        QTest::newRow("pixmap record to a soft round brush") << BrushStoreTest::PixmapKind << BrushStoreTest::SoftRoundKind << false << false;
        QTest::newRow("soft round record to a pixmap brush") << BrushStoreTest::SoftRoundKind << BrushStoreTest::PixmapKind << false << false;
    }
    void crossKinds()
    {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        QFETCH(bool, read);
        QFETCH(bool, settingsTaken);
        LoadedBrushStore store;
        IBrush* source = store.Make(writer);
        RecordsSetEverything(source);
        IBrush* target = store.Make(reader);
        // Taken before the read, because a refused record must leave just these values behind.
        const QString before = RecordsSettings(target);
        QCOMPARE(RecordsRead(target, RecordsWrite(source)), read);
        QCOMPARE(RecordsSettings(target), settingsTaken ? RecordsSettings(source) : before);
    }

    void pixmapRecordPictures_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QSize>("tip");
        // The ratio is width over height: 600 / 200 = 3, which makes a tip 300 wide and 300 / 3 =
        // 100 high.
        QTest::newRow("600 x 200: fitted to 300 x 100, ratio kept") << QSize(600, 200) << 3.0 << true << QSize(300, 100);
        // The picture's own ratio is 3, but the stored 2 wins: 300 / 2 = 150. Reading does not
        // work the ratio out again from the picture.
        QTest::newRow("stored ratio kept as read") << QSize(600, 200) << 2.0 << true << QSize(300, 150);
        QTest::newRow("null picture fails") << QSize() << 1.0 << false << QSize();
        // These two rows sit on either side of the limit: a side of 2500 pixels is accepted and
        // one of 2501 is not. At ratio 250 the height would be 1.2, and the tip gets 1 pixel.
        QTest::newRow("2500 x 10 is read") << QSize(2500, 10) << 250.0 << true << QSize(300, 1);
        QTest::newRow("2501 x 10 fails before decoding") << QSize(2501, 10) << 250.1 << false << QSize();
    }
    void pixmapRecordPictures()
    {
        QFETCH(QSize, picture);
        QFETCH(double, ratio);
        QFETCH(bool, read);
        QFETCH(QSize, tip);
        LoadedBrushStore store;
        QImage image;
        // An invalid QSize leaves the image null, which is what the null picture row stores.
        if (picture.isValid())
        {
            image = QImage(picture, QImage::Format_ARGB32);
            image.fill(Qt::black);
        }
        const QByteArray bytes = RecordsWrite(store.Make(BrushStoreTest::RoundKind)) + RecordsPixmapPart(image, ratio);
        IBrush* brush = store.Make(BrushStoreTest::PixmapKind);
        QCOMPARE(RecordsRead(brush, bytes), read);
        if (!read)
            return;
        // The round record in front carries the default size of 16, so the size is raised after
        // reading to make the ratio visible in the tip.
        brush->SetSize(300);
        QCOMPARE(brush->GetImage().size(), tip);
    }

    void hugeDeclaredPictureFails()
    {
        // A PNG header declaring 20000 x 20000 with a few bytes of data.
        QImage small(4, 4, QImage::Format_ARGB32);
        small.fill(Qt::black);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(small.save(&buffer, "PNG"));
        }
        // Width and height live at 16 and 20 of the PNG, inside the IHDR
        // chunk whose CRC covers bytes 12 to 28.
        png.replace(16, 8, RecordsInt(20000) + RecordsInt(20000));
        LoadedBrushStore store;
        // Put together by hand, as a stream could not write an altered PNG. The 1 is the marker
        // that QDataStream places before a picture that is not null; the PNG and the ratio follow
        // it.
        QByteArray bytes = RecordsWrite(store.Make(BrushStoreTest::RoundKind)) + "VNPixmapBrush 1.00000" + RecordsInt(1)
            + png + RecordsDouble(1.0);
        IBrush* brush = store.Make(BrushStoreTest::PixmapKind);
        QVERIFY(!RecordsRead(brush, bytes));
    }

    void unsuitableDevices_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("round") << BrushStoreTest::RoundKind;
        QTest::newRow("pixmap") << BrushStoreTest::PixmapKind;
        QTest::newRow("soft round") << BrushStoreTest::SoftRoundKind;
    }
    void unsuitableDevices()
    {
        QFETCH(QString, kind);
        LoadedBrushStore store;
        IBrush* brush = store.Make(kind);
        // Each expected message must be announced before the call that logs it, and an announced
        // message that never comes fails the test. The pattern is anchored at its end alone, so a
        // prefix in the log does not matter.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Can't serialize to null device\\.$")));
        QVERIFY(!brush->Serialize(nullptr));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Can't deserialize to null device\\.$")));
        QVERIFY(!brush->Deserialize(nullptr));

        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("IO Device not provide write functionality\\.$")));
        QVERIFY(!brush->Serialize(&readOnly));
        QBuffer writeOnly;
        writeOnly.open(QIODevice::WriteOnly);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("IO Device not provide read functionality\\.$")));
        QVERIFY(!brush->Deserialize(&writeOnly));

        // A file that cannot take a byte: the tag is not written whole.
        QFile full(QStringLiteral("/dev/full"));
        // Opening this Linux device succeeds but writing to it reports a full disk. Unbuffered
        // makes the error appear in the write itself and not in a later flush. Where the device
        // can't be opened, the check is skipped.
        if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QVERIFY(!brush->Serialize(&full));

        // Cut records: false, whatever was read stays.
        const QByteArray bytes = RecordsWrite(brush);
        // In a round record the cuts fall before the tag, inside it, inside a double, inside the
        // size, inside the name's length and one byte before the end. Each cut gets a new brush,
        // since a failed read can leave values behind.
        for (int cut : {0, 10, 30, 70, 82, int(bytes.size()) - 1})
            QVERIFY2(!RecordsRead(store.Make(kind), bytes.left(cut)), qPrintable(QString::number(cut)));
    }

    void outOfRangeValuesKept_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("value");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const char* names[] = {"angle", "airbrush", "final size", "hardness", "roundness", "spacing"};
        // The six doubles lie side by side after a 20-byte tag. Hardness is field 3, for example,
        // so it starts at 20 + 3 * 8 = 44, the offset that the hardness 150 row also uses.
        for (int field = 0; field < 6; ++field)
            for (double value : {nan, inf, -inf, 1e300, -1e300})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(names[field])).arg(value)))
                    << 20 + field * 8 << RecordsDouble(value);
        QTest::newRow("hardness 150") << 44 << RecordsDouble(150);
        QTest::newRow("size -1") << 68 << RecordsInt(-1);
        QTest::newRow("size INT_MAX") << 68 << RecordsInt(INT_MAX);
        QTest::newRow("size steps -3") << 72 << RecordsInt(-3);
        QTest::newRow("colour steps -3") << 76 << RecordsInt(-3);
    }
    void outOfRangeValuesKept()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, value);
        LoadedBrushStore store;
        for (const QString& kind : {BrushStoreTest::RoundKind, BrushStoreTest::PixmapKind, BrushStoreTest::SoftRoundKind})
        {
            IBrush* source = store.Make(kind);
            // With the default of no steps the size would not change from step to step. Four steps
            // down to 50 percent make GetSizeAtStep really calculate with the patched values.
            BrushStoreTest::Shape(source)->SetSizeDynamicsSteps(4);
            BrushStoreTest::Shape(source)->SetSizeDynamicsMinSize(50);
            QByteArray bytes = RecordsWrite(source);
            // The offsets in the rows count from a 20-byte tag, and the soft round tag is 4 bytes
            // longer.
            const int shift = kind == BrushStoreTest::SoftRoundKind ? 4 : 0;
            bytes.replace(offset + shift, value.size(), value);
            IBrush* brush = store.Make(kind);
            QVERIFY(RecordsRead(brush, bytes));
            // Read as written: the record writes the same bytes back.
            QCOMPARE(RecordsWrite(brush).mid(offset + shift, value.size()).toHex(), value.toHex());
            // Everything drawn from them is defined.
            brush->GetShape();
            // The results are dropped; the calls just have to return with these values in place.
            // Previews are limited to 128 pixels, so a size of INT_MAX does not ask for a huge
            // picture.
            brush->GetIcon(Qt::black);
            brush->GetPixmap(Qt::red);
            // Covers a step before the first, the steps 0 to 4 and one past the last.
            for (int step = -1; step < 6; ++step)
                BrushStoreTest::Shape(brush)->GetSizeAtStep(step);
        }
    }

    void hardnessReadAs150()
    {
        LoadedBrushStore store;
        QByteArray bytes = RecordsWrite(store.Make(BrushStoreTest::RoundKind));
        bytes.replace(44, 8, RecordsDouble(150));
        IBrush* brush = store.Make(BrushStoreTest::RoundKind);
        QVERIFY(RecordsRead(brush, bytes));
        // Reading stores the value as it is, while the setter further down limits the same 150 to
        // 100.
        QCOMPARE(brush->GetHardness(), 150.0);
        QCOMPARE(brush->GetImage().size(), QSize(16, 16));
        brush->SetHardness(150);
        QCOMPARE(brush->GetHardness(), 100.0);

        // A soft round tip at hardness 150 draws smaller than its size.
        QByteArray soft = RecordsWrite(store.Make(BrushStoreTest::SoftRoundKind));
        soft.replace(48, 8, RecordsDouble(150));
        IBrush* softBrush = store.Make(BrushStoreTest::SoftRoundKind);
        softBrush->SetSize(100);
        QVERIFY(RecordsRead(softBrush, soft));
        // The record has just put the size back to 16, so it must be set again before the tip is
        // measured.
        softBrush->SetSize(100);
        // The expected soft round sizes fit a factor of 1.43 - 0.43 * hardness / 100, cut to whole
        // pixels. At 150 that is 0.785, so size 100 is drawn at 78.
        QCOMPARE(softBrush->GetImage().size(), QSize(78, 78));
    }
};

VARNEX_TEST_MAIN(tst_brushrecords)
#include "tst_brushrecords.moc"
