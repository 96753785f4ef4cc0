// The program's roles, the start-up sequence and the teardown, in child
// processes run from test trees.

#include "ChildWait.h"
#include "VarnexTree.h"

#include <QtTest/QtTest>

namespace
{
// However long a loaded machine takes, a start-up and teardown end well
// within this; the rest of the runner's watchdog is left for the dump.
constexpr int StartupBound = 180000;

// What one child left behind. The defaults describe a failure (code -1, crash exit), so a run that
// was never filled in cannot pass for a good one.
struct StartupRun
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    // Standard output without its empty lines. Tests address lines by position, so one more line
    // printed by the child shifts the later ones.
    QStringList lines;
    QByteArray errors;
    // Empty when the child ended; else its threads' stacks and its output.
    QString hang;
};

// With leakCheck the child runs the sanitizer's leak check at its exit, with
// the options (and suppressions) the test itself runs under.
StartupRun StartupStart(VarnexTestTree::Tree& tree, const QByteArray& mode, const QStringList& arguments = {},
                        bool leakCheck = false)
{
    StartupRun run;
    QProcess process;
    // Prepare comes first because the leak check below extends the process environment found after
    // it.
    tree.Prepare(process, mode);
    if (leakCheck)
    {
        QProcessEnvironment environment = process.processEnvironment();
        // Appended to the test's own options instead of replacing them, so the suppressions stay
        // in force. With "a=1" set the child gets "a=1:detect_leaks=1"; with nothing set it gets
        // ":detect_leaks=1".
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=1"));
        process.setProcessEnvironment(environment);
    }
    process.setArguments(arguments);
    process.start();
    // Waits for the end up to the bound. The exit values and both output channels are read only
    // after this, when they are final for a child that ended.
    const bool ended = ChildWait::Finish(process, StartupBound, &run.hang);
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = process.readAllStandardError();
    // For a child that did not end, the output so far follows the stacks, so the one message the
    // tests print on a hang shows both.
    if (!ended)
        run.hang += run.lines.join(QLatin1Char('\n'));
    return run;
}

// Reduces log lines to their bare texts, so that they can be compared whole. A line beginning with
// "Build date=" keeps what follows its first quote, full stop and space: 'Build date="x". main
// loop leave' becomes "main loop leave". A later separator inside the text is kept, and a prefixed
// line without a separator gives an empty text.
QStringList StartupLogTexts(const QString& log)
{
    QStringList texts;
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        texts << (line.startsWith(QLatin1String("Build date=")) ? line.section(QStringLiteral("\". "), 1) : line);
    return texts;
}
// The teardown after the loop: the main window goes, then the application object.
void StartupCheckTeardown(const QStringList& log)
{
    // The position must be above 0, so the line exists and something was logged before it. A
    // failed check here records the failure but leaves only this helper; the calling test runs on.
    const int leave = log.indexOf(QStringLiteral("main loop leave"));
    QVERIFY(leave > 0);
    QCOMPARE(log.mid(leave, 3), (QStringList{QStringLiteral("main loop leave"), QStringLiteral("end application"),
                                             QStringLiteral("Destroy")}));
    // Both searches begin at the end of the loop, so earlier lines of the same text do not count.
    // Whole lines are compared, so "Destroy" is not taken for "Destroyed". A missing line gives -1
    // and fails the order checks below.
    const int destroyed = log.indexOf(QStringLiteral("Destroyed"), leave);
    const int released = log.indexOf(QStringLiteral("Release application instance."), leave);
    QVERIFY(destroyed > leave);
    QVERIFY(released > destroyed);
}
} // namespace

