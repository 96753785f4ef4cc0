// The kit's base window: fades, moving by the title bar, resizing by the
// border, title bar buttons and content replacement.
#include "KLTitleBar.h"
#include "KLWidget.h"
#include "WidgetkitTestTheme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QToolButton>

using WidgetkitTest::SendMouse;

namespace
{
// Counts the timer ticks it receives and the positions it is moved to.
class CountingWidget : public KLWidget
{
public:
    using KLWidget::KLWidget;
    using KLWidget::MaximizeButton;
    using KLWidget::MinimizeButton;
    using KLWidget::ReplaceContent;
    using KLWidget::RestoreButton;

    // Counted before the base class handles the tick, while the opacity is stored after it, so
    // entry n of opacities is what tick n left behind. Tests reset these fields when they want to
    // ignore the opening fade.
    int ticks = 0;
    QList<double> opacities;
    QList<QPoint> moves;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        ++ticks;
        KLWidget::timerEvent(event);
        opacities.append(windowOpacity());
    }
    void moveEvent(QMoveEvent* event) override
    {
        moves.append(pos());
        KLWidget::moveEvent(event);
    }
};

// Turns the first signal argument into a plain int, so a whole sequence of states can be compared
// at once and a missing, extra or swapped state fails.
QList<int> FadeStates(const QSignalSpy& spy)
{
    QList<int> states;
    for (const QList<QVariant>& args : spy)
        states.append(args.at(0).toInt());
    return states;
}

QWidget* MainContentOf(KLWidget* widget)
{
    return widget->findChild<QWidget*>(QStringLiteral("KLWIDGETMAINCONTENT"));
}
} // namespace

