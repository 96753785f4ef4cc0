/*
 * Wraps a QUndoStack whose commands keep their data in a shared serializer, and adds one delayed
 * command that waits outside the stack until a later call pushes or drops it. Calls that move the
 * history first settle the step still pending in the serializer. A push gives the command its
 * serializer before the stack runs its redo. Undo, redo and setIndex may have work that ends after
 * they return, so they leave a handler that takes the index back if that work fails.
 */
#include "KeloUndoStack.h"

#include "KLLog.h"
#include "KeloCommand.h"
#include "kelocommandprivate/KeloCommandDataSerializer.h"
#include "kelocommandprivate/KeloPendingStep.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QUndoStack>

#include <exception>

namespace
{
const char* const kUndoStackPath = "src\\KeloUndoStack";

// Clears a flag when the scope ends, also when an exception passes.
class KeloFlagGuard
{
public:
    // The destructor writes false instead of the former value, so two guards on one flag must not
    // nest.
    explicit KeloFlagGuard(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~KeloFlagGuard() { m_flag = false; }
    KeloFlagGuard(const KeloFlagGuard&) = delete;
    KeloFlagGuard& operator=(const KeloFlagGuard&) = delete;

private:
    bool& m_flag;
};
} // namespace

KeloUndoStack::KeloUndoStack(QObject* parent)
    : QObject(parent)
    , m_stack(nullptr)
    , m_serializer(new KeloCommandDataSerializer(this))
{
    // Made without a parent, so that the destructor decides when it goes: before the serializer,
    // which the commands still call as they are deleted.
    m_stack = new QUndoStack(nullptr);
    connect(m_stack, &QUndoStack::canRedoChanged, this, &KeloUndoStack::canRedoChanged);
    connect(m_stack, &QUndoStack::canUndoChanged, this, &KeloUndoStack::canUndoChanged);
    connect(m_stack, &QUndoStack::cleanChanged, this, &KeloUndoStack::cleanChanged);
    connect(m_stack, SIGNAL(destroyed()), this, SIGNAL(destroyed()));
    connect(m_stack, SIGNAL(destroyed(QObject*)), this, SIGNAL(destroyed(QObject*)));
    connect(m_stack, &QUndoStack::indexChanged, this, &KeloUndoStack::indexChanged);
    connect(m_stack, &QUndoStack::redoTextChanged, this, &KeloUndoStack::redoTextChanged);
    connect(m_stack, &QUndoStack::undoTextChanged, this, &KeloUndoStack::undoTextChanged);
}

KeloUndoStack::~KeloUndoStack()
{
    // A delayed command has not been given the serializer yet, so it deletes its own data.
    delete m_delayed;
    m_delayed = nullptr;
    // Every command removes its data from the serializer; the serializer then
    // waits for its job and deletes what is left, files included.
    delete m_stack;
    m_stack = nullptr;
    delete m_serializer;
}

void KeloUndoStack::Settle()
{
    m_serializer->SettleStep();
}

// Pushes the delayed command, if there is one. The pointer is cleared first because push calls
// this method again; with it still set, the two would call each other without end. An exception
// from the push goes on to the caller.
void KeloUndoStack::FlushDelayed()
{
    if (!m_delayed)
        return;
    KeloCommand* cmd = m_delayed;
    m_delayed = nullptr;
    push(cmd);
}

void KeloUndoStack::push(KeloCommand* cmd)
{
    Settle();
    // The delayed command is the older of the two, so it has to reach the stack first.
    FlushDelayed();
    // This must come before the stack's push, which runs redo at once: a command without a
    // serializer does nothing there.
    cmd->SetSerializer(m_serializer);
    emit aboutIndexChanged();
    try
    {
        m_stack->push(cmd);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kUndoStackPath, e);
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kUndoStackPath);
        throw;
    }
}

// Pushes a command that was delayed earlier, whose failure the present caller did not cause. After
// a std::exception the command is undone and deleted, and the caller goes on; anything else
// deletes it without an undo and is thrown on.
void KeloUndoStack::PushRecovering(KeloCommand* cmd)
{
    try
    {
        push(cmd);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kUndoStackPath, e);
        // The stack runs redo before it stores the command, so the command
        // is not on it: revert what the failed redo did and drop it.
        try
        {
            cmd->undo();
        }
        catch (const std::exception& undoError)
        {
            KL_LOG_EXCEPTION(kUndoStackPath, undoError);
        }
        catch (...)
        {
            KL_LOG_UNKNOWN_EXCEPTION(kUndoStackPath);
            delete cmd;
            throw;
        }
        delete cmd;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kUndoStackPath);
        delete cmd;
        throw;
    }
}

