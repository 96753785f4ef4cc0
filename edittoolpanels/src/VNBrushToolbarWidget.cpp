/*
 * Base for the brush bars: it keeps a bar's spin boxes and its brush settings popup in step, and
 * turns key presses into opacity and blend-mode changes. A spin box edit goes out through the
 * bar's signals to the popup; a change in the popup comes back through the public setters to the
 * Set...Value hooks, which are empty here and which a bar redefines for the boxes it has.
 * Shortcuts exist between CreateShortcuts and ReleaseShortcuts. The popup helpers work on the
 * bar's own tool button and keep its checked state matched to the popup's visibility.
 */
#include "VNBrushToolbarWidget.h"

#include "IBrush.h"
#include "KLBrushSettings.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "PatternSelectWidget.h"
#include "VNApplication.h"

#include <QtGui/QCursor>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace
{
// The blend-mode keys in the order of the shortcuts: previous, next, then
// Normal to Color burn.
QKeySequence BarBlendKey(int index)
{
    static const int letters[] = {Qt::Key_N, Qt::Key_M, Qt::Key_S, Qt::Key_O, Qt::Key_E, Qt::Key_X,
                                  Qt::Key_G, Qt::Key_K, Qt::Key_F, Qt::Key_H, Qt::Key_D, Qt::Key_B};
    if (index == 0)
        return QKeySequence(Qt::SHIFT + Qt::Key_Minus);
    if (index == 1)
        return QKeySequence(Qt::SHIFT + Qt::Key_Plus);
    // Index 4 gives letters[2], so Shift+Alt+S, which OnShortcutActivated turns into mode 2. With
    // twelve letters, 13 is the highest valid index.
    return QKeySequence(Qt::SHIFT + Qt::ALT + letters[index - 2]);
}
} // namespace

VNBrushToolbarWidget::VNBrushToolbarWidget(QWidget* parent, bool withPatterns)
    : QWidget(parent)
    , m_brushes(new KLBrushSettings(nullptr))
{
    if (withPatterns)
        m_patterns = new PatternSelectWidget(this);
    // Each pair of connections forms a circle. It ends at the bar's spin box, because QSpinBox
    // emits valueChanged only when its value really changes.
    connect(this, &VNBrushToolbarWidget::OpacityChanged, m_brushes, &KLBrushSettings::SetOpacity);
    connect(m_brushes, &KLBrushSettings::OpacityChanged, this, &VNBrushToolbarWidget::SetOpacity);
    connect(this, &VNBrushToolbarWidget::SizeChanged, m_brushes, &KLBrushSettings::SetSize);
    connect(m_brushes, &KLBrushSettings::SizeChanged, this, &VNBrushToolbarWidget::SetSize);
    connect(this, &VNBrushToolbarWidget::SpacingChanged, m_brushes, &KLBrushSettings::SetSpacing);
    connect(m_brushes, &KLBrushSettings::SpacingChanged, this, &VNBrushToolbarWidget::SetSpacing);
}

VNBrushToolbarWidget::~VNBrushToolbarWidget()
{
    // The popup has no parent, so nothing else deletes it. The derived destructor has already
    // freed its form, but events from the dying popup no longer reach derived code that would read
    // it.
    delete m_brushes;
    m_brushes = nullptr;
    delete m_patterns;
    m_patterns = nullptr;
    ReleaseShortcuts();
}

void VNBrushToolbarWidget::SetOpacity(int opacity)
{
    SetOpacityValue(opacity);
}

void VNBrushToolbarWidget::SetSpacing(int spacing)
{
    SetSpacingValue(spacing);
}

void VNBrushToolbarWidget::SetSize(int size)
{
    SetSizeValue(size);
}

void VNBrushToolbarWidget::SetBlendMode(int mode)
{
    SetBlendModeValue(mode);
}

void VNBrushToolbarWidget::NextBlendMode()
{
    SetNextBlendMode();
}

void VNBrushToolbarWidget::PreviousBlendMode()
{
    SetPreviousBlendMode();
}

KLBrushSettings* VNBrushToolbarWidget::GetBrushes() const
{
    return m_brushes;
}

PatternSelectWidget* VNBrushToolbarWidget::GetPatterns() const
{
    return m_patterns;
}

void VNBrushToolbarWidget::SetOpacityValue(int)
{
}

void VNBrushToolbarWidget::SetSizeValue(int)
{
}

void VNBrushToolbarWidget::SetSpacingValue(int)
{
}

void VNBrushToolbarWidget::SetNextBlendMode()
{
}

void VNBrushToolbarWidget::SetPreviousBlendMode()
{
}

void VNBrushToolbarWidget::SetBlendModeValue(int)
{
}

void VNBrushToolbarWidget::CreateShortcuts()
{
    // A view may be attached twice; the keys made the first time stay.
    if (m_blendShortcuts[0])
        return;
    for (size_t i = 0; i < m_blendShortcuts.size(); ++i)
        m_blendShortcuts[i] = new KLShortcut(this, BarBlendKey(int(i)));
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    // The slot compares key sequences itself, so it can serve the ambiguous signal as well as the
    // plain one.
    connect(hook, &KeloAppKeyHook::ShortcutActivatedAmbiguously, this, &VNBrushToolbarWidget::OnShortcutActivated);
    connect(hook, &KeloAppKeyHook::ShortcutActivated, this, &VNBrushToolbarWidget::OnShortcutActivated);
    for (int digit = 0; digit <= 9; ++digit)
    {
        auto* shortcut = new KLShortcut(this, QKeySequence(Qt::Key_0 + digit));
        connect(shortcut, &KLShortcut::Activated, this, &VNBrushToolbarWidget::OnOpacityShortcut);
        // The position in the list equals the digit, and OnOpacityShortcut computes the opacity
        // from it.
        m_opacityShortcuts.append(shortcut);
    }
}