// Each test builds its own tree, lets a child run to its end and then judges the output, the exit
// values or the log. The hang text is checked first, since the other results of a child that did
// not end mean little and the stacks say more.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Without a text after the switch the box says "No message". With "hi x" only the first
    // argument is shown.
    void restartWithMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("box");
        QTest::newRow("-w") << QStringList{QStringLiteral("-w")} << QStringLiteral("BOX Varnex|No message");
        QTest::newRow("-w hi x") << QStringList{QStringLiteral("-w"), QStringLiteral("hi"), QStringLiteral("x")}
                                 << QStringLiteral("BOX Varnex|hi");
    }
    void restartWithMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, box);
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false));
        const StartupRun run = StartupStart(tree, "main", arguments);
        QVERIFY2(run.hang.isEmpty(), qPrintable(run.hang));
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        // The whole output is compared, so the box must be the only thing the child printed.
        QCOMPARE(run.lines, QStringList{box});
        // Nothing else of the start-up ran.
        QVERIFY(tree.LogFiles().isEmpty());
    }

    void sequenceAndTeardown()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), true));
        // "-W" is no restart switch: the editor starts normally.
        const StartupRun run = StartupStart(tree, "close", {QStringLiteral("-W")});
        QVERIFY2(run.hang.isEmpty(), qPrintable(run.hang));
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QStringList expected{QStringLiteral("SPLASH Initializing..."), QStringLiteral("SPLASH Loading: adjustments... hidden=1"),
                             QStringLiteral("SPLASH Loading: Tools... hidden=1"), QStringLiteral("FINISHED")};
        // The first four lines are fixed in text and order; the diagnostic and the report of the
        // shown window follow at positions 4 and 5.
        QCOMPARE(run.lines.mid(0, 4), expected);
        // value() gives an empty string for a position past the end, so output that is too short
        // fails here with its text printed.
        QVERIFY2(run.lines.value(4).startsWith(QLatin1String("DIAG ")), qPrintable(run.lines.join('\n')));
        // The diagnostic is searched for single rows instead of being compared whole, so further
        // rows in it do not fail the test.
        QVERIFY(run.lines.value(4).contains(QLatin1String("Tools|Loading error")));
        QVERIFY(run.lines.value(4).contains(QLatin1String("adjustments|Loading error")));
        QVERIFY(!run.lines.value(4).contains(QLatin1String("Color management system")));
        QCOMPARE(run.lines.value(5), QStringLiteral("SHOWN start-dialog-visible=0 update-requests=1"));

        const QStringList log = StartupLogTexts(tree.Log());
        // Positions in the log stand for order in time: the server starts before the main loop is
        // left.
        const int server = log.indexOf(QStringLiteral("IPC server has started."));
        const int leave = log.indexOf(QStringLiteral("main loop leave"));
        QVERIFY(server > log.indexOf(QStringLiteral("OS Name: Unknown")));
        QVERIFY(leave > server);
        StartupCheckTeardown(log);
        QVERIFY(tree.Recorded().isEmpty());
    }

    // The editor's own ways out with the built plug-ins loaded and no
    // document: the process ends with status 0, and the sanitizer's leak
    // check at its exit finds nothing left of the window's menus and entries.
    void exitLeavesNothingBehind_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("window closed") << QByteArray("close");
        QTest::newRow("File > Exit") << QByteArray("exit");
    }
    void exitLeavesNothingBehind()
    {
        QFETCH(QByteArray, mode);
        using Tree = VarnexTestTree::Tree;
        Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false,
                          Tree::Profile | Tree::Style | Tree::Pattern | Tree::PluginFolders));
        // The plug-ins have to be in the tree before the child starts, as it loads them during its
        // start-up.
        QVERIFY(tree.CopyPlugins({QStringLiteral(VARNEX_PLUGIN_IMAGEFILES), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
                                  QStringLiteral(VARNEX_PLUGIN_ADJUSTMENTS), QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS),
                                  QStringLiteral(VARNEX_PLUGIN_FILTER)}));
        const StartupRun run = StartupStart(tree, mode, {}, true);
        QVERIFY2(run.hang.isEmpty(), qPrintable(run.hang));
        QVERIFY2(!run.lines.contains(QStringLiteral("NO EXIT ENTRY")), qPrintable(run.lines.join('\n')));
        // Looked at before the exit code: the sanitizer writes its report to the error output and
        // by default also ends the process with a non-zero code, and the report says far more than
        // the code. In a build without the sanitizer the option has no effect, and the test covers
        // just the way out.
        QVERIFY2(!run.errors.contains("LeakSanitizer"), run.errors.constData());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
    }

    void updateRequestSwitchedOff()
    {
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false));
        QVERIFY(QDir().mkpath(tree.DataFolder()));
        // Written before the start, so the child finds the setting on its first read. In
        // sequenceAndTeardown, without this file, the same report line ends in update-requests=1.
        QVERIFY(VarnexTestTree::Tree::Write(tree.DataFolder() + QStringLiteral("/user.ini"),
                                            "[Miscellaneous]\nCheckForUpdate=false\n"));
        const StartupRun run = StartupStart(tree, "close");
        QVERIFY2(run.hang.isEmpty(), qPrintable(run.hang));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.lines.contains(QStringLiteral("SHOWN start-dialog-visible=0 update-requests=0")), qPrintable(run.lines.join('\n')));
    }

    // Each row takes away the part under test and the plug-ins from the full set of flags, and
    // names the one diagnostic row that must remain, as "part|message". The flags are cast to int
    // to match the column's type.
    void missingParts_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("entry");
        using Tree = VarnexTestTree::Tree;
        QTest::newRow("profile") << int(Tree::Everything & ~Tree::Profile & ~Tree::Plugins)
                                 << QStringLiteral("Color management system|Color management system is missing");
        QTest::newRow("style") << int(Tree::Everything & ~Tree::Style & ~Tree::Plugins)
                               << QStringLiteral("Styles|System styles are missing");
        QTest::newRow("pattern") << int(Tree::Everything & ~Tree::Pattern & ~Tree::Plugins)
                                 << QStringLiteral("Brush patterns|Brush patterns are missing");
    }
    void missingParts()
    {
        QFETCH(int, parts);
        QFETCH(QString, entry);
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false, parts));
        const StartupRun run = StartupStart(tree, "close");
        QVERIFY2(run.hang.isEmpty(), qPrintable(run.hang));
        QCOMPARE(run.exitCode, 0);
        QStringList diagnostics;
        for (const QString& line : run.lines)
        {
            if (line.startsWith(QLatin1String("DIAG ")))
                diagnostics << line;
        }
        // Exactly one diagnostic may appear, and the check also guards first() below, which needs
        // a list that is not empty. "DIAG " is five characters long, so mid(5) leaves the rows,
        // which are split at the semicolons.
        QCOMPARE(diagnostics.size(), 1);
        // The theme pictures may be missing in a test tree; only the part
        // under test and those may be reported.
        QStringList rows = diagnostics.first().mid(5).split(QLatin1Char(';'));
        // Does nothing when the row is absent, so the comparison below holds with and without the
        // theme pictures.
        rows.removeAll(QStringLiteral("Internal image plugins.|Internal image format plugins are missing."));
        QCOMPARE(rows, QStringList{entry});
    }

    void shippedResourcesStartWithoutDiagnostic()
    {
        // A tree with the resource folder the build lays out and no refused
        // plug-in: a fresh start shows no system diagnostic.
        using Tree = VarnexTestTree::Tree;
        Tree tree;
        // Only the plug-in folders are laid out here; the resources are copied in by the loops
        // below.
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false, Tree::PluginFolders));
        for (const QString& folder : {QStringLiteral("ColorManagement"), QStringLiteral("styles"),
                                      QStringLiteral("texture"), QStringLiteral("settings")})
        {
            const QDir shipped(QStringLiteral(VARNEX_RESOURCE_DIR "/") + folder);
            QVERIFY(QDir().mkpath(tree.Path(QStringLiteral("Resources/") + folder)));
            // Copies the files directly in the folder and does not go into subfolders. QFile::copy
            // refuses to overwrite, so a file already in the tree would fail the test.
            for (const QString& file : shipped.entryList(QDir::Files))
                QVERIFY(QFile::copy(shipped.filePath(file), tree.Path(QStringLiteral("Resources/%1/%2").arg(folder, file))));
        }
        const QStringList languages =
            QDir(QStringLiteral(VARNEX_RESOURCE_DIR "/translations")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Only the language folders are made, without their contents: the checks below depend on
        // which languages have a folder.
        for (const QString& language : languages)
            QVERIFY(QDir().mkpath(tree.Path(QStringLiteral("Resources/translations/") + language)));
        const StartupRun run = StartupStart(tree, "close");
        QVERIFY2(run.hang.isEmpty(), qPrintable(run.hang));
        QCOMPARE(run.exitCode, 0);
        for (const QString& line : run.lines)
            QVERIFY2(!line.startsWith(QLatin1String("DIAG ")), qPrintable(line));
        QVERIFY2(run.lines.contains(QStringLiteral("SHOWN start-dialog-visible=0 update-requests=1")),
                 qPrintable(run.lines.join('\n')));
        // English, the language of the interface texts, is installed; the
        // languages without translations are noted in the log, ahead of its
        // first line, and not on the terminal.
        QVERIFY(languages.contains(QStringLiteral("en.lproj")));
        QVERIFY2(!run.errors.contains("translations."), run.errors.constData());
        const QStringList log = StartupLogTexts(tree.Log());
        // The translation notes must stand ahead of this line, so its position is the limit for
        // the loop below.
        const int header = log.indexOf(QStringLiteral("OS Name: Unknown"));
        QVERIFY(header >= 0);
        for (const char* code : {"en", "de", "ru", "sv", "fr", "pt"})
        {
            // The position is -1 when there is no note, which must be the case exactly for
            // languages with a folder. Since -1 is also below header, the order check needs no
            // case of its own: with "en" installed, line is -1 and both checks pass.
            const int line = log.indexOf(QStringLiteral("No %1 translations.").arg(QLatin1String(code)));
            QCOMPARE(line >= 0, !languages.contains(QLatin1String(code) + QStringLiteral(".lproj")));
            QVERIFY(line < header);
        }
    }

    void withoutPluginFolder()
    {
        // No general plug-in folder: the loading announces no end, and the
        // start-up finishes all the same, once.
        VarnexTestTree::Tree tree;
        using Tree = VarnexTestTree::Tree;
        // Profile, style and pattern are present, so the plug-in folders are what this tree lacks.
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false, Tree::Profile | Tree::Style | Tree::Pattern));
        const StartupRun run = StartupStart(tree, "close");
        QVERIFY2(run.hang.isEmpty(), qPrintable(run.hang));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.lines.contains(QStringLiteral("FINISHED")));
        // filter() matches parts of lines, so this counts every report of the shown window: 0
        // would mean the start-up never finished, 2 that it finished twice.
        QCOMPARE(run.lines.filter(QStringLiteral("SHOWN")).size(), 1);
    }

    // One row for an exception derived from std::exception and one for a thrown int, which have
    // different message texts.
    void exceptionsInEvents_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("box");
        QTest::newRow("std::exception") << QByteArray("notify-std") << QStringLiteral("BOX Varnex|Unexpected error.");
        QTest::newRow("int") << QByteArray("notify-int") << QStringLiteral("BOX Varnex|Unexpected unknown error.");
    }
    void exceptionsInEvents()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, box);
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("VarnexProbe"), true));
        const StartupRun run = StartupStart(tree, mode);
        QVERIFY2(run.hang.isEmpty(), qPrintable(run.hang));
        // Showing the message is not enough: the child must also survive the exception and end
        // normally with code 0.
        QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.errors.constData());
        QVERIFY2(run.lines.contains(box), qPrintable(run.lines.join('\n')));
        // Every window closed: the loop ends and the teardown runs in order.
        StartupCheckTeardown(StartupLogTexts(tree.Log()));
    }

    // Expected lines read "VALUE", the number of the string, a 1 or 0, and the text. The rows show
    // which key feeds which number: site 0, logo 1, id 3 and notifyonstart 4.
    void distributorStrings_data()
    {
        QTest::addColumn<QByteArray>("defaultFile");
        QTest::addColumn<QByteArray>("languageFile");
        QTest::addColumn<QStringList>("values");
        const QString site = QStringLiteral("VALUE 0 1 https://www.varnexlabs.invalid");
        const QString logo = QStringLiteral("VALUE 1 1 theme:varnex.PNG");
        const QString support = QStringLiteral("VALUE 2 1 support@varnexlabs.invalid");
        // The text is empty here, and the space at the end belongs to the expected line.
        const QString none = QStringLiteral("VALUE 5 0 ");
        QTest::newRow("none") << QByteArray() << QByteArray()
                              << QStringList{site, logo, support, QStringLiteral("VALUE 3 1 Varnex"), QStringLiteral("VALUE 4 1 1"), none};
        // The two files add up: site and notifyonstart come from the default file, id from the
        // language file, and the strings that neither sets keep their built-in values.
        QTest::newRow("language sets id")
            << QByteArray("[General]\nsite=http://d.invalid\nnotifyonstart=0\n") << QByteArray("[General]\nid=Lang\n")
            << QStringList{QStringLiteral("VALUE 0 1 http://d.invalid"), logo, support, QStringLiteral("VALUE 3 1 Lang"),
                           QStringLiteral("VALUE 4 1 0"), none};
        // The logo named here is not in the tree, so the built-in one is still expected.
        QTest::newRow("missing logo") << QByteArray("[General]\nlogo=nothing.png\n") << QByteArray()
                                      << QStringList{site, logo, support, QStringLiteral("VALUE 3 1 Varnex"),
                                                     QStringLiteral("VALUE 4 1 1"), none};
        // An unreadable file must change nothing: the expected values are those of the row "none".
        QTest::newRow("garbled") << QByteArray("\x01\x02[[[=\n\xff\xfe notifyonstart=zz\n", 22) << QByteArray()
                                 << QStringList{site, logo, support, QStringLiteral("VALUE 3 1 Varnex"),
                                                QStringLiteral("VALUE 4 1 1"), none};
    }
    void distributorStrings()
    {
        QFETCH(QByteArray, defaultFile);
        QFETCH(QByteArray, languageFile);
        QFETCH(QStringList, values);
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false));
        QDir resources(tree.Path(QStringLiteral("Resources")));
        // An empty column means that no file is written at all, which is not the same as an empty
        // file.
        if (!defaultFile.isEmpty())
        {
            QVERIFY(resources.mkpath(QStringLiteral("Distributor/default")));
            QVERIFY(VarnexTestTree::Tree::Write(resources.filePath(QStringLiteral("Distributor/default/strings.ini")), defaultFile));
        }
        if (!languageFile.isEmpty())
        {
            // The interface language of a fresh user: the installation's default, "en".
            QVERIFY(resources.mkpath(QStringLiteral("translations/en.lproj")));
            // The strings folder is named by the bare language code, while the translation folder
            // carries the ".lproj" ending.
            QVERIFY(resources.mkpath(QStringLiteral("Distributor/en")));
            QVERIFY(VarnexTestTree::Tree::Write(resources.filePath(QStringLiteral("Distributor/en/strings.ini")), languageFile));
        }
        const StartupRun run = StartupStart(tree, "distributor");
        QVERIFY2(run.hang.isEmpty(), qPrintable(run.hang));
        QCOMPARE(run.exitCode, 0);
        // Compared as a whole, so the six values must come in order and with no other output.
        QCOMPARE(run.lines, values);
    }
};

VARNEX_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
