// The document input/output tool's open entry: its place in the File menu,
// when it is offered, and the open command without a readable format.
#include "EditToolsTestSupport.h"
#include "ToolBaseTestSupport.h"
#include "DocumentFixture.h"
#include "OpenTestSupport.h"
#include "VNApplication.h"
#include "VNDocumentIO.h"
#include "VNImageFileManager.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAction>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>

namespace DocumentIOOpenTest
{
// The File menu registered with the menu manager (made before).
struct IOFileMenu
{
    IOFileMenu()
        : menu(QStringLiteral("&File"))
    {
        VNMenuManager::CreateMenu(VNMenuManager::FileMenu, &menu);
    }
    QAction* Open() const { return menu.actions().value(0); }
    QMenu menu;
};

// Answers the file dialog: records its folder and filters, and chooses the file.
class IOFileDialogAnswerer
{
public:
    explicit IOFileDialogAnswerer(const QString& choice)
        : m_choice(choice)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            shown << dialog->windowTitle() << dialog->directory().absolutePath() << dialog->nameFilters().join(";;");
            dialog->selectFile(m_choice);
            static_cast<QDialog*>(dialog)->accept();
        });
        m_timer.start();
    }
    QStringList shown;

private:
    QString m_choice;
    QTimer m_timer;
};
} // namespace DocumentIOOpenTest

using namespace DocumentIOOpenTest;

class tst_DocumentIOOpen : public QObject
{
    Q_OBJECT
private slots:
    void openEntryInFileMenu()
    {
        EditToolsTest::Managers managers;
        IOFileMenu file;
        VNDocumentIO tool;
        tool.Initialize();
        QAction* open = file.Open();
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Open files"));
        QCOMPARE(open->toolTip(), QStringLiteral("Open files"));
        QCOMPARE(open->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(open->shortcutContext(), Qt::ApplicationShortcut);
        QVERIFY(open->isEnabled());
        // Position 1 is taken now.
        QVERIFY(!VNMenuManager::CreateAction(VNMenuManager::FileMenu, 1));
    }

    // Open is offered without a document, with an unlocked one and beside a
    // batch view, not while the followed document is locked.
    void openEnabling()
    {
        EditToolsTest::Managers managers;
        IOFileMenu file;
        ToolBaseTest::AreaFixture area;
        VNDocumentIO tool;
        tool.Initialize();
        QAction* open = file.Open();
        QVERIFY(open);
        area.Report(area.a);
        QVERIFY(open->isEnabled());
        KLDocumentInterface* document = area.documents.at(0);
        QVERIFY(document->Lock());
        QVERIFY(!open->isEnabled());
        area.Report(area.other);
        QVERIFY(open->isEnabled());
        area.Report(area.a);
        QVERIFY(!open->isEnabled());
        QVERIFY(document->Unlock());
        QVERIFY(open->isEnabled());
        area.Report(nullptr);
        QVERIFY(open->isEnabled());
    }

    // Without a readable format the command shows no dialog.
    void openWithoutReadableFormat()
    {
        EditToolsTest::Managers managers;
        IOFileMenu file;
        VNImageFileManager::InitInstance();
        VNDocumentIO tool;
        tool.Initialize();
        QVERIFY(VNImageFileManager::GetFilterForRead().isEmpty());
        file.Open()->trigger();
        QVERIFY(!QApplication::activeModalWidget());
        VNImageFileManager::ReleaseInstance();
    }

    // The chosen file goes to the open callback, and its folder is offered
    // next time even when it did not open.
    void openChosenFile()
    {
        EditToolsTest::Managers managers;
        IOFileMenu file;
        DocumentFixture documents;
        OpenTest::ReaderLog readers;
        OpenTest::ChosenImageFilePlugin plugin(&readers);
        OpenTest::RecordingDocumentManager manager;
        VNImageFileManager::InitInstance();
        VNImageFileManager::GetInstance()->Register(&plugin);
        VNDocumentIO tool;
        tool.Initialize();
        QTemporaryDir start;
        QTemporaryDir folder;
        VNApplication::SetPathOpen(start.path());
        const QString path = folder.filePath(QStringLiteral("broken.png"));
        QFile(path).open(QIODevice::WriteOnly);
        readers.answers.insert(QStringLiteral("broken.png"), {16, false, QSize()});
        {
            IOFileDialogAnswerer dialog(path);
            OpenTest::BoxAnswerer boxes;
            file.Open()->trigger();
            QCOMPARE(dialog.shown, (QStringList{"Open image", QDir(start.path()).absolutePath(),
                                                VNImageFileManager::GetFilterForRead()}));
            QCOMPARE(boxes.boxes.size(), 1);
        }
        QCOMPARE(readers.reads, QStringList{"broken.png"});
        QCOMPARE(QDir(VNApplication::GetPathOpen()).absolutePath(), QDir(folder.path()).absolutePath());
        VNImageFileManager::GetInstance()->Unregister(&plugin);
        VNImageFileManager::ReleaseInstance();
    }
};

VARNEX_TEST_MAIN(tst_DocumentIOOpen)
#include "tst_documentioopen.moc"
