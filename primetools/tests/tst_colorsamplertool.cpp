// The colour sampler over a shown document, driven by the mouse on the view's
// window: presses that add points or reach markers, marker drags and their
// commands with undo, drags cut short, "Clear", the display formats, the
// marker colours, the sample radius and the sample list.
#include "ControlNode.h"
#include "KLColorSampleDelegate.h"
#include "KLColorSampleModel.h"
#include "KeloUndoStack.h"
#include "PushFailureTestSupport.h"
#include "ViewToolMouseSupport.h"
#include "colorpickerprivate/ColorSampler_p.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

namespace ColorSamplerToolTest
{
using ViewToolMouse::Centre;

// Combines the shown 64 x 48 document with the sampler tool and gives short access to what the
// tests compare: the points in the model, the markers in the scene and the commands on the undo
// stack. The accessors look everything up anew, so they stay right after undo or a removal.
struct SamplerBench : ViewToolMouse::ToolBench<ColorSamplerPrivate>
{
    explicit SamplerBench(const QList<quint32>& colours = {0xFF406080u})
        : ToolBench(QSize(64, 48), colours)
    {
    }
    KLColorSampleModel* Model() const { return shown->document->GetColorSamples(); }
    KeloUndoStack* Stack() const { return shown->View()->GetHistory(); }
    // In model order, so a comparison with a list also checks which row a point is in.
    QList<QPoint> Points() const
    {
        QList<QPoint> points;
        for (int row = 0; row < Model()->rowCount(); ++row)
            points << Model()->GetPoint(row);
        return points;
    }
    QList<ControlNode*> Markers() const
    {
        QList<ControlNode*> markers;
        // Ascending order goes from the bottom of the stack to the top, so last() is the topmost
        // marker; drags() compares that one with the last point. The type check is what makes the
        // static_cast valid, since the scene holds other kinds of items too.
        for (QGraphicsItem* item : shown->Scene()->items(Qt::AscendingOrder))
        {
            if (item->type() == ControlNode::Type)
                markers << static_cast<ControlNode*>(item);
        }
        return markers;
    }
    QToolButton* ClearButton() const { return tool->GetToolBar()->findChild<QToolButton*>(QStringLiteral("m_pClearBtn")); }
    QComboBox* SizeBox() const { return tool->GetToolBar()->findChild<QComboBox*>(QStringLiteral("m_pSampleSizeCmb")); }
    QListView* List() const { return tool->GetToolWidget()->findChild<QListView*>(QStringLiteral("m_pSampleListView")); }
    // Press and release on the same pixel centre. On a marker this is a drag without movement,
    // which must leave the points alone.
    void Click(const QPoint& pixel, Qt::MouseButton button = Qt::LeftButton)
    {
        shown->Press(Centre(pixel.x(), pixel.y()), Qt::NoModifier, button);
        shown->Release(Centre(pixel.x(), pixel.y()), Qt::NoModifier, button);
    }
    bool Locked() const { return shown->document->GetLockState(); }
    // Triggering an action from code does not close its menu. A menu left open would take the next
    // mouse events and make later popup checks succeed wrongly.
    void ClosePopup()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
};
} // namespace ColorSamplerToolTest

using ColorSamplerToolTest::SamplerBench;
using ViewToolMouse::Centre;

