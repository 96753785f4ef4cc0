// The stored records of the layer operation data: the order of their items
// (seen by a recording writer), round trips through real files, a writer
// failing at every call, records cut at every length, huge counts, and the
// answers of data without a record.

#include "AdjustmentChangeCommandData.h"
#include "ChangeBlendModeCommandData.h"
#include "ChangeLayersSequenceData.h"
#include "ChangeOpacityCommandData.h"
#include "CommandStreamFixture.h"
#include "HistoryFixture.h"
#include "LayerDuplicateCommandData.h"
#include "LayerMaskInvertCommand.h"
#include "LayerNameChangeCommandData.h"
#include "MergeCommandData.h"
#include "NewLayerData.h"
#include "RecordingWriter.h"
#include "StreamCases.h"
#include "TextLayerChangeCommandData.h"

#include <QtCore/QDataStream>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace
{
// The document parameter is there to fit the table's maker signature and stays unused. The two
// opacities differ on purpose: both are written as Double, so a reader that swapped them would
// pass the type list but write 0.3 before 0.8 the second time in roundTrip.
KeloCommandData* LayerOpsOpacity(KLDocumentInterface*)
{
    auto* data = new ChangeOpacityCommandData;
    data->SetOldOpacity(0.8);
    data->SetNewOpacity(0.3);
    data->SetLayerNuber(2);
    return data;
}

// All three values go out as UInt, so the call list cannot tell them apart; 3, 12 and 4 differ so
// that the byte comparison can.
KeloCommandData* LayerOpsBlend(KLDocumentInterface*)
{
    auto* data = new ChangeBlendModeCommandData;
    data->SetOldMode(3);
    data->SetNewMode(12);
    data->SetLayerNuber(4);
    return data;
}

KeloCommandData* LayerOpsAdjustment(KLDocumentInterface*)
{
    auto* data = new AdjustmentChangeCommandData;
    data->SetPrevParams(QByteArray("before", 6));
    // The explicit length keeps the leading zero byte. Without it the constructor would stop at
    // that byte and give an empty array, and the test would no longer cover binary parameters.
    data->SetNewParams(QByteArray("\0after", 6));
    data->SetLayerID(1);
    return data;
}

KeloCommandData* LayerOpsName(KLDocumentInterface*)
{
    auto* data = new LayerNameChangeCommandData;
    data->SetOldName(QStringLiteral("Sky"));
    // Letters outside ASCII, so a conversion that loses them on the way to the file and back shows
    // up as different bytes.
    data->SetNewName(QStringLiteral("Sea \u00e9t\u00e9"));
    data->SetLayerID(3);
    return data;
}

// The setters are called in the order the items are expected in the record, value before undo
// value, with the single layer number after the render modes. The two sides of each pair differ,
// so a mix-up while reading changes the bytes written afterwards.
KeloCommandData* LayerOpsText(KLDocumentInterface*)
{
    auto* data = new TextLayerChangeCommandData;
    data->SetText(QStringLiteral("after"));
    data->SetUndoText(QStringLiteral("before"));
    data->SetFont(QFont(QStringLiteral("Serif"), 20));
    data->SetUndoFont(QFont(QStringLiteral("Sans"), 9));
    data->SetBrush(QBrush(Qt::red));
    data->SetUndoBrush(QBrush(Qt::blue));
    data->SetPosition(QPoint(5, 6));
    data->SetUndoPosition(QPoint(-1, 2));
    data->SetStyle(2);
    data->SetUndoStyle(1);
    data->SetRenderMode(1);
    data->SetUndoRenderMode(0);
    data->SetLayerID(1);
    data->SetBend(0.25);
    data->SetUndoBend(-0.5);
    data->SetHDistortion(0.1);
    data->SetUndoHDistortion(0.2);
    data->SetVDistortion(0.3);
    data->SetUndoVDistortion(0.4);
    // A turn of 30 degrees about the z axis, to differ from the identity given as the undo matrix.
    QMatrix4x4 turned;
    turned.rotate(30, 0, 0, 1);
    data->SetTransformation(turned);
    data->SetUndoTransformation(QMatrix4x4());
    data->SetOrientation(true);
    data->SetUndoOrientation(false);
    return data;
}

KeloCommandData* LayerOpsSequence(KLDocumentInterface*)
{
    return new ChangeLayersSequenceData({0, 3, 2, 1}, {0, 2}, true);
}

KeloCommandData* LayerOpsFake(KLDocumentInterface*)
{
    // This data puts nothing in the stream, which is why its row in the table has an empty call
    // list.
    return new MaskInvertFake;
}

// The common part of a new layer, with or without its mask.
void LayerOpsCommon(NewLayerData& data, bool mask)
{
    data.SetName(QStringLiteral("New"));
    data.SetOpacity(0.5);
    data.SetLayerID(3);
    data.SetBlendMode(2);
    data.SetLocks(6);
    // The flag has to agree with the branch below: an image and a position are set only when it is
    // true, and these are the two items that the masked call list adds to the common one.
    data.SetMaskCreated(mask);
    data.SetMaskType(true);
    if (mask)
    {
        data.SetMask(HistoryFixture::Pattern(QSize(7, 5), 2));
        data.SetMaskPos(QPoint(-3, 4));
    }
}

KeloCommandData* LayerOpsRaster(KLDocumentInterface*)
{
    auto* data = new NewRasterLayerData;
    data->SetRaster(HistoryFixture::Pattern(QSize(9, 4), 1));
    data->SetRasterPos(QPoint(2, 3));
    LayerOpsCommon(*data, false);
    return data;
}

KeloCommandData* LayerOpsMaskedRaster(KLDocumentInterface* document)
{
    // The downcast holds only as long as LayerOpsRaster creates a NewRasterLayerData. The second
    // pass of LayerOpsCommon sets the same common values again and adds the mask.
    auto* data = static_cast<NewRasterLayerData*>(LayerOpsRaster(document));
    LayerOpsCommon(*data, true);
    return data;
}

KeloCommandData* LayerOpsNewText(KLDocumentInterface*)
{
    auto* data = new NewTextLayerData;
    data->SetText(QStringLiteral("Words"));
    data->SetFont(QFont(QStringLiteral("Serif"), 11));
    data->SetBrush(QBrush(Qt::green));
    data->SetPosition(QPoint(1, 2));
    data->SetStyle(1);
    data->SetRenderMode(1);
    data->SetBend(0.5);
    data->SetHDistortion(0.25);
    data->SetVDistortion(-0.25);
    QMatrix4x4 scaled;
    // Any matrix other than the identity will do here: it must not equal what a default QMatrix4x4
    // holds.
    scaled.scale(2.0f);
    data->SetTransformation(scaled);
    data->SetOrientation(true);
    LayerOpsCommon(*data, true);
    return data;
}

KeloCommandData* LayerOpsNewAdjustment(KLDocumentInterface*)
{
    auto* data = new NewAdjustmentLayerData;
    data->SetAdjustmentID(QStringLiteral("{5e1f7c9a-0d0c-4d51-9a1e-6c1b0d2f3a41}"));
    data->SetParams(QByteArray("\x01\x02\x03", 3));
    LayerOpsCommon(*data, false);
    return data;
}

KeloCommandData* LayerOpsNewCommon(KLDocumentInterface*)
{
    auto* data = new NewLayerData;
    LayerOpsCommon(*data, false);
    return data;
}

KeloCommandData* LayerOpsMerge(KLDocumentInterface*)
{
    return new MergeCommandData(2, HistoryFixture::Pattern(QSize(6, 9), 5), QPoint(-4, 1), 0, 1.0);
}

KeloCommandData* LayerOpsBlankMerge()
{
    // Index 0, point (0, 0) and opacity 0.0 differ from the 2, (-4, 1) and 1.0 of LayerOpsMerge,
    // so the second write in roundTrip matches only if the read really replaced them.
    return new MergeCommandData(0, MergeCommandData::Image(), QPoint(), 0, 0.0);
}

KeloCommandData* LayerOpsDuplicate(KLDocumentInterface*)
{
    auto* data = new LayerDuplicateCommandData(nullptr);
    data->SetLayerId(4);
    return data;
}

KeloCommandData* LayerOpsBlankDuplicate()
{
    return new LayerDuplicateCommandData(nullptr);
}

// Makes the empty object a record is read into, for the classes that can be built without
// arguments. Merge, duplicate and layer order data are built with arguments and have functions of
// their own.
template <class Data>
KeloCommandData* LayerOpsBlank()
{
    return new Data;
}

KeloCommandData* LayerOpsBlankSequence()
{
    // The empty lists and the false flag are the opposite of what LayerOpsSequence stores, so
    // nothing left over from construction can pass for data that was read.
    return new ChangeLayersSequenceData({}, {}, false);
}

// Ties each case name to a maker of filled data, a maker of blank data and the writer calls
// expected in order. A change to what a class serializes must be matched here, since the tests
// take both the order and the number of writes from these lists.
StreamCaseTable LayerOpsCases()
{
    // 23 items, one for each setter call in LayerOpsText and in the same order. The UInt in the
    // middle is the layer number, and the two Ints at the end are the orientation flags.
    const QStringList text{"String", "String", "Font",   "Font",   "Brush",  "Brush",  "Point",  "Point",
                           "Int",    "Int",    "Int",    "Int",    "UInt",   "Double", "Double", "Double",
                           "Double", "Double", "Double", "Matrix", "Matrix", "Int",    "Int"};
    StreamCaseTable cases;
    cases.insert("opacity", {LayerOpsOpacity, LayerOpsBlank<ChangeOpacityCommandData>, {"Double", "Double", "UInt"}});
    cases.insert("blend mode", {LayerOpsBlend, LayerOpsBlank<ChangeBlendModeCommandData>, {"UInt", "UInt", "UInt"}});
    cases.insert("adjustment", {LayerOpsAdjustment, LayerOpsBlank<AdjustmentChangeCommandData>,
                                {"Bytes", "Bytes", "UInt"}});
    cases.insert("name", {LayerOpsName, LayerOpsBlank<LayerNameChangeCommandData>, {"String", "String", "UInt"}});
    cases.insert("text", {LayerOpsText, LayerOpsBlank<TextLayerChangeCommandData>, text});
    // The flag, the count and the four entries, the count and the two rows;
    // the first count lies after the flag's four bytes.
    cases.insert("layer order", {LayerOpsSequence, LayerOpsBlankSequence,
                                 {"Int", "Int", "UInt", "UInt", "UInt", "UInt", "Int", "Int", "Int"}, 4, 4});
    cases.insert("mask invert", {LayerOpsFake, LayerOpsBlank<MaskInvertFake>, {}});
    const QStringList common{"String", "UInt", "Double", "UInt", "UInt", "UInt"};
    const QStringList masked = common + QStringList{"TiledImage", "Point"};
    // A derived layer writes its own items first and the common part after them, so common or
    // masked is appended and never put in front.
    cases.insert("new raster layer", {LayerOpsRaster, LayerOpsBlank<NewRasterLayerData>,
                                      QStringList{"TiledImage", "Point"} + common});
    cases.insert("new raster layer with mask", {LayerOpsMaskedRaster, LayerOpsBlank<NewRasterLayerData>,
                                                QStringList{"TiledImage", "Point"} + masked});
    cases.insert("new text layer", {LayerOpsNewText, LayerOpsBlank<NewTextLayerData>,
                                    QStringList{"String", "Font", "Brush", "Point", "Int", "Int", "Double", "Double",
                                                "Double", "Matrix", "Int"} + masked});
    cases.insert("new adjustment layer", {LayerOpsNewAdjustment, LayerOpsBlank<NewAdjustmentLayerData>,
                                          QStringList{"String", "Bytes"} + common});
    cases.insert("new layer, common part", {LayerOpsNewCommon, LayerOpsBlank<NewLayerData>, common});
    cases.insert("merge", {LayerOpsMerge, LayerOpsBlankMerge, {"UInt", "TiledImage", "Point", "UInt", "Double"}});
    cases.insert("duplicate", {LayerOpsDuplicate, LayerOpsBlankDuplicate, {"UInt"}});
    return cases;
}
} // namespace

