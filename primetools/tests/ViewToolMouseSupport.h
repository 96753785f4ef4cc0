#pragma once
// Mouse input for the view tool tests: a shown, active top-level document
// widget over a factory document, the view at scale 1 with the document's
// top-left corner in view, and presses, moves and releases sent to the
// widget's window by QTest so that the application's button and modifier
// state follows them as it does for a user.

#include "IDocumentView.h"
#include "KLViewTool.h"
#include "KLViewToolBase.h"
#include "ToolContainerTestSupport.h"
#include "VNActivateAction.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace ViewToolMouse
{
struct ShownView
{
    ShownView(DocumentFixture& fixture, const QSize& documentSize, const QList<quint32>& colours = {0xFF406080u})
        : widget(new VNDocumentWidget)
    {
        widget->resize(600, 500);
        widget->show();
        QApplication::setActiveWindow(widget.get());
        if (!QTest::qWaitForWindowActive(widget.get()))
            qWarning("document widget not active");
        document = fixture.CreateWithLayers(documentSize, colours);
        widget->GetView()->SetDocument(document);
        View()->Scale(1.0 / View()->GetScale(), QPointF(0, 0));
        View()->centerOn(QPointF(documentSize.width() / 2.0, documentSize.height() / 2.0));
        QCoreApplication::processEvents();
    }
    ~ShownView()
    {
        if (widget)
            widget->GetView()->SetDocument(nullptr);
    }
    ShownView(const ShownView&) = delete;
    ShownView& operator=(const ShownView&) = delete;

    VNDocumentView* View() const { return widget->GetView(); }
    QGraphicsScene* Scene() const { return View()->scene(); }
    QWindow* Window() const { return widget->windowHandle(); }
    // The viewport point that the view maps nearest to the scene point (the
    // view's own rounding may land one pixel off).
    QPoint ViewportAt(const QPointF& scenePoint) const
    {
        const QPoint guess = View()->mapFromScene(scenePoint);
        QPoint best = guess;
        double bestDistance = -1;
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                const QPoint candidate = guess + QPoint(dx, dy);
                const QPointF back = View()->mapToScene(candidate) - scenePoint;
                const double distance = back.x() * back.x() + back.y() * back.y();
                if (bestDistance < 0 || distance < bestDistance)
                {
                    best = candidate;
                    bestDistance = distance;
                }
            }
        }
        return best;
    }
    // A scene point as a point of the widget's window.
    QPoint At(const QPointF& scenePoint) const { return View()->viewport()->mapTo(widget.get(), ViewportAt(scenePoint)); }
    void Press(const QPointF& scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(Window(), button, modifiers, At(scenePoint));
    }
    void Move(const QPointF& scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseEvent(QTest::MouseMove, Window(), Qt::NoButton, modifiers, At(scenePoint));
    }
    void Release(const QPointF& scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(Window(), button, modifiers, At(scenePoint));
    }
    // A press, one move (when the points differ) and a release.
    void Drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(from, modifiers);
        if (from != to)
            Move(to, modifiers);
        Release(to, modifiers);
    }

    std::unique_ptr<VNDocumentWidget> widget;
    KLDocumentInterface* document = nullptr;
};

// The middle of document pixel (x, y).
inline QPointF Centre(int x, int y)
{
    return QPointF(x + 0.5, y + 0.5);
}

// The panel fixture, the theme, a tool of type Tool in its adaptor and the
// handle on the first shown view.
template <class Tool>
struct ToolBench
{
    explicit ToolBench(const QSize& documentSize, const QList<quint32>& colours = {0xFF406080u})
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        shown.reset(new ShownView(fixture, documentSize, colours));
        tool = new Tool(nullptr);
        adaptor.reset(new KLViewTool(tool));
        handle.SetWidget(shown->widget.get());
        adaptor->SetDocumentView(&handle);
    }
    ~ToolBench()
    {
        adaptor.reset();
        shown.reset();
    }
    ToolBench(const ToolBench&) = delete;
    ToolBench& operator=(const ToolBench&) = delete;

    bool Activate() { return VNToolGroupManager::Activate(adaptor->GetActivateAction()); }
    // The handle re-targeted to another widget (or none), as the container does.
    void Retarget(QWidget* widget) { ViewToolTest::Retarget(handle, {tool}, widget); }

    ToolContainerTest::PanelFixture panels;
    DocumentFixture fixture;
    std::unique_ptr<ShownView> shown;
    IDocumentView handle;
    Tool* tool = nullptr;
    std::unique_ptr<KLViewTool> adaptor;
};
} // namespace ViewToolMouse
