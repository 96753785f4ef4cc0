// The levels and curves adjustments from their menu entries on documents in
// real views: the plug-in root puts their entries first in "A&djust", Ctrl+L
// and Ctrl+M open the dialog only while the entry is enabled, and Ok records
// the edited picture as one undo step named after the adjustment, undone and
// redone byte for byte.
#include "AdjustmentWidgetFixture.h"
#include "AdjustmentsDialogStage.h"
#include "ImageAdjustmentPlugin.h"
#include "KLCurvesTransformation.h"
#include "KLLevelsTransformations.h"
#include "KeloCustomSlider.h"
#include "KeloUndoStack.h"
#include "LevelsCurvesTestSupport.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSpinBox>

using namespace AdjustmentsTest;
using namespace LevelsCurvesTest;

namespace
{
// The dialog comes with the base session, so both the actions and that session must exist before a
// test triggers the entry. The caller owns the result.
std::unique_ptr<KLHistogramAdjustment> LCDialogAdjustment(const QString& kind)
{
    auto adjustment = Make(kind);
    adjustment->CreateActions();
    adjustment->CreateBaseSession();
    return adjustment;
}

// A dialog that was never made counts as closed, just as a hidden one does, so GetDialog may
// return null here.
bool LCDialogOpen(KLImageAdjustment& adjustment)
{
    return adjustment.GetDialog() && adjustment.GetDialog()->isVisible();
}

// The widget is found through the base session rather than through the dialog's children. The cast
// gives null if that session has no widget of this class.
KLAdjustmentWidget* LCDialogWidget(KLImageAdjustment& adjustment)
{
    return qobject_cast<KLAdjustmentWidget*>(adjustment.GetSessionWidget(Adjustment::BaseSessionID));
}

// The edit of the test in the dialog's widget, and the same on pixels by hand.
void LCDialogEdit(KLAdjustmentWidget* widget)
{
    // The widget's class picks the edit: a levels widget gets three values, and whatever else
    // comes in is treated as curves. Both edits must stay in step with LCDialogByHand, which
    // repeats the same numbers on the pixels.
    if (qobject_cast<KLLevelsWidget*>(widget))
    {
        // The channel is switched first because both values are meant for index 1, where
        // LCDialogByHand puts them. Set before the switch, they would belong to the channel shown
        // until then.
        widget->findChild<QComboBox*>(QStringLiteral("m_pChannel"))->setCurrentIndex(1);
        widget->findChild<QSpinBox*>(QStringLiteral("m_pLowInput"))->setValue(40);
        widget->findChild<QSpinBox*>(QStringLiteral("m_pHighOutput"))->setValue(200);
        return;
    }
    // Handle 0 at 30 corresponds to the curve point (30, 0) in LCDialogByHand.
    widget->findChild<KeloCustomSlider*>(QStringLiteral("m_pInputSlider"))->ChangeValue(0, 30);
}

// Computes the expected picture straight from the transformation classes, without dialog, session
// or undo stack, so that a fault in the dialog path can't hide in the expected values too. The
// words come in by reference and the result is a changed copy, which leaves the caller's original
// for the check after undo.
QVector<quint32> LCDialogByHand(const QString& kind, const QVector<quint32>& words)
{
    QVector<quint32> result = words;
    if (kind == QLatin1String("levels"))
    {
        // Only two entries differ from the defaults: input[1][0] is the low input of channel 1 and
        // output[1][1] its high output. Gamma and the other channels keep what Params starts with.
        KLLevelsWidget::Params params;
        params.input[1][0] = 40;
        params.output[1][1] = 200;
        const KLLevelsTransformation levels(params.input, params.output, params.gamma);
        for (quint32& word : result)
        {
            KLRGBA32i pixel(word);
            levels(pixel);
            word = pixel.argb;
        }
        return result;
    }
    KLCurvesWidget::Params params;
    // The whole curve is replaced by its two end points, the first one moved to x 30 and the last
    // one at (255, 255).
    params.curves[0] = {QPoint(30, 0), QPoint(255, 255)};
    const KLCurvesTransformation curves(params.curves);
    for (quint32& word : result)
    {
        KLRGBA32i pixel(word);
        curves(pixel);
        word = pixel.argb;
    }
    return result;
}
} // namespace

