// A text layer dragged with the move tool and transformed with the
// transformation tool, in any order and by fractions of a pixel, is drawn
// again from its parameters (as opening its file and a restyle do) and
// through an undo and redo of every step with the very pixels it showed, in
// the place it showed them.

#include "MoveToolTestSupport.h"
#include "TransformationTestSupport.h"

#include "KLImageHelper.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QAction>

#include <cmath>

namespace
{
using OrdersPicture = KLDocumentInterface::Image;

// A text layer over a plain background on a shown view, with the move tool
// and the transformation tool on the view's handle.
struct OrdersBench
{
    OrdersBench()
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        shown.reset(new ViewToolMouse::ShownView(fixture, QSize(420, 300), {0xFFF0E8D0u}));
        document = shown->document;
        handle.SetWidget(shown->widget.get());
        move.reset(new MoveTool);
        move->SetDocumentView(&handle);
        transformation.reset(new TransformationTool);
        transformation->SetDocumentView(&handle);
        d = transformation->findChild<TransformationToolPrivate*>();
    }
    ~OrdersBench()
    {
        move.reset();
        transformation.reset();
        shown.reset();
    }
    OrdersBench(const OrdersBench&) = delete;
    OrdersBench& operator=(const OrdersBench&) = delete;

    VNDocumentView* View() const { return shown->View(); }
    KeloUndoStack* History() const { return View()->GetHistory(); }

