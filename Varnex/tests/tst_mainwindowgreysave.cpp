// A black and white picture saved as JPEG in the editor's window, with the
// built edit tools and image file plug-ins, opens again as it was saved: with
// its colour profile and without a word of damage.

#include "MainWindowFixture.h"

#include <QtCore/QTemporaryDir>

class TestMainWindowGreySave : public QObject
{
    Q_OBJECT

private slots:
    void init() { MainWindowFixture::ClearUserSettings(); }

    // File > New file gives a white document under the working profile;
    // File > Save As writes it as JPEG, and File > Open files opens a copy
    // of the file under that profile, asking nothing.
    void newGreyDocumentSavedAsJpegOpensClean()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        MainWindowFixture::Window window;
        const QStringList plugins = MainWindowFixture::FilePlugins();
        VNApplication::LoadPlugins(plugins);
        QCOMPARE(MainWindowFixture::NotLoaded(plugins), QStringList());
        QAction* newFile = window.Entry(QStringLiteral("&File"), QStringLiteral("New file"));
        QAction* saveAs = window.Entry(QStringLiteral("&File"), QStringLiteral("Save As"));
        QAction* open = window.Entry(QStringLiteral("&File"), QStringLiteral("Open files"));
        QVERIFY(newFile && saveAs && open);
        MainWindowFixture::FileDialogAnswerer answers;

        newFile->trigger();
        KLDocumentInterface* created = window.Main()->GetCurrentDocument();
        QVERIFY(created);
        const VNCMSProfile profile = created->GetICCProfile();
        QVERIFY2(!profile.IsEmpty(), "the new document has the working profile");
        const QString saved = folder.filePath(QStringLiteral("white.jpg"));
        answers.names << saved;
        saveAs->trigger();
        QTRY_VERIFY(QFileInfo::exists(saved));
        QTRY_COMPARE(created->GetDocumentName(), QStringLiteral("white.jpg"));

        const QString copy = folder.filePath(QStringLiteral("copy.jpg"));
        QVERIFY(QFile::copy(saved, copy));
        answers.names << copy;
        open->trigger();
        QTRY_VERIFY(window.Main()->GetCurrentDocument() &&
                    window.Main()->GetCurrentDocument()->GetDocumentName() == QLatin1String("copy.jpg"));
        KLDocumentInterface* opened = window.Main()->GetCurrentDocument();
        QVERIFY(opened->GetICCProfile() == profile);
        QCOMPARE(answers.Questions(), QStringList());

        // The saved file's pop-up and the window go before the plug-ins that
        // made their parts.
        MainWindowFixture::DeletePopups();
        MainWindowFixture::CloseWindow(window, plugins);
    }
};

VARNEX_TEST_MAIN(TestMainWindowGreySave)
#include "tst_mainwindowgreysave.moc"
