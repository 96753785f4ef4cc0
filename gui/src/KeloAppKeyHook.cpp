#include "KeloAppKeyHook.h"

#include "KLShortcut.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

KeloAppKeyHook* KeloAppKeyHook::m_pInstance = nullptr;

KeloAppKeyHook* KeloAppKeyHook::instance()
{
    if (!m_pInstance)
        m_pInstance = new KeloAppKeyHook();
    return m_pInstance;
}

Qt::KeyboardModifiers KeloAppKeyHook::keyboardModifiers()
{
    return m_pInstance ? m_pInstance->m_modifiers : Qt::KeyboardModifiers(Qt::NoModifier);
}

KeloAppKeyHook::KeloAppKeyHook()
    : m_modifiers(QGuiApplication::keyboardModifiers())
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

KeloAppKeyHook::~KeloAppKeyHook()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool KeloAppKeyHook::KeyState(int key) const
{
    return m_keys.value(key, false);
}

namespace
{
Qt::KeyboardModifier KeyHookModifierOf(int key)
{
    switch (key)
    {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

// While a menu, a pop-up or a modal dialog is open, the keys typed are its
// own: the tools listening to the hook do not see them.
bool KeyHookWindowOpen()
{
    return QApplication::activePopupWidget() || QApplication::activeModalWidget();
}

// Whether a menu or pop-up is open and the key is one of a registered
// shortcut outside it: its letters belong to the open menu.
bool KeyHookBelongsToPopup(const QKeyEvent* key, const QSet<KLShortcut*>& shortcuts)
{
    const QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    const QKeySequence typed(int(key->modifiers() & ~Qt::KeypadModifier) | key->key());
    for (KLShortcut* shortcut : shortcuts)
    {
        const auto* owner = qobject_cast<const QWidget*>(shortcut->parent());
        if (shortcut->IsEnabled() && shortcut->Key().matches(typed) == QKeySequence::ExactMatch
            && !(owner && (owner == popup || popup->isAncestorOf(owner))))
            return true;
    }
    return false;
}
} // namespace

bool KeloAppKeyHook::eventFilter(QObject* object, QEvent* event)
{
    if (!object || !event)
        return QObject::eventFilter(object, event);
    switch (event->type())
    {
    case QEvent::ShortcutOverride:
        // Taken for the open menu or pop-up: Qt would otherwise give the key
        // to a shortcut of the windows under it.
        if (KeyHookBelongsToPopup(static_cast<QKeyEvent*>(event), m_shortcuts))
        {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (KeyHookWindowOpen())
            m_modifiers |= KeyHookModifierOf(key->key());
        else if (!key->isAutoRepeat())
            OnKeyPress(key->key());
        break;
    }
    case QEvent::KeyRelease:
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            OnKeyRelease(key->key());
        break;
    }
    case QEvent::Shortcut:
        OnShortcutEvent(event);
        break;
    case QEvent::ApplicationDeactivate:
        ReleaseAllKeys();
        break;
    case QEvent::WindowUnblocked:
        // The toolkit drops every key event of a window that a modal window
        // blocks, so a modifier let go before the modal window had the
        // keyboard (the Control of the shortcut that opened a dialog) was
        // never seen, and a tool that it switched to temporarily would stay
        // on. Once the window is usable again the modifiers are what the
        // keyboard says; other keys keep their own releases, which a tool
        // may act on.
        ReleaseLiftedModifiers();
        break;
    default:
        break;
    }
    return QObject::eventFilter(object, event);
}

void KeloAppKeyHook::OnKeyPress(int key)
{
    m_modifiers |= KeyHookModifierOf(key);
    auto it = m_keys.find(key);
    // The same press arrives once for every widget it travels through.
    if (it != m_keys.end() && it.value())
        return;
    m_keys[key] = true;
    emit KeyPressed(key);
}

void KeloAppKeyHook::OnKeyRelease(int key)
{
    m_modifiers &= ~Qt::KeyboardModifiers(KeyHookModifierOf(key));
    auto it = m_keys.find(key);
    if (it != m_keys.end() && !it.value())
        return;
    m_keys[key] = false;
    emit KeyReleased(key);
}

void KeloAppKeyHook::OnShortcutEvent(QEvent* event)
{
    auto* shortcut = static_cast<QShortcutEvent*>(event);
    const QKeySequence sequence = shortcut->key();
    const int id = shortcut->shortcutId();
    const bool ambiguous = shortcut->isAmbiguous();
    if (KLShortcut* registered = FindRegistered(id))
    {
        if (!registered->IsEnabled())
            return;
        if (ambiguous)
            emit ShortcutActivatedAmbiguously(sequence, id);
        else
            emit ShortcutActivated(sequence, id);
        return;
    }
    if (ambiguous)
        emit UnregisteredActivatedAmbiguously(sequence, id);
    else
        emit UnregisteredActivated(sequence, id);
}

void KeloAppKeyHook::ReleaseAllKeys()
{
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it)
    {
        if (!it.value())
            continue;
        it.value() = false;
        emit KeyReleased(it.key());
    }
}

