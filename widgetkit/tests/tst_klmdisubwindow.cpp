// Sub-windows: buttons and reported states over their transitions, ignored
// actions, the normal geometry and the hosted widget; the footer bar.
#include "KLFooterBar.h"
#include "KLMdiSubWindow.h"
#include "KLTitleBar.h"
#include "WidgetkitTestTheme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace
{
// Searches all descendants by object name and gives null if none matches; callers use the result
// unchecked.
QToolButton* SubWindowButton(KLMdiSubWindow* s, const char* name)
{
    return s->findChild<QToolButton*>(QLatin1String(name));
}

// "max", "min", "restore" for the buttons shown.
QString ShownButtons(KLMdiSubWindow* s)
{
    // The names come in a fixed order that does not depend on the layout. isHidden() reports a
    // button's own hidden flag, so this also works on a sub-window that was never shown.
    QStringList shown;
    if (!SubWindowButton(s, "MAXIMIZEBUTTON")->isHidden())
        shown << QStringLiteral("max");
    if (!SubWindowButton(s, "MINIMIZEBUTTON")->isHidden())
        shown << QStringLiteral("min");
    if (!SubWindowButton(s, "RESTOREBUTTON")->isHidden())
        shown << QStringLiteral("restore");
    return shown.join(QLatin1Char(','));
}
} // namespace

