#pragma once
// A button of the tool box. It only reports presses and shortcuts:
// activating the tool is the business of the tool that owns the button,
// which also sets the button's checked state. Holding the active tool's
// button, or right-clicking it, opens its menu of modes or tools.

#include "gui_export.h"

#include <QtWidgets/QToolButton>

class KLShortcut;

class GUI_EXPORT OToolBoxButton : public QToolButton
{
    Q_OBJECT
public:
    explicit OToolBoxButton(QWidget* parent);
    ~OToolBoxButton() override;

    // Each call replaces the shortcut of that kind.
    void SetShortcut(const QKeySequence& keys);
    void SetAlternateShortcut(const QKeySequence& keys);
    void SetCycleShortcut(const QKeySequence& keys);
    void SetAlternateCycleShortcut(const QKeySequence& keys);

signals:
    void LMousePressed(OToolBoxButton* button);
    void RMousePressed(OToolBoxButton* button);
    void NextCycle();
    void AltenativeTrigger();

protected:
    bool event(QEvent* event) override;
    // A press never toggles the button by itself.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnShortcutActivated();
    void OnCycleShortcutActivated();
    void OnNextCycle();

private:
    // Replaces *slot by a new shortcut of these keys tied to the given slot.
    void ReplaceShortcut(KLShortcut*& slot, const QKeySequence& keys, void (OToolBoxButton::*handler)());
    void StopHoldTimer();
    // Opens the menu below the button when it offers a choice.
    void PopUpMenuIfChoice();

    KLShortcut* m_shortcut = nullptr;
    KLShortcut* m_alternateShortcut = nullptr;
    KLShortcut* m_cycleShortcut = nullptr;
    KLShortcut* m_alternateCycleShortcut = nullptr;
    int m_holdTimer = -1;
};
