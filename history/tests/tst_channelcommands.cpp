// The channel commands on a real undo stack: a new channel and the
// selection saved as a channel, an action never set, a released record;
// deleting channels 0 and 2 of four with their names, positions and images,
// the composite rows selected for an RGB document and for one of another
// native format, a panel that keeps its selection.

#include "DeleteChannelCommand.h"
#include "DeleteChannelCommandData.h"
#include "HistoryFixture.h"
#include "StubDocument.h"
#include "InsertChannelCommand.h"
#include "InsertChannelCommandData.h"
#include "KLChannelModel.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "StreamCases.h"

#include "KeloReaderWriter.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <algorithm>

namespace
{
using ChannelImage = HistoryFixture::Image;

// A by-value snapshot of a document's channels. Entry i of each list belongs to channel i, so the
// three lists must stay the same length.
struct ChannelState
{
    QStringList names;
    QList<QPoint> positions;
    QList<ChannelImage> images;
};

// Fills the lists in channel order, one entry per list and channel. The read lock lives for a
// single pass of the loop, so no two channels are locked by this function at the same time.
ChannelState ChannelTake(KLDocumentInterface* document)
{
    ChannelState taken;
    for (int index = 0; index < document->GetChannelsCount(); ++index)
    {
        taken.names << document->GetChannelName(uint(index));
        taken.positions << document->GetChannelRect(uint(index)).topLeft();
        KLDocumentChannelLockerForRead locker(document, uint(index));
        // Through a pointer to const only a const GetChannelImage can be called, which fits the
        // read lock held here.
        const KLDocumentInterface* reader = document;
        const ChannelImage* image = reader->GetChannelImage(uint(index));
        // The clone is taken while the lock is still held. A channel without an image gets a
        // default one, so that the lists keep matching indexes.
        taken.images << (image ? image->Clone() : ChannelImage());
    }
    return taken;
}

// Equal name lists also mean equal channel counts for states made by ChannelTake. The loop relies
// on this when it indexes b.images by the size of a.images.
bool ChannelSame(const ChannelState& a, const ChannelState& b)
{
    if (a.names != b.names || a.positions != b.positions)
        return false;
    for (int i = 0; i < a.images.size(); ++i)
        if (!HistoryFixture::SamePixels(a.images[i], b.images[i]))
            return false;
    return true;
}

// Four extra channels "A" to "D", each with an image of its own at a
// position of its own.
void ChannelFour(KLDocumentInterface* document)
{
    for (int index = 0; index < 4; ++index)
    {
        // Name, width and offset all depend on the index, so a mix-up of two channels shows in a
        // comparison. Index 2, for example, gives "C" with a 12 x 8 image at (6, 3). The channel
        // has to be inserted before its offset can be set by index.
        document->InsertChannel(QString(QChar('A' + index)), HistoryFixture::Pattern(QSize(10 + index, 8), index),
                                uint(index));
        document->SetChannelOffset(uint(index), QPoint(index * 3, index + 1));
    }
}

// What the channels panel stores for the given channels.
DeleteChannelCommandData* ChannelDeleteData(KLDocumentInterface* document, const QList<uint>& channels)
{
    // Must run while the channels are still in the document, because the indexes and the stored
    // names, positions and images are those from before the deletion. The result is handed over as
    // a raw pointer, which deleteChannels passes on to its command.
    auto* data = new DeleteChannelCommandData;
    const ChannelState state = ChannelTake(document);
    for (uint index : channels)
        data->InsertUndoData(index, state.names[int(index)], state.positions[int(index)], state.images[int(index)]);
    return data;
}

// The document goes unused; the parameter is there to fit the make pointer of StreamCase.
KeloCommandData* ChannelStreamInsert(KLDocumentInterface*)
{
    auto* data = new InsertChannelCommandData;
    data->SetActionType(InsertChannelCommandData::NewChannel);
    data->SetChannelNumber(2);
    data->SetChannelName(QStringLiteral("Alpha 3"));
    return data;
}

// The entries go in as 2 and then 0, out of index order, and one position has a negative
// coordinate. The two entries are the count of 2 named in the table below.
KeloCommandData* ChannelStreamDelete(KLDocumentInterface*)
{
    auto* data = new DeleteChannelCommandData;
    data->InsertUndoData(2, QStringLiteral("C"), QPoint(4, 5), HistoryFixture::Pattern(QSize(7, 3), 1));
    data->InsertUndoData(0, QStringLiteral("A"), QPoint(-1, 2), HistoryFixture::Pattern(QSize(2, 9), 2));
    return data;
}

// Each instantiation is a plain function without arguments, which is what the blank pointer of
// StreamCase can hold.
template <class Data>
KeloCommandData* ChannelStreamBlank()
{
    return new Data;
}
} // namespace

