// The navigator over a 2000 x 1500 document in a shown view: zooming from the
// spin box, the slider, the preset buttons and other tools, the panel and its
// menu entry's check mark, following views, the histogram's labels and
// scrolling from the picture.
#include "CameraView.h"
#include "HistogramWidget.h"
#include "KLScenePixel.h"
#include "NavigatorWidget.h"
#include "ViewToolMouseSupport.h"
#include "navigatorprivate/Navigator_p.h"

#include <QtCore/QFile>
#include <QtCore/QFutureWatcher>
#include <QtGui/QFontDatabase>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <limits>

namespace NavigatorToolTest
{
// The tool under test is the base's NavigatorPrivate. Each accessor searches the panel again by
// object name and returns null when the name is not found, so renaming a widget in the form breaks
// the tests that use it.
struct NavigatorBench : ViewToolMouse::ToolBench<NavigatorPrivate>
{
    NavigatorBench()
        : ToolBench(QSize(2000, 1500))
    {
    }
    QWidget* Panel() const { return tool->GetPanel(); }
    QDoubleSpinBox* Spin() const { return Panel()->findChild<QDoubleSpinBox*>(QStringLiteral("m_pZoomSpn")); }
    QSlider* Slider() const { return Panel()->findChild<QSlider*>(QStringLiteral("m_pZoomSldr")); }
    QToolButton* Button(const char* name) const { return Panel()->findChild<QToolButton*>(QLatin1String(name)); }
    QTabWidget* Tabs() const { return Panel()->findChild<QTabWidget*>(QStringLiteral("m_pTabWidget")); }
    QLabel* Label(const char* name) const { return Panel()->findChild<QLabel*>(QLatin1String(name)); }
    // Takes the first menu item without a check; formAndEntry verifies that there is exactly one.
    QAction* Entry() const { return tool->GetMenuItems().begin()->GetAction(); }
    double Scale() const { return shown->View()->GetScale(); }
    // The pixel under the centre of the view.
    QPoint CentrePixel() const
    {
        // Goes from the view's rectangle through the scene to a whole pixel, so values taken
        // before and after a zoom can be compared directly.
        return KLScenePixel::ToPixel(handle.MapToScene(handle.GetRect().center()));
    }
};
} // namespace NavigatorToolTest

using NavigatorToolTest::NavigatorBench;

