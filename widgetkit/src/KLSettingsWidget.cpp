/*
 * Shows a general, an advanced and a footer area, with a button that switches between a basic and
 * an advanced state. A state machine with two states drives the button's look, while SetState
 * changes the visible areas. The two are tied both ways: SetState emits a signal that moves the
 * machine, and entering a machine state writes the "state" property of the widget.
 */
#include "KLSettingsWidget.h"

#include "KLSettingsWidgetPrivate.h"

#include <QtCore/QState>
#include <QtCore/QStateMachine>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>

// The general area is touched only under HideBasicOptions; with another policy it keeps the
// visibility it has.
void KLSettingsWidgetPrivate::ShowContents(KLSettingsWidget::State s)
{
    advanced->setVisible(s == KLSettingsWidget::Advanced);
    if (policy == KLSettingsWidget::HideBasicOptions)
        general->setVisible(s == KLSettingsWidget::Basic);
}

void KLSettingsWidgetPrivate::SetButtonText(QState* target, const QString& text)
{
    // A state applies its assigned properties when it is entered. If it is the active one already,
    // the text would not show until the next entry, so it is also set directly.
    target->assignProperty(button, "text", text);
    if (machine->configuration().contains(target))
        button->setText(text);
}

KLSettingsWidget::KLSettingsWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KLSettingsWidgetPrivate(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->general = new QWidget(this);
    d->advanced = new QWidget(this);
    d->footer = new QWidget(this);
    d->button = new QPushButton(this);
    d->button->setObjectName(QStringLiteral("KLSettingsWidgetButton"));
    layout->addWidget(d->general, 0, 0);
    layout->addWidget(d->button, 0, 1, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(d->advanced, 2, 0, 1, 2);
    layout->addWidget(d->footer, 3, 0, 1, 2);

    d->machine = new QStateMachine(this);
    d->basic = new QState(d->machine);
    d->advancedState = new QState(d->machine);
    d->basic->addTransition(d->button, &QPushButton::clicked, d->advancedState);
    // These signal transitions let a call of SetState move the machine just as a click does, so
    // icon and tool tip follow.
    d->basic->addTransition(this, &KLSettingsWidget::AdvancedActivated, d->advancedState);
    d->advancedState->addTransition(d->button, &QPushButton::clicked, d->basic);
    d->advancedState->addTransition(this, &KLSettingsWidget::BasicActivated, d->basic);
    d->basic->assignProperty(d->button, "icon", QIcon(QPixmap(QStringLiteral("theme:arrow-down.png"))));
    d->basic->assignProperty(d->button, "toolTip", tr("Show advanced settings"));
    d->basic->assignProperty(this, "state", int(Basic));
    d->advancedState->assignProperty(d->button, "icon", QIcon(QPixmap(QStringLiteral("theme:arrow-up.png"))));
    d->advancedState->assignProperty(d->button, "toolTip", tr("Show basic settings"));
    d->advancedState->assignProperty(this, "state", int(Advanced));
    d->machine->setInitialState(d->basic);
    // The start is asynchronous: the basic state is entered once the event loop runs. Until then
    // the configuration is empty, and SetButtonText merely records the text for that entry.
    d->machine->start();
}

KLSettingsWidget::~KLSettingsWidget()
{
    d->machine->stop();
    // removeState() gives up the machine's ownership, so both states must be deleted by hand. The
    // private object goes last, since the pointers are read through it.
    d->machine->removeState(d->basic);
    d->machine->removeState(d->advancedState);
    delete d->basic;
    delete d->advancedState;
    delete d->machine;
    delete d;
}

QWidget* KLSettingsWidget::GetGeneralContent() const
{
    return d->general;
}

QWidget* KLSettingsWidget::GetAdvancedContent() const
{
    return d->advanced;
}

QWidget* KLSettingsWidget::GetFooterContent() const
{
    return d->footer;
}

KLSettingsWidget::State KLSettingsWidget::GetState() const
{
    return d->state;
}

KLSettingsWidget::ContentPolicy KLSettingsWidget::GetPolicy() const
{
    return d->policy;
}

void KLSettingsWidget::SetState(State state)
{
    // Ends the loop between widget and machine: if the machine's write of the property arrives
    // here, the value is already stored and nothing is emitted twice.
    if (state == d->state)
        return;
    d->state = state;
    d->ShowContents(state);
    emit StateChanged(state);
    if (state == Advanced)
        emit AdvancedActivated();
    else
        emit BasicActivated();
}

void KLSettingsWidget::SetPolicy(ContentPolicy policy)
{
    if (policy == d->policy)
        return;
    d->policy = policy;
    // Switching to HideBasicOptions while Advanced is shown hides the general area at once. In the
    // basic state the new policy first matters at the next change of state.
    if (d->state == Advanced)
        d->ShowContents(Advanced);
    emit PolicyChanged(policy);
}

void KLSettingsWidget::SetBasicButtonText(const QString& text)
{
    d->SetButtonText(d->basic, text);
}

void KLSettingsWidget::SetAdvancedButtonText(const QString& text)
{
    d->SetButtonText(d->advancedState, text);
}

void KLSettingsWidget::ShowStateButton(bool show)
{
    d->button->setVisible(show);
}
