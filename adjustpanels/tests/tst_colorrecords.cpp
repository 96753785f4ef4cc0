// The records of tint, photo filter, colorize, black and white, threshold,
// colour enhancer and colour temperature, one table over the seven: their
// bytes and lengths, values read back as written (extreme ones included), and
// damaged records (cut at every offset, one tag character changed, another
// version, foreign tags) read as the defaults with the record's one error line
// and the tag's bytes consumed; a device that takes nothing gives the write
// line.
#include "ColorAdjustmentSupport.h"
#include "KLBlackAndWhiteWidget.h"
#include "KLColorEnhancerWidget.h"
#include "KLColorizeWidget.h"
#include "KLPhotoFilterWidget.h"
#include "KLTemperatureWidget.h"
#include "KLThresholdWidget.h"
#include "KLTintWidget.h"

#include <QtCore/QBuffer>
#include <QtTest/QtTest>

#include <climits>
#include <cmath>
#include <limits>

namespace
{
using ColorAdjustmentTest::BytesOf;
using ColorAdjustmentTest::LogLines;
using ColorAdjustmentTest::RecordOf;

// What a row needs of one record kind.
struct RecordKind
{
    // The record's leading bytes, version included. Its size is also how many bytes a read takes
    // before it refuses a foreign record.
    QByteArray tag;
    QString path;
    // The text of the error line, built from a name that can differ from the key in RecordKinds:
    // "black and white" logs "Read BlackAndWhite data error."
    QString readText;
    QString writeText;
    // The functions hide the Params type, so one table and one test body can serve all the kinds.
    std::function<QByteArray()> defaults;
    // Reads the bytes with operator>> and writes what it got with operator<<;
    // pos receives how many bytes the read consumed.
    std::function<QByteArray(const QByteArray&, qint64&)> reread;
    std::function<bool(QDataStream&)> writeDefaults;
    std::function<void(QDataStream&)> writeWithOperator;
};

// Binds one Params type to its tag and log texts. The lambdas capture nothing, since the type
// comes from the template argument, so the RecordKind can be copied and kept after this returns.
template <class Params>
RecordKind RecordKindOf(const char* tag, const char* path, const char* name)
{
    RecordKind kind;
    kind.tag = tag;
    kind.path = QString::fromLatin1(path);
    kind.readText = QStringLiteral("Read %1 data error.").arg(QLatin1String(name));
    kind.writeText = QStringLiteral("Write %1 data error.").arg(QLatin1String(name));
    kind.defaults = [] { return BytesOf(Params()); };
    kind.reread = [](const QByteArray& bytes, qint64& pos) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        // Starts from fresh defaults, so this path cannot show whether a refused read clears older
        // values; refusedGivesDefaults covers that.
        Params params;
        in >> params;
        // The position in the buffer, not the size of the result: with "zz" after a threshold
        // record the buffer holds 25 bytes and this must give 23.
        pos = buffer.pos();
        return BytesOf(params);
    };
    kind.writeDefaults = [](QDataStream& stream) { return Params().Write(stream); };
    kind.writeWithOperator = [](QDataStream& stream) { stream << Params(); };
    return kind;
}

// Callers take cbegin() and cend() in separate calls, which is valid only because both refer to
// the one static map. QMap sorts by key, so rows come out in alphabetical order, not in the order
// below. Indexing the const map returns a copy, and an unknown name gives an empty RecordKind
// whose functions throw when called.
const QMap<QString, RecordKind>& RecordKinds()
{
    static const QMap<QString, RecordKind> kinds = {
        {"tint", RecordKindOf<KLTintWidget::Params>("VNTint 1.00000", "src/KLTintWidget", "tint")},
        {"photo filter",
         RecordKindOf<KLPhotoFilterWidget::Params>("VNPhotoFilter 1.00000", "src/KLPhotoFilterWidget", "photo filter")},
        {"colorize",
         RecordKindOf<KLColorizeWidget::Params>("VNColorizeFilter 1.00000", "src/KLColorizeWidget", "colorize")},
        {"black and white", RecordKindOf<KLBlackAndWhiteWidget::Params>("VNBlackAndWhite 1.00000",
                                                                        "src/KLBlackAndWhiteWidget", "BlackAndWhite")},
        {"threshold",
         RecordKindOf<KLThresholdWidget::Params>("VNThreshold 1.00000", "src/KLThresholdWidget", "threshold")},
        {"colour enhancer", RecordKindOf<KLColorEnhancerWidget::Params>(
                                "VNColorEnhancer 1.00000", "src/KLColorEnhancerWidget", "color enhancer")},
        {"temperature",
         RecordKindOf<KLTemperatureWidget::Params>("VNTemperature 1.00000", "src/KLTemperatureWidget", "temperature")},
    };
    return kinds;
}

