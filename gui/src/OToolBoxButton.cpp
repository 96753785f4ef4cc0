/*
 * A tool button that reports presses through signals and offers related tools in a menu. Mouse
 * presses and shortcuts both end in LMousePressed, and whoever receives it decides whether the
 * button becomes checked. Once checked, a held left button or a right click opens the menu, and a
 * cycle key steps to the next enabled entry.
 */
#include "OToolBoxButton.h"

#include "KLShortcut.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

namespace {
// How long the active tool's button is held before its menu opens.
constexpr int kToolButtonHoldMs = 500;
}

OToolBoxButton::OToolBoxButton(QWidget* parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(24, 24));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCheckable(true);
    setChecked(false);
    setFocusPolicy(Qt::NoFocus);
    // Cycling goes through the button's own signal, so other objects can listen to the same step.
    connect(this, &OToolBoxButton::NextCycle, this, &OToolBoxButton::OnNextCycle);
}

OToolBoxButton::~OToolBoxButton()
{
    StopHoldTimer();
}

// The slot is a reference to the member, so the new shortcut lands there. Deleting the old one
// also drops its connections, and the keys can be changed repeatedly without a handler firing
// twice.
void OToolBoxButton::ReplaceShortcut(KLShortcut*& slot, const QKeySequence& keys, void (OToolBoxButton::*handler)())
{
    delete slot;
    slot = new KLShortcut(this, keys);
    connect(slot, &KLShortcut::Activated, this, handler);
}

void OToolBoxButton::SetShortcut(const QKeySequence& keys)
{
    ReplaceShortcut(m_shortcut, keys, &OToolBoxButton::OnShortcutActivated);
}

void OToolBoxButton::SetAlternateShortcut(const QKeySequence& keys)
{
    ReplaceShortcut(m_alternateShortcut, keys, &OToolBoxButton::OnShortcutActivated);
    // This is connected second, so the normal activation is sent before the alternative trigger.
    connect(m_alternateShortcut, &KLShortcut::Activated, this, &OToolBoxButton::AltenativeTrigger);
}

void OToolBoxButton::SetCycleShortcut(const QKeySequence& keys)
{
    ReplaceShortcut(m_cycleShortcut, keys, &OToolBoxButton::OnCycleShortcutActivated);
}

void OToolBoxButton::SetAlternateCycleShortcut(const QKeySequence& keys)
{
    ReplaceShortcut(m_alternateCycleShortcut, keys, &OToolBoxButton::OnCycleShortcutActivated);
}

void OToolBoxButton::OnShortcutActivated()
{
    emit LMousePressed(this);
}

void OToolBoxButton::OnCycleShortcutActivated()
{
    // The first press of a cycle key only activates the tool.
    if (isChecked())
        emit NextCycle();
    else
        emit LMousePressed(this);
}

void OToolBoxButton::OnNextCycle()
{
    QAction* current = defaultAction();
    // The walk needs a current action that belongs to a group, and a menu to look through.
    if (!current || !current->actionGroup() || !menu())
        return;
    const QList<QAction*> items = menu()->actions();
    const int at = items.indexOf(current);
    if (at < 0)
        return;
    const int n = items.size();
    // With no enabled item at all the walk ends right after the current one.
    int next = (at + 1) % n;
    for (int looked = 0; looked <= n; ++looked)
    {
        // The index wraps at the end: with four entries, the current one at 2 and entry 3
        // disabled, the candidates are 3 and then 0, which is taken. If only the current entry is
        // enabled, the walk comes back to it and nothing is triggered.
        const int candidate = (at + 1 + looked) % n;
        if (items.at(candidate)->isEnabled())
        {
            next = candidate;
            break;
        }
    }
    if (items.at(next) != current)
        items.at(next)->activate(QAction::Trigger);
}

bool OToolBoxButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_shortcut)
    {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The key is filled into the suffix alone, so a percent sign in the tool tip itself stays
        // plain text.
        const QString text =
            toolTip() + QStringLiteral(" (%1)").arg(m_shortcut->Key().toString(QKeySequence::PortableText));
        QToolTip::showText(help->globalPos(), text);
        return true;
    }
    return QToolButton::event(event);
}

// The base class isn't called, so a click doesn't toggle the button by itself. The signal goes out
// before the check, so a receiver that checks the button at once also lets this same press start
// the hold timer or open the menu.
void OToolBoxButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        emit LMousePressed(this);
        if (isChecked())
        {
            StopHoldTimer();
            m_holdTimer = startTimer(kToolButtonHoldMs);
        }
    }
    else if (event->button() == Qt::RightButton)
    {
        emit RMousePressed(this);
        if (isChecked())
            PopUpMenuIfChoice();
    }
}

void OToolBoxButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release before the hold time is over cancels the menu.
    if (event->button() == Qt::LeftButton)
        StopHoldTimer();
    event->accept();
}

void OToolBoxButton::timerEvent(QTimerEvent* event)
{
    if (m_holdTimer == -1 || event->timerId() != m_holdTimer)
    {
        QToolButton::timerEvent(event);
        return;
    }
    // Qt timers repeat, so this one is stopped before the menu opens.
    StopHoldTimer();
    PopUpMenuIfChoice();
}

void OToolBoxButton::StopHoldTimer()
{
    if (m_holdTimer == -1)
        return;
    killTimer(m_holdTimer);
    m_holdTimer = -1;
}

// A menu with a single entry offers no choice and stays closed.
void OToolBoxButton::PopUpMenuIfChoice()
{
    if (QMenu* items = menu(); items && items->actions().size() > 1)
        items->popup(mapToGlobal(rect().bottomLeft()));
}
