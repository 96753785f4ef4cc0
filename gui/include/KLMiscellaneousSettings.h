#pragma once
// The settings page of the update check at start-up. Accept stores the flag
// only when it changed, and then cancels a postponed reminder about a new
// version; Reject does nothing.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class KLMiscellaneousSettingsPrivate;

class GUI_EXPORT KLMiscellaneousSettings : public QWidget
{
    Q_OBJECT
public:
    explicit KLMiscellaneousSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLMiscellaneousSettings() override;

public slots:
    void Accept();
    void Reject();

private:
    KLMiscellaneousSettingsPrivate* const d;
};