// A QColor as the stream writes it: colour model, then alpha, red, green, blue, pad.
QByteArray RecordColor(int model, int a, int r, int g, int b, int pad = 0)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // One byte and five big-endian 16-bit values, 11 bytes in all. For the HSL model the three
    // slots after alpha carry hue, saturation and lightness instead.
    stream << qint8(model) << quint16(a) << quint16(r) << quint16(g) << quint16(b) << quint16(pad);
    return bytes;
}

QByteArray RecordRgb(int r, int g, int b)
{
    // Multiplying by 0x101 repeats the byte in both halves of the 16-bit channel, as QColor stores
    // 8-bit values: 5 becomes 0x0505 and 255 becomes 0xFFFF.
    return RecordColor(1, 0xFFFF, r * 0x101, g * 0x101, b * 0x101);
}

// Four big-endian bytes for each field and no count in front, so {75, 0} gives 0000004b00000000.
QByteArray RecordInts(const QVector<qint32>& fields)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 field : fields)
        stream << field;
    return bytes;
}

// Eight bytes for each field at the stream's default double precision. A float member streamed
// this way is widened first, so expected values have to be written as double(0.333f), not 0.333.
QByteArray RecordDoubles(const QVector<double>& fields)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (double field : fields)
        stream << field;
    return bytes;
}

// A good record of each kind, with values other than the defaults.
QByteArray RecordSample(const QString& kind)
{
    const QByteArray tag = RecordKinds()[kind].tag;
    if (kind == "tint")
        return tag + RecordRgb(1, 2, 3) + RecordRgb(250, 251, 252) + RecordInts({40, 3});
    if (kind == "photo filter")
        return tag + RecordRgb(0x1D, 0xCB, 0xEA) + RecordInts({80});
    if (kind == "colorize")
        return tag + RecordRgb(10, 200, 30) + RecordInts({60});
    // These weights are exact in binary, so reading them into floats and writing them back gives
    // the same bytes.
    if (kind == "black and white")
        return tag + RecordInts({5}) + RecordDoubles({double(0.25f), double(0.5f), double(0.125f)});
    if (kind == "threshold")
        return tag + RecordInts({200});
    if (kind == "colour enhancer")
        return tag + RecordInts({70, 30});
    return tag + RecordInts({3000, -20, 80});
}

// The record with one character of its tag changed.
QByteArray RecordWithTagCharacter(const QByteArray& record, int index)
{
    QByteArray changed = record;
    // A character that is already 'x' becomes 'y', so the result differs from the input at
    // whichever index is chosen. The length stays the same.
    changed[index] = changed[index] == 'x' ? 'y' : 'x';
    return changed;
}

// A device that refuses every byte.
class RecordClosedDevice : public QIODevice
{
public:
    // The device has to be open for writing, or QIODevice would reject the write itself and
    // writeData would not be reached.
    RecordClosedDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};
} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. The expected bytes are spelled out by the Record helpers or as
// hex, apart from the defaults, which written pins and the read rows then reuse through BytesOf.
class TestColorRecords : public QObject
{
    Q_OBJECT
private slots:
    void written_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("length");

