// Saves that write nothing, in the editor's window with the built edit tools
// and image file plug-ins, through File > Save As and the main tool bar's
// Export to file: a name whose suffix no format writes, and a name in a
// folder that cannot be made (its parent is a regular file, which stops
// root as well). The user is told which file and why in a message box, no
// file is written, the document stays as it was, still modified, and Save As
// offers its dialog again, with the folder, the name and the format chosen.

#include "MainWindowFixture.h"

#include "KLMainToolBarManager.h"
#include "KLMdiSubWindow.h"
#include "VNImageFileManager.h"

#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
// The files below the folder, as paths relative to it.
QStringList SaveFailureFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The main tool bar's Export to file button.
QToolButton* SaveFailureExportButton()
{
    for (QToolButton* button : KLMainToolBarManager::Instance()->findChildren<QToolButton*>())
        if (button->defaultAction() && button->defaultAction()->text() == QLatin1String("Export to file"))
            return button;
    return nullptr;
}

// The entry of the File menu's save filter that holds the pattern ("*.jpg").
QString SaveFailureFilterEntry(const QString& pattern)
{
    for (const QString& entry : VNImageFileManager::GetFilterForWrite().split(QStringLiteral(";;")))
        if (entry.contains(pattern))
            return entry;
    return QString();
}
} // namespace

class TestMainWindowSaveFailures : public QObject
{
    Q_OBJECT

private slots:
    void init() { MainWindowFixture::ClearUserSettings(); }

