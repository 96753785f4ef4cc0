// The editor's dialogs and menus as the X server shows them, on a screen of
// its own the size users run the editor at, under openbox where the test runs
// with it and with no window manager otherwise: the box reporting a file
// named at the start that cannot be opened stands above every floating panel
// and has the keyboard; a dialog closed with Esc gives the keyboard back to
// the editor's window, so that the next shortcut works without a click; a
// menu's underlined letter chooses its entry rather than a shortcut of the
// window. Keys are sent as the server routes typed
// ones: to the window with the input focus, or to the open menu that grabbed
// the keyboard.
#include "PanelScreen.h"

#include <QtCore/QtEndian>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <zlib.h>

namespace
{
// A PNG file of the signature and a header claiming the size, its checksum
// right, and no pixels.
QByteArray DialogScreenPngHeader(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits a sample
    header[9] = 2; // RGB
    auto chunk = [](const QByteArray& typeAndData) {
        QByteArray bytes(4, '\0');
        qToBigEndian(quint32(typeAndData.size() - 4), bytes.data());
        const auto* data = reinterpret_cast<const Bytef*>(typeAndData.constData());
        QByteArray sum(4, '\0');
        qToBigEndian(quint32(crc32(0, data, uInt(typeAndData.size()))), sum.data());
        return bytes + typeAndData + sum;
    };
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR" + header) + chunk("IEND");
}
} // namespace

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

    // Waits until the editor's window has the X server's input focus and
    // is the active window for the editor too: its shortcuts go off only then.
    static void CheckActive(PanelScreenX& x, PanelScreenEditor& editor, quint32 window, const char* what)
    {
        CheckFocus(x, window, what);
        if (QTest::currentTestFailed())
            return;
        // Each look waits for a report: the bound is one of time, not of
        // rounds, which a busy editor would stretch.
        const bool active = QTest::qWaitFor(
            [&editor] {
                editor.Command("report");
                return editor.NextReport().active;
            },
            PanelScreenSettleBound);
        QVERIFY2(active, qPrintable(QStringLiteral("%1: the editor's window has the input focus but is not active:\n%2")
                                        .arg(QLatin1String(what), editor.Lines().right(2000))));
    }

    // Waits until the floating panels of the report have followed the
    // editor's window onto the screen, then until the window has the input
    // focus: a panel mapped late could still take it.
    static void CheckStarted(PanelScreenX& x, PanelScreenEditor& editor, const PanelScreenReport& report)
    {
        for (const PanelScreenReport::Panel& panel : report.panels)
            if (panel.floating)
                QTRY_VERIFY2_WITH_TIMEOUT(x.Shown(panel.window),
                                          qPrintable(QStringLiteral("%1 is %2 after the start")
                                                         .arg(panel.name, x.State(panel.window))),
                                          PanelScreenSettleBound);
        CheckActive(x, editor, report.main, "after the start");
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

    // A file named at the start that cannot be opened: the dialog that says so
    // stands above every floating panel, also those that follow the window
    // onto the screen after it, and has the keyboard.
    void unopenableFileReportedAboveThePanels_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header claims 2147483647 x 1") << DialogScreenPngHeader(2147483647u, 1);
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
        const PanelScreenReport::Panel* style = report.Find(QStringLiteral("m_pStylePanel"));
        QVERIFY2(style && style->floating, qPrintable(editor.Lines()));

        const bool manager = x.ManagerRuns();
        auto covering = [&] {
            QStringList over;
            const QVector<quint32> stacking = x.Stacking(manager);
            for (const PanelScreenReport::Panel& panel : report.panels)
                if (panel.floating && x.Shown(panel.window) && stacking.indexOf(panel.window) > stacking.indexOf(report.modal))
                    over << panel.name;
            return over.join(QLatin1String(", "));
        };
        QString over;
        QTRY_VERIFY2_WITH_TIMEOUT(x.Shown(report.modal) && x.Shown(style->window) && (over = covering()).isEmpty(),
                                  qPrintable(QStringLiteral("the box is %1, the image style panel %2, the box under: %3")
                                                 .arg(x.State(report.modal), x.State(style->window), over)),
                                  PanelScreenSettleBound);
        CheckFocus(x, report.modal, "the box");
        if (QTest::currentTestFailed())
            return;

        QVERIFY(x.TypeKey(PanelScreenKeyEscape, 0, report.modal));
        QTRY_VERIFY_WITH_TIMEOUT(!x.Shown(report.modal), PanelScreenSettleBound);
        QString ending;
        QVERIFY2(editor.Close(&ending), qPrintable(ending));
    }

    // Filter > Gaussian blur's dialog, a tool window of the document's view,
    // closed with Esc: the editor's window has the keyboard again, so that
    // the image style panel's shortcut, typed next without a click, hides
    // the panel.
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
        const PanelScreenReport::Panel* style = report.Find(QStringLiteral("m_pStylePanel"));
        QVERIFY2(style && style->floating, qPrintable(editor.Lines()));
        CheckStarted(x, editor, report);
        if (QTest::currentTestFailed())
            return;

        editor.Command("entry Filter/Gaussian blur");
        QTRY_VERIFY2_WITH_TIMEOUT(x.Focus() != report.main && x.Focus() > 1,
                                  qPrintable(QStringLiteral("the dialog did not take the keyboard:\n") + editor.Lines()),
                                  PanelScreenSettleBound);
        const quint32 dialog = x.Focus();
        QVERIFY(x.TypeKey(PanelScreenKeyEscape, 0, dialog));
        QTRY_VERIFY_WITH_TIMEOUT(!x.Shown(dialog), PanelScreenSettleBound);
        CheckActive(x, editor, report.main, "after the dialog");
        if (QTest::currentTestFailed())
            return;

        QVERIFY(x.Shown(style->window));
        QVERIFY(x.TypeKey(PanelScreenKeyF9, XCB_MOD_MASK_SHIFT, report.main));
        QTRY_VERIFY2_WITH_TIMEOUT(!x.Shown(style->window),
                                  qPrintable(QStringLiteral("the image style panel is %1 after its shortcut")
                                                 .arg(x.State(style->window))),
                                  PanelScreenSettleBound);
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
        CheckStarted(x, editor, report);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(x.TypeKey(PanelScreenKeyF, XCB_MOD_MASK_1, report.main));
        // The menu has the keys once it is open and on the screen: it grabs
        // the keyboard, and the letter typed next goes to it.
        quint32 menu = 0;
        auto menuShown = [&] {
            editor.Command("report");
            menu = editor.NextReport().popup;
            return menu != 0 && x.Shown(menu);
        };
        QVERIFY2(QTest::qWaitFor(menuShown, PanelScreenSettleBound),
                 qPrintable(QStringLiteral("the File menu is not open after Alt+F (the input focus is on window %1):\n%2")
                                .arg(x.Focus())
                                .arg(editor.Lines().right(1500))));
        QVERIFY(x.TypeGrabbedKey(PanelScreenKeyX, 0, menu));
        QString ending;
        QVERIFY2(editor.Ended(PanelScreenSettleBound, &ending),
                 qPrintable(QStringLiteral("the editor still runs after Alt+F, x: %1").arg(ending)));
    }
};

VARNEX_TEST_MAIN(tst_DialogScreen)
#include "tst_dialogscreen.moc"
