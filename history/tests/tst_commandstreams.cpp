// The stored records of the selection move, image size, move, colour sample,
// channel, path and style command data: the order of their items (seen by a
// recording writer), golden bytes where the byte form matters, round trips
// through real files, a writer failing at every call, records cut at every
// length and damaged counts.

#include "CommandStreamFixture.h"
#include "HistoryFixture.h"
#include "ImageSizeCommandData.h"
#include "KLPathsListModel.h"
#include "MoveCommandData.h"
#include "RecordingWriter.h"
#include "SelectionCopyMoveCommandData.h"
#include "SelectionMoveCommandData.h"
#include "StreamCases.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMatrix4x4>

namespace
{
// The two points differ in every coordinate, so an exchange of undo and redo, or of x and y, on
// reading changes the bytes in roundTrip.
KeloCommandData* StreamsSelectionMove(KLDocumentInterface*)
{
    auto* data = new SelectionMoveCommandData;
    data->SetUndoPosition(QPoint(1, -2));
    data->SetRedoPosition(QPoint(30, 40));
    return data;
}

// The numbers run from 1 to 8 without a repeat, and the images differ in size and pattern, so no
// two items can change places unnoticed.
KeloCommandData* StreamsCopyMove(KLDocumentInterface*)
{
    auto* data = new SelectionCopyMoveCommandData;
    data->SetLayerIndex(7);
    data->SetStartPos(QPoint(1, 2));
    data->SetStartImagePos(QPoint(3, 4));
    data->SetEndPos(QPoint(5, 6));
    data->SetEndImagePos(QPoint(7, 8));
    data->SetStartImage(HistoryFixture::Pattern(QSize(5, 3), 1));
    data->SetEndImage(HistoryFixture::Pattern(QSize(2, 6), 2));
    return data;
}

// With resampling off, the record holds just the flag and the two resolutions. The sizes passed
// here do not appear in it, as the list of calls in the table shows.
KeloCommandData* StreamsResolutionOnly(KLDocumentInterface* document)
{
    auto* data = new ImageSizeCommandData;
    data->Init(document, QSize(20, 10), 72.0, QSize(40, 20), 299.9, false, ImageSizeCommandData::Bicubic);
    return data;
}

// A document of a masked raster layer at (3, 1), a text layer, a selection
// and one path, scaled with bilinear interpolation.
KeloCommandData* StreamsResampled(KLDocumentInterface* document)
{
    document->SetLayerImage(1, HistoryFixture::Pattern(QSize(20, 10), 4));
    document->SetLayerOffset(1, QPoint(3, 1));
    document->CreateMask(1, HistoryFixture::Pattern(QSize(20, 10), 5), true);
    document->CreateTextLayer(QStringLiteral("Text"), 2);
    document->SetSelectionMask(HistoryFixture::Filled(QSize(4, 4), 0xFF000000), QPoint(2, 2));
    KLPathNodes nodes{KLPathElement(QPointF(1, 2), KLPathElement::StartPoint),
                      KLPathElement(QPointF(5, 6), KLPathElement::LinePoint)};
    document->GetPathListModel()->InsertPath(0, KLPath{qMakePair(nodes, 1)}, QStringLiteral("Path"));
    auto* data = new ImageSizeCommandData;
    // The size goes from 20 x 10 to 40 x 5, a factor of 2 across and 0.5 down, so the two
    // directions cannot be confused.
    data->Init(document, document->GetSize(), 72.0, QSize(40, 5), 144.0, true, ImageSizeCommandData::Bilinear);
    return data;
}

// Two layers and one mask give the lists different lengths: the record has a count of 2 with two
// numbers, then a count of 1 with one.
KeloCommandData* StreamsMove(KLDocumentInterface*)
{
    auto* data = new MoveCommandData;
    data->SetDelta(QPoint(-4, 9));
    data->SetLayers({3, 5});
    data->SetMasks({5});
    data->SetTextLayerOldTransformation(QTransform::fromTranslate(1, 2));
    data->SetTextLayerNewTransformation(QTransform::fromScale(2, 3));
    return data;
}

// Makes an empty object of the given type for reading back. As a plain function without arguments
// it fits into the table next to the function that makes the filled one.
template <class Data>
KeloCommandData* StreamsBlank()
{
    return new Data;
}

// Built once, on first use. A case holds the function for the filled data, the one for a blank
// object, the expected writer calls, the offset of a count in the record and the value of that
// count. An offset of -1 means that there is no count to damage.
const StreamCaseTable& StreamsTable()
{
    static const StreamCaseTable table = [] {
        StreamCaseTable cases;
        cases.insert(QStringLiteral("selection move"),
                     {StreamsSelectionMove, StreamsBlank<SelectionMoveCommandData>, {"Point", "Point"}, -1});
        cases.insert(QStringLiteral("selection copy move"),
                     {StreamsCopyMove,
                      StreamsBlank<SelectionCopyMoveCommandData>,
                      {"Point", "Point", "Point", "Point", "TiledImage", "TiledImage", "UInt"},
                      -1});
        cases.insert(QStringLiteral("image size, resolution only"),
                     {StreamsResolutionOnly, StreamsBlank<ImageSizeCommandData>, {"Int", "Double", "Double"}, -1});
        // Resample flag, two resolutions, type, two sizes, the scaling (4 +
        // 16 + 4 + 16 + 72 bytes), then the layer count.
        cases.insert(QStringLiteral("image size, resampled"),
                     {StreamsResampled,
                      StreamsBlank<ImageSizeCommandData>,
                      {"Int", "Double", "Double", "Int", "Size", "Size", "Transform", "Int", "Int", "TiledImage",
                       "Point", "Int", "TiledImage", "Point", "Int", "TiledImage", "Point", "Transform", "Int", "Int",
                       "Path", "TiledImage", "Point"},
                      112,
                      2});
        // The count follows the delta, a point of two 4-byte integers, hence offset 8, and it is 2
        // for layers 3 and 5.
        cases.insert(QStringLiteral("move"),
                     {StreamsMove,
                      StreamsBlank<MoveCommandData>,
                      {"Point", "Int", "Raw4", "Raw4", "Int", "Raw4", "Transform", "Transform"},
                      8,
                      2});
        AddSampleStreamCases(cases);
        AddStyleStreamCases(cases);
        AddChannelStreamCases(cases);
        AddPathStreamCases(cases);
        return cases;
    }();
    return table;
}

// Adds one row per case. With countsOnly set, cases with a negative offset are left out, since
// damagedCounts would have no place to write to.
void StreamsRows(bool countsOnly)
{
    QTest::addColumn<QString>("key");
    const StreamCaseTable& table = StreamsTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
    {
        if (!countsOnly || it.value().countOffset >= 0)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }
}

// QDataStream writes the high byte first by default, so 2 becomes 00 00 00 02, the form in which
// the records store their counts.
QByteArray StreamsInt32(qint32 value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}
} // namespace

