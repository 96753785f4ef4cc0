#pragma once
// The undo history of one document view: a QUndoStack with one delayed
// command (a change still being made, held outside the stack until it is
// committed) and the serializer that takes every pushed command's data.
// Failures of a command's steps are logged and, where the step can be rolled
// back, rolled back. All operations run on the GUI thread.
//
// A step whose data must be read back from a large undo data file does not
// hold the GUI thread while a worker reads it: undo and redo move the index
// at once and the step changes the document once the data has arrived. Until
// then the step is pending; every operation below that changes the history,
// and every key, click or wheel turn the application receives, first waits
// for it and runs it, so edits never overtake it. Destroying the stack drops
// a pending step unrun.
//
// A pending step that throws leaves the history as the same step throwing at
// once would: a redo is reverted by its command's undo, and the index goes
// back to where the undo, redo or setIndex found it (announced by
// aboutIndexChanged and the stack's signals as it moves back).

#include "history_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <exception>

class KeloCommand;
class KeloCommandDataSerializer;
class QAction;
class QDir;
class QUndoStack;

class HISTORY_EXPORT KeloUndoStack : public QObject
{
    Q_OBJECT
public:
    explicit KeloUndoStack(QObject* parent);
    ~KeloUndoStack() override;

    // Pushes the delayed command first, hands cmd's data to the serializer and
    // runs cmd's first redo; an exception is logged and thrown on.
    void push(KeloCommand* cmd);
    // cmd (not null) becomes the delayed command, after the older one is pushed.
    void pushDelayed(KeloCommand* cmd);
    // Announces aboutCommit and pushes the delayed command, if any.
    void commit();
    void clear();
    // Deletes the delayed command without running it.
    void removeDelayed();
    void beginMacro(const QString& text);
    void endMacro();
    void setTemporaryFolder(const QDir& folder);

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    KeloCommand* delayedCommand() const;
    bool hasDelayed() const;
    // Whether a step waits for its data (see above).
    bool isStepPending() const;

    int count() const;
    int index() const;
    int cleanIndex() const;
    bool isClean() const;
    bool isActive() const;
    int undoLimit() const;
    QString text(int idx) const;
    const KeloCommand* command(int idx) const;
    void setUndoLimit(int limit);
    QAction* createUndoAction(QObject* parent, const QString& prefix = QString()) const;
    QAction* createRedoAction(QObject* parent, const QString& prefix = QString()) const;

signals:
    void canRedoChanged(bool canRedo);
    void canUndoChanged(bool canUndo);
    void cleanChanged(bool clean);
    void indexChanged(int idx);
    void redoTextChanged(const QString& redoText);
    void undoTextChanged(const QString& undoText);
    void aboutIndexChanged();
    void aboutCommit();

public slots:
    void redo();
    void setActive(bool active = true);
    void setClean();
    void setIndex(int idx);
    void undo();

private:
    // Runs a pending step now.
    void Settle();
    // Pushes the delayed command, if one is held, below what comes next.
    void FlushDelayed();
    // Once an undo, redo or setIndex that started at index from has returned:
    // should the step it left pending throw, OnLateStepFailed puts it right.
    void WatchLateStep(int from, bool revert);
    void OnLateStepFailed(const std::exception_ptr& error, int from, bool revert);
    // Pushes a flushed delayed command; a failed first redo is rolled back
    // and the command deleted; anything but a std::exception is thrown on.
    void PushRecovering(KeloCommand* cmd);

    QUndoStack* m_stack;
    KeloCommandDataSerializer* m_serializer;
    KeloCommand* m_delayed = nullptr;
    bool m_committing = false;
};
