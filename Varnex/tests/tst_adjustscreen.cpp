// Adjustments in the editor's own window on a real X screen (run under
// xvfb-run; skipped elsewhere), with the built image file, edit-tools and
// adjustments plug-ins loaded: a PNG opened through the window, Adjust >
// "Brightness Contrast  " with values typed, Ok, undo and redo; then a
// brightness/contrast adjustment layer made from the Layer menu.
#include "MainWindowFixture.h"

#include "KLDialog.h"
#include "VNAdjustmentManager.h"
#include "KLDocumentModel.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace
{
QVector<quint32> AdjustScreenPixels(KLDocumentInterface* document)
{
    const QImage image = document->GetLayerQImage(1, QRect(QPoint(0, 0), document->GetSize()))
                             .convertToFormat(QImage::Format_ARGB32);
    QVector<quint32> words;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            words << image.pixel(x, y);
    return words;
}

// The entries of the menu bar's menus, their sub-menus included, with
// exactly this text.
QList<QAction*> AdjustScreenEntries(const QList<QAction*>& actions, const QString& text)
{
    QList<QAction*> found;
    for (QAction* action : actions)
    {
        if (action->text() == text)
            found << action;
        if (action->menu())
            found << AdjustScreenEntries(action->menu()->actions(), text);
    }
    return found;
}

VNDocumentView* AdjustScreenView(QWidget* window, KLDocumentInterface* document)
{
    for (VNDocumentView* view : window->findChildren<VNDocumentView*>())
        if (view->GetModel() && view->GetModel()->GetDocument() == document)
            return view;
    return nullptr;
}
} // namespace

class tst_AdjustScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
    }

    void brightnessContrastInTheWindow()
    {
        MainWindowFixture::ClearUserSettings();
        // The editor makes the adjustment registry before it loads plug-ins.
        VNAdjustmentManager::InitInstance();
        auto registry = qScopeGuard([] { VNAdjustmentManager::ReleaseInstance(); });
        MainWindowFixture::Window window;
        // In the order the editor loads its plug-in folder.
        const QStringList plugins{QStringLiteral(VARNEX_PLUGIN_ADJUSTMENTS), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
                                  QStringLiteral(VARNEX_PLUGIN_IMAGEFILES)};
        for (const QString& file : plugins)
        {
            VNApplication::LoadPlugin(file);
            QCOMPARE(VNApplication::GetErrorInfo(file), QStringLiteral("Plugin OK."));
        }
        // The documents and their adjustment sessions go before the plug-ins
        // that made them, as when the editor quits.
        auto unload = qScopeGuard([&window, plugins] {
            window.Destroy();
            VNApplication::UnloadPlugins(plugins);
        });

        // A PNG of a gradient, opened the way File > Open files opens it;
        // the colour profile questions take their defaults.
        QImage picture(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x, y * 2, (x + y) / 2));
        const QString png = QDir(QDir::tempPath()).filePath(QStringLiteral("adjust.png"));
        QVERIFY(picture.save(png));
        {
            MainWindowFixture::ModalAnswerer answerer(
                [](QWidget* modal) { qobject_cast<KLDialog*>(modal)->Done(1); });
            window.Main()->OpenFiles({png});
        }
        KLDocumentInterface* document = window.Main()->GetCurrentDocument();
        QVERIFY(document);
        QCOMPARE(document->GetSize(), picture.size());
        VNDocumentView* view = AdjustScreenView(window.Top(), document);
        QVERIFY(view);
        KeloUndoStack* history = view->GetHistory();
        const QVector<quint32> original = AdjustScreenPixels(document);

        const QList<QAction*> entries = AdjustScreenEntries(window.Bar()->actions(), QStringLiteral("Brightness Contrast  "));
        QCOMPARE(entries.size(), 1);
        QAction* entry = entries.first();
        QTRY_VERIFY(entry->isEnabled());
        entry->trigger();
        KLDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = view->findChild<KLDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Brightness Contrast"));
        auto* brightness = dialog->findChild<QSpinBox*>(QStringLiteral("m_pBrightnessSpin"));
        brightness->selectAll();
        QTest::keyClicks(brightness, QStringLiteral("30"));
        QCOMPARE(brightness->value(), 30);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Brightness Contrast"));
        const QVector<quint32> adjusted = AdjustScreenPixels(document);
        QVERIFY(adjusted != original);
        history->undo();
        QCOMPARE(AdjustScreenPixels(document), original);
        history->redo();
        QCOMPARE(AdjustScreenPixels(document), adjusted);

        // Layer > New adjustment layer > Brightness Contrast.
        const uint layers = document->GetLayersCount();
        const QList<QAction*> layerEntries =
            AdjustScreenEntries(window.Menu(QStringLiteral("&Layer"))->actions(), QStringLiteral("Brightness Contrast"));
        QCOMPARE(layerEntries.size(), 1);
        QAction* layerEntry = layerEntries.first();
        QTRY_VERIFY(layerEntry->isEnabled());
        layerEntry->trigger();
        QTRY_COMPARE(document->GetLayersCount(), layers + 1);
        QCOMPARE(document->GetLayerType(1u), KLDocumentInterface::AdjustmentLayer);
        QCOMPARE(history->count(), 2);
        history->undo();
        QTRY_COMPARE(document->GetLayersCount(), layers);
        history->redo();
        QTRY_COMPARE(document->GetLayersCount(), layers + 1);
    }
};

VARNEX_TEST_MAIN(tst_AdjustScreen)
#include "tst_adjustscreen.moc"
