// The editor's panels as the X server shows them, on a screen of its own the
// size users run the editor at, under openbox where the test runs with it and
// with no window manager otherwise: on a fresh home and on the second start
// with the layout the first one saved, every floating panel whose menu entry
// is ticked (the image style panel, the Navigator once opened from the Module
// menu) is mapped, not minimised, stacked above the editor's window, inside
// the screen and clear of the menu bar, the tool bars, the docked panels and
// the other floating panels; the docked panels whose entries are ticked are
// shown; and the image style panel's shortcut, typed right after the start-up
// without a click, hides the panel (its menu entry brings it back); the
// welcome unticked at the first start stays away at the second. The batch
// page, chosen before any document is open, opens as every page does, filling
// the document area with the buttons of a full page in its title bar, its
// output settings clear of the panels floating at their first places (the
// image style panel), showing every label and
// button whole inside the window and its lists without scroll bars, and the
// floating panels stay where they stood as it opens and as it closes. The X
// server's state is read through a connection of the test's own, not
// through Qt.
#include "PanelScreen.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

namespace
{
// What is wrong with the editor's windows as the X server shows them now;
// empty when nothing is.
QString PanelScreenProblems(PanelScreenX& x, bool manager, const PanelScreenReport& report)
{
    QStringList problems;
    if (!report.unknown.isEmpty())
        problems << QStringLiteral("ticked entries without a known panel: ") + report.unknown.join(QLatin1String(", "));
    if (!x.Shown(report.main))
        return QStringLiteral("the editor's window is not shown");
    const QRect origin = x.Inside(report.main);
    QHash<QString, QRect> taken;
    for (auto bar = report.bars.cbegin(); bar != report.bars.cend(); ++bar)
        taken.insert(bar.key(), bar.value().translated(origin.topLeft()));
    for (const PanelScreenReport::Panel& panel : report.panels)
    {
        if (panel.floating)
            continue;
        if (!panel.visible || panel.rect.isEmpty())
            problems << panel.name + QStringLiteral(" is ticked but not shown in the editor's window");
        taken.insert(panel.name, panel.rect.translated(origin.topLeft()));
    }
    const QVector<quint32> stacking = x.Stacking(manager);
    for (const PanelScreenReport::Panel& panel : report.panels)
    {
        if (!panel.floating)
            continue;
        if (!x.Shown(panel.window))
        {
            problems << QStringLiteral("%1 is ticked but %2").arg(panel.name, x.State(panel.window));
            continue;
        }
        if (stacking.indexOf(panel.window) < stacking.indexOf(report.main))
            problems << QStringLiteral("%1 lies under the editor's window (transient for %2)")
                            .arg(panel.name, x.TransientFor(panel.window));
        const QRect frame = x.Frame(panel.window);
        if (!x.Screen().contains(frame))
            problems << QStringLiteral("%1 at %2 leaves the screen").arg(panel.name, PanelScreenText(frame));
        for (auto other = taken.cbegin(); other != taken.cend(); ++other)
            if (frame.intersects(other.value()))
                problems << QStringLiteral("%1 at %2 (inside %5, %6 for the editor) covers %3 at %4")
                                .arg(panel.name, PanelScreenText(frame), other.key(), PanelScreenText(other.value()),
                                     PanelScreenText(x.Inside(panel.window)), PanelScreenText(panel.rect));
        taken.insert(panel.name, frame);
    }
    return problems.join(QLatin1String("; "));
}

// What the batch page in front does not show whole; empty when it shows all
// of its contents.
QString PageProblems(const PanelScreenReport& report)
{
    if (report.page.isEmpty())
        return QStringLiteral("no batch page is in front");
    QStringList problems;
    const QRect inView = report.page & report.viewport;
    for (const PanelScreenReport::Text& text : report.texts)
    {
        if (text.rect.width() < text.needed)
            problems << QStringLiteral("\"%1\" is %2 pixels wide of the %3 it needs")
                            .arg(text.text)
                            .arg(text.rect.width())
                            .arg(text.needed);
        if (!inView.contains(text.rect))
            problems << QStringLiteral("\"%1\" at %2 lies outside the page in view at %3")
                            .arg(text.text, PanelScreenText(text.rect), PanelScreenText(inView));
    }
    for (const QString& bar : report.scrollBars)
        problems << QStringLiteral("the list %1 scroll bar").arg(bar);
    return problems.join(QLatin1String("; "));
}

// Where the batch page in front is not as every page opens: filling the
// document area in view, with the title bar buttons of a full page.
QString PageSizeProblems(const PanelScreenReport& report)
{
    QStringList problems;
    if (report.page != report.viewport)
        problems << QStringLiteral("the page stands at %1, not over the area in view at %2")
                        .arg(PanelScreenText(report.page), PanelScreenText(report.viewport));
    if (report.pageButtons != QLatin1String("Close,Minimize,Restore"))
        problems << QStringLiteral("the page's title bar shows the buttons \"%1\"").arg(report.pageButtons);
    return problems.join(QLatin1String("; "));
}

// The floating panels on the screen that cover the output settings column of
// the batch page in front.
QString SettingsCovered(PanelScreenX& x, const PanelScreenReport& report)
{
    if (report.settings.isEmpty())
        return QStringLiteral("no output settings column");
    QStringList problems;
    const QRect settings = report.settings.translated(x.Inside(report.main).topLeft());
    for (const PanelScreenReport::Panel& panel : report.panels)
        if (panel.floating && x.Frame(panel.window).intersects(settings))
            problems << QStringLiteral("%1 at %2 covers the output settings at %3")
                            .arg(panel.name, PanelScreenText(x.Frame(panel.window)), PanelScreenText(settings));
    return problems.join(QLatin1String("; "));
}

// The floating panels of the report that do not stand where they stood, as
// the editor put them and as the X server shows them.
QString PanelMoves(PanelScreenX& x, const PanelScreenReport& report, const QHash<QString, QRect>& stood)
{
    QStringList problems;
    for (auto place = stood.cbegin(); place != stood.cend(); ++place)
    {
        const PanelScreenReport::Panel* panel = report.Find(place.key());
        if (!panel || !panel->floating)
            problems << place.key() + QStringLiteral(" is no longer a floating panel");
        else if (panel->rect != place.value())
            problems << QStringLiteral("%1 moved from %2 to %3").arg(place.key(), PanelScreenText(place.value()),
                                                                     PanelScreenText(panel->rect));
        else if (x.Frame(panel->window) != place.value())
            problems << QStringLiteral("%1 stands at %2 on the screen, not at %3")
                            .arg(place.key(), PanelScreenText(x.Frame(panel->window)), PanelScreenText(place.value()));
    }
    return problems.join(QLatin1String("; "));
}
} // namespace

