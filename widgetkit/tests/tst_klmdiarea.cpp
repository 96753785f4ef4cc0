// The document area: activation and its cycle, maximised mode, the
// minimised rows, blocking and every way of closing a sub-window.
#include "KLMdiAreaWidget.h"
#include "KLMdiSubWindow.h"
#include "KLTitleBar.h"
#include "WidgetkitTestTheme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace
{
// A shown area together with a log of its signals. Tests compare the whole log, so a missing,
// additional or misplaced signal fails them; most clear it after their set-up to drop the
// activations caused by adding sub-windows.
struct AreaFixture
{
    explicit AreaFixture(const QSize& size = QSize(900, 700))
    {
        area.resize(size);
        area.show();
        area.activateWindow();
        // Connected before a sub-window exists, so the activation caused by the first Add is
        // logged too.
        QObject::connect(&area, &KLMdiAreaWidget::SubWindowActivated, &area,
                         [this](KLMdiSubWindow* s) { log << QStringLiteral("activated:%1").arg(NameOf(s)); });
        QObject::connect(&area, &KLMdiAreaWidget::SubWindowAboutClose, &area,
                         [this](KLMdiSubWindow* s) { log << QStringLiteral("close:%1").arg(NameOf(s)); });
    }

    KLMdiSubWindow* Add(const QString& name)
    {
        // The label's window title serves as the sub-window's name; NameOf reads it back through
        // the hosted widget.
        auto* label = new QLabel(name);
        label->setWindowTitle(name);
        return area.AddWidget(label);
    }

    QString NameOf(KLMdiSubWindow* s) const
    {
        // The area reports a null sub-window when nothing is left to activate, which the log shows
        // as "activated:none".
        if (!s)
            return QStringLiteral("none");
        // A sub-window that hosts no widget has no title to read and is logged as "?".
        return s->GetWidget() ? s->GetWidget()->windowTitle() : QStringLiteral("?");
    }

    QStringList Names(const QList<KLMdiSubWindow*>& list) const
    {
        QStringList result;
        for (KLMdiSubWindow* s : list)
            result << NameOf(s);
        return result;
    }

    KLMdiAreaWidget area;
    QStringList log;
};

// Looks a button up by object name anywhere below the sub-window. The result is null when there is
// no such button, and callers click it without checking, so the names must match exactly.
QToolButton* AreaButton(KLMdiSubWindow* s, const char* name)
{
    return s->findChild<QToolButton*>(QLatin1String(name));
}
} // namespace

