// The fill can's controls: the settings widget, the option bar tied to it
// both ways, the tool-box button, the pattern list of the option bar and the
// blend-mode shortcuts.

#include "FillCan_p.h"

#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "OToolBoxButton.h"
#include "PatternSelectWidget.h"
#include "VNApplication.h"
#include "VNIconHelper.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"
#include "ui_FillCanToolBar.h"
#include "ui_FillCanToolWidget.h"

#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>

namespace
{
// The blend-mode keys in the order they are compared: the step keys first,
// then the keys of the items 0 to 11 ("Addition" has none).
const QKeySequence& FillShortcutKey(int slot)
{
    // Built once, on the first call. The slot is not checked and must be 0 to 13. Slots 0 and 1
    // step forward and back; from 2 on, slot minus 2 is the combo box item, so Alt+Shift+N in slot
    // 2 is item 0 and Alt+Shift+B in slot 13 is item 11.
    static const QKeySequence keys[14] = {
        QKeySequence(Qt::SHIFT + Qt::Key_Plus),        QKeySequence(Qt::SHIFT + Qt::Key_Minus),
        QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_N), QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_M),
        QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_S), QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_O),
        QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_E), QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_X),
        QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_G), QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_K),
        QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_F), QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_H),
        QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_D), QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_B)};
    return keys[slot];
}

// Ties two controls so that each follows the other.
template <class Control, class Signal, class Slot>
void FillTie(Control* a, Control* b, Signal signal, Slot slot)
{
    // The pair does not loop, because a Qt control does not signal when it is set to the value it
    // already has: 40 set in a is passed to b, comes back to a and stops there. Both sides need
    // the same range, or a value clamped by one would be written back to the other.
    QObject::connect(a, signal, b, slot);
    QObject::connect(b, signal, a, slot);
}
} // namespace

// Has to run before CreateToolBar, which ties its controls to this widget only if the widget
// exists.
void FillCanPrivate::CreateToolWidget()
{
    m_toolWidget = new QWidget;
    m_widget.reset(new Ui::FillCanToolWidget);
    m_widget->setupUi(m_toolWidget);
    m_toolWidget->setWindowTitle(tr("Fill can"));
    VNToolWidgetManager::Add(m_toolWidget, m_toolWidget->windowTitle());
}

