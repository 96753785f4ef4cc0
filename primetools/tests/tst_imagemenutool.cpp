// The Image menu tool: its three entries with their places, shortcuts and
// slots; enabled only while the current view has a document that is not
// locked, following the lock of the current document alone; each entry
// opening its modal dialog for the current view, and nothing without a
// document.
#include "ImageMenuTestSupport.h"

#include "KLMenuModalTool.h"
#include "imagemenu/ImageMenuModalTool.h"

#include <QtWidgets/QAction>

namespace ImageMenuToolTest
{
using namespace ImageMenuTest;

// Gives one digit for each action in the order of GetActions, 1 for enabled. The separator is not
// in that list, so the three entries give "111" or "000" although the menu has four items.
QString MenuToolEnabled(ImageMenuModalTool* tool)
{
    QString shown;
    for (QAction* action : tool->GetActions())
        shown += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return shown;
}
} // namespace ImageMenuToolTest

namespace ImageMenuToolTest
{
class tst_ImageMenuTool : public QObject
{
    Q_OBJECT
private slots:
    void entries()
    {
        ToolContainerTest::PanelFixture panels;
        KLMenuModalTool adaptor(new ImageMenuModalTool(nullptr));
        auto* tool = qobject_cast<ImageMenuModalTool*>(adaptor.GetTool());
        QVERIFY(adaptor.GetMenus().isEmpty());
        QVERIFY(adaptor.GetMenuIds().isEmpty());
        QStringList shown;
        // Each item becomes one line: its two path numbers, its text or "-", its shortcut, and 1
        // if the shortcut context is right. The separator has no shortcut, which leaves two spaces
        // in "2,8 -  1", and its context is not checked, so its flag is 1 regardless.
        for (const MainMenuItem& item : adaptor.GetMenuItems())
        {
            QAction* action = item.GetAction();
            QVERIFY(action);
            shown << QStringLiteral("%1,%2 %3 %4 %5")
                         .arg(item.GetPath().at(0))
                         .arg(item.GetPath().at(1))
                         .arg(action->isSeparator() ? QStringLiteral("-") : action->text())
                         .arg(action->shortcut().toString())
                         .arg(action->isSeparator() || action->shortcutContext() == Qt::ApplicationShortcut);
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("2,6 Canvas size Ctrl+Alt+C 1"),
                                     QStringLiteral("2,7 Image size Ctrl+Alt+I 1"), QStringLiteral("2,8 -  1"),
                                     QStringLiteral("2,9 Auto crop Ctrl+Alt+Shift+H 1")}));
        // No view has been set on the adaptor yet, so the entries start disabled.
        QCOMPARE(MenuToolEnabled(tool), QStringLiteral("000"));
    }

    void enabledByViewAndLock()
    {
        ToolContainerTest::PanelFixture panels;
        ToolContainerTest::AreaFixture area;
        KLMenuModalTool adaptor(new ImageMenuModalTool(nullptr));
        auto* tool = qobject_cast<ImageMenuModalTool*>(adaptor.GetTool());
        IDocumentView handle;
        // The same handle object serves all targets. The view is taken away before the widget is
        // swapped and given back afterwards, so the tool leaves the old document while the handle
        // still refers to it and then reads the new one.
        auto retarget = [&](QWidget* widget) {
            adaptor.SetDocumentView(nullptr);
            handle.SetWidget(widget);
            adaptor.SetDocumentView(&handle);
        };

        retarget(area.widgets.at(0));
        QCOMPARE(MenuToolEnabled(tool), QStringLiteral("111"));
        QVERIFY(area.DocumentA()->Lock());
        QCOMPARE(MenuToolEnabled(tool), QStringLiteral("000"));
        QVERIFY(area.DocumentA()->Unlock());
        QCOMPARE(MenuToolEnabled(tool), QStringLiteral("111"));

        // A locked document keeps the entries off until it is unlocked; the
        // document left behind is no longer followed.
        QVERIFY(area.DocumentB()->Lock());
        // B was locked before it became current, so the tool must read the lock state on arrival
        // as well as follow later changes.
        retarget(area.widgets.at(1));
        QCOMPARE(MenuToolEnabled(tool), QStringLiteral("000"));
        // If A were still followed, its unlock would turn the entries on and give "111" here.
        QVERIFY(area.DocumentA()->Lock());
        QVERIFY(area.DocumentA()->Unlock());
        QCOMPARE(MenuToolEnabled(tool), QStringLiteral("000"));
        QVERIFY(area.DocumentB()->Unlock());
        QCOMPARE(MenuToolEnabled(tool), QStringLiteral("111"));

        // A view without a document counts as no view.
        retarget(area.otherWidget);
        QCOMPARE(MenuToolEnabled(tool), QStringLiteral("000"));
        DialogCloser closer;
        // A disabled action ignores trigger(), so the slot is invoked directly to show that it
        // opens nothing by itself.
        QMetaObject::invokeMethod(tool, "OnImageSize");
        QVERIFY(closer.closed.isEmpty());
        adaptor.SetDocumentView(nullptr);
        QCOMPARE(MenuToolEnabled(tool), QStringLiteral("000"));
    }

    void entryOpensItsDialog_data()
    {
        // An index into GetActions, which leaves out the separator: auto crop is 2 here, although
        // it is the fourth menu item.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("canvas size") << 0 << "CanvasSizeTool|Canvas Size";
        QTest::newRow("image size") << 1 << "ImageSizeTool|Image Size";
        QTest::newRow("auto crop") << 2 << "AutoCropTool|Auto-crop image";
    }
    void entryOpensItsDialog()
    {
        QFETCH(int, entry);
        QFETCH(QString, dialog);
        Stage stage(QSize(40, 30));
        KLMenuModalTool adaptor(new ImageMenuModalTool(nullptr));
        adaptor.SetDocumentView(&stage.handle);
        auto* tool = qobject_cast<ImageMenuModalTool*>(adaptor.GetTool());
        const QList<LayerState> before = stage.Layers();
        // The closer has to exist before the trigger, because a modal dialog does not return
        // control until it is closed.
        DialogCloser closer;
        tool->GetActions().at(entry)->trigger();
        QCOMPARE(closer.closed, QStringList{dialog});
        QVERIFY(!QApplication::activeModalWidget());
        // The dialog was closed without OK. OK in the image size dialog pushes a step even for an
        // unchanged size, so an empty stack also shows that closing did not count as accepting.
        QCOMPARE(stage.Stack()->count(), 0);
        QCOMPARE(stage.Layers(), before);
    }
};
} // namespace ImageMenuToolTest

using ImageMenuToolTest::tst_ImageMenuTool;

VARNEX_TEST_MAIN(tst_ImageMenuTool)
#include "tst_imagemenutool.moc"