    // "Varnex" drawn as the text tool draws a new text, the layer alone
    // picked in the layers panel.
    bool AddText()
    {
        if (!document->CreateTextLayer(QStringLiteral("Text"), 1))
            return false;
        for (uint layer = 1; layer < document->GetLayersCount(); ++layer)
        {
            if (document->GetLayerType(layer) == KLDocumentInterface::TextLayer)
                text = layer;
        }
        document->SetLayerFont(text, QFont(QStringLiteral("DejaVu Sans"), 40));
        document->SetLayerBrush(text, QBrush(QColor(30, 90, 200), Qt::SolidPattern));
        document->SetLayerText(text, QStringLiteral("Varnex"));
        document->SetTextLayerOffset(text, QPoint(60, 80));
        document->SetTextLayerRenderMode(text, 2);
        DrawAgain();
        QItemSelectionModel* selection = View()->GetLayerSelection();
        selection->setCurrentIndex(View()->GetModel()->index(int(text) - 1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return text > 0;
    }

    // The text layer drawn from its own parameters.
    void DrawAgain() const
    {
        KLImageHelper helper;
        helper.InitHelper(document, text);
        helper.SetRenderMode(document->GetTextLayerRenderMode(text));
        QTransform used;
        helper.drawImage(document, text, QTransform(), used, false, false);
    }

    // A drag of the move tool by the document distance (fractions of a
    // pixel as a zoomed view gives them), as the view hands it the mouse.
    void Drag(const QPointF& by)
    {
        VNToolGroupManager::Activate(move->GetActivateAction());
        const QPointF from(200.25, 150.5);
        QGraphicsScene* scene = View()->scene();
        MoveToolTest::SceneMouse(scene, QEvent::GraphicsSceneMousePress, from);
        MoveToolTest::SceneMouse(scene, QEvent::GraphicsSceneMouseMove, from + by / 2);
        MoveToolTest::SceneMouse(scene, QEvent::GraphicsSceneMouseMove, from + by);
        MoveToolTest::SceneMouse(scene, QEvent::GraphicsSceneMouseRelease, from + by);
        QTRY_VERIFY_WITH_TIMEOUT(!document->GetLockState(), 60000);
    }

    // Rotation mode, a drag about the frame's centre by the angle (degrees,
    // clockwise on screen) from outside the frame, and Enter.
    void Rotate(double angle)
    {
        d->GetModeActions().at(1)->trigger();
        QVERIFY(transformation->IsActivated());
        const QPointF centre = d->GetReferencePoint();
        const QPointF from = d->GetNodes().at(4)->scenePos() + QPointF(20, 20);
        const double radians = angle * M_PI / 180.0;
        const QPointF arm = from - centre;
        const QPointF to = centre + QPointF(arm.x() * std::cos(radians) - arm.y() * std::sin(radians),
                                            arm.x() * std::sin(radians) + arm.y() * std::cos(radians));
        shown->Drag(from, to);
        Apply();
    }

    // Scale mode, a drag of the bottom-right handle by the scene distance,
    // and Enter.
    void Scale(const QPointF& by)
    {
        d->GetModeActions().at(0)->trigger();
        QVERIFY(transformation->IsActivated());
        const QPointF corner = d->GetNodes().at(4)->scenePos();
        shown->Drag(corner, corner + by);
        Apply();
    }

    // The view zoomed to scale about the middle of the document, and the
    // window drawn at once as the screen shows it.
    void Zoom(double scale)
    {
        View()->Scale(scale / View()->GetScale(), QPointF(210, 150));
        QCOMPARE(View()->GetScale(), scale);
        shown->widget->repaint();
    }

    void Apply()
    {
        QVERIFY(d->IsChanged());
        // The preview the worker draws at the end of the drag is what the
        // user sees before pressing Enter.
        TransformationTest::DrainWorker(*d->GetThread());
        emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Return);
        QVERIFY(!transformation->IsActivated());
        QVERIFY(CompositeProbe::Settle(document));
    }

    ToolContainerTest::PanelFixture panels;
    DocumentFixture fixture;
    std::unique_ptr<ViewToolMouse::ShownView> shown;
    KLDocumentInterface* document = nullptr;
    IDocumentView handle;
    std::unique_ptr<MoveTool> move;
    std::unique_ptr<TransformationTool> transformation;
    TransformationToolPrivate* d = nullptr;
    uint text = 0;
};

// What the text layer shows: its place and its pixels.
struct OrdersShown
{
    QRect place;
    OrdersPicture pixels;
};

OrdersShown OrdersShownText(KLDocumentInterface* document, uint text)
{
    return {document->GetLayerOffset(text), TransformationTest::LayerOf(document, int(text))};
}

// How far b stands from a: the places, and the pixels that differ with the
// largest difference of a channel.
QByteArray OrdersDifference(const OrdersShown& a, const OrdersShown& b)
{
    QString text = QStringLiteral("shown at (%1, %2) %3 x %4, drawn again at (%5, %6) %7 x %8")
                       .arg(a.place.x())
                       .arg(a.place.y())
                       .arg(a.place.width())
                       .arg(a.place.height())
                       .arg(b.place.x())
                       .arg(b.place.y())
                       .arg(b.place.width())
                       .arg(b.place.height());
    if (a.pixels.GetSize() == b.pixels.GetSize())
    {
        int pixels = 0;
        int largest = 0;
        for (int y = 0; y < int(a.pixels.GetHeight()); ++y)
        {
            for (int x = 0; x < int(a.pixels.GetWidth()); ++x)
            {
                const quint32 p = a.pixels.GetColor(x, y).argb;
                const quint32 q = b.pixels.GetColor(x, y).argb;
                if (p == q)
                    continue;
                ++pixels;
                largest = std::max(largest, std::abs(int(p >> 24) - int(q >> 24)));
            }
        }
        text += QStringLiteral(", %1 pixels differ by up to %2").arg(pixels).arg(largest);
    }
    return text.toUtf8();
}

bool OrdersSame(const OrdersShown& a, const OrdersShown& b)
{
    return a.place == b.place && CompositeProbe::Same(a.pixels, b.pixels);
}
} // namespace

