// The brush controls and the path editor on a real X screen (run under
// xvfb-run; skipped elsewhere): the brush settings panel and the brush picker
// over two test brushes, and a closed path in the editor with a smooth point
// selected, grabbed in the Light and the Dark theme. The picker shows the
// brushes' tips, the panel the current brush's size, and the selected point's
// two handles are drawn. The grabs are kept beside the test's temporary files.
#include "BrushTestSupport.h"
#include "ControlNode.h"
#include "KLBrushSettings.h"
#include "PathElement.h"
#include "PathGeometryEditor.h"
#include "ScreenGrabSupport.h"
#include "SelectBrushWidget.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpinBox>

namespace
{
KLPathElement BrushPathGrabNode(QPointF centre, QPointF in, QPointF out, int type)
{
    return KLPathElement(centre, in, out, KLPathElement::ElementType(type), false);
}

// The editor's visible path elements, in the order of their points.
QList<PathElement*> BrushPathGrabElements(PathGeometryEditor* editor)
{
    QList<PathElement*> elements;
    for (QGraphicsItem* child : editor->childItems())
    {
        if (auto* element = qobject_cast<PathElement*>(child->toGraphicsObject()); element && element->isVisible())
            elements << element;
    }
    std::sort(elements.begin(), elements.end(), [](PathElement* l, PathElement* r) {
        return l->x() + l->y() * 1000 < r->x() + r->y() * 1000;
    });
    return elements;
}
} // namespace

class tst_BrushPathGrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
        ScreenGrab::UseLook();
        qRegisterMetaType<IBrush*>();
        qRegisterMetaType<const IBrush*>();
    }

    void controlsOnScreen_data() { ScreenGrab::AddThemeRows(); }

    void controlsOnScreen()
    {
        QFETCH(QString, theme);
        ScreenGrab::UseTheme(theme);

        RecordingBrush round(QStringLiteral("Round"));
        RecordingBrush square(QStringLiteral("Square"));
        round.size = 20;
        square.size = 40;
        const QColor roundTip(220, 40, 40);
        const QColor squareTip(40, 60, 220);
        round.SetTip(roundTip, 32);
        square.SetTip(squareTip, 32);

        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* panel = new KLBrushSettings(&window);
        auto* picker = new SelectBrushWidget(&window);
        auto* view = new QGraphicsView(&window);
        layout->addWidget(panel);
        layout->addWidget(picker);
        layout->addWidget(view);
        for (RecordingBrush* brush : {&round, &square})
        {
            panel->AddBrush(brush);
            picker->AddBrush(brush);
        }
        panel->SetCurrentBrush(&square);
        picker->SetCurrentBrush(&square);

        QGraphicsScene scene(0, 0, 360, 300);
        view->setScene(&scene);
        view->setMinimumSize(380, 320);
        auto* editor = new PathGeometryEditor;
        scene.addItem(editor);
        const QPointF a(60, 60), b(300, 60), c(300, 240);
        editor->MakeFromPath({BrushPathGrabNode(a, {40, 80}, {80, 40}, 2), BrushPathGrabNode(b, {260, 40}, {340, 80}, 3),
                              BrushPathGrabNode(c, {340, 220}, {260, 260}, 3),
                              BrushPathGrabNode(a, {40, 80}, {80, 40}, 3)});
        QVERIFY(editor->SetSelected(1));

        window.resize(1100, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QImage grab;
        QTRY_VERIFY((grab = ScreenGrab::Grab(window), !grab.isNull() && grab.size() == window.size()));
        QVERIFY(grab.save(QDir(QDir::tempPath()).filePath(QStringLiteral("brushpath_%1.png").arg(theme.toLower()))));

        QCOMPARE(panel->findChild<QSpinBox*>(QStringLiteral("m_pSizeSpn"))->value(), 40);

        // The picker shows both tips.
        const QRect pickerArea(picker->mapTo(&window, QPoint(0, 0)), picker->size());
        for (const QColor& tip : {roundTip, squareTip})
        {
            const int background = pickerArea.width() * pickerArea.height();
            QVERIFY2(background - ScreenGrab::Others(grab, pickerArea, tip.rgb()) > 20, qPrintable(tip.name()));
        }

        // The selected smooth point shows both handles: their squares hold
        // more than the view's background.
        const QList<PathElement*> elements = BrushPathGrabElements(editor);
        QCOMPARE(elements.size(), 3);
        PathElement* selected = elements.at(1);
        QVERIFY(selected->InGuideNode()->isVisible() && selected->OutGuideNode()->isVisible());
        const QRgb background = view->backgroundBrush().style() == Qt::NoBrush
                                    ? view->palette().color(QPalette::Base).rgb()
                                    : view->backgroundBrush().color().rgb();
        for (ControlNode* handle : {selected->InGuideNode(), selected->OutGuideNode()})
        {
            const QRect onView = view->mapFromScene(handle->sceneBoundingRect()).boundingRect();
            const QRect onWindow(view->viewport()->mapTo(&window, onView.topLeft()), onView.size());
            QVERIFY(ScreenGrab::Others(grab, onWindow & grab.rect(), background) > 4);
        }
    }

    void cleanupTestCase()
    {
        QApplication::setPalette(QPalette());
        QDir::setSearchPaths(QStringLiteral("theme"), {});
    }
};

VARNEX_TEST_MAIN(tst_BrushPathGrab)
#include "tst_brushpathgrab.moc"
