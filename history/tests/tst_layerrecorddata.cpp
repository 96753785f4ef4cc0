// The stored records of the layer merge and layer move data: the order of
// their items, round trips through real files, every write failure, records
// cut at every length, damaged counts, what is saved for which index, and
// the answers without a block.

#include "CommandStreamFixture.h"
#include "HistoryFixture.h"
#include "KLDocumentModel.h"
#include "LayerMergeCommandData.h"
#include "LayerMoveCommandData.h"
#include "RecordingWriter.h"

#include <QtCore/QDataStream>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace
{
using RecordDataMaker = std::function<std::unique_ptr<KeloCommandData>(KLDocumentInterface*)>;

// Three layers: a raster one with a mask, a text one, a raster background.
KLDocumentInterface* RecordDataDocument(HistoryFixture& fixture)
{
    // The first layer becomes the background: "Top" goes in at index 1 and the text layer at 2,
    // which pushes it down to 3. The tests below rely on these indices, and on 4 being the first
    // index past the layers.
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 16), 0xFF203040);
    document->AddLayer(QStringLiteral("Top"), HistoryFixture::Pattern(QSize(9, 7), 1), QPoint(3, 2), 1, 1.0, 1);
    document->CreateMask(1, HistoryFixture::Pattern(QSize(5, 4), 2), true);
    document->CreateTextLayer(QStringLiteral("Words"), 2);
    document->SetLayerText(2, QStringLiteral("abc"));
    return document;
}

// Saves all three layers, 1 and 3 as merged and 2 as deleted, so the data holds three records
// whether or not the merged layer is composed.
std::unique_ptr<KeloCommandData> RecordDataMerge(KLDocumentInterface* document, bool composed)
{
    auto data = std::make_unique<LayerMergeCommandData>(nullptr);
    data->MergeLayer(1, document);
    data->DeleteLayer(2, document);
    data->MergeLayer(3, document);
    // The item is thrown away. The call is made for its effect: asking for the merged layer makes
    // the data compose it, and that is what separates the two merge cases.
    LayerDataItem merged;
    if (composed)
        data->GetMergedLayerInfo(merged);
    return data;
}

std::unique_ptr<KeloCommandData> RecordDataMove(KLDocumentInterface* document)
{
    KLDocumentModel model;
    // AddLayer reads the layer through the model, and a model without a document saves nothing, so
    // the document must be set before it. It is taken out again before the local model goes away.
    model.SetDocument(document);
    auto data = std::make_unique<LayerMoveCommandData>(LayerMoveCommandData::MoveToPosition, &model, nullptr, 4);
    data->SetPos(3);
    data->AddLayer(1);
    model.SetDocument(nullptr);
    return data;
}

// The kinds that the records of data write, in order.
QStringList RecordDataItemCalls(const LayerDataItem& item)
{
    // Runs the real record writer against a recorder. The expected lists therefore follow any
    // change in the layer record, and the tests check only how the records are framed.
    RecordingWriter writer;
    WriteLayerDataItem(&writer, item);
    return writer.calls;
}

// Pairs a maker of filled data with a maker of an empty object of the same class to read into.
struct RecordDataCase
{
    RecordDataMaker make;
    // The caller owns the returned object; the tests put it straight into a unique_ptr.
    std::function<KeloCommandData*()> blank;
};

// The key serves both as row name and as the handle by which a test finds its case again. QMap
// sorts by key, so rows run in alphabetical order and not in the order of insertion.
QMap<QString, RecordDataCase> RecordDataCases()
{
    QMap<QString, RecordDataCase> cases;
    cases.insert(QStringLiteral("merge, composed"),
                 {[](KLDocumentInterface* d) { return RecordDataMerge(d, true); },
                  [] { return new LayerMergeCommandData(nullptr); }});
    cases.insert(QStringLiteral("merge, not composed"),
                 {[](KLDocumentInterface* d) { return RecordDataMerge(d, false); },
                  [] { return new LayerMergeCommandData(nullptr); }});
    // The blank object has another move type and position than the made one, so equal bytes after
    // reading show that both were replaced from the record.
    cases.insert(QStringLiteral("move"), {RecordDataMove, [] {
                      return new LayerMoveCommandData(LayerMoveCommandData::MoveUp, nullptr, nullptr, 0);
                  }});
    return cases;
}
} // namespace

