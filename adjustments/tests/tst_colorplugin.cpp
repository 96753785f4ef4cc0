// The plug-in root with all its adjustments: the complete "A&djust" menu in
// key order with its separators and shortcuts, the twenty-one objects in
// table order without a menu manager, release after an apply, release and
// build again, no "A&djust" menu, and an entry the menu refuses; and the
// apply-last command's three states, its repetition and Ctrl+Shift+F.
#include "AdjustmentsDialogStage.h"
#include "AdjustmentsTestSupport.h"
#include "ImageAdjustmentPlugin.h"
#include "KLAdjustmentConstants.h"
#include "KLApplyLast.h"
#include "KLBlackAndWhite.h"
#include "KLDesaturate.h"
#include "KLTint.h"
#include "KLWidgetAdjustment.h"
#include "KeloUndoStack.h"
#include "VNMenuManager.h"
#include "VNToolGroupManager.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <memory>

using namespace AdjustmentsTest;

namespace
{
// The menu's entries: "-" for a separator, else the text and, after a
// bar, the shortcut.
QStringList ColorPluginEntries(const QMenu& menu)
{
    // Keeps the texts raw, so a doubled ampersand stays doubled in the list. PortableText makes
    // the shortcut strings independent of platform and language.
    QStringList entries;
    for (QAction* action : menu.actions())
    {
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else if (action->shortcut().isEmpty())
            entries << action->text();
        else
            entries << action->text() + QLatin1Char('|') + action->shortcut().toString(QKeySequence::PortableText);
    }
    return entries;
}

// Gives the first plug-in that casts to T, or null when there is none. Most callers dereference
// the result at once, so they must ask after CreatePlugins and must not keep the pointer past
// ReleasePlugins.
template <class T>
T* ColorPluginFind(ImageAdjustmentPlugin& container)
{
    for (VNPlugin* plugin : container.GetPlugins())
        if (auto* typed = qobject_cast<T*>(plugin))
            return typed;
    return nullptr;
}

// The menu managers without a window.
class ColorPluginMenus
{
public:
    // The managers must exist before CreateMenu is called. Without the menu the member stays null,
    // which is the state withoutAdjustMenu needs.
    explicit ColorPluginMenus(bool withAdjustMenu)
    {
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        if (withAdjustMenu)
            menu.reset(VNMenuManager::CreateMenu(VNMenuManager::AdjustMenu, QStringLiteral("A&djust")));
    }
    // The menu goes before the managers, in reverse order of creation. Left to the member's own
    // destructor it would go after this body, when the managers are already released.
    ~ColorPluginMenus()
    {
        menu.reset();
        VNMenuManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }
    std::unique_ptr<QMenu> menu;
};

// Counts its repetitions instead of desaturating.
class ColorPluginCounting : public KLDesaturate
{
public:
    // Overriding just this call leaves name, menu text and activation as KLDesaturate has them,
    // which is why the command still reads "Last adjustment (Desaturate)" for these objects.
    void ApplyLast() override { ++repeated; }
    int repeated = 0;
};

const QStringList& ColorPluginMenuOrder()
{
    // Eighteen entries for twenty-one objects: replace colour, sign and watermark have none here.
    // The two spaces before the bar in "Brightness Contrast  |" belong to the entry's text.
    // refusedEntry edits a copy of this list and relies on each text occurring once and on a
    // separator standing first.
    static const QStringList order{QStringLiteral("-"),
                                   QStringLiteral("Last adjustment|Ctrl+Shift+F"),
                                   QStringLiteral("Levels|Ctrl+L"),
                                   QStringLiteral("Curves|Ctrl+M"),
                                   QStringLiteral("-"),
                                   QStringLiteral("Hue Saturation|Ctrl+U"),
                                   QStringLiteral("Color Balance|Ctrl+B"),
                                   QStringLiteral("Brightness Contrast  |Ctrl+Alt+-"),
                                   QStringLiteral("Gamma Correction"),
                                   QStringLiteral("Exposure"),
                                   QStringLiteral("-"),
                                   QStringLiteral("Colorize"),
                                   QStringLiteral("Tint"),
                                   QStringLiteral("Color enhancer"),
                                   QStringLiteral("Photo filter"),
                                   QStringLiteral("Color temperature"),
                                   QStringLiteral("-"),
                                   QStringLiteral("Black && White|Ctrl+Alt+Shift+B"),
                                   QStringLiteral("Desaturate|Ctrl+Shift+U"),
                                   QStringLiteral("-"),
                                   QStringLiteral("Invert|Ctrl+I"),
                                   QStringLiteral("Posterize"),
                                   QStringLiteral("Threshold")};
    return order;
}
} // namespace

