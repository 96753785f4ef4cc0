// The colour sample commands on a real undo stack: adding, removing,
// clearing and moving points with the display formats that removed points
// keep through the undo data file; foreign data, a missing model and a row
// that does not exist.

#include "ColorSamplesCommand.h"
#include "ColorSamplesCommandData.h"
#include "HistoryFixture.h"
#include "KLColorSampleModel.h"
#include "KeloUndoStack.h"
#include "StreamCases.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <stdexcept>

namespace
{
// The model as "x,y:format" per row.
QStringList SampleRows(const KLColorSampleModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
    {
        const QPoint point = model.GetPoint(row);
        rows << QStringLiteral("%1,%2:%3").arg(point.x()).arg(point.y()).arg(int(model.GetDisplayFormat(row)));
    }
    return rows;
}

void SampleFill(KLColorSampleModel& model, const QStringList& rows)
{
    for (const QString& row : rows)
    {
        // Both separators split the row, so "6,-2:1" gives "6", "-2" and "1" and the minus sign
        // stays with its number. Each row needs all three parts, since parts[2] is read for each
        // one.
        const QStringList parts = row.split(QRegularExpression(QStringLiteral("[,:]")));
        // Inserting at rowCount() appends the point, so on the next line rowCount() - 1 is the new
        // row. With the two calls swapped, the format would go to the row before it.
        model.InsertPoint(model.rowCount(), QPoint(parts[0].toInt(), parts[1].toInt()), QColor());
        model.SetDisplayFormat(model.rowCount() - 1, KLColorSampleModel::SampleFormat(parts[2].toInt()));
    }
}

// The data the colour sampler tool builds for kind on model.
KeloCommandData* SampleData(const QString& kind, const KLColorSampleModel& model)
{
    // A kind that matches none of the branches ends in the move at the bottom, so a new kind in
    // the table needs its own branch above that.
    if (kind == QLatin1String("add"))
    {
        auto* data = new ColorSamplesCommandDataAdd;
        data->SetSamplePoint(QPoint(7, 7));
        return data;
    }
    if (kind == QLatin1String("remove 2"))
    {
        auto* data = new ColorSamplesCommandDataRemove;
        data->SetSamplePoint(2, model.GetPoint(2));
        return data;
    }
    if (kind == QLatin1String("clear"))
    {
        // The points are listed in row order and without their formats. The undo is still expected
        // to restore the formats, so the command has to take them from the model when it clears.
        std::vector<QPoint> points;
        for (int row = 0; row < model.rowCount(); ++row)
            points.push_back(model.GetPoint(row));
        auto* data = new ColorSamplesCommandDataClear;
        data->SetData(points);
        return data;
    }
    auto* data = new ColorSamplesCommandDataMove;
    data->SetData(0, QPoint(5, -3));
    return data;
}

KeloCommandData* SampleStreamAdd(KLDocumentInterface*)
{
    auto* data = new ColorSamplesCommandDataAdd;
    data->SetSamplePoint(QPoint(3, 4));
    data->SetDisplayFormat(1);
    return data;
}

KeloCommandData* SampleStreamRemove(KLDocumentInterface*)
{
    auto* data = new ColorSamplesCommandDataRemove;
    data->SetSamplePoint(2, QPoint(-3, 4));
    return data;
}

KeloCommandData* SampleStreamClear(KLDocumentInterface*)
{
    auto* data = new ColorSamplesCommandDataClear;
    // The number of points is tied to the "sample clear" case below, which names one Point for
    // each and ends with 3; change them together.
    data->SetData({QPoint(1, 2), QPoint(3, 4), QPoint(5, 6)});
    data->SetDisplayFormats({1, 0, 2});
    return data;
}

KeloCommandData* SampleStreamMove(KLDocumentInterface*)
{
    auto* data = new ColorSamplesCommandDataMove;
    data->SetData(1, QPoint(5, -3));
    return data;
}

// Makes a record with nothing set. Each data class gets its own function, which can then stand in
// the case table beside the one that makes the filled record.
template <class Data>
KeloCommandData* SampleStreamBlank()
{
    return new Data;
}
} // namespace

