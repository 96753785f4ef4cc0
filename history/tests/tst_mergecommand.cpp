// Merging layers through the command factory over a real stack: overlapping
// opaque and half-transparent squares merged in pairs, with a hidden layer
// and all at once keep the picture, the result stands at the lowest listed
// index, and undo and redo from disk give back names and pixels. The lists
// the factory refuses, and the merge command's own refusals.

#include "ChangeCommandHelper.h"
#include "HistoryFixture.h"
#include "LayerOpsFixture.h"
#include "MergeCommand.h"
#include "MergeCommandData.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstdlib>

namespace
{
using MergeImage = HistoryFixture::Image;

// Five layers: four squares of 24 pixels stepping up and left, opaque and
// half-transparent in turn (the one at index 2 at opacity 0.7), over an
// opaque background at index 5.
KLDocumentInterface* MergeDocument(HistoryFixture& fixture)
{
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(64, 64), 0xFF808080);
    document->SetLayerName(1, QStringLiteral("Background"));
    const quint32 colours[] = {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x80FFFF00};
    for (int i = 0; i < 4; ++i)
    {
        // Each square goes in at index 1 and pushes the earlier ones down, so the last one ends at
        // index 1, the first at 4 and the background at 5. The corners run from (6, 4) to (30, 28)
        // in steps of 8, so neighbouring squares overlap by 16 pixels each way.
        document->AddLayer(QStringLiteral("Square %1").arg(i + 1), HistoryFixture::Filled(QSize(24, 24), colours[i]),
                           QPoint(6 + 8 * i, 4 + 8 * i), 0, i == 2 ? 0.7 : 1.0, 1);
    }
    return document;
}

// Whether every channel of every pixel differs by at most tolerance.
bool MergeClose(const MergeImage& a, const MergeImage& b, int tolerance)
{
    // Sizes are compared first, because the loops below take width and height from a alone.
    if (a.GetSize() != b.GetSize())
        return false;
    QVector<quint32> rowA(a.GetWidth());
    QVector<quint32> rowB(a.GetWidth());
    for (int y = 0; y < a.GetHeight(); ++y)
    {
        a.GetRow(unsigned(y), rowA.data(), unsigned(rowA.size() * 4));
        b.GetRow(unsigned(y), rowB.data(), unsigned(rowB.size() * 4));
        for (int x = 0; x < rowA.size(); ++x)
        {
            for (int shift = 0; shift < 32; shift += 8)
            {
                // Both channels become int before the subtraction. As unsigned numbers, 0x10 -
                // 0x12 would wrap to a huge value instead of -2.
                if (std::abs(int((rowA[x] >> shift) & 0xFF) - int((rowB[x] >> shift) & 0xFF)) > tolerance)
                    return false;
            }
        }
    }
    return true;
}
} // namespace