// Mouse events go through the view's window, so each test covers the way from a press to the
// model, the markers and the undo stack. The lock state is checked alongside, as a drag holds the
// document's lock and must give it back however it ends.
class tst_ColorSamplerTool : public QObject
{
    Q_OBJECT
private slots:
    void forms()
    {
        SamplerBench bench;
        QWidget* bar = bench.tool->GetToolBar();
        QCOMPARE(bar->objectName(), QStringLiteral("ColorSamplerToolBar"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("Color sampler toolbar"));
        // There are no points yet, so there is nothing to clear.
        QVERIFY(!bench.ClearButton()->isEnabled());
        QCOMPARE(bench.tool->GetToolWidget()->windowTitle(), QStringLiteral("Color sampler"));
        QCOMPARE(bench.tool->GetName(), QStringLiteral("Color sampler tool"));
        QVERIFY(!bench.tool->GetToolButton());
        QVERIFY(bench.Activate());
        QCOMPARE(bench.shown->View()->cursor().hotSpot(), QPoint(8, 7));
        QCOMPARE(bench.List()->model(), static_cast<QAbstractItemModel*>(bench.Model()));
    }

    // "points" is the total after two clicks, the first of which is made at 10, 10 in each case.
    // In a document of 64 x 48 the last pixel is 63, 47, and column 64 is the first one outside.
    void presses_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("menu");
        QTest::newRow("last column and row") << QPoint(63, 47) << int(Qt::LeftButton) << 2 << false;
        QTest::newRow("one beyond") << QPoint(64, 47) << int(Qt::LeftButton) << 1 << false;
        QTest::newRow("left on a marker") << QPoint(10, 10) << int(Qt::LeftButton) << 1 << false;
        QTest::newRow("right on a marker") << QPoint(10, 10) << int(Qt::RightButton) << 1 << true;
        QTest::newRow("right on empty canvas") << QPoint(30, 30) << int(Qt::RightButton) << 1 << false;
    }
    void presses()
    {
        QFETCH(QPoint, pixel);
        QFETCH(int, button);
        QFETCH(int, points);
        QFETCH(bool, menu);
        SamplerBench bench;
        QVERIFY(bench.Activate());
        // The starting state for all rows: one point, its marker and an enabled "Clear".
        bench.Click(QPoint(10, 10));
        QCOMPARE(bench.Points(), QList<QPoint>{QPoint(10, 10)});
        QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Add sample point"));
        QCOMPARE(bench.Markers().size(), 1);
        QCOMPARE(bench.Markers().first()->scenePos(), Centre(10, 10));
        QVERIFY(bench.ClearButton()->isEnabled());
        bench.Click(pixel, Qt::MouseButton(button));
        QCOMPARE(bench.Model()->rowCount(), points);
        QCOMPARE(bench.Markers().size(), points);
        QCOMPARE(QApplication::activePopupWidget() != nullptr, menu);
        if (menu)
        {
            // The actions are reached by position: 0 deletes the sample, 1 is RGB and 2 is CMYK.
            // The format already in use is the disabled one.
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QCOMPARE(popup->actions().size(), 3);
            // Shown in RGB: "RGB" off, "CMYK" on.
            QVERIFY(!popup->actions().at(1)->isEnabled());
            QVERIFY(popup->actions().at(2)->isEnabled());
            // Changing the display format is no undo step, so this count must still hold after the
            // trigger.
            const int commands = bench.Stack()->count();
            popup->actions().at(2)->trigger();
            bench.ClosePopup();
            QCOMPARE(int(bench.Model()->GetDisplayFormat(0)), 1);
            QCOMPARE(bench.Stack()->count(), commands);
            // Shown in CMYK: the other way round; "Delete sample" removes it.
            bench.Click(QPoint(10, 10), Qt::RightButton);
            // Fetched again because the second right click opens a menu of its own; the earlier
            // pointer must not be used any more.
            popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(popup);
            QVERIFY(popup->actions().at(1)->isEnabled());
            QVERIFY(!popup->actions().at(2)->isEnabled());
            popup->actions().at(0)->trigger();
            bench.ClosePopup();
            QCOMPARE(bench.Model()->rowCount(), 0);
            QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Remove sample point"));
            QVERIFY(!bench.ClearButton()->isEnabled());
        }
        // Neither a plain click nor a menu may leave the document locked.
        QVERIFY(!bench.Locked());
    }

