#pragma once
// The two preview requests the transformation worker takes: a scheduled
// transform (coalesced on the GUI thread, at most one waits in the queue) and
// a transform to render at once at the end of a drag.

#include <QtCore/QEvent>
#include <QtGui/QTransform>

class TransformEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(1001);

    TransformEvent(const QTransform& transform, const QTransform& selectionTransform)
        : QEvent(EventType)
        , transform(transform)
        , selectionTransform(selectionTransform)
    {
    }

    const QTransform transform;
    const QTransform selectionTransform;
};

class TransformLevelEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(1002);

    explicit TransformLevelEvent(const QTransform& transform)
        : QEvent(EventType)
        , transform(transform)
    {
    }

    const QTransform transform;
};