// Stands outside the unnamed namespace, so it has external linkage and can be called from another
// source file.
void AddSampleStreamCases(StreamCaseTable& cases)
{
    cases.insert(QStringLiteral("sample add"),
                 {SampleStreamAdd, SampleStreamBlank<ColorSamplesCommandDataAdd>, {"Point"}, -1});
    cases.insert(QStringLiteral("sample remove"),
                 {SampleStreamRemove, SampleStreamBlank<ColorSamplesCommandDataRemove>, {"Point", "Int"}, -1});
    cases.insert(QStringLiteral("sample clear"), {SampleStreamClear,
                                                  SampleStreamBlank<ColorSamplesCommandDataClear>,
                                                  {"Int", "Point", "Point", "Point"},
                                                  0,
                                                  3});
    cases.insert(QStringLiteral("sample move"),
                 {SampleStreamMove, SampleStreamBlank<ColorSamplesCommandDataMove>, {"Int", "Point"}, -1});
}

class TestSampleCommands : public QObject
{
    Q_OBJECT

private:
    // The stacks below keep their undo data here; the directory goes away with its contents when
    // the test object is destroyed.
    QTemporaryDir m_dir;

private slots:
    void changes_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("pushed");
        QTest::addColumn<QStringList>("changedBeforeUndo");
        QTest::addColumn<QStringList>("undone");
        QTest::addColumn<QStringList>("redone");

