// Quitting with a changed picture and dropping files, in the editor's own
// window on a real X screen (run under xvfb-run; skipped elsewhere) with the
// built image file and edit-tools plug-ins: Ctrl+Q answered "Return back"
// keeps everything open, answered "Save" writes the file and quits; files
// dropped on the window's frame and on a document view open as documents.
#include "MainWindowFixture.h"
#include "QuestionAnswerer.h"

#include "KLDialog.h"
#include "KLDocumentModel.h"
#include "KLMdiAreaWidget.h"
#include "VNAdjustmentManager.h"
#include "VNDocumentView.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>

#include <memory>

namespace
{
class QuitScreenStage
{
public:
    QuitScreenStage()
    {
        MainWindowFixture::ClearUserSettings();
        VNAdjustmentManager::InitInstance();
        m_window = std::make_unique<MainWindowFixture::Window>();
        for (const QString& file : m_plugins)
            VNApplication::LoadPlugin(file);
    }
    ~QuitScreenStage()
    {
        m_window.reset();
        VNApplication::UnloadPlugins(m_plugins);
        VNAdjustmentManager::ReleaseInstance();
    }
    bool Loaded() const
    {
        for (const QString& file : m_plugins)
            if (VNApplication::GetErrorInfo(file) != QLatin1String("Plugin OK."))
                return false;
        return true;
    }
    MainWindowFixture::Window& Window() { return *m_window; }

    // A small PNG written for the test.
    static QString WritePicture(const QString& name, QRgb colour)
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = QDir(QDir::tempPath()).filePath(name);
        return picture.save(path) ? path : QString();
    }

private:
    const QStringList m_plugins{QStringLiteral(VARNEX_PLUGIN_EDITTOOLS), QStringLiteral(VARNEX_PLUGIN_IMAGEFILES)};
    std::unique_ptr<MainWindowFixture::Window> m_window;
};

int QuitScreenOpenCount(MainWindow* window)
{
    return window->findChild<KLMdiAreaWidget*>()->SubWindows().size();
}

// Drops the files on the widget as a left-button drop.
void QuitScreenDrop(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// Accepts every dialog that is no message box (colour profile questions and
// the format options take their defaults).
void QuitScreenAcceptDialogs(QuestionAnswerer& answerer)
{
    answerer.onModal = [](QWidget* modal) {
        if (auto* dialog = qobject_cast<KLDialog*>(modal))
            dialog->Done(1);
    };
}
} // namespace

class tst_QuitScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
    }

    void ctrlQWithChangedPicture()
    {
        QuitScreenStage stage;
        QVERIFY(stage.Loaded());
        MainWindowFixture::Window& window = stage.Window();
        const QString path = QuitScreenStage::WritePicture(QStringLiteral("quit.png"), qRgb(10, 20, 30));
        QVERIFY(!path.isEmpty());
        {
            QuestionAnswerer answerer;
            QuitScreenAcceptDialogs(answerer);
            window.Main()->OpenFiles({path});
        }
        KLDocumentInterface* document = window.Main()->GetCurrentDocument();
        QVERIFY(document);
        document->SetDocumentState(1);
        const QDateTime written = QFileInfo(path).lastModified();
        window.Top()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.Top()));

        {
            QuestionAnswerer answerer({QStringLiteral("Return back")});
            QTest::keyClick(window.Top(), Qt::Key_Q, Qt::ControlModifier);
            QTRY_COMPARE(answerer.Questions(), QStringList{QStringLiteral("Warning|Image \"quit.png\" has not been saved!")});
        }
        QVERIFY(window.Top()->isVisible());
        QCOMPARE(QuitScreenOpenCount(window.Main()), 1);
        QCOMPARE(document->GetDocumentState(), 1);

        QTest::qWait(1100); // the file's time has a resolution of one second
        QuestionAnswerer answerer({QStringLiteral("Save")});
        QuitScreenAcceptDialogs(answerer);
        QTest::keyClick(window.Main(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(QuitScreenOpenCount(window.Main()), 0);
        QCOMPARE(answerer.Questions().size(), 1);
        QVERIFY(QFileInfo(path).lastModified() > written);
        QTRY_VERIFY(!window.Main()->isVisible());
    }

    void dropsOnFrameAndView()
    {
        QuitScreenStage stage;
        QVERIFY(stage.Loaded());
        MainWindowFixture::Window& window = stage.Window();
        const QString first = QuitScreenStage::WritePicture(QStringLiteral("first.png"), qRgb(200, 0, 0));
        const QString second = QuitScreenStage::WritePicture(QStringLiteral("second.png"), qRgb(0, 200, 0));
        QuestionAnswerer answerer;
        QuitScreenAcceptDialogs(answerer);
        QuitScreenDrop(window.Top(), {first});
        QTRY_COMPARE(QuitScreenOpenCount(window.Main()), 1);
        KLDocumentInterface* opened = window.Main()->GetCurrentDocument();
        QVERIFY(opened);
        VNDocumentView* view = nullptr;
        for (VNDocumentView* candidate : window.Top()->findChildren<VNDocumentView*>())
            if (candidate->GetModel() && candidate->GetModel()->GetDocument() == opened)
                view = candidate;
        QVERIFY(view);
        // A left-button drop on a view opens documents, not layers.
        QuitScreenDrop(view->viewport(), {second});
        QTRY_COMPARE(QuitScreenOpenCount(window.Main()), 2);
        QCOMPARE(opened->GetLayersCount(), 2u);
        QVERIFY(answerer.Questions().isEmpty());
    }
};

VARNEX_TEST_MAIN(tst_QuitScreen)
#include "tst_quitscreen.moc"
