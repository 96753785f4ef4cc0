// The navigator: thumbnail sizes and placement, the frame it draws, moving
// the frame with the mouse, one job in flight, colour transforms it owns and
// documents that close under a queued job.
#include "KLColorTransformBase.h"
#include "NavigatorWidget.h"
#include "PanelFixture.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <atomic>

namespace
{
// Inverts the thumbnail's colours and counts its calls and its destruction.
class NavigatorCountingTransform : public KLColorTransformBase
{
public:
    // Keeps a reference to the caller's counter, which must therefore outlive the transform and
    // the widget that owns it.
    explicit NavigatorCountingTransform(std::atomic<int>& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~NavigatorCountingTransform() override { ++m_destroyed; }
    // The raw-buffer overloads do nothing: the thumbnail goes through the QImage overload, the one
    // that counts.
    void operator()(void*, unsigned) const override {}
    void operator()(QImage& image) const override
    {
        ++calls;
        image.invertPixels();
    }
    void Invert(void*, unsigned) const override {}

    // Mutable because the call operator is const, and atomic because a pool job increments it
    // while the test thread reads it.
    mutable std::atomic<int> calls{0};

private:
    std::atomic<int>& m_destroyed;
};

// The watcher is handed out as its untyped base, so the cast must name the result type the widget
// really uses. result() waits for a running job; call this after at least one has been started.
NavigatorWidget::ProcessingResult NavigatorLastResult(NavigatorWidget& widget)
{
    auto* watcher = static_cast<QFutureWatcher<NavigatorWidget::ProcessingResult>*>(PanelTest::Watcher(widget));
    return watcher->result();
}

// Shows the widget at the size and waits for the result of the document's job.
bool NavigatorShow(NavigatorWidget& widget, const QSize& size, KLDocumentInterface* document)
{
    // The order matters. A hidden widget starts no job, so it is shown before the document is set,
    // and the spy exists before that too, so that no finish is missed. False means nothing
    // finished within ten seconds.
    widget.resize(size);
    widget.show();
    QSignalSpy finished(PanelTest::Watcher(widget), &QFutureWatcherBase::finished);
    widget.SetDocument(document);
    return finished.count() > 0 || finished.wait(10000);
}

// Sends the event straight to the widget, so it is handled before the function returns. For a
// move, button is NoButton and buttons holds what is pressed.
void NavigatorMouse(QWidget& widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
} // namespace

class tst_NavigatorWidget : public QObject
{
    Q_OBJECT
private slots:
    // A document within 1024 x 768 keeps its size. A larger one is scaled by the smaller of 1023 /
    // width and 767 / height, and the size is cut to whole pixels. For 1025 x 768 that is 1023 /
    // 1025, since 767 / 768 is larger, and the height 766.5 becomes 766.
    void workingSizes_data()
    {
        QTest::addColumn<QSize>("document");
        QTest::addColumn<QSize>("thumbnail");
        QTest::addColumn<double>("scale");
        QTest::newRow("2048 x 1536") << QSize(2048, 1536) << QSize(1022, 767) << 767.0 / 1536;
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(1024, 768) << 1.0;
        QTest::newRow("1025 x 768") << QSize(1025, 768) << QSize(1023, 766) << 1023.0 / 1025;
        QTest::newRow("1024 x 769") << QSize(1024, 769) << QSize(1021, 767) << 767.0 / 769;
    }

    void workingSizes()
    {
        QFETCH(QSize, document);
        QFETCH(QSize, thumbnail);
        QFETCH(double, scale);
        // Declared before the widget, here and in the other tests, so that the widget is gone
        // before the fixture and its documents.
        DocumentFixture fixture;
        KLDocumentInterface* doc = fixture.CreateWithLayers(document, {0xFF204080});
        QVERIFY(PanelTest::Settled(doc));
        NavigatorWidget widget;
        QVERIFY(NavigatorShow(widget, QSize(200, 150), doc));
        const NavigatorWidget::ProcessingResult result = NavigatorLastResult(widget);
        QVERIFY(result.image);
        QCOMPARE(result.image->size(), thumbnail);
        // The document has one flat colour, so scaling cannot alter the pixel and an exact
        // comparison is possible.
        QCOMPARE(result.image->pixel(thumbnail.width() / 2, thumbnail.height() / 2), 0xFF204080u);
        // The transform holds the exact ratio and not the one of the truncated size: 1023 / 1025
        // for 1025 x 768, not 766 / 768.
        QCOMPARE(result.transform, QTransform::fromScale(scale, scale));
    }