class TestLayerOpsData : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests that go through real files; Qt removes the directory when the test
    // object is destroyed.
    QTemporaryDir m_dir;

    // Kept out of the slots, or QtTest would run it as a test. A row carries just the case name
    // and the test looks the case up again, so StreamCase need not be a type that QFETCH can
    // handle.
    void AddCaseRows()
    {
        QTest::addColumn<QString>("name");
        const StreamCaseTable cases = LayerOpsCases();
        for (auto it = cases.begin(); it != cases.end(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

private slots:
    void writeOrder_data() { AddCaseRows(); }

    void writeOrder()
    {
        QFETCH(QString, name);
        HistoryFixture fixture;
        const StreamCase streamCase = LayerOpsCases().value(name);
        // No command takes this data over, so the test owns it and must delete it.
        std::unique_ptr<KeloCommandData> data(streamCase.make(fixture.CreateWithLayer(QSize(8, 8), 0xFF000000)));
        RecordingWriter writer;
        QVERIFY(data->Serialize(&writer));
        QCOMPARE(writer.calls, streamCase.calls);
        // The invert's placeholder writes nothing and always succeeds.
        QCOMPARE(data->Serialize(nullptr), streamCase.calls.isEmpty());
    }

    void roundTrip_data() { AddCaseRows(); }

    // What is read back writes the same bytes again; every shorter record
    // reads false.
    void roundTrip()
    {
        QFETCH(QString, name);
        HistoryFixture fixture;
        CommandStreamFixture files(m_dir.path());
        const StreamCase streamCase = LayerOpsCases().value(name);
        std::unique_ptr<KeloCommandData> data(streamCase.make(fixture.CreateWithLayer(QSize(8, 8), 0xFF000000)));
        bool written = false;
        const QByteArray bytes = files.WriteOut(*data, &written);
        QVERIFY(written);
        std::unique_ptr<KeloCommandData> back(streamCase.blank());
        QVERIFY(files.ReadBack(bytes, *back));
        // Comparing bytes instead of fields lets one test serve all the classes, whatever getters
        // they have.
        QCOMPARE(files.WriteOut(*back), bytes);
        QCOMPARE(back->Deserialize(nullptr), streamCase.calls.isEmpty());
        // Starts with the empty record and stops one byte short of the whole, which has to read
        // true.
        for (int length = 0; length < bytes.size(); ++length)
        {
            // A fresh object for each length, so values from an earlier, longer or shorter read
            // cannot influence the answer.
            std::unique_ptr<KeloCommandData> cut(streamCase.blank());
            if (files.ReadBack(bytes.left(length), *cut))
                QFAIL(qPrintable(QStringLiteral("a record cut to %1 bytes was read").arg(length)));
        }
    }

    void failingWrites_data() { AddCaseRows(); }

    void failingWrites()
    {
        QFETCH(QString, name);
        HistoryFixture fixture;
        const StreamCase streamCase = LayerOpsCases().value(name);
        std::unique_ptr<KeloCommandData> data(streamCase.make(fixture.CreateWithLayer(QSize(8, 8), 0xFF000000)));
        // Calls are counted from 1: for opacity, with three items, failAt takes 1, 2 and 3. A case
        // with an empty call list has no turn at all.
        for (int failAt = 1; failAt <= streamCase.calls.size(); ++failAt)
        {
            RecordingWriter target;
            FailingWriter writer(target, failAt);
            // A failure on an early item must survive the writes after it; an answer taken from
            // the last write alone would be true here for failAt 1.
            QVERIFY(!data->Serialize(&writer));
            // Every item is still offered: the answer only says a write failed.
            QCOMPARE(writer.Calls(), streamCase.calls.size());
        }
    }

    void hugeCount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        // The largest signed 32-bit value. A list of that many four-byte entries would take about
        // 8 GiB, so the count has to be checked before any memory is set aside for it.
        QTest::newRow("layer order, huge") << "layer order" << 0x7FFFFFFF;
        QTest::newRow("layer order, negative") << "layer order" << -3;
    }

    // A count the record cannot hold reads false at once.
    void hugeCount()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        HistoryFixture fixture;
        CommandStreamFixture files(m_dir.path());
        const StreamCase streamCase = LayerOpsCases().value(name);
        std::unique_ptr<KeloCommandData> data(streamCase.make(fixture.CreateWithLayer(QSize(8, 8), 0xFF000000)));
        QByteArray bytes = files.WriteOut(*data);
        QByteArray value;
        QDataStream stream(&value, QIODevice::WriteOnly);
        // QDataStream writes the most significant byte first by default, so -3 becomes FF FF FF
        // FD.
        stream << qint32(count);
        // Makes sure the count really lies at this offset before it is overwritten: for the layer
        // order, offset 4 must hold 00 00 00 04. If the layout changed, the test would otherwise
        // damage some other field and could still see the read fail.
        QCOMPARE(bytes.mid(streamCase.countOffset, 4), [&] {
            QByteArray stored;
            QDataStream out(&stored, QIODevice::WriteOnly);
            out << qint32(streamCase.countValue);
            return stored;
        }());
        // Four bytes replace four, so the record keeps its length and only the count is wrong.
        bytes.replace(streamCase.countOffset, 4, value);
        std::unique_ptr<KeloCommandData> back(streamCase.blank());
        QVERIFY(!files.ReadBack(bytes, *back));
    }

    // Getters with an out-parameter must answer false and leave the variable alone, hence the odd
    // starting values. The one writer is used throughout, so its empty call list proves that no
    // refused Serialize wrote even a first item.
    void withoutRecord()
    {
        ChangeOpacityCommandData opacity;
        RecordingWriter writer;
        QVERIFY(!opacity.Serialize(&writer));
        double value = 0.5;
        unsigned int layer = 9;
        QVERIFY(!opacity.GetOldOpacity(value));
        QVERIFY(!opacity.GetNewOpacity(value));
        QVERIFY(!opacity.GetLayerNumber(layer));
        QCOMPARE(value, 0.5);
        QCOMPARE(layer, 9u);
        // The first setter makes the record; releasing it drops every value.
        opacity.SetLayerNuber(2);
        // True although no opacity was ever set: the answer tells whether a record exists, not
        // whether this value was filled in.
        QVERIFY(opacity.GetOldOpacity(value));
        QVERIFY(opacity.GetLayerNumber(layer));
        QCOMPARE(layer, 2u);
        opacity.ReleaseSerializeData();
        QVERIFY(!opacity.GetLayerNumber(layer));
        QVERIFY(!opacity.Serialize(&writer));
        QVERIFY(writer.calls.isEmpty());

        LayerNameChangeCommandData name;
        QString text = QStringLiteral("kept");
        QVERIFY(!name.GetOldName(text));
        QCOMPARE(text, QStringLiteral("kept"));
        name.SetNewName(QStringLiteral("new"));
        // Setting the new name alone made the record, so the old name now reads as an empty string
        // and replaces "kept".
        QVERIFY(name.GetOldName(text));
        QCOMPARE(text, QString());

        TextLayerChangeCommandData textData;
        // These getters return the value itself and cannot report a missing record, so they fall
        // back to fixed answers: 0xFFFFFFFF for the layer, the identity matrix and false.
        QCOMPARE(textData.GetLayerID(), 0xFFFFFFFFu);
        QCOMPARE(textData.GetTransformation(), QMatrix4x4());
        QCOMPARE(textData.GetUndoOrientation(), false);
        QVERIFY(!textData.Serialize(&writer));
        textData.SetText(QStringLiteral("t"));
        // A new record starts with the same 0xFFFFFFFF, so an unset layer number is not mistaken
        // for layer 0.
        QCOMPARE(textData.GetLayerID(), 0xFFFFFFFFu);

        // A derived new layer data writes nothing without its own record.
        NewRasterLayerData raster;
        raster.SetName(QStringLiteral("only the common part"));
        QVERIFY(!raster.Serialize(&writer));
        LayerDuplicateCommandData duplicate(nullptr);
        unsigned int index = 7;
        QVERIFY(!duplicate.GetLayerId(index));
        QCOMPARE(index, 7u);
        QVERIFY(!duplicate.Serialize(&writer));
        QVERIFY(writer.calls.isEmpty());

        // This constructor fills the record at once, so it has to be released to reach the state
        // without one. The flag passed as true then reads false, while the type number stays 32.
        ChangeLayersSequenceData sequence({0, 1}, {0}, true);
        sequence.ReleaseSerializeData();
        QVERIFY(sequence.GetRedoSequence().isEmpty());
        QVERIFY(!sequence.IsLayerSel());
        QVERIFY(!sequence.Serialize(&writer));
        QCOMPARE(sequence.GetDataType(), 32u);
    }

    // The numbers are asked of freshly built objects, so they must come from the class and not
    // from a filled record. Here the mask invert's placeholder answers 0xFFFFFFFF.
    void dataTypes()
    {
        QCOMPARE(ChangeOpacityCommandData().GetDataType(), 36u);
        QCOMPARE(ChangeBlendModeCommandData().GetDataType(), 37u);
        QCOMPARE(AdjustmentChangeCommandData().GetDataType(), 40u);
        QCOMPARE(LayerNameChangeCommandData().GetDataType(), 41u);
        QCOMPARE(TextLayerChangeCommandData().GetDataType(), 42u);
        QCOMPARE(MaskInvertFake().GetDataType(), 0xFFFFFFFFu);
        QCOMPARE(LayerDuplicateCommandData(nullptr).GetDataType(), 19u);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit.
VARNEX_TEST_MAIN(TestLayerOpsData)
#include "tst_layeropsdata.moc"
