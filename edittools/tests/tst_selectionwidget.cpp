// The selection tool's options panel: shape choice with its signals and the
// style and autoscroll controls it enables, the style rows, the clamps of the
// spin boxes and the linked slider and spin box pairs.
#include "KLCommonComboBox.h"
#include "VNSelectionWidget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

namespace
{
// Turns a row's type number into the matching Select call. These are the same numbers that
// GetSelectionType and TypeChanged are expected to report, so shapes() compares them directly.
// Numbers outside 1 to 5 end in SelectHorizontal; the table uses 6 for it.
void WidgetSelect(VNSelectionWidget& widget, int type)
{
    switch (type)
    {
    case 1:
        widget.SelectRect();
        break;
    case 2:
        widget.SelectEllipse();
        break;
    case 3:
        widget.SelectLasso();
        break;
    case 4:
        widget.SelectPolygon();
        break;
    case 5:
        widget.SelectVertical();
        break;
    default:
        widget.SelectHorizontal();
        break;
    }
}

// Looks a child up by class and object name, at any depth below the widget. A child with the right
// name but another class counts as missing. qFatal ends the run, so callers use the result without
// a null check. The widget keeps ownership.
template <class T>
T* WidgetChild(const VNSelectionWidget& widget, const char* name)
{
    T* child = widget.findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}
} // namespace

// Each test builds its own panel on the stack, so no setting passes from one test to the next. Qt
// Test runs a slot once per row of its "_data" namesake.
class tst_SelectionWidget : public QObject
{
    Q_OBJECT
private slots:
    void newPanel()
    {
        VNSelectionWidget widget(nullptr);
        QCOMPARE(widget.objectName(), QStringLiteral("SelectionWidget"));
        QCOMPARE(widget.windowTitle(), QStringLiteral("Selection tool"));
        // 0 is the state before any Select call and none of the shape numbers 1 to 6.
        QCOMPARE(widget.GetSelectionType(), 0);
        QCOMPARE(int(widget.GetStyleType()), 0);
        QCOMPARE(widget.GetFixedSize(), QSize(1, 1));
        QCOMPARE(widget.GetProportionalSize(), QSize(1, 1));
        QCOMPARE(widget.GetCornerRadius(), 0);
        QVERIFY(widget.GetAutoscrolling());
        auto* antialias = WidgetChild<QCheckBox>(widget, "m_pSelectionChB");
        QVERIFY(!antialias->isEnabled());
        QVERIFY(!antialias->isChecked());
        QCOMPARE(WidgetChild<KLCommonComboBox>(widget, "m_pModeCombo")->currentIndex(), 0);
        QCOMPARE(WidgetChild<KLCommonComboBox>(widget, "m_pModeCombo")->itemText(3), QStringLiteral("intersect"));
        QCOMPARE(WidgetChild<KLCommonComboBox>(widget, "m_pStyleCombo")->itemText(2), QStringLiteral("Fixed Size"));
        QCOMPARE(WidgetChild<QSpinBox>(widget, "m_pProportionSpinW")->toolTip(), QStringLiteral("Set propotion width"));
        QCOMPARE(WidgetChild<QSpinBox>(widget, "m_pProportionSpinH")->toolTip(),
                 QStringLiteral("Set propotion height"));
        // isVisible() is false for every child of a hidden window, so the two checks below would
        // prove nothing before the panel is on screen.
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY(!WidgetChild<QSpinBox>(widget, "m_pProportionSpinW")->isVisible());
        QVERIFY(!WidgetChild<QSpinBox>(widget, "m_pSizeSpinW")->isVisible());
    }