// Most tests compare bytes or call lists instead of single fields. The expected values come from
// the data itself or from a first write, and each test builds its own document.
class TestLayerRecordData : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Rows carry just the case name; the test looks up the two makers itself, so they need not
    // pass through QTest's data columns.
    static void AddCaseRows()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = RecordDataCases().keys();
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

private slots:
    // The count, the records, then the merge flag and merged record, or
    // the move and its position.
    void writeOrder()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = RecordDataDocument(fixture);
        const std::unique_ptr<KeloCommandData> merge = RecordDataMerge(document, true);
        auto& mergeData = static_cast<LayerMergeCommandData&>(*merge);
        // Starts with the count. Only the kinds of the calls are compared here; the values are
        // covered by the round trip.
        QStringList expected{QStringLiteral("UInt")};
        LayerDataItem item;
        for (unsigned int i = 0; i < mergeData.GetLayerCount(); ++i)
        {
            QVERIFY(mergeData.GetLayerInfo(item, i));
            expected += RecordDataItemCalls(item);
        }
        // The merge flag comes between the layer records and the merged record. With a composed
        // merge both must be present.
        expected << QStringLiteral("Int");
        QVERIFY(mergeData.GetMergedLayerInfo(item));
        expected += RecordDataItemCalls(item);
        RecordingWriter writer;
        QVERIFY(merge->Serialize(&writer));
        QCOMPARE(writer.calls, expected);

        const std::unique_ptr<KeloCommandData> move = RecordDataMove(document);
        auto& moveData = static_cast<LayerMoveCommandData&>(*move);
        QVERIFY(moveData.GetLayerInfo(item, 0));
        // One layer was added, so one record follows the count, then the move type as Int and the
        // position as UInt.
        expected = QStringList{QStringLiteral("UInt")} + RecordDataItemCalls(item);
        expected << QStringLiteral("Int") << QStringLiteral("UInt");
        RecordingWriter moveWriter;
        QVERIFY(move->Serialize(&moveWriter));
        QCOMPARE(moveWriter.calls, expected);
    }

    void roundTrip_data() { AddCaseRows(); }

    // What is read back writes the same bytes again; every shorter record
    // reads false; every failing write answers false.
    void roundTrip()
    {
        QFETCH(QString, name);
        HistoryFixture fixture;
        CommandStreamFixture files(m_dir.path());
        const RecordDataCase entry = RecordDataCases().value(name);
        const std::unique_ptr<KeloCommandData> data = entry.make(RecordDataDocument(fixture));
        bool written = false;
        const QByteArray bytes = files.WriteOut(*data, &written);
        QVERIFY(written);
        std::unique_ptr<KeloCommandData> back(entry.blank());
        QVERIFY(files.ReadBack(bytes, *back));
        // Comparing bytes covers every stored field at once, without naming them.
        QCOMPARE(files.WriteOut(*back), bytes);
        // A second read into the same object lists every record once.
        QVERIFY(files.ReadBack(bytes, *back));
        QCOMPARE(files.WriteOut(*back), bytes);
        QVERIFY(!back->Deserialize(nullptr));
        QVERIFY(!back->Serialize(nullptr));
        // Goes from the empty record to one byte short of the full one, each time into a fresh
        // object so nothing from an earlier read can help. The full length is left out because it
        // must read true.
        for (int length = 0; length < bytes.size(); ++length)
        {
            std::unique_ptr<KeloCommandData> cut(entry.blank());
            if (files.ReadBack(bytes.left(length), *cut))
                QFAIL(qPrintable(QStringLiteral("a record cut to %1 bytes was read").arg(length)));
        }
        // A first run with a plain recorder finds out how many writes the record needs.
        RecordingWriter recorded;
        QVERIFY(data->Serialize(&recorded));
        // The failing call is counted from 1, so the bound is inclusive. One step further no write
        // would fail, and Serialize would rightly answer true.
        for (int failAt = 1; failAt <= recorded.calls.size(); ++failAt)
        {
            RecordingWriter target;
            FailingWriter writer(target, failAt);
            QVERIFY(!data->Serialize(&writer));
        }
    }

    void damagedCount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("count");
        for (const QString& name : RecordDataCases().keys())
        {
            // Read as a signed 32-bit number this count is -1. The next row is the largest
            // positive one, which a test for negative counts alone would let through.
            QTest::newRow(qPrintable(name + QStringLiteral(", -1"))) << name << quint32(0xFFFFFFFFu);
            QTest::newRow(qPrintable(name + QStringLiteral(", 2^31-1"))) << name << quint32(0x7FFFFFFFu);
        }
    }

    // A count the file cannot hold reads false at the end of the file.
    void damagedCount()
    {
        QFETCH(QString, name);
        QFETCH(quint32, count);
        HistoryFixture fixture;
        CommandStreamFixture files(m_dir.path());
        const RecordDataCase entry = RecordDataCases().value(name);
        const std::unique_ptr<KeloCommandData> data = entry.make(RecordDataDocument(fixture));
        QByteArray bytes = files.WriteOut(*data);
        QByteArray value;
        QDataStream stream(&value, QIODevice::WriteOnly);
        stream << count;
        // The count is the first value of the record, as writeOrder checks, so it fills the first
        // four bytes. QDataStream writes big-endian by default: 0x7FFFFFFF becomes 7F FF FF FF.
        // All that follows stays as written.
        bytes.replace(0, 4, value);
        std::unique_ptr<KeloCommandData> back(entry.blank());
        QVERIFY(!files.ReadBack(bytes, *back));
    }

    void savedIndices_data()
    {
        QTest::addColumn<QList<unsigned int>>("indices");
        QTest::addColumn<QList<unsigned int>>("saved");
        // The first list is what is passed in, the second what must be saved. Index 0 is the
        // composite and is skipped, and 4 is skipped because the last layer is 3.
        QTest::newRow("sorted") << QList<unsigned int>{3, 1} << QList<unsigned int>{1, 3};
        QTest::newRow("composite") << QList<unsigned int>{0, 2} << QList<unsigned int>{2};
        QTest::newRow("past the layers") << QList<unsigned int>{4, 1} << QList<unsigned int>{1};
        QTest::newRow("repeated") << QList<unsigned int>{2, 2, 1, 2} << QList<unsigned int>{1, 2};
    }

    // Only real layers not saved yet are saved, in index order.
    void savedIndices()
    {
        QFETCH(QList<unsigned int>, indices);
        QFETCH(QList<unsigned int>, saved);
        HistoryFixture fixture;
        KLDocumentInterface* document = RecordDataDocument(fixture);
        KLDocumentModel model;
        model.SetDocument(document);
        LayerMergeCommandData merge(nullptr);
        LayerMoveCommandData move(LayerMoveCommandData::MoveToTop, &model, nullptr, 0);
        for (int i = 0; i < indices.size(); ++i)
        {
            // Alternates between the two calls, because merged and deleted layers share one list.
            // For {2, 2, 1, 2} this is merge 2, delete 2, merge 1, delete 2, and the result must
            // still be 1 and 2, each once.
            if (i % 2)
                merge.DeleteLayer(indices.at(i), document);
            else
                merge.MergeLayer(indices.at(i), document);
            move.AddLayer(indices.at(i));
        }
        QCOMPARE(merge.GetLayerCount(), unsigned(saved.size()));
        QCOMPARE(move.GetLayerCount(), unsigned(saved.size()));
        for (int i = 0; i < saved.size(); ++i)
        {
            LayerDataItem item;
            QVERIFY(merge.GetLayerInfo(item, unsigned(i)));
            QCOMPARE(item.index, saved.at(i));
            QCOMPARE(item.name, document->GetLayerName(saved.at(i)));
            QVERIFY(move.GetLayerInfo(item, unsigned(i)));
            QCOMPARE(item.index, saved.at(i));
        }
        LayerDataItem item;
        QVERIFY(!merge.GetLayerInfo(item, unsigned(saved.size())));
        QVERIFY(!move.GetLayerInfo(item, unsigned(saved.size())));
        // The largest unsigned index would turn into -1 in a signed comparison and slip under the
        // upper bound, so it is tried separately.
        QVERIFY(!merge.GetLayerInfo(item, 0xFFFFFFFFu));
        model.SetDocument(nullptr);
    }

    void withoutBlock()
    {
        LayerMergeCommandData merge(nullptr);
        LayerDataItem item;
        // A marker: the getters that refuse below must leave the caller's item alone, which the
        // name check near the end confirms.
        item.name = QStringLiteral("kept");
        QCOMPARE(merge.GetLayerCount(), 0u);
        QVERIFY(!merge.GetMergedLayerInfo(item));
        // With nothing saved there is nothing to compose; the call only has to return.
        merge.PremergeImage();
        RecordingWriter writer;
        QVERIFY(!merge.Serialize(&writer));
        // The refusal must come before the first write, so that not even a count reaches the file.
        QVERIFY(writer.calls.isEmpty());

        LayerMoveCommandData move(LayerMoveCommandData::Reverse, nullptr, nullptr, 0);
        // Starts with a value other than the one expected, so the comparison shows that the call
        // really filled it in.
        LayerMoveCommandData::CommandType type = LayerMoveCommandData::MoveToTop;
        QVERIFY(move.GetCommandType(type));
        QCOMPARE(type, LayerMoveCommandData::Reverse);
        // From here on the object has no block: type, position, layers and writing are all
        // refused, although the type was answered just before.
        move.ReleaseSerializeData();
        // Another marker, checked below to show that a refused GetPos does not touch its argument.
        unsigned int position = 7;
        QVERIFY(!move.GetCommandType(type));
        QVERIFY(!move.GetPos(position));
        QVERIFY(!move.GetLayerInfo(item, 0));
        QVERIFY(!move.Serialize(&writer));
        QCOMPARE(move.GetLayerCount(), 0u);
        QCOMPARE(position, 7u);
        QCOMPARE(item.name, QStringLiteral("kept"));
        // A model without a document saves nothing.
        move.AddLayer(1);
        QCOMPARE(move.GetLayerCount(), 0u);
        // The data type does not depend on the block: the move data still answers it after the
        // release.
        QCOMPARE(move.GetDataType(), 23u);
        QCOMPARE(merge.GetDataType(), 21u);
    }

    void mergeModes_data()
    {
        QTest::addColumn<unsigned int>("blendMode");
        QTest::addColumn<unsigned int>("mode");
        // Each pair is a blend mode and the expected merge mode; 0xFFFFFFFF is the answer for a
        // blend mode that has none. The numbers do not follow a formula: 6 gives 17 but 7 gives
        // 16. 13 and 31 sit just inside the gap between the accepted 12 and 32, so a plain range
        // check up to 32 would fail here.
        const unsigned int table[][2] = {{0, 0},   {1, 13},  {2, 14},  {3, 15},  {4, 22},
                                         {5, 23},  {6, 17},  {7, 16},  {8, 21},  {9, 20},
                                         {10, 18}, {11, 19}, {12, 12}, {32, 8},  {13, 0xFFFFFFFFu},
                                         {31, 0xFFFFFFFFu}, {90, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
        for (const auto& row : table)
            QTest::newRow(qPrintable(QString::number(row[0]))) << row[0] << row[1];
    }

    void mergeModes()
    {
        QFETCH(unsigned int, blendMode);
        QFETCH(unsigned int, mode);
        // The mapping is a static function, so it is tested without a document or any saved
        // layers.
        QCOMPARE(LayerMergeCommandData::MergeMode(blendMode), mode);
    }
};

VARNEX_TEST_MAIN(TestLayerRecordData)
#include "tst_layerrecorddata.moc"
