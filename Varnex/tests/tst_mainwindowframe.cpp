// The frameless top-level window: where it opens from the stored geometry,
// what it writes back, what dropping onto it hands on, the session's end and
// the title bar's double-click.

#include "MainWindowFixture.h"

#include "KLDocumentInterface.h"
#include "KLMdiSubWindow.h"
#include "KLTitleBar.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QSettings>
#include <QtGui/QDropEvent>

namespace
{
// Checks the top-level window from outside: stored settings go in, a fixture window is built, and
// its geometry, signals or state are compared. FrameStore writes to the ini file the window reads
// while it is being built, so it has to run before the fixture window exists; what a window writes
// back is read after its scope has ended. Drops are sent as events straight to the window and
// caught with signal spies, while the session's end and the title bar are driven by a direct call
// and an emitted signal. The expected rectangles depend on an available screen area of 800 x 600.
void FrameStore(const QVariantMap& values)
{
    QSettings settings(MainWindowFixture::UserIni(), QSettings::IniFormat);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        settings.setValue(it.key(), it.value());
}

QRect FrameAvailable()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The caller owns the result, which has no parent. QUrl parses tolerantly, so the plain space in
// "b c.jpg" is accepted and comes back in the local path.
QMimeData* FrameUrls(const QStringList& urls)
{
    QMimeData* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& url : urls)
        list << QUrl(url);
    data->setUrls(list);
    return data;
}
} // namespace

class TestMainWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    // Without this the "nothing stored" row could read the geometry written by an earlier window.
    void init() { MainWindowFixture::ClearUserSettings(); }

    void screenIsTheTestScreen()
    {
        // The rows below are written for the offscreen screen of 800 x 600.
        QCOMPARE(FrameAvailable(), QRect(0, 0, 800, 600));
    }

    void opensWhereStored_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("nothing stored") << QVariantMap() << QRect(40, 30, 720, 500);
        // The size is kept and the window moved back: 700 + 700 passes 800, so x becomes 800 - 700
        // = 100, and 500 + 200 passes 600, so y becomes 600 - 200 = 400.
        QTest::newRow("off right and below")
            << QVariantMap{{"MainWindow/XPos", 700}, {"MainWindow/YPos", 500}, {"MainWindow/Width", 700}, {"MainWindow/Height", 200}}
            << QRect(100, 400, 700, 200);
        // Negative positions are raised to 0, again without touching the size.
        QTest::newRow("off left and above")
            << QVariantMap{{"MainWindow/XPos", -120}, {"MainWindow/YPos", -90}, {"MainWindow/Width", 700}, {"MainWindow/Height", 200}}
            << QRect(0, 0, 700, 200);
        // A size larger than the screen gives way to 720 x 500, the size used when nothing is
        // stored, and not to the full 800 x 600.
        QTest::newRow("oversize")
            << QVariantMap{{"MainWindow/XPos", 10}, {"MainWindow/YPos", 10}, {"MainWindow/Width", 5000}, {"MainWindow/Height", 4000}}
            << QRect(0, 0, 720, 500);
        // The width gives way to the stored position: 100 + 660 ends at 760, the same right edge
        // as 40 + 720 with nothing stored.
        QTest::newRow("position only")
            << QVariantMap{{"MainWindow/XPos", 100}, {"MainWindow/YPos", 50}} << QRect(100, 50, 660, 500);
        // Adding this position and width passes the range of a 32-bit int, so right and bottom
        // edges cannot simply be summed as int. The result has to equal that of the plain oversize
        // row.
        QTest::newRow("huge")
            << QVariantMap{{"MainWindow/XPos", 2147483000}, {"MainWindow/YPos", -2147483000},
                           {"MainWindow/Width", 2147483647}, {"MainWindow/Height", 2147483647}}
            << QRect(0, 0, 720, 500);
        // Text that is no number counts as not stored, which gives the same rectangle as the first
        // row.
        QTest::newRow("not numbers")
            << QVariantMap{{"MainWindow/XPos", "left"}, {"MainWindow/Width", "wide"}} << QRect(40, 30, 720, 500);
    }

    void opensWhereStored()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QRect, placed);
        // Has to come before the window, which takes its place while it is being built.
        FrameStore(stored);
        MainWindowFixture::Window window;
        QCOMPARE(window.Top()->geometry(), placed);
        QVERIFY(!window.Top()->isMaximized());
    }

    void negativeSizeStaysOnScreen()
    {
        FrameStore({{"MainWindow/XPos", 100}, {"MainWindow/YPos", 100}, {"MainWindow/Width", -500}, {"MainWindow/Height", -1}});
        MainWindowFixture::Window window;
        // Checks just the top left corner, leaving open which size replaces a negative one.
        QVERIFY(FrameAvailable().contains(window.Top()->geometry().topLeft()));
    }

    void writtenBackAndReopened()
    {
        {
            // The block ends the window's life, and with it the geometry gets written, before the
            // settings below are opened.
            MainWindowFixture::Window window;
            window.Top()->setGeometry(QRect(60, 70, 700, 300));
        }
        QSettings settings(MainWindowFixture::UserIni(), QSettings::IniFormat);
        QCOMPARE(settings.value("MainWindow/XPos").toInt(), 60);
        QCOMPARE(settings.value("MainWindow/YPos").toInt(), 70);
        QCOMPARE(settings.value("MainWindow/Width").toInt(), 700);
        QCOMPARE(settings.value("MainWindow/Height").toInt(), 300);
        QCOMPARE(settings.value("MainWindow/Maximized").toBool(), false);
        QCOMPARE(settings.value("MainWindow/Minimized").toBool(), false);
        // The rectangle differs from the 720 x 500 at 40, 30 of an empty store, so it can only
        // match if the written values were read.
        MainWindowFixture::Window reopened;
        QVERIFY(!reopened.Top()->isMaximized());
        QCOMPARE(reopened.Top()->geometry(), QRect(60, 70, 700, 300));
    }

    // A platform that keeps no normal rectangle of a maximized window leaves
    // the last one shown written, never an empty one.
    void maximizedReopensMaximized()
    {
        {
            MainWindowFixture::Window window;
            // Gives the window a normal rectangle before it is maximized, so there is a size to
            // write.
            window.Top()->setGeometry(QRect(60, 70, 700, 300));
            window.Top()->showMaximized();
        }
        QSettings settings(MainWindowFixture::UserIni(), QSettings::IniFormat);
        QVERIFY(settings.value("MainWindow/Maximized").toBool());
        QVERIFY(settings.value("MainWindow/Width").toInt() > 0);
        QVERIFY(settings.value("MainWindow/Height").toInt() > 0);
        MainWindowFixture::Window reopened;
        QVERIFY(reopened.Top()->isMaximized());
    }

    // The flag is written back, as writtenBackAndReopened shows, but a stored true must not open
    // the window minimized.
    void minimizedIsNeverRead()
    {
        FrameStore({{"MainWindow/Minimized", true}});
        MainWindowFixture::Window window;
        QVERIFY(!window.Top()->isMinimized());
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("images");
        QTest::addColumn<bool>("nullImage");
        QByteArray png;
        {
            // The buffer lives in its own block, so it is closed and gone before the rows copy the
            // bytes.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImage(3, 2, QImage::Format_ARGB32).save(&buffer, "PNG");
        }
        QTest::newRow("local") << QStringList{"file:///tmp/a.png", "file:///tmp/b c.jpg"} << QByteArray()
                               << QStringList{"/tmp/a.png", "/tmp/b c.jpg"} << 0 << false;
        // The drag is still accepted, since the test expects that of each row, but no DropFiles
        // follows because no local path is left.
        QTest::newRow("remote only") << QStringList{"https://example.invalid/a.png"} << QByteArray() << QStringList()
                                     << 0 << false;
        // The remote address is dropped from the list and the local file still goes through.
        QTest::newRow("mixed") << QStringList{"https://example.invalid/a.png", "file:///tmp/c.png"} << QByteArray()
                               << QStringList{"/tmp/c.png"} << 0 << false;
        QTest::newRow("image") << QStringList() << png << QStringList() << 1 << false;
        // The signal is sent here too, carrying a null image, so whoever receives DropImage has to
        // check for that.
        QTest::newRow("broken image") << QStringList() << QByteArray("not a picture") << QStringList() << 1 << true;
    }

    void drops()
    {
        QFETCH(QStringList, urls);
        QFETCH(QByteArray, image);
        QFETCH(QStringList, files);
        QFETCH(int, images);
        QFETCH(bool, nullImage);
        MainWindowFixture::Window window;
        QSignalSpy dropFiles(window.Top(), &KLMainWindow::DropFiles);
        QSignalSpy dropImage(window.Top(), &KLMainWindow::DropImage);
        // The events keep a bare pointer to this data, so it is declared before them and outlives
        // them.
        std::unique_ptr<QMimeData> data(urls.isEmpty() ? new QMimeData : FrameUrls(urls));
        if (!image.isEmpty())
        {
            // Raw bytes under Qt's own image format make the data claim an image that cannot be
            // decoded; setImageData would need a QImage to begin with.
            if (nullImage)
                data->setData(QStringLiteral("application/x-qt-image"), image);
            else
                data->setImageData(QImage::fromData(image));
        }
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Starts the event as ignored, so that an accepted one was accepted by the window.
        enter.ignore();
        QApplication::sendEvent(window.Top(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.Top(), &drop);
        // One signal carries the whole list: two local files give one DropFiles with two paths,
        // not two signals.
        QCOMPARE(dropFiles.count(), files.isEmpty() ? 0 : 1);
        if (!files.isEmpty())
            QCOMPARE(dropFiles.first().first().toStringList(), files);
        QCOMPARE(dropImage.count(), images);
        if (images)
            QCOMPARE(dropImage.first().first().value<QImage>().isNull(), nullImage);
    }

    void textIsNotTaken()
    {
        MainWindowFixture::Window window;
        QMimeData data;
        data.setText(QStringLiteral("words"));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(window.Top(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    // The session's end: cancelled only when the user may be asked and a
    // document stays open; otherwise the window goes at once.
    void commitData_data()
    {
        // Interaction says whether the session lets the user be asked, and locked makes the
        // document refuse to close. Only both together cancel, as in the second row; a lock
        // without interaction does not hold up the end.
        QTest::addColumn<bool>("interaction");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("interaction, closes") << true << false << false;
        QTest::newRow("interaction, refused") << true << true << true;
        QTest::newRow("no interaction, locked") << false << true << false;
        QTest::newRow("no interaction") << false << false << false;
    }

    void commitData()
    {
        QFETCH(bool, interaction);
        QFETCH(bool, locked);
        QFETCH(bool, cancelled);
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(10, 10), QStringLiteral("c.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        if (locked)
            document->Lock();
        QCOMPARE(window.Top()->DecideCommitData(interaction), cancelled);
        QCOMPARE(window.Top()->IsShuttingDown(), !cancelled);
        // Carries out deletions put off with deleteLater, so the lookup below does not find a sub
        // window that is merely waiting to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Documents are asked only when the session lets the user answer.
        QCOMPARE(window.Main()->FindDocumentSubWindow(document) == nullptr, interaction && !locked);
        // Released before the window is closed or destroyed, so that the lock plays no part in
        // what follows.
        if (locked)
            document->Unlock();
        if (!cancelled)
        {
            // Once shutdown is decided the window must accept the close and be fully transparent
            // at once, even where the document was left open.
            QVERIFY(window.Top()->close());
            QCOMPARE(window.Top()->windowOpacity(), 0.0);
        }
    }

    void titleDoubleClick_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("left") << int(Qt::LeftButton) << true;
        QTest::newRow("right") << int(Qt::RightButton) << false;
        QTest::newRow("middle") << int(Qt::MiddleButton) << false;
    }

    void titleDoubleClick()
    {
        QFETCH(int, button);
        QFETCH(bool, maximized);
        MainWindowFixture::Window window;
        // Emits the title bar's signal directly, which tests the window's reaction without mouse
        // events. A left double-click toggles, so the second one below has to restore the window;
        // the other buttons change nothing.
        emit window.Top()->TitleBar()->DoubleClicked(Qt::MouseButton(button));
        QCOMPARE(window.Top()->isMaximized(), maximized);
        if (maximized)
        {
            emit window.Top()->TitleBar()->DoubleClicked(Qt::LeftButton);
            QVERIFY(!window.Top()->isMaximized());
        }
    }

    void titleFollowsTheMainWindow()
    {
        MainWindowFixture::Window window;
        QCOMPARE(window.Top()->windowTitle(), QStringLiteral("Varnex"));
        // The top-level window takes over the new title whole and right away, as no events are
        // processed before the comparison.
        window.Main()->setWindowTitle(QStringLiteral("Varnex: x.png"));
        QCOMPARE(window.Top()->windowTitle(), QStringLiteral("Varnex: x.png"));
    }
};

VARNEX_TEST_MAIN(TestMainWindowFrame)
#include "tst_mainwindowframe.moc"