// Most of the work goes through MakeMergeCommand, which checks the list, builds the steps and runs
// them with or without a stack. The tests at the end call MergeCommand and its data directly.
class TestMergeCommand : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Hidden names a layer to hide before the merge, and 0 means none. The row listed downwards
    // must give the same result as 2 and 3 in order, so the target index cannot simply be the
    // first in the list.
    void merge_data()
    {
        QTest::addColumn<QList<unsigned int>>("indexes");
        QTest::addColumn<unsigned int>("hidden");
        QTest::newRow("1 and 2") << QList<unsigned int>{1, 2} << 0u;
        QTest::newRow("2 and 3") << QList<unsigned int>{2, 3} << 0u;
        QTest::newRow("3 and 2, listed downwards") << QList<unsigned int>{3, 2} << 0u;
        QTest::newRow("2 and 3, 2 hidden") << QList<unsigned int>{2, 3} << 2u;
        QTest::newRow("flatten") << QList<unsigned int>{1, 2, 3, 4, 5} << 0u;
    }

    void merge()
    {
        QFETCH(QList<unsigned int>, indexes);
        QFETCH(unsigned int, hidden);
        HistoryFixture fixture;
        KLDocumentInterface* document = MergeDocument(fixture);
        if (hidden)
            document->SetVisible(hidden, false);
        // The comparison is retried until the opacity has arrived, so that the snapshot and the
        // picture below are not taken too early.
        QTRY_COMPARE(document->GetOpacity(2), 0.7);
        LayerOpsView view(document, m_dir.path());
        // Rows count from 0 and layers from 1, so row 0 is layer 1. Undo has to return to this
        // selection.
        view.Select({0});
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        const MergeImage picture = document->ComposeImage();
        QVERIFY(ChangeCommandHelper::MakeMergeCommand(indexes, &view.selection, &view.model, &view.stack));
        // The list must not be empty, since the result of min_element is dereferenced; each row of
        // the table has at least two entries.
        const unsigned int lowest = *std::min_element(indexes.begin(), indexes.end());
        // The count includes the composite at index 0, so five layers count as 6. Merging two
        // gives 6 - 2 + 1 = 5, and the flatten row gives 6 - 5 + 1 = 2.
        QCOMPARE(document->GetLayersCount(), 6u - unsigned(indexes.size()) + 1);
        QCOMPARE(document->GetLayerName(lowest), QStringLiteral("Merge layer"));
        QCOMPARE(view.SelectedRows(), QList<int>({int(lowest) - 1}));
        // However many layers are merged, the user gets a single undo step with one text.
        QCOMPARE(view.stack.count(), 1);
        QCOMPARE(view.stack.undoText(), QStringLiteral("Merge layers"));
        // A tolerance of 2 per channel leaves room for rounding: the merged pixels are stored in
        // eight bits and then blended again.
        QVERIFY(MergeClose(document->ComposeImage(), picture, 2));
        const LayerOpsSnapshot after = LayerOpsSnapshot::Take(document);
        // The whole merge raises the document state by one, not by one for each layer.
        QCOMPARE(after.pixels.state, before.pixels.state + 1);
        // Both snapshots are compared in full, so the second round also shows that nothing is lost
        // by going back and forth more than once.
        for (int round = 0; round < 2; ++round)
        {
            view.Undo();
            QVERIFY(LayerOpsSnapshot::Take(document) == before);
            QCOMPARE(view.SelectedRows(), QList<int>({0}));
            QVERIFY(!before.names.contains(QStringLiteral("Merge layer")));
            view.Redo();
            QVERIFY(LayerOpsSnapshot::Take(document) == after);
        }
    }

    // Without a stack both steps run at once and nothing is left to undo.
    void mergeWithoutStack()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = MergeDocument(fixture);
        KLDocumentModel model;
        model.SetDocument(document);
        const MergeImage picture = document->ComposeImage();
        const int state = document->GetDocumentState();
        // Selection and stack may both be null; the model is what gives access to the document.
        QVERIFY(ChangeCommandHelper::MakeMergeCommand({2, 3}, nullptr, &model, nullptr));
        QCOMPARE(document->GetLayersCount(), 5u);
        QCOMPARE(document->GetLayerName(2), QStringLiteral("Merge layer"));
        QCOMPARE(document->GetDocumentState(), state + 1);
        QVERIFY(MergeClose(document->ComposeImage(), picture, 2));
        // Jobs are finished before the document is taken from the model, and the model is cleared
        // before it and the fixture are destroyed.
        HistoryFixture::WaitForJobs();
        model.SetDocument(nullptr);
    }

    // A valid list has at least two different indexes from 1 to 5. Index 6 lies past the last
    // layer and 0 is the composite.
    void refusedLists_data()
    {
        QTest::addColumn<QList<unsigned int>>("indexes");
        QTest::newRow("one index") << QList<unsigned int>{2};
        QTest::newRow("none") << QList<unsigned int>{};
        QTest::newRow("a repeat") << QList<unsigned int>{2, 2, 3};
        QTest::newRow("past the layers") << QList<unsigned int>{2, 6};
        QTest::newRow("the composite") << QList<unsigned int>{0, 2};
        QTest::newRow("only the composite") << QList<unsigned int>{0, 0};
    }

    void refusedLists()
    {
        QFETCH(QList<unsigned int>, indexes);
        HistoryFixture fixture;
        KLDocumentInterface* document = MergeDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        QVERIFY(!ChangeCommandHelper::MakeMergeCommand(indexes, &view.selection, &view.model, &view.stack));
        // A refusal must come before the first change: no command on the stack, and a document
        // equal to its snapshot.
        QCOMPARE(view.stack.count(), 0);
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
    }

    void withoutDocument()
    {
        HistoryFixture fixture;
        KLDocumentModel model;
        // A model without a document and no model at all are both refused with false.
        QVERIFY(!ChangeCommandHelper::MakeMergeCommand({1, 2}, nullptr, &model, nullptr));
        QVERIFY(!ChangeCommandHelper::MakeMergeCommand({1, 2}, nullptr, nullptr, nullptr));
        MergeCommand command(&model, nullptr);
        auto* data = new MergeCommandData(1, MergeImage(4, 4), QPoint(), 0, 1.0);
        command.SetCommandData(data);
        // The expected message has to be announced before the call that prints it, and the test
        // fails if it never comes. The pattern is tied to the end of the text, so a prefix is
        // allowed.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Wrong document\\.$"));
        command.redoExec(data);
    }

    void foreignData()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = MergeDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        MergeCommand command(&view.model, &view.selection);
        // A record of another class must be recognised as such and not read as merge data. Redo
        // and undo each print the message once, so each needs its own announcement.
        EmptyCommandData data;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Error input data\\.$"));
        command.redoExec(&data);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Error input data\\.$"));
        command.undoExec(&data);
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
    }

    void mergeData()
    {
        HistoryFixture fixture;
        const MergeImage image = HistoryFixture::Pattern(QSize(5, 4), 2);
        // Each argument has a value of its own, so a getter that returned the wrong field would be
        // caught.
        MergeCommandData data(3, image, QPoint(-2, 7), 4, 0.25);
        QCOMPARE(data.LayerID(), 3u);
        QVERIFY(HistoryFixture::SamePixels(data.MergeResult(), image));
        QCOMPARE(data.MergePos(), QPoint(-2, 7));
        QCOMPARE(data.BlendMode(), 4u);
        QCOMPARE(data.Opacity(), 0.25);
        // Release puts values in place that no real layer has: the largest unsigned number for
        // index and blend mode, -1 for opacity and an empty image.
        data.ReleaseSerializeData();
        QCOMPARE(data.LayerID(), 0xFFFFFFFFu);
        QVERIFY(data.MergeResult().IsEmpty());
        QCOMPARE(data.BlendMode(), 0xFFFFFFFFu);
        QCOMPARE(data.Opacity(), -1.0);
        // The type number is still available after the release, as it does not belong to the
        // record's contents.
        QCOMPARE(data.GetDataType(), 31u);
    }
};

VARNEX_TEST_MAIN(TestMergeCommand)
#include "tst_mergecommand.moc"
