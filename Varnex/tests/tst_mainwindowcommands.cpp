// The main window's commands that open files and dialogs: help, About, New
// file, the start-up information, and the colour mode of the layers panel.

#include "MainWindowFixture.h"

#include "KLColorControl.h"
#include "KLDialog.h"
#include "KLDistributor.h"
#include "KLDocumentModel.h"
#include "KLNewFileDialog.h"
#include "LinkRecorder.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QDir>
#include <QtWidgets/QDialog>

namespace
{
// A file below the resource folder for the time of one test; the folders made
// for it go with it, so the build tree's resources stay as they were built.
class CommandsResourceFile
{
public:
    // The path should be one that the resources do not hold already: opening the file for writing
    // replaces its content, and the destructor removes it.
    CommandsResourceFile(const QString& relative, const QByteArray& bytes)
        : m_path(VNApplication::GetResourcePath() + QLatin1Char('/') + relative)
    {
        // This has to run before mkpath creates the folders. The loop climbs until a folder exists
        // and keeps the last one that did not. If "help" is missing for "help/xx.lproj/help.pdf",
        // it notes "help/xx.lproj" and then "help", and "help" is kept. If all folders exist,
        // nothing is noted.
        QString folder = QFileInfo(m_path).absolutePath();
        for (; !QFileInfo::exists(folder); folder = QFileInfo(folder).absolutePath())
            m_madeFolder = folder;
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    ~CommandsResourceFile()
    {
        QFile::remove(m_path);
        // The check matters: a QDir made from an empty path means the current folder, which would
        // then be removed with all it holds.
        if (!m_madeFolder.isEmpty())
            QDir(m_madeFolder).removeRecursively();
    }
    QString Path() const { return m_path; }

private:
    QString m_path;
    // The outermost folder that did not exist before, if any.
    QString m_madeFolder;
};

QString CommandsLanguage()
{
    return VNApplication::GetInstance()->GetLanguage();
}
} // namespace

class TestMainWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    void init() { MainWindowFixture::ClearUserSettings(); }

    // The same entry is triggered before and after the file exists, so the help file is looked up
    // at each request. Without it no link is opened.
    void helpFoundOrMissing()
    {
        MainWindowFixture::Window window;
        LinkRecorder recorder;
        window.Entry("&Help", "Help")->trigger();
        QVERIFY(recorder.links.isEmpty());
        CommandsResourceFile help(QStringLiteral("help/%1.lproj/help.pdf").arg(CommandsLanguage()), "%PDF-1.4");
        window.Entry("&Help", "Help")->trigger();
        QCOMPARE(recorder.links.size(), 1);
        // Both sides are compared as clean paths, because the resource path may hold parts such as
        // ".." or doubled slashes.
        QCOMPARE(recorder.links.first().toLocalFile(), QDir::cleanPath(help.Path()));
        // A help request to the window opens it as well.
        QEvent request(QEvent::HelpRequest);
        // The event is handed straight to the filter, so the test needs neither a key press nor
        // the focus. The second link shows that it was acted on.
        window.Main()->eventFilter(window.Main(), &request);
        QCOMPARE(recorder.links.size(), 2);
    }