// The tests declare the fixture, then the menus or stage, then the plug-in container, so on
// leaving the container goes first. KLApplyLast is reached through Instance(), which is null once
// its object has been released.
class tst_ColorPlugin : public QObject
{
    Q_OBJECT
private slots:
    void menuInKeyOrder()
    {
        Fixture fixture;
        ColorPluginMenus menus(true);
        ImageAdjustmentPlugin container;
        container.CreatePlugins();
        QCOMPARE(ColorPluginEntries(*menus.menu), ColorPluginMenuOrder());
        for (QAction* action : menus.menu->actions())
        {
            // No document is open, so every entry must start disabled. Separators are let through
            // because their enabled state says nothing.
            QVERIFY2(!action->isEnabled() || action->isSeparator(), qPrintable(action->text()));
            if (!action->shortcut().isEmpty())
                QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
        }
        // Release has to take out the separators along with the entries. Anything left behind
        // would also show up as a duplicate after the second build.
        container.ReleasePlugins();
        QVERIFY(menus.menu->actions().isEmpty());
        // Built again: each entry once.
        container.CreatePlugins();
        QCOMPARE(ColorPluginEntries(*menus.menu), ColorPluginMenuOrder());
        container.ReleasePlugins();
        QVERIFY(menus.menu->actions().isEmpty());
    }

    void withoutMenuManager()
    {
        Fixture fixture;
        // No ColorPluginMenus is made in this test, so the adjustments have to come up and
        // register without a menu to put their entries in.
        ImageAdjustmentPlugin container;
        container.CreatePlugins();
        // The identifiers run alphabetically, with the apply-last command after them. The
        // comparison below is by position, so a plug-in added to the table needs its identifier at
        // the matching place here.
        const QStringList ids{Adjustment::BlackAndWhiteID, Adjustment::BrightnessContrastID,
                              Adjustment::ColorBalanceID,  Adjustment::ColorEnhancerID,
                              Adjustment::ColorizeID,      Adjustment::CurvesID,
                              Adjustment::DesaturateID,    Adjustment::ExposureID,
                              Adjustment::GammaCorrectionID, Adjustment::HueSaturationID,
                              Adjustment::InvertID,        Adjustment::LevelsID,
                              Adjustment::PhotoFilterID,   Adjustment::PosterizeID,
                              Adjustment::ReplaceColorID,  Adjustment::SignID,
                              Adjustment::TemperatureID,   Adjustment::ThresholdID,
                              Adjustment::TintID,          Adjustment::WatermarkID,
                              QStringLiteral("KLApplyLastAdjustment")};
        QStringList registered;
        for (VNPlugin* plugin : container.GetPlugins())
        {
            // The cast must succeed for each plug-in, the apply-last command included: it is an
            // adjustment like the others and is registered under its own identifier.
            auto* adjustment = qobject_cast<KLImageAdjustment*>(plugin);
            QVERIFY(adjustment);
            registered << adjustment->GetAdjustmentUID();
            QVERIFY(VNAdjustmentManager::GetInstance()->GetAdjustment(adjustment->GetAdjustmentUID()));
            QVERIFY2(!adjustment->GetDialog(), qPrintable(adjustment->GetAdjustmentUID()));
            // The loop sees actions through KLWidgetAdjustment alone. Desaturate and the
            // apply-last command are therefore asked separately after it.
            if (auto* row = qobject_cast<KLWidgetAdjustment*>(adjustment))
                QVERIFY(!row->GetAction());
        }
        QCOMPARE(registered, ids);
        QVERIFY(!ColorPluginFind<KLDesaturate>(container)->GetAction());
        QVERIFY(!Adjustment::KLApplyLast::Instance()->GetAction());
        QCOMPARE(Adjustment::KLApplyLast::Instance()->GetFlags(), 0);
        container.ReleasePlugins();
        // Release must also take each identifier out of the adjustment manager, or a lookup would
        // hand out an object that is gone.
        for (const QString& id : ids)
            QVERIFY(!VNAdjustmentManager::GetInstance()->GetAdjustment(id));
    }

