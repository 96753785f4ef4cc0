// The gradient tool's shell: activation refused under another tool's view
// lock, the view cursor for each layer state, the published gradient, the
// stored settings, the type actions and buttons, the mirrored repeat and
// "Draw outside" controls, the tool-box button, and the line that follows
// the mouse on the shown view.
#include "GradientTestSupport.h"

#include "ControlNode.h"
#include "GeometryItem.h"
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

namespace GradientToolTest
{
using namespace GradientTest;

// What makes the layer state of a cursor row.
enum class GradientToolLayerState
{
    // The plain case: layer 1 of the two-layer document with no text, extra selection or lock
    // flags added. The other states are built by changing this one in cursor().
    Raster,
    TwoLayers,
    TextLayer,
    TextLayerMask,
    PixelsLocked,
    AllLocked,
    TransparencyLocked
};
} // namespace GradientToolTest

// The macro has to stand at global scope, outside the namespace, and before the type is used in
// addColumn and QFETCH. That is why the namespace is closed above and opened again below.
Q_DECLARE_METATYPE(GradientToolTest::GradientToolLayerState)

namespace GradientToolTest
{
class tst_GradientTool : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        UseUserFolder(m_folder);
    }

    // SetActivated reports success, so the refusal shows as false. A refused call must leave
    // nothing behind: the tool stays inactive and holds no scene. The lock is taken for a foreign
    // owner, and the same owner has to release it before activation can work. Deactivation returns
    // true as well and drops the scene again.
    void activationUnderAViewLock()
    {
        GradientBench b;
        QObject other;
        QVERIFY(b.handle.Lock(&other));
        QVERIFY(!b.tool->SetActivated(true));
        QVERIFY(!b.tool->IsActivated());
        QVERIFY(!b.d->m_canvasScene);
        QVERIFY(b.handle.Unlock(&other));
        QVERIFY(b.tool->SetActivated(true));
        QVERIFY(b.tool->IsActivated());
        QCOMPARE(b.d->m_canvasScene.data(), b.Scene());
        QVERIFY(b.tool->SetActivated(false));
        QVERIFY(!b.d->m_canvasScene);
    }

    void cursor_data()
    {
        // A bitmap cursor means that the tool can draw here, the forbidden cursor that it can't. A
        // text layer refuses the gradient but its mask takes it, and a transparency lock alone
        // does not forbid drawing, unlike a lock on the pixels or on everything.
        QTest::addColumn<GradientToolLayerState>("state");
        QTest::addColumn<int>("shape");
        QTest::newRow("raster layer") << GradientToolLayerState::Raster << int(Qt::BitmapCursor);
        QTest::newRow("two layers") << GradientToolLayerState::TwoLayers << int(Qt::ForbiddenCursor);
        QTest::newRow("text layer") << GradientToolLayerState::TextLayer << int(Qt::ForbiddenCursor);
        QTest::newRow("text layer's mask") << GradientToolLayerState::TextLayerMask << int(Qt::BitmapCursor);
        QTest::newRow("pixels locked") << GradientToolLayerState::PixelsLocked << int(Qt::ForbiddenCursor);
        QTest::newRow("everything locked") << GradientToolLayerState::AllLocked << int(Qt::ForbiddenCursor);
        QTest::newRow("transparency locked") << GradientToolLayerState::TransparencyLocked << int(Qt::BitmapCursor);
    }
    void cursor()
    {
        QFETCH(GradientToolLayerState, state);
        QFETCH(int, shape);
        GradientBench b(QSize(40, 30), {0xFF406080u, 0xFF102030u});
        // Read before activation, since the tool replaces the cursor from then on. It is the value
        // expected after leaving.
        const Qt::CursorShape own = b.View()->cursor().shape();
        if (state == GradientToolLayerState::TextLayer || state == GradientToolLayerState::TextLayerMask)
            QVERIFY(b.Document()->CreateTextLayer(QStringLiteral("Text"), 1));
        QVERIFY(b.tool->SetActivated(true));
        // The second argument picks the mask of layer 1 in place of its content, which is the one
        // difference between the two text rows.
        b.Pick(1, state == GradientToolLayerState::TextLayerMask);
        // Select without a clear flag adds this row to the one Pick chose, so that both layers end
        // up selected.
        if (state == GradientToolLayerState::TwoLayers)
            b.View()->GetLayerSelection()->select(b.View()->GetModel()->index(1, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // One lock bit for each locked state. The states without a lock get 0 and skip
        // SetLockFlags below.
        const uint flags = state == GradientToolLayerState::PixelsLocked  ? 0x2u
                           : state == GradientToolLayerState::AllLocked   ? 0x8u
                           : state == GradientToolLayerState::TransparencyLocked ? 0x1u
                                                                           : 0u;
        if (flags != 0)
            QVERIFY(b.Document()->SetLockFlags(1, flags));
        // Called directly, so the test checks how a state maps to a cursor and does not depend on
        // which change triggers a refresh.
        b.d->UpdateCursor();
        QCOMPARE(int(b.View()->cursor().shape()), shape);
        // Leaving gives the view its own cursor back.
        QVERIFY(b.tool->SetActivated(false));
        QCOMPARE(b.View()->cursor().shape(), own);
    }

    void deactivationPublishesTheGradient_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("published");
        // Qt has no rectangular gradient class, so type 2 is published as a linear one. The other
        // three have a direct counterpart.
        QTest::newRow("linear") << 0 << int(QGradient::LinearGradient);
        QTest::newRow("circular") << 1 << int(QGradient::RadialGradient);
        QTest::newRow("rectangular as linear") << 2 << int(QGradient::LinearGradient);
        QTest::newRow("angle") << 3 << int(QGradient::ConicalGradient);
    }
    void deactivationPublishesTheGradient()
    {
        QFETCH(int, type);
        QFETCH(int, published);
        GradientBench b;
        VNApplication::SetBackground(QColor(10, 20, 30));
        // Red is only a decoy: both flags are set on that stop, so the published colour must be
        // the background 10, 20, 30 set above. The blue stop carries no flags and must come
        // through unchanged.
        b.d->m_gradients = {{GradientStop(0.0, Qt::red, true, true), GradientStop(1.0, Qt::blue)}};
        b.d->m_toolBarForm->m_pGradientTBTypeCombo->setCurrentIndex(type);
        QVERIFY(b.tool->SetActivated(true));
        QVERIFY(b.tool->SetActivated(false));
        const QGradient* gradient = VNApplication::GetGradient().gradient();
        QVERIFY(gradient);
        QCOMPARE(int(gradient->type()), published);
        // A stop with both flags shows the background colour.
        const QGradientStops expected{{0.0, QColor(10, 20, 30)}, {1.0, QColor(Qt::blue)}};
        QCOMPARE(gradient->stops(), expected);
    }

    void settingsDefaultsAndRoundTrip()
    {
        // Nothing stored yet.
        QTemporaryDir fresh;
        UseUserFolder(fresh);
        {
            // The inner scope destroys this bench before the second one is built. What the second
            // bench shows after LoadSettings therefore comes from the stored settings and not from
            // a live object.
            GradientBench b;
            b.tool->LoadSettings();
            QCOMPARE(b.d->m_gradientType, 0);
            QVERIFY(b.d->m_typeActions[0]->isChecked());
            QCOMPARE(b.d->m_toolBarForm->m_pGradientTBRepeatSpin->value(), 1);
            QVERIFY(b.d->m_toolBarForm->m_pGradientTBDrawOutsideCheck->isChecked());
            QVERIFY(!b.tool->GetActivateAction()->IsChecked());
            QVERIFY(!b.tool->IsActivated());

            // Every value moves away from its default (type 0 to 3, repeat 1 to 4, the check box
            // to off, the tool to active). A value that was not stored would fall back to its
            // default and fail below.
            b.d->m_typeActions[3]->trigger();
            b.d->m_toolBarForm->m_pGradientTBRepeatSpin->setValue(4);
            b.d->m_toolBarForm->m_pGradientTBDrawOutsideCheck->setChecked(false);
            QVERIFY(b.Activate());
            b.tool->SaveSettings();
        }
        GradientBench b;
        b.tool->LoadSettings();
        QCOMPARE(b.d->m_gradientType, 3);
        QVERIFY(b.d->m_typeActions[3]->isChecked());
        QCOMPARE(b.d->m_toolBarForm->m_pGradientTBRepeatSpin->value(), 4);
        QVERIFY(!b.d->m_toolBarForm->m_pGradientTBDrawOutsideCheck->isChecked());
        // The active state is stored too: LoadSettings alone activates the tool again, and its
        // action and tool button follow.
        QVERIFY(b.tool->GetActivateAction()->IsChecked());
        QVERIFY(b.d->m_toolButton->isChecked());
        QVERIFY(b.tool->IsActivated());
    }

    void typeControls_data()
    {
        // The text either starts with "action" and ends in the index of a menu action, or is the
        // object name of a button in the tool widget. A name used here must exist there, because
        // the lookup result is clicked without a check.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("type");
        QTest::newRow("angle action of the menu") << "action 3" << 3;
        QTest::newRow("circular action of the menu") << "action 1" << 1;
        QTest::newRow("rectangular button") << "m_pGradientOptRectGradientBtn" << 2;
        QTest::newRow("circle button") << "m_pGradientOptCircleGradientBtn" << 1;
    }
    void typeControls()
    {
        QFETCH(QString, control);
        QFETCH(int, type);
        GradientBench b;
        if (control.startsWith(QLatin1String("action")))
        {
            // The last character is the index, so "action 3" gives 3. This works for single
            // digits, which is enough for the type actions.
            QAction* action = b.d->m_typeActions[size_t(control.right(1).toInt())];
            action->trigger();
            // A triggered action also becomes the default of the tool button, and it is the one
            // action left checked.
            QCOMPARE(b.d->m_toolButton->defaultAction(), action);
            for (QAction* other : b.d->m_typeActions)
                QCOMPARE(other->isChecked(), other == action);
        }
        else
        {
            b.d->m_toolWidget->findChild<QPushButton*>(control)->click();
        }
        QCOMPARE(b.d->m_gradientType, type);
    }

    // The repeat count lives in three controls: a spin box on the toolbar, and a spin box and a
    // slider in the tool widget. Each is changed in turn with a new value (5, 7, 3), so a control
    // that failed to follow would still show the previous number.
    void mirroredControls()
    {
        GradientBench b;
        GradientToolbarForm& bar = *b.d->m_toolBarForm;
        GradientToolWidgetForm& widget = *b.d->m_toolWidgetForm;
        bar.m_pGradientTBRepeatSpin->setValue(5);
        QCOMPARE(widget.m_pGradientOptRepeatSpin->value(), 5);
        QCOMPARE(widget.m_pGradientOptRepeatSlider->value(), 5);
        widget.m_pGradientOptRepeatSpin->setValue(7);
        QCOMPARE(bar.m_pGradientTBRepeatSpin->value(), 7);
        widget.m_pGradientOptRepeatSlider->setValue(3);
        QCOMPARE(bar.m_pGradientTBRepeatSpin->value(), 3);
        bar.m_pGradientTBDrawOutsideCheck->setChecked(false);
        QVERIFY(!widget.m_pGradientOptDrawOutsideCheck->isChecked());
        widget.m_pGradientOptDrawOutsideCheck->setChecked(true);
        QVERIFY(bar.m_pGradientTBDrawOutsideCheck->isChecked());
        // Opacity is linked inside the tool widget alone, between its slider and its spin box.
        widget.m_pGradientOptOpacitySlider->setValue(40);
        QCOMPARE(widget.m_pGradientOptOpacitySpin->value(), 40);
        // The last change to "Draw outside" switched it on, which the tool holds as mode 1.
        QCOMPARE(b.d->m_outsideMode, 1);
    }

    void formsAndButton()
    {
        GradientBench b;
        QCOMPARE(b.d->m_toolBar->windowTitle(), QStringLiteral("Gradient toolbar"));
        QCOMPARE(b.d->m_toolWidget->windowTitle(), QStringLiteral("Gradient tool"));
        QCOMPARE(b.d->m_toolBarForm->m_pGradientTBTypeCombo->count(), 4);
        QCOMPARE(b.d->m_toolBarForm->m_pGradientTBTypeCombo->itemText(3), QStringLiteral("Angle gradient"));
        QCOMPARE(b.d->m_toolWidgetForm->m_pGradientOptOpacitySpin->value(), 100);
        QCOMPARE(b.d->m_toolButton->defaultAction(), b.d->m_typeActions[0]);
        QCOMPARE(b.d->m_toolButton->menu(), b.d->m_typeMenu);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        b.tool->AttachToolBox(box);
        // Attaching reparents the button to the box. The cast is needed because QCOMPARE wants
        // both sides to have the same type.
        QCOMPARE(b.d->m_toolButton->parentWidget(), static_cast<QWidget*>(box));
    }

    void lineFollowsTheMouse()
    {
        GradientBench b;
        b.Pick(1);
        QVERIFY(b.Activate());
        // The press creates the line, locks the document and blocks changes until the drag has
        // been applied. The half coordinates aim at pixel centres.
        b.shown->Press(QPointF(50.5, 60.5));
        QVERIFY(b.d->m_lineItem);
        QVERIFY(!b.d->IsAllowChange());
        QVERIFY(b.Document()->GetLockState());
        b.shown->Move(QPointF(150.5, 80.5));
        const QList<ControlNode*> nodes = b.d->m_lineItem->controlNodes();
        QCOMPARE(nodes.size(), 2);
        for (ControlNode* node : nodes)
        {
            // Node positions are relative to the line item, so they are mapped to the scene before
            // they are compared with mouse points.
            const QPointF at = b.d->m_lineItem->mapToScene(node->pos());
            // The node tagged 0 is the end under the mouse and must be at 150.5, 80.5. The other
            // stays at the press point 50.5, 60.5. The order of the list does not matter, and an
            // error below one unit is accepted.
            const bool follows = node->data(0).toInt() == 0;
            QVERIFY2(QLineF(at, follows ? QPointF(150.5, 80.5) : QPointF(50.5, 60.5)).length() < 1.0,
                     qPrintable(QStringLiteral("%1 %2").arg(at.x()).arg(at.y())));
        }
        b.shown->Release(QPointF(150.5, 80.5));
        QVERIFY(!b.d->m_lineItem);
        // The line is gone right after the release, but the gradient may still be in the making.
        // The undo count and the end of the block can be checked only once the bench is idle.
        QVERIFY(b.WaitIdle());
        QCOMPARE(b.Stack()->count(), 1);
        QVERIFY(b.d->IsAllowChange());
    }

private:
    // QTemporaryDir deletes its folder when destroyed. As a member it lasts as long as the test
    // object, so the folder set in initTestCase remains for the tests that follow.
    QTemporaryDir m_folder;
};
} // namespace GradientToolTest

using GradientToolTest::tst_GradientTool;

// The macro gets the bare class name at global scope, which resolves through the using declaration
// above.
VARNEX_TEST_MAIN_WITH_SETUP(tst_GradientTool, GradientTest::UseEditorApplication)
#include "tst_gradienttool.moc"
