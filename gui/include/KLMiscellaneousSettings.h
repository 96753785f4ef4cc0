#pragma once
// The settings page of the update check at start-up.
// Its form and stored values come with the page's own work; until then it
// is an empty page.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class GUI_EXPORT KLMiscellaneousSettings : public QWidget
{
    Q_OBJECT
public:
    explicit KLMiscellaneousSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void Accept();
    void Reject();
};