    // A menu manager without the "A&djust" menu: no entries, nothing breaks.
    void withoutAdjustMenu()
    {
        Fixture fixture;
        ColorPluginMenus menus(false);
        ImageAdjustmentPlugin container;
        container.CreatePlugins();
        QVERIFY(!ColorPluginFind<KLTint>(container)->GetAction());
        QVERIFY(!Adjustment::KLApplyLast::Instance()->GetAction());
        // There is no action to rename or enable here, so both calls must cope with a null action
        // while an adjustment is being remembered. The release then removes that remembered
        // adjustment as well.
        Adjustment::KLApplyLast::Instance()->SetLastAdjustment(ColorPluginFind<KLTint>(container));
        Adjustment::KLApplyLast::Instance()->UpdateActions();
        container.ReleasePlugins();
    }

    // The "&" of "Black & White" shows as itself in its entry and in the
    // apply-last command, and marks no mnemonic.
    void ampersandInNames()
    {
        Fixture fixture;
        ColorPluginMenus menus(true);
        ImageAdjustmentPlugin container;
        container.CreatePlugins();
        KLBlackAndWhite* blackAndWhite = ColorPluginFind<KLBlackAndWhite>(container);
        // The name itself holds a single ampersand. Doubling it is left to the texts of the menu,
        // so code that shows the name elsewhere gets it plain.
        QCOMPARE(blackAndWhite->GetAdjustmentName(), QStringLiteral("Black & White"));
        QAction* entry = blackAndWhite->GetAction();
        QAction* last = Adjustment::KLApplyLast::Instance()->GetAction();
        Adjustment::KLApplyLast::Instance()->SetLastAdjustment(blackAndWhite);
        for (QAction* action : {entry, last})
        {
            // In an action's text a single ampersand marks a mnemonic and a doubled one stands for
            // itself. QAction derives iconText from the text with the markers resolved, so it
            // tells what the user would read.
            QVERIFY2(QKeySequence::mnemonic(action->text()).isEmpty(), qPrintable(action->text()));
            QVERIFY2(action->iconText().contains(QLatin1String("Black & White")), qPrintable(action->iconText()));
        }
        QCOMPARE(entry->iconText(), QStringLiteral("Black & White"));
        QCOMPARE(last->iconText(), QStringLiteral("Last adjustment (Black & White)"));
        container.ReleasePlugins();
    }

    // An entry the menu refuses (its key taken) leaves that adjustment
    // without an entry and without its separator.
    void refusedEntry_data()
    {
        // The first column is the key of a place in the menu, and the second is the entry that
        // would stand there, written exactly as ColorPluginEntries gives it, shortcut included.
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("missing");
        // Tint stands in the middle of its group, so no separator is lost with it. The other three
        // rows each hit an entry that opens a group.
        QTest::newRow("Tint's key") << 12 << "Tint";
        QTest::newRow("Colorize's key") << 11 << "Colorize";
        QTest::newRow("Black and white's key") << 17 << "Black && White|Ctrl+Alt+Shift+B";
        QTest::newRow("Last adjustment's key") << 0 << "Last adjustment|Ctrl+Shift+F";
    }

