#pragma once
// A frameless 400 x 400 view of a scene whose view coordinates equal scene
// coordinates, shown for real, and mouse gestures sent through the view's
// window so that the keyboard modifiers travel with them.

#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

#include <memory>

class PathSceneFixture
{
public:
    PathSceneFixture()
        : scene(new QGraphicsScene(0, 0, 400, 400))
        , view(new QGraphicsView(scene.get()))
    {
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setSceneRect(0, 0, 400, 400);
        view->resize(400, 400);
        view->show();
    }

    bool Exposed() { return QTest::qWaitForWindowExposed(view.get()); }
    QWindow* Window() { return view->windowHandle(); }

    void Press(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(Window(), Qt::LeftButton, modifiers, at.toPoint());
    }
    void Move(const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseEvent(QTest::MouseMove, Window(), Qt::NoButton, modifiers, to.toPoint());
    }
    void Release(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(Window(), Qt::LeftButton, modifiers, at.toPoint());
    }
    // Press, one move and release at the end point.
    void Drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(from, modifiers);
        Move(to, modifiers);
        Release(to, modifiers);
    }

    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<QGraphicsView> view;
};
