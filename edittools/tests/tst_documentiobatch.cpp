// The batch input of the document input/output tool: its actions and
// handlers registered with the batch manager, which drops are accepted, and
// the drop, update, add-file and add-folder paths into a batch's input model
// through the add-to-batch dialog, with the choosers' folders and filters.
#include "KLAddToBatchDialog.h"
#include "KLBatchDocument.h"
#include "KLBatchInputModel.h"
#include "KLBatchManager.h"
#include "OpenTestSupport.h"
#include "ToolBaseTestSupport.h"
#include "VNApplication.h"
#include "VNDocumentIO.h"
#include "VNImageFileManager.h"

#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QAction>
#include <QtWidgets/QFileDialog>

#include <functional>
#include <memory>

// Named, not anonymous: the test class's members and lambdas hold these types.
namespace DocumentIOBatchTest
{
// Reads png and jpg, and the native varnx in a group of its own whose uid
// sorts before or after the pictures' group.
class BatchNativePlugin : public OpenTest::ChosenImageFilePlugin
{
public:
    BatchNativePlugin(OpenTest::ReaderLog* log, bool nativeLast)
        : ChosenImageFilePlugin(log)
        , m_native(nativeLast ? QStringLiteral("{7e0f0000-0000-0000-0000-0000000000f9}")
                              : QStringLiteral("{7e0f0000-0000-0000-0000-0000000000a9}"))
    {
    }
    QStringList GetReadFormats() override { return {"varnx", "png", "jpg"}; }
    QStringList GetGroups() override { return {m_native, kPictures}; }
    QString GetGroupName(const QString& uid) override { return uid == m_native ? "Varnex files" : "PNG files"; }
    QStringList GetGroupFormats(const QString& uid) override
    {
        return uid == m_native ? QStringList{"varnx"} : QStringList{"png", "jpg"};
    }
    int GetFormatCapabilities(const QString& format) override { return GetReadFormats().contains(format) ? 1 : 0; }

private:
    const QString kPictures = QStringLiteral("{7e0f0000-0000-0000-0000-0000000000c0}");
    QString m_native;
};

// The image file manager with that plug-in.
struct BatchFormats
{
    explicit BatchFormats(bool nativeLast = false)
        : plugin(&log, nativeLast)
    {
        VNImageFileManager::InitInstance();
        VNImageFileManager::GetInstance()->Register(&plugin);
    }
    ~BatchFormats() { VNImageFileManager::ReleaseInstance(); }
    BatchFormats(const BatchFormats&) = delete;
    BatchFormats& operator=(const BatchFormats&) = delete;

    OpenTest::ReaderLog log;
    BatchNativePlugin plugin;
};

// A document manager whose current batch is the given one.
class BatchDocumentManager : public OpenTest::RecordingDocumentManager
{
public:
    KLBatchDocument* GetCurrentBatchDocument() override { return batch; }
    KLBatchDocument* batch = nullptr;
};

// Notes the title and parent of every add-to-batch dialog shown.
class BatchDialogWatcher : public QObject
{
public:
    BatchDialogWatcher() { qApp->installEventFilter(this); }
    ~BatchDialogWatcher() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<KLAddToBatchDialog*>(watched);
        if (dialog && event->type() == QEvent::Show)
        {
            titles << dialog->windowTitle();
            parents << dialog->parentWidget();
        }
        return QObject::eventFilter(watched, event);
    }
    QStringList titles;
    QList<QWidget*> parents;
};

// Answers the file chooser once: notes its title, folder and filters, then
// chooses the given selection, or cancels without one.
class BatchChooserAnswerer
{
public:
    explicit BatchChooserAnswerer(const QString& choice)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, choice]() {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            shown << dialog->windowTitle() << dialog->directory().absolutePath() << dialog->nameFilters().join(";;");
            if (choice.isEmpty())
            {
                dialog->reject();
                return;
            }
            dialog->selectFile(choice);
            static_cast<QDialog*>(dialog)->accept();
        });
        m_timer.start();
    }
    QStringList shown;