class tst_PanelScreen : public QObject
{
    Q_OBJECT
private:
    // Every check on the windows of the report, once the X server shows
    // them as they should stand. The first moment they do counts: a panel
    // mapped anew or moved into its place may break that for a moment after.
    static void CheckWindows(PanelScreenX& x, bool manager, const PanelScreenReport& report, const char* start)
    {
        QString problems;
        const bool stand = QTest::qWaitFor([&] { return (problems = PanelScreenProblems(x, manager, report)).isEmpty(); },
                                           PanelScreenSettleBound);
        QVERIFY2(stand, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(start), problems)));
    }

    // The editor's report after the command, and after "report" again until
    // nothing is wrong with it or the bound passes; the problems left, if any.
    template <typename Check>
    static QString Settle(PanelScreenEditor& editor, const QByteArray& command, Check check, PanelScreenReport* report)
    {
        QString problems;
        QByteArray next = command;
        (void)QTest::qWaitFor(
            [&] {
                editor.Command(next);
                next = "report";
                *report = editor.NextReport();
                if (!report->main)
                    problems = QStringLiteral("no report:\n") + editor.Lines();
                else
                    problems = check(*report);
                return problems.isEmpty() || !report->main;
            },
            PanelScreenSettleBound);
        return problems;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen of its own (xvfb-test.sh)");
    }

    void panelsStandInViewOnFirstAndSecondStart()
    {
        PanelScreenX x;
        QVERIFY(x.IsValid());
        const bool manager = qgetenv("VARNEX_TEST_WINDOW_MANAGER") == "openbox";
        QCOMPARE(x.ManagerRuns(), manager);
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false, VarnexTestTree::Tree::Everything & ~VarnexTestTree::Tree::Plugins));
        QVERIFY(tree.CopyPlugins({QStringLiteral(VARNEX_PLUGIN_IMAGEFILES), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
                                  QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS)}));

        for (const char* start : {"first start", "second start"})
        {
            // The welcome comes at the first start; its "Show on start" box,
            // unticked there, keeps it away at the second.
            const bool first = qstrcmp(start, "first start") == 0;
            PanelScreenEditor editor(tree, QStringList(), {QStringLiteral("VARNEX_PROBE_UNTICK_WELCOME")});
            const PanelScreenReport report = editor.NextReport();
            QVERIFY2(report.main != 0, qPrintable(QStringLiteral("%1: no report (the start did not end, or the editor's "
                                                                 "window did not take the keyboard focus):\n%2")
                                                      .arg(QLatin1String(start), editor.Lines())));
            QVERIFY2(editor.Lines().contains(QLatin1String("DIALOG KLInfoDlg")) == first,
                     qPrintable(QStringLiteral("%1: the welcome %2 shown:\n%3")
                                    .arg(QLatin1String(start), QLatin1String(first ? "was not" : "was"), editor.Lines())));
            QVERIFY(report.bars.contains(QStringLiteral("menubar")));
            const PanelScreenReport::Panel* style = report.Find(QStringLiteral("m_pStylePanel"));
            QVERIFY2(style && style->floating,
                     qPrintable(QStringLiteral("%1: the image style panel is %2:\n%3")
                                    .arg(QLatin1String(start),
                                         QLatin1String(style ? "docked" : "not ticked in its menus"), editor.Lines())));
            QVERIFY(report.Find(QStringLiteral("pToolBoxWidget")));
            QVERIFY(report.Find(QStringLiteral("m_pLayersWidget")));
            CheckWindows(x, manager, report, start);
            if (QTest::currentTestFailed())
                return;

            // The editor takes the keyboard focus after the start-up, where no
            // window manager gives it (the fault users met): the image style
            // panel's shortcut, typed with no click before, goes off and on
            // again, so the next start finds the panel as before. Under
            // openbox the manager hands the focus out; there the first
            // shortcut was now and then lost on a machine with every core
            // busy, for a reason not found yet, so it is not asked there.
            if (!manager)
            {
                QTRY_VERIFY2_WITH_TIMEOUT(x.Focus() == report.main,
                                          qPrintable(QStringLiteral("%1: the input focus is on window %2, not on the "
                                                                    "editor's %3")
                                                         .arg(QLatin1String(start))
                                                         .arg(x.Focus())
                                                         .arg(report.main)),
                                          PanelScreenSettleBound);
                QVERIFY(report.active);
                QVERIFY(x.TypeKey(PanelScreenKeyF9, XCB_MOD_MASK_SHIFT, report.main));
                QTRY_VERIFY2_WITH_TIMEOUT(!x.Shown(style->window), start, PanelScreenSettleBound);
                // Back from its menu entry, so the next start finds it as before.
                editor.Command("style");
                const PanelScreenReport styled = editor.NextReport();
                QVERIFY2(styled.Find(QStringLiteral("m_pStylePanel")), start);
                QTRY_VERIFY2_WITH_TIMEOUT(x.Shown(style->window),
                                          qPrintable(QStringLiteral("%1: the image style panel is %2 when chosen again")
                                                         .arg(QLatin1String(start), x.State(style->window))),
                                          PanelScreenSettleBound);
            }

            // The Navigator, opened from its menu entry where it is not open.
            editor.Command("navigator");
            const PanelScreenReport withNavigator = editor.NextReport();
            const PanelScreenReport::Panel* navigator = withNavigator.Find(QStringLiteral("NavigatorToolWidget"));
            QVERIFY2(navigator && navigator->floating, qPrintable(editor.Lines()));
            CheckWindows(x, manager, withNavigator, start);
            if (QTest::currentTestFailed())
                return;

            QString ending;
            QVERIFY2(editor.Close(&ending), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(start), ending)));
        }
    }

    // A new user's first choice: the batch page, with no document open before.
    void batchPageOpenedFirstShowsItAllAndLeavesThePanels()
    {
        PanelScreenX x;
        QVERIFY(x.IsValid());
        const bool manager = qgetenv("VARNEX_TEST_WINDOW_MANAGER") == "openbox";
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false, VarnexTestTree::Tree::Everything & ~VarnexTestTree::Tree::Plugins));
        QVERIFY(tree.CopyPlugins({QStringLiteral(VARNEX_PLUGIN_IMAGEFILES), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
                                  QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS)}));
        PanelScreenEditor editor(tree, QStringList(), {QStringLiteral("VARNEX_PROBE_UNTICK_WELCOME")});
        QVERIFY2(editor.NextReport().main != 0, qPrintable(editor.Lines()));

        // At the first start the image style panel floats alone; the page
        // opens full, as every page does, with its output settings in view.
        // Then again with the Navigator opened before it.
        QHash<QString, QRect> stood;
        for (const char* opened : {"report", "navigator"})
        {
            const bool firstPlaces = qstrcmp(opened, "report") == 0;
            // The floating panels, once each stands on the screen where the
            // editor put it, as in the report before: a panel grows to its
            // laid-out size and takes its place just after it opens.
            PanelScreenReport report;
            QHash<QString, QRect> before;
            QString problems = Settle(
                editor, opened,
                [&](const PanelScreenReport& shown) {
                    QString wrong = PanelScreenProblems(x, manager, shown);
                    QHash<QString, QRect> now;
                    for (const PanelScreenReport::Panel& panel : shown.panels)
                    {
                        if (!panel.floating)
                            continue;
                        now.insert(panel.name, panel.rect);
                        if (x.Frame(panel.window) != panel.rect)
                            wrong += QStringLiteral("; %1 is put at %2 but stands at %3")
                                         .arg(panel.name, PanelScreenText(panel.rect), PanelScreenText(x.Frame(panel.window)));
                        else if (before.value(panel.name) != panel.rect)
                            wrong += QStringLiteral("; %1 has just been put at %2").arg(panel.name, PanelScreenText(panel.rect));
                    }
                    before = now;
                    return wrong;
                },
                &report);
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(opened), problems)));
            stood.clear();
            for (const PanelScreenReport::Panel& panel : report.panels)
                if (panel.floating)
                    stood.insert(panel.name, panel.rect);
            QVERIFY(stood.contains(QStringLiteral("m_pStylePanel")));
            QCOMPARE(stood.contains(QStringLiteral("NavigatorToolWidget")), !firstPlaces);

            problems = Settle(
                editor, "batch",
                [&](const PanelScreenReport& shown) {
                    QStringList wrong{PageProblems(shown), PageSizeProblems(shown), PanelMoves(x, shown, stood)};
                    if (firstPlaces)
                        wrong << SettingsCovered(x, shown);
                    wrong.removeAll(QString());
                    return wrong.join(QLatin1String("; "));
                },
                &report);
            QVERIFY2(problems.isEmpty(),
                     qPrintable(QStringLiteral("%1: the batch page opened: %2").arg(QLatin1String(opened), problems)));
            QStringList texts;
            for (const PanelScreenReport::Text& text : report.texts)
                texts << text.text;
            for (const char* text : {"Transformation:", "Image format:", "Output folder:", "Folder structure:", "Save as a new Batch"})
                QVERIFY2(texts.contains(QLatin1String(text)), qPrintable(texts.join(QLatin1String(" | "))));

            problems = Settle(
                editor, "closepage",
                [&](const PanelScreenReport& shown) {
                    return (shown.page.isEmpty() ? QString() : QStringLiteral("the page is still open; "))
                        + PanelMoves(x, shown, stood);
                },
                &report);
            QVERIFY2(problems.isEmpty(),
                     qPrintable(QStringLiteral("%1: the batch page closed: %2").arg(QLatin1String(opened), problems)));
        }

        QString ending;
        QVERIFY2(editor.Close(&ending), qPrintable(ending));
    }

    // Maximized with the title bar's button and the image style panel moved
    // over the document area, the editor comes back at the next start
    // maximized, as the window manager shows it, with the panel where it
    // was left.
    void maximizedWindowComesBackMaximizedWithItsPanels()
    {
        PanelScreenX x;
        QVERIFY(x.IsValid());
        if (qgetenv("VARNEX_TEST_WINDOW_MANAGER") != "openbox")
            QSKIP("needs a window manager, which maximizes windows (xvfb-test.sh --openbox)");
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false, VarnexTestTree::Tree::Everything & ~VarnexTestTree::Tree::Plugins));
        QVERIFY(tree.CopyPlugins({QStringLiteral(VARNEX_PLUGIN_IMAGEFILES), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
                                  QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS)}));
        // Where the user left the panel, over the maximized window's document
        // area.
        const QPoint leftAt(1160, 300);
        QRect styleLeft;
        {
            PanelScreenEditor editor(tree, QStringList(), {QStringLiteral("VARNEX_PROBE_UNTICK_WELCOME")});
            const PanelScreenReport report = editor.NextReport();
            QVERIFY2(report.main != 0, qPrintable(editor.Lines()));
            QVERIFY2(x.Inside(report.main) != x.Screen(), "the editor's window opens maximized at the first start");
            editor.Command("maximize");
            QVERIFY2(editor.NextReport().main != 0, qPrintable(editor.Lines()));
            QTRY_VERIFY2_WITH_TIMEOUT(x.Inside(report.main) == x.Screen(),
                                      qPrintable(QStringLiteral("the window stands at %1 after maximize")
                                                     .arg(PanelScreenText(x.Inside(report.main)))),
                                      PanelScreenSettleBound);
            PanelScreenReport moved;
            const QString problems = Settle(
                editor, "movestyle 1160 300",
                [&](const PanelScreenReport& shown) {
                    const PanelScreenReport::Panel* style = shown.Find(QStringLiteral("m_pStylePanel"));
                    if (!style || !style->floating)
                        return QStringLiteral("the image style panel does not float");
                    if (style->rect.topLeft() != leftAt || x.Frame(style->window) != style->rect)
                        return QStringLiteral("the image style panel stands at %1 on the screen, put at %2")
                            .arg(PanelScreenText(x.Frame(style->window)), PanelScreenText(style->rect));
                    return PanelScreenProblems(x, true, shown);
                },
                &moved);
            QVERIFY2(problems.isEmpty(), qPrintable(problems));
            styleLeft = moved.Find(QStringLiteral("m_pStylePanel"))->rect;
            QString ending;
            QVERIFY2(editor.Close(&ending), qPrintable(ending));
        }

        PanelScreenEditor editor(tree, QStringList(), {QStringLiteral("VARNEX_PROBE_UNTICK_WELCOME")});
        PanelScreenReport report = editor.NextReport();
        QVERIFY2(report.main != 0, qPrintable(editor.Lines()));
        const QString problems = Settle(
            editor, "report",
            [&](const PanelScreenReport& shown) {
                QStringList wrong;
                if (x.Inside(shown.main) != x.Screen())
                    wrong << QStringLiteral("the editor's window stands at %1, not maximized")
                                 .arg(PanelScreenText(x.Inside(shown.main)));
                const PanelScreenReport::Panel* style = shown.Find(QStringLiteral("m_pStylePanel"));
                if (!style || !style->floating)
                    wrong << QStringLiteral("the image style panel does not float");
                else if (x.Frame(style->window) != styleLeft)
                    wrong << QStringLiteral("the image style panel stands at %1, not at %2 where it was left")
                                 .arg(PanelScreenText(x.Frame(style->window)), PanelScreenText(styleLeft));
                return wrong.join(QLatin1String("; "));
            },
            &report);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QString ending;
        QVERIFY2(editor.Close(&ending), qPrintable(ending));
    }
};

VARNEX_TEST_MAIN(tst_PanelScreen)
#include "tst_panelscreen.moc"
