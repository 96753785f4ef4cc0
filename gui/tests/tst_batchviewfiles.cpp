// Batch files of the batch view: save under a new name and again, load into
// the same document, a load of a text that is no batch and a save to a target
// that cannot be written both leave everything as it was, and Clear Batch on
// an unchanged batch.

#include "BatchRefusedTexts.h"
#include "BatchViewFilesSupport.h"

#include "KLStyle.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace
{
// Chooses path in the next file dialog; the name it suggested goes to
// suggested.
class FilesChoice
{
public:
    explicit FilesChoice(const QString& path, QString* suggested = nullptr)
        : m_answer([path, suggested](QFileDialog* dialog) {
            if (suggested)
            {
                QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                *suggested = name ? QFileInfo(name->text()).fileName() : QString();
            }
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        })
    {
    }
    int Answered() const { return m_answer.Answered(); }

private:
    BatchViewFiles::Answer<QFileDialog> m_answer;
};

QByteArray FilesRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FilesWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class tst_BatchViewFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    // The first save asks for a name; the title and the batch folder follow
    // it; the next save writes there without asking; a later save under a
    // new name suggests the name without its extension.
    void saveAsThenSave()
    {
        KLBatchView view;
        KLBatchDocument* batch = BatchViewFiles::Batch(QStringLiteral("Nightly"), QStringLiteral("/in/a.png"),
                                                     m_folder.filePath(QStringLiteral("out")));
        batch->SetModificationState(1);
        view.SetDocument(batch);
        QPushButton* save = BatchViewFiles::Settings<QPushButton>(&view, "m_pSave");
        QVERIFY(save->isEnabled());
        const QString path = m_folder.filePath(QStringLiteral("night.batch"));
        {
            QString suggested;
            FilesChoice choice(path, &suggested);
            QVERIFY(view.Save());
            QCOMPARE(choice.Answered(), 1);
            QCOMPARE(suggested, QStringLiteral("Nightly"));
        }
        // Written before the batch takes the file's name.
        const QByteArray written = FilesRead(path);
        QVERIFY(written.startsWith("<!DOCTYPE batch>"));
        QVERIFY(written.contains("name=\"Nightly\""));
        QVERIFY(written.contains("fileName=\"/in/a.png\""));
        QCOMPARE(batch->GetFileName(), path);
        QCOMPARE(batch->GetDocumentName(), QStringLiteral("night.batch"));
        QCOMPARE(view.windowTitle(), QStringLiteral("night.batch"));
        QCOMPARE(batch->ModificationState(), 0);
        QVERIFY(!save->isEnabled());
        QCOMPARE(QDir(VNApplication::GetBatchPathOpen()), QDir(m_folder.path()));

        batch->GetOutputSettings()->SetPath(m_folder.filePath(QStringLiteral("elsewhere")));
        QCOMPARE(batch->ModificationState(), 1);
        QVERIFY(view.Save());
        QVERIFY(FilesRead(path).contains("elsewhere"));
        QCOMPARE(batch->ModificationState(), 0);

        QString suggested;
        FilesChoice again(m_folder.filePath(QStringLiteral("copy.batch")), &suggested);
        QMetaObject::invokeMethod(&view, "OnBatchSaveAs");
        QCOMPARE(suggested, QStringLiteral("night"));
        QCOMPARE(batch->GetDocumentName(), QStringLiteral("copy.batch"));
    }

    // Run Batch on a new batch saves it first: the name given without a
    // suffix gets the one of the batch file type, which Load Batch lists; a
    // name with it stays as given.
    void runSavesWithTheBatchSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("suggested name") << QString() << "UntitledBatch-1.batch";
        QTest::newRow("typed without suffix") << "night" << "night.batch";
        QTest::newRow("typed with suffix") << "night.batch" << "night.batch";
    }

    void runSavesWithTheBatchSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        VNApplication::SetBatchPathOpen(folder.path());
        KLBatchView view;
        KLBatchDocument* batch = BatchViewFiles::Batch(QStringLiteral("UntitledBatch-1"), QStringLiteral("/in/a.png"),
                                                     folder.filePath(QStringLiteral("out")));
        batch->SetModificationState(1);
        view.SetDocument(batch);
        view.show();
        BatchViewFiles::Answer<KLMessageBox> proceed([](KLMessageBox* box) { box->Done(KLMessageBox::Yes); });
        QString suggested;
        BatchViewFiles::Answer<QFileDialog> name([&typed, &suggested](QFileDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            suggested = edit->text();
            if (!typed.isEmpty())
                edit->setText(typed);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        BatchViewFiles::Settings<QPushButton>(&view, "m_pRunBatch")->click();
        QCOMPARE(proceed.Answered(), 1);
        QCOMPARE(name.Answered(), 1);
        QCOMPARE(suggested, QStringLiteral("UntitledBatch-1"));
        const QString path = folder.filePath(saved);
        QCOMPARE(batch->GetFileName(), path);
        QCOMPARE(batch->GetDocumentName(), saved);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{saved});
        QVERIFY(FilesRead(path).startsWith("<!DOCTYPE batch>"));
        QCOMPARE(batch->ModificationState(), 0);
    }

    // A name completed to that of an existing batch is asked about first; a
    // No leaves the file as it was and the batch unsaved.
    void completedNameOfAnExistingBatchIsAsked()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        VNApplication::SetBatchPathOpen(folder.path());
        const QString existing = folder.filePath(QStringLiteral("kept.batch"));
        QVERIFY(FilesWrite(existing, "x"));
        KLBatchView view;
        KLBatchDocument* batch = BatchViewFiles::Batch(QStringLiteral("UntitledBatch-1"), QStringLiteral("/in/a.png"),
                                                     folder.filePath(QStringLiteral("out")));
        batch->SetModificationState(1);
        view.SetDocument(batch);
        BatchViewFiles::Answer<QFileDialog> name([](QFileDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(QStringLiteral("kept"));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        QString question;
        BatchViewFiles::Answer<QMessageBox> keep([&question](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::No)->click();
            // The file dialog stays open for another name; it is cancelled.
            QMetaObject::invokeMethod(box->parentWidget(), "reject", Qt::QueuedConnection);
        });
        QVERIFY(!view.Save());
        QCOMPARE(name.Answered(), 1);
        QCOMPARE(keep.Answered(), 1);
        QVERIFY2(question.startsWith(QStringLiteral("kept.batch already exists")), qPrintable(question));
        QCOMPARE(FilesRead(existing), QByteArray("x"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.batch")});
        QVERIFY(batch->GetFileName().isEmpty());
        QCOMPARE(batch->ModificationState(), 1);
    }

    // A cancelled name leaves the batch unsaved.
    void saveCancelled()
    {
        KLBatchView view;
        KLBatchDocument* batch = BatchViewFiles::Batch(QStringLiteral("Draft"), QStringLiteral("/in/a.png"), QString());
        batch->SetModificationState(1);
        view.SetDocument(batch);
        BatchViewFiles::Answer<QFileDialog> cancel([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
        QVERIFY(!view.Save());
        QCOMPARE(cancel.Answered(), 1);
        QCOMPARE(batch->ModificationState(), 1);
        QVERIFY(batch->GetFileName().isEmpty());
    }

    // A batch whose file lies in a "folder" that is a file: no file, false,
    // and the batch as it was.
    void unwritableTarget()
    {
        const QString blocker = m_folder.filePath(QStringLiteral("plain-file"));
        QVERIFY(FilesWrite(blocker, "x"));
        KLBatchView view;
        KLBatchDocument* batch = BatchViewFiles::Batch(QStringLiteral("Kept"), QStringLiteral("/in/a.png"), QString());
        const QString target = blocker + QStringLiteral("/kept.batch");
        batch->SetFileName(target);
        batch->SetModificationState(1);
        view.SetDocument(batch);
        QVERIFY(!view.Save());
        QCOMPARE(batch->ModificationState(), 1);
        QCOMPARE(batch->GetFileName(), target);
        QCOMPARE(batch->GetDocumentName(), QStringLiteral("Kept"));
        QCOMPARE(FilesRead(blocker), QByteArray("x"));
    }

    // Loading replaces the view's own document in place.
    void loadIntoSameDocument()
    {
        KLBatchDocument source(nullptr);
        source.GetOutputSettings()->SetPath(QStringLiteral("/loaded/out"));
        source.GetStyle()->AppendEffect(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}"), QByteArray(), true);
        const QString path = m_folder.filePath(QStringLiteral("loaded.batch"));
        QVERIFY(FilesWrite(path, source.Serialize().toUtf8()));

        KLBatchView view;
        KLBatchDocument* batch = BatchViewFiles::Batch(QStringLiteral("Before"), QStringLiteral("/in/a.png"), QString());
        batch->SetModificationState(1);
        view.SetDocument(batch);
        FilesChoice choice(path);
        QMetaObject::invokeMethod(&view, "OnBatchLoad");
        QCOMPARE(choice.Answered(), 1);
        QCOMPARE(view.GetDocument(), batch);
        QCOMPARE(batch->GetOutputSettings()->GetPath(), QStringLiteral("/loaded/out"));
        QCOMPARE(batch->GetInputModel()->rowCount(), 0);
        QCOMPARE(batch->GetFileName(), path);
        QCOMPARE(view.windowTitle(), QStringLiteral("loaded.batch"));
        QCOMPARE(batch->ModificationState(), 0);
        QCOMPARE(QDir(VNApplication::GetBatchPathOpen()), QDir(m_folder.path()));
    }

    // A file whose text is no batch ends the load with a message that names
    // the file and why: no new names, no saved state, the batch unchanged.
    void loadOfNoBatchChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << QByteArray("\x01\x02 this is <not> a batch") << "its text is not well-formed XML at line 1";
        QTest::newRow("empty") << QByteArray() << "its text is not well-formed XML at line 1";
        QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><notabatch/>") << "its text is not a batch document.";
        QTest::newRow("declared entities") << BatchRefusedTexts::UnclosedEntity(KLBatchDocument(nullptr).Serialize()).toUtf8()
            << "its text declares entities, which no batch does.";
    }

    void loadOfNoBatchChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = m_folder.filePath(QStringLiteral("broken.batch"));
        QVERIFY(FilesWrite(path, content));
        KLBatchView view;
        KLBatchDocument* batch = BatchViewFiles::Batch(QStringLiteral("Unsaved"), QStringLiteral("/in/a.png"),
                                                     QStringLiteral("/keep/out"));
        batch->SetModificationState(1);
        view.SetDocument(batch);
        const QString before = batch->Serialize();
        FilesChoice choice(path);
        QString message;
        BatchViewFiles::Answer<KLMessageBox> box(
            [&message](KLMessageBox* shown) { message = BatchDialogTest::TakeMessage(shown); });
        QMetaObject::invokeMethod(&view, "OnBatchLoad");
        QCOMPARE(choice.Answered(), 1);
        QCOMPARE(box.Answered(), 1);
        QVERIFY2(message.startsWith(QStringLiteral("Batch file \"%1\" cannot be loaded: %2").arg(path, reason)),
                 qPrintable(message));
        QCOMPARE(batch->Serialize(), before);
        QCOMPARE(batch->GetDocumentName(), QStringLiteral("Unsaved"));
        QVERIFY(batch->GetFileName().isEmpty());
        QCOMPARE(batch->ModificationState(), 1);
        QCOMPARE(view.windowTitle(), QStringLiteral("Unsaved"));
    }

    // Clear Batch empties inputs, style and output settings and leaves an
    // unchanged batch unchanged.
    void clearKeepsState()
    {
        KLBatchView view;
        KLBatchDocument* batch = BatchViewFiles::Batch(QStringLiteral("Full"), QStringLiteral("/in/a.png"),
                                                     QStringLiteral("/out"));
        batch->GetStyle()->AppendEffect(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}"), QByteArray(), true);
        view.SetDocument(batch);
        batch->SetModificationState(0);
        QMetaObject::invokeMethod(&view, "OnBatchClear");
        QCOMPARE(batch->GetInputModel()->rowCount(), 0);
        QCOMPARE(batch->GetStyle()->GetEffectCount(), 0);
        QVERIFY(batch->GetOutputSettings()->GetPath().isEmpty());
        QCOMPARE(batch->ModificationState(), 0);
        QVERIFY(!BatchViewFiles::Settings<QPushButton>(&view, "m_pRunBatch")->isEnabled());
        QVERIFY(BatchViewFiles::Settings<QPushButton>(&view, "m_pClearBatch")->isHidden());
    }

private:
    QTemporaryDir m_folder;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_BatchViewFiles, BatchDialogTest::UseEditorApplication)
#include "tst_batchviewfiles.moc"