class tst_TextLayerToolOrders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_haveFont =
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0;
    }

    // Each step: "move X Y" drags the move tool by X, Y document pixels (4 by
    // 5 screen pixels at 300 % are 1.33 by 1.67); "rotate A" turns the frame
    // by A degrees; "scale X Y" drags the frame's bottom-right corner by X, Y
    // document pixels; "zoom S" zooms the view to the scale S.
    void drawnAgainAsShown_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("rotate") << QStringList{"rotate 15"};
        QTest::newRow("scale") << QStringList{"scale 37 23"};
        QTest::newRow("move, rotate, move") << QStringList{"move 30 20", "rotate 15", "move 60 40"};
        QTest::newRow("move, rotate") << QStringList{"move 30 20", "rotate 15"};
        QTest::newRow("rotate, move") << QStringList{"rotate 15", "move 60 40"};
        QTest::newRow("rotate, move by a fraction") << QStringList{"rotate 15", "move 1.3333 1.6667"};
        QTest::newRow("scale, move by a fraction") << QStringList{"scale 37 23", "move 1.3333 1.6667"};
        QTest::newRow("move by fractions") << QStringList{"move 1.3333 1.6667", "move -2.3333 0.6667"};
        QTest::newRow("rotate, move, rotate") << QStringList{"rotate 15", "move 60 40", "rotate -40"};
        QTest::newRow("scale, move, rotate, move by a fraction")
            << QStringList{"scale 37 23", "move 30 20", "rotate 25", "move 1.6667 1.3333"};
        QTest::newRow("rotate, at 300 % move by a fraction") << QStringList{"rotate 15", "zoom 3", "move 1.3333 1.6667"};
        QTest::newRow("scale, at 300 % move by a fraction") << QStringList{"scale 37 23", "zoom 3", "move 1.3333 1.6667"};
        QTest::newRow("at 300 % move by fractions") << QStringList{"zoom 3", "move 1.3333 1.6667", "move -2.3333 0.6667"};
        QTest::newRow("scale, move, rotate, at 300 % move by a fraction")
            << QStringList{"scale 37 23", "move 30 20", "rotate 25", "zoom 3", "move 1.6667 1.3333"};
    }

    void drawnAgainAsShown()
    {
        QFETCH(QStringList, steps);
        if (!m_haveFont)
            QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
        OrdersBench bench;
        QVERIFY(bench.AddText());
        QVERIFY(CompositeProbe::Settle(bench.document));
        const OrdersShown start = OrdersShownText(bench.document, bench.text);
        int done = 0;
        for (const QString& step : steps)
        {
            const QStringList words = step.split(QLatin1Char(' '));
            done += words.at(0) != QLatin1String("zoom");
            if (words.at(0) == QLatin1String("zoom"))
                bench.Zoom(words.at(1).toDouble());
            else if (words.at(0) == QLatin1String("move"))
                bench.Drag(QPointF(words.at(1).toDouble(), words.at(2).toDouble()));
            else if (words.at(0) == QLatin1String("rotate"))
                bench.Rotate(words.at(1).toDouble());
            else
                bench.Scale(QPointF(words.at(1).toDouble(), words.at(2).toDouble()));
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(bench.History()->count(), done);
        const OrdersShown shown = OrdersShownText(bench.document, bench.text);
        QVERIFY(!OrdersSame(shown, start));

        // Drawn again from its parameters.
        bench.DrawAgain();
        QVERIFY(CompositeProbe::Settle(bench.document));
        const OrdersShown again = OrdersShownText(bench.document, bench.text);
        QVERIFY2(OrdersSame(shown, again), OrdersDifference(shown, again).constData());

        // Every step undone and done again.
        for (int k = 0; k < done; ++k)
            bench.History()->undo();
        QVERIFY(CompositeProbe::Settle(bench.document));
        const OrdersShown undone = OrdersShownText(bench.document, bench.text);
        QVERIFY2(OrdersSame(start, undone), OrdersDifference(start, undone).constData());
        for (int k = 0; k < done; ++k)
            bench.History()->redo();
        QVERIFY(CompositeProbe::Settle(bench.document));
        const OrdersShown redone = OrdersShownText(bench.document, bench.text);
        QVERIFY2(OrdersSame(shown, redone), OrdersDifference(shown, redone).constData());
        bench.DrawAgain();
        const OrdersShown redrawn = OrdersShownText(bench.document, bench.text);
        QVERIFY2(OrdersSame(shown, redrawn), OrdersDifference(shown, redrawn).constData());
    }

private:
    bool m_haveFont = false;
};

VARNEX_TEST_MAIN(tst_TextLayerToolOrders)
#include "tst_textlayertoolorders.moc"
