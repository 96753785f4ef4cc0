// Dock widgets: the title bar, the hosted widget, the floating frame and its
// resize cursors.
#include "KLDockWidget.h"
#include "KLDockWidgetPrivate.h"
#include "KLFooterBar.h"
#include "KLTitleBar.h"
#include "WidgetkitTestTheme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QToolButton>

// Covers the dock on its own and inside a main window. The zone arithmetic is tested as a plain
// function first, then through real mouse events on a floating dock.
class TestKLDockWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WidgetkitTest::UseDejaVuSans();
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
    }

    void structure()
    {
        KLDockWidget dock(QStringLiteral("Layers"));
        QCOMPARE(dock.titleBarWidget(), dock.TitleBar());
        // The dock's own widget() is the kit's frame, not the hosted widget, which sits deeper in
        // the content widget and is set through SetWidget.
        QVERIFY(dock.widget()->objectName() == QLatin1String("KLDOCKWIDGETMAINCONTENT"));
        QVERIFY(dock.findChild<QWidget*>(QStringLiteral("KLDOCKWIDGETCONTENT")));
        // The dock has not been shown yet, so isVisible() would be false for any child. isHidden()
        // tells that the footer itself is hidden.
        QVERIFY(dock.FooterBar()->isHidden());
        auto* hide = dock.TitleBar()->findChild<QToolButton*>(QStringLiteral("CLOSEBUTTON"));
        QCOMPARE(hide->toolTip(), QStringLiteral("Hide"));
        bool titled = false;
        // Looks through the labels for the text, so the test does not depend on which label shows
        // the title.
        for (QLabel* label : dock.TitleBar()->findChildren<QLabel*>())
            titled = titled || label->text() == QLatin1String("Layers");
        QVERIFY(titled);
        dock.setWindowTitle(QStringLiteral("Channels"));
        titled = false;
        for (QLabel* label : dock.TitleBar()->findChildren<QLabel*>())
            titled = titled || label->text() == QLatin1String("Channels");
        QVERIFY(titled);
        dock.show();
        hide->click();
        QVERIFY(dock.isHidden());
    }

    void hostedWidget()
    {
        KLDockWidget dock;
        auto* first = new QLabel(QStringLiteral("first"));
        dock.SetWidget(first);
        QCOMPARE(dock.GetWidget(), first);
        QCOMPARE(first->parentWidget()->objectName(), QStringLiteral("KLDOCKWIDGETCONTENT"));
        // Setting the hosted widget again must keep it, not drop it as a replaced one.
        dock.SetWidget(first);
        QCOMPARE(dock.GetWidget(), first);
        QPointer<QLabel> guard(first);
        // Null removes the hosted widget and schedules its deletion, which is why the deferred
        // events are delivered before the guard is checked.
        dock.SetWidget(nullptr);
        QVERIFY(!dock.GetWidget());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    void floatingTwiceKeepsTheWidth()
    {
        QMainWindow window;
        auto* dock = new KLDockWidget(QStringLiteral("Panel"), &window);
        dock->SetWidget(new QLabel(QStringLiteral("content")));
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* main = dock->widget();
        // Measured while docked, as the reference for the width after two rounds of floating.
        const int docked = main->width();
        dock->setFloating(true);
        // While floating, the frame keeps 3 pixels free at the sides and the bottom for the resize
        // zones, but none at the top. Mouse tracking lets it see moves without a pressed button.
        // Docking has to undo both.
        QCOMPARE(main->layout()->contentsMargins(), QMargins(3, 0, 3, 3));
        QVERIFY(main->hasMouseTracking());
        dock->setFloating(false);
        QCOMPARE(main->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        QVERIFY(!main->hasMouseTracking());
        dock->setFloating(true);
        dock->setFloating(false);
        // Retried because the main window may lay out its docks again only after the call has
        // returned.
        QTRY_COMPARE(main->width(), docked);
    }

    void cursorZones_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("widthChangeable");
        QTest::addColumn<bool>("heightChangeable");
        // The codes are 0 for no zone, 1 left, 2 right, 3 bottom, 4 bottom-left and 5
        // bottom-right.
        QTest::addColumn<int>("code");
        // Frame (0, 0)-(199, 299).
        QTest::newRow("left edge") << QPoint(2, 100) << true << true << 1;
        QTest::newRow("right edge") << QPoint(198, 100) << true << true << 2;
        QTest::newRow("bottom edge") << QPoint(100, 297) << true << true << 3;
        QTest::newRow("bottom-left corner") << QPoint(2, 298) << true << true << 4;
        QTest::newRow("bottom-right corner") << QPoint(197, 298) << true << true << 5;
        QTest::newRow("inside") << QPoint(100, 100) << true << true << 0;
        QTest::newRow("fixed width, left edge") << QPoint(2, 100) << false << true << 0;
        QTest::newRow("fixed width, right edge") << QPoint(198, 100) << false << true << 0;
        // A corner loses the direction that cannot change: with a fixed width it acts as the
        // bottom edge, 3, and with a fixed height the left corner acts as the left edge, 1.
        QTest::newRow("fixed width, bottom-left corner") << QPoint(2, 298) << false << true << 3;
        QTest::newRow("fixed width, bottom-right corner") << QPoint(197, 298) << false << true << 3;
        // Row 295 is 4 pixels above the last row, 299, and still counts as the bottom here.
        QTest::newRow("fixed width, left edge low") << QPoint(1, 295) << false << true << 3;
        QTest::newRow("fixed height, bottom edge") << QPoint(100, 297) << true << false << 0;
        QTest::newRow("fixed height, bottom-left corner") << QPoint(2, 298) << true << false << 1;
        QTest::newRow("both fixed, corner") << QPoint(197, 298) << false << false << 0;
    }

    void cursorZones()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, widthChangeable);
        QFETCH(bool, heightChangeable);
        QFETCH(int, code);
        // The hit test needs only the rectangle, the point and the two flags, so no dock has to be
        // shown.
        QCOMPARE(KLDockFrame::HitTest(QRect(0, 0, 200, 300), point, widthChangeable, heightChangeable), code);
    }

    void floatingDockShowsCursors()
    {
        KLDockWidget dock(QStringLiteral("Panel"));
        dock.SetWidget(new QLabel(QStringLiteral("content")));
        dock.setFloating(true);
        // Emitted by hand so that listeners hear of the floating state even if setFloating reports
        // no change for a dock without a main window.
        emit dock.topLevelChanged(true);
        dock.resize(200, 300);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        QWidget* main = dock.widget();
        // The geometry is in the dock's coordinates, but the event needs the main content's own,
        // hence the mapping. The point lies 2 pixels inside the corner both ways.
        const QPoint bottomLeft = main->mapFrom(&dock, main->geometry().bottomLeft() + QPoint(2, -2));
        WidgetkitTest::SendMouse(main, QEvent::MouseMove, bottomLeft, Qt::NoButton, Qt::NoButton);
        QCOMPARE(main->cursor().shape(), Qt::SizeBDiagCursor);
        // Fixing the width turns the same corner from a diagonal resize into a vertical one, so
        // the next move must update the cursor.
        dock.setFixedWidth(dock.width());
        WidgetkitTest::SendMouse(main, QEvent::MouseMove, bottomLeft, Qt::NoButton, Qt::NoButton);
        QCOMPARE(main->cursor().shape(), Qt::SizeVerCursor);
        // Halfway down the left edge only the width could change, so with a fixed width the normal
        // arrow has to return.
        const QPoint left = main->mapFrom(&dock, QPoint(main->geometry().left() + 1, main->geometry().center().y()));
        WidgetkitTest::SendMouse(main, QEvent::MouseMove, left, Qt::NoButton, Qt::NoButton);
        QCOMPARE(main->cursor().shape(), Qt::ArrowCursor);
    }
};

VARNEX_TEST_MAIN(TestKLDockWidget)
#include "tst_kldockwidget.moc"
