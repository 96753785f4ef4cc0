#pragma once
// The application-wide key hook: one filter on the application object that
// remembers which keys are held, tracks Shift, Control and Alt, relays
// shortcut activations and switches every registered KLShortcut off and on
// together without losing each shortcut's own wish.

#include "gui_export.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtGui/QKeySequence>

class KLShortcut;

class GUI_EXPORT KeloAppKeyHook : public QObject
{
    Q_OBJECT
public:
    // The one hook, created on first call and kept for the process.
    static KeloAppKeyHook* instance();
    // The tracked modifiers; none while no hook exists.
    static Qt::KeyboardModifiers keyboardModifiers();

    bool KeyState(int key) const;

    void RegisterShortcut(KLShortcut* shortcut);
    void UnregisterShortcut(KLShortcut* shortcut);
    bool IsRegistered(int id);
    bool IsRegistered(KLShortcut* shortcut);
    bool IsEnabledRegistredShortcut(int id);
    bool IsEnabledRegistredShortcut(KLShortcut* shortcut);
    bool EnableRegistredShortcut(int id);
    bool EnableRegistredShortcut(KLShortcut* shortcut);
    bool DisableRegistredShortcut(int id);
    bool DisableRegistredShortcut(KLShortcut* shortcut);

    void DisableAllRegisteredShortcuts();
    void EnableAllRegisteredShortcuts();
    bool IsAllShortcutsEnabled() const;

    // Activates every registered shortcut of that key, enabled or not.
    void TriggerShortcut(const QKeySequence& sequence);

    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void KeyPressed(int key);
    void KeyReleased(int key);
    void ShortcutActivated(QKeySequence seq, int shortcutID);
    void ShortcutActivatedAmbiguously(QKeySequence seq, int shortcutID);
    void UnregisteredActivated(QKeySequence seq, int shortcutID);
    void UnregisteredActivatedAmbiguously(QKeySequence seq, int shortcutID);
    void ShortcutsStateChanged(bool enabled);

private:
    KeloAppKeyHook();
    ~KeloAppKeyHook() override;

    KLShortcut* FindRegistered(int id) const;
    void OnKeyPress(int key);
    void OnKeyRelease(int key);
    void OnShortcutEvent(QEvent* event);
    void ReleaseAllKeys();
    void ReleaseLiftedModifiers();

    QMap<int, bool> m_keys;
    QSet<KLShortcut*> m_shortcuts;
    bool m_allEnabled = true;
    Qt::KeyboardModifiers m_modifiers;

    static KeloAppKeyHook* m_pInstance;
};