void FillCanPrivate::CreateToolBar()
{
    m_toolBar = new QWidget;
    m_bar.reset(new Ui::FillCanToolBar);
    m_bar->setupUi(m_toolBar);
    m_toolBar->setWindowTitle(tr("Bucket toolbar"));
    if (m_widget)
    {
        FillTie(m_bar->m_pToleranceSpn, m_widget->m_pToleranceSpn, qOverload<int>(&QSpinBox::valueChanged),
                &QSpinBox::setValue);
        FillTie(m_bar->m_pOpacitySpn, m_widget->m_pOpacitySpn, qOverload<int>(&QSpinBox::valueChanged),
                &QSpinBox::setValue);
        FillTie(m_bar->m_pIgnoreChb, m_widget->m_pIgnoreChb, &QCheckBox::toggled, &QCheckBox::setChecked);
        FillTie(m_bar->m_pAntialiasingChb, m_widget->m_pAntialiasingChb, &QCheckBox::toggled,
                &QCheckBox::setChecked);
        FillTie(m_bar->m_pContiguousChb, m_widget->m_pContiguousChb, &QCheckBox::toggled, &QCheckBox::setChecked);
        FillTie(m_bar->m_pAllLayersChb, m_widget->m_pAllLayersChb, &QCheckBox::toggled, &QCheckBox::setChecked);
        // The casts give both arguments the one type that the template deduces and to which the
        // QComboBox signal and slot belong.
        FillTie(static_cast<QComboBox*>(m_bar->m_pFillModeCmb), static_cast<QComboBox*>(m_widget->m_pFillModeCmb),
                qOverload<int>(&QComboBox::currentIndexChanged), &QComboBox::setCurrentIndex);
        FillTie(static_cast<QComboBox*>(m_bar->m_pBlendCombo), static_cast<QComboBox*>(m_widget->m_pBlendCombo),
                qOverload<int>(&QComboBox::currentIndexChanged), &QComboBox::setCurrentIndex);
        connect(m_widget->m_pFillModeCmb, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &FillCanPrivate::FillModeChanged);
    }
    // As a child of the bar, the list is deleted with it.
    m_patternList = new PatternSelectWidget(m_toolBar);
    connect(m_patternList, &PatternSelectWidget::ItemSelected, this, &FillCanPrivate::PatternChanged);
    connect(m_patternList, &PatternSelectWidget::ItemDoubleClicked, this, &FillCanPrivate::PatternDoubleClicked);
    // The list holds the application's patterns from its construction on.
    m_patternList->SelectItem(VNApplication::GetTexturePatternIndex());
    // Uses the index the list really holds after the selection, so the button gets its icon even
    // if no ItemSelected was emitted.
    SetPatternIcon(m_patternList->CurrentIndex());
    // Lets eventFilter see the list being hidden or losing activation, which keeps the button's
    // checked state in step.
    m_patternList->installEventFilter(this);
    connect(m_bar->m_pSelectPatternBtn, &QToolButton::toggled, this, &FillCanPrivate::ShowPatternSelectMenu);
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

void FillCanPrivate::CreateToolButton()
{
    m_toolButton = new OToolBoxButton(nullptr);
    connect(m_toolButton, &OToolBoxButton::LMousePressed, this, &FillCanPrivate::ToolBoxButtonPressed);
    connect(m_toolButton, &OToolBoxButton::RMousePressed, this, &FillCanPrivate::ToolBoxButtonPressed);
    m_toolButton->SetShortcut(QKeySequence(Qt::Key_F));
    auto* action = new QAction(tr("Fill can tool"), parent());
    action->setCheckable(true);
    action->setIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:tool-bar-bucket.png")));
    action->setChecked(true);
    m_toolButton->setDefaultAction(action);
    // Undoes the checked state that setDefaultAction took over from the action.
    m_toolButton->setChecked(false);
}

PatternSelectWidget* FillCanPrivate::GetPatternList() const
{
    return m_patternList;
}

// The pattern list ------------------------------------------------------------

void FillCanPrivate::SetPatternIcon(int index)
{
    QImage image;
    // An index without a usable image leaves the previous icon on the button.
    if (m_patternList && m_bar && m_patternList->GetItemImage(index, image) && !image.isNull())
        m_bar->m_pSelectPatternBtn->setIcon(VNIconHelper::DisabledIcon(QPixmap::fromImage(image)));
}

// Follows the button's toggled signal, so the list is opened and closed by checking and unchecking
// the button.
void FillCanPrivate::ShowPatternSelectMenu(bool on)
{
    if (!m_patternList)
        return;
    if (!on)
    {
        // Hiding sends a Hide event through eventFilter. The button is already unchecked by then,
        // so nothing is toggled again.
        m_patternList->hide();
        return;
    }
    QToolButton* button = m_bar->m_pSelectPatternBtn;
    // The list goes one pixel below the button in screen coordinates: a button at 100, 50 with
    // height 24 puts it at 100, 75.
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    m_patternList->move(corner.x(), corner.y() + button->height() + 1);
    m_patternList->show();
    m_patternList->setFocus(Qt::OtherFocusReason);
}

void FillCanPrivate::PatternChanged(int index)
{
    SetPatternIcon(index);
}

void FillCanPrivate::PatternDoubleClicked(int)
{
    // Unchecking the button closes the list through ShowPatternSelectMenu; hiding it directly
    // would leave that to the filter.
    if (m_bar && m_bar->m_pSelectPatternBtn->isChecked())
        m_bar->m_pSelectPatternBtn->setChecked(false);
}

void FillCanPrivate::FillModeChanged(int)
{
}

bool FillCanPrivate::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects go to the base class, which may have filters of its own.
    if (!m_patternList || watched != m_patternList.data())
        return KLViewToolBase::eventFilter(watched, event);
    QToolButton* button = m_bar->m_pSelectPatternBtn;
    if (event->type() == QEvent::Hide)
    {
        // Whatever hid the list, the button must not stay checked, or the next click would uncheck
        // it and open nothing.
        if (button->isChecked())
            button->setChecked(false);
    }
    else if (event->type() == QEvent::WindowDeactivate)
    {
        // A click on the button itself closes the list through its toggle.
        const bool overButton = button->rect().contains(button->mapFromGlobal(QCursor::pos()));
        // Over the checked button the list is left alone. Hiding it here would uncheck the button,
        // and the same click would then check it and open the list again.
        if (!(overButton && button->isChecked()))
            m_patternList->hide();
    }
    // The events are only observed, so the list still handles them itself.
    return false;
}

