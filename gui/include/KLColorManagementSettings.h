#pragma once
// The settings page of the working RGB profile and the four colour management
// policies. It reads the stored values when it is built and stores them only
// in Accept; Reject does nothing.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class KLColorManagementSettingsPrivate;

class GUI_EXPORT KLColorManagementSettings : public QWidget
{
    Q_OBJECT
public:
    explicit KLColorManagementSettings(QWidget* parent = nullptr);
    ~KLColorManagementSettings() override;

public slots:
    void Accept();
    void Reject();

private:
    KLColorManagementSettingsPrivate* const d;
};