private:
    QTimer m_timer;
};

// Pictures and folders to add: album/a.png, album/b.jpg, album/notes.txt,
// photos/2016/c.png, PHOTO.JPG, doc.varnx.
struct BatchTree
{
    BatchTree()
    {
        for (const char* folder : {"album", "photos/2016"})
            QDir().mkpath(Path(QLatin1String(folder)));
        for (const char* file : {"album/a.png", "album/b.jpg", "album/notes.txt", "photos/2016/c.png", "PHOTO.JPG",
                                 "doc.varnx"})
        {
            QFile out(Path(QLatin1String(file)));
            if (out.open(QIODevice::WriteOnly))
                out.write("picture");
        }
    }
    QString Path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QTemporaryDir dir;
};

QString BatchDump(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList entries;
    for (int row = 0; row < model.rowCount(parent); ++row)
    {
        const QModelIndex index = model.index(row, 0, parent);
        QString entry = index.data().toString();
        if (model.rowCount(index) > 0)
            entry += QStringLiteral(" [") + BatchDump(model, index) + QLatin1Char(']');
        entries << entry;
    }
    return entries.join(QStringLiteral(", "));
}

// Local paths of the tree, and URLs as written for those starting with "http".
QMimeData* BatchDrop(const BatchTree& tree, const QStringList& entries)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& entry : entries)
        urls << (entry.startsWith(QLatin1String("http")) ? QUrl(entry) : QUrl::fromLocalFile(tree.Path(entry)));
    if (!entries.isEmpty())
        data->setUrls(urls);
    else
        data->setText(QStringLiteral("no files"));
    return data;
}
} // namespace DocumentIOBatchTest
using namespace DocumentIOBatchTest;

class tst_DocumentIOBatch : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_data;
    BatchTree m_tree;

