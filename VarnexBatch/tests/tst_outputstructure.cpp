// The output structure of a run: the breadth-first list of inputs with their
// output folders, the folders made before any file is processed.

#include "BatchServerTestSupport.h"
#include "KLServerBatchSession.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
// Checks the list of inputs a run works from and the folders made for it on disk. Nodes are put
// into a document's input model, BuildOutputStructure() turns them into a flat list with an output
// folder for each input, and the helpers here write both the list and the folders as text relative
// to the output root, so that a table can hold the expected values. The list is compared in the
// order given, because that order is part of the result; the folders are sorted first. The inputs
// are bare paths, while the output goes to a temporary directory.
QStringList StructureEntries(const QList<InputData>& inputs, const QString& root)
{
    QStringList entries;
    for (const InputData& input : inputs)
    {
        // Cutting off the root leaves "" for the root itself and "/A/B" for a folder below it,
        // shown as "O" and "O/A/B".
        const QString folder = input.outputFolder.mid(root.size());
        entries << QFileInfo(input.inputPath).fileName() + QLatin1String(" -> O") + folder;
    }
    return entries;
}

QStringList StructureFolders(const QString& root)
{
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next().mid(root.size());
    // QDirIterator promises no order, so the list is sorted before it is compared.
    folders.sort();
    return folders;
}
} // namespace

class TestOutputStructure : public QObject
{
    Q_OBJECT
private slots:
    void tree_data();
    void tree();
    void emptyOutputPath();
    void noInputs();
};

void TestOutputStructure::tree_data()
{
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("upName"); // the name of a third folder with a file in it
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("folders");

    // Structure 0 repeats the input folders below the root. The file at the top level comes before
    // those in A, although A is inserted first.
    QTest::newRow("keep the input folders")
        << 0 << QString() << QStringList{"c.jpg -> O", "a.jpg -> O/A", "b.jpg -> O/A/B"}
        << QStringList{"/A", "/A/B"};
    // Structure 1 sends the files straight to the root, and no sub-folder may appear.
    QTest::newRow("one folder") << 1 << QString() << QStringList{"c.jpg -> O", "a.jpg -> O", "b.jpg -> O"}
                                << QStringList();
    // The entry keeps "O/..", yet no folder is made for it.
    QTest::newRow("a folder named ..")
        << 0 << ".." << QStringList{"c.jpg -> O", "u.jpg -> O/..", "a.jpg -> O/A", "b.jpg -> O/A/B"}
        << QStringList{"/A", "/A/B"};
}

void TestOutputStructure::tree()
{
    QFETCH(int, structure);
    QFETCH(QString, upName);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, folders);

    QTemporaryDir dir;
    // The root lies one level down in the temporary directory, so that a folder going up from it
    // would show in "base", which is listed below.
    const QString root = dir.filePath(QStringLiteral("base/O"));
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), root);
    document.GetOutputSettings()->SetFolderStructure(KLBatchOutputSettings::FolderStructure(structure));
    using namespace BatchServerTest;
    KLBatchInputModel* model = document.GetInputModel();
    model->InsertBranch(FolderNode(QStringLiteral("/in/A"),
                                   {FileNode(QStringLiteral("/in/A/a.jpg")),
                                    FolderNode(QStringLiteral("/in/A/B"), {FileNode(QStringLiteral("/in/A/B/b.jpg"))})}),
                        QModelIndex());
    model->InsertBranch(FileNode(QStringLiteral("/in/c.jpg")), QModelIndex());
    // The folder's name comes from the row, while its file has a plain path.
    if (!upName.isEmpty())
        model->InsertBranch(FolderNode(QStringLiteral("/in/") + upName, {FileNode(QStringLiteral("/in/u.jpg"))}),
                            QModelIndex());

    const QList<InputData> inputs = KLServerBatchSession::BuildOutputStructure(&document);
    QCOMPARE(StructureEntries(inputs, root), entries);
    QCOMPARE(StructureFolders(root), folders);
    // Nothing was made beside the output folder.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("base"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("O")});
    // The builder leaves the identifier of the inputs empty.
    for (const InputData& input : inputs)
        QVERIFY(input.inputUID.isEmpty());
}

void TestOutputStructure::emptyOutputPath()
{
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), QString());
    document.GetInputModel()->InsertBranch(BatchServerTest::FileNode(QStringLiteral("/in/c.jpg")), QModelIndex());
    // An input without an output path gives an empty list, and so does a null document.
    QVERIFY(KLServerBatchSession::BuildOutputStructure(&document).isEmpty());
    QVERIFY(KLServerBatchSession::BuildOutputStructure(nullptr).isEmpty());
}

void TestOutputStructure::noInputs()
{
    QTemporaryDir dir;
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), dir.filePath(QStringLiteral("O")));
    QVERIFY(KLServerBatchSession::BuildOutputStructure(&document).isEmpty());
    // With nothing to process the output folder itself is not created either.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("O"))));
}

VARNEX_TEST_MAIN(TestOutputStructure)
#include "tst_outputstructure.moc"