    void refusedEntry()
    {
        QFETCH(int, taken);
        QFETCH(QString, missing);
        Fixture fixture;
        ColorPluginMenus menus(true);
        // The key is taken before the plug-ins are built, so the adjustment's own request for it
        // comes second and is refused. As holder is declared after menus, it is destroyed before
        // the menu.
        std::unique_ptr<QAction> holder(VNMenuManager::CreateAction(VNMenuManager::AdjustMenu, taken));
        QVERIFY(holder);
        holder->setText(QStringLiteral("Held"));
        ImageAdjustmentPlugin container;
        container.CreatePlugins();
        QStringList expected = ColorPluginMenuOrder();
        // The index is at least 1, because the list begins with a separator. That makes the look
        // at the entry before it valid, even for "Last adjustment".
        const int at = expected.indexOf(missing);
        // The held action has the same key and so the same place. With Colorize's key taken the
        // list must read "Exposure", "Held", "Tint", with no separator between the first two.
        expected[at] = QStringLiteral("Held");
        // Its separator goes with it.
        if (expected.at(at - 1) == QLatin1String("-"))
            expected.removeAt(at - 1);
        QCOMPARE(ColorPluginEntries(*menus.menu), expected);
        // In the row for key 0 the command itself has no entry, so remembering an adjustment must
        // work without an action. In the other rows this is the ordinary path.
        Adjustment::KLApplyLast::Instance()->SetLastAdjustment(ColorPluginFind<KLTint>(container));
        Adjustment::KLApplyLast::Instance()->UpdateActions();
        container.ReleasePlugins();
        // The release takes out what the plug-ins put in and nothing else: the foreign entry
        // stays.
        QCOMPARE(ColorPluginEntries(*menus.menu), QStringList{QStringLiteral("Held")});
    }

    // Applied, then released: the remembered adjustment goes before the
    // apply-last command without error.
    void releaseAfterApply()
    {
        DocumentFixture documents;
        DialogStage stage;
        ImageAdjustmentPlugin container;
        container.CreatePlugins();
        KLDocumentInterface* document = stage.Open(documents, QSize(150, 140));
        KLDesaturate* desaturate = ColorPluginFind<KLDesaturate>(container);
        // The entry is enabled in the wake of the window's activation, which arrives through the
        // event loop. The test therefore waits for it and does not check once.
        QTRY_VERIFY(desaturate->GetAction()->isEnabled());
        desaturate->GetAction()->trigger();
        // A trigger makes exactly one undo step. The command below must have learnt of the apply
        // by itself, since this test does not call SetLastAdjustment.
        QCOMPARE(stage.ViewOf(document)->GetHistory()->count(), 1);
        QAction* last = Adjustment::KLApplyLast::Instance()->GetAction();
        QCOMPARE(last->text(), QStringLiteral("Last adjustment (Desaturate)"));
        QVERIFY(last->isEnabled());
        // The desaturate object is destroyed here while the command still remembers it, so the
        // command must not reach for it during its own release.
        container.ReleasePlugins();
        QVERIFY(!Adjustment::KLApplyLast::Instance());
        QVERIFY(stage.menu->actions().isEmpty());
    }

    void applyLastStates()
    {
        DocumentFixture documents;
        DialogStage stage;
        // Made before the document's window, whose activation they follow.
        auto first = std::make_unique<ColorPluginCounting>();
        // The first object lives on the heap because it is destroyed halfway through the test.
        // This one stays until the end of the scope.
        ColorPluginCounting second;
        KLDocumentInterface* document = stage.Open(documents, QSize(150, 140));
        // The command is made alone, without the container, and registers itself as the instance.
        // The menu then holds just its separator and its entry.
        Adjustment::KLApplyLast applyLast;
        QCOMPARE(Adjustment::KLApplyLast::Instance(), &applyLast);
        applyLast.CreateActions();
        QAction* action = applyLast.GetAction();
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
        const QList<QAction*> entries = stage.menu->actions();
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.at(0)->isSeparator());
        QCOMPARE(entries.at(1), action);

        // Nothing remembered: disabled, and a trigger reaches nobody.
        QCOMPARE(action->text(), QStringLiteral("Last adjustment"));
        QVERIFY(!action->isEnabled());
        QVERIFY(!applyLast.CanActivate());
        applyLast.UpdateActions();
        QVERIFY(!action->isEnabled());
        action->trigger();

