// The add-to-batch dialog: its form, and bringing one entry of a batch input
// model up to date (current, forced, changed, vanished and linked folders).
#include "AddToBatchTestSupport.h"
#include "KLAddToBatchDialog.h"

#include <QtCore/QDateTime>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

using AddToBatchTest::Dump;
using AddToBatchTest::ReadableFormats;
using AddToBatchTest::Tree;

namespace
{
// Counts the times the watched widget is shown.
class DialogShowCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return QObject::eventFilter(watched, event);
    }
    int shown = 0;
};

// A model holding the scan of the tree's "album" folder (or any path).
struct AlbumModel
{
    explicit AlbumModel(const Tree& tree, const QString& relative = QStringLiteral("album"))
        : model(nullptr)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        KLAddToBatchDialog dialog(&model, nullptr);
        dialog.AddFiles({tree.Path(relative)});
    }
    QModelIndex Entry() const { return model.index(0, 0); }
    // Runs Update on the first entry; true when the dialog was shown.
    bool Update(bool force)
    {
        KLAddToBatchDialog dialog(&model, nullptr);
        DialogShowCounter counter;
        dialog.installEventFilter(&counter);
        dialog.Update(Entry(), force);
        return counter.shown > 0;
    }

    KLBatchInputModel model;
    QAbstractItemModelTester tester;
};
} // namespace

class tst_AddToBatchDialog : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ReadableFormats> m_formats;

