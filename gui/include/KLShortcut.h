#pragma once
// The system's shortcut: a QShortcut that registers itself with the
// application key hook, so that the hook can switch all of them off and on
// together; its own wished state is kept and applied again afterwards.

#include "gui_export.h"

#include <QtCore/QObject>
#include <QtGui/QKeySequence>

class QShortcut;
class QWidget;

class GUI_EXPORT KLShortcut : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ IsEnabled WRITE SetEnabled)
public:
    KLShortcut(QWidget* parent, const QKeySequence& key);
    ~KLShortcut() override;

    int ID() const;
    QKeySequence Key();
    bool IsEnabled() const;
    void SetKey(const QKeySequence& key);
    void SetShortcutContext(Qt::ShortcutContext context);

public slots:
    void SetEnabled(bool enabled);
    void Enable();
    void Disable();

signals:
    void Changed();
    void Activated();
    void ActivatedAmbiguously();

private slots:
    void OnShortcutActivated(QKeySequence seq, int shortcutID);
    void OnShortcutActivatedAmbiguously(QKeySequence seq, int shortcutID);
    void OnShortcutsStateChanged(bool allEnabled);

private:
    friend class KeloAppKeyHook;
    // Sets the Qt shortcut's state and announces the change.
    void ApplyState(bool enabled);

    QShortcut* m_shortcut;
    bool m_wish = true;
    bool m_registered = false;
};