        // The length is given as a number of its own, so an error shared by the helpers and the
        // writer still shows: 14 for the tag, 11 for each colour and 4 for each integer make 44.
        QTest::newRow("tint defaults")
            << "tint" << BytesOf(KLTintWidget::Params())
            << QByteArray("VNTint 1.00000") + RecordRgb(5, 6, 8) + RecordRgb(170, 209, 255) + RecordInts({75, 0})
            << 44;
        // The colour is given as raw hex, which pins the layout without RecordColor: model 1,
        // alpha ffff, then eb, b1 and 13 doubled, then the pad.
        QTest::newRow("photo filter defaults")
            << "photo filter" << BytesOf(KLPhotoFilterWidget::Params())
            << QByteArray("VNPhotoFilter 1.00000") + QByteArray::fromHex("01ffffebebb1b113130000") +
                   RecordInts({50})
            << 36;
        QTest::newRow("colorize defaults")
            << "colorize" << BytesOf(KLColorizeWidget::Params())
            << QByteArray("VNColorizeFilter 1.00000") + QByteArray::fromHex("01ffffffffd2d2ffff0000") +
                   RecordInts({25})
            << 39;
        // The low 29 bits of each double are zero because the weights are floats widened on
        // writing; a weight held as a double 0.333 would give other bytes.
        QTest::newRow("black and white defaults: mode first, 0.333 as a double")
            << "black and white" << BytesOf(KLBlackAndWhiteWidget::Params())
            << QByteArray("VNBlackAndWhite 1.00000") + QByteArray(4, '\0') +
                   QByteArray::fromHex("3fd54fdf400000003fd54fdf400000003fd54fdf40000000")
            << 51;
        QTest::newRow("threshold defaults")
            << "threshold" << BytesOf(KLThresholdWidget::Params())
            << QByteArray("VNThreshold 1.00000") + QByteArray::fromHex("00000080") << 23;
        QTest::newRow("colour enhancer defaults")
            << "colour enhancer" << BytesOf(KLColorEnhancerWidget::Params())
            << QByteArray("VNColorEnhancer 1.00000") + QByteArray::fromHex("0000006400000064") << 31;
        // Both defaults are 100, so the row above cannot tell the two fields apart. With 30 and 70
        // the order shows: 0x46 (70, affected) comes before 0x1e (30, amount).
        KLColorEnhancerWidget::Params enhancer;
        enhancer.amount = 30;
        enhancer.affected = 70;
        QTest::newRow("colour enhancer: affected before amount")
            << "colour enhancer" << BytesOf(enhancer)
            << QByteArray("VNColorEnhancer 1.00000") + QByteArray::fromHex("000000460000001e") << 31;
        // The three integers are 0x1964 = 6500, then 0, then 0x32 = 50.
        QTest::newRow("temperature defaults")
            << "temperature" << BytesOf(KLTemperatureWidget::Params())
            << QByteArray("VNTemperature 1.00000") + QByteArray::fromHex("000019640000000000000032") << 33;
        // Values outside the usual ranges are written as they are, neither clamped nor refused,
        // and the type goes after the amount.
        KLTintWidget::Params tint;
        tint.type = KLTintWidget::Type(9);
        tint.amount = INT_MIN;
        QTest::newRow("tint type 9, amount INT_MIN")
            << "tint" << BytesOf(tint)
            << QByteArray("VNTint 1.00000") + RecordRgb(5, 6, 8) + RecordRgb(170, 209, 255) +
                   RecordInts({INT_MIN, 9})
            << 44;
    }

    void written()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QFETCH(int, length);
        QCOMPARE(bytes, expected);
        QCOMPARE(bytes.size(), length);
        // Ties the table's tag to what the writer really puts out, since the read rows build their
        // records from that tag.
        QVERIFY(bytes.startsWith(RecordKinds()[kind].tag));
    }

    void read_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<int>("consumed");

        for (auto it = RecordKinds().cbegin(); it != RecordKinds().cend(); ++it)
        {
            const QString& kind = it.key();
            const QByteArray sample = RecordSample(kind);
            const QByteArray defaults = it->defaults();
            const QByteArray tag = it->tag;
            QTest::addRow("%s read back", qPrintable(kind)) << kind << sample << sample << false << sample.size();
            // A read must stop at the end of its own record, or whatever follows in the same
            // stream would be lost.
            QTest::addRow("%s trailing bytes left", qPrintable(kind))
                << kind << sample + "zz" << sample << false << sample.size();
            // Every length short of a full record, from 0 up. A threshold record cut at 21 has its
            // whole tag and two of its four value bytes: the read uses up all 21, and the result
            // must be the defaults, not a half-read value.
            for (int cut = 0; cut < sample.size(); ++cut)
                QTest::addRow("%s cut at %d", qPrintable(kind), cut) << kind << sample.left(cut) << defaults << true
                                                                       << cut;
            // A wrong tag stops the read before the fields: for tint the position is 14 of 44
            // bytes.
            for (int index = 0; index < tag.size(); ++index)
                QTest::addRow("%s tag character %d changed", qPrintable(kind), index)
                    << kind << RecordWithTagCharacter(sample, index) << defaults << true << tag.size();
            QByteArray version = sample;
            // The replacement has the same length, so the tag still spans tag.size() bytes and
            // only its last character differs.
            version.replace("1.00000", "1.00001");
            QTest::addRow("%s version 1.00001", qPrintable(kind)) << kind << version << defaults << true
                                                                   << tag.size();
        }
        // This kind accepts a second, shorter tag of 20 bytes, followed by the same 28 bytes of
        // fields. Writing the result back uses the 23-byte tag, so the expected bytes differ from
        // the input.
        const QByteArray bwFields = RecordInts({3}) + RecordDoubles({0.5, 0.25, 1.0});
        QTest::newRow("black and white under the desaturate tag")
            << "black and white" << QByteArray("VNDesaturate 1.00000") + bwFields
            << QByteArray("VNBlackAndWhite 1.00000") + bwFields << false << 20 + 28;
        QTest::newRow("black and white: 20 bytes of neither tag")
            << "black and white" << QByteArray("VNDesaturate 1.0000x") << BytesOf(KLBlackAndWhiteWidget::Params())
            << true << 20;
        // When the first 20 bytes are not the short tag, the read goes on to the full 23 before it
        // refuses, so three bytes of the fields are used up. The row above has only 20 bytes to
        // take.
        QTest::newRow("black and white: 20 bytes of neither tag, then fields")
            << "black and white" << QByteArray("VNDesaturate 1.0000x") + bwFields
            << BytesOf(KLBlackAndWhiteWidget::Params()) << true << 23;
        // Colorize has no second tag. Its 24-byte read takes the 18 bytes of this one and six
        // bytes of the colour.
        QTest::newRow("colorize: VNColorize alone")
            << "colorize" << QByteArray("VNColorize 1.00000") + RecordRgb(1, 2, 3) + RecordInts({60})
            << BytesOf(KLColorizeWidget::Params()) << true << 24;
        // The read takes the 19 bytes of its own tag's length, "VNTemperature 1.000", not the 21
        // of the tag that is there.
        QTest::newRow("threshold with the temperature's record")
            << "threshold" << RecordSample("temperature") << BytesOf(KLThresholdWidget::Params()) << true << 19;
        QTest::newRow("empty") << "temperature" << QByteArray() << BytesOf(KLTemperatureWidget::Params()) << true
                               << 0;

        // Values no control gives are kept as read.
        const QByteArray tintTag("VNTint 1.00000");
        // The pad of the first colour is nonzero, so the row also shows that a read and a write
        // keep it.
        const QByteArray extremeTint = tintTag + RecordColor(0, 0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x0102) +
                                       RecordColor(4, 0xFFFF, 12000, 0xFFFF, 0x8000, 0) +
                                       RecordInts({INT_MAX, INT_MIN});
        QTest::newRow("tint: Invalid and HSL colour models, INT_MAX, INT_MIN")
            << "tint" << extremeTint << extremeTint << false << extremeTint.size();
        const QByteArray bwTag("VNBlackAndWhite 1.00000");
        const QByteArray extremeBw =
            bwTag + RecordInts({-7}) +
            RecordDoubles({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e30});
        // The third weight is read into a float: 1e30 as the float nearest it.
        const QByteArray extremeBwRead =
            bwTag + RecordInts({-7}) +
            RecordDoubles({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           double(float(1e30))});
        QTest::newRow("black and white: mode -7, NaN, Inf and 1e30")
            << "black and white" << extremeBw << extremeBwRead << false << extremeBw.size();
        const QByteArray extremeTemperature = QByteArray("VNTemperature 1.00000") + RecordInts({INT_MIN, INT_MAX, -1});
        QTest::newRow("temperature INT_MIN, INT_MAX")
            << "temperature" << extremeTemperature << extremeTemperature << false << extremeTemperature.size();
        const QByteArray extremeEnhancer = QByteArray("VNColorEnhancer 1.00000") + RecordInts({INT_MAX, INT_MIN});
        QTest::newRow("colour enhancer INT_MAX, INT_MIN")
            << "colour enhancer" << extremeEnhancer << extremeEnhancer << false << extremeEnhancer.size();
    }

    void read()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QFETCH(bool, logged);
        QFETCH(int, consumed);
        const RecordKind& record = RecordKinds()[kind];
        QStringList lines;
        // No read gives this position, so a reread that failed to set it would fail the comparison
        // below.
        qint64 pos = -1;
        QByteArray reread;
        {
            LogLines log;
            reread = record.reread(bytes, pos);
            lines = log.Take();
        }
        // Comparing bytes rather than fields lets the NaN row pass, since a NaN is not equal to
        // itself.
        QCOMPARE(reread, expected);
        QCOMPARE(pos, qint64(consumed));
        if (logged)
        {
            // Has to come before first(), which needs a list that is not empty; a failed QCOMPARE
            // leaves the function here.
            QCOMPARE(lines.size(), 1);
            QVERIFY2(LogLines::IsError(lines.first(), record.path, record.readText), qPrintable(lines.first()));
        }
        else
        {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
        }
    }

    void writeRefused_data()
    {
        QTest::addColumn<QString>("kind");
        for (auto it = RecordKinds().cbegin(); it != RecordKinds().cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

    // Write is false on a read-only device and on one that takes nothing;
    // the stream operator writes the record's write line.
    void writeRefused()
    {
        QFETCH(QString, kind);
        const RecordKind& record = RecordKinds()[kind];
        RecordClosedDevice closed;
        {
            // No warning is expected in this block: the device is open for writing and fails
            // silently by returning -1.
            QDataStream stream(&closed);
            QVERIFY(!record.writeDefaults(stream));
        }
        QByteArray data;
        // The buffer works on the outer array, so the check on data below sees any byte that got
        // through.
        QBuffer readOnly(&data);
        readOnly.open(QIODevice::ReadOnly);
        QStringList lines;
        {
            // Accounts for one such warning, and the test fails if it does not come. The second
            // attempt therefore needs its own call.
            QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
            QDataStream stream(&readOnly);
            QVERIFY(!record.writeDefaults(stream));
        }
        {
            QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
            LogLines log;
            // A new stream is needed because QDataStream keeps its error status: the one used
            // above would turn the write down before reaching the device, and the expected warning
            // would not appear.
            QDataStream stream(&readOnly);
            record.writeWithOperator(stream);
            lines = log.Take();
        }
        QVERIFY(data.isEmpty());
        QCOMPARE(lines.size(), 1);
        QVERIFY2(LogLines::IsError(lines.first(), record.path, record.writeText), qPrintable(lines.first()));
    }

    // A refused record leaves the defaults, whatever the record held before.
    void refusedGivesDefaults()
    {
        KLTintWidget::Params tint;
        // One integer and one colour are moved off their defaults, so a read that returned early
        // without resetting the record would be caught.
        tint.amount = 3;
        tint.whiteTone = Qt::red;
        LogLines log;
        QDataStream stream(QByteArray("VNTint 1.00001"));
        stream >> tint;
        QCOMPARE(BytesOf(tint), BytesOf(KLTintWidget::Params()));
        QCOMPARE(log.Take().size(), 1);
    }

    // The weights each mode stands for; the custom fields only in mode 5 and
    // outside 0..5.
    void blackAndWhiteWeights_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<float>("r");
        QTest::addColumn<float>("g");
        QTest::addColumn<float>("b");
        QTest::newRow("0 average") << 0 << 0.333f << 0.333f << 0.333f;
        // Modes 1, 2 and 4 share the same weights, so these rows would not notice if those modes
        // were swapped with one another.
        QTest::newRow("1 luminance") << 1 << 0.212671f << 0.71516f << 0.072169f;
        QTest::newRow("2 D65") << 2 << 0.212671f << 0.71516f << 0.072169f;
        QTest::newRow("3 NTSC") << 3 << 0.3f << 0.59f << 0.11f;
        QTest::newRow("4 CIE") << 4 << 0.212671f << 0.71516f << 0.072169f;
        // The custom weights add up to 2.75 and blue is above 1, so the row also shows that they
        // are neither normalised nor clamped.
        QTest::newRow("5 custom") << 5 << 0.5f << 0.25f << 2.0f;
        QTest::newRow("7 custom") << 7 << 0.5f << 0.25f << 2.0f;
        QTest::newRow("-1 custom") << -1 << 0.5f << 0.25f << 2.0f;
    }

    void blackAndWhiteWeights()
    {
        QFETCH(int, mode);
        QFETCH(float, r);
        QFETCH(float, g);
        QFETCH(float, b);
        KLBlackAndWhiteWidget::Params params;
        // Set for every row, and each differs from all the preset weights of its channel, so a
        // preset mode that used a custom field by mistake would fail.
        params.red = 0.5f;
        params.green = 0.25f;
        params.blue = 2.0f;
        params.mode = mode;
        // For floats QCOMPARE allows a small relative difference, so these checks are not
        // bit-exact as the record comparisons are.
        QCOMPARE(params.GetR(), r);
        QCOMPARE(params.GetG(), g);
        QCOMPARE(params.GetB(), b);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after the class
// definition.
VARNEX_TEST_MAIN(TestColorRecords)
#include "tst_colorrecords.moc"