private slots:
    // A batch manager whose server program is missing, retried only much later.
    void initTestCase()
    {
        KLBatchManager::SetServerProgramForTesting(m_data.path() + QStringLiteral("/no-such-server"), 600000);
        KLBatchManager::InitInstance(m_data.path());
        QVERIFY(KLBatchManager::Instance());
    }
    void cleanupTestCase()
    {
        KLBatchManager::ReleaseInstance();
        KLBatchManager::SetServerProgramForTesting(QString(), 0);
    }

    void registersActionsAndHandlers()
    {
        KLBatchManager* batches = KLBatchManager::Instance();
        VNDocumentIO tool;
        tool.InitializeBatchInput();
        const QList<QAction*> actions = batches->GetInputActions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Add file"));
        QCOMPARE(actions.at(0)->toolTip(), QStringLiteral("Add a file to the input list"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("Add folder"));
        QCOMPARE(actions.at(1)->toolTip(), QStringLiteral("Add a folder to the input list"));
        QCOMPARE(actions.at(0)->parent(), &tool);
        QCOMPARE(actions.at(1)->parent(), &tool);
        QVERIFY(batches->InputDragAndDropHandler());
        QCOMPARE(batches->InputDragAndDropHandler()->parent(), &tool);
        QVERIFY(batches->InputUpdateHandler());
        QCOMPARE(batches->InputUpdateHandler()->parent(), &tool);
    }

    void dropAccepted_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("formats");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no URLs") << QStringList() << true << false;
        QTest::newRow("folder first") << QStringList{"album", "album/notes.txt"} << true << true;
        QTest::newRow("unsupported file first") << QStringList{"album/notes.txt", "album"} << true << false;
        QTest::newRow("upper-case suffix") << QStringList{"PHOTO.JPG"} << true << true;
        QTest::newRow("remote only") << QStringList{"http://example.com/a.png"} << true << false;
        QTest::newRow("remote skipped") << QStringList{"http://example.com/a.txt", "album/a.png"} << true << true;
        QTest::newRow("file without formats") << QStringList{"album/a.png", "album"} << false << true;
        QTest::newRow("only a file without formats") << QStringList{"album/a.png"} << false << false;
    }
    void dropAccepted()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, formats);
        QFETCH(bool, accepted);
        std::unique_ptr<BatchFormats> readable(formats ? new BatchFormats : nullptr);
        VNDocumentIO tool;
        tool.InitializeBatchInput();
        const std::unique_ptr<QMimeData> data(BatchDrop(m_tree, entries));
        QCOMPARE(KLBatchManager::Instance()->InputDragAndDropHandler()->IsAccept(*data), accepted);
    }

    // A drop scans every local path, files and folders alike, in a dialog
    // over the followed sub-window; remote URLs are left out, and a drop of
    // remote ones only shows no dialog.
    void dropScansLocalPaths()
    {
        BatchFormats formats;
        EditToolsTest::Managers managers;
        ToolBaseTest::AreaFixture area;
        VNDocumentIO tool;
        tool.InitializeBatchInput();
        area.Report(area.a);
        KLBatchInputModel model(nullptr);
        BatchDialogWatcher watcher;
        KLBatchManager::KLInputDnDHandler* handler = KLBatchManager::Instance()->InputDragAndDropHandler();
        std::unique_ptr<QMimeData> data(BatchDrop(m_tree, {"http://example.com/x.png"}));
        handler->DropData(&model, *data);
        QVERIFY(watcher.titles.isEmpty());

        data.reset(BatchDrop(m_tree, {"album", "http://example.com/x.png", "PHOTO.JPG", "doc.varnx"}));
        handler->DropData(&model, *data);
        QCOMPARE(watcher.titles, QStringList{"Add to batch input"});
        QCOMPARE(watcher.parents, QList<QWidget*>{area.a});
        QCOMPARE(BatchDump(model), QStringLiteral("album [a.png, b.jpg], PHOTO.JPG"));
    }

    // The update handler runs the dialog's update of the entry with the flag.
    void updateHandlerRescansEntry()
    {
        BatchFormats formats;
        BatchTree tree;
        VNDocumentIO tool;
        tool.InitializeBatchInput();
        KLBatchInputModel model(nullptr);
        std::unique_ptr<QMimeData> data(BatchDrop(tree, {"album"}));
        KLBatchManager::Instance()->InputDragAndDropHandler()->DropData(&model, *data);
        QFile::remove(tree.Path("album/a.png"));
        BatchDialogWatcher watcher;
        KLBatchManager::Instance()->InputUpdateHandler()->Update(&model, model.index(0, 0), true);
        QCOMPARE(watcher.titles, QStringList{"Update batch entry"});
        QCOMPARE(watcher.parents, QList<QWidget*>{nullptr});
        QCOMPARE(BatchDump(model), QStringLiteral("album [b.jpg]"));
    }

    // Add file chooses among the readable formats but the native one, from
    // the last batch input folder, which then becomes the chosen files' folder.
    void addFilesFromChooser_data()
    {
        QTest::addColumn<bool>("nativeLast");
        QTest::newRow("native entry first") << false;
        QTest::newRow("native entry last") << true;
    }
    void addFilesFromChooser()
    {
        QFETCH(bool, nativeLast);
        BatchFormats formats(nativeLast);
        BatchDocumentManager documents;
        KLBatchDocument batch(nullptr);
        documents.batch = &batch;
        VNDocumentIO tool;
        tool.InitializeBatchInput();
        VNApplication::SetBatchPathInput(m_tree.Path("photos"));
        BatchChooserAnswerer chooser(QStringLiteral("\"%1\" \"%2\"").arg(m_tree.Path("album/b.jpg"), m_tree.Path("PHOTO.JPG")));
        BatchDialogWatcher watcher;
        KLBatchManager::Instance()->GetInputActions().at(0)->trigger();
        QCOMPARE(chooser.shown.value(0), QStringLiteral("Open image"));
        QCOMPARE(chooser.shown.value(1), m_tree.Path("photos"));
        const QString filter = chooser.shown.value(2);
        QVERIFY2(!filter.contains(QLatin1String("varnx")) && !filter.contains(QLatin1String("Varnex")),
                 qPrintable(filter));
        QVERIFY2(filter.contains(QLatin1String("PNG files (*.png *.jpg)")), qPrintable(filter));
        QCOMPARE(watcher.titles, QStringList{"Add files"});
        QCOMPARE(BatchDump(*batch.GetInputModel()), QStringLiteral("PHOTO.JPG, b.jpg"));
        QCOMPARE(VNApplication::GetBatchPathInput(), QFileInfo(m_tree.Path("album/b.jpg")).absolutePath());
    }

    // After adding the folder photos/2016, the next chooser starts in photos.
    void addFolderFromChooser()
    {
        BatchFormats formats;
        BatchDocumentManager documents;
        KLBatchDocument batch(nullptr);
        documents.batch = &batch;
        VNDocumentIO tool;
        tool.InitializeBatchInput();
        VNApplication::SetBatchPathInput(m_tree.Path("album"));
        BatchChooserAnswerer chooser(m_tree.Path("photos/2016"));
        BatchDialogWatcher watcher;
        KLBatchManager::Instance()->GetInputActions().at(1)->trigger();
        QCOMPARE(chooser.shown.value(0), QStringLiteral("Open folder"));
        QCOMPARE(chooser.shown.value(1), m_tree.Path("album"));
        QCOMPARE(watcher.titles, QStringList{"Add folders"});
        QCOMPARE(BatchDump(*batch.GetInputModel()), QStringLiteral("2016 [c.png]"));
        QCOMPARE(VNApplication::GetBatchPathInput(), QFileInfo(m_tree.Path("photos")).absoluteFilePath());
    }

    // A cancelled chooser adds nothing and keeps the folder; without a
    // current batch no chooser is shown; without a document manager the
    // missing manager is logged.
    void nothingToAddTo_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("add file") << 0;
        QTest::newRow("add folder") << 1;
    }
    void nothingToAddTo()
    {
        QFETCH(int, action);
        BatchFormats formats;
        VNDocumentIO tool;
        tool.InitializeBatchInput();
        QAction* entry = KLBatchManager::Instance()->GetInputActions().at(action);
        VNApplication::SetBatchPathInput(m_tree.Path("album"));
        BatchDialogWatcher watcher;
        {
            BatchDocumentManager documents;
            KLBatchDocument batch(nullptr);
            documents.batch = &batch;
            BatchChooserAnswerer chooser{QString()};
            entry->trigger();
            QCOMPARE(chooser.shown.value(1), m_tree.Path("album"));
            QCOMPARE(batch.GetInputModel()->rowCount(), 0);
            QCOMPARE(VNApplication::GetBatchPathInput(), m_tree.Path("album"));

            documents.batch = nullptr;
            BatchChooserAnswerer unused(m_tree.Path("album"));
            entry->trigger();
            QVERIFY(unused.shown.isEmpty());
        }
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Document manager does not exist\\.$")));
        entry->trigger();
        QVERIFY(watcher.titles.isEmpty());
    }

    // Without a readable format the file chooser is not shown.
    void noReadableFormatNoChooser()
    {
        BatchDocumentManager documents;
        KLBatchDocument batch(nullptr);
        documents.batch = &batch;
        VNDocumentIO tool;
        tool.InitializeBatchInput();
        BatchChooserAnswerer unused(m_tree.Path("album/a.png"));
        QVERIFY(VNDocumentIO::SelectBatchFiles().isEmpty());
        QVERIFY(unused.shown.isEmpty());
    }
};

VARNEX_TEST_MAIN(tst_DocumentIOBatch)
#include "tst_documentiobatch.moc"
