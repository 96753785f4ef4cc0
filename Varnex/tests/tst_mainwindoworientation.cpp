// A phone's photo opened in the editor's window with the built image file
// and edit tools plug-ins, as a user opens it (File > Open files, or named
// on the command line): the document stands upright, and its EXIF list says
// so.

#include "../../imagefiles/tests/OrientedPhotos.h"
#include "MainWindowFixture.h"
#include "QuestionAnswerer.h"

#include "KLConvertImage.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>

// Each row writes a JPEG whose stored pixels are turned as its orientation says, opens it by one
// of two ways, and checks the size, the pixels and the orientation value of the resulting
// document.
class TestMainWindowOrientation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row, so no row starts with settings left by the one
    // before.
    void init() { MainWindowFixture::ClearUserSettings(); }

    void photoOpensUpright_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::addColumn<int>("orientation");
        // Orientations 6, 8 and 5 swap width and height, while 3 is a half turn that keeps them.
        for (const int orientation : {6, 8, 3, 5})
        {
            QTest::addRow("File > Open files, %d", orientation) << true << orientation;
            QTest::addRow("command line, %d", orientation) << false << orientation;
        }
    }
    void photoOpensUpright()
    {
        QFETCH(bool, menu);
        QFETCH(int, orientation);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("phone.jpg"));
        // The sides differ so that a missed quarter turn shows in the size: for 6 the 192 x 120
        // picture must open as 120 x 192.
        const QSize stored(192, 120);
        QVERIFY(OrientedPhotos::WriteJpeg(path, OrientedPhotos::Picture(stored.width(), stored.height()),
                                          quint16(orientation)));

        // No question about the photo's missing colour profile.
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        MainWindowFixture::Window window;
        // The File menu's entries come with the edit tools.
        const QStringList plugins = MainWindowFixture::FilePlugins();
        VNApplication::LoadPlugins(plugins);
        QCOMPARE(MainWindowFixture::NotLoaded(plugins), QStringList());
        QuestionAnswerer answers;
        QPointer<QWidget> answered;
        answers.onModal = [&](QWidget* modal) {
            // A dialog handed over again is left alone. The QPointer turns null when its dialog is
            // deleted, so a later one at the same address still gets its answer.
            if (modal == answered)
                return;
            answered = modal;
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            {
                dialog->selectFile(path);
                // done() is protected in QFileDialog but public in QDialog; being virtual, it
                // still runs the file dialog's own version.
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            }
        };
        if (menu)
        {
            QAction* open = window.Entry(QStringLiteral("&File"), QStringLiteral("Open files"));
            QVERIFY(open);
            open->trigger();
        }
        else
        {
            window.Top()->OpenFiles({path});
        }
        // The null check comes first because there may be no current document while this polls.
        QTRY_VERIFY(window.Main()->GetCurrentDocument()
                    && window.Main()->GetCurrentDocument()->GetDocumentName() == QLatin1String("phone.jpg"));
        KLDocumentInterface* document = window.Main()->GetCurrentDocument();
        QCOMPARE(document->GetSize(), OrientedPhotos::ShownSize(stored, orientation));
        const QImage shown = ConvertImage<KLImage<KLRGBA32i, 128, 128>, QImage>(*document->GetLayerImage(1));
        QVERIFY(OrientedPhotos::BlocksShown(shown, stored, orientation, 16));
        // Without an element of this type the text stays empty and the comparison fails. In EXIF,
        // orientation 1 means the pixels need no turning.
        QString said;
        for (const VNEXIFElement& element : document->GetExif())
            if (element.GetType() == 12)
                said = element.GetValue().toString();
        QCOMPARE(said, QStringLiteral("1"));
        QCOMPARE(answers.Questions(), QStringList());

        MainWindowFixture::CloseWindow(window, plugins);
    }
};

VARNEX_TEST_MAIN(TestMainWindowOrientation)
#include "tst_mainwindoworientation.moc"
