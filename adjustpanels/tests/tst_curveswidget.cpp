// The curves widget: its form, records pushed in silently and brought into
// range, points inserted by a click on the drawn curve, dragged with the
// gap kept, deleted with the Delete key, the end points moved by the slider
// with its limits following insertions and removals, the curve drawn flat
// beyond the end points, the channel change, the reset, the preview from the
// stored record, and a widget destroyed while its count waits for the pool.
#include "HistogramWidget.h"
#include "HistogramWidgetFixture.h"
#include "KLCurvesTransformation.h"
#include "KLCurvesWidget.h"
#include "KeloCustomSlider.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLineEdit>

#include <climits>

using namespace HistogramWidgetTest;

namespace
{
using CurvesParams = KLCurvesWidget::Params;
using CurvesList = QVector<QPoint>;

const CurvesList CurvesDiagonal{QPoint(0, 0), QPoint(255, 255)};

template <class T>
T* CurvesChild(QWidget& widget, const char* name)
{
    return widget.findChild<T*>(QLatin1String(name));
}

// A shown widget large enough that a scene level is more than two pixels of
// the view, so that a click lands on the level it aims at.
class CurvesStage
{
public:
    CurvesStage()
    {
        widget.resize(900, 800);
        widget.show();
        if (!QTest::qWaitForWindowExposed(&widget))
            qWarning("The curves widget was not exposed.");
        view = CurvesChild<QGraphicsView>(widget, "m_pCurveView");
    }

    QPoint At(const QPoint& curvePoint) const
    {
        return view->mapFromScene(QPointF(KLCurvesWidget::ToViewPoint(curvePoint)));
    }

    void Press(const QPoint& curvePoint)
    {
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(curvePoint));
    }

    void MoveTo(const QPoint& curvePoint)
    {
        QMouseEvent move(QEvent::MouseMove, At(curvePoint), view->viewport()->mapToGlobal(At(curvePoint)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    }

    void Release(const QPoint& curvePoint)
    {
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(curvePoint));
    }

    void Click(const QPoint& curvePoint)
    {
        Press(curvePoint);
        Release(curvePoint);
    }

    void Drag(const QPoint& from, const QPoint& to)
    {
        Press(from);
        MoveTo(to);
        Release(to);
    }

    void Delete() { QTest::keyClick(view->viewport(), Qt::Key_Delete); }

    CurvesList Shown() { return widget.GetValue().curves[widget.GetValue().channel]; }

    QPair<QString, QString> LineEdits()
    {
        return qMakePair(CurvesChild<QLineEdit>(widget, "m_pInputSpin")->text(),
                         CurvesChild<QLineEdit>(widget, "m_pOutputSpin")->text());
    }

    KeloCustomSlider* Slider() { return CurvesChild<KeloCustomSlider>(widget, "m_pInputSlider"); }

    // The drawn curve: the path item with the grey pen.
    QPainterPath Curve()
    {
        for (QGraphicsItem* item : view->scene()->items())
        {
            auto* path = qgraphicsitem_cast<QGraphicsPathItem*>(item);
            if (path && path->pen().color() == QColor(Qt::gray))
                return path->path();
        }
        return QPainterPath();
    }

    AdjustmentWidgetFixture fixture;
    KLCurvesWidget widget{false};
    QGraphicsView* view = nullptr;
};

quint32 CurvesByHand(const CurvesParams& params, quint32 word)
{
    KLRGBA32i pixel(word);
    KLCurvesTransformation(params.curves)(pixel);
    return pixel.argb;
}
} // namespace

