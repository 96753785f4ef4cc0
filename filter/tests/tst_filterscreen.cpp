// The built filter file in a window on a real X screen (xvfb-run): a PNG
// opened as a document, Filter > "Gaussian blur" reached through the menu bar
// with the keyboard, a radius typed, Ok clicked, then undo and redo. Under the
// offscreen platform the class skips: it needs a window manager's focus.
#include "FilterDialogStage.h"
#include "KLConvertImage.h"
#include "KeloUndoStack.h"
#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

using namespace FilterTest;

class tst_FilterScreen : public QObject
{
    Q_OBJECT
private slots:
    void pngThroughTheMenu()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
        DocumentFixture documents;
        DialogStage stage;
        KLOperationWidgetTiming::SetProgressTimeout(100);
        auto restoreTiming = qScopeGuard([] { KLOperationWidgetTiming::SetProgressTimeout(-1); });
        const QString file =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/plugins/filter.so"));
        VNApplication::LoadPlugin(file);
        QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        auto unload = qScopeGuard([file] { VNApplication::UnloadPlugins(QStringList{file}); });
        stage.window.menuBar()->addMenu(stage.menu.get());

        // A picture written as a PNG and read back, as a document of one layer.
        QImage picture(240, 160, QImage::Format_ARGB32);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                picture.setPixel(x, y, PatternWord(x, y) | 0xFF000000u);
        const QString png = QDir::temp().filePath(QStringLiteral("gaussian.png"));
        QVERIFY(picture.save(png, "PNG"));
        const QImage read(png);
        QVERIFY(!read.isNull());
        const Image layer = ConvertImage<QImage, Image>(read);
        KLDocumentInterface* document = documents.Create();
        document->SetSize(read.size());
        document->AddLayer(QStringLiteral("Background"), layer);
        QVERIFY(stage.manager->AddDocument(document, png, QByteArray("png")));
        stage.SelectRows(document, {0});
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));

        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        QAction* entry = nullptr;
        for (QAction* action : stage.menu->actions())
        {
            if (action->text() == QStringLiteral("Gaussian blur"))
                entry = action;
        }
        QVERIFY(entry);
        QTRY_VERIFY(entry->isEnabled());
        // Filter > Gaussian blur: the menu opened from the bar, the entry
        // chosen with the arrow keys and Return.
        stage.menu->setTitle(QStringLiteral("&Filter"));
        QTest::keyClick(&stage.window, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(stage.menu->isVisible());
        stage.menu->setActiveAction(entry);
        QTest::keyClick(stage.menu.get(), Qt::Key_Return);
        VNDocumentView* view = stage.ViewOf(document);
        KLDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = view->findChild<KLDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Gaussian blur"));
        auto* spin = dialog->findChild<QSpinBox*>();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("3"));
        QCOMPARE(spin->value(), 3);
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        KeloUndoStack* history = view->GetHistory();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Gaussian blur"));

        QReadWriteLock guard;
        bool stop = false;
        KLGaussianBlurProcessing processing(guard, stop);
        KLGaussianBlurProcessing::BlurData data;
        data.source = layer;
        data.radius = 3.0;
        const QVector<quint32> blurred = Pixels(processing.run(data));
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), blurred);
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);
        history->redo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), blurred);
    }
};

VARNEX_TEST_MAIN(tst_FilterScreen)
#include "tst_filterscreen.moc"
