#pragma once
// Writes the texts of the tool bar's line edits that follow a gesture. While
// a gesture runs, a text only replaces the field's pending one and the fields
// are written together once the event loop next delivers its posted events:
// a mouse move arrives many times between two repaints of the window, while
// the window repaints itself after the posted events of normal priority, so
// the fields still show the state of the frame in every painted frame. A
// text equal to what the field shows is not written again. Fields are
// written with their signals blocked, as the values come from the frame and
// not from the user.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <vector>

class QLineEdit;

class DragFieldWriter : public QObject
{
    Q_OBJECT

public:
    explicit DragFieldWriter(QObject* parent = nullptr);

    // Starts or ends a gesture; ending one writes the pending texts at once.
    void SetDeferred(bool deferred);
    bool IsDeferred() const { return m_deferred; }
    // The field shows text now, or (during a gesture) in the next pass of
    // the event loop. A write outside a gesture also drops the field's
    // pending text, so that an older value never follows a newer one.
    void Set(QLineEdit* field, const QString& text);
    // Writes the pending texts now.
    void Flush();

private:
    struct Pending
    {
        QPointer<QLineEdit> field;
        QString text;
    };
    static void Write(QLineEdit* field, const QString& text);

    std::vector<Pending> m_pending;
    bool m_deferred = false;
    bool m_posted = false;
};