class tst_LevelsCurvesDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this pair around each test function and each data row. The cleanup also follows
    // a failed row, so the value 100 doesn't carry over to the next one.
    void init() { KLAdjustmentWidgetTiming::SetProgressTimeout(100); }
    void cleanup() { KLAdjustmentWidgetTiming::SetProgressTimeout(-1); }

    // The root builds both with their dialogs; their entries stand after
    // "Last adjustment" and before the separator of "Hue Saturation".
    void pluginRootEntries()
    {
        Fixture fixture;
        // The managers and the menu have to stand before CreatePlugins, as the entries checked
        // below are put into this menu while the plug-ins are built.
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        std::unique_ptr<QMenu> menu(VNMenuManager::CreateMenu(VNMenuManager::AdjustMenu, QStringLiteral("A&djust")));
        {
            // The inner block ends the container's life before the menu and the two managers go.
            ImageAdjustmentPlugin container;
            container.CreatePlugins();
            for (const QString& id : {Adjustment::LevelsID, Adjustment::CurvesID})
            {
                // The lookup by ID goes through the global manager, and the next check ties the
                // same object to this container.
                auto* adjustment =
                    qobject_cast<KLHistogramAdjustment*>(VNAdjustmentManager::GetInstance()->GetAdjustment(id));
                QVERIFY(adjustment);
                QVERIFY(container.GetPlugins().contains(adjustment));
                QVERIFY(adjustment->GetDialog());
                QCOMPARE(adjustment->GetDialog()->windowTitle(), adjustment->GetAdjustmentName());
            }
            QStringList texts;
            for (QAction* entry : menu->actions())
                texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
            // A missing "Levels" gives -1, which can't be greater than another index, so the check
            // below fails then as well.
            const int levels = texts.indexOf(QStringLiteral("Levels"));
            QVERIFY2(levels > texts.indexOf(QStringLiteral("Last adjustment")), qPrintable(texts.join(',')));
            QCOMPARE(texts.indexOf(QStringLiteral("Curves")), levels + 1);
            // QStringList::value gives an empty string past the end, so a menu that is too short
            // fails the comparison instead of reading out of range.
            QCOMPARE(texts.value(levels + 2), QStringLiteral("-"));
            QCOMPARE(texts.value(levels + 3), QStringLiteral("Hue Saturation"));
            QCOMPARE(menu->actions().at(levels)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
            QCOMPARE(menu->actions().at(levels + 1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
            // Releasing the plug-ins must also take them out of the global manager, so the same ID
            // finds nothing afterwards.
            container.ReleasePlugins();
            QVERIFY(!VNAdjustmentManager::GetInstance()->GetAdjustment(Adjustment::LevelsID));
        }
        menu.reset();
        VNMenuManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("levels") << "levels" << int(Qt::Key_L) << "Levels";
        QTest::newRow("curves") << "curves" << int(Qt::Key_M) << "Curves";
    }

    void shortcuts()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(QString, text);
        DocumentFixture documents;
        DialogStage stage;
        // The menu in the window's menu bar, as in the main window.
        stage.window.menuBar()->addMenu(stage.menu.get());
        stage.window.menuBar()->show();
        auto adjustment = LCDialogAdjustment(kind);
        QAction* action = static_cast<KLWidgetAdjustment*>(adjustment.get())->GetAction();
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), QKeySequence(int(Qt::CTRL) | key));
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
        // No document is open yet, so the entry starts disabled; opening one enables it.
        QVERIFY(!action->isEnabled());
        KLDocumentInterface* document = stage.Open(documents, QSize(64, 48));
        QVERIFY(document);
        QVERIFY(action->isEnabled());
        stage.window.activateWindow();
        // Key events count for shortcuts only in an active window. Without this wait the closed
        // dialog in the next step would prove nothing about the disabled entry.
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));

        // Without a selected layer the entry is off and the key does nothing.
        stage.SelectRows(document, {});
        QVERIFY(!action->isEnabled());
        QTest::keyClick(&stage.window, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(!LCDialogOpen(*adjustment));

        stage.SelectRows(document, {0});
        QVERIFY(action->isEnabled());
        // The same key now opens the dialog, which shows that the earlier key press failed because
        // of the entry's state and not for lack of delivery.
        QTest::keyClick(&stage.window, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(LCDialogOpen(*adjustment));
        QCOMPARE(adjustment->GetDialog()->windowTitle(), text);
        // The signal is emitted in place of a click on the button. Closing and unlocking may
        // finish later in the event loop, so both are polled before the locals are destroyed.
        emit LCDialogWidget(*adjustment)->Cancel();
        QTRY_VERIFY(!LCDialogOpen(*adjustment));
        QTRY_VERIFY(!document->GetLockState());
    }

    void okIsOneStep_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("levels") << "levels" << "Levels";
        QTest::newRow("curves") << "curves" << "Curves";
    }

    void okIsOneStep()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        DocumentFixture documents;
        DialogStage stage;
        auto adjustment = LCDialogAdjustment(kind);
        KLDocumentInterface* document = stage.Open(documents, QSize(300, 200));
        // Taken before the dialog opens, since the preview changes the layer's own pixels.
        const QVector<quint32> original = AdjustmentsTest::Pixels(DialogStage::LayerPixels(document, 1));
        QAction* action = static_cast<KLWidgetAdjustment*>(adjustment.get())->GetAction();
        action->trigger();
        QVERIFY(LCDialogOpen(*adjustment));
        KLAdjustmentWidget* widget = LCDialogWidget(*adjustment);
        LCDialogEdit(widget);
        const QVector<quint32> adjusted = LCDialogByHand(kind, original);
        // The preview reaches the layer before Ok and arrives with a delay, hence the polling. At
        // this point the history must still be empty: previewing records no step.
        QTRY_COMPARE(AdjustmentsTest::Pixels(DialogStage::LayerPixels(document, 1)), adjusted);
        KeloUndoStack* history = stage.ViewOf(document)->GetHistory();
        QCOMPARE(history->count(), 0);
        emit widget->Ok();
        QTRY_COMPARE(history->count(), 1);
        QTRY_VERIFY(!document->GetLockState());
        QCOMPARE(history->undoText(), text);
        // Ok must leave the pixels as previewed, neither applying the adjustment a second time nor
        // restoring the original.
        QCOMPARE(AdjustmentsTest::Pixels(DialogStage::LayerPixels(document, 1)), adjusted);
        history->undo();
        QCOMPARE(AdjustmentsTest::Pixels(DialogStage::LayerPixels(document, 1)), original);
        history->redo();
        QCOMPARE(AdjustmentsTest::Pixels(DialogStage::LayerPixels(document, 1)), adjusted);
    }
};

VARNEX_TEST_MAIN(tst_LevelsCurvesDialog)
#include "tst_levelscurvesdialog.moc"
