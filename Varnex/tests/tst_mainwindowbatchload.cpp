// Load Batch on the batch page of the editor's window: a file that declares
// entities, or that nests deeper than the reader takes behind a quote in a
// comment of its document type, is refused with a message that names the
// file and why, the open batch keeps what it held and the editor goes on; a
// stored batch with such a comment and a shallow tree loads.

#include "MainWindowFixture.h"

#include "../../batchengine/tests/BatchRefusedTexts.h"

#include "KLBatchDocument.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchView.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

class TestMainWindowBatchLoad : public QObject
{
    Q_OBJECT

private slots:
    void loadBatch_data()
    {
        KLBatchDocument stored(nullptr);
        stored.GetOutputSettings()->SetPath(QStringLiteral("/loaded/out"));
        const QString batch = stored.Serialize();
        QTest::addColumn<QString>("text");
        // Why the file was refused; empty when it loads.
        QTest::addColumn<QString>("reason");
        QTest::newRow("entity of unclosed elements") << BatchRefusedTexts::UnclosedEntity(batch)
                                                     << "its text declares entities, which no batch does.";
        QTest::newRow("11,000 levels behind a quote in a comment") << BatchRefusedTexts::QuotedComment(batch, 11000)
                                                                   << "its elements nest deeper than 1024 levels.";
        QTest::newRow("a quote in a comment") << BatchRefusedTexts::QuotedComment(batch) << QString();
    }

    void loadBatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("other.batch"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(text.toUtf8()) > 0);
        }
        MainWindowFixture::Window window;
        window.Entry("Module", "Batch processing")->trigger();
        KLBatchDocument* batch = window.Main()->GetCurrentBatchDocument();
        QVERIFY(batch);
        batch->GetOutputSettings()->SetPath(QStringLiteral("/kept/out"));
        const QString name = batch->GetDocumentName();
        auto* view = window.Main()->findChild<KLBatchView*>();
        QVERIFY(view);
        auto* load = view->findChild<QPushButton*>(QStringLiteral("m_pLoad"));
        QVERIFY(load);
        QTRY_VERIFY(load->isVisible() && load->isEnabled());

        MainWindowFixture::FileDialogAnswerer answers;
        answers.names << path;
        QTest::mouseClick(load, Qt::LeftButton);
        QCOMPARE(answers.given, QStringList{path});
        if (reason.isEmpty())
        {
            QCOMPARE(answers.Questions(), QStringList());
            QCOMPARE(batch->GetOutputSettings()->GetPath(), QStringLiteral("/loaded/out"));
            QCOMPARE(batch->GetFileName(), path);
            return;
        }
        QCOMPARE(answers.Questions(),
                 QStringList{QStringLiteral("Warning|Batch file \"%1\" cannot be loaded: %2").arg(path, reason)});
        QCOMPARE(window.Main()->GetCurrentBatchDocument(), batch);
        QCOMPARE(batch->GetOutputSettings()->GetPath(), QStringLiteral("/kept/out"));
        QCOMPARE(batch->GetDocumentName(), name);
        QVERIFY(batch->GetFileName().isEmpty());
        QCOMPARE(batch->ModificationState(), 1);
    }
};

VARNEX_TEST_MAIN(TestMainWindowBatchLoad)
#include "tst_mainwindowbatchload.moc"