    // Each row: Save As or Export, the name given to the file dialog (below
    // the test's folder), and the reason the box gives.
    void failedSaveIsTold_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Save As, no writer for the suffix") << false << "v1.final" << "Unsupported file format \".final\".";
        QTest::newRow("Save As, a folder inside a file") << false << "plain/v1.png" << "Unexpected write error.";
        QTest::newRow("Export, no writer for the suffix") << true << "v1.final" << "Unsupported file format \".final\".";
        QTest::newRow("Export, a folder inside a file") << true << "plain/v1.jpg" << "Unexpected write error.";
    }

    void failedSaveIsTold()
    {
        QFETCH(bool, exporting);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            QFile plain(folder.filePath(QStringLiteral("plain")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            QVERIFY(plain.write("not a folder") > 0);
        }
        const QStringList before = SaveFailureFiles(folder.path());
        const QString path = folder.filePath(name);

        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        MainWindowFixture::Window window;
        const QStringList plugins = MainWindowFixture::FilePlugins();
        VNApplication::LoadPlugins(plugins);
        QCOMPARE(MainWindowFixture::NotLoaded(plugins), QStringList());
        window.Main()->RestoreWindowState();
        {
            MainWindowFixture::FileDialogAnswerer answers;
            window.Entry(QStringLiteral("&File"), QStringLiteral("New file"))->trigger();
        }
        KLDocumentInterface* document = window.Main()->GetCurrentDocument();
        QVERIFY(document);
        // Changed since it was made, as a picture the user worked on.
        document->SetDocumentState(1);
        KLMdiSubWindow* subWindow = window.Main()->FindDocumentSubWindow(document);
        QVERIFY(subWindow);
        const QString title = subWindow->windowTitle();
        const QString documentName = document->GetDocumentName();

        MainWindowFixture::FileDialogAnswerer answers;
        answers.names << path;
        if (exporting)
        {
            QToolButton* button = SaveFailureExportButton();
            QVERIFY(button && button->isVisible() && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        else
        {
            QAction* saveAs = window.Entry(QStringLiteral("&File"), QStringLiteral("Save As"));
            QVERIFY(saveAs && saveAs->isEnabled());
            saveAs->trigger();
        }
        // The dialog names the path it was given, or, for one whose folder
        // is no folder, that path below its own start folder: both lead
        // through the regular file or a folder that does not exist.
        QCOMPARE(answers.given.size(), 1);
        const QString written = answers.given.first();
        QVERIFY2(written.endsWith(name), qPrintable(written));
        const QString verb = exporting ? QStringLiteral("exported") : QStringLiteral("saved");
        QCOMPARE(answers.Questions(),
                 QStringList{QStringLiteral("Warning|File \"%1\" cannot be %2. %3").arg(written, verb, reason)});
        QVERIFY(!QFileInfo::exists(written));
        // Save As asks again, in the folder of the name that failed when it
        // exists, offering that name in the format offered, whose suffix
        // Qt's own dialog gives it; Export ends.
        if (exporting)
        {
            QCOMPARE(answers.folders.size(), 1);
        }
        else
        {
            QCOMPARE(answers.folders.size(), 2);
            if (QFileInfo(QFileInfo(path).absolutePath()).isDir())
                QCOMPARE(answers.folders.at(1), QDir(QFileInfo(path).absolutePath()).absolutePath());
            QCOMPARE(answers.offered.at(1), QStringLiteral("v1.png"));
        }
        QCOMPARE(SaveFailureFiles(folder.path()), before);
        QCOMPARE(document->GetDocumentState(), 1);
        QCOMPARE(document->GetDocumentName(), documentName);
        QCOMPARE(subWindow->windowTitle(), title);
        QCOMPARE(window.Main()->GetCurrentDocument(), document);

        MainWindowFixture::DeletePopups();
        MainWindowFixture::CloseWindow(window, plugins);
    }

    // A photo opened in the editor and saved through File > Save As under a
    // name no format writes: after the warning the dialog comes back in the
    // folder the user went to, offering the name typed in the format the
    // user left the first dialog on (Qt's own dialog gives the name that
    // format's suffix), and a name typed anew without a suffix is written
    // in that format. Each row: the pattern of the format the user picks in
    // the first dialog (none keeps the one it offers, the photo's), the
    // suffix written and how such a file starts.
    void retriedSaveAsKeepsTheChoices_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("the photo's format kept") << QString() << "jpg" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("TIFF chosen") << "*.tif" << "tiff" << QByteArray("II*\0", 4);
    }

    void retriedSaveAsKeepsTheChoices()
    {
        QFETCH(QString, format);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, magic);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("photos")));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("out")));
        const QString photo = folder.filePath(QStringLiteral("photos/photo.jpg"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        QVERIFY(picture.save(photo, "JPEG"));
        const QString out = QDir(folder.filePath(QStringLiteral("out"))).absolutePath();

        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        MainWindowFixture::Window window;
        const QStringList plugins = MainWindowFixture::FilePlugins();
        VNApplication::LoadPlugins(plugins);
        QCOMPARE(MainWindowFixture::NotLoaded(plugins), QStringList());
        window.Main()->RestoreWindowState();
        window.Top()->OpenFiles({photo});
        QTRY_VERIFY(window.Main()->GetCurrentDocument()
                    && window.Main()->GetCurrentDocument()->GetDocumentName() == QLatin1String("photo.jpg"));

        MainWindowFixture::FileDialogAnswerer answers;
        answers.names << out + QStringLiteral("/v1.final") << QStringLiteral("v2");
        answers.formats << format << QString();
        QAction* saveAs = window.Entry(QStringLiteral("&File"), QStringLiteral("Save As"));
        QVERIFY(saveAs && saveAs->isEnabled());
        saveAs->trigger();
        QCOMPARE(answers.Questions(), QStringList{QStringLiteral("Warning|File \"%1/v1.final\" cannot be saved. "
                                                                 "Unsupported file format \".final\".")
                                                      .arg(out)});
        QCOMPARE(answers.folders.size(), 2);
        QCOMPARE(answers.folders.at(1), out);
        const QString jpeg = SaveFailureFilterEntry(QStringLiteral("*.jpg"));
        QVERIFY(!jpeg.isEmpty());
        QCOMPARE(answers.filters, QStringList({jpeg, SaveFailureFilterEntry("*." + suffix)}));
        const QFileInfo offered(answers.offered.at(1));
        QCOMPARE(offered.completeBaseName(), QStringLiteral("v1"));
        QVERIFY2(answers.filters.at(1).contains("*." + offered.suffix() + QLatin1Char(' '))
                     || answers.filters.at(1).contains("*." + offered.suffix() + QLatin1Char(')')),
                 qPrintable(offered.fileName()));
        const QString written = QStringLiteral("v2.") + suffix;
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{written});
        QFile file(QDir(out).filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.read(magic.size()) == magic, qPrintable(written));
        QCOMPARE(window.Main()->GetCurrentDocument()->GetDocumentName(), written);

        MainWindowFixture::DeletePopups();
        MainWindowFixture::CloseWindow(window, plugins);
    }
};

VARNEX_TEST_MAIN(TestMainWindowSaveFailures)
#include "tst_mainwindowsavefailures.moc"