// Takes cmd without running its redo; that waits until a later call pushes it. At most one command
// is delayed, so an older one is pushed now. The inner stack knows nothing of cmd, so the signals
// are emitted by hand, with the same answers that undoText, canRedo and canUndo give while it
// waits.
void KeloUndoStack::pushDelayed(KeloCommand* cmd)
{
    Settle();
    if (m_delayed)
    {
        KeloCommand* older = m_delayed;
        m_delayed = nullptr;
        PushRecovering(older);
    }
    m_delayed = cmd;
    emit undoTextChanged(cmd->text());
    cmd->BeginTransaction();
    emit canRedoChanged(false);
    emit canUndoChanged(true);
}

void KeloUndoStack::commit()
{
    Settle();
    // A slot of aboutCommit may call commit again; that inner call ends here.
    if (m_committing)
        return;
    KeloFlagGuard committing(m_committing);
    emit aboutCommit();
    // Looked at only after aboutCommit, so a command that a slot delays during the signal is still
    // pushed by this commit.
    if (m_delayed)
    {
        KeloCommand* cmd = m_delayed;
        m_delayed = nullptr;
        PushRecovering(cmd);
    }
}

void KeloUndoStack::undo()
{
    Settle();
    // The delayed command is the latest one for the user, so it goes on the stack and is what this
    // undo takes back.
    FlushDelayed();
    emit aboutIndexChanged();
    // Read after the flush, which moves the index. With four commands done and one delayed, the
    // flush makes it 5, the undo moves to 4, and a late failure returns to 5.
    const int from = m_stack->index();
    try
    {
        m_stack->undo();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kUndoStackPath, e);
        KL_LOG_ERROR(kUndoStackPath, QStringLiteral("Error to undone command."));
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kUndoStackPath);
        KL_LOG_ERROR(kUndoStackPath, QStringLiteral("Error to undone command."));
        throw;
    }
    WatchLateStep(from, false);
}

void KeloUndoStack::redo()
{
    Settle();
    emit aboutIndexChanged();
    const int from = m_stack->index();
    try
    {
        m_stack->redo();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kUndoStackPath, e);
        KL_LOG_ERROR(kUndoStackPath, QStringLiteral("Error to redone command. Try to undone."));
        // The failed redo did not move the index: the command at the index is
        // the one that failed, and only what it did is reverted.
        const int failed = m_stack->index();
        if (failed < m_stack->count())
            const_cast<QUndoCommand*>(m_stack->command(failed))->undo();
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kUndoStackPath);
        throw;
    }
    WatchLateStep(from, true);
}

// Leaves the serializer a handler for a step that fails after the call that began it has returned.
// The index to go back to is from; revert says whether the way back may run the command's undo,
// which only a redo needs.
void KeloUndoStack::WatchLateStep(int from, bool revert)
{
    m_serializer->SetStepFailure(
        [this, from, revert](const std::exception_ptr& error) { OnLateStepFailed(error, from, revert); });
}

// A redo from index 5 stands at 6 when it fails late: with a known error the first setIndex(5)
// runs the undo of command 5, and the last one finds nothing to do. An undo from 5 stands at 4:
// only the last setIndex runs, and it moves the index to 5 while the steps are held.
void KeloUndoStack::OnLateStepFailed(const std::exception_ptr& error, int from, bool revert)
{
    // Only a redo that failed with a known error is reverted, as at once.
    const bool known = KeloPendingStep::LogFailure(error, kUndoStackPath);
    KL_LOG_ERROR(kUndoStackPath, QStringLiteral("A step read back later failed; the history goes back to index %1.")
                                     .arg(from));
    emit aboutIndexChanged();
    if (revert && known)
    {
        // Moving back over the failed redo runs its command's undo.
        try
        {
            m_stack->setIndex(from);
        }
        catch (const std::exception& e)
        {
            KL_LOG_EXCEPTION(kUndoStackPath, e);
        }
        catch (...)
        {
            KL_LOG_UNKNOWN_EXCEPTION(kUndoStackPath);
        }
        // A revert whose data is read back later runs now; should it throw
        // too, that is only logged.
        m_serializer->SettleStep();
    }
    // Whatever is left of the way back did not happen: no step runs on it.
    m_serializer->HoldSteps(true);
    // The guard lets steps run again even when setIndex throws; otherwise later undos and redos
    // would stay held.
    const auto release = qScopeGuard([this] { m_serializer->HoldSteps(false); });
    m_stack->setIndex(from);
}

