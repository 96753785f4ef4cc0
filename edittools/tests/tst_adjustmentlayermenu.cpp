// The Layer menu's "New adjustment layer" sub-menu: its sorted entries that
// follow the adjustment manager, their enabling, the new layer's place, mask
// and name, and its undo and redo.
#include "EditToolsTestSupport.h"
#include "KeloUndoStack.h"
#include "PushFailureTestSupport.h"
#include "TestAdjustment.h"
#include "ToolBaseTestSupport.h"
#include "VNAdjustmentLayerMenu.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QMenu>

#include <memory>

namespace
{
using ToolBaseTest::AreaFixture;

// A test adjustment under a name and uid of its own.
class MenuNamedAdjustment : public TestAdjustment
{
public:
    MenuNamedAdjustment(const QString& name, int flags)
        : TestAdjustment(flags)
        , m_name(name)
        , m_uid(QStringLiteral("{menu-%1}").arg(name))
    {
    }
    QString GetName() override { return m_name; }
    QString GetUID() override { return m_uid; }

private:
    QString m_name;
    QString m_uid;
};

// The managers, a Layer menu, the document area with documents "A" and "B",
// the adjustment manager with the named adjustments, and the menu tool
// (made last, initialized on demand).
struct MenuFixture
{
    MenuFixture()
    {
        layerMenu.reset(VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, QStringLiteral("Layer")));
        VNAdjustmentManager::InitInstance();
        tool.reset(new VNAdjustmentLayerMenu);
    }
    ~MenuFixture()
    {
        tool.reset();
        for (const QString& id : VNAdjustmentManager::GetInstance()->GetRegistered())
            VNAdjustmentManager::GetInstance()->Unregister(id);
        VNAdjustmentManager::ReleaseInstance();
    }
    MenuFixture(const MenuFixture&) = delete;
    MenuFixture& operator=(const MenuFixture&) = delete;

    MenuNamedAdjustment* Add(const QString& name, int flags = 7)
    {
        adjustments.emplace_back(new MenuNamedAdjustment(name, flags));
        VNAdjustmentManager::GetInstance()->Register(adjustments.back().get());
        return adjustments.back().get();
    }
    QMenu* Menu() const { return layerMenu->findChild<QMenu*>(); }
    QStringList Entries() const
    {
        QStringList entries;
        for (QAction* action : Menu()->actions())
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return entries;
    }
    QAction* Entry(const QString& text) const
    {
        for (QAction* action : Menu()->actions())
        {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Declared first: the tool goes before the area, the area before the managers.
    std::vector<std::unique_ptr<MenuNamedAdjustment>> adjustments;
    EditToolsTest::Managers managers;
    std::unique_ptr<QMenu> layerMenu;
    AreaFixture area;
    std::unique_ptr<VNAdjustmentLayerMenu> tool;
};

QStringList MenuLayerNames(KLDocumentInterface* document)
{
    QStringList names;
    for (uint i = 1; i < document->GetLayersCount(); ++i)
        names << document->GetLayerName(i);
    return names;
}
} // namespace

class tst_AdjustmentLayerMenu : public QObject
{
    Q_OBJECT
private slots:
    // Only adjustments with the adjustment-layer flag are listed, in name
    // order (plain comparison: upper case first), also when registered
    // later, each taking the entries' current state.
    void entriesFollowRegistrations()
    {
        MenuFixture menu;
        menu.Add(QStringLiteral("Levels"));
        menu.Add(QStringLiteral("Curves"));
        menu.Add(QStringLiteral("Blur"), 1);
        MenuNamedAdjustment* hue = menu.Add(QStringLiteral("Hue"));
        menu.tool->Initialize();
        QVERIFY(menu.Menu());
        QCOMPARE(menu.Menu()->title(), QStringLiteral("New adjustment layer"));
        QVERIFY(menu.layerMenu->actions().contains(menu.Menu()->menuAction()));
        QCOMPARE(menu.Entries(), (QStringList{"Curves (off)", "Hue (off)", "Levels (off)"}));

        menu.area.Report(menu.area.a);
        QCOMPARE(menu.Entries(), (QStringList{"Curves", "Hue", "Levels"}));
        menu.Add(QStringLiteral("alpha"));
        menu.Add(QStringLiteral("Exposure"));
        menu.Add(QStringLiteral("Sharpen"), 5);
        menu.Add(QStringLiteral("Noise"), 3);
        QCOMPARE(menu.Entries(), (QStringList{"Curves", "Exposure", "Hue", "Levels", "Noise", "alpha"}));
        VNAdjustmentManager::GetInstance()->Unregister(hue->GetUID());
        QCOMPARE(menu.Entries(), (QStringList{"Curves", "Exposure", "Levels", "Noise", "alpha"}));

        emit menu.area.Report(menu.area.other);
        menu.Add(QStringLiteral("Vibrance"));
        QCOMPARE(menu.Entries(), (QStringList{"Curves (off)", "Exposure (off)", "Levels (off)", "Noise (off)",
                                              "Vibrance (off)", "alpha (off)"}));
    }

