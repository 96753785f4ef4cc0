// The view handle over a real document widget: the view lock and its
// signals, the saved cursor, zoom clamping, items in an ellipse, scrolling,
// and null answers without a document widget.
#include "KLDocumentModel.h"
#include "ViewToolTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <limits>

// Checks an IDocumentView handle against the real view it stands for. Each test builds a document
// fixture, shows a widget for it and points the handle at that widget with SetWidget; the answers
// are then compared with the same calls made on the view itself. edgeCases runs short scripts of
// steps from its data rows and compares the answers, the end state and the signal counts.
// withoutDocumentWidget makes one long list of calls on a handle that reaches no view, and expects
// empty answers.
class tst_DocumentViewHandle : public QObject
{
    Q_OBJECT
private slots:
    // Steps: L lock, U unlock, W the same widget again, C cursor (cross),
    // S<scale> zoom about the view's centre; each step's answer is listed.
    void edgeCases_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("answers");
        // The lock word as GetState gives it at the end of the steps: 0 when unlocked, 1 when
        // locked.
        QTest::addColumn<quint64>("state");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("viewCursor");
        QTest::addColumn<int>("savedCursor");
        // How often the view itself sent Locked and Unlocked over all the steps.
        QTest::addColumn<int>("locked");
        QTest::addColumn<int>("unlocked");
        const int arrow = Qt::ArrowCursor;
        const int cross = Qt::CrossCursor;
        // The second lock is refused with 0 and sends no second signal, so the count stays at 1.
        QTest::newRow("lock twice") << QStringList{"L", "L"} << QStringList{"1", "0"} << quint64(1) << 1.0 << arrow
                                    << arrow << 1 << 0;
        // Unlocking always answers 1 in these rows; only the signal count tells whether a lock was
        // really released, and here it stays at 0.
        QTest::newRow("unlock unlocked") << QStringList{"U"} << QStringList{"1"} << quint64(0) << 1.0 << arrow << arrow
                                         << 0 << 0;
        QTest::newRow("lock, unlock twice") << QStringList{"L", "U", "U"} << QStringList{"1", "1", "1"} << quint64(0)
                                            << 1.0 << arrow << arrow << 1 << 1;
        // SetWidget resets the handle even for the widget it already has: the lock word goes back
        // to 0 without an Unlocked signal, and the saved cursor goes back to the arrow. The view
        // is left as it was and keeps the cross.
        QTest::newRow("re-target a locked handle") << QStringList{"L", "C", "C", "W"} << QStringList{"1", "1", "1", "-"}
                                                   << quint64(0) << 1.0 << cross << arrow << 1 << 0;
        // Without a W step in between, the saved cursor ends as the cross, which is what gives the
        // arrow in the row above its meaning.
        QTest::newRow("cursor twice") << QStringList{"C", "C"} << QStringList{"1", "1"} << quint64(0) << 1.0 << cross
                                      << cross << 0 << 0;
        // SetScale answers with the scale it reached, not the one asked for: 100 is held at 40,
        // and 0.01 in the next row is raised to 0.05.
        QTest::newRow("scale 100") << QStringList{"S100"} << QStringList{"40"} << quint64(0) << 40.0 << arrow << arrow
                                   << 0 << 0;
        QTest::newRow("scale 0.01") << QStringList{"S0.01"} << QStringList{"0.05"} << quint64(0) << 0.05 << arrow
                                    << arrow << 0 << 0;
        QTest::newRow("scale 2") << QStringList{"S2"} << QStringList{"2"} << quint64(0) << 2.0 << arrow << arrow << 0
                                 << 0;
        // NaN leaves the scale alone. The S2 step comes first so that the kept value, 2, can be
        // told from the starting scale of 1.
        QTest::newRow("scale NaN") << QStringList{"S2", "Snan"} << QStringList{"2", "2"} << quint64(0) << 2.0 << arrow
                                   << arrow << 0 << 0;
    }

    void edgeCases()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, answers);
        QFETCH(quint64, state);
        QFETCH(double, scale);
        QFETCH(int, viewCursor);
        QFETCH(int, savedCursor);
        QFETCH(int, locked);
        QFETCH(int, unlocked);
        DocumentFixture fixture;
        ViewToolTest::ShownDocument shown(fixture, QPoint(0, 0));
        IDocumentView handle;
        QCOMPARE(handle.GetState(), quint64(0));
        QCOMPARE(handle.GetSavedCursor().shape(), Qt::ArrowCursor);
        handle.SetWidget(shown.widget.get());
        // The signals belong to the view, so the spies need the shown widget. They start after the
        // first SetWidget and count only what the steps cause.
        QSignalSpy lockedSpy(shown.View(), &VNDocumentView::Locked);
        QSignalSpy unlockedSpy(shown.View(), &VNDocumentView::Unlocked);
        // The centre is taken from a QRectF because QRect::center works in whole pixels and loses
        // the half.
        const QPointF centre = QRectF(shown.View()->rect()).center();
        QStringList got;
        // Each step adds exactly one answer, "-" for W, which has none, so the answers line up
        // with the steps by index. For "S0.01" the text after the S is the scale, and its answer
        // is written as "0.05".
        for (const QString& step : steps)
        {
            if (step == QLatin1String("L"))
                got << QString::number(int(handle.Lock(this)));
            else if (step == QLatin1String("U"))
                got << QString::number(int(handle.Unlock(this)));
            else if (step == QLatin1String("W"))
                handle.SetWidget(shown.widget.get()), got << QStringLiteral("-");
            else if (step == QLatin1String("C"))
                got << QString::number(int(handle.SetCursor(QCursor(Qt::CrossCursor))));
            else if (step == QLatin1String("Snan"))
                got << QString::number(handle.SetScale(std::numeric_limits<double>::quiet_NaN(), centre, false));
            else
                got << QString::number(handle.SetScale(step.mid(1).toDouble(), centre, false));
        }
        QCOMPARE(got, answers);
        QCOMPARE(handle.GetState(), state);
        // The scale is read from the view and through the handle, so a handle that only remembered
        // its own value would be caught. QCOMPARE on doubles is fuzzy, which suits values such as
        // 0.05.
        QCOMPARE(shown.View()->GetScale(), scale);
        QCOMPARE(handle.GetScale(), scale);
        QCOMPARE(int(shown.View()->cursor().shape()), viewCursor);
        QCOMPARE(int(handle.GetCursor().shape()), viewCursor);
        QCOMPARE(int(handle.GetSavedCursor().shape()), savedCursor);
        QCOMPARE(lockedSpy.count(), locked);
        QCOMPARE(unlockedSpy.count(), unlocked);
    }

    void reachesTheViewAndItsParts()
    {
        DocumentFixture fixture;
        ViewToolTest::ShownDocument shown(fixture, QPoint(0, 0));
        IDocumentView handle;
        handle.SetWidget(shown.widget.get());
        VNDocumentView* view = shown.View();
        QCOMPARE(handle.GetView(), view);
        QCOMPARE(handle.GetDocument(), shown.document);
        QCOMPARE(handle.GetHistory(), view->GetHistory());
        // The comparison above would also pass if both were null.
        QVERIFY(handle.GetHistory());
        QCOMPARE(handle.GetScene(), view->scene());
        QCOMPARE(handle.GetRect(), view->rect());
        const QPoint inside(30, 20);
        // Global positions depend on where the window landed, so only the round trip is checked.
        QCOMPARE(handle.MapFromGlobal(handle.MapToGlobal(inside)), inside);
        QCOMPARE(handle.MapToScene(inside), view->mapToScene(inside));
        QCOMPARE(handle.MapFromScene(handle.MapToScene(inside)), inside);
        // The view maps a rectangle to a polygon; the handle gives that polygon's bounding
        // rectangle.
        QCOMPARE(handle.MapToScene(QRect(inside, QSize(10, 8))),
                 view->mapToScene(QRect(inside, QSize(10, 8))).boundingRect());
        QPainterPath path(QPointF(1, 2));
        path.lineTo(20, 30);
        QCOMPARE(handle.MapFromScene(path), view->mapFromScene(path));
        const QImage image(4, 3, QImage::Format_ARGB32);
        const QImage converted = handle.ConvertImage(image);
        QCOMPARE(converted, image);
        // The pixels are equal but lie in another buffer, so the result is a deep copy and not a
        // shared image. constBits is needed here: bits would detach a shared image and make the
        // pointers differ anyway.
        QVERIFY(converted.constBits() != image.constBits());
    }

    void itemsInEllipse()
    {
        DocumentFixture fixture;
        ViewToolTest::ShownDocument shown(fixture, QPoint(0, 0));
        IDocumentView handle;
        handle.SetWidget(shown.widget.get());
        VNDocumentView* view = shown.View();
        const QPoint centre = view->rect().center();
        const double radius = 40;
        // One item on the centre; one inside the ellipse's box near its corner,
        // which lies outside the ellipse.
        auto place = [&](const QPoint& viewPoint) {
            // The place is put into the item's rectangle while its position stays at (0, 0), so
            // rect() is in scene coordinates and can go straight to mapFromScene below.
            auto* item = new QGraphicsRectItem(QRectF(view->mapToScene(viewPoint), QSizeF(2, 2)));
            view->scene()->addItem(item);
            return item;
        };
        QGraphicsRectItem* inside = place(centre);
        // At the starting scale of 1 the item reaches from 38 to 36 pixels off the centre both
        // ways. Each offset is below the radius of 40, but even the nearest corner gives 36 * 36 +
        // 36 * 36 = 2592, more than 40 * 40 = 1600.
        QGraphicsRectItem* corner = place(centre - QPoint(38, 38));
        const QList<QGraphicsItem*> found = handle.ItemsInEllipse(centre, radius, radius);
        QVERIFY(found.contains(inside));
        QVERIFY(!found.contains(corner));
        // A small ellipse around the corner item does find it, so its absence above is due to the
        // ellipse's shape and not to an item that cannot be found.
        QVERIFY(handle.ItemsInEllipse(centre - QPoint(37, 37), 3, 3).contains(corner));
        QCOMPARE(handle.ItemAt(view->mapFromScene(inside->rect().center())), inside);
        QVERIFY(handle.ItemsAt(view->mapFromScene(corner->rect().center())).contains(corner));
        // Deleting an item also takes it out of its scene.
        delete inside;
        delete corner;
    }

    void scrollMovesTheContents()
    {
        DocumentFixture fixture;
        ViewToolTest::ShownDocument shown(fixture, QPoint(0, 0));
        IDocumentView handle;
        handle.SetWidget(shown.widget.get());
        VNDocumentView* view = shown.View();
        // At the starting scale there may be nothing to scroll; enlarged twenty times, the
        // contents give both bars a range.
        handle.SetScale(20, QRectF(view->rect()).center(), false);
        const int x = view->horizontalScrollBar()->value();
        const int y = view->verticalScrollBar()->value();
        // The bars must have room to fall by 5 and 7; at their minimum they would stop early and
        // the comparison below would fail for the wrong reason.
        QVERIFY(x > view->horizontalScrollBar()->minimum() + 10);
        QVERIFY(y > view->verticalScrollBar()->minimum() + 10);
        QVERIFY(handle.Scroll(5, 7));
        // Positive distances move the contents right and down, so the bar values go down.
        QCOMPARE(view->horizontalScrollBar()->value(), x - 5);
        QCOMPARE(view->verticalScrollBar()->value(), y - 7);
    }

    void fitAndCentre()
    {
        DocumentFixture fixture;
        ViewToolTest::ShownDocument shown(fixture, QPoint(0, 0));
        IDocumentView handle;
        handle.SetWidget(shown.widget.get());
        VNDocumentView* view = shown.View();
        handle.FitToScreen(false);
        // The document is 64 x 48, and the fit leaves 5 pixels of the viewport free each way. The
        // smaller ratio wins: a viewport of 645 x 245 gives min(640 / 64, 240 / 48) = 5.
        const double fit = qMin(double(view->viewport()->width() - 5) / 64, double(view->viewport()->height() - 5) / 48);
        QCOMPARE(handle.GetScale(), fit);
        handle.SetScale(20, QPointF(), false);
        handle.CenterOn(QPointF(10, 12));
        const QPointF shownCentre = view->mapToScene(view->viewport()->rect().center());
        // One scene unit is 20 view pixels here, which leaves room for the rounding of the scroll
        // bars and of the viewport's centre.
        QVERIFY2(qAbs(shownCentre.x() - 10) < 1 && qAbs(shownCentre.y() - 12) < 1,
                 qPrintable(QStringLiteral("%1, %2").arg(shownCentre.x()).arg(shownCentre.y())));
    }

    // Unset, destroyed and another kind of widget: null answers; the lock
    // still works on the word.
    void withoutDocumentWidget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("unset") << QStringLiteral("unset");
        QTest::newRow("destroyed") << QStringLiteral("destroyed");
        QTest::newRow("plain widget") << QStringLiteral("plain");
    }

    void withoutDocumentWidget()
    {
        QFETCH(QString, kind);
        DocumentFixture fixture;
        // Declared outside the block below so that it outlives the widget that the "destroyed"
        // case takes away.
        IDocumentView handle;
        QWidget plain;
        if (kind == QLatin1String("destroyed"))
        {
            ViewToolTest::ShownDocument shown(fixture, QPoint(0, 0));
            handle.SetWidget(shown.widget.get());
            // The handle is not told of this; it has to notice by itself that its widget is gone.
            shown.Destroy();
        }
        else if (kind == QLatin1String("plain"))
        {
            handle.SetWidget(&plain);
        }
        // The casts give both sides of QCOMPARE the same type.
        QCOMPARE(handle.GetView(), static_cast<VNDocumentView*>(nullptr));
        QCOMPARE(handle.GetDocument(), static_cast<KLDocumentInterface*>(nullptr));
        QCOMPARE(handle.GetHistory(), static_cast<KeloUndoStack*>(nullptr));
        QCOMPARE(handle.GetScene(), static_cast<QGraphicsScene*>(nullptr));
        // The fuzzy comparison with 0.0 passes only for an exact zero.
        QCOMPARE(handle.GetScale(), 0.0);
        QCOMPARE(handle.SetScale(2, QPointF(), false), 0.0);
        QCOMPARE(handle.GetRect(), QRect());
        QCOMPARE(handle.GetCursor().shape(), Qt::ArrowCursor);
        QVERIFY(!handle.SetCursor(QCursor(Qt::CrossCursor)));
        QCOMPARE(handle.GetSavedCursor().shape(), Qt::ArrowCursor);
        // The points asked for are not the origin, so a handle that returned its argument
        // unchanged would fail.
        QCOMPARE(handle.MapFromGlobal(QPoint(3, 4)), QPoint());
        QCOMPARE(handle.MapToGlobal(QPoint(3, 4)), QPoint());
        QCOMPARE(handle.MapToScene(QPoint(3, 4)), QPointF());
        QCOMPARE(handle.MapToScene(QRect(0, 0, 3, 4)), QRectF());
        QCOMPARE(handle.MapFromScene(QPointF(3, 4)), QPoint());
        QVERIFY(handle.MapFromScene(QPainterPath(QPointF(1, 1))).isEmpty());
        QCOMPARE(handle.ItemAt(QPoint(1, 1)), static_cast<QGraphicsItem*>(nullptr));
        QVERIFY(handle.ItemsAt(QPoint(1, 1)).isEmpty());
        QVERIFY(handle.ItemsInEllipse(QPointF(1, 1), 5, 5).isEmpty());
        QVERIFY(!handle.Scroll(1, 1));
        // These two give no answer; they only have to return without a view.
        handle.FitToScreen(true);
        handle.CenterOn(QPointF(1, 1));
        QVERIFY(handle.Lock(nullptr));
        // The refusal comes from the handle's own state, since there is no view to ask.
        QVERIFY(!handle.Lock(nullptr));
        QCOMPARE(handle.GetState(), quint64(1));
        QVERIFY(handle.Unlock(nullptr));
        QCOMPARE(handle.GetState(), quint64(0));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
VARNEX_TEST_MAIN(tst_DocumentViewHandle)
#include "tst_documentviewhandle.moc"
