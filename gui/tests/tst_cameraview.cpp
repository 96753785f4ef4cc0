// The magnifier: zooming and its bounds, the picture of a document layer or
// an image at the written origin, grid and cross, one job in flight and a
// document that closes under a queued job.
#include "CameraView.h"
#include "PanelFixture.h"

#include <QtGui/QWheelEvent>

#include <cmath>
#include <limits>

namespace
{
// The document picture the view shows for a look point: centred on it, but
// neither past the layer's right or bottom edge nor before its left or top.
QImage CameraExpected(KLDocumentInterface* document, unsigned int layer, const QPoint& look, double scale,
                      const QSize& view)
{
    // The look point is in document coordinates. Subtracting the layer's left and top below makes
    // it relative to the layer.
    const QRect rect = document->GetLayerOffset(layer);
    const auto origin = [scale](int point, int size, int length) {
        // Dividing by the scale turns view pixels into layer pixels. A view 100 wide at scale 2
        // covers 50, so looking at 150 puts the left edge at 125.
        double value = point - size * 0.5 / scale;
        // In a layer 300 wide, looking at 299 would start at 274 and end at 324, so the start is
        // pulled back to 250.
        if (size / scale + value > length)
            value = length - size / scale;
        // This bound has to come last. For a layer 40 wide the step above gives 40 - 50 = -10, and
        // a layer smaller than the view must start at 0.
        return std::max(value, 0.0);
    };
    const QPointF at(origin(look.x() - rect.left(), view.width(), rect.width()),
                     origin(look.y() - rect.top(), view.height(), rect.height()));
    // Layer 0 of a document with its style state on is taken from the composition; in the other
    // cases the layer's own picture is used.
    return layer == 0 && document->GetStyleState() ? document->GetScaledComposition(at, scale, view)
                                                   : document->GetScaledLayerQImage(layer, at, scale, view);
}

QImage CameraGrab(CameraView& view)
{
    // Comparing two QImages also compares their formats, so the grab is brought to the one format
    // the tests use.
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Waits until the last job that a change starts has ended and its finished
// signal has been delivered (a delivered signal may start a follow-up job).
bool CameraSettle(CameraView& view, const std::function<void()>& change)
{
    QFutureWatcherBase* watcher = PanelTest::Watcher(view);
    change();
    // The watcher's finished state follows events delivered in this thread, so the wait has to
    // keep the event loop running. The result is false when the timeout passes first.
    return QTest::qWaitFor([watcher] { return watcher->isFinished(); }, VARNEX_TRY_TIMEOUT_MS);
}

// A shown view of 100 x 80 pixels without the zoom text and the cross.
void CameraPlain(CameraView& view, double scale)
{
    view.resize(100, 80);
    view.DisplayCurrentZoom(false);
    view.DisplayCursorPos(false);
    view.SetScaleFactor(scale);
    view.show();
}

int CameraCount(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}
} // namespace

// Most tests follow one pattern: change the view inside CameraSettle, which waits for the
// background job, then grab the view and compare pixels. A grab taken before the job has settled
// could still show the previous picture. The last two tests block the thread pool instead, to hold
// a job in the queue while the view changes.
class tst_CameraView : public QObject
{
    Q_OBJECT
private slots:
    // Steps: "set:x", "in", "out", "range:min:max", "step:x", "wheel:delta".
    void zoom_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<double>>("emitted");
        QTest::newRow("in at the maximum") << QStringList{"set:32", "in"} << QList<double>{32};
        QTest::newRow("out at the minimum") << QStringList{"out"} << QList<double>{};
        QTest::newRow("in and out") << QStringList{"in", "in", "out"} << QList<double>{2, 4, 2};
        // Doubling 20 gives 40, which is cut to the maximum of 32 and still reported, because the
        // scale did change.
        QTest::newRow("in up to the maximum") << QStringList{"set:20", "in"} << QList<double>{20, 32};
        // The setter accepts a scale below 1, although zooming out from 1 does nothing.
        QTest::newRow("below the range") << QStringList{"set:0.5"} << QList<double>{0.5};
        QTest::newRow("range raises") << QStringList{"range:2:8"} << QList<double>{2};
        QTest::newRow("range lowers") << QStringList{"set:16", "range:2:8", "in"} << QList<double>{16, 8};
        // A reversed range is refused as a whole. Were the bounds swapped, the scale would be
        // raised to 2 at once and "in" would add a 4.
        QTest::newRow("range reversed") << QStringList{"range:8:2", "in"} << QList<double>{2};
        // A lower bound of 0 is refused too, so the minimum stays at 1 and zooming out does
        // nothing.
        QTest::newRow("range from 0") << QStringList{"range:0:8", "out"} << QList<double>{};
        QTest::newRow("same scale") << QStringList{"set:1"} << QList<double>{};
        QTest::newRow("zoom step 0") << QStringList{"step:0", "in"} << QList<double>{2};
        QTest::newRow("zoom step 4") << QStringList{"step:4", "in", "in"} << QList<double>{4, 16};
        QTest::newRow("wheel") << QStringList{"wheel:120", "wheel:120", "wheel:-120", "wheel:0"}
                               << QList<double>{2, 4, 2};
        // Each of these scales is refused and leaves 1 in place, so the following "in" gives 2. A
        // stored 0 or NaN would spoil every later multiplication.
        for (double bad : {0.0, -1.0, nan, inf, -inf})
            QTest::addRow("scale %g", bad) << QStringList{QStringLiteral("set:%1").arg(bad), "in"}
                                           << QList<double>{2};
    }