void KeloUndoStack::clear()
{
    Settle();
    // Dropped without being pushed, so neither its redo nor its undo runs.
    delete m_delayed;
    m_delayed = nullptr;
    emit aboutIndexChanged();
    m_stack->clear();
}

void KeloUndoStack::removeDelayed()
{
    delete m_delayed;
    m_delayed = nullptr;
}

void KeloUndoStack::beginMacro(const QString& text)
{
    Settle();
    // Pushed before the macro opens, so that the delayed command stays outside it.
    FlushDelayed();
    m_stack->beginMacro(text);
}

void KeloUndoStack::endMacro()
{
    Settle();
    // Pushed before the macro closes, so that a command delayed within it becomes part of it.
    FlushDelayed();
    m_stack->endMacro();
}

void KeloUndoStack::setIndex(int idx)
{
    Settle();
    emit aboutIndexChanged();
    // The start of the whole jump: if a jump from 7 to 3 fails late, the history goes back to 7.
    const int from = m_stack->index();
    m_stack->setIndex(idx);
    WatchLateStep(from, false);
}

void KeloUndoStack::setTemporaryFolder(const QDir& folder)
{
    m_serializer->SetTemporaryFolder(folder);
}

// A delayed command can always be undone, since undo pushes it first.
bool KeloUndoStack::canUndo() const
{
    return m_delayed ? true : m_stack->canUndo();
}

// Pushing the delayed command will discard the commands above the index, so none of them is
// offered while it waits.
bool KeloUndoStack::canRedo() const
{
    return m_delayed ? false : m_stack->canRedo();
}

QString KeloUndoStack::undoText() const
{
    return m_delayed ? m_delayed->text() : m_stack->undoText();
}

QString KeloUndoStack::redoText() const
{
    return m_delayed ? QString() : m_stack->redoText();
}

KeloCommand* KeloUndoStack::delayedCommand() const
{
    return m_delayed;
}

bool KeloUndoStack::hasDelayed() const
{
    return m_delayed != nullptr;
}

bool KeloUndoStack::isStepPending() const
{
    return m_serializer->IsStepPending();
}

// A delayed command counts neither here nor in the index until it is pushed.
int KeloUndoStack::count() const
{
    return m_stack->count();
}

int KeloUndoStack::index() const
{
    return m_stack->index();
}

int KeloUndoStack::cleanIndex() const
{
    return m_stack->cleanIndex();
}

bool KeloUndoStack::isClean() const
{
    return m_stack->isClean();
}

bool KeloUndoStack::isActive() const
{
    return m_stack->isActive();
}

int KeloUndoStack::undoLimit() const
{
    return m_stack->undoLimit();
}

QString KeloUndoStack::text(int idx) const
{
    return m_stack->text(idx);
}

const KeloCommand* KeloUndoStack::command(int idx) const
{
    // Macro commands that beginMacro made are plain undo commands: null.
    return dynamic_cast<const KeloCommand*>(m_stack->command(idx));
}

// Qt takes a new limit only while the stack is empty.
void KeloUndoStack::setUndoLimit(int limit)
{
    m_stack->setUndoLimit(limit);
}

QAction* KeloUndoStack::createUndoAction(QObject* parent, const QString& prefix) const
{
    return m_stack->createUndoAction(parent, prefix);
}

QAction* KeloUndoStack::createRedoAction(QObject* parent, const QString& prefix) const
{
    return m_stack->createRedoAction(parent, prefix);
}

void KeloUndoStack::setActive(bool active)
{
    m_stack->setActive(active);
}

void KeloUndoStack::setClean()
{
    m_stack->setClean();
}
