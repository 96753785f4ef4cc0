// On an X server of its own (skipped under the offscreen platform): a window
// with the "A&djust" menu in its menu bar and the layers panel, a PNG read
// into a document: Ctrl+U opens hue and saturation, Ok records it, undo
// takes it back; Ctrl+I inverts the layer; the panel's mask entry "Invert"
// inverts the layer's mask.
#include "AdjustmentsDialogStage.h"
#include "AdjustmentsTestSupport.h"
#include "KLAdjustmentConstants.h"
#include "KLApplyLast.h"
#include "KLColorModelTransformations.h"
#include "KLHueSaturation.h"
#include "KLInvert.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "private/KLAdjustmentWidgetTiming.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

using namespace AdjustmentsTest;

namespace
{
// The pixels of a PNG file as a layer image.
Image KeysReadPng(const QString& path)
{
    // Format_ARGB32 stores one 32-bit word per pixel with unmultiplied alpha in the top byte,
    // which the cast to KLRGBA32i rows relies on. A file that cannot be read stays a null picture
    // of width and height 0, and the loop then copies no row.
    const QImage picture = QImage(path).convertToFormat(QImage::Format_ARGB32);
    Image image{unsigned(picture.width()), unsigned(picture.height())};
    // Rows go over one at a time, with a length in bytes: 160 pixels make 640.
    for (int y = 0; y < picture.height(); ++y)
        image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(picture.constScanLine(y)),
                     size_t(picture.width()) * 4);
    return image;
}
} // namespace

// One slot runs the whole scenario, and its stages build on each other: the layer is back at its
// original pixels before the inversion, and the history counts carry on from stage to stage.
class tst_ToneKeys : public QObject
{
    Q_OBJECT
private slots:
    void keysAndPanel()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("Needs a real X server (its own ctest entry runs it under xvfb-run).");
        KLAdjustmentWidgetTiming::SetProgressTimeout(100);
        // QVERIFY and QCOMPARE return from the slot when they fail, so the process-wide timeout is
        // put back by a guard and not by a last statement.
        auto restoreTiming = qScopeGuard([] { KLAdjustmentWidgetTiming::SetProgressTimeout(-1); });
        DocumentFixture documents;
        DialogStage stage;
        // QMenuBar does not take ownership of the menu, so the stage keeps it. Being in the
        // window's menu bar is what lets the shortcuts of the menu's actions answer keys sent to
        // the window.
        stage.window.menuBar()->addMenu(stage.menu.get());
        LayersWidget::InitInstance(&stage.window);
        // Locals are destroyed in reverse order: the adjustments go first, then the panel, then
        // the stage with the window the panel was given.
        auto releasePanel = qScopeGuard([] { LayersWidget::ReleaseInstance(); });

        auto hueSaturation = std::make_unique<KLHueSaturation>();
        auto invert = std::make_unique<KLInvert>();
        auto applyLast = std::make_unique<Adjustment::KLApplyLast>();
        // The casts give the braced list a single element type; without them the range-for could
        // not deduce one.
        for (KLImageAdjustment* adjustment : {static_cast<KLImageAdjustment*>(hueSaturation.get()),
                                              static_cast<KLImageAdjustment*>(invert.get()),
                                              static_cast<KLImageAdjustment*>(applyLast.get())})
        {
            adjustment->CreateActions();
            if (adjustment->GetFlags() & Adjustment::FlagDialog)
                adjustment->CreateBaseSession();
        }

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString png = folder.filePath(QStringLiteral("picture.png"));
        {
            // Red reaches 159 and green 238, but x + y reaches 278, hence the modulo, which makes
            // 278 into 22. The pixel at (80, 60) is 0xFF50788C.
            QImage picture(160, 120, QImage::Format_ARGB32);
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x)
                    picture.setPixel(x, y, qRgba(x, y * 2, (x + y) % 256, 255));
            QVERIFY(picture.save(png));
        }
        KLDocumentInterface* document = documents.Create();
        document->SetSize(QSize(160, 120));
        QVERIFY(document->AddLayer(QStringLiteral("picture.png"), KeysReadPng(png)));
        QVERIFY(stage.manager->AddDocument(document, png, QByteArray()));
        // The panel selection takes row 0, while the document calls below address the same layer
        // as 1.
        stage.SelectRows(document, {0});
        VNDocumentView* view = stage.ViewOf(document);
        KeloUndoStack* history = view->GetHistory();
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        const QVector<quint32> original = Pixels(DialogStage::LayerPixels(document, 1));

        // Ctrl+U: the dialog, a hue, Ok; undo.
        QTRY_VERIFY(hueSaturation->GetAction()->isEnabled());
        // The key is sent only once, and a disabled action ignores its shortcut, so the wait for
        // the enabled action has to come first.
        QTest::keyClick(&stage.window, Qt::Key_U, Qt::ControlModifier);
        QTRY_VERIFY(hueSaturation->GetDialog()->isVisible());
        KLDialog* dialog = hueSaturation->GetDialog();
        // The controls are found by object name, so renaming them in the form means changing these
        // strings too.
        dialog->findChild<QSpinBox*>(QStringLiteral("m_pHueSpin"))->setValue(90);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"))->button(QDialogButtonBox::Ok)->click();
        QTRY_COMPARE(history->count(), 1);
        // The pixels are read only after the document's lock has gone.
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), QStringLiteral("Hue Saturation"));
        // The expected pixels come from the transformation itself, so this checks that the dialog
        // passes hue 90 and leaves the other settings neutral, not the colour formula.
        const KLHueSaturationTransformation hue(90, 0, 0, false);
        QVector<quint32> adjusted = original;
        for (quint32& word : adjusted)
        {
            KLRGBA32i pixel(word);
            hue(pixel);
            word = pixel.argb;
        }
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), adjusted);
        history->undo();
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), original);

        // Ctrl+I on the layer.
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        QTRY_VERIFY(invert->GetAction()->isEnabled());
        QTest::keyClick(&stage.window, Qt::Key_I, Qt::ControlModifier);
        // One step again, not two: the inversion takes the place of the undone hue step. The count
        // cannot tell them apart, so the undo text is compared as well.
        QTRY_COMPARE(history->count(), 1);
        QCOMPARE(history->undoText(), QStringLiteral("Invert"));
        QVector<quint32> inverted = original;
        // The mask flips the three colour bytes and keeps alpha: 0xFF50788C becomes 0xFFAF8773.
        for (quint32& word : inverted)
            word ^= 0x00FFFFFFu;
        QCOMPARE(Pixels(DialogStage::LayerPixels(document, 1)), inverted);

        // The panel's mask entry "Invert".
        QVERIFY(document->CreateMask(1, Filled(160, 120, 0x40000000u), false));
        QAction* maskInvert = LayersWidget::GetInstance()->GetInvertMaskAction();
        QVERIFY(maskInvert);
        maskInvert->trigger();
        QTRY_COMPARE(history->count(), 2);
        {
            // The read lock lasts only for this block, around the access to the mask image.
            KLDocumentLayerLockerForRead locker(document, 1);
            // The mask's value sits in alpha: 0x40 is 64, and 255 - 64 = 191 is 0xBF. The mask was
            // filled evenly, so one pixel in the middle stands for it.
            QCOMPARE(PixelAt(*document->GetMaskImage(1), 80, 60), 0xBF000000u);
        }
        // Starting from false makes the check fail if the call leaves the variable untouched.
        bool type = false;
        document->GetMaskType(1, type);
        QVERIFY(type);
    }
};

VARNEX_TEST_MAIN(tst_ToneKeys)
#include "tst_tonekeys.moc"