        const QStringList two{"1,1:1", "2,2:0"};
        // The added point's format is changed before the undo: the redo
        // brings it back with that format, not with 0.
        QTest::newRow("add, undo, redo") << two << "add" << QStringList{"1,1:1", "2,2:0", "7,7:0"}
                                         << QStringList{"1,1:1", "2,2:0", "7,7:2"} << two
                                         << QStringList{"1,1:1", "2,2:0", "7,7:2"};
        // Rows on both sides of the removed one show that the undo puts (3, 3) back at row 2 with
        // format 2, and not at the end.
        const QStringList five{"1,1:0", "2,2:1", "3,3:2", "4,4:0", "5,5:1"};
        QTest::newRow("remove row 2 of five")
            << five << "remove 2" << QStringList{"1,1:0", "2,2:1", "4,4:0", "5,5:1"}
            << QStringList{"1,1:0", "2,2:1", "4,4:0", "5,5:1"} << five
            << QStringList{"1,1:0", "2,2:1", "4,4:0", "5,5:1"};
        const QStringList three{"1,1:1", "2,2:0", "3,3:2"};
        QTest::newRow("clear with formats 1, 0, 2")
            << three << "clear" << QStringList() << QStringList() << three << QStringList();
        QTest::newRow("clear of an empty model")
            << QStringList() << "clear" << QStringList() << QStringList() << QStringList() << QStringList();
        // Undo subtracts the offset from wherever the row is then.
        QTest::newRow("move row 0") << two << "move" << QStringList{"6,-2:1", "2,2:0"}
                                    << QStringList{"10,10:1", "2,2:0"} << QStringList{"5,13:1", "2,2:0"}
                                    << QStringList{"10,10:1", "2,2:0"};
    }

    void changes()
    {
        QFETCH(QStringList, initial);
        QFETCH(QString, kind);
        QFETCH(QStringList, pushed);
        QFETCH(QStringList, changedBeforeUndo);
        QFETCH(QStringList, undone);
        QFETCH(QStringList, redone);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        KLColorSampleModel& model = *document->GetColorSamples();
        SampleFill(model, initial);
        // Read after the model is filled, so that the steps counted below come from the command
        // alone.
        const int state = document->GetDocumentState();
        auto* command = new ColorSamplesCommand(document);
        command->setText(QStringLiteral("Sample"));
        // The data is built before the push because the remove and the clear read their points
        // from the model, which the push changes.
        command->SetCommandData(SampleData(kind, model));
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(command);
        QCOMPARE(SampleRows(model), pushed);
        QCOMPARE(document->GetDocumentState(), state + 1);
        // These edits go straight to the model, past the stack, so the undo meets a model that
        // differs from what the redo left. Row 2 is the added point, as the model started with two
        // rows.
        if (kind == QLatin1String("add"))
            model.SetDisplayFormat(2, KLColorSampleModel::SampleFormat(2));
        if (kind == QLatin1String("move"))
            model.SetPoint(0, QPoint(10, 10));
        QCOMPARE(SampleRows(model), changedBeforeUndo);
        // Lets the background jobs finish before the undo, so that it works on data that has
        // already been written out.
        HistoryFixture::WaitForJobs();
        stack.undo();
        QCOMPARE(SampleRows(model), undone);
        QCOMPARE(document->GetDocumentState(), state);
        if (kind == QLatin1String("move"))
            model.SetPoint(0, QPoint(5, 13));
        HistoryFixture::WaitForJobs();
        stack.redo();
        QCOMPARE(SampleRows(model), redone);
        QCOMPARE(document->GetDocumentState(), state + 1);
        HistoryFixture::WaitForJobs();
        stack.undo();
        const QStringList undoneAgain = kind == QLatin1String("move") ? QStringList{"5,13:1", "2,2:0"} : undone;
        QCOMPARE(SampleRows(model), undoneAgain);
    }

    // Points without a kept format (the caller listed more than the model
    // held at the first redo) come back with format 0.
    void clearWithoutKeptFormats()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        KLColorSampleModel& model = *document->GetColorSamples();
        SampleFill(model, {"1,1:2"});
        ColorSamplesCommandDataClear data;
        data.SetData({QPoint(1, 1), QPoint(9, 9)});
        ColorSamplesCommand command(document);
        // The record is passed in directly, without a stack, and stays owned by the test. The
        // model holds one row when the redo runs, so format 2 is kept for (1, 1) and there is none
        // to keep for (9, 9).
        command.redoExec(&data);
        command.undoExec(&data);
        QCOMPARE(SampleRows(model), (QStringList{"1,1:2", "9,9:0"}));
    }

    void refused_data()
    {
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("message");
        QTest::newRow("null data") << true << false << "Error input data.";
        QTest::newRow("another class") << true << true << "Error input data.";
        // The foreign flag has no effect in this row: without a document the test passes a valid
        // add record, so the message can't be blamed on the data.
        QTest::newRow("no document") << false << true << "Error command. No Document.";
    }

    void refused()
    {
        QFETCH(bool, withDocument);
        QFETCH(bool, foreign);
        QFETCH(QString, message);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        const int state = document->GetDocumentState();
        EmptyCommandData other;
        ColorSamplesCommandDataAdd add;
        add.SetSamplePoint(QPoint(1, 1));
        // The cast gives both sides of the outer choice a common type; pointers to the two data
        // classes have none by themselves. The missing document is tested first and wins over the
        // foreign flag.
        KeloCommandData* data = !withDocument ? static_cast<KeloCommandData*>(&add) : foreign ? &other : nullptr;
        ColorSamplesCommand command(withDocument ? document : nullptr);
        const QRegularExpression expected(QRegularExpression::escape(message) + QLatin1Char('$'));
        // An expected message has to be announced before the call that prints it, and each
        // announcement covers one message, hence one for the redo and one for the undo. The
        // pattern is tied to the end of the message, so text may come before it.
        QTest::ignoreMessage(QtDebugMsg, expected);
        command.redoExec(data);
        QTest::ignoreMessage(QtDebugMsg, expected);
        command.undoExec(data);
        QCOMPARE(document->GetColorSamples()->rowCount(), 0);
        QCOMPARE(document->GetDocumentState(), state);
    }

    // A released record skips the model change but still counts.
    void releasedRecordStillCounts()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        const int state = document->GetDocumentState();
        ColorSamplesCommandDataAdd data;
        data.SetSamplePoint(QPoint(1, 1));
        // Released after the point was set, so it is the release, and not a missing point, that
        // keeps the model empty.
        data.ReleaseSerializeData();
        ColorSamplesCommand command(document);
        command.redoExec(&data);
        QCOMPARE(document->GetColorSamples()->rowCount(), 0);
        QCOMPARE(document->GetDocumentState(), state + 1);
    }

    // The model's exception for a row that is gone reaches the pusher.
    void missingRowReachesThePush()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        const int state = document->GetDocumentState();
        auto* data = new ColorSamplesCommandDataRemove;
        data->SetSamplePoint(3, QPoint(1, 1));
        auto* command = new ColorSamplesCommand(document);
        command->SetCommandData(data);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        QVERIFY_EXCEPTION_THROWN(stack.push(command), std::out_of_range);
        // The push runs the redo, so the exception leaves push() before the stack has taken the
        // command, and the test has to delete it. The unchanged state means that a failed redo
        // must not be counted.
        delete command;
        QCOMPARE(document->GetDocumentState(), state);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a source file needs
// its generated code in the same file.
VARNEX_TEST_MAIN(TestSampleCommands)
#include "tst_samplecommands.moc"
