/*
 * Offers four exclusive buttons for how a new selection combines with the old one, and lets held
 * modifier keys override the choice for a while. Two values make up the state: m_clearState is the
 * mode chosen without keys, and m_modifiers holds the keys; EffectiveState combines them and is
 * what GetState and StateChanged report. The buttons show the effective state, so their slots are
 * disconnected while a modifier is being shown, as they would otherwise store it as the chosen
 * mode. The widget also hosts the button for the refine action that the application registers.
 */
#include "VNSelectionOptions.h"

#include "VNApplication.h"
#include "private/SelectionOptionsForm.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <array>

VNSelectionOptions::VNSelectionOptions(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
    , m_form(new Ui::SelectionOptions)
{
    m_form->setupUi(this);

    const std::array<QToolButton*, 4> buttons{m_form->m_pReplace, m_form->m_pUnite, m_form->m_pSubtract,
                                              m_form->m_pIntersect};
    for (int i = 0; i < 4; ++i)
    {
        // The form may have checked a button before any slot was connected, so OnButton never saw
        // it and the state is read here.
        if (buttons[size_t(i)]->isChecked())
        {
            // The array follows the enum, with Replace as 1: a checked third button, i = 2, gives
            // Subtract.
            m_clearState = State(i + 1);
            break;
        }
    }
    ConnectButtons(true);
    connect(m_form->m_pFeather, QOverload<int>::of(&QSpinBox::valueChanged), this, &VNSelectionOptions::FeatherChanged);

    VNApplication* application = VNApplication::GetInstance();
    if (application)
    {
        connect(application, &VNApplication::RefineSelectionRegistered, this, &VNSelectionOptions::OnRefineRegistered);
        // Picks up an action that was registered before this widget existed; the signal covers
        // later ones.
        OnRefineRegistered(application->GetRefineSelection());
    }
    else
    {
        OnRefineRegistered(nullptr);
    }
}

VNSelectionOptions::~VNSelectionOptions()
{
    delete m_form;
}

VNSelectionOptions::State VNSelectionOptions::EffectiveState(int modifiers) const
{
    // The match is exact, so a further bit beside Shift or Alt falls back to the chosen mode.
    switch (modifiers)
    {
    case ShiftModifier:
        return Unite;
    case AltModifier:
        return Subtract;
    case ShiftModifier | AltModifier:
        return Intersect;
    default:
        return m_clearState;
    }
}

VNSelectionOptions::State VNSelectionOptions::GetState() const
{
    return EffectiveState(m_modifiers);
}

VNSelectionOptions::State VNSelectionOptions::GetClearState() const
{
    return m_clearState;
}

int VNSelectionOptions::GetFeather() const
{
    return m_form->m_pFeather->value();
}

void VNSelectionOptions::SetFeather(int feather)
{
    m_form->m_pFeather->setValue(feather);
}

void VNSelectionOptions::ShowState(State state)
{
    const std::array<QToolButton*, 4> buttons{m_form->m_pReplace, m_form->m_pUnite, m_form->m_pSubtract,
                                              m_form->m_pIntersect};
    if (state >= Replace && state <= Intersect)
    {
        QToolButton* shown = buttons[size_t(state - 1)];
        for (QToolButton* button : buttons)
        {
            if (button != shown)
                button->setChecked(false);
        }
        // Checking this button takes the check from its auto-exclusive siblings. If the slots are
        // connected, the toggle also runs OnButton, which stores the mode; SetState relies on
        // that, and SetModifiers prevents it.
        shown->setChecked(true);
        return;
    }
    // Auto-exclusive buttons refuse to lose their last check: their
    // exclusion is off while all four are cleared.
    for (QToolButton* button : buttons)
    {
        button->setAutoExclusive(false);
        button->setChecked(false);
    }
    for (QToolButton* button : buttons)
        button->setAutoExclusive(true);
}

void VNSelectionOptions::SetState(State state)
{
    if (state == m_clearState)
        return;
    if (state == NoState)
    {
        const State before = GetState();
        ConnectButtons(false);
        ShowState(NoState);
        ConnectButtons(true);
        // Set by hand, because OnButton ignores buttons that lose their check.
        m_clearState = NoState;
        if (before != NoState)
            emit StateChanged(GetState());
        return;
    }
    // Values outside the four modes are ignored.
    if (state >= Replace && state <= Intersect)
        ShowState(state);
}

void VNSelectionOptions::SetModifiers(int modifiers)
{
    if (modifiers == m_modifiers)
        return;
    // Taken before m_modifiers changes, to tell whether the effective state really moves. With
    // Replace chosen, pressing Shift emits Unite and releasing it emits Replace; with Unite
    // chosen, Shift emits nothing.
    const State before = GetState();
    m_modifiers = modifiers;
    // If the slots stayed connected, showing Unite for Shift would make Unite the chosen mode, and
    // releasing the key would not bring Replace back.
    ConnectButtons(false);
    const State now = GetState();
    ShowState(now);
    ConnectButtons(true);
    if (now != before)
        emit StateChanged(now);
}

// Calls must alternate between on and off: connecting twice would run each slot twice per toggle.
// Both lists must name the same slots.
void VNSelectionOptions::ConnectButtons(bool on)
{
    if (on)
    {
        connect(m_form->m_pReplace, &QToolButton::toggled, this, &VNSelectionOptions::OnReplace);
        connect(m_form->m_pUnite, &QToolButton::toggled, this, &VNSelectionOptions::OnUnite);
        connect(m_form->m_pSubtract, &QToolButton::toggled, this, &VNSelectionOptions::OnSubract);
        connect(m_form->m_pIntersect, &QToolButton::toggled, this, &VNSelectionOptions::OnIntersect);
    }
    else
    {
        disconnect(m_form->m_pReplace, &QToolButton::toggled, this, &VNSelectionOptions::OnReplace);
        disconnect(m_form->m_pUnite, &QToolButton::toggled, this, &VNSelectionOptions::OnUnite);
        disconnect(m_form->m_pSubtract, &QToolButton::toggled, this, &VNSelectionOptions::OnSubract);
        disconnect(m_form->m_pIntersect, &QToolButton::toggled, this, &VNSelectionOptions::OnIntersect);
    }
}

void VNSelectionOptions::OnButton(bool checked, State state)
{
    // The button that loses its check in an exclusive switch is ignored.
    if (!checked)
        return;
    const State before = GetState();
    // With Shift held, a click on Subtract is stored here but the effective state stays Unite, so
    // no signal goes out until the key is released.
    m_clearState = state;
    const State now = GetState();
    if (now != before)
        emit StateChanged(now);
}

void VNSelectionOptions::OnReplace(bool checked)
{
    OnButton(checked, Replace);
}

void VNSelectionOptions::OnUnite(bool checked)
{
    OnButton(checked, Unite);
}

void VNSelectionOptions::OnSubract(bool checked)
{
    OnButton(checked, Subtract);
}

void VNSelectionOptions::OnIntersect(bool checked)
{
    OnButton(checked, Intersect);
}

void VNSelectionOptions::OnRefineRegistered(QAction* action)
{
    QToolButton* button = m_form->m_pRefineSelection;
    if (action)
    {
        // The button takes its text, icon and enabled state from the action, which also enables it
        // again after the null case below.
        button->setDefaultAction(action);
        return;
    }
    if (QAction* previous = button->defaultAction())
        button->removeAction(previous);
    // Clearing the default action does not reset what the button took from it, so text and enabled
    // state are set by hand.
    button->setDefaultAction(nullptr);
    button->setText(QCoreApplication::translate("SelectionOptions", "Refine selection"));
    button->setEnabled(false);
}
