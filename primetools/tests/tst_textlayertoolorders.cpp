// A text layer dragged with the move tool and transformed with the
// transformation tool, in any order and by fractions of a pixel, is drawn
// again from its parameters (as opening its file and a restyle do) and
// through an undo and redo of every step with the very pixels it showed, in
// the place it showed them; so are texts dragged together and a text with a
// linked mask.

#include "MoveToolTestSupport.h"
#include "TransformationTestSupport.h"

#include "TextLayerShown.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QAction>

#include <cmath>

namespace
{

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
        text = NewText(QStringLiteral("Varnex"), QPoint(60, 80));
        Pick({text});
        return text > 0;
    }

    // A text drawn as the text tool draws a new one, on top of the layers:
    // its layer index (the layers below move one up), 0 when none was made.
    uint NewText(const QString& words, const QPoint& at)
    {
        if (!document->CreateTextLayer(words, 1))
            return 0;
        document->SetLayerFont(1, QFont(QStringLiteral("DejaVu Sans"), 40));
        document->SetLayerBrush(1, QBrush(QColor(30, 90, 200), Qt::SolidPattern));
        document->SetLayerText(1, words);
        document->SetTextLayerOffset(1, at);
        document->SetTextLayerRenderMode(1, 2);
        DrawAgain(1);
        return 1;
    }

    // The layers picked in the layers panel, the first one current.
    void Pick(const QList<uint>& layers)
    {
        QItemSelectionModel* selection = View()->GetLayerSelection();
        selection->setCurrentIndex(View()->GetModel()->index(int(layers.first()) - 1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        for (uint layer : layers)
            selection->select(View()->GetModel()->index(int(layer) - 1, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The text layer drawn from its own parameters.
    void DrawAgain() const { DrawAgain(text); }
    void DrawAgain(uint layer) const { TextLayerShown::DrawAgain(document, layer); }

    // One step on the picked layers: "move X Y" drags the move tool by X, Y
    // document pixels; "rotate A" turns the frame by A degrees; "scale X Y"
    // drags the frame's bottom-right corner by X, Y document pixels; "zoom S"
    // zooms the view to the scale S.
    void Run(const QString& step)
    {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.at(0) == QLatin1String("zoom"))
            Zoom(words.at(1).toDouble());
        else if (words.at(0) == QLatin1String("move"))
            Drag(QPointF(words.at(1).toDouble(), words.at(2).toDouble()));
        else if (words.at(0) == QLatin1String("rotate"))
            Rotate(words.at(1).toDouble());
        else
            Scale(QPointF(words.at(1).toDouble(), words.at(2).toDouble()));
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

using OrdersShown = TextLayerShown::Shown;

OrdersShown OrdersShownText(KLDocumentInterface* document, uint text)
{
    return TextLayerShown::Of(document, text);
}

QByteArray OrdersDifference(const OrdersShown& a, const OrdersShown& b)
{
    return TextLayerShown::Difference("shown against drawn again", a, b);
}

// The place and the pixels; a transformation may differ in its last bits
// and still draw the same text.
bool OrdersSame(const OrdersShown& a, const OrdersShown& b)
{
    return a.place == b.place && CompositeProbe::Same(a.pixels, b.pixels);
}

QList<OrdersShown> OrdersShownTexts(KLDocumentInterface* document, const QList<uint>& texts)
{
    QList<OrdersShown> shown;
    for (uint text : texts)
        shown << OrdersShownText(document, text);
    return shown;
}

// The texts drawn again from their parameters show what expected holds
// (after the step named when).
void OrdersDrawnAgainAs(const OrdersBench& bench, const QList<uint>& texts, const QList<OrdersShown>& expected,
                        const QByteArray& when)
{
    for (uint text : texts)
        bench.DrawAgain(text);
    QVERIFY(CompositeProbe::Settle(bench.document));
    const QList<OrdersShown> again = OrdersShownTexts(bench.document, texts);
    for (int k = 0; k < texts.size(); ++k)
        QVERIFY2(OrdersSame(expected.at(k), again.at(k)),
                 (bench.document->GetLayerName(texts.at(k)).toUtf8() + " after the " + when + ": " +
                  OrdersDifference(expected.at(k), again.at(k)))
                     .constData());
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
            done += !step.startsWith(QLatin1String("zoom "));
            bench.Run(step);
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

    // Two texts at different places, the second perhaps masked (its mask
    // linked) and moved or turned alone beforehand, then dragged together
    // (or the second alone) by a fraction of a pixel: each text is drawn
    // again from its own parameters where it showed, after the drag, its
    // undo and its redo, and a mask moves with its layer.
    void movedTextsDrawnAgainAsShown_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("masked");
        QTest::addColumn<bool>("together");
        QTest::newRow("two texts") << QStringList() << false << true;
        QTest::newRow("two texts, one moved before") << QStringList{"move 13 -7"} << false << true;
        QTest::newRow("two texts, one rotated before") << QStringList{"rotate 15"} << false << true;
        QTest::newRow("a masked text") << QStringList() << true << false;
        QTest::newRow("a masked text moved before") << QStringList{"move 13 -7"} << true << false;
        QTest::newRow("a masked text and another") << QStringList() << true << true;
    }

    void movedTextsDrawnAgainAsShown()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, masked);
        QFETCH(bool, together);
        if (!m_haveFont)
            QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
        OrdersBench bench;
        QVERIFY(bench.NewText(QStringLiteral("Varnex"), QPoint(40, 60)) > 0);
        QVERIFY(bench.NewText(QStringLiteral("Qyg"), QPoint(250, 170)) > 0);
        // The newer text lies on top.
        const QList<uint> texts{2, 1};
        const uint second = texts.at(1);
        if (masked)
        {
            const QSize size = bench.document->GetLayerOffset(second).size();
            KLDocumentInterface::Image mask(unsigned(size.width()), unsigned(size.height()));
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    mask.SetColor(x, y, KLRGBA32i(x < size.width() / 2 ? 0xFFFFFFFFu : 0xFF000000u));
            QVERIFY(bench.document->CreateMask(second, mask, false));
            QVERIFY(bench.document->SetMaskLinked(second, true));
        }
        bench.Pick({second});
        for (const QString& step : before)
        {
            bench.Run(step);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(CompositeProbe::Settle(bench.document));
        const QList<uint> moved = together ? texts : QList<uint>{second};
        const QList<OrdersShown> start = OrdersShownTexts(bench.document, texts);
        const QPoint maskStart = bench.document->GetMaskOffset(second).topLeft();

        const int steps = bench.History()->count();
        bench.Pick(moved);
        bench.Drag(QPointF(31.3333, 17.6667));
        QCOMPARE(bench.History()->count(), steps + 1);
        QVERIFY(CompositeProbe::Settle(bench.document));
        const QList<OrdersShown> shown = OrdersShownTexts(bench.document, texts);
        const QPoint shift = shown.at(1).place.topLeft() - start.at(1).place.topLeft();
        QCOMPARE(shift, QPoint(31, 18));
        QCOMPARE(shown.at(0).place.topLeft() - start.at(0).place.topLeft(), together ? shift : QPoint());
        if (masked)
            QCOMPARE(bench.document->GetMaskOffset(second).topLeft(), maskStart + shift);
        OrdersDrawnAgainAs(bench, texts, shown, "drag");
        if (QTest::currentTestFailed())
            return;

        bench.History()->undo();
        QVERIFY(CompositeProbe::Settle(bench.document));
        if (masked)
            QCOMPARE(bench.document->GetMaskOffset(second).topLeft(), maskStart);
        OrdersDrawnAgainAs(bench, texts, start, "undo");
        if (QTest::currentTestFailed())
            return;

        bench.History()->redo();
        QVERIFY(CompositeProbe::Settle(bench.document));
        if (masked)
            QCOMPARE(bench.document->GetMaskOffset(second).topLeft(), maskStart + shift);
        OrdersDrawnAgainAs(bench, texts, shown, "redo");
    }

private:
    bool m_haveFont = false;
};

VARNEX_TEST_MAIN(tst_TextLayerToolOrders)
#include "tst_textlayertoolorders.moc"