    void zoom()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<double>, emitted);
        CameraView view;
        view.resize(40, 30);
        QSignalSpy changes(&view, &CameraView::ScaleChanged);
        for (const QString& step : steps)
        {
            const QStringList parts = step.split(QLatin1Char(':'));
            const QString& name = parts.at(0);
            if (name == QLatin1String("set"))
                view.SetScaleFactor(parts.at(1).toDouble());
            else if (name == QLatin1String("in"))
                view.ZoonIn();
            else if (name == QLatin1String("out"))
                view.ZoonOut();
            else if (name == QLatin1String("range"))
                view.SetScaleFactorRange(parts.at(1).toDouble(), parts.at(2).toDouble());
            else if (name == QLatin1String("step"))
                view.SetZoomStep(parts.at(1).toDouble());
            else
            {
                // The fourth argument is the angle delta, where 120 is one notch of a usual wheel;
                // the pixel delta before it is left empty. The sign decides the direction and 0
                // must not zoom.
                QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, parts.at(1).toInt()),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&view, &event);
            }
        }
        QList<double> actual;
        for (const QList<QVariant>& change : changes)
            actual << change.at(0).toDouble();
        QCOMPARE(actual, emitted);
        // Whatever was refused, the view still paints.
        QVERIFY(!view.grab().isNull());
    }

    // A zoom that changes nothing starts no job.
    void zoomWithoutChangeStartsNothing()
    {
        CameraView view;
        view.SetImage(PanelTest::Pattern(QSize(10, 10)));
        QVERIFY(CameraSettle(view, [&] { view.SetScaleFactor(32); }));
        // The spy is attached after the first job has settled, so a count above 0 can come only
        // from the two calls below.
        QSignalSpy finished(PanelTest::Watcher(view), &QFutureWatcherBase::finished);
        view.ZoonIn();
        view.SetScaleFactor(std::numeric_limits<double>::quiet_NaN());
        QVERIFY(!PanelTest::Watcher(view)->isRunning());
        // A finished signal reaches the watcher as an event, so pending events are handled before
        // the count is trusted.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
    }

    void documentPicture_data()
    {
        QTest::addColumn<QSize>("documentSize");
        QTest::addColumn<QPoint>("look");
        QTest::addColumn<double>("scale");
        QTest::newRow("centre") << QSize(300, 200) << QPoint(150, 100) << 2.0;
        QTest::newRow("right edge") << QSize(300, 200) << QPoint(299, 100) << 2.0;
        // Both bounds apply here. To the left the start is raised to 0; downwards 80 / 3 covers
        // 26.67 rows, so the start moves back from 185.67 to 173.33.
        QTest::newRow("bottom left") << QSize(300, 200) << QPoint(0, 199) << 3.0;
        // The origin falls between pixels, at about (84.33, 63.67), so a view that rounds it to
        // whole pixels would differ from the expected picture.
        QTest::newRow("fraction") << QSize(300, 200) << QPoint(101, 77) << 3.0;
    }

    void documentPicture()
    {
        QFETCH(QSize, documentSize);
        QFETCH(QPoint, look);
        QFETCH(double, scale);
        DocumentFixture fixture;
        KLDocumentInterface* document = PanelTest::PatternDocument(fixture, PanelTest::Pattern(documentSize, 1));
        CameraView view;
        CameraPlain(view, scale);
        // The look point and the document are set in one change, so the picture is compared after
        // the last job that either of them starts.
        QVERIFY(CameraSettle(view, [&] {
            view.SetLookPoint(look);
            view.SetDocument(document, 0);
        }));
        const QImage expected = CameraExpected(document, 0, look, scale, view.size());
        QVERIFY(!expected.isNull());
        QCOMPARE(CameraGrab(view), expected);
    }

    // A layer smaller than the view is shown from its top-left corner over
    // the checkerboard; another layer of the same document replaces it.
    void smallLayerAndLayerSwitch()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(40, 30));
        document->AddLayer(QStringLiteral("Top"),
                           ConvertImage<QImage, DocumentFixture::Image>(PanelTest::Pattern(QSize(40, 30), 1)));
        document->AddLayer(QStringLiteral("Bottom"),
                           ConvertImage<QImage, DocumentFixture::Image>(PanelTest::Pattern(QSize(40, 30), 2)));
        QVERIFY(DocumentModelTest::SettleComposition(document));
        CameraView view;
        CameraPlain(view, 2);
        QVERIFY(CameraSettle(view, [&] {
            view.SetLookPoint(QPoint(30, 20));
            view.SetDocument(document, 1);
        }));
        const auto check = [&](unsigned int layer) {
            const QImage grab = CameraGrab(view);
            const QImage expected = CameraExpected(document, layer, QPoint(30, 20), 2, view.size());
            // At scale 2 the 40 x 30 layer fills 80 x 60 of the 100 x 80 view; the rest is checked
            // separately as checkerboard.
            QCOMPARE(grab.copy(0, 0, 80, 60), expected.copy(0, 0, 80, 60));
            for (const QPoint& outside : {QPoint(85, 10), QPoint(10, 70), QPoint(99, 79)})
            {
                const QRgb pixel = grab.pixel(outside);
                QVERIFY(pixel == qRgb(255, 255, 255) || pixel == QColor(Qt::gray).rgb());
            }
        };
        check(1);
        QVERIFY(CameraSettle(view, [&] { view.SetDocument(document, 2); }));
        check(2);
        // The two layers hold different patterns. This makes sure they also look different on
        // screen, since otherwise a view stuck on the first layer could pass.
        QVERIFY(CameraGrab(view).copy(0, 0, 80, 60) != CameraExpected(document, 1, QPoint(30, 20), 2, view.size()).copy(0, 0, 80, 60));
    }

    void grid_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("lines");
        QTest::newRow("none at 4") << 4.0 << int(CameraView::GridNone) << false;
        QTest::newRow("standard at 3") << 3.0 << int(CameraView::GridStandard) << false;
        // Together with the row before it, this fixes the limit: no lines at scale 3, but lines at
        // 3.5.
        QTest::newRow("standard at 3.5") << 3.5 << int(CameraView::GridStandard) << true;
        QTest::newRow("darken at 4") << 4.0 << int(CameraView::GridDarken) << true;
    }

    // A white image under the grid: only grid lines darken it.
    void grid()
    {
        QFETCH(double, scale);
        QFETCH(int, grid);
        QFETCH(bool, lines);
        // Even at scale 3 the image covers 180 x 180, more than the view, so no checkerboard can
        // be mistaken for grid lines.
        QImage white(60, 60, QImage::Format_ARGB32);
        white.fill(Qt::white);
        CameraView view;
        CameraPlain(view, scale);
        QVERIFY(CameraSettle(view, [&] {
            view.SetGridType(CameraView::GridType(grid));
            view.SetImage(white);
        }));
        QCOMPARE(view.GetGridType(), CameraView::GridType(grid));
        const QImage grab = CameraGrab(view);
        const int plain = CameraCount(grab, qRgb(255, 255, 255));
        QCOMPARE(plain < grab.width() * grab.height(), lines);
        if (lines)
            QVERIFY(grab.pixel(0, 40) != qRgb(255, 255, 255));
    }

    // The cross inverts the pixels around the looked-at one and leaves it.
    void cross()
    {
        // At scale 4 the image fills the 80 x 80 view exactly. Looking at (5, 5) would start at
        // -5, which becomes 0, so that pixel covers 20 to 23 in the view.
        QImage black(20, 20, QImage::Format_ARGB32);
        black.fill(Qt::black);
        CameraView view;
        view.resize(80, 80);
        view.DisplayCurrentZoom(false);
        view.SetScaleFactor(4);
        view.show();
        QVERIFY(CameraSettle(view, [&] {
            view.SetLookPoint(QPoint(5, 5));
            view.SetImage(black);
        }));
        QCOMPARE(view.GetImage(), black);
        const QImage grab = CameraGrab(view);
        // The looked-at pixel's centre is at (22, 22) in the view.
        QCOMPARE(grab.pixel(22, 22), qRgb(0, 0, 0));
        // Four arms of 5 pixels each make 20. The total shows that nothing else was inverted, and
        // the loop below shows where the arms are.
        QCOMPARE(CameraCount(grab, qRgb(255, 255, 255)), 20);
        for (int d = 1; d <= 5; ++d)
        {
            QCOMPARE(grab.pixel(22 - d, 22), qRgb(255, 255, 255));
            QCOMPARE(grab.pixel(22 + d, 22), qRgb(255, 255, 255));
            QCOMPARE(grab.pixel(22, 22 - d), qRgb(255, 255, 255));
            QCOMPARE(grab.pixel(22, 22 + d), qRgb(255, 255, 255));
        }
        QVERIFY(CameraSettle(view, [&] { view.DisplayCursorPos(false); }));
        QCOMPARE(CameraCount(CameraGrab(view), qRgb(0, 0, 0)), 80 * 80);

        // The zoom text is drawn over the picture.
        view.DisplayCurrentZoom(true);
        QVERIFY(CameraCount(CameraGrab(view), qRgb(0, 0, 0)) < 80 * 80);
    }

    // Nothing to show: no image, or a view without area.
    void noSource()
    {
        CameraView view;
        CameraPlain(view, 1);
        QVERIFY(CameraSettle(view, [&] { view.SetImage(QImage()); }));
        const QImage grab = CameraGrab(view);
        // Every pixel is one of the two checkerboard colours, so nothing is left over from a
        // picture.
        QCOMPARE(CameraCount(grab, qRgb(255, 255, 255)) + CameraCount(grab, QColor(Qt::gray).rgb()), 100 * 80);

        QImage black(20, 20, QImage::Format_ARGB32);
        black.fill(Qt::black);
        QVERIFY(CameraSettle(view, [&] {
            view.resize(0, 0);
            view.SetImage(black);
        }));
        // The image narrower than the view is centred.
        QVERIFY(CameraSettle(view, [&] { view.resize(30, 30); }));
        const QImage centred = CameraGrab(view);
        QCOMPARE(CameraCount(centred, qRgb(0, 0, 0)), 20 * 20);
        QCOMPARE(centred.pixel(5, 5), qRgb(0, 0, 0));
        QCOMPARE(centred.pixel(24, 24), qRgb(0, 0, 0));
    }

    // Ten moves while a job waits in the pool start one more job, with the
    // last point.
    void tenMovesOneJob()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PanelTest::PatternDocument(fixture, PanelTest::Pattern(QSize(300, 200)));
        CameraView view;
        CameraPlain(view, 2);
        QVERIFY(CameraSettle(view, [&] { view.SetDocument(document, 0); }));
        QFutureWatcherBase* watcher = PanelTest::Watcher(view);
        QSignalSpy finished(watcher, &QFutureWatcherBase::finished);
        {
            // While the blocker holds the pool, the job started by the first move cannot begin, so
            // the other nine moves find it still in flight.
            PanelTest::PoolBlocker blocker;
            for (int i = 0; i < 10; ++i)
                view.SetLookPoint(QPoint(100 + 10 * i, 50 + 5 * i));
            QVERIFY(watcher->isRunning());
            blocker.Release();
            // Two jobs finish: the one that waited and a single follow-up for all later moves. The
            // last move is to (190, 95), the point the final picture is checked against.
            QTRY_COMPARE(finished.count(), 2);
        }
        QCoreApplication::processEvents();
        QVERIFY(!watcher->isRunning());
        QCOMPARE(finished.count(), 2);
        QCOMPARE(CameraGrab(view), CameraExpected(document, 0, QPoint(190, 95), 2, view.size()));
    }

    // A document that closes while its job waits in the pool: the job ends
    // before the document goes, and the view shows the image from then on.
    void documentClosedUnderQueuedJob()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PanelTest::PatternDocument(fixture, PanelTest::Pattern(QSize(300, 200)));
        KLDocumentInterface* other = PanelTest::PatternDocument(fixture, PanelTest::Pattern(QSize(300, 200), 5));
        QImage green(100, 80, QImage::Format_ARGB32);
        green.fill(Qt::green);
        CameraView view;
        CameraPlain(view, 1);
        // The image is set before the document, which then takes its place in the view. It has to
        // be kept, because it is shown again once the documents are closed.
        view.SetImage(green);
        QVERIFY(CameraSettle(view, [&] { view.SetDocument(document, 0); }));
        {
            PanelTest::PoolBlocker blocker;
            view.SetLookPoint(QPoint(20, 20));
            QVERIFY(PanelTest::Watcher(view)->isRunning());
            // Another document: the queued job for the first one ends first.
            view.SetDocument(other, 0);
            // The pool is still blocked here, so closing the document cannot wait for a pool
            // thread to run the queued job; that would never return.
            QVERIFY(KLDocumentFactory::Instance()->Release(document));
            view.SetLookPoint(QPoint(30, 30));
            QVERIFY(KLDocumentFactory::Instance()->Release(other));
            blocker.Release();
        }
        // The empty change starts nothing itself and merely waits for whatever the closed
        // documents left behind.
        QVERIFY(CameraSettle(view, [] {}));
        QCOMPARE(CameraCount(CameraGrab(view), QColor(Qt::green).rgb()), 100 * 80);
    }
};

VARNEX_TEST_MAIN(tst_CameraView)
#include "tst_cameraview.moc"