    // An adjustment's name stands as itself in its entry: its "&" marks no
    // mnemonic.
    void nameShownAsItself()
    {
        MenuFixture menu;
        menu.Add(QStringLiteral("Black & White"));
        menu.tool->Initialize();
        QCOMPARE(menu.Menu()->actions().size(), 1);
        QAction* entry = menu.Menu()->actions().first();
        QCOMPARE(entry->text(), QStringLiteral("Black && White"));
        QCOMPARE(entry->iconText(), QStringLiteral("Black & White"));
        QVERIFY(QKeySequence::mnemonic(entry->text()).isEmpty());
    }

    // Released, the tool takes its sub-menu out of the Layer menu and frees
    // its place there.
    void releasedToolLeavesLayerMenu()
    {
        MenuFixture menu;
        menu.Add(QStringLiteral("Levels"));
        menu.tool->Initialize();
        QPointer<QMenu> sub = menu.Menu();
        QVERIFY(sub);
        QVERIFY(!VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, 13));
        menu.tool.reset();
        QVERIFY(!sub);
        QVERIFY(menu.layerMenu->actions().isEmpty());
        QVERIFY(VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, 13));
    }

    // Entries are offered only while the followed document is unlocked.
    void enabling_data()
    {
        QTest::addColumn<int>("followed");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("document") << 0 << false << true;
        QTest::newRow("locked document") << 0 << true << false;
        QTest::newRow("other sub-window") << 1 << false << false;
        QTest::newRow("none") << 2 << false << false;
    }
    void enabling()
    {
        QFETCH(int, followed);
        QFETCH(bool, locked);
        QFETCH(bool, enabled);
        MenuFixture menu;
        menu.Add(QStringLiteral("Levels"));
        menu.Add(QStringLiteral("Curves"));
        menu.tool->Initialize();
        // From the opposite state, so that the change is applied.
        menu.area.Report(enabled ? menu.area.other : menu.area.a);
        QCOMPARE(menu.Entry(QStringLiteral("Levels"))->isEnabled(), !enabled);
        const QList<KLMdiSubWindow*> windows{menu.area.a, menu.area.other, nullptr};
        menu.area.Report(windows.at(followed));
        if (locked)
            menu.area.documents.at(0)->Lock();
        for (QAction* action : menu.Menu()->actions())
            QCOMPARE(action->isEnabled(), enabled);
        if (locked)
        {
            menu.area.documents.at(0)->Unlock();
            QVERIFY(menu.Entry(QStringLiteral("Curves"))->isEnabled());
        }
    }

    // The layer goes where the one selected layer is, else at 1; it is
    // named after the adjustment, listed in the history, and undone and
    // redone with the stack.
    void createsLayer_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("index");
        QTest::newRow("third selected") << QList<int>{2} << 3;
        QTest::newRow("second selected") << QList<int>{1} << 2;
        QTest::newRow("none selected") << QList<int>{} << 1;
        QTest::newRow("two selected") << QList<int>{0, 2} << 1;
    }
    void createsLayer()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, index);
        MenuFixture menu;
        MenuNamedAdjustment* levels = menu.Add(QStringLiteral("Levels"));
        menu.tool->Initialize();
        menu.area.Report(menu.area.a);
        KLDocumentInterface* document = menu.area.documents.at(0);
        VNDocumentView* view = menu.area.View(0);
        QItemSelectionModel* selection = view->GetLayerSelection();
        selection->clearSelection();
        for (int row : rows)
            selection->select(selection->model()->index(row, 0), QItemSelectionModel::Select);
        const QStringList before = MenuLayerNames(document);

        menu.Entry(QStringLiteral("Levels"))->trigger();
        QStringList after = before;
        after.insert(index - 1, QStringLiteral("Levels  1"));
        QCOMPARE(MenuLayerNames(document), after);
        QCOMPARE(document->GetLayerType(uint(index)), KLDocumentInterface::AdjustmentLayer);
        QString session;
        QVERIFY(document->GetAdjustmentUID(uint(index), session));
        QVERIFY(!levels->sessions.isEmpty());
        QVERIFY(!document->HasMask(uint(index)));
        KeloUndoStack* history = view->GetHistory();
        QCOMPARE(history->count(), 1);
        QCOMPARE(history->text(0), QStringLiteral("New adjustment layer"));

        history->undo();
        QCOMPARE(MenuLayerNames(document), before);
        history->redo();
        QCOMPARE(MenuLayerNames(document), after);
        QCOMPARE(document->GetLayerType(uint(index)), KLDocumentInterface::AdjustmentLayer);

        // The new layer is the selected one now, so the next goes to its
        // place, numbered on from the highest number.
        menu.Entry(QStringLiteral("Levels"))->trigger();
        QCOMPARE(document->GetLayerName(uint(index)), QStringLiteral("Levels  2"));
        QCOMPARE(document->GetLayerName(uint(index) + 1), QStringLiteral("Levels  1"));
    }

    // A push that throws adds no layer and no step; the command the stack
    // never took is deleted (the leak checker sees it).
    void refusedPushAddsNoLayer()
    {
        MenuFixture menu;
        menu.Add(QStringLiteral("Levels"));
        menu.tool->Initialize();
        menu.area.Report(menu.area.a);
        KLDocumentInterface* document = menu.area.documents.at(0);
        KeloUndoStack* history = menu.area.View(0)->GetHistory();
        const QStringList before = MenuLayerNames(document);
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(history, true);
        // The action's signal, not a trigger: Qt's widget code does not
        // unwind, so an exception through it would leak its guards.
        QVERIFY_EXCEPTION_THROWN(emit menu.Entry(QStringLiteral("Levels"))->triggered(false), std::runtime_error);
        QObject::disconnect(throwing);
        QCOMPARE(MenuLayerNames(document), before);
        QCOMPARE(history->count(), 0);
    }

    // With a selection the layer has an enabled, unlinked mask holding the
    // selection mask at the selection's top-left corner.
    void selectionBecomesMask()
    {
        MenuFixture menu;
        menu.Add(QStringLiteral("Curves"));
        menu.tool->Initialize();
        menu.area.Report(menu.area.a);
        KLDocumentInterface* document = menu.area.documents.at(0);
        KLDocumentInterface::Image mask = DocumentFixture::Filled(QSize(10, 6), 0xFF000000u);
        mask.SetColor(3, 2, KLRGBA32i(0x80000000u));
        document->SetSelectionMask(mask, QPoint(5, 7));
        document->EndEditSelection();
        QVERIFY(document->HasSelection());
        const QRect geometry = document->GetSelectionGeometry();

        menu.Entry(QStringLiteral("Curves"))->trigger();
        QCOMPARE(document->GetLayerType(1), KLDocumentInterface::AdjustmentLayer);
        QVERIFY(document->HasMask(1));
        QVERIFY(document->GetMaskEnabled(1));
        QVERIFY(!document->GetMaskLinked(1));
        bool maskType = true;
        QVERIFY(document->GetMaskType(1, maskType));
        QVERIFY(!maskType);
        QCOMPARE(document->GetMaskOffset(1).topLeft(), geometry.topLeft());
        const KLDocumentInterface::Image* layerMask = document->GetMaskImage(1);
        QVERIFY(layerMask);
        QCOMPARE(layerMask->GetSize(), mask.GetSize());
        QCOMPARE(layerMask->GetColor(3, 2).argb, mask.GetColor(3, 2).argb);
        QCOMPARE(layerMask->GetColor(0, 0).argb, mask.GetColor(0, 0).argb);
    }

    void names_data()
    {
        QTest::addColumn<QStringList>("layers");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::newRow("no such layer") << QStringList{"Other", "Levels x"} << "Levels " << "Levels  1";
        QTest::newRow("numbers 1 and 4") << QStringList{"Levels  1", "Other", "Levels  4"} << "Levels "
                                         << "Levels  5";
        QTest::newRow("the base alone") << QStringList{"Levels "} << "Levels " << "Levels  1";
        QTest::newRow("one blank before the number") << QStringList{"Curves 7"} << "Curves" << "Curves 8";
        QTest::newRow("digits inside the base are not a number") << QStringList{"Levels 2x 3"} << "Levels 2x"
                                                                   << "Levels 2x 4";
        // The base is a pattern, not escaped.
        QTest::newRow("pattern base") << QStringList{"Le.els 3", "Levels 6"} << "Le.els" << "Le.els 7";
        QTest::newRow("no base") << QStringList{"New adjustment layer 2"} << "New adjustment layer"
                                 << "New adjustment layer 3";
    }
    void names()
    {
        QFETCH(QStringList, layers);
        QFETCH(QString, base);
        QFETCH(QString, name);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(4, 4), QList<quint32>());
        for (const QString& layer : layers)
            document->AddLayer(layer, DocumentFixture::Filled(QSize(4, 4), 0xFF000000u));
        QCOMPARE(VNAdjustmentLayerMenu::MakeAdjustmentLayerName(document, base), name);
        QCOMPARE(VNAdjustmentLayerMenu::MakeAdjustmentLayerName(nullptr, base), QString());
    }
};

VARNEX_TEST_MAIN(tst_AdjustmentLayerMenu)
#include "tst_adjustmentlayermenu.moc"