// Tests sub-windows on their own, without a document area, so what they check is the sub-window's
// own share of the work: which buttons it offers, which states it reports and which geometry it
// remembers. Button clicks, title bar double-clicks and direct calls such as ShowMaximized lead to
// the same states.
class TestKLMdiSubWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WidgetkitTest::UseDejaVuSans();
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
    }

    void newSubWindow()
    {
        KLMdiSubWindow s;
        QCOMPARE(s.objectName(), QStringLiteral("KLMdiSubWindow"));
        QCOMPARE(ShownButtons(&s), QStringLiteral("max,min"));
        QCOMPARE(s.GetState(), Qt::WindowStates());
        QCOMPARE(s.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(SubWindowButton(&s, "MAXIMIZEBUTTON")->toolTip(), QStringLiteral("Maximize"));
        QCOMPARE(SubWindowButton(&s, "RESTOREBUTTON")->toolTip(), QStringLiteral("Restore"));
        QCOMPARE(SubWindowButton(&s, "MINIMIZEBUTTON")->toolTip(), QStringLiteral("Minimize"));
        // The buttons stand maximise, restore, minimise from the right edge inwards.
        s.resize(400, 300);
        s.show();
        // Positions of the buttons mean something only once the layout has run, so the comparison
        // waits until the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QVERIFY(SubWindowButton(&s, "MINIMIZEBUTTON")->x() < SubWindowButton(&s, "MAXIMIZEBUTTON")->x());
        // The kit's own creators add nothing here.
        s.AddMaximizeButton();
        s.AddMinimizeButton();
        // The constructor has already made the button; a second one of the same name would make
        // lookups by name ambiguous.
        QCOMPARE(s.findChildren<QToolButton*>(QStringLiteral("MAXIMIZEBUTTON")).size(), 1);
    }

    void transitions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<int>("state");
        // How many StateChanged signals the steps may cause in total. A step that changes nothing
        // must not report.
        QTest::addColumn<int>("reports");
        QTest::newRow("maximise") << QStringList{"max"} << "min,restore" << int(Qt::WindowMaximized) << 1;
        QTest::newRow("minimise") << QStringList{"min"} << "max,restore" << int(Qt::WindowMinimized) << 1;
        // Goes straight from minimised to maximised: two reports, with no passage through the
        // normal state.
        QTest::newRow("minimise then maximise") << QStringList{"min", "max"} << "min,restore" << int(Qt::WindowMaximized) << 2;
        QTest::newRow("maximise then restore") << QStringList{"max", "restore"} << "max,min" << 0 << 2;
        // The button is hidden in this state, but click() still works on a hidden button, so the
        // sub-window itself must recognise that there is nothing to do.
        QTest::newRow("restore when normal") << QStringList{"restore"} << "max,min" << 0 << 0;
        QTest::newRow("double-click maximises") << QStringList{"dclick"} << "min,restore" << int(Qt::WindowMaximized) << 1;
        // A double-click maximises only from the normal state; from the minimised one it restores.
        QTest::newRow("double-click restores") << QStringList{"min", "dclick"} << "max,min" << 0 << 2;
        QTest::newRow("maximise twice") << QStringList{"max", "max"} << "min,restore" << int(Qt::WindowMaximized) << 1;
    }

    void transitions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(int, state);
        QFETCH(int, reports);
        KLMdiSubWindow s;
        s.SetWidget(new QLabel(QStringLiteral("document")));
        s.show();
        QList<QPair<int, int>> changes;
        connect(&s, &KLMdiSubWindow::StateChanged, this, [&changes](Qt::WindowStates o, Qt::WindowStates n) {
            changes.append({int(o), int(n)});
        });
        for (const QString& step : steps)
        {
            // Emits the title bar's signal directly instead of simulating mouse events, so only
            // the reaction to it is tested.
            if (step == QLatin1String("dclick"))
                emit s.TitleBar()->DoubleClicked(Qt::LeftButton);
            else
                SubWindowButton(&s, step == QLatin1String("max") ? "MAXIMIZEBUTTON"
                                    : step == QLatin1String("min") ? "MINIMIZEBUTTON"
                                                                   : "RESTOREBUTTON")
                    ->click();
        }
        QCOMPARE(ShownButtons(&s), buttons);
        QCOMPARE(int(s.GetState()), state);
        QCOMPARE(changes.size(), reports);
        // The reports must form a chain: the old state of one is the new state of the one before.
        // Minimise then maximise gives (0, minimised), (minimised, maximised).
        for (int i = 1; i < changes.size(); ++i)
            QCOMPARE(changes.at(i).first, changes.at(i - 1).second);
        QCOMPARE(s.IsMaximized(), bool(state & Qt::WindowMaximized));
        QCOMPARE(s.IsMinimized(), bool(state & Qt::WindowMinimized));
        // Minimising hides the content; showing it again is the area's part.
        if (state & Qt::WindowMinimized)
        {
            QVERIFY(s.Content()->isHidden());
            QCOMPARE(s.width(), 300);
        }
    }

    void rightButtonDoubleClickDoesNothing()
    {
        KLMdiSubWindow s;
        emit s.TitleBar()->DoubleClicked(Qt::RightButton);
        QCOMPARE(s.GetState(), Qt::WindowStates());
    }

    void ignoredActions()
    {
        KLMdiSubWindow s;
        s.show();
        // While set, this blocks clicks and double-clicks as well as direct calls; the four
        // attempts below must leave the spy empty.
        s.IgnoreAllActions(true);
        QSignalSpy spy(&s, &KLMdiSubWindow::StateChanged);
        SubWindowButton(&s, "MAXIMIZEBUTTON")->click();
        SubWindowButton(&s, "MINIMIZEBUTTON")->click();
        emit s.TitleBar()->DoubleClicked(Qt::LeftButton);
        s.ShowMaximized();
        QCOMPARE(spy.count(), 0);
        s.IgnoreAllActions(false);
        s.ShowMaximized();
        QCOMPARE(spy.count(), 1);
        // Ignoring also holds for the way back: a maximised sub-window stays maximised.
        s.IgnoreAllActions(true);
        SubWindowButton(&s, "RESTOREBUTTON")->click();
        QVERIFY(s.IsMaximized());
    }

    void normalGeometryKept()
    {
        QWidget area;
        area.resize(800, 600);
        // Declared after its parent, so it is destroyed first and the parent does not try to
        // delete an object on the stack.
        KLMdiSubWindow s(&area);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        s.setGeometry(10, 20, 300, 200);
        QCOMPARE(s.NormalGeometry(), QRect(10, 20, 300, 200));
        s.ShowMaximized();
        // The plain parent arranges nothing, so the test sets the full size itself, as an area
        // would. Being maximised, the sub-window must not take this for its normal geometry.
        s.setGeometry(0, 0, 800, 600);
        QCOMPARE(s.NormalGeometry(), QRect(10, 20, 300, 200));
        s.ShowNormal();
        s.ShowMinimized();
        // The same rule for the minimised state: being moved into a row must not overwrite the
        // remembered position.
        s.move(0, 500);
        QCOMPARE(s.NormalGeometry(), QRect(10, 20, 300, 200));
    }

    void hostedWidget()
    {
        KLMdiSubWindow s;
        QVERIFY(!s.GetWidget());
        auto* first = new QLabel(QStringLiteral("first"));
        first->setWindowTitle(QStringLiteral("photo.jpg"));
        s.SetWidget(first);
        QCOMPARE(s.GetWidget(), first);
        QCOMPARE(s.Content()->windowTitle(), QStringLiteral("photo.jpg"));
        QVERIFY(s.size().width() >= s.sizeHint().width());
        // The title is followed after hosting as well, not just copied once in SetWidget.
        first->setWindowTitle(QStringLiteral("photo.jpg *"));
        QCOMPARE(s.windowTitle(), QStringLiteral("photo.jpg *"));
        // Setting the widget already hosted must not remove and delete it.
        s.SetWidget(first);
        QCOMPARE(s.GetWidget(), first);
        QPointer<QLabel> guard(first);
        s.SetWidget(nullptr);
        QVERIFY(!s.GetWidget());
        // The removed widget is deleted later, through the event queue. No event loop runs here,
        // so the pending deletion has to be delivered by hand before the pointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    void footerBar()
    {
        KLFooterBar bar;
        QCOMPARE(bar.Content()->objectName(), QStringLiteral("KLFOOTERBARCONTENT"));
        QCOMPARE(bar.Content()->parentWidget(), &bar);
        QVERIFY(bar.testAttribute(Qt::WA_TranslucentBackground));
    }
};

VARNEX_TEST_MAIN(TestKLMdiSubWindow)
#include "tst_klmdisubwindow.moc"