        applyLast.SetLastAdjustment(first.get());
        QCOMPARE(action->text(), QStringLiteral("Last adjustment (Desaturate)"));
        QVERIFY(action->isEnabled());
        QVERIFY(applyLast.CanActivate());
        // The same again changes nothing: one repetition per trigger.
        applyLast.SetLastAdjustment(first.get());
        action->trigger();
        QCOMPARE(first->repeated, 1);
        // Another one takes its place.
        applyLast.SetLastAdjustment(&second);
        action->trigger();
        // The count of the first one stays at 1: setting another adjustment must cut the old link
        // and not add a second one beside it.
        QCOMPARE(first->repeated, 1);
        QCOMPARE(second.repeated, 1);
        // Enabled as the remembered adjustment can act.
        stage.SelectRows(document, {});
        // With no row selected the remembered adjustment cannot act. The test calls UpdateActions
        // itself after each change of the selection and checks the state right after.
        applyLast.UpdateActions();
        QVERIFY(!action->isEnabled());
        stage.SelectRows(document, {0});
        applyLast.UpdateActions();
        QVERIFY(action->isEnabled());
        // Null forgets.
        applyLast.SetLastAdjustment(nullptr);
        QCOMPARE(action->text(), QStringLiteral("Last adjustment"));
        QVERIFY(!action->isEnabled());
        action->trigger();
        // Still 1 from before, so forgetting cuts the link and does not merely change the text.
        QCOMPARE(second.repeated, 1);
        // Destroyed while remembered.
        applyLast.SetLastAdjustment(first.get());
        // Nobody tells the command about this. It must notice the destruction on its own and fall
        // back to the same state as after null.
        first.reset();
        QCOMPARE(action->text(), QStringLiteral("Last adjustment"));
        QVERIFY(!action->isEnabled());
        QVERIFY(!applyLast.CanActivate());
        action->trigger();
    }

    // Ctrl+Shift+U desaturates, undo, and Ctrl+Shift+F repeats it; keys reach
    // shortcuts on a real X server only (its own ctest entry).
    void shortcut()
    {
        // Skipping comes before anything is built, so the offscreen run needs no stage and reports
        // the test as skipped, not as failed.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("Needs a real X server (its own ctest entry runs it under xvfb-run).");
        DocumentFixture documents;
        DialogStage stage;
        ImageAdjustmentPlugin container;
        container.CreatePlugins();
        KLDocumentInterface* document = stage.Open(documents, QSize(150, 140));
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        KLDesaturate* desaturate = ColorPluginFind<KLDesaturate>(container);
        // Kept for two checks: that desaturating really changed the pixels, and that undo brings
        // them back exactly.
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));
        // The menu in the window's menu bar, as the main window has it.
        stage.window.menuBar()->addMenu(stage.menu.get());
        stage.window.activateWindow();
        // Qt matches even application-wide shortcuts against the active window. Keys sent before
        // the activation has arrived would be lost.
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        QTRY_VERIFY(desaturate->GetAction()->isEnabled());
        QTest::keyClick(&stage.window, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(history->count(), 1);
        const QVector<quint32> grey = Pixels(DialogStage::LayerPixels(document, 1));
        // If the picture were grey already, the comparison at the end would hold without the
        // repetition having done anything.
        QVERIFY(grey != original);
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        QVERIFY(Adjustment::KLApplyLast::Instance()->GetAction()->isEnabled());
        QTest::keyClick(&stage.window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // Waits for the index and not for the count. After the undo the count is still 1 while the
        // index is 0, so waiting for a count of 1 would succeed before the key had any effect.
        QTRY_COMPARE(history->index(), 1);
        // The repetition replaces the step that was undone: a new step after an undo drops the
        // ones ahead of it, so the count stays at 1 and does not rise to 2.
        QCOMPARE(history->count(), 1);
        QCOMPARE(history->undoText(), QStringLiteral("Desaturate"));
        // Repeating on the restored pixels must give the same grey as the first run, bit for bit.
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), grey);
        container.ReleasePlugins();
    }
};

VARNEX_TEST_MAIN(tst_ColorPlugin)
#include "tst_colorplugin.moc"