void KeloAppKeyHook::ReleaseLiftedModifiers()
{
    const Qt::KeyboardModifiers down = QGuiApplication::queryKeyboardModifiers();
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it)
    {
        const Qt::KeyboardModifier modifier = KeyHookModifierOf(it.key());
        if (!it.value() || modifier == Qt::NoModifier || down.testFlag(modifier))
            continue;
        it.value() = false;
        m_modifiers &= ~modifier;
        emit KeyReleased(it.key());
    }
}

KLShortcut* KeloAppKeyHook::FindRegistered(int id) const
{
    for (KLShortcut* shortcut : m_shortcuts)
        if (shortcut->ID() == id)
            return shortcut;
    return nullptr;
}

void KeloAppKeyHook::RegisterShortcut(KLShortcut* shortcut)
{
    if (!shortcut || m_shortcuts.contains(shortcut))
        return;
    m_shortcuts.insert(shortcut);
    shortcut->m_registered = true;
    connect(this, &KeloAppKeyHook::ShortcutsStateChanged, shortcut, &KLShortcut::OnShortcutsStateChanged);
    shortcut->OnShortcutsStateChanged(m_allEnabled);
}

void KeloAppKeyHook::UnregisterShortcut(KLShortcut* shortcut)
{
    if (!shortcut || !m_shortcuts.contains(shortcut))
        return;
    m_shortcuts.remove(shortcut);
    shortcut->m_registered = false;
    disconnect(this, &KeloAppKeyHook::ShortcutsStateChanged, shortcut, &KLShortcut::OnShortcutsStateChanged);
    shortcut->ApplyState(shortcut->m_wish);
}

bool KeloAppKeyHook::IsRegistered(int id)
{
    return FindRegistered(id) != nullptr;
}

bool KeloAppKeyHook::IsRegistered(KLShortcut* shortcut)
{
    return shortcut && m_shortcuts.contains(shortcut);
}

bool KeloAppKeyHook::IsEnabledRegistredShortcut(int id)
{
    return IsEnabledRegistredShortcut(FindRegistered(id));
}

bool KeloAppKeyHook::IsEnabledRegistredShortcut(KLShortcut* shortcut)
{
    return IsRegistered(shortcut) && shortcut->IsEnabled();
}

bool KeloAppKeyHook::EnableRegistredShortcut(int id)
{
    return EnableRegistredShortcut(FindRegistered(id));
}

bool KeloAppKeyHook::EnableRegistredShortcut(KLShortcut* shortcut)
{
    if (!IsRegistered(shortcut))
        return false;
    shortcut->Enable();
    return true;
}

bool KeloAppKeyHook::DisableRegistredShortcut(int id)
{
    return DisableRegistredShortcut(FindRegistered(id));
}

bool KeloAppKeyHook::DisableRegistredShortcut(KLShortcut* shortcut)
{
    if (!IsRegistered(shortcut))
        return false;
    shortcut->Disable();
    return true;
}

void KeloAppKeyHook::DisableAllRegisteredShortcuts()
{
    if (!m_allEnabled)
        return;
    m_allEnabled = false;
    emit ShortcutsStateChanged(false);
}

void KeloAppKeyHook::EnableAllRegisteredShortcuts()
{
    if (m_allEnabled)
        return;
    m_allEnabled = true;
    emit ShortcutsStateChanged(true);
}

bool KeloAppKeyHook::IsAllShortcutsEnabled() const
{
    return m_allEnabled;
}

void KeloAppKeyHook::TriggerShortcut(const QKeySequence& sequence)
{
    // A copy: a receiver may destroy or unregister shortcuts.
    const QList<KLShortcut*> shortcuts = m_shortcuts.values();
    for (KLShortcut* shortcut : shortcuts)
        if (m_shortcuts.contains(shortcut) && shortcut->Key() == sequence)
            emit ShortcutActivated(sequence, shortcut->ID());
}