void AddChannelStreamCases(StreamCaseTable& cases)
{
    // Two writes are expected although the filled object has three fields set. No count is among
    // them, hence the offset of -1.
    cases.insert(QStringLiteral("channel insert"),
                 {ChannelStreamInsert, ChannelStreamBlank<InsertChannelCommandData>, {"UInt", "String"}, -1});
    // The count is the first value, an Int at byte 0 holding 2. Four writes follow for each of the
    // two channels, so 1 + 2 * 4 = 9 kinds are listed.
    cases.insert(QStringLiteral("channel delete"),
                 {ChannelStreamDelete,
                  ChannelStreamBlank<DeleteChannelCommandData>,
                  {"Int", "UInt", "String", "Point", "TiledImage", "UInt", "String", "Point", "TiledImage"},
                  0,
                  2});
}

class TestChannelCommands : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests as the temporary folder of their undo stacks. It is removed together
    // with the test object, after the last test has run.
    QTemporaryDir m_dir;

private slots:
    void insertChannel_data()
    {
        // The document starts with two channels. 3 therefore means that one was added, and 2 that
        // the command left the channels as they were.
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("channels");
        QTest::newRow("new channel") << int(InsertChannelCommandData::NewChannel) << 3;
        QTest::newRow("selection saved") << int(InsertChannelCommandData::SaveSelectionAsChannel) << 3;
        QTest::newRow("action never set") << int(InsertChannelCommandData::NoAction) << 2;
    }

    void insertChannel()
    {
        QFETCH(int, action);
        QFETCH(int, channels);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(100, 100), 0xFF000000);
        document->InsertChannel(QStringLiteral("A"), 0);
        document->InsertChannel(QStringLiteral("B"), 1);
        const ChannelImage mask = HistoryFixture::Pattern(QSize(12, 6), 4);
        document->SetSelectionMask(mask, QPoint(40, 25));
        // Taken after the two inserts and the selection mask, so it is the exact state that each
        // undo has to bring back.
        const ChannelState before = ChannelTake(document);
        const int state = document->GetDocumentState();
        auto* data = new InsertChannelCommandData;
        // In the row without an action the setter is not called at all, so the command meets the
        // default value of a fresh record.
        if (action != InsertChannelCommandData::NoAction)
            data->SetActionType(InsertChannelCommandData::ActionType(action));
        // The count of 2 is the index just past the last channel, so the new one is expected at
        // index 2.
        data->SetChannelNumber(uint(document->GetChannelsCount()));
        data->SetChannelName(QStringLiteral("Alpha 3"));
        auto* command = new InsertChannelCommand(document);
        command->SetCommandData(data);
        command->setText(QStringLiteral("New channel"));
        // Created after the two inserts above, so it counts just the signals that come from the
        // command.
        QSignalSpy changed(document, &KLDocumentInterface::ChannelChanged);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // QtTest has to know the message before it is printed, and one registration covers one
        // message. Pushing already runs the command, so the call stands before the push, and it is
        // repeated before each redo below.
        if (action == InsertChannelCommandData::NoAction)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Unknown error\\.$")));
        stack.push(command);
        // The first round checks the run made by push, the second the run made by redo, so both
        // must give the same result.
        for (int round = 0; round < 2; ++round)
        {
            QCOMPARE(document->GetChannelsCount(), channels);
            // The document state goes up by one even when no action was set and no channel was
            // added.
            QCOMPARE(document->GetDocumentState(), state + 1);
            if (action == InsertChannelCommandData::SaveSelectionAsChannel)
            {
                const ChannelState after = ChannelTake(document);
                QCOMPARE(after.names[2], QStringLiteral("Alpha 3"));
                QCOMPARE(after.positions[2], QPoint(40, 25));
                QVERIFY(HistoryFixture::SamePixels(after.images[2], mask));
                // One signal per run: 1 after the push and 2 after the redo. The undo in between
                // must therefore send none.
                QCOMPARE(changed.count(), round + 1);
                QCOMPARE(changed.last().at(0).toUInt(), 2u);
            }
            // Waiting before each undo and redo lets every step start without pending jobs.
            HistoryFixture::WaitForJobs();
            stack.undo();
            QVERIFY(ChannelSame(ChannelTake(document), before));
            QCOMPARE(document->GetDocumentState(), state);
            HistoryFixture::WaitForJobs();
            if (action == InsertChannelCommandData::NoAction)
                QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Unknown error\\.$")));
            stack.redo();
        }
    }

    // Calls the command's steps directly, without a stack, on records that lack what they need:
    // first no channel number, then released contents, then no record at all. None of them may
    // change the channel count or the document state.
    void insertWithoutRecord()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        document->InsertChannel(QStringLiteral("A"), 0);
        const int state = document->GetDocumentState();
        InsertChannelCommandData data;
        data.SetActionType(InsertChannelCommandData::NewChannel);
        // 0xFFFFFFFF stands for a number that was never set. Setting the name must not change it.
        QCOMPARE(data.GetChannelNumber(), 0xFFFFFFFFu);
        data.SetChannelName(QStringLiteral("Named first"));
        QCOMPARE(data.GetChannelNumber(), 0xFFFFFFFFu);
        InsertChannelCommand command(document);
        command.redoExec(&data);
        // With number 0 the record points at the existing channel "A". An undo that still acted on
        // the released record could remove it, which the count of 1 below would show.
        data.SetChannelNumber(0);
        data.ReleaseSerializeData();
        command.undoExec(&data);
        command.redoExec(nullptr);
        QCOMPARE(document->GetChannelsCount(), 1);
        QCOMPARE(document->GetDocumentState(), state);
        // Releasing the record drops its contents but keeps the action type.
        QCOMPARE(data.GetActionType(), InsertChannelCommandData::NewChannel);
    }

    void deleteChannels_data()
    {
        QTest::addColumn<bool>("keepSelection");
        QTest::newRow("panel left without a selection") << false;
        QTest::newRow("panel keeps a composite row") << true;
    }

    void deleteChannels()
    {
        QFETCH(bool, keepSelection);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(50, 50), 0xFF000000);
        ChannelFour(document);
        const ChannelState before = ChannelTake(document);
        const int state = document->GetDocumentState();
        KLChannelModel* channels = document->GetChannelModel();
        // The row numbers expected further down, 0 to 3, rest on this count.
        QCOMPARE(channels->GetCompositeChannelsCount(), 4);
        QItemSelectionModel selection(channels);
        if (keepSelection)
            selection.select(channels->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        auto* command = new DeleteChannelCommand(document, &selection);
        // The record is built before the push, while all four channels still exist.
        command->SetCommandData(ChannelDeleteData(document, {0, 2}));
        command->setText(QStringLiteral("Delete channels"));
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(command);
        for (int round = 0; round < 2; ++round)
        {
            const ChannelState after = ChannelTake(document);
            // Once 0 and 2 are gone, "B" and "D" move up to the indexes 0 and 1. Their positions
            // are the old entries 1 and 3, that is (3, 2) and (9, 4), and the image now at index 1
            // is the one that was at 3.
            QCOMPARE(after.names, (QStringList{"B", "D"}));
            QCOMPARE(after.positions, (QList<QPoint>{before.positions[1], before.positions[3]}));
            QVERIFY(HistoryFixture::SamePixels(after.images[1], before.images[3]));
            QCOMPARE(document->GetDocumentState(), state + 1);
            QList<int> rows;
            for (const QModelIndex& index : selection.selectedRows())
                rows << index.row();
            // selectedRows promises no order, so the rows are sorted before they are compared.
            std::sort(rows.begin(), rows.end());
            // A selection that exists is left alone. If there is none after the deletion, all four
            // composite rows get selected.
            QCOMPARE(rows, keepSelection ? QList<int>{1} : (QList<int>{0, 1, 2, 3}));
            HistoryFixture::WaitForJobs();
            stack.undo();
            QVERIFY(ChannelSame(ChannelTake(document), before));
            QCOMPARE(document->GetDocumentState(), state);
            HistoryFixture::WaitForJobs();
            stack.redo();
        }
    }

    // A document of another native format lists five composite rows.
    void compositeRowsOfAnotherFormat()
    {
        HistoryFixture fixture;
        StubDocument document(1);
        KLChannelModel* channels = document.GetChannelModel();
        QCOMPARE(channels->GetCompositeChannelsCount(), 5);
        QItemSelectionModel selection(channels);
        DeleteChannelCommandData data;
        data.InsertUndoData(0, QStringLiteral("A"), QPoint(), ChannelImage());
        DeleteChannelCommand command(&document, &selection);
        // Deleting channel 0 is expected to fail with this message. The command still selects all
        // five composite rows, and the document state is 1 afterwards.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Error to delete alpha channel id = 0\\.$")));
        command.redoExec(&data);
        QCOMPARE(selection.selectedRows().size(), 5);
        QCOMPARE(document.GetDocumentState(), 1);
    }

    void firstEntryStays()
    {
        HistoryFixture fixture;
        DeleteChannelCommandData data;
        QVERIFY(data.GetChannels().isEmpty());
        // The two records for channel 3 differ in name, position and image size, so the checks
        // below can tell which one was kept.
        data.InsertUndoData(3, QStringLiteral("first"), QPoint(1, 1), HistoryFixture::Filled(QSize(2, 2), 1));
        data.InsertUndoData(3, QStringLiteral("second"), QPoint(2, 2), HistoryFixture::Filled(QSize(3, 3), 2));
        data.InsertUndoData(1, QStringLiteral("one"), QPoint(), ChannelImage());
        // The channels come back in ascending order, not in the order 3, 1 in which they were
        // inserted.
        QCOMPARE(data.GetChannels(), (QList<unsigned int>{1, 3}));
        QString name;
        QPoint offset;
        ChannelImage image;
        QVERIFY(data.GetUndoData(3, name, offset, image));
        QCOMPARE(name, QStringLiteral("first"));
        QCOMPARE(offset, QPoint(1, 1));
        QCOMPARE(image.GetSize(), QSize(2, 2));
        QVERIFY(!data.GetUndoData(2, name, offset, image));
    }

    // A count of two with one entry in the file leaves no map behind.
    void shortStreamLeavesNoMap()
    {
        HistoryFixture fixture;
        QTemporaryDir dir;
        DeleteChannelCommandData one;
        // The object is filled beforehand, so an empty result shows that the failed read dropped
        // the old entries as well as the partly read ones.
        one.InsertUndoData(0, QStringLiteral("A"), QPoint(1, 2), HistoryFixture::Filled(QSize(2, 2), 1));
        KeloReaderWriter file;
        QVERIFY(file.Open(dir.filePath(QStringLiteral("short"))));
        QVERIFY(file.WriteInt(2));
        QVERIFY(file.WriteUInt(0));
        QVERIFY(file.WriteString(QStringLiteral("A")));
        QVERIFY(file.WritePoint(QPoint(1, 2)));
        QVERIFY(file.WriteTiledImage(HistoryFixture::Filled(QSize(2, 2), 1)));
        file.Close();
        // Opening again with an empty name reopens the same file, now for reading, and the seek
        // puts it at the count.
        QVERIFY(file.Open(QString()) && file.Seek(0));
        QVERIFY(!one.Deserialize(&file));
        QVERIFY(one.GetChannels().isEmpty());
    }
};

// The test class with Q_OBJECT is defined in this source file, so its moc output is included here,
// after the class.
VARNEX_TEST_MAIN(TestChannelCommands)
#include "tst_channelcommands.moc"
