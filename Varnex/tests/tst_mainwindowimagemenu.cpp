// The Image menu's canvas changes in the editor's own window with the built
// tool plug-in loaded, on a document with a turned text layer: each entry
// draws the text anew where the change puts it, at the size it gives it; the
// text drawn again from its parameters gives the very pixels the layer shows,
// and undo and redo give back each state exactly.
#include "MainWindowFixture.h"

#include "../../document/tests/TextLayerShown.h"

#include "KLDocumentModel.h"
#include "KLMdiSubWindow.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QItemSelectionModel>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QPushButton>

#include <memory>

namespace
{
// The entry of the Image menu or of one of its sub-menus with the text.
QAction* ImageMenuEntry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
    {
        if (action->text() == text)
            return action;
        if (action->menu())
        {
            if (QAction* inner = ImageMenuEntry(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}
} // namespace

class tst_MainWindowImageMenu : public QObject
{
    Q_OBJECT
private slots:
    // Each row: the entry, the undo text, the canvas change it makes of the
    // 200 x 120 canvas (the canvas size dialog is given a width of 150 and
    // keeps its middle anchor; the image size dialog a width of 100 pixels,
    // keeping the proportions), and the canvas after it.
    void canvasChangesDrawTheText_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("undoText");
        QTest::addColumn<QTransform>("change");
        QTest::addColumn<QSize>("canvas");
        QTest::newRow("image size") << QStringLiteral("Image size") << QStringLiteral("Resize image")
                                    << QTransform::fromScale(0.5, 0.5) << QSize(100, 60);
        QTest::newRow("rotate 90 clockwise") << QStringLiteral("Rotate 90 CW") << QStringLiteral("Rotate image 90 cw")
                                             << QTransform::fromTranslate(120, 0).rotate(90) << QSize(120, 200);
        QTest::newRow("rotate 90 anticlockwise")
            << QStringLiteral("Rotate 90 CCW") << QStringLiteral("Rotate image 90 ccw")
            << QTransform::fromTranslate(0, 200).rotate(-90) << QSize(120, 200);
        QTest::newRow("flip horizontal") << QStringLiteral("Flip Horizontal") << QStringLiteral("FlipH")
                                         << QTransform::fromTranslate(200, 0).scale(-1, 1) << QSize(200, 120);
        QTest::newRow("flip vertical") << QStringLiteral("Flip Vertical") << QStringLiteral("FlipV")
                                       << QTransform::fromTranslate(0, 120).scale(1, -1) << QSize(200, 120);
        QTest::newRow("canvas size") << QStringLiteral("Canvas size") << QStringLiteral("Canvas resize")
                                     << QTransform::fromTranslate(-25, 0) << QSize(150, 120);
    }

    void canvasChangesDrawTheText()
    {
        QFETCH(QString, entry);
        QFETCH(QString, undoText);
        QFETCH(QTransform, change);
        QFETCH(QSize, canvas);
        MainWindowFixture::PluginWindow window(QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS));
        QCOMPARE(window.PluginInfo(), QStringLiteral("Plugin OK."));

        KLDocumentInterface* document = window->MakeDocument(QSize(200, 120), QStringLiteral("text.png"), 0xFFE0D0B0u);
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
        const uint text = 1;
        TextLayerShown::SetText(document, text, QTransform().rotate(-8) * QTransform::fromTranslate(35.3, 60.6));
        VNDocumentView* view = window->Show(document);
        QVERIFY(view);
        const TextLayerShown::Shown before = TextLayerShown::Of(document, text);

        QMenu* menu = window->Menu(QStringLiteral("I&mage"));
        QVERIFY(menu);
        QAction* action = ImageMenuEntry(menu, entry);
        QVERIFY(action);
        QTRY_VERIFY(action->isEnabled());
        // The size dialogs are modal: each is answered once it shows. The
        // canvas size dialog's proportions are a check box, the image size
        // dialog keeps them.
        MainWindowFixture::ModalAnswerer answerer([canvas](QWidget* modal) {
            if (auto* keep = modal->findChild<QCheckBox*>(QStringLiteral("m_pConstrainProportions")))
                keep->setChecked(false);
            auto* width = modal->findChild<QDoubleSpinBox*>(QStringLiteral("m_pNewWidth"));
            QVERIFY(width);
            width->setValue(canvas.width());
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        action->trigger();
        KeloUndoStack* history = view->GetHistory();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), undoText);
        QCOMPARE(document->GetSize(), canvas);

        const TextLayerShown::Shown shown = TextLayerShown::Of(document, text);
        const QByteArray misplaced = TextLayerShown::Misplaced(before, change, shown);
        QVERIFY2(misplaced.isEmpty(), misplaced.constData());
        const QByteArray missized = TextLayerShown::Missized(before, change, shown);
        QVERIFY2(missized.isEmpty(), missized.constData());
        TextLayerShown::DrawAgain(document, text);
        const TextLayerShown::Shown again = TextLayerShown::Of(document, text);
        QVERIFY2(TextLayerShown::Same(again, shown),
                 TextLayerShown::Difference("drawn again", again, shown).constData());

        // Undo draws the text again from the transformation it had: the
        // pixels shown before, as its parameters draw it.
        history->undo();
        QCOMPARE(document->GetSize(), QSize(200, 120));
        const TextLayerShown::Shown undone = TextLayerShown::Of(document, text);
        QCOMPARE(undone.transformation, before.transformation);
        QVERIFY2(TextLayerShown::Same(undone, before),
                 TextLayerShown::Difference("undone", undone, before).constData());
        TextLayerShown::DrawAgain(document, text);
        const TextLayerShown::Shown undoneAgain = TextLayerShown::Of(document, text);
        QVERIFY2(TextLayerShown::Same(undoneAgain, undone),
                 TextLayerShown::Difference("undone, drawn again", undoneAgain, undone).constData());
        history->redo();
        const TextLayerShown::Shown redone = TextLayerShown::Of(document, text);
        QVERIFY2(TextLayerShown::Same(redone, shown), TextLayerShown::Difference("redone", redone, shown).constData());
    }
};

VARNEX_TEST_MAIN(tst_MainWindowImageMenu)
#include "tst_mainwindowimagemenu.moc"
