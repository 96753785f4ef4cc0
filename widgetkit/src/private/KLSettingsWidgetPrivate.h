#pragma once

#include "KLSettingsWidget.h"

class QPushButton;
class QState;
class QStateMachine;

class KLSettingsWidgetPrivate
{
public:
    explicit KLSettingsWidgetPrivate(KLSettingsWidget* owner)
        : owner(owner)
    {
    }

    // Shows or hides the general and advanced contents for a state under the policy.
    void ShowContents(KLSettingsWidget::State state);
    void SetButtonText(QState* state, const QString& text);

    KLSettingsWidget* owner;
    QWidget* general = nullptr;
    QWidget* advanced = nullptr;
    QWidget* footer = nullptr;
    QPushButton* button = nullptr;
    KLSettingsWidget::ContentPolicy policy = KLSettingsWidget::AddAdvancedOptions;
    // Reads Advanced until the machine's start enters the basic state.
    KLSettingsWidget::State state = KLSettingsWidget::Advanced;
    QState* basic = nullptr;
    QState* advancedState = nullptr;
    QStateMachine* machine = nullptr;
};
