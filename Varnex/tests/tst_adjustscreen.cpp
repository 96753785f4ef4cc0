// Adjustments in the editor's own window on a real X screen (run under
// xvfb-run; skipped elsewhere), with the built image file, edit-tools and
// adjustments plug-ins loaded: a PNG opened through the window, Adjust >
// "Brightness Contrast  " with values typed, Ok, undo and redo; then a
// brightness/contrast adjustment layer made from the Layer menu. Around the
// dialogs: Tab moving the focus inside a dialog while it toggles the panels
// in the window, and the floating panels placed over the document area.
#include "MainWindowFixture.h"

#include "KLDialog.h"
#include "VNAdjustmentManager.h"
#include "KLDocumentModel.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "VNDocumentView.h"

#include <QtCore/QDir>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <memory>

namespace
{
// Returns layer 1 as one word per pixel, row by row, so two states can be compared with ==. In a
// 160 pixel wide document, pixel (5, 2) is at index 2 * 160 + 5 = 325.
QVector<quint32> AdjustScreenPixels(KLDocumentInterface* document)
{
    // Converting to one fixed format keeps the words comparable whatever format the layer image
    // comes in.
    const QImage image = document->GetLayerQImage(1, QRect(QPoint(0, 0), document->GetSize()))
                             .convertToFormat(QImage::Format_ARGB32);
    QVector<quint32> words;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            words << image.pixel(x, y);
    return words;
}

// Finds the view that shows the document, passing over views without a model; null if there is
// none.
VNDocumentView* AdjustScreenView(QWidget* window, KLDocumentInterface* document)
{
    for (VNDocumentView* view : window->findChildren<VNDocumentView*>())
        if (view->GetModel() && view->GetModel()->GetDocument() == document)
            return view;
    return nullptr;
}
// The editor's window with the three plug-ins loaded in the editor's order,
// under the adjustment registry the editor makes before it loads them. The
// documents and their adjustment sessions go before the plug-ins that made
// them, as when the editor quits.
class AdjustScreenStage
{
public:
    AdjustScreenStage()
    {
        // Settings are cleared before the window is made, so that it starts without values saved
        // by an earlier test.
        MainWindowFixture::ClearUserSettings();
        VNAdjustmentManager::InitInstance();
        m_window = std::make_unique<MainWindowFixture::Window>();
        for (const QString& file : m_plugins)
            VNApplication::LoadPlugin(file);
    }
    ~AdjustScreenStage()
    {
        // The window is reset by hand because members are destroyed after the destructor's body,
        // which would be after the plug-ins were unloaded.
        m_window.reset();
        VNApplication::UnloadPlugins(m_plugins);
        VNAdjustmentManager::ReleaseInstance();
    }

    bool Loaded() const
    {
        // The status is compared as text, so anything but "Plugin OK." for one of the plug-ins
        // makes the whole stage count as not loaded.
        for (const QString& file : m_plugins)
            if (VNApplication::GetErrorInfo(file) != QLatin1String("Plugin OK."))
                return false;
        return true;
    }

    MainWindowFixture::Window& Window() { return *m_window; }

    // A 160 x 120 PNG of a gradient, opened the way File > Open files opens
    // it; the colour profile questions take their defaults.
    KLDocumentInterface* OpenGradient()
    {
        // The channels stay within a byte: red reaches 159, green 119 * 2 = 238 and blue (159 +
        // 119) / 2 = 139. Red follows x and green follows y, so no two pixels of the picture share
        // a colour.
        QImage picture(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x, y * 2, (x + y) / 2));
        const QString png = QDir(QDir::tempPath()).filePath(QStringLiteral("adjust.png"));
        if (!picture.save(png))
            return nullptr;
        // The answerer is made before OpenFiles so that it is in place when a question comes up,
        // and it lives until this method returns. It expects the modal widgets it is given to be
        // KLDialog objects.
        MainWindowFixture::ModalAnswerer answerer([](QWidget* modal) { qobject_cast<KLDialog*>(modal)->Done(1); });
        m_window->Main()->OpenFiles({png});
        KLDocumentInterface* document = m_window->Main()->GetCurrentDocument();
        // The size check makes sure that the current document is the picture just opened;
        // otherwise the caller gets null, as it does when saving the PNG fails.
        return document && document->GetSize() == picture.size() ? document : nullptr;
    }