class tst_NavigatorTool : public QObject
{
    Q_OBJECT
private slots:
    void formAndEntry()
    {
        NavigatorBench bench;
        QWidget* panel = bench.Panel();
        QVERIFY(panel);
        QVERIFY(panel->isWindow());
        QVERIFY(!panel->isVisible());
        QCOMPARE(panel->size(), QSize(400, 300));
        // The panel starts on the Histogram tab, while the picture is on tab 0. Tests about the
        // picture or the check mark therefore switch to tab 0 first.
        QCOMPARE(bench.Tabs()->currentIndex(), 2);
        QCOMPARE(bench.Tabs()->tabText(0), QStringLiteral("Navigator"));
        QCOMPARE(bench.tool->GetMenuIds(), (QList<int>{7, 2}));
        QCOMPARE(bench.tool->GetMenuItems().size(), size_t(1));
        // The path repeats the menu ids in the same order, outer id first.
        QCOMPARE(bench.tool->GetMenuItems().begin()->GetPath(), (std::vector<int>{7, 2}));
        QAction* entry = bench.Entry();
        QCOMPARE(entry->text(), QStringLiteral("Navigator"));
        QVERIFY(entry->isCheckable());
        QVERIFY(!entry->isChecked());
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::SHIFT + Qt::Key_F2));
        QCOMPARE(entry->shortcutContext(), Qt::ApplicationShortcut);
        // The tool lives in the menu alone: position -1 goes with the missing tool bar, button and
        // widget checked next.
        QCOMPARE(bench.tool->GetToolButtonPosition(), -1);
        QVERIFY(!bench.tool->GetToolBar());
        QVERIFY(!bench.tool->GetToolButton());
        QVERIFY(!bench.tool->GetToolWidget());
        QCOMPARE(bench.Spin()->value(), 100.0);
    }

    void zoom_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("action");
        QTest::addColumn<double>("percent");
        // 0 zoom in, 1 zoom out, 2 the slider at 12345, 3 another tool at 1/3.
        QTest::newRow("in at 100") << 100.0 << 0 << 200.0;
        // From between two presets the button goes to the next one up, not by a factor: 150 gives
        // 200, just as 100 does.
        QTest::newRow("in at 150") << 150.0 << 0 << 200.0;
        QTest::newRow("in at 3200") << 3200.0 << 0 << 4000.0;
        // At the upper end the button changes nothing; the row before shows that the end itself is
        // reached from 3200.
        QTest::newRow("in at 4000") << 4000.0 << 0 << 4000.0;
        QTest::newRow("out at 25") << 25.0 << 1 << 5.0;
        // Together with the row before, this fixes a strict comparison: at exactly 25 the next
        // preset down is 5, while at 26 it is 25.
        QTest::newRow("out at 26") << 26.0 << 1 << 25.0;
        QTest::newRow("out at 7") << 7.0 << 1 << 5.0;
        QTest::newRow("out at 5") << 5.0 << 1 << 5.0;
        // The slider counts hundredths of a percent, so 12345 means 123.45.
        QTest::newRow("slider 12345") << 100.0 << 2 << 123.45;
        // 1/3 is 33.333... percent, which the spin box holds as 33.33 with its two decimals.
        QTest::newRow("another tool, a third") << 100.0 << 3 << 33.33;
    }
    void zoom()
    {
        QFETCH(double, from);
        QFETCH(int, action);
        QFETCH(double, percent);
        NavigatorBench bench;
        bench.Spin()->setValue(from);
        // Setting the spin box must already have scaled the view, otherwise the action would start
        // from the wrong zoom. For 26 the scale is 0.26.
        QCOMPARE(bench.Scale(), from / 100);
        // Read after the starting zoom and before the action. It is compared only for results of
        // 100 percent and more, and there one pixel of Manhattan distance is allowed for rounding.
        const QPoint centre = bench.CentrePixel();
        switch (action)
        {
        case 0:
            QTest::mouseClick(bench.Button("m_pZoomIn"), Qt::LeftButton);
            break;
        case 1:
            QTest::mouseClick(bench.Button("m_pZoomOut"), Qt::LeftButton);
            break;
        case 2:
            bench.Slider()->setValue(12345);
            break;
        default:
            // Scales the view directly, as another tool would, so the panel has to learn of the
            // change from the view.
            bench.shown->View()->Scale(1.0 / 3, bench.handle.MapToScene(bench.handle.GetRect().center()));
            break;
        }
        QCOMPARE(bench.Spin()->value(), percent);
        QCOMPARE(bench.Slider()->value(), qRound(percent * 100));
        // The view must have the scale the panel shows, not merely one close to it. After the zoom
        // to a third the scale has to be 0.3333: 1/3 itself differs from that by about 0.00003,
        // far beyond the tolerance, so the rounded percentage has to reach the view too.
        QVERIFY2(qAbs(bench.Scale() - percent / 100) < 1e-9, qPrintable(QString::number(bench.Scale(), 'g', 17)));
        // The pixel under the centre stays there, as far as the view can scroll.
        if (percent >= 100)
            QVERIFY2((bench.CentrePixel() - centre).manhattanLength() <= 1,
                     qPrintable(QStringLiteral("%1,%2").arg(bench.CentrePixel().x()).arg(bench.CentrePixel().y())));
    }

    void zoomWithoutView()
    {
        NavigatorBench bench;
        // From here on the panel has no view, yet its controls must stay in step with each other:
        // 150 goes up to 200, the slider follows to 20000, and zooming out leads to 100.
        bench.Retarget(nullptr);
        bench.Spin()->setValue(150);
        QTest::mouseClick(bench.Button("m_pZoomIn"), Qt::LeftButton);
        QCOMPARE(bench.Spin()->value(), 200.0);
        QCOMPARE(bench.Slider()->value(), 20000);
        QTest::mouseClick(bench.Button("m_pZoomOut"), Qt::LeftButton);
        QCOMPARE(bench.Spin()->value(), 100.0);
        // The detached view still has its first scale, so none of the changes reached it.
        QCOMPARE(bench.Scale(), 1.0);
    }

    void panelAndCheckMark()
    {
        NavigatorBench bench;
        QAction* entry = bench.Entry();
        // The mark stands for the picture being visible, which takes both an open panel and tab 0.
        // Choosing the tab first lets the next line fulfil the other half.
        bench.Tabs()->setCurrentIndex(0);
        entry->setChecked(true);
        QVERIFY(bench.Panel()->isVisible());
        QVERIFY(entry->isChecked());
        // Another tab: the mark goes, the panel stays.
        bench.Tabs()->setCurrentIndex(1);
        QVERIFY(!entry->isChecked());
        QVERIFY(bench.Panel()->isVisible());
        // Choosing the entry checks it without any other change.
        entry->setChecked(true);
        QVERIFY(bench.Panel()->isVisible());
        QCOMPARE(bench.Tabs()->currentIndex(), 1);
        bench.Tabs()->setCurrentIndex(0);
        QVERIFY(entry->isChecked());
        // Unchecking hides the panel, and the hidden picture keeps it off.
        entry->setChecked(false);
        // Tab 0 is still current here, so the mark is off because of the hidden panel alone.
        QVERIFY(!bench.Panel()->isVisible());
        QVERIFY(!entry->isChecked());
        // Shift+F2 toggles it from anywhere in the application once the entry
        // is in a menu.
        bench.shown->widget->addAction(entry);
        // The key goes to the view's window and not to the panel, which is hidden at this point,
        // so the application-wide context is what makes it work.
        QTest::keyClick(bench.shown->Window(), Qt::Key_F2, Qt::ShiftModifier);
        QTRY_VERIFY(bench.Panel()->isVisible());
        QVERIFY(entry->isChecked());
        // Hides the panel without going through the entry, so the mark has to follow the panel's
        // own visibility.
        bench.Panel()->hide();
        QVERIFY(!entry->isChecked());
    }

    void noRebuildDuringModification()
    {
        NavigatorBench bench;
        // The picture is made visible first, so that a rebuild has a reason to run and its absence
        // below means something.
        bench.Tabs()->setCurrentIndex(0);
        bench.Entry()->setChecked(true);
        auto* picture = bench.Panel()->findChild<NavigatorWidget*>();
        // Searched by the base class, because the typed QFutureWatcher is a template and has no
        // meta-object of its own to search for.
        QFutureWatcherBase* jobs = picture->findChild<QFutureWatcherBase*>();
        QVERIFY(jobs);
        // The job begun by showing the panel has to be over before the spy is set up, or its start
        // could be counted as one caused by the modification.
        QTRY_VERIFY(jobs->isFinished());
        QSignalSpy started(jobs, &QFutureWatcherBase::started);
        KLDocumentInterface* document = bench.shown->document;
        document->BeginModification();
        emit document->CompositionChanged(QRect(0, 0, 16, 16));
        // Runs the event loop once, so that a start which was merely queued would be seen before
        // the count is checked.
        QTest::qWait(0);
        QCOMPARE(started.count(), 0);
        document->EndModification();
        // The change is reported again after the modification has ended, and this report must
        // start a job.
        emit document->CompositionChanged(QRect(0, 0, 16, 16));
        QTRY_VERIFY(started.count() > 0);
        bench.Entry()->setChecked(false);
    }

    void histogramLabels()
    {
        NavigatorBench bench;
        auto* histogram = bench.Panel()->findChild<HistogramWidget*>();
        QVERIFY(histogram);
        // The test emits the widget's own signals, so the labels are checked with chosen numbers,
        // independently of the computed histogram.
        emit histogram->CurrentLevelRangeChanged(12, 250);
        QCOMPARE(bench.Label("m_pRangeLbl")->text(), QStringLiteral("12 to 250"));
        emit histogram->CountChanged(3000000);
        // The count is plain digits without group separators. 3000000 is also the pixel count of
        // this document, 2000 x 1500.
        QCOMPARE(bench.Label("m_pPixelsLbl")->text(), QStringLiteral("3000000"));
        emit histogram->StatsChanged(17, 42);
        QCOMPARE(bench.Label("m_pLevelLbl")->text(), QStringLiteral("17"));
        QCOMPARE(bench.Label("m_pCountLbl")->text(), QStringLiteral("42"));
        // Without information the level and count labels become empty rather than showing 0 or
        // keeping 17 and 42.
        emit histogram->StatsNoInfo();
        QVERIFY(bench.Label("m_pLevelLbl")->text().isEmpty());
        QVERIFY(bench.Label("m_pCountLbl")->text().isEmpty());
    }

    // Under the theme's style sheet, at the application's font and a larger
    // one, every label of the Histogram tab shows its whole text, also with
    // the largest values, and lies within the tab.
    void histogramLabelsFit_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("pixels");
        // The photo has 14745600 pixels, eight digits; the largest int in the next rows,
        // 2147483647, has ten and needs the widest label.
        QTest::newRow("9 pt, a 5120 x 2880 photo") << 9 << 5120 * 2880;
        QTest::newRow("9 pt, the largest count") << 9 << std::numeric_limits<int>::max();
        QTest::newRow("13 pt, the largest count") << 13 << std::numeric_limits<int>::max();
    }
    void histogramLabelsFit()
    {
        QFETCH(int, pointSize);
        QFETCH(int, pixels);
        // addApplicationFont returns -1 on failure, so a machine without this font file fails here
        // instead of measuring some substitute font.
        QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0);
        QFile sheet(QStringLiteral(":/Dark/pixel.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        NavigatorBench bench;
        QWidget* panel = bench.Panel();
        panel->setStyleSheet(QString::fromLatin1(sheet.readAll()));
        panel->setFont(QFont(QStringLiteral("DejaVu Sans"), pointSize));
        auto* histogram = panel->findChild<HistogramWidget*>();
        QVERIFY(histogram);
        // The labels get their longest texts before the panel is shown, so the first layout
        // already has to make room for them.
        emit histogram->CurrentLevelRangeChanged(12, 255);
        emit histogram->CountChanged(pixels);
        emit histogram->StatsChanged(255, pixels);
        bench.Entry()->setChecked(true);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // Only the current tab is laid out on screen, so the measurements below need the Histogram
        // tab in front.
        QCOMPARE(bench.Tabs()->currentIndex(), 2);
        QWidget* tab = bench.Tabs()->currentWidget();
        for (const char* name : {"label", "label_2", "label_3", "label_4", "label_7", "label_8", "m_pRangeLbl",
                                 "m_pPixelsLbl", "m_pLevelLbl", "m_pCountLbl"})
        {
            QLabel* label = bench.Label(name);
            QVERIFY(label);
            QVERIFY(!label->text().isEmpty());
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            // Compares the width of the whole text with the label's area inside its margins. It is
            // polled because the layout may still settle after the window is exposed.
            QTRY_VERIFY2(label->contentsRect().width() >= needed,
                         qPrintable(QStringLiteral("%1 \"%2\": %3 < %4")
                                        .arg(QLatin1String(name), label->text())
                                        .arg(label->contentsRect().width())
                                        .arg(needed)));
            // A label can be wide enough and still stick out of the tab, so its rectangle is
            // mapped into the tab's coordinates and checked separately.
            const QRect place(label->mapTo(tab, QPoint(0, 0)), label->size());
            QVERIFY2(tab->rect().contains(place), name);
        }
        bench.Entry()->setChecked(false);
    }

    void followsViews()
    {
        NavigatorBench bench;
        // A second view on the same fixture, so both exist at once and the panel has to tell them
        // apart.
        ViewToolMouse::ShownView other(bench.fixture, QSize(300, 200));
        bench.Retarget(other.widget.get());
        other.View()->Scale(2.0, QPointF(10, 10));
        QCOMPARE(bench.Spin()->value(), 200.0);
        // The first view's scale no longer reaches the panel.
        bench.shown->View()->Scale(0.5, QPointF(10, 10));
        QCOMPARE(bench.Spin()->value(), 200.0);
        // No view: the spin box keeps its value.
        bench.Retarget(nullptr);
        other.View()->Scale(2.0, QPointF(10, 10));
        QCOMPARE(bench.Spin()->value(), 200.0);
        auto* picture = bench.Panel()->findChild<NavigatorWidget*>();
        // The picture stays enabled although there is no view.
        QVERIFY(picture->isEnabled());
        bench.Retarget(bench.shown->widget.get());
        // On return the panel takes over the first view's present scale, which was changed while
        // the panel followed the other view.
        QCOMPARE(bench.Spin()->value(), bench.Scale() * 100);
    }

    void pictureScrollsTheView_data()
    {
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<bool>("clamped");
        QTest::newRow("inside") << QPointF(700, 400) << false;
        // Only 100 pixels of the 2000 x 1500 document remain right of and below this corner, less
        // than the viewport shows, so the corner cannot reach the top left.
        QTest::newRow("beyond the end") << QPointF(1900, 1400) << true;
    }
    void pictureScrollsTheView()
    {
        QFETCH(QPointF, corner);
        QFETCH(bool, clamped);
        NavigatorBench bench;
        auto* picture = bench.Panel()->findChild<NavigatorWidget*>();
        VNDocumentView* view = bench.shown->View();
        // Stands for a drag of the frame in the picture. The rectangle's corner is the place the
        // view has to show at its top left, and its size of 10 x 10 is far from the viewport's.
        emit picture->ViewRectPosChanged(QRectF(corner, QSizeF(10, 10)));
        const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
        if (!clamped)
        {
            // One unit of difference is allowed, because scroll bars move in whole steps.
            QVERIFY2(qAbs(shown.left() - corner.x()) <= 1 && qAbs(shown.top() - corner.y()) <= 1,
                     qPrintable(QStringLiteral("%1,%2").arg(shown.left()).arg(shown.top())));
            return;
        }
        // As far as the view can scroll.
        QCOMPARE(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->maximum());
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        // At the end of the scroll range the view begins before the requested corner in both
        // directions.
        QVERIFY(shown.left() < corner.x() && shown.top() < corner.y());
    }
};

VARNEX_TEST_MAIN(tst_NavigatorTool)
#include "tst_navigatortool.moc"
