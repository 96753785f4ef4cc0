// The editor's dialogs and menus as the X server shows them, on a screen of
// its own the size users run the editor at, under openbox where the test runs
// with it and with no window manager otherwise: the box reporting a file
// named at the start that cannot be opened stands above every floating panel
// and has the keyboard; a dialog closed with Esc gives the keyboard back to
// the editor's window; a menu's underlined letter chooses its entry rather
// than a shortcut of the window. Keys are sent as the server routes typed
// ones: to the window with the input focus.
#include "PanelScreen.h"

#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QtTest>

class tst_DialogScreen : public QObject
{
    Q_OBJECT
private:
    // A tree with the plug-ins the editor's panels and menus come from.
    static bool MakeTree(VarnexTestTree::Tree& tree)
    {
        return tree.Make(QStringLiteral("Varnex"), false, VarnexTestTree::Tree::Everything & ~VarnexTestTree::Tree::Plugins)
            && tree.CopyPlugins({QStringLiteral(VARNEX_PLUGIN_IMAGEFILES), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
                                 QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS), QStringLiteral(VARNEX_PLUGIN_FILTER)});
    }

    // Waits until the window has the X server's input focus.
    static void CheckFocus(PanelScreenX& x, quint32 window, const char* what)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(x.Focus() == window,
                                  qPrintable(QStringLiteral("%1: the input focus is on window %2, not on %3")
                                                 .arg(QLatin1String(what))
                                                 .arg(x.Focus())
                                                 .arg(window)),
                                  PanelScreenSettleBound);
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen of its own (xvfb-test.sh)");
        PanelScreenX x;
        QVERIFY(x.IsValid());
        QCOMPARE(x.ManagerRuns(), qgetenv("VARNEX_TEST_WINDOW_MANAGER") == "openbox");
    }

    // A file named at the start that cannot be opened: the box that says so
    // stands above every floating panel, even those that follow the window
    // onto the screen after it, and has the keyboard; Esc closes it and gives
    // the keyboard back to the editor's window.
    void unopenableFileReportedAboveThePanels_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("\x89PNG\r\n\x1a\nno header follows");
    }

    void unopenableFileReportedAboveThePanels()
    {
        QFETCH(QByteArray, content);
        PanelScreenX x;
        QVERIFY(x.IsValid());
        VarnexTestTree::Tree tree;
        QVERIFY(MakeTree(tree));
        const QString file = tree.Path(QStringLiteral("x.png"));
        QVERIFY(VarnexTestTree::Tree::Write(file, content));

        PanelScreenEditor editor(tree, {file}, {QStringLiteral("VARNEX_PROBE_HOLD_BOXES")});
        const PanelScreenReport report = editor.NextReport();
        QVERIFY2(report.modal != 0, qPrintable(editor.Lines()));
        QCOMPARE(report.modalClass, QStringLiteral("KLMessageBox"));
        const PanelScreenReport::Panel* style = report.Find(QStringLiteral("m_pStylePanel"));
        QVERIFY2(style && style->floating, qPrintable(editor.Lines()));

        const bool manager = x.ManagerRuns();
        auto covered = [&] {
            QStringList over;
            const QVector<quint32> stacking = x.Stacking(manager);
            for (const PanelScreenReport::Panel& panel : report.panels)
                if (panel.floating && x.Shown(panel.window) && stacking.indexOf(panel.window) > stacking.indexOf(report.modal))
                    over << panel.name;
            return over.join(QLatin1String(", "));
        };
        QString over;
        QTRY_VERIFY2_WITH_TIMEOUT(x.Shown(report.modal) && (over = covered()).isEmpty(),
                                  qPrintable(QStringLiteral("the box is %1, under %2").arg(x.State(report.modal), over)),
                                  PanelScreenSettleBound);
        CheckFocus(x, report.modal, "the box");
        if (QTest::currentTestFailed())
            return;

        QVERIFY(x.TypeKey(PanelScreenKeyEscape, 0, report.modal));
        QTRY_VERIFY_WITH_TIMEOUT(!x.Shown(report.modal), PanelScreenSettleBound);
        CheckFocus(x, report.main, "after the box");
        QString ending;
        QVERIFY2(editor.Close(&ending), qPrintable(ending));
    }

    // Filter > Gaussian blur's dialog, a tool window of the document's view,
    // closed with Esc: the editor's window has the keyboard again, so that
    // the next shortcut works without a click.
    void dialogClosedWithEscGivesTheKeyboardBack()
    {
        PanelScreenX x;
        QVERIFY(x.IsValid());
        VarnexTestTree::Tree tree;
        QVERIFY(MakeTree(tree));
        const QString file = tree.Path(QStringLiteral("picture.png"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        QVERIFY(picture.save(file));

        PanelScreenEditor editor(tree, {file});
        const PanelScreenReport report = editor.NextReport();
        QVERIFY2(report.main != 0, qPrintable(editor.Lines()));
        CheckFocus(x, report.main, "after the start");
        if (QTest::currentTestFailed())
            return;

        editor.Command("entry Filter/Gaussian blur");
        QTRY_VERIFY2_WITH_TIMEOUT(x.Focus() != report.main && x.Focus() > 1,
                                  qPrintable(QStringLiteral("the dialog did not take the keyboard:\n") + editor.Lines()),
                                  PanelScreenSettleBound);
        const quint32 dialog = x.Focus();
        QVERIFY(x.TypeKey(PanelScreenKeyEscape, 0, dialog));
        QTRY_VERIFY_WITH_TIMEOUT(!x.Shown(dialog), PanelScreenSettleBound);
        CheckFocus(x, report.main, "after the dialog");
        QString ending;
        QVERIFY2(editor.Close(&ending), qPrintable(ending));
    }

    // With the File menu open (Alt+F), the underlined letter of Exit ends the
    // editor: the menu has the key, not the colour swap's shortcut "x".
    void menuLetterChoosesItsEntry()
    {
        PanelScreenX x;
        QVERIFY(x.IsValid());
        VarnexTestTree::Tree tree;
        QVERIFY(MakeTree(tree));

        PanelScreenEditor editor(tree);
        const PanelScreenReport report = editor.NextReport();
        QVERIFY2(report.main != 0, qPrintable(editor.Lines()));
        CheckFocus(x, report.main, "after the start");
        if (QTest::currentTestFailed())
            return;

        QVERIFY(x.TypeKey(PanelScreenKeyF, XCB_MOD_MASK_1, report.main));
        QVERIFY(x.TypeKey(PanelScreenKeyX, 0, report.main));
        QString ending;
        QVERIFY2(editor.Ended(PanelScreenSettleBound, &ending),
                 qPrintable(QStringLiteral("the editor still runs after Alt+F, x: %1").arg(ending)));
    }
};

VARNEX_TEST_MAIN(tst_DialogScreen)
#include "tst_dialogscreen.moc"
