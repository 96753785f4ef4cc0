// The selection tool on a real document area: scripts of presses, drags,
// releases, double clicks and keys for every shape, style and mode, each
// checked for its undo text, the selection's pixels, the document lock, and
// undo and redo; moving the selection from strong and weak pixels; Escape in
// each state; the cursor kinds; the settings round trip with bad stored
// values; and a shape left by a switch to another document.
#include "OToolBoxButton.h"
#include "OpenTestSupport.h"
#include "SelectionToolTestSupport.h"
#include "VNApplication.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace
{
using SelectionToolTest::SelectedAlpha;
using SelectionToolTest::ToolFixture;

// Steps: "p x y" press, "m x y" drag, "h x y" move without buttons, "r x y"
// release, "d x y" double click, "click x y", "esc", and the settings "mode
// N", "type N", "style N", "fixed W H", "prop W H", "corner R", "feather F",
// "select x y w h a" (a selection to start from), "wait" (for the tool to
// come back to idle).
void ToolRun(ToolFixture& f, const QStringList& steps)
{
    // Steps run strictly in order, so settings must stand before the press they are meant to
    // affect. An unknown verb aborts the run through qFatal, which keeps a misspelt step from
    // passing as a step that did nothing.
    for (const QString& step : steps)
    {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QString verb = parts.first();
        // A missing argument reads as 0, because value(i) gives an empty string past the end. That
        // lets the point below be built for every verb, even for "esc" and "wait", which do not
        // use it.
        const auto n = [&parts](int i) { return parts.value(i).toDouble(); };
        const QPointF at(n(1), n(2));
        if (verb == QLatin1String("p"))
            f.Press(at);
        else if (verb == QLatin1String("m"))
            f.Drag(at);
        else if (verb == QLatin1String("h"))
            f.Hover(at);
        else if (verb == QLatin1String("r"))
            f.Release(at);
        else if (verb == QLatin1String("d"))
            f.Double(at);
        else if (verb == QLatin1String("click"))
            f.Click(at);
        else if (verb == QLatin1String("esc"))
            emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
        else if (verb == QLatin1String("mode"))
            f.tool.GetOptions()->SetState(VNSelectionOptions::State(int(n(1))));
        else if (verb == QLatin1String("type"))
        {
            VNSelectionWidget* w = f.tool.GetWidget();
            // The numbers are those GetSelectionType returns: 3 is the lasso and 6 the horizontal
            // row. 1 has no case of its own and reaches the rectangle through the default.
            switch (int(n(1)))
            {
            case 2: w->SelectEllipse(); break;
            case 3: w->SelectLasso(); break;
            case 4: w->SelectPolygon(); break;
            case 5: w->SelectVertical(); break;
            case 6: w->SelectHorizontal(); break;
            default: w->SelectRect(); break;
            }
        }
        else if (verb == QLatin1String("style"))
            f.tool.GetWidget()->SetStyleType(VNSelectionWidget::StyleType(int(n(1))));
        else if (verb == QLatin1String("fixed"))
            f.tool.GetWidget()->SetFixedSize(QSize(int(n(1)), int(n(2))));
        else if (verb == QLatin1String("prop"))
            f.tool.GetWidget()->SetProportionalSize(QSize(int(n(1)), int(n(2))));
        else if (verb == QLatin1String("corner"))
            f.tool.GetWidget()->SetCornerRadius(int(n(1)));
        else if (verb == QLatin1String("feather"))
            f.tool.GetOptions()->SetFeather(int(n(1)));
        else if (verb == QLatin1String("select"))
            SelectionToolTest::SetSelection(f.Document(), QRect(int(n(1)), int(n(2)), int(n(3)), int(n(4))), quint8(n(5)));
        else if (verb == QLatin1String("wait"))
            QTRY_COMPARE(f.tool.GetState(), 0);
        else
            qFatal("unknown step %s", qPrintable(step));
    }
}

// Samples "x,y=a" (exact), "x,y>a" or "x,y<a".
bool ToolSamplesMatch(KLDocumentInterface* document, const QStringList& samples, QString& failure)
{
    // Stops at the first sample that does not match and puts its text and the alpha found into
    // failure. When all match, or the list is empty, failure is left untouched.
    for (const QString& sample : samples)
    {
        // The first operator splits the sample. In "10,25<255" it stands at index 5, so the left
        // part gives x 10 and y 25 and the rest gives 255.
        const int op = sample.indexOf(QRegExp(QStringLiteral("[=<>]")));
        const QStringList xy = sample.left(op).split(QLatin1Char(','));
        const int expected = sample.mid(op + 1).toInt();
        const int alpha = SelectedAlpha(document, xy.at(0).toInt(), xy.at(1).toInt());
        const QChar kind = sample.at(op);
        // Anything other than = or > is taken as <. Both comparisons are strict, so "10,25<255"
        // with "10,25>0" asks for a partly selected pixel.
        const bool ok = kind == QLatin1Char('=') ? alpha == expected
                                                 : (kind == QLatin1Char('>') ? alpha > expected : alpha < expected);
        if (!ok)
        {
            failure = QStringLiteral("%1: alpha %2").arg(sample).arg(alpha);
            return false;
        }
    }
    return true;
}
} // namespace

