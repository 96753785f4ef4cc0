// Information pop-ups: placement, the fade and display cycle, the parent
// hiding, and the pop-up never taking focus or clicks.
#include "KLPopupInfo.h"
#include "KLPopupInfoPrivate.h"
#include "KLTitleBar.h"
#include "WidgetkitTestTheme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

namespace
{
// Counts the timer events a pop-up receives and the fade states it reports.
class PopupWatcher : public QObject
{
public:
    // The filter is installed on the pop-up itself and sees a timer event before the pop-up
    // handles it. A tick that causes a state change is therefore already counted when the change
    // is recorded.
    explicit PopupWatcher(KLPopupInfo* popup)
        : popup(popup)
    {
        popup->installEventFilter(this);
        connect(popup, &KLWidget::FadeStateChanged, this, [this](int state) {
            states.append(state);
            ticksAtState.append(ticks);
        });
    }

    // Becomes null when the pop-up is deleted, which is how a test can wait for the pop-up to
    // remove itself.
    QPointer<KLPopupInfo> popup;
    int ticks = 0;
    QList<int> states;
    // Runs parallel to states: entry i is the tick count at the moment states[i] was reported.
    QList<int> ticksAtState;

protected:
    // Counts timer events of whatever origin, the display timer's as well as the fade's. The base
    // class returns false, so the event still reaches the pop-up.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++ticks;
        return QObject::eventFilter(watched, event);
    }
};

// Finds the pop-up through its parent. Returns null when there is none and also when there are
// several, so a leftover pop-up cannot be mistaken for the one under test.
KLPopupInfo* OnlyPopup(QWidget* parent)
{
    const QList<KLPopupInfo*> popups = parent->findChildren<KLPopupInfo*>();
    return popups.size() == 1 ? popups.first() : nullptr;
}
} // namespace

class TestKLPopupInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WidgetkitTest::UseDejaVuSans();
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
    }

    void placementInArea_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QPoint>("expected");
        // Parent 400 by 300 at global (100, 100), pop-up 200 by 50.
        QTest::newRow("centre") << int(Qt::AlignCenter) << QPoint(199, 224);
        // Centring, in the row above, starts from QRect::center(), (299, 249) in whole numbers,
        // less half the pop-up's size: 299 - 100 = 199 and 249 - 25 = 224.
        QTest::newRow("top left") << int(Qt::AlignLeft | Qt::AlignTop) << QPoint(100, 100);
        // Measured from the inclusive right and bottom, 499 - 200 = 299 and 399 - 50 = 349, so the
        // pop-up's last column is 498, one short of the area's.
        QTest::newRow("bottom right") << int(Qt::AlignRight | Qt::AlignBottom) << QPoint(299, 349);
        QTest::newRow("left wins over right") << int(Qt::AlignLeft | Qt::AlignRight | Qt::AlignVCenter) << QPoint(100, 224);
        QTest::newRow("no flags") << 0 << QPoint(100, 100);
    }

    void placementInArea()
    {
        QFETCH(int, alignment);
        QFETCH(QPoint, expected);
        // Built from two corner points, both of them inside the rectangle, which makes it 400 by
        // 300.
        const QRect area(QPoint(100, 100), QPoint(499, 399));
        QCOMPARE(KLPopupPlacement::InArea(area, QSize(200, 50), alignment), expected);
    }

    // The alignment names the point of the pop-up that lies on the anchor (300, 300). Centred, it
    // starts at 300 - 100 = 200 and 300 - 25 = 275; with bottom right, at 300 - 200 = 100 and 300
    // - 50 = 250.
    void placementAtAnchor_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("centre") << int(Qt::AlignCenter) << QPoint(200, 275);
        QTest::newRow("top left keeps the anchor") << int(Qt::AlignLeft | Qt::AlignTop) << QPoint(300, 300);
        QTest::newRow("bottom right") << int(Qt::AlignRight | Qt::AlignBottom) << QPoint(100, 250);
    }

    void placementAtAnchor()
    {
        QFETCH(int, alignment);
        QFETCH(QPoint, expected);
        QCOMPARE(KLPopupPlacement::AtAnchor(QPoint(300, 300), QSize(200, 50), alignment), expected);
    }

    void showsOverItsParent()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 400, 300);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        KLPopupInfo::ShowTextPopup(QStringLiteral("Saved"), QPixmap(), Qt::AlignCenter, &parent, 1000, 500, 500);
        KLPopupInfo* popup = OnlyPopup(&parent);
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        // Both corners of the parent's client area are mapped, (399, 299) being its last pixel.
        // The expected position then comes from InArea, whose own numbers placementInArea checks.
        const QRect area(parent.mapToGlobal(QPoint(0, 0)), parent.mapToGlobal(QPoint(399, 299)));
        QCOMPARE(popup->pos(), KLPopupPlacement::InArea(area, popup->size(), Qt::AlignCenter));
        QLabel* text = nullptr;
        for (QLabel* label : popup->findChildren<QLabel*>())
            if (label->text() == QLatin1String("Saved"))
                text = label;
        QVERIFY(text);
        QCOMPARE(text->parentWidget(), popup->Content());
        QVERIFY(text->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Clicks pass through and the focus stays where it is.
        QVERIFY(popup->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The widget attribute covers event delivery within Qt only. The window flags below ask
        // the window system itself to pass input through and to give the window no focus.
        QVERIFY(popup->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(popup->windowFlags() & Qt::WindowTransparentForInput);
        QVERIFY(popup->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QCOMPARE(popup->focusPolicy(), Qt::NoFocus);
        QVERIFY(popup->TitleBar()->isHidden());
    }

    void fadeDisplayFadeCycle()
    {
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The event loop does not run between this call and the creation of the watcher, so no
        // timer event goes uncounted.
        KLPopupInfo::ShowTextPopup(QStringLiteral("Done"), QPixmap(), Qt::AlignCenter, &parent, 1000, 500, 500);
        PopupWatcher watcher(OnlyPopup(&parent));
        QVERIFY(watcher.popup);
        // The states are compared as plain numbers: 2 is reported at full opacity, 4 when the
        // display time is over and the fade-out begins, 0 when it has ended.
        QTRY_VERIFY(watcher.states.contains(2));
        QCOMPARE(watcher.ticksAtState.at(watcher.states.indexOf(2)), 13);
        QCOMPARE(watcher.popup->windowOpacity(), 1.0);
        // Started only once the polling above has noticed state 2, a little after it happened. The
        // check allows for that by asking for 900 of the 1000 milliseconds.
        QElapsedTimer shown;
        shown.start();
        QTRY_VERIFY(watcher.states.contains(4));
        QVERIFY(shown.elapsed() >= 900);
        // Read while 4 is still the latest state, so the count includes the display timer's event
        // but none of the fade-out that follows.
        const int ticksAtClose = watcher.ticksAtState.last();
        QTRY_VERIFY(watcher.states.contains(0));
        // 13 fade ticks after the display timer's event.
        QCOMPARE(watcher.ticksAtState.at(watcher.states.indexOf(0)) - ticksAtClose, 13);
        QTRY_VERIFY(watcher.popup.isNull());
    }

    // Uses the overload with an anchor point and no parent. The pop-up is then nobody's child, so
    // it is looked for among the top-level widgets, and it has to delete itself.
    void withoutTextOrPicture()
    {
        KLPopupInfo::ShowTextPopup(QString(), QPixmap(), Qt::AlignCenter, QPoint(50, 50), nullptr, 10, 0, 0);
        KLPopupInfo* popup = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<KLPopupInfo*>(top))
                popup = candidate;
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->pos(), KLPopupPlacement::AtAnchor(QPoint(50, 50), popup->size(), Qt::AlignCenter));
        // The display time is only 10 milliseconds, but nothing before this point runs the event
        // loop, so the pop-up could not close during the checks above.
        QPointer<KLPopupInfo> guard(popup);
        QTRY_VERIFY(guard.isNull());
    }

    void parentHidingHidesAtOnce()
    {
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        KLPopupInfo::ShowTextPopup(QStringLiteral("Note"), QPixmap(), Qt::AlignCenter, &parent, 300, 0, 500);
        QPointer<KLPopupInfo> popup = OnlyPopup(&parent);
        QTRY_COMPARE(popup->windowOpacity(), 1.0);
        // The two checks that follow do not wait, so the pop-up must be hidden and its opacity set
        // to 0 within this call, without the 500 millisecond fade.
        parent.hide();
        QVERIFY(!popup->isVisible());
        QCOMPARE(popup->windowOpacity(), 0.0);
        // Closed and deleted once its display time has run out.
        QTRY_VERIFY(popup.isNull());
    }

    void deletedWithItsParent()
    {
        // On the heap, so that the test can delete it while the pop-up's timers are still running.
        auto* parent = new QWidget;
        parent->resize(200, 100);
        parent->show();
        KLPopupInfo::ShowTextPopup(QStringLiteral("Bye"), QPixmap(), Qt::AlignCenter, parent, 1000, 500, 500);
        QPointer<KLPopupInfo> popup = OnlyPopup(parent);
        QVERIFY(popup);
        // Deleted halfway through its fade-in.
        QTRY_VERIFY(popup->windowOpacity() > 0.0);
        delete parent;
        QVERIFY(popup.isNull());
        // Runs the event loop once more, so that an event or call left over from the deleted
        // pop-up would show up within this test.
        QCoreApplication::processEvents();
    }
};

VARNEX_TEST_MAIN(TestKLPopupInfo)
#include "tst_klpopupinfo.moc"