    // Where the frame of a view rectangle lands in the widget: the thumbnail
    // fits the widget less one pixel and is centred.
    void frame_data()
    {
        QTest::addColumn<QSize>("widgetSize");
        QTest::addColumn<QRectF>("viewRect");
        QTest::addColumn<QRectF>("frame");
        // The document in all these rows is 400 x 300. A widget of 201 x 151 leaves 200 x 150, a
        // scale of 0.5, so a view rectangle at 100 with side 100 lands at 50 with side 50.
        QTest::newRow("201 x 151 at 0.5") << QSize(201, 151) << QRectF(100, 100, 100, 100)
                                          << QRectF(50, 50, 50, 50);
        // 300 x 150 are available, and the height decides: scale 0.5, thumbnail 200 x 150. The 100
        // columns left over are split, which moves the frame to x = 50.
        QTest::newRow("centred across") << QSize(301, 151) << QRectF(0, 0, 400, 300) << QRectF(50, 0, 200, 150);
        // The view reaches beyond the document on all sides, so the frame is cut down to the whole
        // thumbnail.
        QTest::newRow("larger than the document")
            << QSize(201, 151) << QRectF(-50, -80, 900, 700) << QRectF(0, 0, 200, 150);
        // At scale 1 the expected frame has its position cut to whole pixels, 10.7 to 10, and its
        // size rounded, 99.6 to 100 and 50.4 to 50.
        QTest::newRow("snapped") << QSize(401, 301) << QRectF(10.7, 20.2, 99.6, 50.4) << QRectF(10, 20, 100, 50);
        // 800 x 600 are available for 400 x 300, so a small document is enlarged and the numbers
        // double.
        QTest::newRow("magnified") << QSize(801, 601) << QRectF(10, 20, 30, 40) << QRectF(20, 40, 60, 80);
    }

    // Finds the frame by sampling the grabbed widget: red on the middle of each edge, and no red
    // just inside or outside of it.
    void frame()
    {
        QFETCH(QSize, widgetSize);
        QFETCH(QRectF, viewRect);
        QFETCH(QRectF, frame);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(400, 300), {0xFF808080});
        QVERIFY(PanelTest::Settled(document));
        NavigatorWidget widget;
        QVERIFY(NavigatorShow(widget, widgetSize, document));
        widget.SetViewRect(viewRect);
        const QImage grab = widget.grab().toImage();
        // Thresholds instead of one exact red, to allow for blending at the edge. The grey
        // document, with 128 in each channel, cannot pass for red.
        const auto red = [&grab](double x, double y) {
            const QRgb pixel = grab.pixel(int(x), int(y));
            return qRed(pixel) >= 200 && qGreen(pixel) < 100;
        };
        const QPointF centre = frame.center();
        QVERIFY(red(frame.left(), centre.y()));
        QVERIFY(red(centre.x(), frame.top()));
        // The pen is two pixels wide and centred on the outline. An outline at x = 100 covers
        // columns 99 and 100, so left + width - 1 is the inner one of the two.
        QVERIFY(red(frame.left() + frame.width() - 1, centre.y()));
        QVERIFY(red(centre.x(), frame.top() + frame.height() - 1));
        // Two pixels in, the thumbnail must show again: the frame is an outline and not a filled
        // area.
        QVERIFY(!red(frame.left() + 2, centre.y()));
        QVERIFY(!red(centre.x(), frame.top() + 2));
        // A frame at the thumbnail's edge has no pixels outside it to sample, so both outer checks
        // are skipped where they would leave the image.
        if (frame.left() >= 2)
            QVERIFY(!red(frame.left() - 2, centre.y()));
        if (frame.left() + frame.width() + 1 < grab.width())
            QVERIFY(!red(frame.left() + frame.width() + 1, centre.y()));
    }

