// The file dialogs: the running count and the results of the four operations.
#include "VNFileDialog.h"
#include "WidgetkitTestTheme.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QFileDialog>

#include <functional>

namespace
{
// Acts on the file dialog as soon as it runs, noting whether it counted as running.
void WhenFileDialogRuns(bool* executing, const std::function<void(QFileDialog*)>& action)
{
    // The dialog calls in these tests block in their own event loop, so the action has to be armed
    // before the call. The timer has no parent and frees itself once it has found a dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The pointer and the action are copied into the lambda, which outlives this function; the
    // bool that executing points to must still exist when the timer fires.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, executing, action] {
        // The cast gives null when no modal widget is up yet or it is not a file dialog, and the
        // next tick 10 ms later tries again.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        {
            // Stopping first keeps the action to a single run even if it enters an event loop
            // itself. The timer is deleted later because its own signal is still being delivered.
            timer->stop();
            timer->deleteLater();
            *executing = VNFileDialog::IsExecuting();
            // The action has to close the dialog, since the timer is already stopped and the
            // blocked call returns only then.
            action(dialog);
        }
    });
    timer->start();
}

void Touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}
} // namespace

// Each test arms WhenFileDialogRuns, makes one blocking VNFileDialog call, then checks the result
// and what the action recorded while the dialog was up.
class TestVNFileDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Native dialogs are not Qt widgets, so activeModalWidget() would not find them and the
        // actions would not run.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        WidgetkitTest::UseDejaVuSans();
        QVERIFY(folder.isValid());
        Touch(folder.filePath(QStringLiteral("a.png")));
        Touch(folder.filePath(QStringLiteral("b.png")));
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
    }

    void openFileName()
    {
        bool executing = false;
        QVERIFY(!VNFileDialog::IsExecuting());
        // accept() is protected in QFileDialog but public in QDialog, hence the cast; being
        // virtual, it still runs the QFileDialog version.
        WhenFileDialogRuns(&executing, [this](QFileDialog* dialog) {
            dialog->selectFile(folder.filePath(QStringLiteral("a.png")));
            static_cast<QDialog*>(dialog)->accept();
        });
        const QString chosen = VNFileDialog::GetOpenFileName(QStringLiteral("Open"), folder.path(), QStringLiteral("Images (*.png)"));
        QVERIFY(executing);
        QVERIFY(!VNFileDialog::IsExecuting());
        QCOMPARE(chosen, folder.filePath(QStringLiteral("a.png")));

        // Cancelling must give an empty name and also bring the running state back to false.
        WhenFileDialogRuns(&executing, [](QFileDialog* dialog) { dialog->reject(); });
        QVERIFY(VNFileDialog::GetOpenFileName(QStringLiteral("Open"), folder.path(), QString()).isEmpty());
        QVERIFY(!VNFileDialog::IsExecuting());
    }

    void openFileNames()
    {
        bool executing = false;
        WhenFileDialogRuns(&executing, [](QFileDialog* dialog) {
            // Several names are passed at once as quoted names separated by a space; they are
            // relative to the folder the dialog was opened in.
            dialog->selectFile(QStringLiteral("\"a.png\" \"b.png\""));
            static_cast<QDialog*>(dialog)->accept();
        });
        QStringList chosen = VNFileDialog::GetOpenFileNames(QStringLiteral("Open"), folder.path(), QStringLiteral("Images (*.png)"));
        // Sorting makes the comparison independent of the order in which the dialog returns the
        // files.
        chosen.sort();
        QVERIFY(executing);
        QCOMPARE(chosen, (QStringList{folder.filePath(QStringLiteral("a.png")), folder.filePath(QStringLiteral("b.png"))}));
    }

    void existingDirectory()
    {
        bool executing = false;
        WhenFileDialogRuns(&executing, [this](QFileDialog* dialog) {
            QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
            dialog->selectFile(folder.filePath(QStringLiteral("sub")));
            static_cast<QDialog*>(dialog)->accept();
        });
        QCOMPARE(VNFileDialog::GetExistingDirectory(QStringLiteral("Folder"), folder.path()), folder.filePath(QStringLiteral("sub")));
        QVERIFY(executing);
    }

    void saveFileName_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("filterIn");
        QTest::addColumn<QString>("filterOut");
        // The file name in the dialog, whose suffix Qt's own dialog adapts to the chosen filter.
        QTest::addColumn<QString>("file");
        const QString png = QStringLiteral("PNG (*.png)");
        const QString jpg = QStringLiteral("JPEG (*.jpg)");
        // The call always proposes new.png, so with the JPEG filter preselected the expected name
        // becomes new.jpg.
        QTest::newRow("accepted, preselected") << true << jpg << jpg << "new.jpg";
        // PNG comes first in the filter list, so it is the one shown when no filter is passed in,
        // and it is written back on accepting.
        QTest::newRow("accepted, empty filter receives the chosen one") << true << QString() << png << "new.png";
        // The file column still applies here: the dialog shows new.jpg before it is rejected,
        // while the returned name is empty.
        QTest::newRow("cancelled leaves the filter") << false << jpg << jpg << "new.jpg";
    }

    void saveFileName()
    {
        QFETCH(bool, accept);
        QFETCH(QString, filterIn);
        QFETCH(QString, filterOut);
        QFETCH(QString, file);
        bool executing = false;
        QString preselected;
        QString shownFilter;
        WhenFileDialogRuns(&executing, [&](QFileDialog* dialog) {
            preselected = dialog->selectedFiles().value(0);
            shownFilter = dialog->selectedNameFilter();
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            if (accept)
                static_cast<QDialog*>(dialog)->accept();
            else
                dialog->reject();
        });
        // The filter is both input and output, so a copy is passed and filterIn stays unchanged
        // for the comparison below.
        QString filter = filterIn;
        const QString result = VNFileDialog::GetSaveFileName(QStringLiteral("Save"), folder.path(),
                                                             QStringLiteral("PNG (*.png);;JPEG (*.jpg)"),
                                                             QStringLiteral("new.png"), &filter);
        QVERIFY(executing);
        QCOMPARE(preselected, folder.filePath(file));
        QCOMPARE(shownFilter, filterIn.isEmpty() ? QStringLiteral("PNG (*.png)") : filterIn);
        QCOMPARE(result, accept ? folder.filePath(file) : QString());
        QCOMPARE(filter, filterOut);
        QVERIFY(!VNFileDialog::IsExecuting());
    }

    void startFolderWithoutUsableFolder_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<bool>("save");
        QTest::newRow("open, nothing remembered") << QString() << false << false;
        // A folder that no longer exists must be treated like an empty one, so Pictures is
        // expected instead of the given path.
        QTest::newRow("open, remembered folder gone, pictures folder") << "/nonexistent/gone" << true << false;
        QTest::newRow("save, nothing remembered") << QString() << false << true;
        QTest::newRow("save, nothing remembered, pictures folder") << QString() << true << true;
    }

    void startFolderWithoutUsableFolder()
    {
        // Without a folder to start in, the dialogs open in the user's
        // pictures folder, or the home folder: never in the program's folder
        // or at the file system root.
        QFETCH(QString, dir);
        QFETCH(bool, pictures);
        QFETCH(bool, save);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // Redirecting HOME to an empty temporary folder makes the expected start folder
        // independent of the account running the test.
        qputenv("HOME", QFile::encodeName(home.path()));
        // Qt reads the user's configured pictures folder from user-dirs.dirs in this location. The
        // config folder is not created, so the lookup falls back to Pictures under HOME.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        if (pictures)
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Pictures")));
        const QString expected = pictures ? home.filePath(QStringLiteral("Pictures")) : home.path();
        bool executing = false;
        QString shown;
        QString preselected;
        WhenFileDialogRuns(&executing, [&](QFileDialog* dialog) {
            shown = dialog->directory().absolutePath();
            preselected = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        // The returned names are ignored, as the action rejects the dialog after noting its folder
        // and preselected file.
        if (save)
            VNFileDialog::GetSaveFileName(QStringLiteral("Save"), dir, QStringLiteral("PNG (*.png)"), QStringLiteral("new.png"),
                                          nullptr);
        else
            VNFileDialog::GetOpenFileNames(QStringLiteral("Open"), dir, QStringLiteral("Images (*.png)"));
        // The environment is put back before the checks, because a failing check returns from the
        // function at once.
        qputenv("HOME", oldHome);
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(executing);
        QCOMPARE(shown, expected);
        if (save)
            QCOMPARE(preselected, expected + QStringLiteral("/new.png"));
    }

private:
    // Shared by the tests and filled once in initTestCase; the directory is removed together with
    // the test object.
    QTemporaryDir folder;
};

VARNEX_TEST_MAIN(TestVNFileDialog)
#include "tst_vnfiledialog.moc"
