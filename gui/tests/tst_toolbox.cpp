// The tool box places buttons in two columns; its buttons only report presses.
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QGridLayout>

#include <memory>

class tst_ToolBox : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        OToolBoxWidget::ReleaseInstance();
    }

    void instanceLifecycle()
    {
        QCOMPARE(OToolBoxWidget::GetInstance(), static_cast<OToolBoxWidget*>(nullptr));
        QWidget parent;
        OToolBoxWidget::InitInstance(&parent);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), &parent);
        OToolBoxWidget::InitInstance(nullptr);
        QCOMPARE(OToolBoxWidget::GetInstance(), box);
        OToolBoxWidget::ReleaseInstance();
        QCOMPARE(OToolBoxWidget::GetInstance(), static_cast<OToolBoxWidget*>(nullptr));
        OToolBoxWidget::ReleaseInstance();
    }

    void panelDeletedWithItsParentLeavesNoInstance()
    {
        auto parent = std::make_unique<QWidget>();
        OToolBoxWidget::InitInstance(parent.get());
        parent.reset();
        QCOMPARE(OToolBoxWidget::GetInstance(), static_cast<OToolBoxWidget*>(nullptr));
    }

    void buttonCell_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("1") << 1 << 0 << 1;
        QTest::newRow("5") << 5 << 2 << 1;
        QTest::newRow("75") << 75 << 37 << 1;
    }

    void buttonCell()
    {
        QFETCH(int, position);
        QFETCH(int, row);
        QFETCH(int, column);
        OToolBoxWidget::InitInstance(nullptr);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        auto* button = new OToolBoxButton(nullptr);
        box->AddToolButton(button, position);
        QCOMPARE(button->parentWidget(), box);
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        QVERIFY(grid);
        const int index = grid->indexOf(button);
        QVERIFY(index >= 0);
        int r = -1, c = -1, rs = 0, cs = 0;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        QCOMPARE(r, row);
        QCOMPARE(c, column);
        box->RemoveButton(button);
        QCOMPARE(grid->indexOf(button), index);
    }

    void negativePositionOrNullLeavesButtonOut()
    {
        OToolBoxWidget::InitInstance(nullptr);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        OToolBoxButton button(nullptr);
        box->AddToolButton(&button, -1);
        box->AddToolButton(nullptr, 3);
        // Only the two fixed spacers.
        QCOMPARE(box->layout()->count(), 2);
        QCOMPARE(button.parentWidget(), static_cast<QWidget*>(nullptr));
    }

    void pressesAreReportedNotToggled()
    {
        OToolBoxButton button(nullptr);
        QVERIFY(button.isCheckable());
        QVERIFY(!button.isChecked());
        QSignalSpy left(&button, &OToolBoxButton::LMousePressed);
        QSignalSpy right(&button, &OToolBoxButton::RMousePressed);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::RightButton);
        QTest::mouseClick(&button, Qt::MiddleButton);
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.at(0).at(0).value<OToolBoxButton*>(), &button);
        QCOMPARE(right.count(), 1);
        QCOMPARE(right.at(0).at(0).value<OToolBoxButton*>(), &button);
        QVERIFY(!button.isChecked());
    }
};

VARNEX_TEST_MAIN(tst_ToolBox)
#include "tst_toolbox.moc"
