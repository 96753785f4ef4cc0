/*
 * Wraps a QShortcut whose activation is reported by an application-wide key hook. The wanted
 * state, m_wish, is kept apart from the real state of m_shortcut, so shortcuts can be switched off
 * together and the wanted ones brought back later. ApplyState makes the change and emits Changed.
 */
#include "KLShortcut.h"

#include "KLLog.h"
#include "KeloAppKeyHook.h"

#include <QtWidgets/QShortcut>

KLShortcut::KLShortcut(QWidget* parent, const QKeySequence& key)
    : QObject(parent)
    , m_shortcut(new QShortcut(key, parent))
{
    if (KeloAppKeyHook* hook = KeloAppKeyHook::instance())
    {
        connect(hook, &KeloAppKeyHook::ShortcutActivated, this, &KLShortcut::OnShortcutActivated);
        connect(hook, &KeloAppKeyHook::ShortcutActivatedAmbiguously, this, &KLShortcut::OnShortcutActivatedAmbiguously);
        hook->RegisterShortcut(this);
    }
    else
    {
        KL_LOG_ERROR("src\\KLShortcut", QStringLiteral("No global keyboard hendler created."));
    }
    m_shortcut->setContext(Qt::ApplicationShortcut);
}

KLShortcut::~KLShortcut()
{
    if (m_registered)
        KeloAppKeyHook::instance()->UnregisterShortcut(this);
    // The QShortcut is a child of the parent widget, not of this object, so without this it would
    // live on until that widget goes.
    delete m_shortcut;
}

int KLShortcut::ID() const
{
    return m_shortcut->id();
}

QKeySequence KLShortcut::Key()
{
    return m_shortcut->key();
}

bool KLShortcut::IsEnabled() const
{
    return m_shortcut->isEnabled();
}

void KLShortcut::SetKey(const QKeySequence& key)
{
    m_shortcut->setKey(key);
}

void KLShortcut::SetShortcutContext(Qt::ShortcutContext context)
{
    m_shortcut->setContext(context);
}

void KLShortcut::SetEnabled(bool enabled)
{
    if (m_wish == enabled)
        return;
    m_wish = enabled;
    // While the hook has shortcuts switched off, the call ends here with just the wish stored.
    if (m_registered)
    {
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        if (!hook || !hook->IsAllShortcutsEnabled() || m_shortcut->isEnabled() == enabled)
            return;
    }
    ApplyState(enabled);
}

void KLShortcut::Enable()
{
    SetEnabled(true);
}

void KLShortcut::Disable()
{
    SetEnabled(false);
}

void KLShortcut::ApplyState(bool enabled)
{
    m_shortcut->setEnabled(enabled);
    emit Changed();
}

void KLShortcut::OnShortcutActivated(QKeySequence seq, int)
{
    // The hook's signal reaches every connected KLShortcut, so the key sequence picks out the ones
    // concerned.
    if (m_shortcut->key() == seq)
        emit Activated();
}

void KLShortcut::OnShortcutActivatedAmbiguously(QKeySequence seq, int)
{
    if (m_shortcut->key() == seq)
        emit ActivatedAmbiguously();
}

void KLShortcut::OnShortcutsStateChanged(bool allEnabled)
{
    // After SetEnabled(false) during a common switch-off, m_wish is false, so a later call with
    // true leaves this shortcut off.
    if (!m_registered || (allEnabled && !m_wish) || m_shortcut->isEnabled() == allEnabled)
        return;
    ApplyState(allEnabled);
}
