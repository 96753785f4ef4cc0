/*
 * Builds mouse events and sends them synchronously to a scene, with a view of its own supplying
 * widget and screen coordinates. Presses, moves and releases share one sending function, which
 * remembers the last press so that later events can report where the drag began. A move or release
 * should therefore follow a press.
 */
#pragma once
// Mouse events delivered to a graphics scene as its view would send them (items
// that ignore transformations are dragged in the view's coordinates).

#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>

class SceneMouse
{
public:
    explicit SceneMouse(QGraphicsScene& scene) : m_scene(scene), m_view(&scene)
    {
        m_view.resize(400, 400);
        // A fixed scene rectangle keeps the mapping to the view from shifting as items come and
        // go.
        m_view.setSceneRect(-200, -200, 400, 400);
    }

    void press(const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held = Qt::NoButton)
    {
        send(QEvent::GraphicsSceneMousePress, at, button, held | button);
    }

    void move(const QPointF& at, Qt::MouseButtons held)
    {
        send(QEvent::GraphicsSceneMouseMove, at, Qt::NoButton, held);
    }

    void release(const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // The lifted button no longer counts as held: left and right held, right released, leaves
        // left.
        send(QEvent::GraphicsSceneMouseRelease, at, button, held & ~Qt::MouseButtons(button));
    }

    // A whole drag with one button, from one scene point to another.
    void drag(const QPointF& from, const QPointF& to, Qt::MouseButton button)
    {
        press(from, button);
        move(to, button);
        release(to, button, button);
    }

private:
    void send(QEvent::Type type, const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        // Qt finds the view through the viewport's parent when it drags an item that ignores
        // transformations.
        event.setWidget(m_view.viewport());
        event.setScenePos(scenePos);
        event.setScreenPos(m_view.viewport()->mapToGlobal(m_view.mapFromScene(scenePos)));
        event.setButton(button);
        event.setButtons(buttons);
        if (type == QEvent::GraphicsSceneMousePress)
        {
            m_downScene = scenePos;
            m_downScreen = event.screenPos();
        }
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        {
            event.setButtonDownScenePos(b, m_downScene);
            event.setButtonDownScreenPos(b, m_downScreen);
        }
        QApplication::sendEvent(&m_scene, &event);
    }

    QGraphicsScene& m_scene;
    QGraphicsView m_view;
    QPointF m_downScene;
    QPoint m_downScreen;
};