    void shapes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<bool>("autoscroll");
        QTest::newRow("rectangle") << 1 << true << true;
        QTest::newRow("ellipse") << 2 << true << true;
        QTest::newRow("lasso") << 3 << false << true;
        // The polygon is the one row without autoscroll; only rows 1 and 2 have the style controls
        // enabled.
        QTest::newRow("polygon") << 4 << false << false;
        QTest::newRow("column") << 5 << false << true;
        QTest::newRow("row") << 6 << false << true;
    }
    void shapes()
    {
        QFETCH(int, type);
        QFETCH(bool, styled);
        QFETCH(bool, autoscroll);
        VNSelectionWidget widget(nullptr);
        // The spy records only what is emitted after it is built, so it must stand before the
        // first selection.
        QSignalSpy spy(&widget, &VNSelectionWidget::TypeChanged);
        WidgetSelect(widget, type);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), type);
        QCOMPARE(widget.GetSelectionType(), type);
        QCOMPARE(WidgetChild<KLCommonComboBox>(widget, "m_pStyleCombo")->isEnabled(), styled);
        QCOMPARE(WidgetChild<QSpinBox>(widget, "m_pSizeSpinH")->isEnabled(), styled);
        QCOMPARE(WidgetChild<QCheckBox>(widget, "m_pAutoscrollChb")->isEnabled(), autoscroll);
        // The same shape again emits nothing.
        WidgetSelect(widget, type);
        // The spy keeps counting over both calls: still 1 means that the second call added
        // nothing.
        QCOMPARE(spy.count(), 1);
    }

    // Leaving the polygon for the lasso gives autoscroll back.
    void polygonThenLasso()
    {
        VNSelectionWidget widget(nullptr);
        widget.SelectPolygon();
        // Shows that the polygon really switched the box off; otherwise the last check would also
        // pass on a panel that never changed it.
        QVERIFY(!WidgetChild<QCheckBox>(widget, "m_pAutoscrollChb")->isEnabled());
        widget.SelectLasso();
        QVERIFY(WidgetChild<QCheckBox>(widget, "m_pAutoscrollChb")->isEnabled());
    }

    void styleRows_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("proportionShown");
        QTest::addColumn<bool>("sizeShown");
        QTest::newRow("normal") << 0 << false << false;
        QTest::newRow("proportional") << 1 << true << false;
        QTest::newRow("fixed size") << 2 << false << true;
    }
    void styleRows()
    {
        QFETCH(int, style);
        QFETCH(bool, proportionShown);
        QFETCH(bool, sizeShown);
        VNSelectionWidget widget(nullptr);
        // The rows are judged by isVisible(), which needs a shown window.
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // From another style, so that every row was shown once before.
        widget.SetStyleType(VNSelectionWidget::StyleType(style == 1 ? 2 : 1));
        // The detour makes this call a real change: style 0 is reached over 1, style 1 over 2 and
        // style 2 over 1. Setting 0 on a new panel would change nothing, as it starts there.
        widget.SetStyleType(VNSelectionWidget::StyleType(style));
        QCOMPARE(int(widget.GetStyleType()), style);
        // The lists mix labels and spin boxes, so the lookup asks for their common base QWidget.
        for (const char* name : {"m_pProportionLabel", "m_pProportionSpinW", "m_pXProportionLabel", "m_pProportionSpinH"})
            QCOMPARE(WidgetChild<QWidget>(widget, name)->isVisible(), proportionShown);
        for (const char* name : {"m_pSizeLabel", "m_pSizeSpinW", "m_pXSizeLabel", "m_pSizeSpinH"})
            QCOMPARE(WidgetChild<QWidget>(widget, name)->isVisible(), sizeShown);
    }

    void clamps_data()
    {
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("kept");
        QTest::newRow("inside") << QSize(30, 40) << QSize(30, 40);
        // Width and height are clamped separately to 1 to 10000: here the width rises to 1 and the
        // height 5 stays.
        QTest::newRow("zero width") << QSize(0, 5) << QSize(1, 5);
        QTest::newRow("too large") << QSize(20000, 10001) << QSize(10000, 10000);
        // A default QSize is -1 by -1, so both sides rise to 1.
        QTest::newRow("invalid") << QSize() << QSize(1, 1);
    }
    void clamps()
    {
        QFETCH(QSize, given);
        QFETCH(QSize, kept);
        VNSelectionWidget widget(nullptr);
        // Both pairs take the same input, since they are expected to keep the same range.
        widget.SetFixedSize(given);
        widget.SetProportionalSize(given);
        QCOMPARE(widget.GetFixedSize(), kept);
        QCOMPARE(widget.GetProportionalSize(), kept);
    }

    void linkedControls()
    {
        VNSelectionWidget widget(nullptr);
        // 150 is above the limit, so the getter and the slider must both settle on 99.
        widget.SetCornerRadius(150);
        QCOMPARE(widget.GetCornerRadius(), 99);
        QCOMPARE(WidgetChild<QSlider>(widget, "m_pCornersSlider")->value(), 99);
        // Now the other direction: a move of the slider must reach the value that the getter
        // returns.
        WidgetChild<QSlider>(widget, "m_pCornersSlider")->setValue(7);
        QCOMPARE(widget.GetCornerRadius(), 7);

        QSignalSpy feather(&widget, &VNSelectionWidget::FeatherChanged);
        WidgetChild<QSlider>(widget, "m_pFeatherSlider")->setValue(33);
        // One move of the slider gives one signal, even though a linked control follows it.
        QCOMPARE(feather.count(), 1);
        QCOMPARE(feather.at(0).at(0).toInt(), 33);
        // 2000 is cut to 1000. That still differs from 33, so a second signal is due.
        widget.SetFeather(2000);
        QCOMPARE(WidgetChild<QSlider>(widget, "m_pFeatherSlider")->value(), 1000);
        QCOMPARE(feather.count(), 2);

        QSignalSpy mode(&widget, &VNSelectionWidget::ModeChanged);
        // A new panel has mode index 0, so 2 is a change and must be signalled once.
        widget.SetMode(2);
        QCOMPARE(mode.count(), 1);
        QCOMPARE(mode.at(0).at(0).toInt(), 2);
        // Autoscrolling is on in a new panel, so reading false proves that the setter worked.
        widget.SetAutoscrolling(false);
        QVERIFY(!widget.GetAutoscrolling());
    }
};

VARNEX_TEST_MAIN(tst_SelectionWidget)
#include "tst_selectionwidget.moc"