class tst_CurvesWidget : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        AdjustmentWidgetFixture fixture;
        KLCurvesWidget widget(true);
        QCOMPARE(widget.GetWidgetName(), QStringLiteral("Curves"));
        auto* channel = CurvesChild<QComboBox>(widget, "m_pChannel");
        QCOMPARE(channel->count(), 4);
        QCOMPARE(channel->itemText(2), QStringLiteral("Green"));
        auto* view = CurvesChild<QGraphicsView>(widget, "m_pCurveView");
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), CurvesChild<QWidget>(widget, "m_pHistogramm"));
        QCOMPARE(view->scene()->sceneRect(), QRectF(0, 0, 255, 255));
        QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        for (const char* name : {"m_pInputSpin", "m_pOutputSpin"})
        {
            auto* edit = CurvesChild<QLineEdit>(widget, name);
            QVERIFY(edit->isReadOnly());
            QCOMPARE(edit->maxLength(), 3);
            QCOMPARE(edit->text(), QStringLiteral("0"));
        }
        QVERIFY(CurvesChild<KeloCustomSlider>(widget, "m_pInputSlider"));
        // The curve, the mesh and one node per point.
        int nodes = 0;
        int paths = 0;
        for (QGraphicsItem* item : view->scene()->items())
        {
            if (qgraphicsitem_cast<QGraphicsPathItem*>(item))
                ++paths;
            else
                ++nodes;
        }
        QCOMPARE(paths, 2);
        QCOMPARE(nodes, 2);
        QCOMPARE(KLCurvesWidget::ToViewPoint(QPoint(10, 200)), QPoint(10, 55));
        QCOMPARE(KLCurvesWidget::FromViewPoint(QPoint(10, 55)), QPoint(10, 200));
    }

    void setValueIsSilent()
    {
        CurvesStage stage;
        Order<KLCurvesWidget> order(stage.widget);
        CurvesParams params;
        params.channel = 1;
        params.curves[1] = {QPoint(10, 20), QPoint(100, 180), QPoint(240, 250)};
        stage.widget.SetValue(params);
        QVERIFY(order.order.isEmpty());
        QCOMPARE(CurvesChild<QComboBox>(stage.widget, "m_pChannel")->currentIndex(), 1);
        QCOMPARE(stage.Shown(), params.curves[1]);
        QCOMPARE(stage.LineEdits(), qMakePair(QStringLiteral("10"), QStringLiteral("20")));
        QCOMPARE(stage.widget.GetValue().curves[0], CurvesDiagonal);
    }

    void setValueBringsIntoRange_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<CurvesList>("curve");
        QTest::addColumn<int>("shownChannel");
        QTest::addColumn<CurvesList>("shown");
        QTest::newRow("channel -1") << -1 << CurvesList{QPoint(0, 5), QPoint(200, 90)} << 0
                                    << CurvesList{QPoint(0, 5), QPoint(200, 90)};
        QTest::newRow("channel 7") << 7 << CurvesList{QPoint(0, 5), QPoint(200, 90)} << 0
                                   << CurvesList{QPoint(0, 5), QPoint(200, 90)};
        QTest::newRow("no point") << 2 << CurvesList{} << 2 << CurvesDiagonal;
        QTest::newRow("one point") << 2 << CurvesList{QPoint(40, 40)} << 2 << CurvesDiagonal;
        QTest::newRow("unsorted") << 2 << CurvesList{QPoint(200, 0), QPoint(100, 50), QPoint(250, 9)} << 2
                                  << CurvesDiagonal;
        QTest::newRow("repeated x") << 2 << CurvesList{QPoint(0, 0), QPoint(90, 50), QPoint(90, 60), QPoint(255, 9)}
                                    << 2 << CurvesDiagonal;
        QTest::newRow("far off, clamped") << 2 << CurvesList{QPoint(INT_MIN, -40), QPoint(128, 900), QPoint(5000, 7)}
                                          << 2 << CurvesList{QPoint(0, 0), QPoint(128, 255), QPoint(255, 7)};
        QTest::newRow("clamped onto each other") << 2 << CurvesList{QPoint(300, 0), QPoint(400, 10)} << 2
                                                 << CurvesDiagonal;
        QTest::newRow("close but rising") << 2 << CurvesList{QPoint(0, 0), QPoint(2, 200), QPoint(3, 255)} << 2
                                          << CurvesList{QPoint(0, 0), QPoint(2, 200), QPoint(3, 255)};
    }

    // Whatever a stored record holds, the widget keeps curves it can edit,
    // and never reads outside a curve; GetValue returns what it keeps.
    void setValueBringsIntoRange()
    {
        QFETCH(int, channel);
        QFETCH(CurvesList, curve);
        QFETCH(int, shownChannel);
        QFETCH(CurvesList, shown);
        CurvesStage stage;
        CurvesParams params;
        params.channel = channel;
        for (CurvesList& each : params.curves)
            each = curve;
        stage.widget.SetValue(params);
        QCOMPARE(stage.widget.GetValue().channel, shownChannel);
        for (const CurvesList& each : stage.widget.GetValue().curves)
            QCOMPARE(each, shown);
        // The end points can still be moved by the slider without leaving
        // 0..255 or the curve.
        stage.Slider()->ChangeValue(0, 255);
        stage.Slider()->ChangeValue(1, 0);
        for (const QPoint& point : stage.Shown())
        {
            QVERIFY(point.x() >= 0 && point.x() <= 255);
            QVERIFY(point.y() >= 0 && point.y() <= 255);
        }
    }

    void clickInsertsOnlyWithRoom_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("inserted");
        QTest::newRow("x 2, near the first point") << 2 << false;
        QTest::newRow("x 4, near the first point") << 4 << false;
        QTest::newRow("x 5") << 5 << true;
        QTest::newRow("x 100") << 100 << true;
        QTest::newRow("x 250") << 250 << true;
        QTest::newRow("x 252, near the last point") << 252 << false;
    }

    // A click on the diagonal inserts the point under it when it is more
    // than 4 levels from both neighbours; an insertion emits nothing.
    void clickInsertsOnlyWithRoom()
    {
        QFETCH(int, x);
        QFETCH(bool, inserted);
        CurvesStage stage;
        Order<KLCurvesWidget> order(stage.widget);
        stage.Click(QPoint(x, x));
        QVERIFY(order.order.isEmpty());
        if (inserted)
            QCOMPARE(stage.Shown(), CurvesList({QPoint(0, 0), QPoint(x, x), QPoint(255, 255)}));
        else
            QCOMPARE(stage.Shown(), CurvesDiagonal);
    }

    void clickOffTheCurveInsertsNothing()
    {
        CurvesStage stage;
        stage.Click(QPoint(100, 160));
        QCOMPARE(stage.Shown(), CurvesDiagonal);
    }

    // The inserted point is current: a drag moves it, the Delete key removes
    // it.
    void insertedPointIsCurrent()
    {
        CurvesStage stage;
        Order<KLCurvesWidget> order(stage.widget);
        stage.Press(QPoint(100, 100));
        stage.MoveTo(QPoint(110, 150));
        stage.Release(QPoint(110, 150));
        QCOMPARE(stage.Shown(), CurvesList({QPoint(0, 0), QPoint(110, 150), QPoint(255, 255)}));
        QCOMPARE(order.Take(), QStringList({"about", "value", "data"}));
        QCOMPARE(stage.LineEdits(), qMakePair(QStringLiteral("110"), QStringLiteral("150")));
        stage.Delete();
        QCOMPARE(stage.Shown(), CurvesDiagonal);
        QCOMPARE(order.Take(), QStringList({"about", "value", "data"}));
        // Nothing current any more.
        stage.Delete();
        QVERIFY(order.order.isEmpty());
    }

    void dragKeepsTheGap_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("4 levels from the first point") << QPoint(4, 30) << QPoint(4, 30);
        QTest::newRow("3 levels from the first point") << QPoint(3, 30) << QPoint(100, 100);
        QTest::newRow("4 levels from the last point") << QPoint(251, 30) << QPoint(251, 30);
        QTest::newRow("across the last point") << QPoint(254, 30) << QPoint(100, 100);
        QTest::newRow("output beyond the top") << QPoint(120, 255) << QPoint(120, 255);
    }

    void dragKeepsTheGap()
    {
        QFETCH(QPoint, to);
        QFETCH(QPoint, expected);
        CurvesStage stage;
        stage.Click(QPoint(100, 100));
        stage.Drag(QPoint(100, 100), to);
        QCOMPARE(stage.Shown(), CurvesList({QPoint(0, 0), expected, QPoint(255, 255)}));
    }

    // A press on a point's node makes it current.
    void pressOnANodeAndDrag()
    {
        CurvesStage stage;
        CurvesParams params;
        params.curves[0] = {QPoint(0, 0), QPoint(60, 100), QPoint(180, 120), QPoint(255, 255)};
        stage.widget.SetValue(params);
        stage.Drag(QPoint(180, 120), QPoint(170, 200));
        QCOMPARE(stage.Shown(), CurvesList({QPoint(0, 0), QPoint(60, 100), QPoint(170, 200), QPoint(255, 255)}));
        QCOMPARE(stage.LineEdits(), qMakePair(QStringLiteral("170"), QStringLiteral("200")));
        stage.Click(QPoint(60, 100));
        QCOMPARE(stage.LineEdits(), qMakePair(QStringLiteral("60"), QStringLiteral("100")));
        stage.Delete();
        QCOMPARE(stage.Shown(), CurvesList({QPoint(0, 0), QPoint(170, 200), QPoint(255, 255)}));
        // A click elsewhere leaves no point current.
        stage.Click(QPoint(170, 200));
        stage.Click(QPoint(30, 200));
        stage.Delete();
        QCOMPARE(stage.Shown(), CurvesList({QPoint(0, 0), QPoint(170, 200), QPoint(255, 255)}));
    }

    void deleteKeepsTheEnds_data()
    {
        QTest::addColumn<QPoint>("end");
        QTest::newRow("first") << QPoint(0, 0);
        QTest::newRow("last") << QPoint(255, 255);
    }

    void deleteKeepsTheEnds()
    {
        QFETCH(QPoint, end);
        CurvesStage stage;
        stage.Click(QPoint(128, 128));
        Order<KLCurvesWidget> order(stage.widget);
        stage.Click(end);
        QCOMPARE(stage.LineEdits(), qMakePair(QString::number(end.x()), QString::number(end.y())));
        stage.Delete();
        QCOMPARE(stage.Shown(), CurvesList({QPoint(0, 0), QPoint(128, 128), QPoint(255, 255)}));
        QVERIFY(order.order.isEmpty());
    }

    // Slider handle 0 at 30 moves the first point to (30, 0); the curve is
    // drawn flat at output 0 from x 0 to 30.
    void sliderMovesTheFirstPoint()
    {
        CurvesStage stage;
        Order<KLCurvesWidget> order(stage.widget);
        stage.Slider()->ChangeValue(0, 30);
        QCOMPARE(stage.Shown(), CurvesList({QPoint(30, 0), QPoint(255, 255)}));
        QCOMPARE(order.Take(), QStringList({"about", "value", "data"}));
        QCOMPARE(stage.LineEdits(), qMakePair(QStringLiteral("30"), QStringLiteral("0")));
        // The path keeps no line to where it already is.
        const QPainterPath curve = stage.Curve();
        QCOMPARE(curve.elementCount(), 3);
        QCOMPARE(QPointF(curve.elementAt(0)), QPointF(0, 255));
        QCOMPARE(QPointF(curve.elementAt(1)), QPointF(30, 255));
        QCOMPARE(QPointF(curve.elementAt(2)), QPointF(255, 0));
        stage.Slider()->ChangeValue(1, 200);
        QCOMPARE(stage.Shown(), CurvesList({QPoint(30, 0), QPoint(200, 255)}));
        // The last point stops 4 levels after the first.
        stage.Slider()->ChangeValue(1, 0);
        QCOMPARE(stage.Shown(), CurvesList({QPoint(30, 0), QPoint(34, 255)}));
    }

    // The drawn spline through three or more points is the one the
    // transformation builds, held flat beyond the end points.
    void drawnSpline()
    {
        CurvesStage stage;
        CurvesParams params;
        params.curves[0] = {QPoint(20, 30), QPoint(90, 160), QPoint(200, 220)};
        stage.widget.SetValue(params);
        const QPainterPath curve = stage.Curve();
        QVector<double> a;
        QVector<double> b;
        QVector<double> c;
        KLCurvesTransformation::BuildSplineParts(params.curves[0], a, b, c);
        // The spline's first value is the first point, where the flat part
        // ends; the path keeps no line to where it already is.
        QCOMPARE(curve.elementCount(), 2 + 180 + 1);
        QCOMPARE(QPointF(curve.elementAt(0)), QPointF(0, 225));
        QCOMPARE(QPointF(curve.elementAt(1)), QPointF(20, 225));
        for (int x = 21; x <= 200; ++x)
        {
            const int value = qBound(0, KLCurvesTransformation::SplineValue(x, params.curves[0], a, b, c), 255);
            QCOMPARE(QPointF(curve.elementAt(1 + x - 20)), QPointF(x, 255 - value));
        }
        QCOMPARE(QPointF(curve.elementAt(curve.elementCount() - 1)), QPointF(255, 35));
    }

    // An insertion or a removal moves the slider's limits with the end
    // points' neighbours.
    void sliderLimitsFollowInsertAndRemoval()
    {
        CurvesStage stage;
        stage.Click(QPoint(100, 100));
        stage.Slider()->ChangeValue(0, 200);
        QCOMPARE(stage.Shown().first(), QPoint(96, 0));
        stage.Slider()->ChangeValue(1, 0);
        QCOMPARE(stage.Shown().last(), QPoint(104, 255));
        stage.Click(QPoint(100, 100));
        stage.Delete();
        QCOMPARE(stage.Shown(), CurvesList({QPoint(96, 0), QPoint(104, 255)}));
        stage.Slider()->ChangeValue(1, 255);
        stage.Slider()->ChangeValue(0, 240);
        QCOMPARE(stage.Shown(), CurvesList({QPoint(240, 0), QPoint(255, 255)}));
        // After an insertion next to the last point, the first stops before it.
        stage.Slider()->ChangeValue(0, 0);
        stage.Click(QPoint(200, 200));
        QCOMPARE(stage.Shown().size(), 3);
        stage.Slider()->ChangeValue(0, 255);
        QCOMPARE(stage.Shown().first(), QPoint(196, 0));
    }

    void channelChange()
    {
        CurvesStage stage;
        CurvesParams params;
        params.curves[2] = {QPoint(7, 9), QPoint(200, 240)};
        stage.widget.SetValue(params);
        stage.Click(QPoint(128, 128));
        Order<KLCurvesWidget> order(stage.widget);
        CurvesChild<QComboBox>(stage.widget, "m_pChannel")->setCurrentIndex(2);
        QCOMPARE(order.Take(), QStringList({"about", "value"}));
        QCOMPARE(stage.widget.GetValue().channel, 2);
        QCOMPARE(stage.Shown(), params.curves[2]);
        QCOMPARE(stage.LineEdits(), qMakePair(QStringLiteral("7"), QStringLiteral("9")));
        // No point is current.
        stage.Delete();
        QVERIFY(order.order.isEmpty());
        // The composite kept its inserted point.
        QCOMPARE(stage.widget.GetValue().curves[0].size(), 3);
    }

    void reset()
    {
        CurvesStage stage;
        Order<KLCurvesWidget> order(stage.widget);
        stage.widget.Reset();
        QCOMPARE(order.Take(), QStringList({"about", "value", "data"}));
        stage.Click(QPoint(128, 128));
        CurvesChild<QComboBox>(stage.widget, "m_pChannel")->setCurrentIndex(3);
        stage.Slider()->ChangeValue(0, 60);
        order.Take();
        stage.widget.OnReset();
        QCOMPARE(order.Take(), QStringList({"about", "value", "data"}));
        QCOMPARE(stage.widget.GetValue().channel, 0);
        for (const CurvesList& curve : stage.widget.GetValue().curves)
            QCOMPARE(curve, CurvesDiagonal);
        QCOMPARE(CurvesChild<QComboBox>(stage.widget, "m_pChannel")->currentIndex(), 0);
    }

    // The preview applies the stored curves, continuing the end segments
    // beyond the end points.
    void preview()
    {
        AdjustmentWidgetFixture fixture;
        KLCurvesWidget widget(true);
        CurvesParams params;
        params.channel = 2;
        params.curves[0] = {QPoint(0, 255), QPoint(255, 0)};
        params.curves[1] = {QPoint(30, 10), QPoint(128, 200), QPoint(220, 230)};
        params.curves[3] = {QPoint(0, 0), QPoint(60, 20), QPoint(120, 150), QPoint(160, 170), QPoint(200, 240),
                            QPoint(255, 255)};
        widget.SetValue(params);
        const Image source = Bands(130, 129, {Rgb(0, 0, 0), Rgb(9, 128, 77), Rgb(250, 240, 255), 0x40FF8001u});
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        widget.SetImage(source, Image(), QPoint(), QRect());
        QVERIFY(ready.wait());
        const Image result = widget.AdjustedImage();
        for (int x = 0; x < 4; ++x)
        {
            const quint32 word = AdjustmentWidgetFixture::PixelAt(source, x + 124, 128);
            QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, x + 124, 128), CurvesByHand(params, word));
        }
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 3, 0) >> 24, 0x40u);
        // Green goes through the composite only, a line of two points with
        // the midpoint (128, 128) inserted.
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 1, 0) >> 8 & 0xFF, 128u);
    }

    void destroyedWhileCountWaits()
    {
        AdjustmentWidgetFixture fixture;
        auto* widget = new KLCurvesWidget(true);
        widget->show();
        {
            BusyPool busy;
            widget->SetImage(Bands(300, 200, {Rgb(1, 2, 3)}), Image(), QPoint(), QRect());
            delete widget;
        }
    }
};

VARNEX_TEST_MAIN(tst_CurvesWidget)
#include "tst_curveswidget.moc"