// Each test or row builds a fresh ToolFixture, so history, selection and tool state start anew.
// Mouse steps go through the fixture and keys through signals of the key hook, after which the
// tests read the tool's state, the document's lock and the undo history.
class tst_SelectionTool : public QObject
{
    Q_OBJECT
private slots:
    // An empty undoText means that the script must record no command, and its afterUndo list is
    // then not looked at. Coordinates are document pixels, and a shape's far edge is exclusive: a
    // drag from 10,10 to 30,20 selects x 10 to 29 and y 10 to 19, so 30,19 and 29,20 stay 0.
    void scripts_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("undoText");
        QTest::addColumn<QStringList>("samples");
        QTest::addColumn<QStringList>("afterUndo");

        QTest::newRow("rectangle") << QStringList{"p 10 10", "m 20 15", "m 30 20", "r 30 20"}
                                   << "Apply rect selection"
                                   << QStringList{"10,10=255", "29,19=255", "30,19=0", "29,20=0", "9,10=0"}
                                   << QStringList{"15,15=0"};
        // The same rectangle drawn backwards must select the same pixels. The start point 30,20 is
        // now the exclusive edge and is not selected.
        QTest::newRow("rectangle up-left") << QStringList{"p 30 20", "m 20 15", "m 10 10", "r 10 10"}
                                           << "Apply rect selection"
                                           << QStringList{"10,10=255", "29,19=255", "30,20=0", "9,9=0"}
                                           << QStringList{"20,15=0"};
        QTest::newRow("rectangle clamped") << QStringList{"p 50 40", "m 90 90", "m 100 100", "r 100 100"}
                                           << "Apply rect selection"
                                           << QStringList{"50,40=255", "63,47=255", "49,40=0"}
                                           << QStringList{"55,45=0"};
        // A fixed size is centred on the pointer. With 10 by 6 at 20,20 it starts at 20-5=15 and
        // 20-3=17, so it covers x 15 to 24 and y 17 to 22 without any drag.
        QTest::newRow("fixed size") << QStringList{"style 2", "fixed 10 6", "p 20 20", "r 20 20"}
                                    << "Apply rect selection"
                                    << QStringList{"15,17=255", "24,22=255", "14,17=0", "25,22=0", "20,23=0"}
                                    << QStringList{"20,20=0"};
        // The fixed frame follows the pointer instead of growing from the press. At 30,30 it
        // covers x 25 to 34 and y 27 to 32, and the pressed point 20,20 is left unselected.
        QTest::newRow("fixed size moved") << QStringList{"style 2", "fixed 10 6", "p 20 20", "m 30 30", "r 30 30"}
                                          << "Apply rect selection"
                                          << QStringList{"25,27=255", "34,32=255", "24,27=0", "20,20=0"}
                                          << QStringList{"30,30=0"};
        // The ratio is met by enlarging the dragged box, not by shrinking it. The drag spans 20 by
        // 20; the height stays 20 and the width becomes 40, so x runs from 10 to 49.
        QTest::newRow("proportional 2:1") << QStringList{"style 1", "prop 2 1", "p 10 10", "m 30 30", "r 30 30"}
                                          << "Apply rect selection"
                                          << QStringList{"10,10=255", "49,29=255", "50,15=0", "15,30=0"}
                                          << QStringList{"15,15=0"};
        // An empty shape with nothing to clear changes nothing, so it must not leave an undo
        // entry. The next row makes the same click with a selection present, where clearing is a
        // real change and is recorded.
        QTest::newRow("click in replace without selection") << QStringList{"click 10 10"} << QString()
                                                             << QStringList{"10,10=0"} << QStringList();
        QTest::newRow("click in replace clears the selection")
            << QStringList{"select 40 30 10 10 255", "click 10 10"} << "Apply rect selection"
            << QStringList{"45,35=0"} << QStringList{"45,35=255"};
        // The box runs from 10,10 to 50,40 with its centre at 30,25. The corner samples lie
        // outside the curve, while 10,25 and 49,25 at its two ends must be selected in full and
        // not partly.
        QTest::newRow("ellipse") << QStringList{"type 2", "p 10 10", "m 50 40", "r 50 40"}
                                 << "Apply ellipse selection"
                                 << QStringList{"30,25=255", "11,11=0", "48,38=0", "10,25=255", "49,25=255"}
                                 << QStringList{"30,25=0"};
        // Three points are enough, as releasing joins the last one to the first. The closing edge
        // is the diagonal x = y, so 35,15 is inside and 15,30 is outside.
        QTest::newRow("lasso") << QStringList{"type 3", "p 10 10", "m 40 10", "m 40 40", "r 40 40"}
                               << "Apply lasso selection" << QStringList{"35,15=255", "15,30=0", "38,30=255"}
                               << QStringList{"35,15=0"};
        // The hover before each click moves the loose vertex to where the click will fix it. The
        // last click, at 11,11, is not exactly on the first point but near enough to close the
        // shape.
        QTest::newRow("polygon closed by click")
            << QStringList{"type 4", "click 10 10", "h 40 10", "click 40 10", "h 40 40", "click 40 40", "h 11 11",
                           "click 11 11"}
            << "Apply polygon selection" << QStringList{"35,15=255", "15,30=0"} << QStringList{"35,15=0"};
        // Press, release, double click, release is the order in which Qt delivers a double click.
        // The polygon closes from 50,40 although that is far from the first point.
        QTest::newRow("polygon by double click")
            << QStringList{"type 4", "click 10 10", "h 50 10", "click 50 10", "h 50 40", "p 50 40", "r 50 40",
                           "d 50 40", "r 50 40"}
            << "Apply polygon selection" << QStringList{"45,15=255", "15,35=0"} << QStringList{"45,15=0"};
        // Rounding must take away the corner pixels 10,10 and 49,39 but leave the edges between
        // them, which 30,11 stands for. The rounded rectangle below checks the same with samples
        // on the outermost row and column.
        QTest::newRow("rounded polygon")
            << QStringList{"type 4", "corner 5", "click 10 10", "h 50 10", "click 50 10", "h 50 40",
                           "click 50 40", "h 10 40", "click 10 40", "h 10 10", "click 10 10"}
            << "Apply polygon selection" << QStringList{"30,25=255", "10,10=0", "49,39=0", "30,11=255"}
            << QStringList{"30,25=0"};
        QTest::newRow("rounded rectangle") << QStringList{"corner 7", "p 10 10", "m 40 40", "r 40 40"}
                                           << "Apply rect selection"
                                           << QStringList{"25,25=255", "10,10=0", "39,39=0", "25,10=255", "10,25=255"}
                                           << QStringList{"25,25=0"};
        // A single click could still be the first half of a double click, so the row is applied
        // only when the click timer has run out. The "wait" step covers that time. The result is
        // one pixel high and reaches across the document.
        QTest::newRow("row by timer") << QStringList{"type 6", "click 5 20", "wait"} << "Apply horizontal selection"
                                      << QStringList{"0,20=255", "63,20=255", "5,19=0", "5,21=0"}
                                      << QStringList{"5,20=0"};
        // The double click ends the column at once, so no "wait" is needed. Only x = 7 is
        // selected, from y 0 to 47.
        QTest::newRow("column by double click")
            << QStringList{"type 5", "p 7 20", "r 7 20", "d 7 20", "r 7 20"} << "Apply vertical selection"
            << QStringList{"7,0=255", "7,47=255", "6,20=0", "8,20=0"} << QStringList{"7,5=0"};
        QTest::newRow("unite") << QStringList{"select 0 0 10 10 255", "mode 2", "p 20 20", "m 30 30", "r 30 30"}
                               << "Apply rect selection" << QStringList{"5,5=255", "25,25=255", "15,15=0"}
                               << QStringList{"5,5=255", "25,25=0"};
        // With no selection to add to, uniting gives the new shape alone. Undo must then lead back
        // to no selection.
        QTest::newRow("unite without selection replaces")
            << QStringList{"mode 2", "p 20 20", "m 30 30", "r 30 30"} << "Apply rect selection"
            << QStringList{"25,25=255", "5,5=0"} << QStringList{"25,25=0"};
        QTest::newRow("subtract") << QStringList{"select 0 0 40 40 255", "mode 3", "p 10 10", "m 20 20", "r 20 20"}
                                  << "Apply rect selection" << QStringList{"5,5=255", "15,15=0", "30,30=255"}
                                  << QStringList{"15,15=255"};
        // The old selection covers 0 to 19 and the new shape 10 to 29 in both directions, so only
        // 10 to 19 remains. Undo has to bring back 5,5, which the intersection dropped.
        QTest::newRow("intersect")
            << QStringList{"select 0 0 20 20 255", "mode 4", "p 10 10", "m 30 30", "r 30 30"}
            << "Apply rect selection" << QStringList{"5,5=0", "15,15=255", "25,25=0"}
            << QStringList{"5,5=255", "25,25=0"};
        // Feathering softens the edge and leaves the middle full: 10,25 on the border must be
        // partly selected, 25,25 stay at 255 and 0,25 stay at 0.
        QTest::newRow("feathered") << QStringList{"feather 3", "p 10 10", "m 40 40", "r 40 40"}
                                   << "Apply rect selection"
                                   << QStringList{"25,25=255", "10,25<255", "10,25>0", "0,25=0"}
                                   << QStringList{"25,25=0"};
        // A shape wholly outside the document is still applied. In replace mode it selects
        // nothing, so the old selection is cleared, and undo must restore it.
        QTest::newRow("off canvas") << QStringList{"select 0 0 10 10 255", "type 3", "p -30 -30", "m -20 -30",
                                                   "m -20 -20", "r -20 -20"}
                                    << "Apply lasso selection" << QStringList{"5,5=0"} << QStringList{"5,5=255"};
        // The release that follows Escape must find no shape to finish. The same holds in the row
        // script below, where the wait also shows that no pending click timer applies the row
        // later.
        QTest::newRow("escape while drawing")
            << QStringList{"p 10 10", "m 30 30", "esc", "r 30 30"} << QString() << QStringList{"20,20=0"}
            << QStringList();
        QTest::newRow("escape in a polygon")
            << QStringList{"type 4", "click 10 10", "h 40 10", "click 40 10", "esc"} << QString()
            << QStringList{"30,12=0"} << QStringList();
        QTest::newRow("escape in a row") << QStringList{"type 6", "p 5 20", "esc", "r 5 20", "wait"} << QString()
                                         << QStringList{"5,20=0"} << QStringList();
        // 128 is the weakest alpha that can be grabbed for moving. The press at 15,15 and the
        // release at 25,20 shift the selection by 10,5, from 10..19 to x 20..29 and y 15..24, with
        // its alpha kept at 128.
        QTest::newRow("move from alpha 128")
            << QStringList{"select 10 10 10 10 128", "p 15 15", "m 20 18", "m 25 20", "r 25 20"} << "Move selection"
            << QStringList{"20,15=128", "29,24=128", "15,14=0"} << QStringList{"10,10=128", "20,20=0"};
        // One step weaker, the same press draws a new shape instead of moving. In replace mode the
        // rectangle removes the old selection, and undo must bring it back at 127 rather than at
        // full strength.
        QTest::newRow("alpha 127 starts a rectangle")
            << QStringList{"select 10 10 10 10 127", "p 15 15", "m 25 20", "r 25 20"} << "Apply rect selection"
            << QStringList{"20,17=255", "11,11=0"} << QStringList{"11,11=127"};
        // What counts is the total offset at release. The pointer went away and came back, so the
        // offset is zero and no command is recorded.
        QTest::newRow("move released in place") << QStringList{"select 10 10 10 10 255", "p 15 15", "m 20 20",
                                                               "m 15 15", "r 15 15"}
                                                << QString() << QStringList{"10,10=255", "20,20=0"}
                                                << QStringList();
        QTest::newRow("escape while moving")
            << QStringList{"select 10 10 10 10 255", "p 15 15", "m 25 25", "esc", "r 25 25"} << QString()
            << QStringList{"10,10=255", "25,25=0"} << QStringList();
        // Strong pixels are grabbed for moving only in replace mode. In unite mode a press on them
        // starts a shape, here x and y 15 to 29 added to 10 to 19.
        QTest::newRow("unite over the selection draws")
            << QStringList{"select 10 10 10 10 255", "mode 2", "p 15 15", "m 30 30", "r 30 30"}
            << "Apply rect selection" << QStringList{"10,10=255", "29,29=255"} << QStringList{"29,29=0"};
    }
    void scripts()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, undoText);
        QFETCH(QStringList, samples);
        QFETCH(QStringList, afterUndo);
        // Some scripts end in a warning, such as the click that clears the selection. The answerer
        // has to exist before the steps run, since a message box would otherwise wait for a user.
        OpenTest::BoxAnswerer boxes;
        ToolFixture f;
        QVERIFY(f.History());
        const int before = f.History()->count();
        ToolRun(f, steps);
        // The state is polled because a row or column may still be waiting for its click timer.
        // The lock and history checks below make sense only once the tool is idle.
        QTRY_COMPARE(f.tool.GetState(), 0);
        QVERIFY(!f.Document()->GetLockState());
        QCOMPARE(f.History()->undoText(), undoText);
        // "select" steps write the selection directly and add no command, so even a script that
        // starts from a selection must raise the count by exactly one, or by none when no undo
        // text is expected.
        QCOMPARE(f.History()->count(), before + (undoText.isEmpty() ? 0 : 1));
        QString failure;
        QVERIFY2(ToolSamplesMatch(f.Document(), samples, failure), qPrintable(failure));
        if (undoText.isEmpty())
            return;
        f.History()->undo();
        QVERIFY2(ToolSamplesMatch(f.Document(), afterUndo, failure), qPrintable(QStringLiteral("undo ") + failure));
        // Redo has to give the same pixels as the first application, so the same samples are used
        // again. The lock is checked once more afterwards, because undo and redo must not leave
        // the document locked either.
        f.History()->redo();
        QVERIFY2(ToolSamplesMatch(f.Document(), samples, failure), qPrintable(QStringLiteral("redo ") + failure));
        QVERIFY(!f.Document()->GetLockState());
    }

    // A shape whose pixels all stay weak, and a shape that clears the
    // selection, end with their warnings; the tool is idle afterwards.
    void warnings_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("box");
        QTest::newRow("cleared") << QStringList{"select 40 30 10 10 255", "click 10 10"}
                                 << "Varnex|Warning. No pixels selected.";
        // A 2 by 2 square spread out by a feather of 6 has no pixel above half strength, yet some
        // selection remains. That is why this text differs from the one for a cleared selection.
        QTest::newRow("weak") << QStringList{"feather 6", "p 10 10", "m 12 12", "r 12 12"}
                              << "Varnex|Warning. No pixels are more than 50% selected.\nThe selection edges will not "
                                 "be visible.";
    }
    void warnings()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, box);
        OpenTest::BoxAnswerer boxes;
        ToolFixture f;
        ToolRun(f, steps);
        // Comparing the whole list also proves that the warning came just once. Each entry holds
        // the box's title and text joined by a bar.
        QCOMPARE(boxes.boxes, QStringList{box});
        QCOMPARE(f.tool.GetState(), 0);
        QVERIFY(!f.Document()->GetLockState());
        // The warning informs and does not cancel: the command is recorded all the same.
        QCOMPARE(f.History()->count(), 1);
    }

    // While a shape is drawn the tool is locked in and the document too.
    void lockedWhileDrawing()
    {
        ToolFixture f;
        QVERIFY(f.tool.CanActivate());
        f.Press(QPointF(10, 10));
        QCOMPARE(f.tool.GetState(), int(VNSelectionTool::DrawingRectangle));
        QVERIFY(f.Document()->GetLockState());
        // CanActivate turns false for as long as a shape is under way and true again once Escape
        // has ended it. The document's lock goes up and down with it, so both are checked on each
        // side.
        QVERIFY(!f.tool.CanActivate());
        // Presses of other buttons and a second left press are ignored.
        f.Press(QPointF(20, 20));
        QCOMPARE(f.tool.GetState(), int(VNSelectionTool::DrawingRectangle));
        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
        QCOMPARE(f.tool.GetState(), 0);
        QVERIFY(!f.Document()->GetLockState());
        QVERIFY(f.tool.CanActivate());
    }

    // Choosing another shape ends the one being drawn.
    void typeChangeFinishes()
    {
        ToolFixture f;
        f.Press(QPointF(10, 10));
        f.Drag(QPointF(30, 30));
        // No release is sent: the change of type alone has to end the drag. It applies the shape
        // rather than dropping it, and under the old type, hence the rect undo text below.
        f.tool.GetWidget()->SelectEllipse();
        QCOMPARE(f.tool.GetState(), 0);
        QCOMPARE(f.History()->undoText(), QStringLiteral("Apply rect selection"));
        QCOMPARE(SelectedAlpha(f.Document(), 20, 20), 255);
        QVERIFY(!f.Document()->GetLockState());
    }

    // The closing distance is measured on screen, not in the document. At zoom 4, 6 view pixels
    // are only 1.5 document pixels, yet they must not close the polygon, just as 6 do not at zoom
    // 1.
    void polygonClosing_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("viewPixels");
        QTest::addColumn<bool>("closes");
        QTest::newRow("4 px at zoom 1") << 1.0 << 4 << true;
        QTest::newRow("6 px at zoom 1") << 1.0 << 6 << false;
        QTest::newRow("4 px at zoom 4") << 4.0 << 4 << true;
        QTest::newRow("6 px at zoom 4") << 4.0 << 6 << false;
    }
    void polygonClosing()
    {
        QFETCH(double, zoom);
        QFETCH(int, viewPixels);
        QFETCH(bool, closes);
        ToolFixture f;
        VNDocumentView* view = f.View();
        // Scale takes a factor relative to the current zoom, so the wanted zoom is divided by the
        // present one. From a scale of 2, reaching 4 needs a factor of 2.
        view->Scale(zoom / view->GetScale(), QPointF(10, 10));
        QVERIFY(qAbs(view->GetScale() - zoom) < 1e-9);
        f.tool.GetWidget()->SelectPolygon();
        const QPointF first(10, 10);
        f.Click(first);
        f.Hover(QPointF(30, 10));
        f.Click(QPointF(30, 10));
        f.Hover(QPointF(30, 30));
        f.Click(QPointF(30, 30));
        // The offset is added in view coordinates and then mapped back, because the fixture's
        // mouse calls take document points. At zoom 4, an offset of 4 becomes one document pixel.
        const QPointF near = view->mapToScene(view->mapFromScene(first) + QPoint(viewPixels, 0));
        // The cursor is chosen before the moving vertex follows the pointer.
        f.Hover(near);
        // The first hover brings the vertex to the new place, and only the second picks the cursor
        // from it. With a single hover the kind checked below would still belong to the previous
        // position.
        f.Hover(near);
        // 6 is the cursor shown when a click would close the polygon; 2 is the ordinary replace
        // cursor. The click that follows must agree with what the cursor promised.
        QCOMPARE(f.tool.GetCursorKind(), closes ? 6 : 2);
        f.Click(near);
        QCOMPARE(f.tool.GetState(), closes ? 0 : int(VNSelectionTool::DrawingPolygon));
        QCOMPARE(f.History()->count(), closes ? 1 : 0);
        // In the rows that do not close, the polygon is still open here and holds the lock. Escape
        // drops it, so the last check applies to every row.
        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
        QVERIFY(!f.Document()->GetLockState());
    }

    // Replace, unite, subtract and intersect cursors, the arrow over strong
    // selected pixels in replace mode.
    void cursors()
    {
        ToolFixture f;
        SelectionToolTest::SetSelection(f.Document(), QRect(10, 10, 10, 10), 200);
        f.Hover(QPointF(40, 40));
        QCOMPARE(f.tool.GetCursorKind(), 2);
        f.Hover(QPointF(15, 15));
        QCOMPARE(f.tool.GetCursorKind(), 1);
        // Outside replace mode the arrow is not offered, even over strong pixels, since a press
        // there draws. The kind is the mode plus one: unite 3, subtract 4, intersect 5.
        for (int mode : {2, 3, 4})
        {
            f.tool.GetOptions()->SetState(VNSelectionOptions::State(mode));
            f.Hover(QPointF(15, 15));
            QCOMPARE(f.tool.GetCursorKind(), mode + 1);
        }
        f.tool.GetOptions()->SetState(VNSelectionOptions::Replace);
        f.Press(QPointF(15, 15));
        f.Drag(QPointF(16, 16));
        // While the selection is being moved the arrow stays, matching the hover that led to the
        // press.
        QCOMPARE(f.tool.GetCursorKind(), 1);
        f.Release(QPointF(16, 16));
    }

    // The nine keys written and read back; bad stored values end in the
    // controls' own limits or leave them.
    void settings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("check");
        // A number outside the modes is refused and leaves the default, 1. Text that is no number
        // reads as 0 instead, which is a valid mode meaning none, so the next row ends at 0.
        QTest::newRow("mode 100 ignored") << "Mode" << QVariant(100) << "clear 1";
        QTest::newRow("mode abc gives none") << "Mode" << QVariant(QStringLiteral("abc")) << "clear 0";
        QTest::newRow("mode 4") << "Mode" << QVariant(4) << "clear 4";
        // An unknown style is not replaced by a default: the getter reports -1. Compare the
        // unknown type 9 below, which leaves the rectangle chosen.
        QTest::newRow("style 5") << "Style" << QVariant(5) << "style -1";
        // Text that cannot be read as a size ends at the smallest size the controls allow, 1 by 1.
        QTest::newRow("fixed size text") << "FixedSize" << QVariant(QStringLiteral("wide")) << "fixed 1x1";
        QTest::newRow("type 0 is the rectangle") << "Type" << QVariant(0) << "type 1";
        QTest::newRow("type 9 ignored") << "Type" << QVariant(9) << "type 1";
        QTest::newRow("feather clamped") << "Feather" << QVariant(5000) << "feather 1000";
        QTest::newRow("autoscroll off") << "Autoscroll" << QVariant(false) << "autoscroll 0";
    }
    void settings()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, check);
        ToolFixture f;
        // A full set of good values is written first and then one key is overwritten, so whatever
        // differs in the second tool comes from that key and not from settings an earlier row left
        // behind.
        f.tool.SaveSettings();
        VNApplication::SetUserValue(QStringLiteral("SelectionTool/") + key, stored);
        VNSelectionTool other;
        // The panel and the option bar are set up before loading, because the stored values go
        // through their setters. That is where the clamping and refusing take place.
        other.Initialize();
        other.LoadSettings();
        // The check names a getter and the value expected from it, compared as text. "fixed 1x1"
        // thus compares width and height in one string.
        const QStringList parts = check.split(QLatin1Char(' '));
        const QString value = parts.at(1);
        if (parts.first() == QLatin1String("clear"))
            QCOMPARE(QString::number(int(other.GetOptions()->GetClearState())), value);
        else if (parts.first() == QLatin1String("style"))
            QCOMPARE(QString::number(int(other.GetWidget()->GetStyleType())), value);
        else if (parts.first() == QLatin1String("fixed"))
            QCOMPARE(QStringLiteral("%1x%2")
                         .arg(other.GetWidget()->GetFixedSize().width())
                         .arg(other.GetWidget()->GetFixedSize().height()),
                     value);
        else if (parts.first() == QLatin1String("type"))
            QCOMPARE(QString::number(other.GetWidget()->GetSelectionType()), value);
        else if (parts.first() == QLatin1String("feather"))
            QCOMPARE(QString::number(other.GetOptions()->GetFeather()), value);
        else if (parts.first() == QLatin1String("autoscroll"))
            QCOMPARE(QString::number(int(other.GetWidget()->GetAutoscrolling())), value);
    }

    void settingsRoundTrip()
    {
        ToolFixture f;
        VNSelectionWidget* widget = f.tool.GetWidget();
        // The values are chosen away from those a new tool starts with, and the two sizes have
        // unequal sides, so a key that is not stored or a width swapped with a height would show.
        f.tool.GetOptions()->SetState(VNSelectionOptions::Subtract);
        f.tool.GetOptions()->SetFeather(12);
        widget->SelectLasso();
        widget->SetStyleType(VNSelectionWidget::Proportional);
        widget->SetCornerRadius(9);
        widget->SetFixedSize(QSize(30, 40));
        widget->SetProportionalSize(QSize(3, 2));
        widget->SetAutoscrolling(false);
        // A held key changes what is in force, never what is stored.
        f.tool.GetOptions()->SetModifiers(VNSelectionOptions::ShiftModifier);
        f.tool.SaveSettings();
        // Shift puts Unite, 2, in force over the chosen Subtract. The stored 3 shows that the
        // clear state is what gets saved, as otherwise a key held at exit would change the mode of
        // the next start.
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("SelectionTool/Mode")).toInt(), 3);

        // A second tool reads the settings back, so the getters below cannot simply return what
        // the first tool's controls still hold.
        VNSelectionTool other;
        other.Initialize();
        other.LoadSettings();
        QCOMPARE(int(other.GetOptions()->GetClearState()), 3);
        QCOMPARE(other.GetOptions()->GetFeather(), 12);
        QCOMPARE(other.GetWidget()->GetSelectionType(), 3);
        QCOMPARE(int(other.GetWidget()->GetStyleType()), 1);
        QCOMPARE(other.GetWidget()->GetCornerRadius(), 9);
        QCOMPARE(other.GetWidget()->GetFixedSize(), QSize(30, 40));
        QCOMPARE(other.GetWidget()->GetProportionalSize(), QSize(3, 2));
        QVERIFY(!other.GetWidget()->GetAutoscrolling());
        QVERIFY(other.GetAction()->IsChecked());
    }

    void identity()
    {
        // No fixture is used here, so the managers are made by hand. They are declared before the
        // tool and therefore outlive it.
        EditToolsTest::Managers managers;
        VNSelectionTool tool;
        QCOMPARE(tool.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000004}"));
        QCOMPARE(tool.GetName(), QStringLiteral("Selection Tool"));
        QCOMPARE(tool.GetToolBoxIndex(), 0);
        tool.Initialize();
        QMenu* menu = tool.GetToolButton()->menu();
        QVERIFY(menu);
        // The entries follow the type numbers, with index plus one as the type: entry 2 is the
        // lasso, type 3, and entry 5 the horizontal row, type 6. Reordering the menu would break
        // this link.
        QCOMPARE(menu->actions().size(), 6);
        QCOMPARE(menu->actions().at(3)->text(), QStringLiteral("Polygon selection tool"));
        QCOMPARE(tool.GetToolButton()->defaultAction(), menu->actions().at(0));
        // Choosing a shape in the panel makes its entry the button's face.
        tool.GetWidget()->SelectLasso();
        QVERIFY(menu->actions().at(2)->isChecked());
        // Panel and menu have to stay in step in both directions. Here the panel leads, and the
        // entry must become both checked and the button's default action; further down the menu
        // leads and the panel follows.
        QCOMPARE(tool.GetToolButton()->defaultAction(), menu->actions().at(2));
        // And an entry picked in the menu chooses the shape.
        menu->actions().at(5)->trigger();
        QCOMPARE(tool.GetWidget()->GetSelectionType(), 6);
        QCOMPARE(tool.GetOptions()->windowTitle(), QStringLiteral("Selection toolbar"));
    }

    // A polygon under way when another document becomes active ends there:
    // both documents unlocked and unchanged.
    void documentSwitchCancels()
    {
        ToolFixture f;
        f.tool.GetWidget()->SelectPolygon();
        f.Click(QPointF(10, 10));
        f.Hover(QPointF(40, 10));
        f.Click(QPointF(40, 10));
        // The lock is confirmed before the switch, as otherwise the unlocked check afterwards
        // could pass without a polygon ever having been under way.
        QVERIFY(f.Document(0)->GetLockState());
        // Reports the area's second document as the active one. The tool must release the document
        // it locked, which is no longer the current one, and must not apply the polygon to either.
        // A change of type applies the shape, but a change of document drops it.
        f.area.Report(f.area.b);
        QCOMPARE(f.tool.GetState(), 0);
        QVERIFY(!f.Document(0)->GetLockState());
        QVERIFY(!f.Document(1)->GetLockState());
        QVERIFY(!f.Document(0)->HasSelection());
        QVERIFY(!f.Document(1)->HasSelection());
        QCOMPARE(f.History(0)->count(), 0);
        QCOMPARE(f.History(1)->count(), 0);
    }

    // Space released over a lasso's progress dialog, and Escape, do not end
    // it a second time: one command.
    void keysDuringApply()
    {
        ToolFixture f;
        f.tool.GetWidget()->SelectLasso();
        f.Press(QPointF(10, 10));
        f.Drag(QPointF(40, 10));
        f.Drag(QPointF(40, 40));
        // A zero timer fires only when an event loop runs, so the keys arrive while the release
        // below is applying the lasso and not before it. Queued after the release, they would find
        // an idle tool and prove nothing.
        QTimer::singleShot(0, [] {
            emit KeloAppKeyHook::instance()->KeyReleased(Qt::Key_Space);
            emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Escape);
        });
        f.Release(QPointF(40, 40));
        QCOMPARE(f.tool.GetState(), 0);
        // One command means that Space did not finish the lasso again and that Escape did not
        // cancel it. The sample at 35,15, inside the triangle, shows that the shape was really
        // applied.
        QCOMPARE(f.History()->count(), 1);
        QVERIFY(!f.Document()->GetLockState());
        QCOMPARE(SelectedAlpha(f.Document(), 35, 15), 255);
    }
};

VARNEX_TEST_MAIN(tst_SelectionTool)
#include "tst_selectiontool.moc"
