// The folder File > Save As starts in for a document that was never saved,
// in the editor's window with the built edit tools and image file plug-ins:
// where the user last opened or saved a file, and before any, the pictures
// or home folder; never the program's folder, the current one while the
// editor runs.

#include "MainWindowFixture.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace
{
QAction* SaveFolderEntry(MainWindowFixture::Window& window, const QString& text)
{
    return window.Entry(QStringLiteral("&File"), text);
}

// File > New file, then File > Save As, cancelled or given the name: the
// folder the save dialog started in.
QString SaveFolderOfNew(MainWindowFixture::Window& window, MainWindowFixture::FileDialogAnswerer& answers,
                        const QString& name)
{
    QAction* newFile = SaveFolderEntry(window, QStringLiteral("New file"));
    QAction* saveAs = SaveFolderEntry(window, QStringLiteral("Save As"));
    if (!newFile || !saveAs)
        return QStringLiteral("no New file or Save As entry");
    KLDocumentInterface* before = window.Main()->GetCurrentDocument();
    newFile->trigger();
    KLDocumentInterface* added = window.Main()->GetCurrentDocument();
    if (!added || added == before || !saveAs->isEnabled())
        return QStringLiteral("no new document to save");
    const int shown = answers.folders.size();
    answers.names << name;
    saveAs->trigger();
    return answers.folders.size() == shown + 1 ? answers.folders.last() : QStringLiteral("no file dialog");
}
} // namespace

class TestMainWindowSaveFolder : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        MainWindowFixture::ClearUserSettings();
        // The editor makes its own folder the current one as it starts.
        m_before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QCoreApplication::applicationDirPath()));
    }
    void cleanup() { QDir::setCurrent(m_before); }

    // A new document saved as: on a fresh profile the dialog starts in the
    // pictures or home folder; after a file opened from a folder, in that
    // folder; after a file saved into another folder, in that one.
    void newDocumentStartsWhereTheUserWas()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("photos")));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("saved")));
        const QString photos = folder.filePath(QStringLiteral("photos"));
        const QString picture = folder.filePath(QStringLiteral("photos/picture.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(qRgb(30, 120, 200));
        QVERIFY(image.save(picture, "PNG"));
        const QString program = QDir(QCoreApplication::applicationDirPath()).absolutePath();
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QString user = QDir(QFileInfo(pictures).isDir() ? pictures : QDir::homePath()).absolutePath();
        QVERIFY2(user != program, "the user's folder is not the program's");

        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        MainWindowFixture::Window window;
        const QStringList plugins = MainWindowFixture::FilePlugins();
        VNApplication::LoadPlugins(plugins);
        QCOMPARE(MainWindowFixture::NotLoaded(plugins), QStringList());
        QAction* open = SaveFolderEntry(window, QStringLiteral("Open files"));
        QVERIFY(open);
        MainWindowFixture::FileDialogAnswerer answers;

        // Nothing opened or saved yet.
        QCOMPARE(SaveFolderOfNew(window, answers, QString()), user);

        // A picture opened from a folder of photos, then the new document
        // saved into another folder.
        answers.names << picture;
        open->trigger();
        QTRY_VERIFY(window.Main()->GetCurrentDocument()
                    && window.Main()->GetCurrentDocument()->GetDocumentName() == QLatin1String("picture.png"));
        const QString saved = folder.filePath(QStringLiteral("saved/new.png"));
        QCOMPARE(SaveFolderOfNew(window, answers, saved), photos);
        QTRY_VERIFY(QFileInfo::exists(saved));
        QCOMPARE(window.Main()->GetCurrentDocument()->GetDocumentName(), QStringLiteral("new.png"));

        // The next new document starts where that one went.
        QCOMPARE(SaveFolderOfNew(window, answers, QString()), folder.filePath(QStringLiteral("saved")));
        QCOMPARE(answers.Questions(), QStringList());

        // The saved file's pop-up and the window go before the plug-ins that
        // made their parts.
        MainWindowFixture::DeletePopups();
        MainWindowFixture::CloseWindow(window, plugins);
    }

private:
    QString m_before;
};

VARNEX_TEST_MAIN(TestMainWindowSaveFolder)
#include "tst_mainwindowsavefolder.moc"