private slots:
    void init() { m_formats.reset(new ReadableFormats); }
    void cleanup() { m_formats.reset(); }

    void form()
    {
        KLBatchInputModel model(nullptr);
        KLAddToBatchDialog dialog(&model, nullptr);
        QWidget* content = dialog.Content();
        QCOMPARE(content->minimumSize(), QSize(400, 120));
        QCOMPARE(content->maximumSize(), QSize(400, 120));
        QCOMPARE(content->windowTitle(), QString());
        QCOMPARE(dialog.minimumSize(), dialog.sizeHint());
        QCOMPARE(dialog.maximumSize(), dialog.sizeHint());
        auto* grid = content->findChild<QGridLayout*>(QStringLiteral("gridLayout"));
        QVERIFY(grid);
        auto* folder = content->findChild<QLabel*>(QStringLiteral("m_pFolder"));
        auto* progress = content->findChild<QProgressBar*>(QStringLiteral("m_pProgress"));
        auto* file = content->findChild<QLabel*>(QStringLiteral("m_pFile"));
        auto* cancel = content->findChild<QPushButton*>(QStringLiteral("m_pCancelBtn"));
        QVERIFY(folder && progress && file && cancel);
        QCOMPARE(grid->itemAtPosition(0, 0)->widget(), folder);
        QCOMPARE(grid->itemAtPosition(1, 0)->widget(), progress);
        QCOMPARE(grid->itemAtPosition(2, 0)->widget(), file);
        QCOMPARE(grid->itemAtPosition(3, 0)->layout()->objectName(), QStringLiteral("horizontalLayout"));
        QCOMPARE(folder->text(), QStringLiteral("Add file: c\\:file.bmp"));
        QCOMPARE(file->text(), QStringLiteral("Add file: c\\:file.bmp"));
        QCOMPARE(progress->value(), 24);
        QCOMPARE(progress->alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(cancel->minimumSize(), QSize(124, 32));
    }

    // A folder unchanged since its scan (to the second): only the exists flag
    // and the tool tip are set again; no rescan, no dialog.
    void currentFolderIsNotRescanned()
    {
        Tree tree;
        tree.Make({"album/a.jpg", "album/inner/b.png"});
        AlbumModel album(tree);
        const QModelIndex entry = album.Entry();
        album.model.setData(entry, false, KLBatchInputModel::ExistsRole);
        album.model.setData(entry, QStringLiteral("stale"), Qt::ToolTipRole);
        const QModelIndex inner = album.model.index(0, 0, entry);
        // A new file below changes the subfolder's time, not the album's.
        tree.Make({"album/inner/c.png"});
        QSignalSpy removed(&album.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&album.model, &QAbstractItemModel::rowsInserted);
        QVERIFY(!album.Update(false));
        QCOMPARE(entry.data(KLBatchInputModel::ExistsRole), QVariant(true));
        QCOMPARE(entry.data(Qt::ToolTipRole).toString(), tree.Path("album"));
        QCOMPARE(removed.count(), 0);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(album.model.index(0, 0, entry).internalPointer(), inner.internalPointer());
        QCOMPARE(Dump(album.model), QStringLiteral("album 2 [inner 1 [b.png 1], a.jpg 1]"));
    }

    // Forced, the same folder is scanned again: its children are replaced,
    // not added to.
    void forcedUpdateReplacesChildren()
    {
        Tree tree;
        tree.Make({"album/a.jpg", "album/inner/b.png"});
        AlbumModel album(tree);
        tree.Make({"album/inner/c.png"});
        QVERIFY(album.Update(true));
        QCOMPARE(Dump(album.model), QStringLiteral("album 3 [inner 2 [b.png 1, c.png 1], a.jpg 1]"));
        QCOMPARE(album.model.GetFileNodesCount(), 3);
        QVERIFY(album.Update(true));
        QCOMPARE(Dump(album.model), QStringLiteral("album 3 [inner 2 [b.png 1, c.png 1], a.jpg 1]"));
    }

    // A folder changed since the stored time is rescanned and takes the
    // folder's time; a stored time that is not earlier keeps the entry as it is.
    void changedFolderIsRescanned_data()
    {
        QTest::addColumn<int>("storedOffset");
        QTest::addColumn<QString>("expected");

        QTest::newRow("stored earlier") << -60 << "album 3 [inner 1 [b.png 1], a.jpg 1, d.jpg 1]";
        QTest::newRow("stored later") << 60 << "album 2 [inner 1 [b.png 1], a.jpg 1]";
        QTest::newRow("no stored time") << 0 << "album 3 [inner 1 [b.png 1], a.jpg 1, d.jpg 1]";
    }
    void changedFolderIsRescanned()
    {
        QFETCH(int, storedOffset);
        QFETCH(QString, expected);
        Tree tree;
        tree.Make({"album/a.jpg", "album/inner/b.png"});
        AlbumModel album(tree);
        tree.Make({"album/d.jpg"});
        const QDateTime now = QFileInfo(tree.Path("album")).lastModified();
        const QString stored = storedOffset ? now.addSecs(storedOffset).toString(Qt::TextDate) : QString();
        album.model.setData(album.Entry(), stored, KLBatchInputModel::ModificationRole);
        const bool rescan = storedOffset <= 0;
        QCOMPARE(album.Update(false), rescan);
        QCOMPARE(Dump(album.model), expected);
        QCOMPARE(album.Entry().data(KLBatchInputModel::ModificationRole).toString(),
                 rescan ? now.toString(Qt::TextDate) : stored);
        QCOMPARE(album.model.GetFileNodesCount(), rescan ? 3 : 2);
    }

    // A vanished entry is marked, with " (not exists)" after its path in the
    // tool tip; a folder also loses its children.
    void vanishedEntry_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("files");

        QTest::newRow("folder") << "album" << "album 0 []" << 0;
        QTest::newRow("file") << "album/a.jpg" << "a.jpg 1" << 1;
    }
    void vanishedEntry()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QFETCH(int, files);
        Tree tree;
        tree.Make({"album/a.jpg", "album/inner/b.png"});
        AlbumModel album(tree, relative);
        QVERIFY(QDir(tree.Path("album")).removeRecursively());
        QVERIFY(!album.Update(false));
        QCOMPARE(album.Entry().data(KLBatchInputModel::ExistsRole), QVariant(false));
        QCOMPARE(album.Entry().data(Qt::ToolTipRole).toString(), tree.Path(relative) + QStringLiteral(" (not exists)"));
        QCOMPARE(Dump(album.model), expected);
        QCOMPARE(album.model.GetFileNodesCount(), files);
    }

    // Links back to the updated folder, from itself or from a folder below
    // it, are not entered, so the rescan ends; without the check it would run
    // until memory ran out. A link to a folder above it is entered, but the
    // updated folder inside that one is not.
    void updateSkipsLinksBackToTheFolder()
    {
        Tree tree;
        tree.Make({"album/a.jpg", "album/inner/b.png"});
        tree.Link(QStringLiteral("."), QStringLiteral("album/back"));
        tree.Link(QStringLiteral(".."), QStringLiteral("album/inner/up"));
        tree.Link(QStringLiteral("../.."), QStringLiteral("album/inner/top"));
        AlbumModel album(tree);
        QVERIFY(album.Update(true));
        QCOMPARE(Dump(album.model), QStringLiteral("album 2 [inner 1 [top 0 [], b.png 1], a.jpg 1]"));
    }

    // Cancelling a rescan keeps the entry's children and time as they were.
    void cancelledUpdateKeepsEntry()
    {
        Tree tree;
        QStringList entries{"album/a.jpg"};
        for (int f = 0; f < 10; ++f)
        {
            for (int i = 0; i < 10; ++i)
                entries << QStringLiteral("album/f%1/g/p%2.png").arg(f).arg(i);
        }
        tree.Make(entries);
        AlbumModel album(tree);
        const QString before = Dump(album.model);
        const QVariant time = album.Entry().data(KLBatchInputModel::ModificationRole);
        tree.Make({"album/new.jpg"});
        KLAddToBatchDialog dialog(&album.model, nullptr);
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("m_pCancelBtn"));
        int reports = 0;
        connect(dialog.findChild<QProgressBar*>(QStringLiteral("m_pProgress")), &QProgressBar::valueChanged, cancel,
                [&reports, cancel] {
                    if (++reports == 4)
                        QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
                });
        dialog.Update(album.Entry(), true);
        QCOMPARE(dialog.Result(), 0);
        QCOMPARE(Dump(album.model), before);
        QCOMPARE(album.Entry().data(KLBatchInputModel::ModificationRole), time);
        QCOMPARE(album.model.GetFileNodesCount(), 101);
    }

    // An invalid index would stand for the whole list: nothing happens.
    void updateOfInvalidIndexChangesNothing()
    {
        Tree tree;
        tree.Make({"album/a.jpg"});
        AlbumModel album(tree);
        KLAddToBatchDialog dialog(&album.model, nullptr);
        dialog.Update(QModelIndex(), true);
        QCOMPARE(Dump(album.model), QStringLiteral("album 1 [a.jpg 1]"));
    }
};

VARNEX_TEST_MAIN(tst_AddToBatchDialog)
#include "tst_addtobatchdialog.moc"