// Most tests run over the rows of the same table, so a new kind of record is covered by adding a
// case to it. The golden byte tests at the end pin down the form itself, which a round trip cannot
// do: a change made alike in writing and reading would pass there.
class TestCommandStreams : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The filled data of the row's case, on a 20 x 10 document of one layer.
    std::unique_ptr<KeloCommandData> Made(HistoryFixture& fixture, const StreamCase& entry)
    {
        // The document belongs to the fixture. Tests declare the fixture before the data, so the
        // data is destroyed first.
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 10), 0xFF102030);
        return std::unique_ptr<KeloCommandData>(entry.make(document));
    }

private slots:
    void callOrder_data() { StreamsRows(false); }

    void callOrder()
    {
        QFETCH(QString, key);
        const StreamCase& entry = StreamsTable()[key];
        HistoryFixture fixture;
        std::unique_ptr<KeloCommandData> data = Made(fixture, entry);
        RecordingWriter writer;
        QVERIFY(data->Serialize(&writer));
        QCOMPARE(writer.calls, entry.calls);
    }

    void roundTrip_data() { StreamsRows(false); }

    void roundTrip()
    {
        QFETCH(QString, key);
        const StreamCase& entry = StreamsTable()[key];
        HistoryFixture fixture;
        std::unique_ptr<KeloCommandData> data = Made(fixture, entry);
        CommandStreamFixture files(m_dir.path());
        bool written = false;
        const QByteArray bytes = files.WriteOut(*data, &written);
        QVERIFY(written);
        QVERIFY(!bytes.isEmpty());
        std::unique_ptr<KeloCommandData> back(entry.blank());
        QVERIFY(files.ReadBack(bytes, *back));
        // Comparing the bytes of a second writing avoids a comparison of fields for each type. An
        // item that was read wrongly or left out shows up as a difference.
        QCOMPARE(files.WriteOut(*back), bytes);
        // What was read survives nothing else: a release empties it.
        back->ReleaseSerializeData();
        QVERIFY(!back->Serialize(nullptr));
        // Starts as true, so the check below passes only if WriteOut really reports the failure.
        bool again = true;
        files.WriteOut(*back, &again);
        QVERIFY(!again);
    }

    void failingWriter_data() { StreamsRows(false); }

    // A writer failing at any one call makes the whole record fail.
    void failingWriter()
    {
        QFETCH(QString, key);
        const StreamCase& entry = StreamsTable()[key];
        HistoryFixture fixture;
        std::unique_ptr<KeloCommandData> data = Made(fixture, entry);
        // Calls are numbered from 1, and each one is made to fail in turn. The same data is used
        // throughout, so a failed attempt must not hide an item from the next one.
        for (int failAt = 1; failAt <= entry.calls.size(); ++failAt)
        {
            KeloReaderWriter file;
            QVERIFY(file.Open(m_dir.filePath(QStringLiteral("failing%1").arg(failAt))));
            FailingWriter writer(file, failAt);
            QVERIFY2(!data->Serialize(&writer), qPrintable(QStringLiteral("call %1").arg(failAt)));
        }
    }

    void cutAtEveryLength_data() { StreamsRows(false); }

    void cutAtEveryLength()
    {
        QFETCH(QString, key);
        const StreamCase& entry = StreamsTable()[key];
        HistoryFixture fixture;
        std::unique_ptr<KeloCommandData> data = Made(fixture, entry);
        CommandStreamFixture files(m_dir.path());
        const QByteArray bytes = files.WriteOut(*data);
        // Starts with the empty file and stops one byte short of the full record. A blank object
        // is used for each length, so nothing read earlier can help a shorter record through.
        for (int length = 0; length < bytes.size(); ++length)
        {
            std::unique_ptr<KeloCommandData> back(entry.blank());
            QVERIFY2(!files.ReadBack(bytes.left(length), *back), qPrintable(QStringLiteral("length %1").arg(length)));
        }
    }

    void damagedCounts_data() { StreamsRows(true); }

    // A count of -1 or 2^31 - 1 is refused at once or at the end of the file.
    void damagedCounts()
    {
        QFETCH(QString, key);
        const StreamCase& entry = StreamsTable()[key];
        HistoryFixture fixture;
        std::unique_ptr<KeloCommandData> data = Made(fixture, entry);
        CommandStreamFixture files(m_dir.path());
        const QByteArray bytes = files.WriteOut(*data);
        // Makes sure that the offset really points at the count. If the layout changes, the test
        // stops here instead of damaging some other item.
        QCOMPARE(bytes.mid(entry.countOffset, 4), StreamsInt32(entry.countValue));
        for (qint32 count : {qint32(-1), qint32(0x7FFFFFFF)})
        {
            QByteArray damaged = bytes;
            damaged.replace(entry.countOffset, 4, StreamsInt32(count));
            std::unique_ptr<KeloCommandData> back(entry.blank());
            QElapsedTimer timer;
            timer.start();
            QVERIFY(!files.ReadBack(damaged, *back));
            // The limit catches a reader that refuses the record only after working through some
            // two thousand million items.
            QVERIFY(timer.elapsed() < 10000);
        }
    }

    void moveGoldenBytes()
    {
        // The delta is not set and is stored as eight zero bytes. The count of layers follows with
        // its high byte first, while the layer numbers are raw values with the low byte first.
        // They end at byte 20, where the empty list of masks has its count of 0.
        MoveCommandData data;
        data.SetLayers({3, 5});
        CommandStreamFixture files(m_dir.path());
        const QByteArray bytes = files.WriteOut(data);
        QCOMPARE(bytes.left(8), QByteArray(8, '\0'));
        QCOMPARE(bytes.mid(8, 12), QByteArray::fromHex("00000002" "03000000" "05000000"));
        QCOMPARE(bytes.mid(20, 4), QByteArray::fromHex("00000000"));
    }

    void resolutionOnlyGoldenBytes()
    {
        ImageSizeCommandData data;
        // A null document and empty sizes are enough while resampling is off.
        data.Init(nullptr, QSize(), 72.0, QSize(), 299.9, false, ImageSizeCommandData::NearestNeighbour);
        CommandStreamFixture files(m_dir.path());
        QByteArray expected = StreamsInt32(0);
        // Appends to the flag already there: 4 bytes and two doubles of 8 make the 20 bytes
        // checked below.
        QDataStream stream(&expected, QIODevice::Append);
        stream << 72.0 << 299.9;
        const QByteArray bytes = files.WriteOut(data);
        QCOMPARE(bytes.size(), 20);
        QCOMPARE(bytes, expected);
    }

    // Only one of the two positions in the file: refused, not half taken.
    void selectionMoveOnePoint()
    {
        CommandStreamFixture files(m_dir.path());
        // Together 8 bytes, one whole point, where a full record has two points and 16 bytes.
        QByteArray onePoint = StreamsInt32(5);
        onePoint += StreamsInt32(6);
        SelectionMoveCommandData data;
        QVERIFY(!files.ReadBack(onePoint, data));
        QVERIFY(data.Deserialize(nullptr));
    }
};

VARNEX_TEST_MAIN(TestCommandStreams)
#include "tst_commandstreams.moc"