    // With the style on the thumbnail is the styled composition, which the
    // document makes after its plain one.
    void styledComposition()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(1100, 800), {0xFF336699});
        QVERIFY(DocumentModelTest::SettleComposition(document));
        QVERIFY(document->GetStyleState());
        // Reads a single four-byte pixel at the centre of the 1100 x 800 document. False while the
        // composition cannot deliver the row or does not have the layer's colour yet.
        const auto styled = [document] {
            quint32 pixel = 0;
            return document->GetComposition().GetRow(400, 550, &pixel, 4) && pixel == 0xFF336699u;
        };
        QVERIFY(QTest::qWaitFor(styled, VARNEX_TRY_TIMEOUT_MS));
        // Created once the composition is complete, so that the widget's first job already finds
        // the styled pixels.
        NavigatorWidget widget;
        QVERIFY(NavigatorShow(widget, QSize(200, 150), document));
        QCOMPARE(NavigatorLastResult(widget).image->pixel(500, 300), 0xFF336699u);
        // 1023 / 1100 is 0.93 and smaller than 767 / 800, so the width decides: 800 x 0.93 gives
        // 744.
        QCOMPARE(NavigatorLastResult(widget).image->size(), QSize(1023, 744));
    }

    // Compares the painted widget with the source picture pixel by pixel. With 401 x 301 for a 400
    // x 300 document the scale is 1, so widget and picture coordinates are the same.
    void grab()
    {
        DocumentFixture fixture;
        const QImage picture = PanelTest::Pattern(QSize(400, 300), 3);
        KLDocumentInterface* document = PanelTest::PatternDocument(fixture, picture);
        NavigatorWidget widget;
        QVERIFY(NavigatorShow(widget, QSize(401, 301), document));
        const QRect frame(100, 50, 200, 150);
        widget.SetViewRect(frame);
        const QImage grab = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(grab.size(), QSize(401, 301));
        const QColor window = widget.palette().color(QPalette::Window);
        // The 2-pixel pen straddles the outline: one pixel either side of it.
        const QRect outer = frame.adjusted(-1, -1, 1, 1);
        const QRect inner = frame.adjusted(1, 1, -1, -1);
        for (int y = 0; y < 301; ++y)
        {
            for (int x = 0; x < 401; ++x)
            {
                const QRgb pixel = grab.pixel(x, y);
                // The fit leaves one column and one row free at the right and bottom; they show
                // the plain background.
                if (x == 400 || y == 300)
                {
                    QCOMPARE(QColor(pixel), window);
                    continue;
                }
                const QPoint point(x, y);
                // The band between the two rectangles is two pixels wide, columns 99 and 100 on
                // the left. Inside it just the frame's top and bottom rows are tested for red,
                // away from the corners; outside it each pixel must equal the picture.
                const bool onFrame = outer.contains(point) && !inner.contains(point);
                if (!onFrame)
                {
                    // Compared by hand so that the message, with both colours in hexadecimal, is
                    // built for a mismatch and not for each of the 120,000 pixels.
                    if (pixel != picture.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("pixel %1, %2: %3 instead of %4")
                                             .arg(x)
                                             .arg(y)
                                             .arg(pixel, 0, 16)
                                             .arg(picture.pixel(x, y), 0, 16)));
                }
                else if (x > outer.left() + 1 && x < outer.right() - 1 && (y == frame.top() || y == frame.bottom()))
                    QVERIFY2(qRed(pixel) >= 200, qPrintable(QStringLiteral("%1, %2: %3").arg(x).arg(y).arg(pixel, 0, 16)));
            }
        }
    }

    // Follows the frame through clicks, a drag and hovering. The scale is 1 here, so mouse
    // positions and the emitted rectangles use the same numbers, and the signal count shows which
    // events really moved something.
    void mouse()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PanelTest::PatternDocument(fixture, PanelTest::Pattern(QSize(400, 300)));
        NavigatorWidget widget;
        QVERIFY(NavigatorShow(widget, QSize(401, 301), document));
        widget.SetViewRect(QRectF(0, 0, 100, 100));
        QSignalSpy moved(&widget, &NavigatorWidget::ViewRectPosChanged);

        // A right-button press does nothing.
        NavigatorMouse(widget, QEvent::MouseButtonPress, QPoint(300, 200), Qt::RightButton, Qt::RightButton);
        NavigatorMouse(widget, QEvent::MouseButtonRelease, QPoint(300, 200), Qt::RightButton, Qt::NoButton);
        QCOMPARE(moved.count(), 0);

        // A click beside the frame centres it on the click, once.
        NavigatorMouse(widget, QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(moved.count(), 1);
        // The 100 x 100 frame centred on (300, 200) starts at (250, 150).
        QCOMPARE(moved.at(0).at(0).toRectF(), QRectF(250, 150, 100, 100));
        QCOMPARE(widget.cursor().shape(), Qt::ClosedHandCursor);

        // The drag starts from there and stops at the thumbnail's corner.
        NavigatorMouse(widget, QEvent::MouseMove, QPoint(390, 290), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(moved.count(), 2);
        // The mouse moved by 90 in both directions, which would put the frame at (340, 240). It
        // stops at (300, 200), because 400 - 100 and 300 - 100 are the last positions inside the
        // thumbnail.
        QCOMPARE(moved.at(1).at(0).toRectF(), QRectF(300, 200, 100, 100));
        // Still held at the corner: the frame does not move, so no signal is sent.
        NavigatorMouse(widget, QEvent::MouseMove, QPoint(395, 295), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(moved.count(), 2);

        // Releasing where the frame already is says nothing.
        NavigatorMouse(widget, QEvent::MouseButtonRelease, QPoint(395, 295), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(moved.count(), 2);
        // The release at (395, 295) lies inside the frame, hence the open hand and not the
        // pointing one.
        QCOMPARE(widget.cursor().shape(), Qt::OpenHandCursor);

        // Without a button the cursor tells inside from outside.
        NavigatorMouse(widget, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
        QCOMPARE(widget.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(moved.count(), 2);

        // A click clamped at the top left-hand corner.
        NavigatorMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        NavigatorMouse(widget, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(moved.count(), 3);
        // Centring on (5, 5) would give (-45, -45), which is pulled back to the corner. The
        // release adds no second signal.
        QCOMPARE(moved.at(2).at(0).toRectF(), QRectF(0, 0, 100, 100));

        // The navigator does not scroll by itself: it passes the wheel's vertical delta on through
        // a signal and leaves the event ignored.
        QSignalSpy wheel(&widget, &NavigatorWidget::OnWheel);
        QWheelEvent event(QPointF(50, 50), QPointF(widget.mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Accepted in advance, so that the ignored state at the end is not just how the event was
        // built.
        event.accept();
        QApplication::sendEvent(&widget, &event);
        QCOMPARE(wheel.count(), 1);
        QCOMPARE(wheel.at(0).at(0).toInt(), -120);
        QVERIFY(!event.isAccepted());
    }

    // Ten changes of the document during a queued job start one more job,
    // for the last document; a hidden widget starts none until it is shown.
    void oneJobInFlight()
    {
        DocumentFixture fixture;
        KLDocumentInterface* small = PanelTest::PatternDocument(fixture, PanelTest::Pattern(QSize(40, 30)));
        KLDocumentInterface* large = PanelTest::PatternDocument(fixture, PanelTest::Pattern(QSize(80, 60)));
        NavigatorWidget widget;
        widget.resize(200, 150);
        QFutureWatcherBase* watcher = PanelTest::Watcher(widget);
        QSignalSpy finished(watcher, &QFutureWatcherBase::finished);
        // The widget is still hidden, so the document is stored and no job starts yet.
        widget.SetDocument(small);
        QVERIFY(!watcher->isRunning());
        {
            // Holds the pool so that the job started by show() stays queued while the document
            // changes ten times.
            PanelTest::PoolBlocker blocker;
            widget.show();
            // A queued job already counts as running, which is what lets the widget tell that it
            // must wait.
            QVERIFY(watcher->isRunning());
            // The last pass has i = 9, which is odd, so the small document is the final one and
            // the result below has to be 40 x 30.
            for (int i = 0; i < 10; ++i)
                widget.SetDocument(i % 2 ? small : large);
            blocker.Release();
            // Two finishes: the job queued by show() and a single one for all ten changes.
            QTRY_COMPARE(finished.count(), 2);
        }
        // Gives a surplus job the chance to show itself before the count is checked again.
        QCoreApplication::processEvents();
        QVERIFY(!watcher->isRunning());
        QCOMPARE(finished.count(), 2);
        QCOMPARE(NavigatorLastResult(widget).image->size(), QSize(40, 30));
        // Rebuilding starts a job although the document is the same, unlike setting the same
        // document again.
        widget.RebuildView();
        QTRY_COMPARE(finished.count(), 3);
    }

    // The widget owns the transform it is given: it keeps it across documents, deletes it when
    // another one comes, and deletes the last one in its destructor. The counter shows the moment
    // of each deletion.
    void colourTransforms()
    {
        std::atomic<int> destroyed{0};
        DocumentFixture fixture;
        const QImage picture = PanelTest::Pattern(QSize(40, 30));
        KLDocumentInterface* first = PanelTest::PatternDocument(fixture, picture);
        KLDocumentInterface* second = PanelTest::PatternDocument(fixture, picture);
        {
            // The inner block ends the widget before the last check, so its destructor's share is
            // counted as well.
            NavigatorWidget widget;
            widget.resize(200, 150);
            widget.show();
            QSignalSpy finished(PanelTest::Watcher(widget), &QFutureWatcherBase::finished);
            auto* one = new NavigatorCountingTransform(destroyed);
            // Ownership passes to the widget here. The test may read the pointer only as long as
            // this transform is the current one.
            widget.SetDocument(first, one);
            QTRY_COMPARE(finished.count(), 1);
            QCOMPARE(one->calls.load(), 1);
            QImage inverted = picture;
            inverted.invertPixels();
            // 40 x 30 is small enough to stay unscaled, so the whole image can be compared with
            // the inverted picture.
            QCOMPARE(*NavigatorLastResult(widget).image, inverted);

            // The same pair again is no change.
            widget.SetDocument(first, one);
            QCoreApplication::processEvents();
            QCOMPARE(finished.count(), 1);
            // Another document with the current transform keeps it.
            widget.SetDocument(second, one);
            QTRY_COMPARE(finished.count(), 2);
            QCOMPARE(destroyed.load(), 0);
            // The second job used the same transform again, for the new document.
            QCOMPARE(one->calls.load(), 2);
            // Another transform destroys the current one.
            auto* two = new NavigatorCountingTransform(destroyed);
            widget.SetDocument(second, two);
            // Checked without waiting: the old transform is gone when SetDocument() returns, and
            // no job is using it, since the second one has finished.
            QCOMPARE(destroyed.load(), 1);
            QTRY_COMPARE(finished.count(), 3);
            QCOMPARE(two->calls.load(), 1);
            auto* three = new NavigatorCountingTransform(destroyed);
            widget.SetColorTransform(three);
            QCOMPARE(destroyed.load(), 2);
            QTRY_COMPARE(finished.count(), 4);
            // The same transform again must not be taken for a new one, or the widget would delete
            // the one it goes on using.
            widget.SetColorTransform(three);
            QCOMPARE(destroyed.load(), 2);
        }
        // One deletion for each of the three transforms; the third came from the widget's
        // destructor.
        QCOMPARE(destroyed.load(), 3);
    }

    // A document closed while its job waits in the pool is never read: the
    // job finds none (AddressSanitizer would report a read of the freed one).
    void documentClosedUnderQueuedJob()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PanelTest::PatternDocument(fixture, PanelTest::Pattern(QSize(40, 30)));
        NavigatorWidget widget;
        widget.resize(200, 150);
        widget.show();
        QSignalSpy finished(PanelTest::Watcher(widget), &QFutureWatcherBase::finished);
        {
            PanelTest::PoolBlocker blocker;
            widget.SetDocument(document);
            // The document goes away between the queuing of the job and its start, as the blocker
            // still holds the pool.
            QVERIFY(KLDocumentFactory::Instance()->Release(document));
            blocker.Release();
            // At least one finish, not exactly one, because losing the document may make the
            // widget start another job.
            QTRY_VERIFY(finished.count() >= 1);
        }
        QTRY_VERIFY(!PanelTest::Watcher(widget)->isRunning());
        // A job that finds no document still delivers a result, with a null image in it, which
        // callers have to check before they use it.
        QVERIFY(NavigatorLastResult(widget).image.isNull());
        // Nothing left to show: the panel paints its background alone.
        const QImage grab = widget.grab().toImage();
        // The centre of the 200 x 150 widget, where a thumbnail would be, has to show the window
        // colour.
        QCOMPARE(QColor(grab.pixel(100, 75)), widget.palette().color(QPalette::Window));
    }
};

// The class is declared in this .cpp, so its moc output is included below, after the full
// definition it needs.
VARNEX_TEST_MAIN(tst_NavigatorWidget)
#include "tst_navigatorwidget.moc"
