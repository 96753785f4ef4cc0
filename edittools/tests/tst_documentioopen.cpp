// The document input/output tool's open entry: its place in the File menu,
// when it is offered, and the open command without a readable format.
#include "EditToolsTestSupport.h"
#include "ToolBaseTestSupport.h"
#include "VNDocumentIO.h"
#include "VNImageFileManager.h"

#include <QtWidgets/QAction>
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
};

VARNEX_TEST_MAIN(tst_DocumentIOOpen)
#include "tst_documentioopen.moc"
