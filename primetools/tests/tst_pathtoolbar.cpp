// The path tool's bar and group buttons: the form after it is built, stored
// values shown as checked buttons and default actions and saved back, group
// presses, the geometry options button per sub-tool and the edit tool's
// place in the menu only.
#include "PathToolTestSupport.h"
#include "pathtoolsprivate/PathEditTool.h"
#include "pathtoolsprivate/PathPenTool.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMenu>

using PathToolTest::PathBench;

// Every slot builds its own PathBench, so no checked button or stored value carries over from one
// test to the next. Widgets are looked up by their object name in the form, and sub-tools by their
// index in GetPathsList and GetShapesList. Renaming a widget or reordering a list therefore breaks
// these tests even when the behaviour is the same.
class tst_PathToolBar : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        PathBench bench;
        PathToolPrivate* tool = bench.Tool();
        QWidget* bar = bench.Bar();
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QStringLiteral("PathsToolBar"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("Path toolbar"));
        QCOMPARE(bar->size(), QSize(910, 42));
        // The tool offers no button, widget or position of its own. Its two group buttons go into
        // the tool box instead, which toolBoxPositions checks.
        QVERIFY(!tool->GetToolButton());
        QVERIFY(!tool->GetToolWidget());
        QCOMPARE(tool->GetToolButtonPosition(), -1);
        QVERIFY(bench.Find("m_pPathsModeBtn")->isChecked());
        // isHidden() tells whether the widget itself was hidden. The bar is not shown here, and a
        // child of an unshown parent is not visible either way, so isVisible() could not tell this
        // frame from the three below.
        QVERIFY(!bench.Find<QWidget>("m_pGeometryOpsPFrame")->isHidden());
        for (const char* hidden : {"m_pGeometryOpsSFrame", "m_pShapeModeFrame", "m_pFillModeFrame"})
            QVERIFY2(bench.Find<QWidget>(hidden)->isHidden(), hidden);
        QCOMPARE(bench.Find("m_pIntersectSBtn")->toolTip(), QStringLiteral("Itersect"));
        QCOMPARE(bench.Find("m_pIntersectPBtn")->toolTip(), QStringLiteral("Intersect"));
        QCOMPARE(bench.Find("m_pUniteSBtn")->shortcut(), QKeySequence(QStringLiteral("+")));
        QCOMPARE(bench.Find("m_pSubtractSBtn")->shortcut(), QKeySequence(QStringLiteral("-")));

        // One bar button per drawing sub-tool: the edit tool has none, but its
        // action is in the paths menu and the action group.
        const auto* layout = bench.Bar()->findChild<QGridLayout*>(QStringLiteral("m_pSubtoolsLayout"));
        // Seven is the two path sub-tools that draw plus the five shapes. The paths menu below has
        // three entries because it also lists the edit tool.
        QCOMPARE(layout->count(), 7);
        QList<QAction*> barActions;
        // The cast expects a tool button in each layout item. A spacer would give a null widget
        // and crash here instead of failing a check, so extend this loop if the layout ever gets
        // one.
        for (int i = 0; i < layout->count(); ++i)
            barActions << static_cast<QToolButton*>(layout->itemAt(i)->widget())->defaultAction();
        // Index 2 is used for the edit tool in optionsButton as well. The kind check ties the
        // index to the right sub-tool, so a reordered list is noticed here first.
        PathSubToolBase* edit = tool->GetPathsList().at(2);
        QCOMPARE(edit->GetSubToolKind(), 2);
        QVERIFY(!barActions.contains(edit->GetAction()));
        QVERIFY(tool->GetPathsButton()->menu()->actions().contains(edit->GetAction()));
        // Checked before the comparison, because two null groups would compare equal. Sharing one
        // group across paths and shapes is what lets a choice in one list uncheck the other.
        QVERIFY(edit->GetAction()->actionGroup());
        QCOMPARE(edit->GetAction()->actionGroup(), tool->GetShapesList().first()->GetAction()->actionGroup());
        QCOMPARE(tool->GetPathsButton()->menu()->actions().size(), 3);
        QCOMPARE(tool->GetShapesButton()->menu()->actions().size(), 5);
        // The freeform pen is listed in the menu but cannot be chosen; its action still has to
        // carry the right text.
        QVERIFY(!tool->GetPathsList().at(1)->GetAction()->isEnabled());
        QCOMPARE(tool->GetPathsList().at(1)->GetAction()->text(), QStringLiteral("Freeform pen"));
        QStringList shapeTexts;
        for (PathSubToolBase* shape : tool->GetShapesList())
            shapeTexts << shape->GetAction()->text();
        QCOMPARE(shapeTexts, (QStringList{"Rectangle tool", "Rounded rectangle tool", "Ellipse tool", "Polygon tool",
                                          "Line tool"}));
    }

    void storedValues_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("shapeButton");
        QTest::addColumn<QString>("pathButton");
        QTest::addColumn<int>("pathTool");
        QTest::addColumn<int>("shapeTool");
        QTest::addColumn<bool>("shapesCurrent");
        QTest::addColumn<QVariantMap>("saved");

        // Builds the settings expected after saving. The arguments run shape mode, path mode, path
        // index, shape index, button, so the two indexes are easy to swap. Active is false
        // throughout because no row stores it; storedActive covers the other case.
        const auto saved = [](int shape, int path, int pathIndex, int shapeIndex, int button) {
            return QVariantMap{{"PathTool/Shape/Mode", shape},
                               {"PathTool/Path/Mode", path},
                               {"PathTool/PathGroupIndex", pathIndex},
                               {"PathTool/ShapeGroupIndex", shapeIndex},
                               {"PathTool/ButtonIndex", button},
                               {"PathTool/Active", false}};
        };
        QTest::newRow("nothing stored") << QVariantMap() << "m_pReplaceSBtn"
                                        << "m_pUnitePBtn" << 0 << 0 << false << saved(0, 1, 0, 0, 0);
        // Each stored value differs from what the first row gets by default, so a value that was
        // ignored on loading shows up. ButtonIndex 1 makes the shapes group current, where 0 means
        // the paths group.
        QTest::newRow("every value")
            << QVariantMap{{"PathTool/Shape/Mode", 3}, {"PathTool/Path/Mode", 4}, {"PathTool/PathGroupIndex", 2},
                           {"PathTool/ShapeGroupIndex", 4}, {"PathTool/ButtonIndex", 1}}
            << "m_pIntersectSBtn"
            << "m_pExcludePBtn" << 2 << 4 << true << saved(3, 4, 2, 4, 1);
        // Mode 2 means subtract in both groups, but each group has its own button for it, so both
        // must be checked at once.
        QTest::newRow("subtract both") << QVariantMap{{"PathTool/Shape/Mode", 2}, {"PathTool/Path/Mode", 2}}
                                       << "m_pSubtractSBtn"
                                       << "m_pSubtractPBtn" << 0 << 0 << false << saved(2, 2, 0, 0, 0);
        // Shape mode 1 is taken over, while path mode 7 matches no button and ends as 1, the add
        // mode. The saved map expects 1 too, so the bad value does not survive a load and save.
        QTest::newRow("path mode 7 leaves add")
            << QVariantMap{{"PathTool/Path/Mode", 7}, {"PathTool/Shape/Mode", 1}} << "m_pUniteSBtn"
            << "m_pUnitePBtn" << 0 << 0 << false << saved(1, 1, 0, 0, 0);
        // Each value falls back on its own. Path mode 0 becomes 1, although 0 is a proper shape
        // mode; the indexes 99 and -1 both become 0, and text that is no number gives the default
        // mode or button.
        QTest::newRow("wrong types and ranges")
            << QVariantMap{{"PathTool/Shape/Mode", "abc"}, {"PathTool/Path/Mode", 0},
                           {"PathTool/PathGroupIndex", 99}, {"PathTool/ShapeGroupIndex", -1},
                           {"PathTool/ButtonIndex", "abc"}}
            << "m_pReplaceSBtn"
            << "m_pUnitePBtn" << 0 << 0 << false << saved(0, 1, 0, 0, 0);
    }
    void storedValues()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, shapeButton);
        QFETCH(QString, pathButton);
        QFETCH(int, pathTool);
        QFETCH(int, shapeTool);
        QFETCH(bool, shapesCurrent);
        QFETCH(QVariantMap, saved);
        // The stored values go in through the constructor, since they have to be there when the
        // tool is built and reads them.
        PathBench bench(stored);
        PathToolPrivate* tool = bench.Tool();
        QVERIFY(bench.Find(shapeButton.toLatin1())->isChecked());
        QVERIFY(bench.Find(pathButton.toLatin1())->isChecked());
        QCOMPARE(tool->GetPathsButton()->defaultAction(), tool->GetPathsList().at(pathTool)->GetAction());
        QCOMPARE(tool->GetShapesButton()->defaultAction(), tool->GetShapesList().at(shapeTool)->GetAction());
        // The current group is only remembered here. Neither button may be checked, because
        // nothing stored says that the tool was active.
        QCOMPARE(tool->GetCurrentButton(), shapesCurrent ? tool->GetShapesButton() : tool->GetPathsButton());
        QVERIFY(!tool->GetPathsButton()->isChecked());
        QVERIFY(!tool->GetShapesButton()->isChecked());

        // Emptied first, so that what is read below was written by SaveSettings and is not left
        // over from the values the bench started with.
        bench.store.values.clear();
        tool->SaveSettings();
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            QCOMPARE(bench.store.values.value(it.key()).toInt(), it.value().toInt());
        // The shape tools keep their bar values too.
        QCOMPARE(bench.store.values.value("PathTool/Shape/Line/Weight").toInt(), 1);
        // No row stores a key of the shape bars, so 5 and 10, like the weight of 1 above, are the
        // values the bars start with.
        QCOMPARE(bench.store.values.value("PathTool/Shape/Polygon/Sides").toInt(), 5);
        QCOMPARE(bench.store.values.value("PathTool/Shape/RoundRectangle/Radius").toInt(), 10);
    }

    void storedActive()
    {
        // The same ButtonIndex as in the "every value" row, where both buttons stay unchecked.
        // Only the Active flag makes the shapes button come up checked.
        PathBench bench(QVariantMap{{"PathTool/Active", true}, {"PathTool/ButtonIndex", 1}});
        QVERIFY(bench.Tool()->GetShapesButton()->isChecked());
        QVERIFY(!bench.Tool()->GetPathsButton()->isChecked());
        bench.store.values.clear();
        bench.Tool()->SaveSettings();
        QCOMPARE(bench.store.values.value("PathTool/Active").toBool(), true);
    }

    void groupPresses()
    {
        PathBench bench;
        PathToolPrivate* tool = bench.Tool();
        // One press has to run the whole chain: the group's default sub-tool becomes current, its
        // action and the group button are checked, and the sub-tool is activated and given the
        // document view.
        bench.PressGroup(tool->GetPathsButton());
        PathSubToolBase* pen = tool->GetPathsList().first();
        QCOMPARE(tool->GetCurrentSubTool(), pen);
        QVERIFY(tool->GetPathsButton()->isChecked());
        QVERIFY(pen->GetAction()->isChecked());
        QVERIFY(pen->IsActivated());
        QCOMPARE(pen->GetDocumentView(), &bench.bench->handle);
        // While the pen is current only the paths mode is open to the user, so the two other mode
        // buttons are disabled and the paths mode stays checked.
        QVERIFY(!bench.Find("m_pShapeLayersModeBtn")->isEnabled());
        QVERIFY(!bench.Find("m_pFillPixelsModeBtn")->isEnabled());
        QVERIFY(bench.Find("m_pPathsModeBtn")->isChecked());

        // The shapes button while the pen is current.
        PathSubToolBase* rect = tool->GetShapesList().first();
        // Changing groups must take back each effect of the first press before the new sub-tool
        // counts as current. A pen that kept its view would still be tied to the document while
        // the rectangle tool works on it.
        bench.PressGroup(tool->GetShapesButton());
        QVERIFY(!tool->GetPathsButton()->isChecked());
        QVERIFY(!pen->GetAction()->isChecked());
        QVERIFY(!pen->IsActivated());
        QVERIFY(!pen->GetDocumentView());
        QVERIFY(tool->GetShapesButton()->isChecked());
        QVERIFY(rect->GetAction()->isChecked());
        QVERIFY(rect->IsActivated());
        QCOMPARE(tool->GetCurrentSubTool(), rect);

        // A menu choice becomes the button's action.
        PathSubToolBase* polygon = tool->GetShapesList().at(3);
        // The signal is emitted directly, so no popup has to open. It stands for the user's pick
        // and tests only the link from the menu to the button's default action.
        emit tool->GetShapesButton()->menu()->triggered(polygon->GetAction());
        QCOMPARE(tool->GetShapesButton()->defaultAction(), polygon->GetAction());

        // Fill pixels picked programmatically while the paths group is
        // current sets its mode to 0; the disabled buttons stay disabled.
        bench.PressGroup(tool->GetPathsButton());
        // setChecked works on a disabled button, which a click would not, so the mode can be
        // changed from code here.
        bench.Find("m_pFillPixelsModeBtn")->setChecked(true);
        QCOMPARE(tool->GetPathGroupMode(), 0);
        bench.PressGroup(tool->GetShapesButton());
        QVERIFY(!bench.Find("m_pShapeLayersModeBtn")->isEnabled());
        QVERIFY(!bench.Find("m_pFillPixelsModeBtn")->isEnabled());
        // The same button gives mode 2 for the shapes group where it gave 0 for the paths group.
        // The number depends on the group that is current, so the two modes must be read through
        // their own getters.
        bench.Find("m_pFillPixelsModeBtn")->setChecked(true);
        QCOMPARE(tool->GetShapeGroupMode(), 2);
    }

    void optionsButton()
    {
        PathBench bench;
        PathToolPrivate* tool = bench.Tool();
        QToolButton* options = bench.Find("m_pGeometryOptBtn");
        PathSubToolBase* pen = tool->GetPathsList().at(0);
        PathSubToolBase* edit = tool->GetPathsList().at(2);
        bench.Choose(pen);
        QVERIFY(options->isEnabled());
        bench.Choose(edit);
        QCOMPARE(tool->GetCurrentSubTool(), edit);
        QVERIFY(!options->isEnabled());
        QVERIFY(!edit->GetSubToolBar());
        // The edit tool hides the bar's content while it is active.
        QVERIFY(bench.Find<QWidget>("m_pMainFrame")->isHidden());
        // The first pass also shows that leaving the edit tool enables the options button and
        // brings the main frame back.
        for (PathSubToolBase* shape : tool->GetShapesList())
        {
            bench.Choose(shape);
            QCOMPARE(tool->GetCurrentSubTool(), shape);
            QVERIFY(options->isEnabled());
            QVERIFY(!bench.Find<QWidget>("m_pMainFrame")->isHidden());
        }
        // The popup opens under the button and closes with it.
        bench.Bar()->show();
        // The loop above leaves the last shape current, so the popup that opens belongs to that
        // shape and is fetched with last().
        options->setChecked(true);
        QWidget* popup = tool->GetShapesList().last()->GetOptionsWidget();
        QVERIFY(popup->isVisible());
        // The popup starts at the button's left edge. Local y equal to the height is the first row
        // below the button, so the extra 1 leaves a gap of one pixel.
        QCOMPARE(popup->pos(), options->mapToGlobal(QPoint(0, options->height() + 1)));
        QVERIFY(!popup->findChild<QWidget*>(QStringLiteral("m_pGroupBox"))->isEnabled());
        // Hiding the popup by any way has to uncheck the button. If it stayed checked, the next
        // click would only uncheck it and open nothing.
        popup->hide();
        QVERIFY(!options->isChecked());
    }

    void toolBoxPositions()
    {
        PathBench bench;
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        QVERIFY(box);
        bench.Tool()->AttachToolBox(box);
        QCOMPARE(bench.Tool()->GetToolBoxWidget(), box);
        // Position p is row p / 2 and column p % 2 of the box's grid.
        auto* grid = box->findChild<QGridLayout*>();
        QVERIFY(grid);
        // Returns column first, then row, as a QPoint. A button that is not in the grid keeps the
        // starting values and gives (-1, -1), which matches no real cell.
        const auto cell = [grid](QWidget* button) {
            int row = -1, column = -1, rows = 0, columns = 0;
            const int at = grid->indexOf(button);
            if (at >= 0)
                grid->getItemPosition(at, &row, &column, &rows, &columns);
            return QPoint(column, row);
        };
        // Row 8 holds positions 16 and 17, so the paths button is at 16 and the shapes button
        // beside it at 17.
        QCOMPARE(cell(bench.Tool()->GetPathsButton()), QPoint(0, 8));
        QCOMPARE(cell(bench.Tool()->GetShapesButton()), QPoint(1, 8));
        // The same box again moves nothing.
        bench.Tool()->AttachToolBox(box);
        QCOMPARE(cell(bench.Tool()->GetShapesButton()), QPoint(1, 8));
    }
};

VARNEX_TEST_MAIN(tst_PathToolBar)
#include "tst_pathtoolbar.moc"