// Blend-mode shortcuts --------------------------------------------------------

void FillCanPrivate::CreateShortcuts()
{
    // The array may have at most 14 entries, the number of keys in FillShortcutKey, and its index
    // is the slot that OnShortcutActivated decodes.
    for (int i = 0; i < int(m_shortcuts.size()); ++i)
    {
        m_shortcuts[size_t(i)] = new KLShortcut(m_toolBar, QKeySequence());
        m_shortcuts[size_t(i)]->SetKey(FillShortcutKey(i));
    }
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    // Ambiguous and plain activations are handled alike. The unique connections matter for the
    // step keys, which would move two items per press if the slot were connected twice.
    connect(hook, &KeloAppKeyHook::ShortcutActivatedAmbiguously, this, &FillCanPrivate::OnShortcutActivated,
            Qt::UniqueConnection);
    connect(hook, &KeloAppKeyHook::ShortcutActivated, this, &FillCanPrivate::OnShortcutActivated,
            Qt::UniqueConnection);
}

void FillCanPrivate::RemoveShortcuts()
{
    for (QPointer<KLShortcut>& shortcut : m_shortcuts)
    {
        // An entry may already be null if its shortcut was deleted elsewhere; deleting null does
        // nothing.
        delete shortcut;
        shortcut = nullptr;
    }
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    disconnect(hook, &KeloAppKeyHook::ShortcutActivatedAmbiguously, this, &FillCanPrivate::OnShortcutActivated);
    disconnect(hook, &KeloAppKeyHook::ShortcutActivated, this, &FillCanPrivate::OnShortcutActivated);
}

void FillCanPrivate::OnShortcutActivated(QKeySequence sequence, int)
{
    // While the blend mode cannot be chosen in the widget, its keys are ignored as well.
    if (!m_widget || !m_widget->m_pBlendCombo->isEnabled())
        return;
    // Only the widget's combo box is set; the tie made in CreateToolBar carries the change to the
    // option bar.
    QComboBox* blend = m_widget->m_pBlendCombo;
    for (int i = 0; i < int(m_shortcuts.size()); ++i)
    {
        KLShortcut* shortcut = m_shortcuts[size_t(i)];
        if (!shortcut || shortcut->Key() != sequence)
            continue;
        const int count = blend->count();
        // Both steps wrap around. With 13 items, forward from 12 gives 13 % 13 = 0, and back from
        // 0 gives (0 + 13 - 1) % 13 = 12; adding count keeps the left side from going negative.
        // The list must not be empty, as count is the divisor. Other slots pick an item directly,
        // for example slot 5 picks item 3.
        if (i == 0)
            blend->setCurrentIndex((blend->currentIndex() + 1) % count);
        else if (i == 1)
            blend->setCurrentIndex((blend->currentIndex() + count - 1) % count);
        else
            blend->setCurrentIndex(i - 2);
        return;
    }
}
