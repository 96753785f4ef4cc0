// The dialog and menu tool bases: a dialog tool on a real KLDialog over real
// document views (open, accept, reject, close, refusals, no view), the
// dialog closed by a change of view while it keeps off another holder's
// lock, and the menu tool base with its adaptor.
#include "KLDialog.h"
#include "KLDialogViewToolBase.h"
#include "KLMenuModalTool.h"
#include "KLMenuModalToolBase.h"
#include "ToolContainerTestSupport.h"
#include "VNActivateAction.h"

#include <QtTest/QSignalSpy>

namespace DialogToolBaseTest
{
using ViewToolTest::ShownDocument;

// A menu tool that logs the view signals with what the base holds then.
class TestMenuTool : public KLMenuModalToolBase
{
public:
    TestMenuTool()
        : KLMenuModalToolBase(nullptr)
    {
        connect(this, &KLMenuModalToolBase::DocumentViewChange, this, [this](IDocumentView* o, IDocumentView* n) {
            log << QStringLiteral("change %1 %2 holds %3").arg(Name(o), Name(n), Name(GetDocumentView()));
        });
        connect(this, &KLMenuModalToolBase::DocumentViewChanged, this, [this](IDocumentView* o, IDocumentView* n) {
            log << QStringLiteral("changed %1 %2 holds %3").arg(Name(o), Name(n), Name(GetDocumentView()));
        });
    }
    QList<QMenu*> GetMenus() override { return {nullptr, nullptr}; }
    QList<int> GetMenuIds() override { return {7}; }
    std::set<MainMenuItem> GetMenuItems() override { return {}; }
    static QString Name(IDocumentView* handle) { return ToolContainerTest::HandleName(handle); }
    QStringList log;
};

// A dialog tool over a KLDialog that logs its hooks with what it finds then.
class TestDialogTool : public KLDialogViewToolBase
{
public:
    TestDialogTool()
        : KLDialogViewToolBase(nullptr)
        , dialog(new KLDialog)
    {
    }
    ~TestDialogTool() override { delete dialog; }

    QStringList log;
    QPointer<KLDialog> dialog;
    bool giveDialog = true;
    KLDocumentInterface* watched = nullptr;

protected:
    void CreateToolBar() override {}
    void CreateToolButton() override {}
    void CreateToolWidget() override {}
    QCursor GetToolCursor() override { return QCursor(); }
    QWidget* GetDialog() override
    {
        log << QStringLiteral("get");
        return giveDialog ? dialog.data() : nullptr;
    }
    void OnDialogOpened() override { log << QStringLiteral("opened") + State(); }
    void OnDialogClosed() override
    {
        log << QStringLiteral("closed") + State() + (dialog->parent() ? " parent" : " no parent");
    }
    void OnDialogAccepted() override { log << QStringLiteral("accepted") + State(); }
    void OnDialogRejected() override { log << QStringLiteral("rejected") + State(); }

private:
    // Whether the watched document is locked and the tool still selected.
    QString State() const
    {
        QString state;
        if (watched)
            state += watched->GetLockState() ? QStringLiteral(" locked") : QStringLiteral(" unlocked");
        state += GetActivateAction()->IsChecked() ? QStringLiteral(" selected") : QStringLiteral(" deselected");
        return state;
    }
};

// Two shown documents, the handle on A, the tool box, the previously chosen
// tool and the dialog tool.
struct DialogBench
{
    DialogBench()
        : a(fixture, QPoint(0, 0))
        , b(fixture, QPoint(420, 0))
        , previous(QStringLiteral("Previous"))
    {
        previous.Initialize(&owner);
        tool.Initialize(&owner);
        tool.AttachToolBox(OToolBoxWidget::GetInstance());
        tool.watched = a.document;
        ViewToolTest::Retarget(handle, {&previous, &tool}, a.widget.get());
        VNToolGroupManager::Activate(previous.GetActivateAction());
    }
    ~DialogBench()
    {
        previous.setParent(nullptr);
        tool.setParent(nullptr);
    }
    bool ToolBoxEnabled() const { return OToolBoxWidget::GetInstance()->isEnabled(); }

    ToolContainerTest::PanelFixture panels;
    DocumentFixture fixture;
    ShownDocument a;
    ShownDocument b;
    IDocumentView handle;
    QObject owner;
    ViewToolTest::RecordingTool previous;
    TestDialogTool tool;
};
} // namespace DialogToolBaseTest

using DialogToolBaseTest::DialogBench;