    // Makes the window the active one, for its keys.
    bool Activate()
    {
        // Activation is up to the window system and may take a while, so the result says whether
        // the window really became active. Key tests call this before sending shortcuts.
        m_window->Top()->activateWindow();
        return QTest::qWaitForWindowActive(m_window->Top());
    }

private:
    // This one list serves loading, the status check and unloading, so a plug-in added here takes
    // part in all three.
    const QStringList m_plugins{QStringLiteral(VARNEX_PLUGIN_ADJUSTMENTS), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
                                QStringLiteral(VARNEX_PLUGIN_IMAGEFILES)};
    std::unique_ptr<MainWindowFixture::Window> m_window;
};

// The adjustment dialog shown over the view.
KLDialog* AdjustScreenDialog(VNDocumentView* view)
{
    // Hidden dialogs are passed over, so one that was closed but still belongs to the view isn't
    // taken for the open one. Callers poll this, as null may just mean that the dialog isn't up
    // yet.
    for (KLDialog* dialog : view->findChildren<KLDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}
} // namespace

class tst_AdjustScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, not just this function.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
    }

    void brightnessContrastInTheWindow()
    {
        AdjustScreenStage stage;
        QVERIFY(stage.Loaded());
        KLDocumentInterface* document = stage.OpenGradient();
        QVERIFY(document);
        MainWindowFixture::Window& window = stage.Window();
        VNDocumentView* view = AdjustScreenView(window.Top(), document);
        QVERIFY(view);
        KeloUndoStack* history = view->GetHistory();
        const QVector<quint32> original = AdjustScreenPixels(document);

        // The two spaces at the end belong to the name. They tell this entry from the adjustment
        // layer entry used further down, which has none.
        const QList<QAction*> entries =
            MainWindowFixture::EntriesNamed(window.Bar()->actions(), QStringLiteral("Brightness Contrast  "));
        QCOMPARE(entries.size(), 1);
        QAction* entry = entries.first();
        // The entry may become enabled some time after the document opens, so this waits instead
        // of checking once.
        QTRY_VERIFY(entry->isEnabled());
        entry->trigger();
        KLDialog* dialog = nullptr;
        // The inner parentheses hold an assignment, not a comparison: the search is repeated until
        // it returns a dialog, which then stays in the variable.
        QTRY_VERIFY((dialog = AdjustScreenDialog(view)));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Brightness Contrast"));
        auto* brightness = dialog->findChild<QSpinBox*>(QStringLiteral("m_pBrightnessSpin"));
        // Selecting everything lets the typed digits replace the old value instead of being added
        // to it.
        brightness->selectAll();
        QTest::keyClicks(brightness, QStringLiteral("30"));
        QCOMPARE(brightness->value(), 30);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        // The result may arrive after the click returns. The undo entry and the release of the
        // document's lock are both awaited before the pixels are read.
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Brightness Contrast"));
        const QVector<quint32> adjusted = AdjustScreenPixels(document);
        QVERIFY(adjusted != original);
        // Undo has to bring back the exact original words and redo the exact adjusted ones; a
        // close match isn't enough.
        history->undo();
        QCOMPARE(AdjustScreenPixels(document), original);
        history->redo();
        QCOMPARE(AdjustScreenPixels(document), adjusted);

        // Layer > New adjustment layer > Brightness Contrast.
        const uint layers = document->GetLayersCount();
        const QList<QAction*> layerEntries =
            MainWindowFixture::EntriesNamed(window.Menu(QStringLiteral("&Layer"))->actions(),
                                            QStringLiteral("Brightness Contrast"));
        QCOMPARE(layerEntries.size(), 1);
        QAction* layerEntry = layerEntries.first();
        QTRY_VERIFY(layerEntry->isEnabled());
        layerEntry->trigger();
        QTRY_COMPARE(document->GetLayersCount(), layers + 1);
        // Layer 1 is now the adjustment layer, so AdjustScreenPixels, which reads layer 1, no
        // longer reads the picture at this point.
        QCOMPARE(document->GetLayerType(1u), KLDocumentInterface::AdjustmentLayer);
        // The two entries are the brightness change, redone above, and the new layer.
        QCOMPARE(history->count(), 2);
        history->undo();
        QTRY_COMPARE(document->GetLayersCount(), layers);
        history->redo();
        QTRY_COMPARE(document->GetLayersCount(), layers + 1);
    }
    void toneKeysInTheWindow()
    {
        AdjustScreenStage stage;
        QVERIFY(stage.Loaded());
        KLDocumentInterface* document = stage.OpenGradient();
        QVERIFY(document);
        VNDocumentView* view = AdjustScreenView(stage.Window().Top(), document);
        QVERIFY(view);
        KeloUndoStack* history = view->GetHistory();
        const QVector<quint32> original = AdjustScreenPixels(document);

        // Ctrl+U: the dialog, a hue, Ok; undo.
        QVERIFY(stage.Activate());
        // Keys go to the top window, as a user's would, so the shortcut itself is tested along
        // with the adjustment. The window has to be active for that, hence the Activate call
        // before it.
        QTest::keyClick(stage.Window().Top(), Qt::Key_U, Qt::ControlModifier);
        KLDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = AdjustScreenDialog(view)));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Hue Saturation"));
        dialog->findChild<QSpinBox*>(QStringLiteral("m_pHueSpin"))->setValue(90);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Hue Saturation"));
        QVERIFY(AdjustScreenPixels(document) != original);
        history->undo();
        QCOMPARE(AdjustScreenPixels(document), original);

        // Ctrl+I inverts the layer, alpha kept.
        QVERIFY(stage.Activate());
        QTest::keyClick(stage.Window().Top(), Qt::Key_I, Qt::ControlModifier);
        // Waiting for the count would prove nothing here: the undone hue entry is still on the
        // stack, and the new entry replaces it, so the count is 1 before and after. The text does
        // change.
        QTRY_COMPARE(history->undoText(), QStringLiteral("Invert"));
        QTRY_VERIFY(!document->GetLockState());
        // The expected words are worked out from the original by flipping the three colour bytes
        // and leaving the top byte, alpha, alone: 0xFF0A280F becomes 0xFFF5D7F0.
        QVector<quint32> inverted = original;
        for (quint32& word : inverted)
            word ^= 0x00FFFFFFu;
        QCOMPARE(AdjustScreenPixels(document), inverted);

        // The layers panel's mask entry "Invert".
        KLDocumentInterface::Image mask(160u, 120u);
        // The mask value sits in the alpha byte. Inverting 0x40 gives 0xFF - 0x40 = 0xBF with the
        // colour bytes still zero, which is the value checked below. The fill is uniform, so one
        // pixel in the middle can stand for the rest.
        mask.Fill(KLRGBA32i(0x40000000u));
        QVERIFY(document->CreateMask(1, mask, false));
        QAction* maskInvert = LayersWidget::GetInstance()->GetInvertMaskAction();
        QVERIFY(maskInvert);
        maskInvert->trigger();
        // The count goes from 1, the layer's Invert, to 2 with the mask's; making the mask
        // directly on the document adds no entry.
        QTRY_COMPARE(history->count(), 2);
        {
            // The read lock is held while the mask image is in use, and the block ends it straight
            // afterwards.
            KLDocumentLayerLockerForRead locker(document, 1);
            QCOMPARE(document->GetMaskImage(1)->GetColor(80, 60).argb, 0xBF000000u);
        }
    }

    void tabInADialogMovesTheFocus()
    {
        AdjustScreenStage stage;
        QVERIFY(stage.Loaded());
        KLDocumentInterface* document = stage.OpenGradient();
        QVERIFY(document);
        MainWindowFixture::Window& window = stage.Window();
        // Brings up the panels that the rest of the test watches; both must be visible at the
        // start, or their staying visible would show nothing.
        window.Main()->RestoreWindowState();
        auto* layers = window.Main()->findChild<QDockWidget*>(QStringLiteral("m_pLayersWidget"));
        auto* toolBox = window.Main()->findChild<QDockWidget*>(QStringLiteral("pToolBoxWidget"));
        QVERIFY(layers->isVisible());
        QVERIFY(toolBox->isVisible());

        const QList<QAction*> entries =
            MainWindowFixture::EntriesNamed(window.Bar()->actions(), QStringLiteral("Brightness Contrast  "));
        QCOMPARE(entries.size(), 1);
        QTRY_VERIFY(entries.first()->isEnabled());
        entries.first()->trigger();
        KLDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = AdjustScreenDialog(AdjustScreenView(window.Top(), document))));
        auto* brightness = dialog->findChild<QSpinBox*>(QStringLiteral("m_pBrightnessSpin"));
        dialog->activateWindow();
        // Focus can only be checked in an active window, so the dialog has to be active before the
        // spin box is given the focus.
        QVERIFY(QTest::qWaitForWindowActive(dialog->window()));
        brightness->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(brightness->hasFocus());
        // Runs once forwards and once backwards. Qt reports Shift+Tab as Key_Backtab, so the
        // second round sends that key together with the modifier.
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)})
        {
            // The focus is put back in each round, since the round before moved it away.
            brightness->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(brightness->hasFocus());
            QTest::keyClick(brightness, modifiers ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
            QWidget* focus = QApplication::focusWidget();
            // The focus must have left the spin box and still be inside the dialog, while both
            // panels stay as they were: the key was used by the dialog and didn't reach the
            // window's toggle.
            QVERIFY(focus && focus != brightness);
            QVERIFY(dialog->isAncestorOf(focus));
            QVERIFY(layers->isVisible());
            QVERIFY(toolBox->isVisible());
        }
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        // The dialog has to be gone before the same key is tried in the window.
        QTRY_VERIFY(!dialog->isVisible());

        // In the window itself Tab still hides the panels, and brings them back.
        QVERIFY(stage.Activate());
        QTest::keyClick(window.Top(), Qt::Key_Tab);
        // Only the first panel is waited for; the other must have changed by then, as one key
        // press switches both.
        QTRY_VERIFY(!layers->isVisible());
        QVERIFY(!toolBox->isVisible());
        QTest::keyClick(window.Top(), Qt::Key_Tab);
        QTRY_VERIFY(layers->isVisible());
        QVERIFY(toolBox->isVisible());
    }

    void floatingPanelsOverTheDocumentArea_data()
    {
        // The first row takes the panel where the window puts it at first; the second hides it,
        // moves it to the screen's corner and shows it again.
        QTest::addColumn<bool>("atScreenCorner");
        QTest::newRow("first start") << false;
        QTest::newRow("shown again from the screen's corner") << true;
    }
    void floatingPanelsOverTheDocumentArea()
    {
        QFETCH(bool, atScreenCorner);
        // No plug-ins are needed here, so the window is made without the stage. Clearing the
        // settings first keeps a saved panel position from deciding the outcome.
        MainWindowFixture::ClearUserSettings();
        MainWindowFixture::Window window;
        // The window starts away from the screen's corner, so a panel left at (0, 0) lies outside
        // it and fails the checks below.
        window.Top()->setGeometry(120, 90, 1000, 760);
        QVERIFY(QTest::qWaitForWindowExposed(window.Top()));
        window.Main()->RestoreWindowState();
        auto* style = window.Main()->findChild<QDockWidget*>(QStringLiteral("m_pStylePanel"));
        QTRY_VERIFY(style->isVisible());
        QVERIFY(style->isFloating());
        if (atScreenCorner)
        {
            style->hide();
            // The move happens while the panel is hidden, so showing it is the step that has to
            // bring it back over the document.
            style->move(0, 0);
            style->show();
        }
        QWidget* area = window.Main()->centralWidget();
        // The floating panel's geometry is in screen coordinates, so the central widget's
        // rectangle is mapped to the screen before the two are compared.
        const QRect areaOnScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
        // A y equal to the bar's height is the first row below it, which is why the check further
        // down accepts an equal value.
        const int barBottom = window.Bar()->mapToGlobal(QPoint(0, window.Bar()->height())).y();
        // The placing may follow the show a little later, so this is retried. The message gives
        // both rectangles, which a plain failure would not.
        QTRY_VERIFY2(areaOnScreen.contains(style->frameGeometry().topLeft()),
                     qPrintable(QStringLiteral("panel at %1,%2, area %3,%4 %5x%6")
                                    .arg(style->frameGeometry().x()).arg(style->frameGeometry().y())
                                    .arg(areaOnScreen.x()).arg(areaOnScreen.y())
                                    .arg(areaOnScreen.width()).arg(areaOnScreen.height())));
        QVERIFY(style->frameGeometry().top() >= barBottom);
        QVERIFY(window.Top()->frameGeometry().contains(style->frameGeometry().topLeft()));
        // The panel's right edge must stay within the window too; its bottom edge is not checked.
        QVERIFY(style->frameGeometry().right() <= window.Top()->frameGeometry().right());
    }
};

VARNEX_TEST_MAIN(tst_AdjustScreen)
#include "tst_adjustscreen.moc"