void VNBrushToolbarWidget::ReleaseShortcuts()
{
    for (KLShortcut*& shortcut : m_blendShortcuts)
    {
        delete shortcut;
        // A null first slot reopens the guard in CreateShortcuts, so the keys can be made again.
        shortcut = nullptr;
    }
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    // If these connections stayed, a later CreateShortcuts would double them and one key press
    // would step the blend mode twice.
    disconnect(hook, &KeloAppKeyHook::ShortcutActivatedAmbiguously, this, &VNBrushToolbarWidget::OnShortcutActivated);
    disconnect(hook, &KeloAppKeyHook::ShortcutActivated, this, &VNBrushToolbarWidget::OnShortcutActivated);
    qDeleteAll(m_opacityShortcuts);
    m_opacityShortcuts.clear();
}

void VNBrushToolbarWidget::OnShortcutActivated(const QKeySequence& key, int)
{
    // Next first, then previous, then the direct modes.
    if (m_blendShortcuts[1] && key == m_blendShortcuts[1]->Key())
    {
        SetNextBlendMode();
        return;
    }
    if (m_blendShortcuts[0] && key == m_blendShortcuts[0]->Key())
    {
        SetPreviousBlendMode();
        return;
    }
    for (size_t k = 2; k < m_blendShortcuts.size(); ++k)
    {
        if (m_blendShortcuts[k] && key == m_blendShortcuts[k]->Key())
        {
            // Slot 2 is mode 0 and slot 13 is mode 11.
            SetBlendModeValue(int(k) - 2);
            return;
        }
    }
}

void VNBrushToolbarWidget::OnOpacityShortcut()
{
    // With no KLShortcut as sender the cast gives null, which is not in the list, so the position
    // is -1.
    const int position = m_opacityShortcuts.indexOf(qobject_cast<KLShortcut*>(sender()));
    if (position < 0)
        return;
    // Digit 1 gives 10 and digit 9 gives 90; 0 stands for 100, so no digit sets zero opacity.
    SetOpacityValue(position == 0 ? 100 : 10 * position);
}

void VNBrushToolbarWidget::ShowPopup(QWidget* popup, QToolButton* button, bool on)
{
    if (!popup)
        return;
    if (on)
    {
        const QPoint corner = button->mapToGlobal(QPoint(0, 0));
        // A button 24 high at (200, 50) puts the popup at (200, 75), one pixel below its lower
        // edge.
        popup->move(corner.x(), corner.y() + button->height() + 1);
        popup->show();
        popup->raise();
        popup->activateWindow();
        popup->setFocus(Qt::OtherFocusReason);
        popup->installEventFilter(this);
        return;
    }
    // The filter goes first, so the Hide event caused by the next line does not come back to the
    // bar.
    popup->removeEventFilter(this);
    popup->hide();
}

// Tells a click elsewhere from a click on the button itself. In the second case the popup must
// stay: hiding it would uncheck the button, and the same click would then check it and open the
// popup again.
bool VNBrushToolbarWidget::PointerOutside(QToolButton* button)
{
    return !button->rect().contains(button->mapFromGlobal(QCursor::pos()));
}

void VNBrushToolbarWidget::FilterSettingsEvent(QEvent* event, QToolButton* button, bool& blocked, bool raiseOnUnblock)
{
    switch (event->type())
    {
    case QEvent::Hide:
        if (button->isChecked())
            button->setChecked(false);
        break;
    case QEvent::WindowBlocked:
        // A modal window opened over the popup also deactivates it; the flag keeps the popup open
        // meanwhile. The caller owns the flag, as it must last from one event to the next.
        blocked = true;
        break;
    case QEvent::WindowUnblocked:
        if (raiseOnUnblock)
            m_brushes->raise();
        blocked = false;
        break;
    case QEvent::WindowDeactivate:
        if (!blocked && (PointerOutside(button) || !button->isChecked()))
            m_brushes->hide();
        break;
    default:
        break;
    }
}

void VNBrushToolbarWidget::FilterPatternEvent(QEvent* event, QToolButton* button)
{
    // Bars built without patterns have no such popup.
    if (!m_patterns)
        return;
    if (event->type() == QEvent::Hide && button->isChecked())
        button->setChecked(false);
    else if (event->type() == QEvent::WindowDeactivate && (PointerOutside(button) || !button->isChecked()))
        m_patterns->hide();
}

void VNBrushToolbarWidget::ShowBrushIcon(QToolButton* button, IBrush* brush)
{
    if (!brush)
        return;
    VNApplication* application = VNApplication::GetInstance();
    const bool dark = application && application->GetTheme() == VNApplication::DarkTheme;
    // Without an application object the icon is black, as in a light theme.
    button->setIcon(brush->GetIcon(dark ? QColor(Qt::white) : QColor(Qt::black)));
}

void VNBrushToolbarWidget::ForwardValues(QSpinBox* size, QSpinBox* opacity, QSpinBox* spacing)
{
    const auto valueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(size, valueChanged, this, &VNBrushToolbarWidget::SizeChanged);
    // A bar without an opacity box passes null here; size and spacing are required.
    if (opacity)
        connect(opacity, valueChanged, this, &VNBrushToolbarWidget::OpacityChanged);
    connect(spacing, valueChanged, this, &VNBrushToolbarWidget::SpacingChanged);
}
