// The layer duplicate command over a real stack: the names of copies, the
// copy in place with the source one index up, undo and redo from disk with
// the document state, and the refusals.

#include "HistoryFixture.h"
#include "LayerDuplicateCommand.h"
#include "LayerDuplicateCommandData.h"
#include "LayerOpsFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Runs the layer duplicate command in two ways: pushed on the view's undo stack, where it has to
// succeed, and called directly through redoExec and undoExec, where it has to refuse. The
// successful runs compare snapshots of the document taken before and after the command with what
// each undo and redo leaves. The refused runs expect one debug message per call and an unchanged
// document.
class TestLayerDuplicate : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("copy");
        // The rows follow one rule: a trailing " copy", with or without a number, is cut from the
        // source name, " copy" is added, and if that name is taken the first free number from 1
        // follows.
        QTest::newRow("first copy") << "Sky" << QStringList{} << "Sky copy";
        QTest::newRow("copy taken") << "Sky" << QStringList{"Sky copy"} << "Sky copy 1";
        QTest::newRow("two taken") << "Sky" << QStringList{"Sky copy", "Sky copy 1"} << "Sky copy 2";
        QTest::newRow("numbered copy cut") << "Sky copy 3" << QStringList{} << "Sky copy";
        QTest::newRow("two digits cut") << "Sky copy 12" << QStringList{} << "Sky copy";
        // Cut to "Sky", which gives "Sky copy"; that is taken, so the result is "Sky copy 1" and
        // not "Sky copy 4".
        QTest::newRow("numbered copy, copy taken") << "Sky copy 3" << QStringList{"Sky copy"} << "Sky copy 1";
        QTest::newRow("no space before copy") << "copy" << QStringList{} << "copy copy";
        // Cutting here would leave no name at all, so the source name is kept whole.
        QTest::newRow("match at the start") << " copy" << QStringList{} << " copy copy";
        QTest::newRow("case-sensitive") << "Sky" << QStringList{"Sky COPY"} << "Sky copy";
    }

    void names()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, others);
        QFETCH(QString, copy);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(8, 8), 0xFF102030);
        document->SetLayerName(1, source);
        for (const QString& name : others)
            document->AddLayer(name, HistoryFixture::Filled(QSize(8, 8), 0xFF000000));
        LayerOpsView view(document, m_dir.path());
        view.Select({0});
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        auto* data = new LayerDuplicateCommandData(&view.selection);
        data->SetLayerId(1);
        auto* command = new LayerDuplicateCommand(document, true);
        command->SetCommandData(data);
        // The push already carries out the command, so the checks below see the copy in place.
        view.stack.push(command);
        QCOMPARE(document->GetLayerName(1), copy);
        QCOMPARE(document->GetLayerName(2), source);
        // The three besides the others are the composite at index 0, the source and its copy.
        QCOMPARE(document->GetLayersCount(), unsigned(others.size()) + 3);
        QCOMPARE(document->GetDocumentState(), before.pixels.state + 1);
        const LayerOpsSnapshot after = LayerOpsSnapshot::Take(document);
        QVERIFY(HistoryFixture::SamePixels(after.pixels.images.at(0), after.pixels.images.at(1)));
        // The second round undoes what a redo rebuilt, not what the first push made.
        for (int round = 0; round < 2; ++round)
        {
            view.Undo();
            QVERIFY(LayerOpsSnapshot::Take(document) == before);
            view.Redo();
            QVERIFY(LayerOpsSnapshot::Take(document) == after);
        }
    }

    void refusals_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("message");
        // Index 1 is a valid layer, so the missing document is the only reason to refuse.
        QTest::newRow("no document") << 1 << false << false << "Wrong document.";
        QTest::newRow("foreign data") << 1 << true << true << "Error input data.";
        // An index of -1 means that SetLayerId is never called on the data.
        QTest::newRow("no index") << -1 << true << false << "Error to get data.";
        QTest::newRow("composite") << 0 << true << false << "Error to get data.";
        // The document has the composite at 0 and one layer at 1, so 2 is the first index past the
        // end.
        QTest::newRow("past the layers") << 2 << true << false << "Error to get data.";
    }

    void refusals()
    {
        QFETCH(int, index);
        QFETCH(bool, withDocument);
        QFETCH(bool, foreign);
        QFETCH(QString, message);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(8, 8), 0xFF102030);
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        LayerDuplicateCommand command(withDocument ? document : nullptr, true);
        KeloCommandData* data = nullptr;
        if (foreign)
            data = new EmptyCommandData;
        else
        {
            auto* duplicate = new LayerDuplicateCommandData(nullptr);
            if (index >= 0)
                duplicate->SetLayerId(unsigned(index));
            data = duplicate;
        }
        command.SetCommandData(data);
        // The message is escaped because its final dot would otherwise match any character. Only
        // the end is anchored, so text may come before it.
        const QRegularExpression line(QRegularExpression::escape(message) + QStringLiteral("$"));
        // Has to be announced before the call, and once for each call: Qt Test fails a test whose
        // announced message never arrives.
        QTest::ignoreMessage(QtDebugMsg, line);
        command.redoExec(data);
        QTest::ignoreMessage(QtDebugMsg, line);
        command.undoExec(data);
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
    }
};

VARNEX_TEST_MAIN(TestLayerDuplicate)
#include "tst_layerduplicate.moc"