class tst_DialogToolBase : public QObject
{
    Q_OBJECT
private slots:
    // How the dialog ends: accept, reject, the window's close button, or a
    // second OpenDialog first.
    void openAndClose_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("log");
        const QString opened = QStringLiteral("opened locked selected");
        const QString closed = QStringLiteral("closed locked selected no parent");
        QTest::newRow("accept") << "accept" << QStringList{"get", opened, closed, "accepted unlocked deselected"};
        QTest::newRow("reject") << "reject" << QStringList{"get", opened, closed, "rejected unlocked deselected"};
        QTest::newRow("close button") << "close" << QStringList{"get", opened, closed, "rejected unlocked deselected"};
        QTest::newRow("open again, then accept")
            << "again" << QStringList{"get", opened, closed, "accepted unlocked deselected"};
    }
    void openAndClose()
    {
        QFETCH(QString, end);
        QFETCH(QStringList, log);
        DialogBench bench;
        QSignalSpy layerBlocks(bench.a.View(), &VNDocumentView::BlockLayerOrder);
        QSignalSpy pathBlocks(bench.a.View(), &VNDocumentView::BlockPathOrder);
        bench.tool.OpenDialog();
        QCOMPARE(bench.tool.GetOpenDialog(), bench.tool.dialog.data());
        QCOMPARE(bench.tool.dialog->parent(), bench.a.View());
        QVERIFY(bench.tool.dialog->isVisible());
        QVERIFY(bench.a.document->GetLockState());
        QVERIFY(!bench.ToolBoxEnabled());
        QCOMPARE(layerBlocks.count(), 1);
        QCOMPARE(layerBlocks.last().at(0).toBool(), true);
        QCOMPARE(pathBlocks.last().at(0).toBool(), true);
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), bench.tool.GetActivateAction());
        if (end == QLatin1String("accept"))
            bench.tool.dialog->Accept();
        else if (end == QLatin1String("reject"))
            bench.tool.dialog->Reject();
        else if (end == QLatin1String("close"))
            bench.tool.dialog->close();
        else
        {
            bench.tool.OpenDialog();
            bench.tool.dialog->Accept();
        }
        QCOMPARE(bench.tool.log, log);
        QVERIFY(!bench.tool.GetOpenDialog());
        QVERIFY(!bench.tool.dialog->parent());
        QVERIFY(!bench.a.document->GetLockState());
        QVERIFY(bench.ToolBoxEnabled());
        QCOMPARE(layerBlocks.last().at(0).toBool(), false);
        QCOMPARE(pathBlocks.last().at(0).toBool(), false);
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), bench.previous.GetActivateAction());
    }

    // OpenDialog does nothing when the group refuses the switch; without a
    // view or a dialog the tool stays selected with nothing open.
    void openRefused_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("selected");
        QTest::newRow("group refuses") << "refuse" << QStringList{} << false;
        QTest::newRow("no view") << "noview" << QStringList{} << true;
        QTest::newRow("no dialog") << "nodialog" << QStringList{"get"} << true;
    }
    void openRefused()
    {
        QFETCH(QString, why);
        QFETCH(QStringList, log);
        QFETCH(bool, selected);
        DialogBench bench;
        if (why == QLatin1String("refuse"))
            bench.previous.allowChange = false;
        else if (why == QLatin1String("noview"))
            ViewToolTest::Retarget(bench.handle, {&bench.previous, &bench.tool}, nullptr);
        else
            bench.tool.giveDialog = false;
        bench.tool.OpenDialog();
        QCOMPARE(bench.tool.log, log);
        QVERIFY(!bench.tool.GetOpenDialog());
        QVERIFY(!bench.a.document->GetLockState());
        QVERIFY(bench.ToolBoxEnabled());
        QCOMPARE(bench.tool.GetActivateAction()->IsChecked(), selected);
        bench.previous.allowChange = true;
    }

    // A refused re-selection at close still closes: the tool box comes back
    // and the dialog is forgotten.
    void refusedReselectionStillCloses()
    {
        DialogBench bench;
        bench.tool.OpenDialog();
        // The previous tool's action is gone: nothing to select again.
        bench.previous.allowChange = false;
        bench.tool.dialog->Reject();
        QVERIFY(!bench.tool.GetOpenDialog());
        QVERIFY(bench.ToolBoxEnabled());
        QVERIFY(!bench.a.document->GetLockState());
        bench.previous.allowChange = true;
    }

    // Open over A, then B becomes the active view: the dialog closes as
    // rejected while the handle still shows A, A is unlocked and unblocked,
    // and B, locked by a third party or not, is left as it was.
    void viewChangeClosesTheDialog_data()
    {
        QTest::addColumn<bool>("bLockedByOther");
        QTest::newRow("B free") << false;
        QTest::newRow("B locked by another") << true;
    }
    void viewChangeClosesTheDialog()
    {
        QFETCH(bool, bLockedByOther);
        DialogBench bench;
        if (bLockedByOther)
            QVERIFY(bench.b.document->Lock());
        QSignalSpy aBlocks(bench.a.View(), &VNDocumentView::BlockLayerOrder);
        QSignalSpy bBlocks(bench.b.View(), &VNDocumentView::BlockLayerOrder);
        bench.tool.OpenDialog();
        ViewToolTest::Retarget(bench.handle, {&bench.previous, &bench.tool}, bench.b.widget.get());
        QCOMPARE(bench.tool.log.last(), QStringLiteral("rejected unlocked deselected"));
        QVERIFY(!bench.tool.GetOpenDialog());
        QVERIFY(!bench.tool.dialog->isVisible());
        QVERIFY(!bench.a.document->GetLockState());
        QCOMPARE(aBlocks.count(), 2);
        QCOMPARE(aBlocks.last().at(0).toBool(), false);
        QCOMPARE(bBlocks.count(), 0);
        QCOMPARE(bench.b.document->GetLockState(), bLockedByOther);
        QVERIFY(bench.ToolBoxEnabled());
        // A can close now; nothing is left held.
        bench.tool.CloseDialog();
        QVERIFY(!bench.a.document->GetLockState());
        QCOMPARE(bench.b.document->GetLockState(), bLockedByOther);
        if (bLockedByOther)
            bench.b.document->Unlock();
    }

    void menuToolFollowsTheHandle()
    {
        ViewToolTest::Managers managers;
        DocumentFixture fixture;
        ViewToolTest::ShownDocument a(fixture, QPoint(0, 0));
        a.document->SetDocumentName(QStringLiteral("A"));
        IDocumentView handle;
        handle.SetWidget(a.widget.get());
        auto* tool = new DialogToolBaseTest::TestMenuTool;
        KLMenuModalTool adaptor(tool);
        QCOMPARE(tool->parent(), &adaptor);
        QCOMPARE(adaptor.qt_metacast("IDocumentViewTool/1.0"), static_cast<void*>(static_cast<IDocumentViewTool*>(&adaptor)));
        QCOMPARE(adaptor.qt_metacast("IMainMenuActionList"), static_cast<void*>(static_cast<IMainMenuActionList*>(&adaptor)));
        QCOMPARE(adaptor.qt_metacast("KLMenuModalTool"), static_cast<void*>(&adaptor));
        QVERIFY(!adaptor.qt_metacast("ITool/1.0"));
        QCOMPARE(adaptor.GetMenus().size(), 2);
        QCOMPARE(adaptor.GetMenuIds(), QList<int>{7});
        QVERIFY(adaptor.SetDocumentView(&handle));
        QVERIFY(adaptor.SetDocumentView(&handle));
        QCOMPARE(tool->log, (QStringList{"change null A holds null", "changed null A holds A"}));
        QCOMPARE(tool->GetDocument(), a.document);
        QCOMPARE(tool->GetView(), a.View());
        // The locks behave as the view tool base's: a view lock dropped by a
        // hand-over is not given back, a document lock goes back to its document.
        QVERIFY(tool->LockDocument());
        QVERIFY(tool->LockView());
        QCOMPARE(handle.GetState(), quint64(1));
        adaptor.SetDocumentView(nullptr);
        handle.SetWidget(nullptr);
        handle.SetWidget(a.widget.get());
        adaptor.SetDocumentView(&handle);
        QVERIFY(handle.Lock(nullptr));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("src\\\\KLMenuModalToolBase.*View externally unlocked")));
        QVERIFY(tool->UnlockView());
        QCOMPARE(handle.GetState(), quint64(1));
        QVERIFY(a.document->GetLockState());
        QVERIFY(tool->UnlockDocument());
        QVERIFY(!a.document->GetLockState());
    }

    // A lock another holder had before the dialog opened stays theirs.
    void foreignLockSurvivesTheDialog()
    {
        DialogBench bench;
        QVERIFY(bench.a.document->Lock());
        bench.tool.OpenDialog();
        QVERIFY(bench.tool.GetOpenDialog());
        bench.tool.dialog->Accept();
        QVERIFY(bench.a.document->GetLockState());
        bench.a.document->Unlock();
    }
};

VARNEX_TEST_MAIN(tst_DialogToolBase)
#include "tst_dialogtoolbase.moc"
