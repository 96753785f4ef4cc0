// Scanning files and folders into a batch input model: which paths become
// entries, the order and file counts of the trees, the roles of the nodes,
// links inside the scanned folders, and cancelling a scan.
#include "AddToBatchTestSupport.h"
#include "KLAddToBatchDialog.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

using AddToBatchTest::Dump;
using AddToBatchTest::ReadableFormats;
using AddToBatchTest::Tree;

namespace
{
// Runs the dialog's AddFiles on the paths, relative to the tree, into the model.
void ScanAddFiles(KLBatchInputModel* model, const Tree& tree, const QStringList& relative)
{
    QStringList paths;
    for (const QString& path : relative)
        paths << tree.Path(path);
    KLAddToBatchDialog dialog(model, nullptr);
    dialog.AddFiles(paths);
}
} // namespace

class tst_AddToBatchScan : public QObject
{
    Q_OBJECT
private:
    Tree m_tree;
    std::unique_ptr<ReadableFormats> m_formats;

private slots:
    void initTestCase()
    {
        m_tree.Make({"photos/a.jpg", "photos/B.jpg", "photos/notes.txt", "photos/.hidden.jpg", "photos/e.varnx",
                     "photos/sub/r.png", "photos/sub/s.PNG", "photos/sub/t.jpg", "photos/empty/",
                     "photos/.secret/u.png", "single/d.PNG", "single/e.varnx", "single/c.txt", "loop/x.png",
                     "loop/inner/y.png", "plain/f.jpg"});
        // Links back to an ancestor and to the folder itself, and one to a
        // sibling folder, which is followed as it is written.
        m_tree.Link(QStringLiteral(".."), QStringLiteral("loop/inner/up"));
        m_tree.Link(QStringLiteral("."), QStringLiteral("loop/inner/self"));
        m_tree.Link(QStringLiteral("inner"), QStringLiteral("loop/twin"));
        m_tree.Link(QStringLiteral("../plain"), QStringLiteral("loop/away"));
    }
    void init() { m_formats.reset(new ReadableFormats); }
    void cleanup() { m_formats.reset(); }

    void scansIntoModel_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("files");