// Each test creates its own window, and slots ending in _data supply the rows for the test of the
// same name. Fades run on timers, so results that need the event loop are awaited with the QTRY
// macros.
class TestKLWidget : public QObject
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
        KLWidget widget;
        QVERIFY(widget.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(widget.windowFlags() & Qt::CustomizeWindowHint);
        QCOMPARE(widget.Content()->objectName(), QStringLiteral("KLWIDGETCONTENT"));
        QVERIFY(MainContentOf(&widget));
        QCOMPARE(widget.Content()->parentWidget(), MainContentOf(&widget));
        auto* close = widget.findChild<QToolButton*>(QStringLiteral("CLOSEBUTTON"));
        QVERIFY(close);
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));
        QCOMPARE(close->focusPolicy(), Qt::NoFocus);
        QVERIFY(widget.TitleBar()->findChild<QWidget*>(QStringLiteral("TITLECONTENT")));
        // The top has no margin; the other three sides keep a 3-pixel band, which is where
        // borderResizes grabs the window.
        const QMargins margins = MainContentOf(&widget)->layout()->contentsMargins();
        QCOMPARE(margins, QMargins(3, 0, 3, 3));
        widget.setWindowTitle(QStringLiteral("Title"));
        QVERIFY(widget.TitleBar()->findChild<QLabel*>() != nullptr);
        // The title bar can hold several labels, so all of them are searched for the text instead
        // of relying on the order of its children.
        bool found = false;
        for (QLabel* label : widget.TitleBar()->findChildren<QLabel*>())
            found = found || label->text() == QLatin1String("Title");
        QVERIFY(found);
    }

    void fadeInOnFirstTick()
    {
        CountingWidget widget;
        QCOMPARE(widget.windowOpacity(), 0.0);
        // The spy is attached before show(), because the first state would otherwise be missed.
        // With the default time a single tick takes the opacity from 0 to 1.
        QSignalSpy spy(&widget, &KLWidget::FadeStateChanged);
        widget.show();
        QTRY_COMPARE(FadeStates(spy), (QList<int>{1, 2}));
        QCOMPARE(widget.ticks, 1);
        QCOMPARE(widget.windowOpacity(), 1.0);
    }

    void closeFadesOutThenCloses()
    {
        CountingWidget widget;
        widget.SetFadeTime(100);
        widget.show();
        // The opening fade must be over before the spy is attached and the counters are reset, or
        // its ticks would be counted as part of closing.
        QTRY_COMPARE(widget.windowOpacity(), 1.0);
        QSignalSpy spy(&widget, &KLWidget::FadeStateChanged);
        widget.ticks = 0;
        widget.opacities.clear();
        // close() returns false because the first request only starts the fade. The window stays
        // visible until the fade has run out and then closes by itself.
        QVERIFY(!widget.close());
        QVERIFY(widget.isVisible());
        QCOMPARE(FadeStates(spy), QList<int>{4});
        // Three ticks fade out and close; hiding then starts the hide fade,
        // which ends on one more tick, so wait for its end before counting.
        QTRY_COMPARE(FadeStates(spy), (QList<int>{4, 0, 3, 2}));
        QVERIFY(!widget.isVisible());
        QCOMPARE(widget.ticks, 4);
        // The window keeps its opacity in whole 1/255 steps.
        QCOMPARE(widget.opacities.size(), 4);
        // A fade time of 100 lowers the opacity by 0.4 per tick: 1.0, 0.6, 0.2, and then 0 because
        // it cannot go below. The fourth value belongs to the hide fade, which starts at 0
        // already. The tolerance is wider for the second value since rounding can add up.
        QVERIFY(qAbs(widget.opacities.at(0) - 0.6) <= 1 / 255.0);
        QVERIFY(qAbs(widget.opacities.at(1) - 0.2) <= 2 / 255.0);
        QCOMPARE(widget.opacities.at(2), 0.0);
        QCOMPARE(widget.opacities.at(3), 0.0);
    }

    void fadeTimes_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("ticks");
        // The expected counts fit 40 ms per tick, rounded up: 100 / 40 = 2.5 gives 3 ticks and 200
        // / 40 gives 5. At least one tick is needed even for 0, because the fade ends inside a
        // timer event.
        QTest::newRow("negative counts as 0") << -5 << 1;
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("40") << 40 << 1;
        QTest::newRow("100") << 100 << 3;
        QTest::newRow("200") << 200 << 5;
    }

    void fadeTimes()
    {
        QFETCH(int, ms);
        QFETCH(int, ticks);
        CountingWidget widget;
        widget.SetIntensifyTime(ms);
        // The spy must exist before show() so that the starting state is seen. The tick count is
        // read only after the final state, when the timer has done its work.
        QSignalSpy spy(&widget, &KLWidget::FadeStateChanged);
        widget.show();
        QTRY_COMPARE(FadeStates(spy), (QList<int>{1, 2}));
        QCOMPARE(widget.ticks, ticks);
    }

    void childClosesAtOnce()
    {
        QWidget window;
        window.resize(300, 200);
        window.show();
        // The parent window owns the child and deletes it when it leaves the scope, so there is no
        // delete here.
        auto* child = new CountingWidget(&window);
        child->show();
        QSignalSpy spy(child, &KLWidget::FadeStateChanged);
        // Qt keeps no opacity for a child, so every fade ends on its first tick.
        QTRY_COMPARE(FadeStates(spy), (QList<int>{2}));
        // Unlike a top-level window, which refuses the first close() to fade out, the child
        // accepts it and is hidden right away.
        QVERIFY(child->close());
        QVERIFY(!child->isVisible());
    }

    void cancelFadeAction()
    {
        CountingWidget widget;
        // A long fade of 400 ms makes sure it is still running when it is cancelled straight after
        // show().
        widget.SetIntensifyTime(400);
        widget.show();
        // The argument chooses the end state: true jumps to fully opaque and visible, false to
        // transparent and hidden. The second call shows that this also works when no fade is
        // running.
        widget.CancelFadeAction(true);
        QCOMPARE(widget.windowOpacity(), 1.0);
        QVERIFY(widget.isVisible());
        widget.CancelFadeAction(false);
        QCOMPARE(widget.windowOpacity(), 0.0);
        QVERIFY(!widget.isVisible());
    }

    void titleBarMoves_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("moves");
        QTest::newRow("middle") << QPoint(100, 20) << true;
        QTest::newRow("top strip") << QPoint(100, 3) << false;
        QTest::newRow("left strip") << QPoint(3, 20) << false;
        // A negative x counts from the right edge, since the bar's width is known only once the
        // window is shown. For a bar 300 pixels wide, -3 becomes 297.
        QTest::newRow("right strip") << QPoint(-3, 20) << false;
    }

    void titleBarMoves()
    {
        QFETCH(QPoint, press);
        QFETCH(bool, moves);
        KLWidget widget;
        widget.setGeometry(100, 100, 300, 200);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        KLTitleBar* bar = widget.TitleBar();
        if (press.x() < 0)
            press.setX(bar->width() + press.x());
        const QPoint start = widget.pos();
        // The cursor moves on the screen; each event is relative to where the bar is then.
        const QPoint global = bar->mapToGlobal(press);
        SendMouse(bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        // The local position is worked out anew for each event because the window has moved in
        // between. After the first step of (10, 5) the cursor is at the press point again, and the
        // second step is then (20, 15) in bar coordinates, adding up to (30, 20). Fixed local
        // points would count the first step twice.
        SendMouse(bar, QEvent::MouseMove, bar->mapFromGlobal(global + QPoint(10, 5)), Qt::NoButton, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseMove, bar->mapFromGlobal(global + QPoint(30, 20)), Qt::NoButton, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseButtonRelease, bar->mapFromGlobal(global + QPoint(30, 20)), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(widget.pos(), moves ? start + QPoint(30, 20) : start);

        // The press at (100, 20) is the one that moves the window in the "middle" row, so an
        // unchanged position here is due to the switch alone. Fixed local points are enough
        // because the bar is expected to stay where it is.
        widget.IgnoreTitleMove(true);
        const QPoint now = widget.pos();
        SendMouse(bar, QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseMove, QPoint(140, 40), Qt::NoButton, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseButtonRelease, QPoint(140, 40), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(widget.pos(), now);
    }

    void borderResizes()
    {
        KLWidget widget;
        widget.setGeometry(100, 100, 300, 200);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QWidget* main = MainContentOf(&widget);
        // The point is 1 pixel inside the window's left edge, within the 3-pixel band, and low
        // enough to be below the title bar. Mouse events go to the main content, so it is
        // converted to that widget's coordinates.
        const QPoint leftEdge = main->mapFrom(&widget, QPoint(1, 120));

        // Hovering over the left band shows the horizontal cursor on both parts.
        SendMouse(main, QEvent::MouseMove, leftEdge, Qt::NoButton, Qt::NoButton);
        QCOMPARE(main->cursor().shape(), Qt::SizeHorCursor);
        QCOMPARE(widget.TitleBar()->cursor().shape(), Qt::SizeHorCursor);

        // Dragging the left edge far to the right stops at the minimum width.
        const int right = widget.geometry().right();
        SendMouse(main, QEvent::MouseButtonPress, leftEdge, Qt::LeftButton, Qt::LeftButton);
        SendMouse(main, QEvent::MouseMove, leftEdge + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
        // 600 is twice the window's width, so the drag would carry the left edge past the right
        // one if the minimum width did not stop it.
        SendMouse(main, QEvent::MouseMove, leftEdge + QPoint(600, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(main, QEvent::MouseButtonRelease, leftEdge + QPoint(600, 0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(widget.width(), widget.minimumSizeHint().width());
        QCOMPARE(widget.geometry().right(), right);

        // Switched off: arrow cursor, and presses on the border do nothing.
        widget.setGeometry(100, 100, 300, 200);
        widget.IgnoreResize(true);
        // The resize cursor from the hover above must go as soon as resizing is switched off,
        // without waiting for another mouse move.
        QCOMPARE(main->cursor().shape(), Qt::ArrowCursor);
        SendMouse(main, QEvent::MouseMove, leftEdge, Qt::NoButton, Qt::NoButton);
        QCOMPARE(main->cursor().shape(), Qt::ArrowCursor);
        SendMouse(main, QEvent::MouseButtonPress, leftEdge, Qt::LeftButton, Qt::LeftButton);
        SendMouse(main, QEvent::MouseMove, leftEdge + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(main, QEvent::MouseMove, leftEdge + QPoint(50, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(main, QEvent::MouseButtonRelease, leftEdge + QPoint(50, 0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(widget.geometry(), QRect(100, 100, 300, 200));
    }

    void buttonOrder()
    {
        CountingWidget widget;
        widget.AddMinimizeButton();
        widget.AddMaximizeButton();
        widget.resize(300, 200);
        widget.show();
        // The x positions compared below are valid only after the layout has placed the buttons,
        // so the window has to be shown first.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        auto* close = widget.findChild<QToolButton*>(QStringLiteral("CLOSEBUTTON"));
        QToolButton* minimize = widget.MinimizeButton();
        QToolButton* maximize = widget.MaximizeButton();
        QCOMPARE(minimize->objectName(), QStringLiteral("MINIMIZEBUTTON"));
        QCOMPARE(maximize->objectName(), QStringLiteral("MAXIMIZEBUTTON"));
        QCOMPARE(minimize->toolTip(), QStringLiteral("Minimize"));
        QCOMPARE(maximize->toolTip(), QStringLiteral("Maximize"));
        // Minimize was added before maximize, yet maximize ends up further left: close keeps the
        // right end and each added button goes to the left of the ones before.
        QVERIFY(maximize->x() < minimize->x());
        QVERIFY(minimize->x() < close->x());
        // Without AddRestoreButton there is no such button and the accessor returns null.
        QVERIFY(!widget.RestoreButton());
    }

    void maximiseAndRestore()
    {
        CountingWidget widget;
        widget.AddMaximizeButton();
        widget.AddRestoreButton();
        QCOMPARE(widget.RestoreButton()->toolTip(), QStringLiteral("Restore"));
        widget.move(0, 0);
        widget.resize(300, 200);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Moves made while the window was set up and shown are dropped, so the list holds only
        // what maximising causes.
        widget.moves.clear();
        widget.MaximizeButton()->click();
        QTRY_VERIFY(widget.windowState() & Qt::WindowMaximized);
        // A window at (0, 0) is first shifted to (1, 0) and then maximised. The end position does
        // not show this step, which is why the moves are recorded.
        QVERIFY(widget.moves.contains(QPoint(1, 0)));
        // The buttons swap once the window state change arrives, which may take a while, so the
        // test waits. isHidden() reads the button's own flag and does not depend on the parent
        // being visible.
        QTRY_VERIFY(!widget.RestoreButton()->isHidden());
        QVERIFY(widget.MaximizeButton()->isHidden());
        widget.RestoreButton()->click();
        QTRY_VERIFY(!(widget.windowState() & Qt::WindowMaximized));
        QVERIFY(widget.RestoreButton()->isHidden());
        QVERIFY(!widget.MaximizeButton()->isHidden());

        // Away from (0, 0) the window maximises where it is.
        widget.move(50, 60);
        // Cleared after the move to (50, 60), so that only moves made by ShowMaximized() are
        // looked at.
        widget.moves.clear();
        widget.ShowMaximized();
        QTRY_VERIFY(widget.windowState() & Qt::WindowMaximized);
        QVERIFY(!widget.moves.contains(QPoint(1, 0)));
    }

    void replaceContent()
    {
        CountingWidget widget;
        QWidget* old = widget.Content();
        // Passing the current content must change nothing; treating it as a replacement would
        // schedule the widget in use for deletion.
        widget.ReplaceContent(old);
        QCOMPARE(widget.Content(), old);

        auto* fresh = new QWidget;
        fresh->setWindowTitle(QStringLiteral("Fresh"));
        QPointer<QWidget> oldGuard(old);
        widget.ReplaceContent(fresh);
        // The new widget takes over the role completely: object name, parent, expanding size
        // policy and filled background. Its own window title also goes to the title bar at once.
        QCOMPARE(widget.Content(), fresh);
        QCOMPARE(fresh->objectName(), QStringLiteral("KLWIDGETCONTENT"));
        QCOMPARE(fresh->parentWidget(), MainContentOf(&widget));
        QCOMPARE(fresh->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QVERIFY(fresh->autoFillBackground());
        bool titled = false;
        for (QLabel* label : widget.TitleBar()->findChildren<QLabel*>())
            titled = titled || label->text() == QLatin1String("Fresh");
        QVERIFY(titled);
        // The old content is deleted with a deferred delete, which needs an event loop. Sending
        // the pending delete events by hand makes the guard null right here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(oldGuard.isNull());

        // A title set on the content later reaches the title bar too.
        fresh->setWindowTitle(QStringLiteral("Later"));
        // Reset because the earlier search left it true, and the check below would then pass
        // without finding the new title.
        titled = false;
        for (QLabel* label : widget.TitleBar()->findChildren<QLabel*>())
            titled = titled || label->text() == QLatin1String("Later");
        QVERIFY(titled);
    }

    void titleBarPlacesWidgets()
    {
        // The bar is used on its own, without a KLWidget around it, so placement and signals are
        // tested apart from moving and resizing.
        KLTitleBar bar;
        QList<Qt::MouseButton> clicks;
        connect(&bar, &KLTitleBar::DoubleClicked, this, [&clicks](Qt::MouseButton button) { clicks.append(button); });
        QTest::mouseDClick(&bar, Qt::RightButton);
        // The signal carries the button that was used, and a right double click is reported as
        // well as a left one.
        QCOMPARE(clicks, QList<Qt::MouseButton>{Qt::RightButton});

        QToolButton* left = bar.AddButton(Qt::AlignLeft, QStringLiteral("left"));
        QToolButton* right = bar.AddButton(QIcon(), Qt::AlignRight, QStringLiteral("right"));
        auto* below = new QLabel(QStringLiteral("below"));
        bar.AddWidget(below, Qt::AlignBottom);
        bar.resize(300, 60);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(left->x() < right->x());
        QVERIFY(below->y() > right->y());

        bar.SetIcon(QIcon(QStringLiteral("theme:infoicon.png")));
        auto labels = bar.findChildren<QLabel*>();
        QLabel* icon = nullptr;
        // The icon label is recognised by its pixmap, since the text labels have none. The pointer
        // is kept so that the same label can be checked after the icon is cleared.
        for (QLabel* label : labels)
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                icon = label;
        QVERIFY(icon);
        QVERIFY(icon->isVisible());
        // A null icon hides the label instead of leaving an empty one that takes up room.
        bar.SetIcon(QIcon());
        QVERIFY(!icon->isVisible());

        // A new background takes over the labels, buttons and the object name.
        auto* background = new QWidget;
        // The existing widgets are moved to the new background, so pointers such as left and below
        // stay valid. Exactly one child may carry the name afterwards, because lookups by
        // TITLECONTENT would otherwise find the old background.
        bar.ReplaceBackground(background);
        QCOMPARE(background->objectName(), QStringLiteral("TITLECONTENT"));
        QCOMPARE(background->parentWidget(), &bar);
        QCOMPARE(left->parentWidget(), background);
        QCOMPARE(right->parentWidget(), background);
        QCOMPARE(below->parentWidget(), background);
        QCOMPARE(bar.findChildren<QWidget*>(QStringLiteral("TITLECONTENT")).size(), 1);
    }
};

// The test class uses Q_OBJECT inside a .cpp file, so its generated moc code is included below,
// after the class is complete.
VARNEX_TEST_MAIN(TestKLWidget)
#include "tst_klwidget.moc"
