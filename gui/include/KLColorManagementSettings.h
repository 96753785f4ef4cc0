#pragma once
// The settings page of the working RGB profile and the colour management policies.
// Its form and stored values come with the page's own work; until then it
// is an empty page.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class GUI_EXPORT KLColorManagementSettings : public QWidget
{
    Q_OBJECT
public:
    explicit KLColorManagementSettings(QWidget* parent = nullptr);

public slots:
    void Accept();
    void Reject();
};