        QTest::newRow("empty list") << QStringList() << QString() << 0;
        QTest::newRow("upper-case suffix") << QStringList{"single/d.PNG"} << "d.PNG 1" << 1;
        QTest::newRow("native format") << QStringList{"single/e.varnx"} << QString() << 0;
        QTest::newRow("unreadable suffix") << QStringList{"single/c.txt"} << QString() << 0;
        QTest::newRow("missing path") << QStringList{"single/none.jpg"} << QString() << 0;
        QTest::newRow("empty folder") << QStringList{"photos/empty"} << "empty 0 []" << 0;
        // Two files and a subfolder with three: hidden entries, the native
        // format and unreadable files stay out; subfolders before files, each
        // group by name, upper case first.
        QTest::newRow("folder tree") << QStringList{"photos"}
                                     << "photos 5 [empty 0 [], sub 3 [r.png 1, s.PNG 1, t.jpg 1], B.jpg 1, a.jpg 1]"
                                     << 5;
        QTest::newRow("same path twice") << QStringList{"single/d.PNG", "single/d.PNG"} << "d.PNG 1, d.PNG 1" << 2;
        QTest::newRow("files and folders mixed")
            << QStringList{"single/d.PNG", "photos/empty", "single/c.txt", "photos/sub/t.jpg"}
            << "empty 0 [], d.PNG 1, t.jpg 1" << 2;
        // The links back to loop and to inner itself are not entered; twin
        // and away are.
        QTest::newRow("links") << QStringList{"loop"}
                               << "loop 4 [away 1 [f.jpg 1], inner 1 [y.png 1], twin 1 [y.png 1], x.png 1]" << 4;
        // Given alone, twin stands for inner: its link up to loop is entered,
        // and inside loop both inner and twin are skipped.
        QTest::newRow("link given at the top")
            << QStringList{"loop/twin"} << "twin 3 [up 2 [away 1 [f.jpg 1], x.png 1], y.png 1]" << 3;
    }
    void scansIntoModel()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, expected);
        QFETCH(int, files);
        KLBatchInputModel model(nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ScanAddFiles(&model, m_tree, paths);
        QCOMPARE(Dump(model), expected);
        QCOMPARE(model.GetFileNodesCount(), files);
    }

    // AddFolders takes the same mixed list.
    void addFoldersScansLikeAddFiles()
    {
        KLBatchInputModel model(nullptr);
        KLAddToBatchDialog dialog(&model, nullptr);
        dialog.AddFolders({m_tree.Path("photos/sub"), m_tree.Path("single/d.PNG")});
        QCOMPARE(Dump(model), QStringLiteral("sub 3 [r.png 1, s.PNG 1, t.jpg 1], d.PNG 1"));
    }

    void nodeRoles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("folder");

        QTest::newRow("folder") << "photos/sub" << QVariant(QStringLiteral("Folder")) << 0 << 3 << true;
        QTest::newRow("file keeps the suffix's case") << "photos/sub/s.PNG" << QVariant(QStringLiteral("PNG")) << 1
                                                      << 1 << false;
    }
    void nodeRoles()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, type);
        QFETCH(int, kind);
        QFETCH(int, files);
        QFETCH(bool, folder);
        KLBatchInputModel model(nullptr);
        ScanAddFiles(&model, m_tree, {path});
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex index = model.index(0, 0);
        const QString absolute = QFileInfo(m_tree.Path(path)).absoluteFilePath();
        QCOMPARE(index.data(Qt::DisplayRole).toString(), QFileInfo(absolute).fileName());
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), absolute);
        QCOMPARE(index.data(KLBatchInputModel::InfoRole), type);
        QCOMPARE(index.data(KLBatchInputModel::TypeRole), QVariant(kind));
        QCOMPARE(index.data(KLBatchInputModel::PathRole).toString(), absolute);
        QCOMPARE(index.data(KLBatchInputModel::ExistsRole), QVariant(true));
        QCOMPARE(index.data(KLBatchInputModel::FileCountRole), QVariant(files));
        const QVariant time = index.data(KLBatchInputModel::ModificationRole);
        if (folder)
            QCOMPARE(time.toString(), QFileInfo(absolute).lastModified().toString(Qt::TextDate));
        else
            QVERIFY(!time.isValid());
        if (folder)
        {
            const QModelIndex child = model.index(0, 0, index);
            QCOMPARE(child.data(KLBatchInputModel::PathRole).toString(), absolute + QStringLiteral("/r.png"));
        }
    }

    // Without an image file manager no file is readable; folders still come.
    void withoutImageFileManagerOnlyFolders()
    {
        m_formats.reset();
        KLBatchInputModel model(nullptr);
        ScanAddFiles(&model, m_tree, {"photos/sub", "single/d.PNG"});
        QCOMPARE(Dump(model), QStringLiteral("sub 0 []"));
    }

    // Formats registered once the dialog exists are read as well.
    void formatsRegisteredLaterAreRead()
    {
        Tree tree;
        tree.Make({"scan.tif", "photo.jpg"});
        KLBatchInputModel model(nullptr);
        KLAddToBatchDialog dialog(&model, nullptr);
        FakeImageFileSetup setup;
        setup.uid = QStringLiteral("{7e0f0000-0000-0000-0000-0000000000a7}");
        setup.formats = {{QStringLiteral("tif"), 1}};
        setup.groups = {{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000b7}"), QStringLiteral("TIFF files"),
                         {QStringLiteral("tif")}}};
        setup.readerUIDs = QStringList{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000d7}")};
        FakeImageFilePlugin tiff(setup);
        VNImageFileManager::GetInstance()->Register(&tiff);
        dialog.AddFiles({tree.Path("scan.tif"), tree.Path("photo.jpg")});
        QCOMPARE(Dump(model), QStringLiteral("photo.jpg 1, scan.tif 1"));
        VNImageFileManager::GetInstance()->Unregister(&tiff);
    }

    // The dialog reads what the scan reports: the last folder and entry, and
    // a progress bar that ends full.
    void dialogShowsProgress()
    {
        KLBatchInputModel model(nullptr);
        KLAddToBatchDialog dialog(&model, nullptr);
        dialog.AddFiles({m_tree.Path("single/d.PNG")});
        auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("m_pProgress"));
        QVERIFY(progress);
        QCOMPARE(progress->maximum(), 1);
        QCOMPARE(progress->value(), 1);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pFolder"))->text(), QStringLiteral("Folder:"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pFile"))->text(),
                 QStringLiteral("File:") + QFileInfo(m_tree.Path("single/d.PNG")).absoluteFilePath());
        QCOMPARE(dialog.Result(), 1);
    }

    // Cancel while the scan is deep in a tree: nothing reaches the model,
    // also not what was scanned already, both texts end as "Cancelled", and
    // the nodes made meanwhile are freed (the leak checker sees to that).
    void cancelMidScanAddsNothing()
    {
        Tree big;
        QStringList entries;
        for (int f = 0; f < 12; ++f)
        {
            for (int g = 0; g < 4; ++g)
            {
                for (int i = 0; i < 10; ++i)
                    entries << QStringLiteral("top/f%1/g%2/p%3.jpg").arg(f).arg(g).arg(i);
            }
        }
        big.Make(entries);
        KLBatchInputModel model(nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        KLAddToBatchDialog dialog(&model, nullptr);
        auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("m_pProgress"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("m_pCancelBtn"));
        int reports = 0;
        connect(progress, &QProgressBar::valueChanged, cancel, [&reports, cancel] {
            if (++reports == 6)
                QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
        });
        dialog.AddFiles({big.Path("top")});
        QCOMPARE(dialog.Result(), 0);
        QVERIFY(reports >= 6);
        QCOMPARE(model.rowCount(), 0);
        QTRY_COMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pFile"))->text(), QStringLiteral("Cancelled"));
        QTRY_COMPARE(dialog.findChild<QLabel*>(QStringLiteral("m_pFolder"))->text(), QStringLiteral("Cancelled"));
        QCOMPARE(model.GetFileNodesCount(), 0);
    }

    // A dialog destroyed while its scan runs waits for the running step and
    // frees every node made so far.
    void dialogDestroyedMidScan()
    {
        Tree big;
        QStringList entries;
        for (int f = 0; f < 8; ++f)
        {
            for (int i = 0; i < 20; ++i)
                entries << QStringLiteral("top/f%1/p%2.png").arg(f).arg(i);
        }
        big.Make(entries);
        KLBatchInputModel model(nullptr);
        QPointer<KLAddToBatchDialog> dialog = new KLAddToBatchDialog(&model, nullptr);
        auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("m_pProgress"));
        int reports = 0;
        connect(progress, &QProgressBar::valueChanged, dialog, [&reports, &dialog] {
            if (++reports == 3)
                dialog->deleteLater();
        });
        dialog->AddFiles({big.Path("top")});
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(model.rowCount(), 0);
    }
};

VARNEX_TEST_MAIN(tst_AddToBatchScan)
#include "tst_addtobatchscan.moc"