    // An empty command text means that the drag must not add a step to the undo stack.
    void drags_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<QPoint>>("after");
        QTest::newRow("other pixel") << QPoint(20, 15) << QStringLiteral("Move sample point")
                                     << QList<QPoint>{QPoint(5, 5), QPoint(20, 15)};
        QTest::newRow("start pixel") << QPoint(10, 10) << QString() << QList<QPoint>{QPoint(5, 5), QPoint(10, 10)};
        // Column 70 lies beyond the 64 columns, and letting go there removes the point instead of
        // moving it.
        QTest::newRow("off the document") << QPoint(70, 10) << QStringLiteral("Remove sample point")
                                          << QList<QPoint>{QPoint(5, 5)};
    }
    // The second of two points is dragged, so the test also shows that the other one keeps its
    // place and its row.
    void drags()
    {
        QFETCH(QPoint, to);
        QFETCH(QString, command);
        QFETCH(QList<QPoint>, after);
        SamplerBench bench;
        QVERIFY(bench.Activate());
        bench.Click(QPoint(5, 5));
        bench.Click(QPoint(10, 10));
        const int commands = bench.Stack()->count();
        bench.shown->Press(Centre(10, 10));
        QVERIFY(bench.Locked());
        // A stop on the way that differs from both the start and each target, so that live updates
        // and the final position can be told apart.
        bench.shown->Move(Centre(14, 12));
        // The sample follows live.
        QCOMPARE(bench.Model()->GetPoint(1), QPoint(14, 12));
        bench.shown->Move(Centre(to.x(), to.y()));
        bench.shown->Release(Centre(to.x(), to.y()));
        QVERIFY(!bench.Locked());
        QCOMPARE(bench.Points(), after);
        QCOMPARE(bench.Markers().size(), after.size());
        QCOMPARE(bench.Markers().last()->scenePos(), Centre(after.last().x(), after.last().y()));
        // Back on the start pixel the model has changed in between, but the net move is nothing.
        if (command.isEmpty())
        {
            QCOMPARE(bench.Stack()->count(), commands);
            return;
        }
        // The whole drag is one command, although the sample moved more than once.
        QCOMPARE(bench.Stack()->count(), commands + 1);
        QCOMPARE(bench.Stack()->undoText(), command);
        // One undo returns to where the drag began, 10, 10, and not to the stop at 14, 12. For the
        // removed point it also brings back the marker.
        bench.Stack()->undo();
        QCOMPARE(bench.Points(), (QList<QPoint>{QPoint(5, 5), QPoint(10, 10)}));
        QCOMPARE(bench.Markers().size(), 2);
    }

    void dragsCutShort_data()
    {
        QTest::addColumn<int>("cut");
        QTest::newRow("deactivation") << 0;
        QTest::newRow("view change") << 1;
        QTest::newRow("sample gone") << 2;
    }
    // A drag may end without a release: the tool is switched off, the view is replaced or the
    // sample disappears. In each case the lock must go, no command may be added and the tool must
    // remain usable.
    void dragsCutShort()
    {
        QFETCH(int, cut);
        SamplerBench bench;
        // A second view, needed as the target of the view change.
        ViewToolMouse::ShownView other(bench.fixture, QSize(64, 48));
        QVERIFY(bench.Activate());
        bench.Click(QPoint(10, 10));
        bench.Click(QPoint(30, 30));
        const int commands = bench.Stack()->count();
        bench.shown->Press(Centre(10, 10));
        bench.shown->Move(Centre(20, 20));
        QVERIFY(bench.Locked());
        if (cut == 0)
            QVERIFY(bench.tool->SetActivated(false));
        else if (cut == 1)
            bench.Retarget(other.widget.get());
        else
            bench.Model()->RemovePoint(0);
        // The lock is gone as soon as the drag is cut, not when the button is let go.
        QVERIFY(!bench.Locked());
        // The release still arrives after the cut and must find no drag to finish.
        bench.shown->Release(Centre(20, 20));
        QVERIFY(!bench.Locked());
        QCOMPARE(bench.Stack()->count(), commands);
        // The first two cuts put the sample back from 20, 20 to 10, 10. In the third the dragged
        // sample itself was row 0 and is gone, so the other one is left.
        if (cut == 2)
            QCOMPARE(bench.Points(), QList<QPoint>{QPoint(30, 30)});
        else
            QCOMPARE(bench.Points(), (QList<QPoint>{QPoint(10, 10), QPoint(30, 30)}));
        // The shortcuts are back: a later drag locks and unlocks again.
        bench.Retarget(bench.shown->widget.get());
        if (cut == 0)
            QVERIFY(bench.tool->SetActivated(true));
        // The marker at 30, 30 survives all three cuts, so it can serve for the later drag.
        bench.shown->Press(Centre(30, 30));
        QVERIFY(bench.Locked());
        bench.shown->Release(Centre(30, 30));
        QVERIFY(!bench.Locked());
    }

    void clear_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("with points") << 3;
        QTest::newRow("without points") << 0;
    }
    void clear()
    {
        QFETCH(int, points);
        SamplerBench bench;
        QVERIFY(bench.Activate());
        for (int i = 0; i < points; ++i)
            bench.Click(QPoint(5 + 10 * i, 5));
        const int commands = bench.Stack()->count();
        // Without points the button is disabled and would ignore the mouse. Enabling it by force
        // lets the empty case reach the handler; for the other row it changes nothing.
        bench.ClearButton()->setEnabled(true);
        QTest::mouseClick(bench.ClearButton(), Qt::LeftButton);
        // Clearing an empty list also adds one step, and undoing it leaves the list empty.
        QCOMPARE(bench.Stack()->count(), commands + 1);
        QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Clear color samples"));
        QCOMPARE(bench.Model()->rowCount(), 0);
        QCOMPARE(bench.Markers().size(), 0);
        QVERIFY(!bench.ClearButton()->isEnabled());
        bench.Stack()->undo();
        QCOMPARE(bench.Model()->rowCount(), points);
        QCOMPARE(bench.Markers().size(), points);
    }

    // A "Clear" whose push throws keeps the points and adds no step; the
    // command the stack never took is deleted (the leak checker sees it).
    void clearRefusedByTheStack()
    {
        SamplerBench bench;
        QVERIFY(bench.Activate());
        bench.Click(QPoint(5, 5));
        const int commands = bench.Stack()->count();
        // Connected after the point was added, because adding a point pushes a command as well and
        // would have thrown too early.
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(bench.Stack(), true);
        // The button's signal, not a click: Qt's widget code does not
        // unwind, so an exception through it would leak its guards.
        QVERIFY_EXCEPTION_THROWN(emit bench.ClearButton()->clicked(false), std::runtime_error);
        QObject::disconnect(throwing);
        QCOMPARE(bench.Stack()->count(), commands);
        QCOMPARE(bench.Model()->rowCount(), 1);
    }

    // The two colours differ by one in red, 0x63 = 99 and 0x64 = 100, with green and blue equal,
    // so the rows mark the exact step from a light marker to a dark one.
    void markerColours_data()
    {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QColor>("normal");
        QTest::addColumn<QColor>("pressed");
        QTest::newRow("red 99") << 0xFF633200u << QColor(Qt::white) << QColor(Qt::lightGray);
        QTest::newRow("red 100") << 0xFF643200u << QColor(Qt::black) << QColor(Qt::darkGray);
    }
    void markerColours()
    {
        QFETCH(quint32, colour);
        QFETCH(QColor, normal);
        QFETCH(QColor, pressed);
        SamplerBench bench({colour});
        QVERIFY(bench.Activate());
        bench.Click(QPoint(8, 8));
        QCOMPARE(bench.Markers().size(), 1);
        QColor shownNormal;
        QColor shownPressed;
        // The comma expression calls getColor again on each retry, as the sample's colour may
        // arrive after the click. The outer parentheses keep its commas from splitting the macro's
        // arguments. The pressed colour comes from the same successful call.
        QTRY_VERIFY((bench.Markers().first()->getColor(shownNormal, shownPressed), shownNormal == normal));
        QCOMPARE(shownPressed, pressed);
    }

    void radius()
    {
        SamplerBench bench;
        ViewToolMouse::ShownView other(bench.fixture, QSize(64, 48));
        KLColorSampleModel* otherModel = other.document->GetColorSamples();
        // Put straight into the model, so the point has not been through the tool and keeps radius
        // 0 until the tool is given this view.
        otherModel->InsertPoint(0, QPoint(3, 3), QColor());
        QVERIFY(bench.Activate());
        bench.Click(QPoint(10, 10));
        QCOMPARE(bench.Model()->GetSampleRadius(0), 0);
        // A change reaches every point and every later one.
        bench.SizeBox()->setCurrentIndex(2);
        // In these checks the index of the size box and the radius are the same number.
        QCOMPARE(bench.Model()->GetSampleRadius(0), 2);
        bench.Click(QPoint(20, 20));
        QCOMPARE(bench.Model()->GetSampleRadius(1), 2);
        // A switch gives the other document's points the current radius.
        QCOMPARE(otherModel->GetSampleRadius(0), 0);
        bench.Retarget(other.widget.get());
        QCOMPARE(otherModel->GetSampleRadius(0), 2);
        QCOMPARE(bench.List()->model(), static_cast<QAbstractItemModel*>(otherModel));
        // Activation does the same, whatever radius the points had.
        bench.Retarget(bench.shown->widget.get());
        QVERIFY(bench.tool->SetActivated(false));
        bench.SizeBox()->setCurrentIndex(3);
        // Changed behind the tool's back while it is off. Activation must overwrite this 1 with
        // the box's 3 and also bring the second point to 3.
        bench.Model()->SetSampleRadius(0, 1);
        QVERIFY(bench.tool->SetActivated(true));
        QCOMPARE(bench.Model()->GetSampleRadius(0), 3);
        QCOMPARE(bench.Model()->GetSampleRadius(1), 3);
    }

    // Uses the list in the tool's widget instead of the canvas. It needs a real, exposed window,
    // because row rectangles and the viewport's width mean little before the layout has run.
    void listPressAndResize()
    {
        SamplerBench bench;
        QVERIFY(bench.Activate());
        bench.Click(QPoint(10, 10));
        bench.Click(QPoint(20, 10));
        QListView* list = bench.List();
        QWidget* top = bench.tool->GetToolWidget()->window();
        bench.tool->GetToolWidget()->show();
        top->resize(300, 260);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        // The width of a row follows the viewport, less 3 pixels. It is retried because the resize
        // may take a few more events to reach the delegate.
        QTRY_COMPARE(list->itemDelegate()->sizeHint(QStyleOptionViewItem(), bench.Model()->index(0, 0)).width(),
                     list->viewport()->width() - 3);
        // A right release on a row opens its menu.
        const QRect row = list->visualRect(bench.Model()->index(1, 0));
        QVERIFY(row.isValid());
        QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, row.center());
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        // Row 1 is the point at 20, 10, so the first action, deleting, must leave the one at 10,
        // 10. Had the menu acted on row 0, the other point would remain.
        qobject_cast<QMenu*>(QApplication::activePopupWidget())->actions().at(0)->trigger();
        bench.ClosePopup();
        QCOMPARE(bench.Points(), QList<QPoint>{QPoint(10, 10)});
        top->hide();
    }
};

VARNEX_TEST_MAIN(tst_ColorSamplerTool)
#include "tst_colorsamplertool.moc"