// Drives a real area through its public calls and through clicks on the sub-windows' own buttons,
// then compares geometry, visibility and the fixture's signal log. Three orders matter:
// SubWindows() lists the most recently activated first, the cycle keeps an order of its own, and
// the minimised rows fill from the bottom left.
class TestKLMdiArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WidgetkitTest::UseDejaVuSans();
        WidgetkitTest::UseTheme(QStringLiteral("Dark"));
    }

    void newSubWindowIsActiveAndFirst()
    {
        AreaFixture f;
        QCOMPARE(f.area.objectName(), QStringLiteral("KLMDIAREAWIDGET"));
        KLMdiSubWindow* s1 = f.Add(QStringLiteral("S1"));
        f.Add(QStringLiteral("S2"));
        KLMdiSubWindow* s2 = f.area.CurrentSubWindow();
        QCOMPARE(f.NameOf(s2), QStringLiteral("S2"));
        QCOMPARE(s2->pos(), QPoint(0, 0));
        QCOMPARE(s2->parentWidget(), f.area.viewport());
        // With this attribute a successful close also deletes the sub-window, which is why the
        // closing tests hold their sub-windows in QPointers.
        QVERIFY(s2->testAttribute(Qt::WA_DeleteOnClose));
        // Most recently activated first, so the one added last leads the list.
        QCOMPARE(f.Names(f.area.SubWindows()), (QStringList{"S2", "S1"}));
        QCOMPARE(f.area.SubWindowsCount(), 2);
        QCOMPARE(f.log, (QStringList{"activated:S1", "activated:S2"}));

        // Foreign, repeated and null sub-windows change nothing.
        f.log.clear();
        f.area.AddSubWindow(s1);
        f.area.AddSubWindow(nullptr);
        // Has never been added to the area, so activating it must leave both the current
        // sub-window and the log alone.
        KLMdiSubWindow stranger;
        f.area.SetActiveSubWindow(&stranger);
        // Already the active one; activating it again must not send a second signal.
        f.area.SetActiveSubWindow(s2);
        QCOMPARE(f.area.SubWindowsCount(), 2);
        QVERIFY(f.log.isEmpty());
    }

    void cycle_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("activations");
        // The list SubWindows() gives afterwards, most recent first. It is not the cycle order,
        // and the rows with three calls tell the two apart.
        QTest::addColumn<QStringList>("recent");
        // Cycle order S1, S2, S3 with S1 active.
        QTest::newRow("previous") << QStringList{"previous"} << QStringList{"S2"} << QStringList{"S2", "S1", "S3"};
        QTest::newRow("next") << QStringList{"next"} << QStringList{"S3"} << QStringList{"S3", "S1", "S2"};
        // Shows that the cycle does not walk the recency list. After the first call that list is
        // S2, S1, S3, and following it would lead back to S1; the second call goes to S3 instead.
        // The third wraps round to S1.
        QTest::newRow("previous three times") << QStringList{"previous", "previous", "previous"}
                                              << QStringList{"S2", "S3", "S1"} << QStringList{"S1", "S3", "S2"};
        QTest::newRow("next three times") << QStringList{"next", "next", "next"} << QStringList{"S3", "S2", "S1"}
                                          << QStringList{"S1", "S2", "S3"};
        QTest::newRow("previous then next") << QStringList{"previous", "next"} << QStringList{"S2", "S1"}
                                            << QStringList{"S1", "S2", "S3"};
    }

    void cycle()
    {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, activations);
        QFETCH(QStringList, recent);
        AreaFixture f;
        // Added in reverse, because each new sub-window becomes the active and first one; S1 comes
        // last and so starts the cycle.
        f.Add(QStringLiteral("S3"));
        f.Add(QStringLiteral("S2"));
        f.Add(QStringLiteral("S1"));
        // Drops the three activations caused by adding.
        f.log.clear();
        for (const QString& call : calls)
        {
            if (call == QLatin1String("next"))
                f.area.ActivateNextSubWindow();
            else
                f.area.ActivatePreviousSubWindow();
        }
        // Exactly one activation per call, in order; a call that passed through an intermediate
        // sub-window would add an entry.
        QStringList expected;
        for (const QString& name : activations)
            expected << QStringLiteral("activated:") + name;
        QCOMPARE(f.log, expected);
        QCOMPARE(f.Names(f.area.SubWindows()), recent);
    }

    void maximiseActivateRestore()
    {
        AreaFixture f;
        KLMdiSubWindow* s1 = f.Add(QStringLiteral("S1"));
        s1->setGeometry(20, 30, 200, 150);
        KLMdiSubWindow* s2 = f.Add(QStringLiteral("S2"));
        s2->setGeometry(60, 70, 220, 160);
        // Read back instead of reusing the numbers above, since a widget's minimum size can
        // enlarge what setGeometry asks for.
        const QRect normal1 = s1->geometry();
        const QRect normal2 = s2->geometry();

        AreaButton(s2, "MAXIMIZEBUTTON")->click();
        QCOMPARE(f.area.GetState(), KLMdiAreaWidget::Maximized);
        QCOMPARE(s2->geometry(), f.area.viewport()->rect());
        // In maximised mode only the active sub-window is displayed; the others are hidden, not
        // merely covered.
        QVERIFY(s1->isHidden());

        // Maximised mode belongs to the area: the newly activated sub-window takes over the full
        // viewport and the previous one is hidden.
        f.area.SetActiveSubWindow(s1);
        QVERIFY(s1->IsMaximized());
        QVERIFY(!s1->isHidden());
        QCOMPARE(s1->geometry(), f.area.viewport()->rect());
        QVERIFY(s2->isHidden());

        // A focused maximised sub-window keeps Restore and never shows Maximize.
        auto* edit = new QLineEdit;
        s1->SetWidget(edit);
        edit->setFocus();
        QVERIFY(!AreaButton(s1, "RESTOREBUTTON")->isHidden());
        QVERIFY(AreaButton(s1, "MAXIMIZEBUTTON")->isHidden());

        AreaButton(s1, "RESTOREBUTTON")->click();
        QCOMPARE(f.area.GetState(), KLMdiAreaWidget::Normal);
        QVERIFY(!s1->isHidden());
        QVERIFY(!s2->isHidden());
        QCOMPARE(s2->geometry(), normal2);
        // Only the position is compared for S1, because its hosted widget was exchanged while it
        // was maximised and its size need not be the old one.
        QCOMPARE(s1->geometry().topLeft(), normal1.topLeft());
        QVERIFY(!s1->IsMaximized() && !s2->IsMaximized());
    }

    void minimisedRows_data()
    {
        QTest::addColumn<int>("perRow");
        QTest::newRow("two per row") << 2;
        QTest::newRow("three per row") << 3;
    }

    void minimisedRows()
    {
        QFETCH(int, perRow);
        // The first width only serves to measure what the area takes up around its viewport; the
        // real width is set from that just below.
        AreaFixture f(QSize(100, 600));
        // Viewport wide enough for perRow minimised sub-windows of 300 pixels with 2-pixel gaps.
        const int frame = f.area.width() - f.area.viewport()->width();
        // Leaves a viewport of 654 pixels for two per row and 956 for three. The 50 spare pixels
        // are too few for one more sub-window of 300, so the row must break there.
        f.area.resize(perRow * 302 + 50 + frame, 600);
        QList<KLMdiSubWindow*> windows;
        for (int i = 0; i < 3; ++i)
            windows << f.Add(QStringLiteral("S%1").arg(i));
        for (KLMdiSubWindow* s : windows)
        {
            // Activated first, so that each one is the current sub-window when its button is
            // clicked.
            f.area.SetActiveSubWindow(s);
            AreaButton(s, "MINIMIZEBUTTON")->click();
        }
        const int h = windows.first()->TitleBar()->height();
        // The lowest row ends just above the viewport's bottom edge; rows are counted upwards from
        // here.
        const int base = f.area.viewport()->rect().bottom() - 1;
        for (int i = 0; i < 3; ++i)
        {
            QCOMPARE(windows.at(i)->width(), 300);
            QVERIFY(windows.at(i)->Content()->isHidden());
            const int column = i % perRow;
            const int row = i / perRow;
            // Columns are 302 pixels apart and rows one title bar plus 2 pixels. The third
            // sub-window (i = 2) lands at x 0 in the second row with two per row, but at x 604 in
            // the first row with three.
            QCOMPARE(windows.at(i)->pos(), QPoint(column * 302, base - h - row * (h + 2)));
        }
        // Restoring one takes it out of the row; the others close up.
        f.area.SetActiveSubWindow(windows.at(0));
        AreaButton(windows.at(0), "RESTOREBUTTON")->click();
        QVERIFY(!windows.at(0)->Content()->isHidden());
        // The second sub-window moves from x 302 to the first place, x 0.
        QCOMPARE(windows.at(1)->pos(), QPoint(0, base - h));
    }

    void blockedAreaRefuses()
    {
        AreaFixture f;
        KLMdiSubWindow* s1 = f.Add(QStringLiteral("S1"));
        KLMdiSubWindow* s2 = f.Add(QStringLiteral("S2"));
        // From here on, adding, closing, activating and changing state must all be refused without
        // a signal, until the block is lifted at the end.
        f.area.BlockMdiArea(true);
        QVERIFY(f.area.IsBlocked());
        f.log.clear();
        // The refused widget stays the caller's.
        QLabel refused;
        // The label lives on the stack. Had the area made itself its parent despite refusing, it
        // would later delete an object it does not own.
        QVERIFY(!f.area.AddWidget(&refused));
        QVERIFY(!refused.parent());
        KLMdiSubWindow extra;
        f.area.AddSubWindow(&extra);
        QCOMPARE(f.area.SubWindowsCount(), 2);
        AreaButton(s2, "MAXIMIZEBUTTON")->click();
        QVERIFY(!s2->IsMaximized());
        // A false return means the close event was ignored, so the sub-window stays open.
        QVERIFY(!s2->close());
        f.area.CloseActiveSubWindow();
        f.area.CloseAllSubWindows();
        f.area.SetActiveSubWindow(s1);
        f.area.ActivateNextSubWindow();
        f.area.ActivatePreviousSubWindow();
        // Tries to get round SetActiveSubWindow by setting the window state directly; the active
        // flag must not stick.
        s1->setWindowState(s1->windowState() | Qt::WindowActive);
        QVERIFY(!(s1->windowState() & Qt::WindowActive));
        QCOMPARE(f.area.CurrentSubWindow(), s2);
        QCOMPARE(f.area.SubWindowsCount(), 2);
        QVERIFY(f.log.isEmpty());
        f.area.BlockMdiArea(false);
        // The same click that was refused above now works, so it was the block and nothing else
        // that stopped it.
        AreaButton(s2, "MAXIMIZEBUTTON")->click();
        QVERIFY(s2->IsMaximized());
    }

    void closePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("close()") << "close";
        QTest::newRow("close button") << "button";
        QTest::newRow("CloseActiveSubWindow") << "active";
        QTest::newRow("CloseAllSubWindows") << "all";
    }

    void closePaths()
    {
        QFETCH(QString, path);
        AreaFixture f;
        // QPointers turn null when their object is destroyed, so the deletion can be observed
        // without touching a dangling pointer.
        QPointer<KLMdiSubWindow> s1 = f.Add(QStringLiteral("S1"));
        QPointer<KLMdiSubWindow> s2 = f.Add(QStringLiteral("S2"));
        f.log.clear();
        if (path == QLatin1String("close"))
            s2->close();
        else if (path == QLatin1String("button"))
            AreaButton(s2, "CLOSEBUTTON")->click();
        else if (path == QLatin1String("active"))
            f.area.CloseActiveSubWindow();
        else
            f.area.CloseAllSubWindows();

        if (path == QLatin1String("all"))
        {
            // The close is announced before activation moves on, and the active sub-window goes
            // first. "close:S2" also shows that the hosted widget is still in place at that
            // moment, as NameOf reads the title from it. A final null activation marks the empty
            // area.
            QCOMPARE(f.log, (QStringList{"close:S2", "activated:S1", "close:S1", "activated:none"}));
            // Deletion on close is deferred, so the check keeps the event loop running until the
            // pointer clears.
            QTRY_VERIFY(s1.isNull());
            QCOMPARE(f.area.SubWindowsCount(), 0);
        }
        else
        {
            // The three ways of closing one sub-window must leave the same log: a single
            // announcement, then the remaining sub-window becomes active.
            QCOMPARE(f.log, (QStringList{"close:S2", "activated:S1"}));
            QCOMPARE(f.area.CurrentSubWindow(), s1.data());
            QCOMPARE(f.area.SubWindowsCount(), 1);
        }
        QTRY_VERIFY(s2.isNull());
    }

    void closingTheLastRightAfterAdding()
    {
        AreaFixture f;
        QPointer<KLMdiSubWindow> s = f.Add(QStringLiteral("S1"));
        f.log.clear();
        // Closed before the test returns to the event loop, so the area must cope with a
        // sub-window that has only just been added.
        QVERIFY(s->close());
        QCOMPARE(f.log, (QStringList{"close:S1", "activated:none"}));
        QVERIFY(!f.area.CurrentSubWindow());
        QTRY_VERIFY(s.isNull());
    }

    // A sub-window deleted without a close leaves the area, which goes on
    // arranging, resizing and activating the others.
    void deletedDirectly_data()
    {
        QTest::addColumn<QString>("placement");
        QTest::addColumn<QString>("deleted");
        QTest::newRow("minimised, not active") << "minimised" << "S1";
        QTest::newRow("minimised, active") << "minimised" << "S2";
        QTest::newRow("maximised, active") << "maximised" << "S2";
        QTest::newRow("maximised, not active") << "maximised" << "S1";
        QTest::newRow("normal, active") << "normal" << "S2";
    }

    void deletedDirectly()
    {
        QFETCH(QString, placement);
        QFETCH(QString, deleted);
        AreaFixture f;
        QPointer<KLMdiSubWindow> s1 = f.Add(QStringLiteral("S1"));
        QPointer<KLMdiSubWindow> s2 = f.Add(QStringLiteral("S2"));
        if (placement == QLatin1String("minimised"))
        {
            // Minimising in this order leaves S2 the last one activated, which the rows naming the
            // active sub-window count on.
            for (KLMdiSubWindow* s : {s1.data(), s2.data()})
            {
                f.area.SetActiveSubWindow(s);
                AreaButton(s, "MINIMIZEBUTTON")->click();
            }
        }
        else if (placement == QLatin1String("maximised"))
        {
            AreaButton(s2, "MAXIMIZEBUTTON")->click();
        }
        QPointer<KLMdiSubWindow> gone = deleted == QLatin1String("S1") ? s1 : s2;
        QPointer<KLMdiSubWindow> kept = deleted == QLatin1String("S1") ? s2 : s1;
        // Has to be read before the delete, which clears the pointer being compared.
        const bool wasActive = f.area.CurrentSubWindow() == gone;
        f.log.clear();
        delete gone.data();

        QCOMPARE(f.area.SubWindowsCount(), 1);
        QCOMPARE(f.Names(f.area.SubWindows()), QStringList{f.NameOf(kept)});
        QCOMPARE(f.area.CurrentSubWindow(), kept.data());
        // There is no "close:" entry, since no close took place. An activation is logged only if
        // the deleted sub-window was the active one.
        QCOMPARE(f.log, wasActive ? QStringList{QStringLiteral("activated:%1").arg(f.NameOf(kept))} : QStringList());
        // Makes the area arrange its sub-windows again, where a pointer still kept to the deleted
        // one would be used.
        f.area.resize(f.area.size() + QSize(40, 30));
        if (placement == QLatin1String("maximised"))
            QCOMPARE(kept->geometry(), f.area.viewport()->rect());
        // Whichever of the two is left stands in the first place of the row, so S2 moves up when
        // S1 is deleted.
        if (placement == QLatin1String("minimised"))
            QCOMPARE(kept->pos().x(), 0);
        // With a single sub-window left, both directions of the cycle lead back to it.
        f.area.ActivateNextSubWindow();
        f.area.ActivatePreviousSubWindow();
        QCOMPARE(f.area.CurrentSubWindow(), kept.data());

        // The last one deleted leaves the area without an active sub-window.
        f.log.clear();
        delete kept.data();
        QCOMPARE(f.area.SubWindowsCount(), 0);
        QVERIFY(!f.area.CurrentSubWindow());
        QCOMPARE(f.log, QStringList{QStringLiteral("activated:none")});
        // An empty area must accept a resize too.
        f.area.resize(f.area.size() - QSize(40, 30));
    }

    void destroyedWithSubWindows()
    {
        auto* f = new AreaFixture;
        f->Add(QStringLiteral("S1"));
        f->Add(QStringLiteral("S2"));
        AreaButton(f->area.CurrentSubWindow(), "MINIMIZEBUTTON")->click();
        delete f;
    }
};

VARNEX_TEST_MAIN(TestKLMdiArea)
#include "tst_klmdiarea.moc"