    // The results 11 and 12 end the About dialog with a request for a second dialog, so two are
    // counted. With 0 the first is the only one.
    void about_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("closed") << 0 << 1;
        QTest::newRow("licence") << 11 << 2;
        QTest::newRow("legal notices") << 12 << 2;
    }

    void about()
    {
        QFETCH(int, result);
        QFETCH(int, dialogs);
        MainWindowFixture::Window window;
        LinkRecorder recorder;
        bool first = true;
        QStringList classes;
        // The callback runs while trigger() is still inside a dialog, once for each dialog. The
        // first ends with the row's result and a later one with 0, which ends the chain.
        MainWindowFixture::ModalAnswerer answerer([&](QWidget* modal) {
            classes << QString::fromLatin1(modal->metaObject()->className());
            KLDialog* dialog = qobject_cast<KLDialog*>(modal);
            QVERIFY(dialog);
            dialog->Done(first ? result : 0);
            first = false;
        });
        window.Entry("&Help", "A&bout")->trigger();
        QCOMPARE(answerer.Count(), dialogs);
        QCOMPARE(classes.first(), QStringLiteral("AboutDlg"));
        if (result == 11)
            QCOMPARE(classes.last(), QStringLiteral("KLLicenseDlg"));
        if (result == 12)
            QCOMPARE(classes.last(), QStringLiteral("KLLegalNoticesDlg"));
        // No link was chosen: nothing is opened.
        QVERIFY(recorder.links.isEmpty());
    }

    // What the dialog offers is read from it and compared with the document, so its default size,
    // resolution and colour may change without breaking the test. Just the name is fixed.
    void newFileFromTheDialog()
    {
        MainWindowFixture::Window window;
        QString presetName;
        int width = 0;
        int height = 0;
        int resolution = 0;
        QColor colour;
        MainWindowFixture::ModalAnswerer answerer([&](QWidget* modal) {
            KLNewFileDialog* dialog = qobject_cast<KLNewFileDialog*>(modal);
            QVERIFY(dialog);
            presetName = dialog->GetName();
            width = dialog->GetWidthInPixels();
            height = dialog->GetHeightInPixels();
            resolution = dialog->GetResolution();
            colour = dialog->GetBackgroundColor();
            dialog->Done(1);
        });
        window.Entry("&File", "New file")->trigger();
        QCOMPARE(answerer.Count(), 1);
        QCOMPARE(presetName, QStringLiteral("Untitled-1"));
        KLDocumentInterface* document = window.Main()->GetCurrentDocument();
        QVERIFY(document);
        QCOMPARE(document->GetDocumentName(), presetName);
        QCOMPARE(document->GetSize(), QSize(width, height));
        QCOMPARE(document->GetDPI(), resolution);
        QCOMPARE(document->GetLayersCount(), 2u);
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Background layer"));
        // A new file counts as unchanged, though it already holds two layers, so closing it at
        // once has nothing to ask.
        QCOMPARE(document->GetDocumentState(), 0);
        const QImage pixels = document->GetLayerQImage(1, QRect(0, 0, 1, 1));
        QCOMPARE(pixels.pixel(0, 0), colour.rgba());
    }

    // The factory's count is compared as well as the current document, so a document created and
    // not shown would be noticed too.
    void newFileCancelled()
    {
        MainWindowFixture::Window window;
        MainWindowFixture::ModalAnswerer answerer([](QWidget* modal) { qobject_cast<KLDialog*>(modal)->Done(0); });
        const int before = KLDocumentFactory::Instance()->CreatedDocuments().size();
        window.Entry("&File", "New file")->trigger();
        QCOMPARE(answerer.Count(), 1);
        QVERIFY(!window.Main()->GetCurrentDocument());
        QCOMPARE(KLDocumentFactory::Instance()->CreatedDocuments().size(), before);
    }

    // The start-up timer stops before its dialog: a dialog held open for 2.5 s
    // is shown once, not once a second.
    void startupInformationOnce()
    {
        CommandsResourceFile strings(QStringLiteral("Distributor/default/strings.ini"), "notifyonstart=1\n");
        LoadDistributorStrings();
        // Makes sure that the line written above was really loaded. Otherwise a missing dialog
        // could not be told from a setting that was not read.
        QCOMPARE(GetDistributorValue(4).toInt(), 1);
        {
            MainWindowFixture::Window window;
            bool closed = false;
            MainWindowFixture::ModalAnswerer answerer([&](QWidget* modal) {
                QCOMPARE(QString::fromLatin1(modal->metaObject()->className()), QStringLiteral("KLInfoDlg"));
                // The dialog is the timer's context object, so the callback is dropped if the
                // dialog is deleted before the 2.5 s have passed.
                QTimer::singleShot(2500, modal, [modal, &closed]() {
                    qobject_cast<KLDialog*>(modal)->Done(0);
                    closed = true;
                });
            });
            window.Main()->StartStartupTimer();
            QTRY_VERIFY(closed);
            // Well past the next ticks of a timer that would still run.
            QTest::qWait(1500);
            QCOMPARE(answerer.Count(), 1);
        }
        // The file must go before the strings are loaded again, or the start-up notice would stay
        // switched on for later tests. The destructor comes too late for that and then just clears
        // the folders.
        QFile::remove(strings.Path());
        LoadDistributorStrings();
    }

    // A question already up when the timer fires (the colour profile of a
    // file named on the command line) is answered before the information
    // dialog shows: the two never stack.
    void startupInformationWaitsForAnOpenQuestion()
    {
        CommandsResourceFile strings(QStringLiteral("Distributor/default/strings.ini"), "notifyonstart=1\n");
        LoadDistributorStrings();
        {
            MainWindowFixture::Window window;
            QDialog question(window.Top());
            question.setWindowModality(Qt::ApplicationModal);
            question.show();
            // The test rests on the question being the active modal widget before the timer
            // starts.
            QCOMPARE(QApplication::activeModalWidget(), &question);
            QStringList shown;
            MainWindowFixture::ModalAnswerer answerer([&](QWidget* modal) {
                // The answerer may report the open question as well. It is left alone, as the test
                // itself closes it further down.
                if (modal == &question)
                    return;
                shown << QString::fromLatin1(modal->metaObject()->className());
                // Shown over nothing else.
                if (question.isVisible())
                    shown << QStringLiteral("stacked");
                qobject_cast<KLDialog*>(modal)->Done(0);
            });
            struct TimerTicks : QObject
            {
                int count = 0;
                bool eventFilter(QObject*, QEvent* event) override
                {
                    // Timer events are only counted. Returning false passes them on, so the
                    // window's own timer keeps working.
                    if (event->type() == QEvent::Timer)
                        ++count;
                    return false;
                }
            } ticks;
            window.Main()->installEventFilter(&ticks);
            window.Main()->StartStartupTimer();
            // Two ticks with nothing shown prove that the timer fired while the question was up
            // and held the dialog back. A fixed wait could not show that it had fired.
            QTRY_VERIFY(ticks.count >= 2);
            QVERIFY(shown.isEmpty());
            question.accept();
            QTRY_VERIFY(!shown.isEmpty());
            QCOMPARE(shown, QStringList{QStringLiteral("KLInfoDlg")});
            window.Main()->removeEventFilter(&ticks);
        }
        QFile::remove(strings.Path());
        LoadDistributorStrings();
    }

    // The notice needs both the distribution's wish and the user's ticked
    // "Show on start" box; without either the timer still stops and shows
    // nothing.
    void startupTimerWithoutNotice_data()
    {
        // The first row has the distribution's switch off and no choice stored for the user; the
        // second has the switch on and the box unticked.
        QTest::addColumn<QByteArray>("notifyOnStart");
        QTest::addColumn<QVariant>("showOnStartup");
        QTest::newRow("distribution says no") << QByteArray("0") << QVariant();
        QTest::newRow("user unticked the box") << QByteArray("1") << QVariant(false);
    }

    void startupTimerWithoutNotice()
    {
        QFETCH(QByteArray, notifyOnStart);
        QFETCH(QVariant, showOnStartup);
        CommandsResourceFile strings(QStringLiteral("Distributor/default/strings.ini"), "notifyonstart=" + notifyOnStart + "\n");
        LoadDistributorStrings();
        VNApplication::SetUserValue(QStringLiteral("InfoDlg/ShowOnStartup"), showOnStartup);
        {
            MainWindowFixture::Window window;
            MainWindowFixture::ModalAnswerer answerer([](QWidget* modal) { qobject_cast<KLDialog*>(modal)->Done(0); });
            window.Main()->StartStartupTimer();
            // The timer ticks once a second, so 1.3 s covers its first tick, at which a dialog
            // would have appeared.
            QTest::qWait(1300);
            QCOMPARE(answerer.Count(), 0);
        }
        // The user's value and the distributor's strings outlive this function, so both are put
        // back for the tests that follow.
        VNApplication::SetUserValue(QStringLiteral("InfoDlg/ShowOnStartup"), QVariant());
        QFile::remove(strings.Path());
        LoadDistributorStrings();
    }

    // A focus change to false gives mode 1 and one to true gives mode 0. Both are tried in turn,
    // so a mode that never changes cannot pass.
    void layerFocusSwitchesTheColourMode()
    {
        MainWindowFixture::Window window;
        KLColorControl* control = window.Main()->findChild<KLColorControl*>();
        QVERIFY(QMetaObject::invokeMethod(window.Main(), "LayerFocusChanged", Q_ARG(bool, false)));
        QCOMPARE(control->GetMode(), 1);
        QVERIFY(QMetaObject::invokeMethod(window.Main(), "LayerFocusChanged", Q_ARG(bool, true)));
        QCOMPARE(control->GetMode(), 0);
    }

    void resetColours()
    {
        MainWindowFixture::Window window;
        // Both colours are first set to something other than their defaults, so a reset that does
        // nothing would be noticed.
        VNApplication::SetBackground(Qt::red);
        VNApplication::SetForeground(Qt::green);
        QVERIFY(QMetaObject::invokeMethod(window.Main(), "OnResetGlobalColors"));
        QCOMPARE(VNApplication::GetBackground(), QColor(Qt::white));
        QCOMPARE(VNApplication::GetForeground(), QColor(Qt::black));
        KLColorControl* control = window.Main()->findChild<KLColorControl*>();
        // The control must follow the reset too, not just the application's stored colour.
        QCOMPARE(control->GetBackground(), QColor(Qt::white));
    }
};

// The moc output is included after the class because its Q_OBJECT stands in a source file and not
// in a header.
VARNEX_TEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindowcommands.moc"
